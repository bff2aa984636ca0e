/*
 * Builds the list operations on Count, Strings, Insert and Delete, the four a subclass must
 * supply. SetText cuts its text into lines and hands them to Assign, which empties the list and
 * adds them in order.
 */
#include "core/TStrings.h"

#include "core/Exception.h"

using namespace Qt::StringLiterals;

void TStrings::checkIndex(int index, int limit) const
{
    if (index < 0 || index >= limit)
        throw EStringListError(u"List index out of bounds (%1)"_s.arg(index));
}

void TStrings::SetStrings(int index, const QString& value)
{
    checkIndex(index, Count());
    Delete(index);
    Insert(index, value);
}

void TStrings::Clear()
{
    // Goes from the last index down, so that a deletion does not shift the items still to be
    // deleted.
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i);
}

int TStrings::Add(const QString& value)
{
    const int index = Count();
    Insert(index, value);
    return index;
}

int TStrings::IndexOf(const QString& value) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Strings(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStrings::Text() const
{
    QString text;
    for (int i = 0; i < Count(); ++i)
        text += Strings(i) + u"\n"_s;
    return text;
}

void TStrings::SetText(const QString& value)
{
    QStringList lines = value.split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Text() ends each line with a break, so "a\nb\n" splits into "a", "b" and an empty piece;
    // dropping that piece gives two lines again, and empty text gives none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    Assign(lines);
}

QStringList TStrings::ToStringList() const
{
    QStringList list;
    list.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        list.append(Strings(i));
    return list;
}

void TStrings::Assign(const QStringList& values)
{
    Clear();
    for (const QString& value : values)
        Add(value);
}
