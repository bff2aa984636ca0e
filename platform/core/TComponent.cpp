#include "core/TComponent.h"

#include "core/Exception.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Whether `name` is an identifier: a Latin letter or an underscore, then
// Latin letters, digits and underscores. Checked by hand, where a regular
// expression is compiled at the first name of every start; as the end anchor
// of one would, a single line break may follow.
bool isIdentifier(QStringView name)
{
    if (name.endsWith(u'\n'))
        name.chop(1);
    const auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    return !name.isEmpty() && letter(name.front())
        && std::all_of(name.begin() + 1, name.end(), [&](QChar c) { return letter(c) || digit(c); });
}

} // namespace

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
    if (!value.isEmpty() && !isIdentifier(value))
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
