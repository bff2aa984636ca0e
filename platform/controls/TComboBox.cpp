#include "controls/TComboBox.h"

#include "controls/TItemStrings.h"
#include "controls/TWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Gives every row of the list the combo box's item height. It keeps the
// height itself, since it lives with the widget, which outlasts the control.
class ItemHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int height = 16;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
    }
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QComboBox>)
{
    // The field is a routed widget of its own that reports to this control,
    // so that its typed characters take the same road as any control's.
    auto* edit = new TWidget<QLineEdit>;
    edit->setControl(this);
    m_edit = edit;
    QComboBox* c = combo();
    c->setLineEdit(edit);
    // Completion is this control's own (see typeCharacter); Qt's inline
    // completer would complete differently.
    c->setCompleter(nullptr);
    c->setInsertPolicy(QComboBox::NoInsert);
    // Qt selects the first row that goes into an empty combo box unless a
    // placeholder text is set, which an editable combo box never shows.
    c->setPlaceholderText(u" "_s);
    c->setItemDelegate(new ItemHeightDelegate(c));
    m_items = new TItemStrings(c->model(), this);
    initColor(clWindow, false);
    SetTabStop(true);
    setAccessibleDescription(u"Поле со списком"_s);
    SetDropDownCount(8);
    SetBounds(0, 0, 145, 21);

    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (m_changingText)
            return;
        followText();
        Change();
    });
    // Qt chooses an item itself when Enter or leaving the field finds the
    // text to be an item's, and when the mouse is dragged from the button
    // onto the list.
    connect(c, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            chooseItem(index);
    });
    // Installed after the list's own filters, these see the list's events
    // first.
    QAbstractItemView* view = list();
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    view->parentWidget()->installEventFilter(this);
}

void TComboBox::updateAccessibleName()
{
    TWinControl::updateAccessibleName();
    // On Linux Qt announces an editable combo box by its text and hands the
    // focus to its field, so the field carries the label's text, or else
    // what kind of control this is.
    if (m_edit)
        m_edit->setAccessibleName(accessibleName());
}

QComboBox* TComboBox::combo() const
{
    return static_cast<QComboBox*>(widget());
}

QAbstractItemView* TComboBox::list() const
{
    return combo()->view();
}

QWidget* TComboBox::inputWidget() const
{
    return m_edit;
}

QString TComboBox::Text() const
{
    if (Loading() && m_pendingText)
        return *m_pendingText;
    return m_edit->text();
}

void TComboBox::SetText(const QString& value)
{
    // While a form is read, the text waits for the items and the selected
    // item, whatever order the settings come in.
    if (Loading())
        m_pendingText = value;
    else
        m_edit->setText(value);
}

void TComboBox::changeText(const std::function<void()>& change, bool notify)
{
    if (m_changingText) {
        change();
        return;
    }
    const QString before = m_edit->text();
    m_changingText = true;
    change();
    m_changingText = false;
    // OnChange comes last, once the field is as the user will see it, since
    // a handler may free this control.
    if (notify && m_edit->text() != before)
        Change();
}

int TComboBox::ItemIndex() const
{
    if (Loading() && m_pendingItemIndex)
        return *m_pendingItemIndex;
    return m_item.isValid() ? m_item.row() : -1;
}

void TComboBox::SetItemIndex(int value)
{
    if (Loading()) {
        m_pendingItemIndex = value;
        return;
    }
    const int index = value >= 0 && value < m_items->Count() ? value : -1;
    changeText([&] {
        m_edit->setText(index >= 0 ? m_items->Strings(index) : QString());
        selectItem(index);
    });
}

void TComboBox::SetItemHeight(int value)
{
    m_itemHeight = std::max(1, value);
    static_cast<ItemHeightDelegate*>(combo()->itemDelegate())->height = m_itemHeight;
    list()->doItemsLayout();
}

int TComboBox::DropDownCount() const
{
    return combo()->maxVisibleItems();
}

void TComboBox::SetDropDownCount(int value)
{
    combo()->setMaxVisibleItems(std::max(1, value));
}

void TComboBox::Loaded()
{
    TWinControl::Loaded();
    const std::optional<int> index = std::exchange(m_pendingItemIndex, std::nullopt);
    const std::optional<QString> text = std::exchange(m_pendingText, std::nullopt);
    // The stored settings are the control's first state, not a change, and
    // the stored item stays selected whatever the stored text.
    changeText(
        [&] {
            if (index)
                SetItemIndex(*index);
            if (text)
                SetText(*text);
        },
        false);
}

void TComboBox::Change()
{
    if (!Loading())
        m_onChange(this);
}

bool TComboBox::takeCharacter(QChar key)
{
    // Control characters (Backspace, Enter, Esc, shortcuts) go to the field
    // as they are; Backspace deletes without completing.
    if (key.unicode() < 0x20 || key.unicode() == 0x7F)
        return false;
    typeCharacter(key);
    return true;
}

void TComboBox::typeCharacter(QChar c)
{
    changeText([&] {
        m_edit->insert(QString(c));
        const QString prefix = m_edit->text();
        int found = -1;
        if (m_edit->cursorPosition() == prefix.size()) {
            for (int i = 0; i < m_items->Count() && found < 0; ++i) {
                if (m_items->Strings(i).startsWith(prefix, Qt::CaseInsensitive))
                    found = i;
            }
        }
        if (found < 0) {
            followText();
            return;
        }
        // The rest goes in as typed text does, so that undoing the
        // character takes its completion with it.
        const QString rest = m_items->Strings(found).mid(prefix.size());
        m_edit->insert(rest);
        m_edit->setSelection(int(prefix.size()), int(rest.size()));
        selectItem(found);
    });
}

void TComboBox::followText()
{
    const QString text = m_edit->text();
    const auto shows = [&](int index) { return m_items->Strings(index).compare(text, Qt::CaseInsensitive) == 0; };
    if (m_item.isValid() && shows(m_item.row())) {
        selectItem(m_item.row());
        return;
    }
    int found = -1;
    for (int i = 0; i < m_items->Count() && found < 0; ++i) {
        if (shows(i))
            found = i;
    }
    selectItem(found);
}

void TComboBox::selectItem(int index)
{
    QAbstractItemModel* model = combo()->model();
    m_item = index >= 0 ? QPersistentModelIndex(model->index(index, combo()->modelColumn())) : QPersistentModelIndex();
    // Qt's own current item rewrites the field, emptying its undo history,
    // whenever it moves to an item whose text the field does not hold as it
    // is; it follows only when the field holds exactly that text. The keys,
    // the wheel and the list that would go by it go by the selected item.
    const QString shown = index >= 0 ? m_items->Strings(index) : QString();
    if (combo()->currentIndex() != index && m_edit->text() == shown)
        combo()->setCurrentIndex(index);
    showSelectionInList();
}

void TComboBox::chooseItem(int index)
{
    changeText([&] {
        const QString item = m_items->Strings(index);
        if (m_edit->text() != item) {
            m_edit->selectAll();
            m_edit->insert(item);
        }
        selectItem(index);
        m_edit->selectAll();
    });
}

void TComboBox::moveSelection(int step)
{
    const int current = ItemIndex();
    const int next = current + step;
    if (next >= 0 && next < m_items->Count() && next != current)
        chooseItem(next);
}

void TComboBox::showSelectionInList()
{
    // The list shows the selected item even while it is closed, so that
    // assistive technology reads the selection from it.
    QAbstractItemView* view = list();
    if (m_item.isValid()) {
        const QModelIndex item = m_item;
        view->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
        if (view->isVisible())
            view->scrollTo(item);
    } else {
        view->selectionModel()->clear();
    }
}

bool TComboBox::beforeEvent(QWidget* receiver, QEvent* event)
{
    // Opening the list takes the focus from the field, which would drop its
    // selection, the completed rest that the next character replaces, and
    // finish the editing; typing still goes to the field while the list is
    // open.
    if (receiver == m_edit && event->type() == QEvent::FocusOut && list()->isVisible())
        return true;
    // The arrow keys and the wheel step from the selected item, which Qt's
    // current item does not always follow (see selectItem).
    // The list is asked about only then: the first asking makes it, and
    // Qt tells the box of its new child while it is made.
    const bool stepping = event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel;
    if (receiver == widget() && stepping && !list()->isVisible()) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            int step = 0;
            if (key->key() == Qt::Key_PageUp || (key->key() == Qt::Key_Up && !(modifiers & Qt::ControlModifier)))
                step = -1;
            else if (key->key() == Qt::Key_PageDown
                || (key->key() == Qt::Key_Down && !(modifiers & (Qt::ControlModifier | Qt::AltModifier))))
                step = 1;
            if (step != 0) {
                event->accept();
                moveSelection(step);
                return true;
            }
        } else if (event->type() == QEvent::Wheel) {
            QStyleOptionComboBox option;
            option.initFrom(combo());
            option.editable = true;
            if (combo()->style()->styleHint(QStyle::SH_ComboBox_AllowWheelScrolling, &option, combo())) {
                const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
                event->accept();
                if (delta != 0)
                    moveSelection(delta > 0 ? -1 : 1);
                return true;
            }
        }
    }
    return TWinControl::beforeEvent(receiver, event);
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* view = list();
    if (watched == view->parentWidget()) {
        // Opened, the list starts at the selected item. Closed, it selects
        // that item again, whatever it highlighted; its current row is left
        // alone, since Qt reads the choice from it once the list is hidden.
        if (event->type() == QEvent::Show) {
            m_pressedInList = false;
            showSelectionInList();
        } else if (event->type() == QEvent::Hide) {
            m_pressedInList = false;
            view->selectionModel()->select(QItemSelection(m_item, m_item), QItemSelectionModel::ClearAndSelect);
        }
        return false;
    }
    if (watched == view) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            return listKeyPress(static_cast<QKeyEvent*>(event));
        // What an input method commits goes into the field, as typed keys
        // do.
        if (event->type() == QEvent::InputMethod) {
            QCoreApplication::sendEvent(m_edit, event);
            return true;
        }
        return false;
    }
    if (watched == view->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        return listMouseEvent(static_cast<QMouseEvent*>(event));
    return false;
}

bool TComboBox::listKeyPress(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter chooses the highlighted item, or closes the list on the
        // text as it is.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        const QModelIndex highlighted = list()->currentIndex();
        combo()->hidePopup();
        if (highlighted.isValid() && (highlighted.flags() & Qt::ItemIsEnabled))
            chooseItem(highlighted.row());
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;
    default: break;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Everything else is the field's: characters, Backspace and Delete, the
    // arrows that move the caret and the editing shortcuts.
    QCoreApplication::sendEvent(m_edit, event);
    return true;
}

bool TComboBox::listMouseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedInList = true;
        return false;
    }
    // A click on an item chooses it. A release that ends a drag from the
    // button is left to Qt, which knows the press that opened the list.
    if (!std::exchange(m_pressedInList, false))
        return false;
    const QModelIndex item = list()->indexAt(event->position().toPoint());
    if (!item.isValid() || !(item.flags() & Qt::ItemIsEnabled) || !(item.flags() & Qt::ItemIsSelectable))
        return false;
    combo()->hidePopup();
    chooseItem(item.row());
    return true;
}
