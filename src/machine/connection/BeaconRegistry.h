#pragma once

#include "Beacon.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The process-wide registry of discovery profiles: built-in profiles
// register through static ProfileRegistrar objects before main runs; others
// register factories at run time by name. All on the GUI thread.
namespace Beacon {

using ProfileFactory = std::function<Profile()>;

class ProfileRegistrar {
public:
    // name must be a NUL-terminated Latin-1 string of static storage.
    ProfileRegistrar(const char *name, Profile (*factory)());

    const char *name;
    Profile (*factory)();
    ProfileRegistrar *next;
};

// False for an empty name or factory, or a name already registered.
bool registerProfile(const QString &name, const ProfileFactory &factory);
// Only run-time factories can be removed.
bool unregisterProfile(const QString &name);
// Registrar names, most recently constructed first, then run-time names in order.
QStringList registeredProfiles();

namespace detail {
struct registrars {
    static ProfileRegistrar *&head();
};
struct registry {
    static QMap<QString, ProfileFactory> &factories();
};
// A fresh profile of that registered name (run-time factory first), with
// its id set; none when the name is unknown.
std::optional<Profile> createProfile(const QString &name);
} // namespace detail

} // namespace Beacon
