#pragma once

#include "core/TPersistent.h"

#include <QString>
#include <QStringList>

// A list of strings that some control shows: a memo's lines, a list's items.
// Subclasses say how the control stores them; everything else is here.
// A form description fills it through Strings, the whole list at once.
class TStrings : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ ToStringList WRITE Assign)
public:
    using TPersistent::TPersistent;

    virtual int Count() const = 0;
    virtual QString Strings(int index) const = 0;
    virtual void SetStrings(int index, const QString& value);
    virtual void Insert(int index, const QString& value) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear();

    int Add(const QString& value);
    int IndexOf(const QString& value) const;

    virtual QString Text() const;
    virtual void SetText(const QString& value);

    QStringList ToStringList() const;
    // Replaces the whole list; a subclass may do it in one step.
    virtual void Assign(const QStringList& values);

protected:
    // Raises the platform's list-index error unless 0 <= index < limit.
    void checkIndex(int index, int limit) const;
};
