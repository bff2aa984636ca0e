#include "controls/TItemStrings.h"

#include <QAbstractItemModel>
#include <QStandardItemModel>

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
    // A standard model takes the row with its text, so the views over it
    // never see an empty row appear; a combo box would show that row's
    // empty text in its field.
    if (auto* standard = qobject_cast<QStandardItemModel*>(m_model)) {
        standard->insertRow(index, new QStandardItem(value));
        return;
    }
    m_model->insertRow(index);
    m_model->setData(m_model->index(index, 0), value, Qt::DisplayRole);
}

void TItemStrings::Assign(const QStringList& values)
{
    // A standard model takes each row with its text (see Insert).
    if (values.isEmpty() || qobject_cast<QStandardItemModel*>(m_model)) {
        TStrings::Assign(values);
        return;
    }
    // The rows come in at once, so that the views over the model take them
    // in once rather than row by row.
    Clear();
    m_model->insertRows(0, int(values.size()));
    for (int row = 0; row < values.size(); ++row)
        m_model->setData(m_model->index(row, 0), values.at(row), Qt::DisplayRole);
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
