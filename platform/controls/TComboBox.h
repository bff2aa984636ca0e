#pragma once

#include "controls/TWinControl.h"
#include "core/TStrings.h"

#include <QPersistentModelIndex>

#include <functional>
#include <optional>

class QAbstractItemView;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QMouseEvent;

// An editable text field with a button that opens a list of items below it.
// The field's text is free text: it need not be one of the items, and no
// item is selected until the user chooses one or typing completes to one.
//
// A typed character replaces the selection or goes in at the caret, as in
// any text field. When nothing follows the caret then, the field's text is
// a prefix, and the first item that begins with it, letter case ignored,
// completes it: the rest of the item is added and selected, so that the
// next character replaces it, and the item becomes the selected one. The
// field keeps its undo history through completion and through choosing an
// item, so that Ctrl+Z steps back through every change of the text; only
// an item chosen by dragging from the button onto the list is put in by
// Qt, which starts the history afresh.
//
// The selected item is the one the field shows: a change of the text keeps
// it while the text is still that item's, letter case ignored, and
// otherwise selects the first item the text is, or none. A description's
// stored item stays selected whatever its stored text. While the list is
// open, the field still takes what is typed and the list follows it; the
// list keys (the arrows, Home, End, Enter, Esc) stay with the list.
//
// OnChange follows every change of the text, whatever made it: typing,
// completion, choosing an item, editing keys, or code (Text, ItemIndex).
// A step that passes the field through several texts on its way calls it
// once, for the text it leaves.
class TComboBox : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TStrings* Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    Q_INVOKABLE explicit TComboBox(TComponent* AOwner);

    QString Text() const;
    void SetText(const QString& value);
    TStrings* Items() const { return m_items; }
    // The selected item, or -1 when none is. Selecting an item puts its
    // text into the field; -1 empties the field.
    int ItemIndex() const;
    void SetItemIndex(int value);
    // The height of one item of the list, in pixels.
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int value);
    // How many items the opened list shows before it scrolls.
    int DropDownCount() const;
    void SetDropDownCount(int value);

    TNotifyEvent OnChange() const { return m_onChange; }
    void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

    QWidget* inputWidget() const override;
    void Loaded() override;

protected:
    bool takeCharacter(QChar key) override;
    virtual void Change();

    bool takesInput() const override { return true; }
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }
    void updateAccessibleName() override;
    bool beforeEvent(QWidget* receiver, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* combo() const;
    QAbstractItemView* list() const;
    void typeCharacter(QChar c);
    // Keeps, changes or drops the selected item after a change of the
    // text, as the text now is.
    void followText();
    void selectItem(int index);
    // Puts the item's text into the field as an edit of it, selected, and
    // selects the item.
    void chooseItem(int index);
    void moveSelection(int step);
    bool listKeyPress(QKeyEvent* event);
    bool listMouseEvent(QMouseEvent* event);
    void showSelectionInList();
    // Runs `change` and calls OnChange once if the text it leaves differs
    // from the one before; `notify` false makes it a quiet change.
    void changeText(const std::function<void()>& change, bool notify = true);

    QPointer<QLineEdit> m_edit;
    TStrings* m_items;
    // The selected item; it follows its row when items are added or
    // removed before it, and is gone with its row.
    QPersistentModelIndex m_item;
    int m_itemHeight = 16;
    // Settings read from a description that depend on the items; they are
    // applied once every setting is in.
    std::optional<int> m_pendingItemIndex;
    std::optional<QString> m_pendingText;
    bool m_changingText = false;
    // Whether the mouse button went down on the open list, so that its
    // release there chooses an item.
    bool m_pressedInList = false;
    TNotifyEvent m_onChange;
};
