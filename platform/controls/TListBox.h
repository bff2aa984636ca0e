#pragma once

#include "controls/TWinControl.h"
#include "core/TStrings.h"
#include "graphics/TCanvas.h"

class QListWidget;

// A list of strings with one selected item. Typing letters within half a
// second of each other selects the first item that begins with them.
class TListBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    Q_INVOKABLE explicit TListBox(TComponent* AOwner);

    TStrings* Items() const { return m_items; }
    // The selected item, or -1 when none is.
    int ItemIndex() const;
    void SetItemIndex(int value);

    // The list's canvas keeps the default font: items are drawn by the
    // list in its own font, and the canvas takes that font only for items
    // a program draws itself.
    TCanvas* Canvas() const { return m_canvas; }

    QWidget* clientWidget() const override;

    // The stored ItemIndex selects among the stored items.
    void Loaded() override;

protected:
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }

private:
    QListWidget* list() const;

    TStrings* m_items;
    TCanvas* m_canvas;
    int m_loadedItemIndex = -1;
};
