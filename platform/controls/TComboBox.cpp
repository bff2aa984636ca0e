#include "controls/TComboBox.h"

#include "controls/TItemStrings.h"
#include "controls/TWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyledItemDelegate>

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
        if (!m_changingText)
            Change();
    });
    connect(c, &QComboBox::activated, this, [this](int index) { itemChosen(index); });
    connect(c, &QComboBox::currentIndexChanged, this, [this] { showSelectionInList(); });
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
    return combo()->currentIndex();
}

void TComboBox::SetItemIndex(int value)
{
    if (Loading()) {
        m_pendingItemIndex = value;
        return;
    }
    const bool valid = value >= 0 && value < m_items->Count();
    changeText([&] {
        combo()->setCurrentIndex(valid ? value : -1);
        // Qt leaves the field alone when the index stays the same.
        m_edit->setText(valid ? m_items->Strings(value) : QString());
    });
}

void TComboBox::SetItemHeight(int value)
{
    m_itemHeight = std::max(1, value);
    static_cast<ItemHeightDelegate*>(combo()->itemDelegate())->height = m_itemHeight;
    combo()->view()->doItemsLayout();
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
    // The stored settings are the control's first state, not a change.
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
        selectKeepingText(found);
        if (found < 0)
            return;
        const QString rest = m_items->Strings(found).mid(prefix.size());
        m_edit->insert(rest);
        m_edit->setSelection(int(prefix.size()), int(rest.size()));
    });
}

void TComboBox::selectKeepingText(int index)
{
    if (combo()->currentIndex() == index)
        return;
    const QString text = m_edit->text();
    const int start = m_edit->selectionStart();
    const int length = int(m_edit->selectedText().size());
    const int cursor = m_edit->cursorPosition();
    combo()->setCurrentIndex(index);
    if (m_edit->text() != text)
        m_edit->setText(text);
    if (length == 0)
        m_edit->setCursorPosition(cursor);
    else if (cursor == start)
        m_edit->setSelection(start + length, -length);
    else
        m_edit->setSelection(start, length);
}

void TComboBox::itemChosen(int index)
{
    if (index < 0)
        return;
    changeText([&] {
        m_edit->setText(m_items->Strings(index));
        m_edit->selectAll();
    });
}

void TComboBox::showSelectionInList()
{
    // The list shows the selected item even while it is closed, so that
    // assistive technology reads the selection from it.
    QAbstractItemView* view = combo()->view();
    const QModelIndex current = combo()->model()->index(combo()->currentIndex(), combo()->modelColumn());
    if (current.isValid())
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        view->selectionModel()->clear();
}
