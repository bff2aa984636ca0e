#include "core/TComponent.h"

#include "core/Exception.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

TComponent::TComponent(TComponent* AOwner)
    : TPersistent(AOwner)
{
}

TComponent* TComponent::Owner() const
{
    return qobject_cast<TComponent*>(parent());
}

QList<TComponent*> TComponent::components() const
{
    return findChildren<TComponent*>(Qt::FindDirectChildrenOnly);
}

int TComponent::ComponentCount() const
{
    return int(components().size());
}

TComponent* TComponent::Components(int index) const
{
    const QList<TComponent*> list = components();
    if (index < 0 || index >= list.size())
        throw EListError(u"Component index out of bounds (%1)"_s.arg(index));
    return list.at(index);
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* component : components()) {
        if (component->Name().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    }
    return nullptr;
}

void TComponent::SetName(const QString& value)
{
    if (value == m_name)
        return;
    static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!value.isEmpty() && !identifier.match(value).hasMatch())
        throw EComponentError(u"\"%1\" is not a valid component name"_s.arg(value));
    if (TComponent* owner = Owner()) {
        TComponent* other = owner->FindComponent(value);
        if (other && other != this)
            throw EComponentError(u"A component named %1 already exists"_s.arg(value));
    }
    m_name = value;
    setObjectName(value);
    nameChanged();
}

void TComponent::Loaded()
{
    m_loading = false;
}
