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

    // Reading a form description. The reader calls BeginLoading() before it
    // applies a component's settings, applies them one at a time in the order
    // the classes declare their properties (base classes first), and, once
    // every component of the form exists and carries its settings, calls
    // Loaded() on each in creation order, the form last.
    //
    // A setting that takes effect on its own is applied at once. Work that
    // depends on several settings (a size that follows the text or the
    // children, values checked against each other, the selected item among
    // the items, the place in the tab order) must not depend on the order in
    // which they arrive, so the class follows one pattern:
    //  - while Loading(), the setter only stores the value, and the getter
    //    returns what was stored;
    //  - the class overrides Loaded(), calls its base class's Loaded() first
    //    (Loading() is false from then on, so the ordinary setters act), and
    //    does the work once, from the stored values;
    //  - a value that does not fit with the others is refused there with an
    //    exception whose message names the setting; the reader adds the
    //    component's name.
    // A component made in code is never loading, so its setters act at once.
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
