#pragma once

#include <QObject>

// The root of the layer's classes. Handlers receive the object that raised
// the event as a TObject*.
class TObject : public QObject {
    Q_OBJECT
public:
    explicit TObject(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
};
