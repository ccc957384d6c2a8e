#include "BeaconRegistry.h"

namespace Beacon {

ProfileRegistrar::ProfileRegistrar(const char *registeredName, Profile (*profileFactory)())
    : name(registeredName)
    , factory(profileFactory)
    , next(detail::registrars::head())
{
    detail::registrars::head() = this;
}

namespace detail {

ProfileRegistrar *&registrars::head()
{
    static ProfileRegistrar *s_head = nullptr;
    return s_head;
}

QMap<QString, ProfileFactory> &registry::factories()
{
    static QMap<QString, ProfileFactory> s_factories;
    return s_factories;
}

std::optional<Profile> createProfile(const QString &name)
{
    const auto &factories = registry::factories();
    const auto it = factories.constFind(name);
    std::optional<Profile> profile;
    if (it != factories.constEnd()) {
        profile = it.value()();
    } else {
        for (ProfileRegistrar *r = registrars::head(); r; r = r->next) {
            if (r->factory && QLatin1StringView(r->name) == name) {
                profile = r->factory();
                break;
            }
        }
    }
    if (profile)
        profile->id = name;
    return profile;
}

} // namespace detail

bool registerProfile(const QString &name, const ProfileFactory &factory)
{
    if (name.isEmpty() || !factory || registeredProfiles().contains(name))
        return false;
    detail::registry::factories().insert(name, factory);
    return true;
}

bool unregisterProfile(const QString &name)
{
    return detail::registry::factories().remove(name) > 0;
}

QStringList registeredProfiles()
{
    QStringList names;
    for (ProfileRegistrar *r = detail::registrars::head(); r; r = r->next)
        names.append(QString::fromLatin1(r->name));
    names.append(detail::registry::factories().keys());
    return names;
}

} // namespace Beacon
