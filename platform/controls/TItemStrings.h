#pragma once

#include "core/TStrings.h"

class QAbstractItemModel;

// The items of a list-like control, kept in the control's own item model
// (first column, display role), so that lists and combo boxes share one
// implementation.
class TItemStrings : public TStrings {
    Q_OBJECT
public:
    TItemStrings(QAbstractItemModel* model, QObject* parent);

    int Count() const override;
    QString Strings(int index) const override;
    void SetStrings(int index, const QString& value) override;
    void Insert(int index, const QString& value) override;
    void Assign(const QStringList& values) override;
    void Delete(int index) override;
    void Clear() override;

private:
    QAbstractItemModel* m_model;
};
