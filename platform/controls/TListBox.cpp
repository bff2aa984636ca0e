#include "controls/TListBox.h"

#include "controls/TItemStrings.h"
#include "controls/TWidget.h"

#include <QListWidget>

#include <utility>
using namespace Qt::StringLiterals;

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner, new TScrollWidget<QListWidget>)
    , m_items(new TItemStrings(list()->model(), this))
    , m_canvas(new TCanvas(this))
{
    initInputControl();
    setAccessibleDescription(u"Список вариантов"_s);
    QListWidget* l = list();
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setUniformItemSizes(true);
    SetBounds(0, 0, 121, 97);
}

QListWidget* TListBox::list() const
{
    return static_cast<QListWidget*>(widget());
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

void TListBox::Loaded()
{
    TWinControl::Loaded();
    if (m_loadedItemIndex >= 0)
        SetItemIndex(std::exchange(m_loadedItemIndex, -1));
}
