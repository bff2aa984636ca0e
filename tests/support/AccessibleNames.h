#pragma once

#include "controls/TControl.h"
#include "core/TComponent.h"

#include <QAccessible>
#include <QHash>
#include <QStringList>
#include <QtTest>

// What assistive technology is told about the controls of a real form, for
// a table of (component, role, name) in each program's test: a control is
// announced by what a user sees of it (its caption or text, the label that
// names it, or else what kind of control it is), never by its component
// name, and neither is any part of it (a list's items, a combo box's field).
namespace AccessibleNames {

inline void addColumns()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
}

// The names of `root` and of every component it owns, at any depth.
inline QStringList componentNames(const TComponent* root)
{
    QStringList names{root->Name()};
    for (int i = 0; i < root->ComponentCount(); ++i)
        names += componentNames(root->Components(i));
    names.removeAll(QString());
    return names;
}

// Every node from `face` down whose name or description is one of
// `components`.
inline QStringList announcedComponentNames(QAccessibleInterface* face, const QStringList& components, int depth = 0)
{
    QStringList found;
    if (!face || depth > 8)
        return found;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
        const QString text = face->text(kind);
        if (components.contains(text, Qt::CaseInsensitive))
            found.append(QStringLiteral("a node of role %1 announces \"%2\"").arg(int(face->role())).arg(text));
    }
    for (int i = 0; i < face->childCount(); ++i)
        found += announcedComponentNames(face->child(i), components, depth + 1);
    return found;
}

// The control of `form`, or `form` itself, called `component`.
inline TControl* control(TComponent* form, const QString& component)
{
    return qobject_cast<TControl*>(form->Name() == component ? form : form->FindComponent(component));
}

// What is wrong with `control`, a control of `form`, against the row's role
// and name, or an empty text when nothing is.
inline QString fault(const TComponent* form, const TControl* control, const QString& component, QAccessible::Role role,
    const QString& name)
{
    if (!control)
        return QStringLiteral("no control %1").arg(component);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control->widget());
    if (!face)
        return QStringLiteral("%1 is not accessible").arg(component);
    QStringList faults;
    if (face->role() != role)
        faults.append(QStringLiteral("role %1, not %2").arg(int(face->role())).arg(int(role)));
    if (face->text(QAccessible::Name) != name)
        faults.append(QStringLiteral("named \"%1\", not \"%2\"").arg(face->text(QAccessible::Name), name));
    faults += announcedComponentNames(face, componentNames(form));
    return faults.isEmpty() ? QString() : component + QStringLiteral(": ") + faults.join(QStringLiteral("; "));
}

// The controls of `form` that assistive technology announces alike, with
// the same role, name and description, so that a user cannot tell them
// apart: one line for each control that sounds like one before it.
inline QStringList announcedAlike(TComponent* form)
{
    QStringList alike;
    QHash<QString, QString> first;
    for (const QString& component : componentNames(form)) {
        const TControl* found = control(form, component);
        QAccessibleInterface* face = found ? QAccessible::queryAccessibleInterface(found->widget()) : nullptr;
        if (!face)
            continue;
        const QString announced = QStringLiteral("%1, \"%2\", \"%3\"")
                                      .arg(int(face->role()))
                                      .arg(face->text(QAccessible::Name), face->text(QAccessible::Description));
        if (first.contains(announced))
            alike.append(
                QStringLiteral("%1 sounds like %2: role %3").arg(component, first.value(announced), announced));
        else
            first.insert(announced, component);
    }
    return alike;
}

// The body of each program's table test: the current row's control of
// `form` checked against its role and name. `unnamed` gives the controls a
// form makes in code, which have no component name to be found by.
inline void verifyRow(TComponent* form, const QHash<QString, TControl*>& unnamed = {})
{
    QFETCH(QString, component);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    TControl* found = unnamed.contains(component) ? unnamed.value(component) : control(form, component);
    const QString problem = fault(form, found, component, role, name);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

} // namespace AccessibleNames
