#pragma once

#include "core/TPersistent.h"

#include <QString>

// A component has an owner that frees it and a name unique among the
// owner's components. Ownership is the QObject parent: destroying the owner
// destroys what it owns, and a component destroyed first leaves its owner's
// list by itself.
class TComponent : public TPersistent {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TComponent(TComponent* AOwner);

    TComponent* Owner() const;

    QString Name() const { return m_name; }
    void SetName(const QString& value);

    int ComponentCount() const;
    TComponent* Components(int index) const;
    TComponent* FindComponent(const QString& name) const;

    // True while a form description is being read into the component; the
    // form reader calls Loaded() once every component of the form exists and
    // carries its settings.
    bool Loading() const { return m_loading; }
    void BeginLoading() { m_loading = true; }
    virtual void Loaded();

protected:
    virtual void nameChanged() {}

private:
    QList<TComponent*> components() const;

    QString m_name;
    bool m_loading = false;
};
