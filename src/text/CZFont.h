#pragma once

#include <QString>

#include <cstdint>

// A font as the font lists remember it: its kind code (0 for an ordinary
// system font) and its name. Equal when both agree, the name compared with
// case; ordered by name ignoring case, then by kind.
struct CZFont {
    int32_t flags = 0;
    QString name;

    bool operator==(const CZFont &other) const
    {
        return flags == other.flags && name == other.name;
    }
    bool operator!=(const CZFont &other) const { return !(*this == other); }
    bool operator<(const CZFont &other) const
    {
        const int byName = QString::compare(name, other.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return flags < other.flags;
    }
};
