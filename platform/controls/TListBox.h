#pragma once

#include "controls/TWinControl.h"
#include "core/TStrings.h"
#include "graphics/TCanvas.h"

class QListWidget;

// A list of strings with one selected item, in one column that scrolls
// vertically (Columns = 0) or in Columns columns side by side that scroll
// horizontally, the items running down each column and on into the next.
// Once an item is selected a user can move the selection but not clear it.
// Typing letters within half a second of each other selects the first item
// that begins with them. Assistive technology is told how many rows (or
// columns) the list's window shows, and whether it shows part of one more,
// which tells apart lists that differ only in their size or layout.
class TListBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    // Width of the sunken border on each side; the client area is the list
    // less this border.
    static constexpr int BorderWidth = 2;
    // Letters typed within this many milliseconds of each other form one
    // search, here and, through Qt's keyboard input interval that the
    // application sets to it, in a combo box's list.
    static constexpr int TypeAheadInterval = 500;

    Q_INVOKABLE explicit TListBox(TComponent* AOwner);

    // 0 for one column; otherwise the number of columns the client width is
    // divided into.
    int Columns() const { return m_columns; }
    void SetColumns(int value);
    // Whether the list shows only whole items, its height cut to fit them.
    bool IntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool value);
    // The height of every item in pixels; until set, the line height of the
    // list's font.
    int ItemHeight() const;
    void SetItemHeight(int value);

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
    void applyBounds() override;
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }

private:
    class View;
    class ItemDelegate;

    View* view() const;
    QListWidget* list() const;
    // Lays the items out again after a change of size, font or layout
    // setting; while the list is being read this waits for Loaded().
    void updateLayout();
    // Tells assistive technology what the window shows of the layout.
    void describeLayout();
    int clientWidth() const;
    // The width of one column of a multi-column list, and how many items
    // one column holds.
    int columnWidth() const;
    int itemsPerColumn() const;

    TStrings* m_items;
    TCanvas* m_canvas;
    int m_loadedItemIndex = -1;
    int m_columns = 0;
    int m_itemHeight = 0;
    bool m_integralHeight = false;
};
