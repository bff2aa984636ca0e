#include "controls/TItemStrings.h"

#include <QAbstractItemModel>

TItemStrings::TItemStrings(QAbstractItemModel* model, QObject* parent)
    : TStrings(parent)
    , m_model(model)
{
}

int TItemStrings::Count() const
{
    return m_model->rowCount();
}

QString TItemStrings::Strings(int index) const
{
    checkIndex(index, Count());
    return m_model->index(index, 0).data(Qt::DisplayRole).toString();
}

void TItemStrings::SetStrings(int index, const QString& value)
{
    checkIndex(index, Count());
    m_model->setData(m_model->index(index, 0), value, Qt::DisplayRole);
}

void TItemStrings::Insert(int index, const QString& value)
{
    checkIndex(index, Count() + 1);
    m_model->insertRow(index);
    m_model->setData(m_model->index(index, 0), value, Qt::DisplayRole);
}

void TItemStrings::Delete(int index)
{
    checkIndex(index, Count());
    m_model->removeRow(index);
}

void TItemStrings::Clear()
{
    m_model->removeRows(0, Count());
}
