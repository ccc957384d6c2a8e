#include "CZFontList.h"

#include <QFontDatabase>

namespace {

// The installed family as the font database spells it; empty when absent.
QString installedFamily(const QString &name)
{
    if (name.isEmpty())
        return QString();
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return QString();
}

} // namespace

bool CZFontList::HasSHXFont(const QString &) { return false; }

CZFont CZFontList::GetSHXFont(const QString &) { return CZFont(); }

bool CZFontList::HasTTFFont(const QString &family) { return !installedFamily(family).isEmpty(); }

CZFont CZFontList::GetTTFFont(const QString &family)
{
    const QString installed = installedFamily(family);
    return installed.isEmpty() ? CZFont() : CZFont::FromFamily(installed);
}

bool CZFontList::HasFont(const QString &name) { return HasSHXFont(name) || HasTTFFont(name); }

CZFont CZFontList::GetFont(const QString &name)
{
    if (HasSHXFont(name))
        return GetSHXFont(name);
    return GetTTFFont(name);
}
