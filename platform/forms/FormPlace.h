#pragma once

#include <QCborValue>
#include <QString>
#include <QVariantList>

// Where a value lies in a description: the keys of objects (QString) and
// the indices in lists (int) that lead to it from the root.
using DescriptionPath = QVariantList;

// The reader's name for a key of a description: the component, and for a
// setting the settings it lies in and its own name ("Memo1.Font.Name").
struct DescriptionPlace {
    QString name;
    bool setting;
};

// Names `key` of the object at `path` in the description `root`, as the
// reader names the component or setting it reads there. A component
// without a name is called by its class after its parent's name.
DescriptionPlace DescribePlace(const QCborValue& root, const DescriptionPath& path, const QString& key);
