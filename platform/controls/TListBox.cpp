#include "controls/TListBox.h"

#include "controls/TItemStrings.h"
#include "controls/TWidget.h"
#include "core/Exception.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace Qt::StringLiterals;

// Every item is exactly the list's item height; its width follows the
// layout (the viewport's width, or a column's).
class TListBox::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(TListBox* box)
        : QStyledItemDelegate(box)
        , m_box(box)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override
    {
        return QSize(1, m_box->ItemHeight());
    }

private:
    TListBox* m_box;
};

// The list's widget: Qt's list view with the list box's own keyboard moves,
// type-ahead search and single selection that a user cannot clear.
class TListBox::View : public TScrollWidget<QListWidget> {
public:
    void keyboardSearch(const QString& search) override;
    // Lays the items out before they are next painted or measured, once
    // however many settings changed meanwhile.
    void relayout() { scheduleDelayedItemsLayout(); }

protected:
    // Qt lays the items of a resized list out again a tenth of a second
    // later, or when it next paints it, which marks it for painting once
    // more: the first frame painted a list twice whose scroll bar came up
    // when first laid out. A shown list is laid out at once instead, the
    // same way, and once however often the scroll bar comes and goes.
    void resizeEvent(QResizeEvent* event) override
    {
        TScrollWidget<QListWidget>::resizeEvent(event);
        if (isVisible() && !m_layingOut) {
            m_layingOut = true;
            executeDelayedItemsLayout();
            m_layingOut = false;
        }
    }
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

private:
    TListBox* box() const { return static_cast<TListBox*>(control()); }

    QString m_search;
    // When the last letter of the search was typed, and by which clock.
    quint64 m_typedAt = 0;
    bool m_typedByEventTime = false;
    // The time stamp of the key event being handled, 0 when it has none.
    quint64 m_eventTime = 0;
    bool m_layingOut = false;
};

void TListBox::View::keyPressEvent(QKeyEvent* event)
{
    // The interval between letters is measured on the window system's time
    // stamps, which say when the user typed them however late they are
    // handled; a key event a program makes has none, and the clock stands in.
    m_eventTime = event->timestamp();
    QListWidget::keyPressEvent(event);
    m_eventTime = 0;
}

void TListBox::View::keyboardSearch(const QString& search)
{
    if (search.isEmpty() || !search.front().isPrint())
        return;
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    const bool byEventTime = m_eventTime != 0;
    const quint64 now = byEventTime ? m_eventTime : quint64(clock.elapsed());
    const bool goesOn = !m_search.isEmpty() && byEventTime == m_typedByEventTime && now >= m_typedAt
        && now - m_typedAt <= quint64(TypeAheadInterval);
    m_search = goesOn ? m_search + search : search;
    m_typedAt = now;
    m_typedByEventTime = byEventTime;

    for (int row = 0; row < count(); ++row) {
        if (item(row)->text().startsWith(m_search, Qt::CaseInsensitive)) {
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

QItemSelectionModel::SelectionFlags TListBox::View::selectionCommand(
    const QModelIndex& index, const QEvent* event) const
{
    // A click beside the items would clear the selection, and Ctrl with a
    // click or Space would deselect the selected item; one item stays
    // selected instead.
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (!index.isValid() || (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    return command;
}

QModelIndex TListBox::View::moveCursor(CursorAction action, Qt::KeyboardModifiers /*modifiers*/)
{
    const int last = count() - 1;
    if (last < 0)
        return {};
    const int current = currentRow();
    TListBox* list = box();
    const bool multiColumn = list->Columns() > 0;
    const int perColumn = multiColumn ? list->itemsPerColumn() : 1;
    const int step = std::max(1, list->ItemHeight());
    int target = current;
    switch (action) {
    case MoveUp:
    case MovePrevious: target = current - 1; break;
    case MoveDown:
    case MoveNext: target = current + 1; break;
    case MoveLeft: target = current - perColumn; break;
    case MoveRight: target = current + perColumn; break;
    case MovePageUp:
    case MovePageDown: {
        // A page of a one-column list is the items wholly in view less one,
        // so that the item at the edge stays in view; a page of a
        // multi-column list is the columns wholly in view.
        int page = std::max(1, viewport()->height() / step - 1);
        if (multiColumn)
            page = perColumn * std::max(1, viewport()->width() / std::max(1, list->columnWidth()));
        target = action == MovePageUp ? current - page : current + page;
        break;
    }
    case MoveHome: target = 0; break;
    case MoveEnd: target = last; break;
    }
    // With nothing selected yet, any move but End starts at the first item.
    if (current < 0 && action != MoveEnd)
        target = 0;
    return model()->index(std::clamp(target, 0, last), 0);
}

#include <utility>
using namespace Qt::StringLiterals;

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner, new View)
    , m_items(new TItemStrings(list()->model(), this))
    , m_canvas(new TCanvas(this))
{
    initInputControl();
    setAccessibleDescription(u"Список вариантов"_s);
    View* v = view();
    // A sunken 3D border of two pixels, whichever style draws the rest.
    v->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setItemDelegate(new ItemDelegate(this));
    v->setUniformItemSizes(true);
    v->setFlow(QListView::TopToBottom);
    v->setMovement(QListView::Static);
    v->setResizeMode(QListView::Adjust);
    v->setSpacing(0);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    v->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // Text wider than its item is cut off at the item's edge.
    v->setTextElideMode(Qt::ElideNone);
    // An item height that follows the font changes with it.
    connect(Font(), &TFont::changed, this, &TListBox::updateLayout);
    // One made while its owner is read is the reader's, which reads it into
    // shape and settles its items once loaded: their height is measured
    // then, in the font read.
    if (AOwner && AOwner->Loading())
        BeginLoading();
    SetBounds(0, 0, 121, 97);
    updateLayout();
}

TListBox::View* TListBox::view() const
{
    return static_cast<View*>(widget());
}

QListWidget* TListBox::list() const
{
    return view();
}

QWidget* TListBox::clientWidget() const
{
    return list()->viewport();
}

int TListBox::ItemIndex() const
{
    if (Loading())
        return m_loadedItemIndex;
    const QListWidgetItem* current = list()->currentItem();
    return current && current->isSelected() ? list()->currentRow() : -1;
}

void TListBox::SetItemIndex(int value)
{
    if (Loading()) {
        m_loadedItemIndex = value;
        return;
    }
    if (value >= 0 && value < list()->count()) {
        list()->setCurrentRow(value, QItemSelectionModel::ClearAndSelect);
    } else {
        list()->clearSelection();
        list()->setCurrentRow(-1);
    }
}

void TListBox::SetColumns(int value)
{
    if (value < 0)
        throw EInvalidOperation(u"A list cannot have %1 columns"_s.arg(value));
    m_columns = value;
    updateLayout();
}

void TListBox::SetIntegralHeight(bool value)
{
    m_integralHeight = value;
    applyBounds();
}

int TListBox::ItemHeight() const
{
    return m_itemHeight > 0 ? m_itemHeight : QFontMetrics(textFont()).height();
}

void TListBox::SetItemHeight(int value)
{
    if (value < 1)
        throw EInvalidOperation(u"An item cannot be %1 pixels high"_s.arg(value));
    m_itemHeight = value;
    applyBounds();
}

int TListBox::clientWidth() const
{
    return std::max(0, widget()->width() - 2 * BorderWidth);
}

int TListBox::columnWidth() const
{
    return m_columns > 0 ? std::max(1, clientWidth() / m_columns) : clientWidth();
}

int TListBox::itemsPerColumn() const
{
    // Read from the view's own layout, which decides where a column ends.
    const QListWidget* l = list();
    if (l->count() == 0)
        return 1;
    const int firstColumn = l->visualItemRect(l->item(0)).left();
    int row = 1;
    while (row < l->count() && l->visualItemRect(l->item(row)).left() == firstColumn)
        ++row;
    return row;
}

void TListBox::applyBounds()
{
    QRect shown = m_bounds;
    // A list in no parent shows nowhere: its items are measured once it is
    // put in one (SetParent applies the bounds again), in the font it then
    // has, rather than in the one it was made with.
    if (m_integralHeight && !Loading() && Parent()) {
        // The client height, less a horizontal scroll bar where the list
        // scrolls sideways, holds whole items only. Qt's layout of columns
        // wants one pixel below the last item of a column.
        const int frame = 2 * BorderWidth;
        const int bar = m_columns > 0
            ? widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list()->horizontalScrollBar()) + 1
            : 0;
        const int items = std::max(0, shown.height() - frame - bar) / ItemHeight();
        shown.setHeight(std::min(shown.height(), frame + bar + items * ItemHeight()));
    }
    widget()->setGeometry(shown);
    updateLayout();
}

void TListBox::updateLayout()
{
    if (Loading())
        return;
    View* v = view();
    if (m_columns > 0) {
        v->setWrapping(true);
        v->setGridSize(QSize(columnWidth(), ItemHeight()));
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        v->setWrapping(false);
        v->setGridSize(QSize());
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // A shown list is laid out at once, so that what it reports is what it
    // shows; a hidden one when it is next shown or measured.
    if (v->isVisible())
        v->doItemsLayout();
    else
        v->relayout();
    describeLayout();
}

void TListBox::describeLayout()
{
    if (!Parent())
        return;
    // Counted from the window's size alone, so that the description holds
    // however the items are scrolled and needs no layout of them.
    QString text;
    int shown = 0;
    bool partly = false;
    if (m_columns > 0) {
        const int width = columnWidth();
        shown = clientWidth() / width;
        partly = clientWidth() % width > 0;
        text = u"Видно колонок: %1"_s.arg(shown);
    } else {
        const int height = std::max(0, widget()->height() - 2 * BorderWidth);
        shown = height / ItemHeight();
        partly = height % ItemHeight() > 0;
        text = u"Видно строк: %1"_s.arg(shown);
    }
    if (partly)
        text += u" и часть следующей"_s;
    // The widget's own description, apart from the name the control gives
    // when nothing names it.
    widget()->setAccessibleDescription(text);
}

void TListBox::Loaded()
{
    TWinControl::Loaded();
    // The settings read in any order take effect together.
    applyBounds();
    if (m_loadedItemIndex >= 0)
        SetItemIndex(std::exchange(m_loadedItemIndex, -1));
    if (QListWidgetItem* current = list()->currentItem())
        list()->scrollToItem(current);
}
