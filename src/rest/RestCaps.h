#pragma once

#include <QString>

#include <iterator>

// The capability codes of REST routes.
enum RestCap : int {
    RestCap_State = 0,
    RestCap_Control = 1,
    RestCap_Project = 2,
    RestCap_Upload = 3,
    RestCap_ProjectWrite = 4,
};

// One row of the capability table; names are never translated.
struct RestCapMeta {
    RestCap code;
    const char *name;
};

namespace RestCaps {

inline constexpr RestCapMeta kAll[] = {
    { RestCap_State, "state" },
    { RestCap_Control, "control" },
    { RestCap_Project, "project" },
    { RestCap_Upload, "upload" },
    { RestCap_ProjectWrite, "project_write" },
};

// The row with exactly this name (case-sensitive), or null.
inline const RestCapMeta *find(const QString &name)
{
    for (const RestCapMeta &row : kAll) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

} // namespace RestCaps
