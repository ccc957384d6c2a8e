#include "BuildEnvUtil.h"

#include "core/Engine.h"

#include <QtGlobal>

namespace {

// Fixed when the executable is built.
constexpr AppBuildVars::BuildType BuildEnvRealType = AppBuildVars::Beta;
constexpr int BuildEnvAppType = 2;
const char *const BuildEnvVersion = "1.0.00";
const char *const BuildEnvPreReleaseNumber = "8";
const char *const BuildEnvSourceRevision = "8f38a9c";
// Marks the revision in the version text.
constexpr char16_t BuildEnvHashMarker = u'\u2E38';

} // namespace

namespace BuildEnvUtil {

int AppType() { return BuildEnvAppType; }

AppBuildVars::BuildType RealBuildType() { return BuildEnvRealType; }

AppBuildVars::BuildType BuildType()
{
    return ENG.releaseMode ? AppBuildVars::Release : BuildEnvRealType;
}

QString GetBuildTypeName(AppBuildVars::BuildType type)
{
    switch (type) {
    case AppBuildVars::Dev:
        return QStringLiteral("Dev");
    case AppBuildVars::Nightly:
        return QStringLiteral("Nightly");
    case AppBuildVars::Alpha:
        return QStringLiteral("Alpha");
    case AppBuildVars::Beta:
        return QStringLiteral("Beta");
    case AppBuildVars::RC:
        return QStringLiteral("RC");
    default:
        return QStringLiteral("Release");
    }
}

QString GetBuildTypeName() { return GetBuildTypeName(BuildType()); }

bool IsRelease() { return BuildType() == AppBuildVars::Release; }

QString GetBuildHash()
{
    const QString revision = QString::fromLatin1(BuildEnvSourceRevision);
    if (revision.isEmpty())
        return QString();
    return revision + QChar(BuildEnvHashMarker);
}

QString GetQtVersion() { return QStringLiteral("Qt") + QString::fromLatin1(qVersion()); }

QString GetVersion() { return QString::fromLatin1(BuildEnvVersion); }

QString GetBuildSuffix(bool brief)
{
    if (ENG.releaseMode)
        return QString();
    QString suffix = QLatin1Char('-') + GetBuildTypeName(RealBuildType());
    const QString number = QString::fromLatin1(BuildEnvPreReleaseNumber);
    if (!number.isEmpty())
        suffix += QLatin1Char('-') + number;
    if (!brief) {
        const QString hash = GetBuildHash();
        if (!hash.isEmpty())
            suffix += QStringLiteral(" @ ") + hash;
        const QString qt = GetQtVersion();
        if (!qt.isEmpty())
            suffix += QLatin1Char(' ') + qt;
    }
    return suffix;
}

QString GetPrefsSuffix() { return ENG.releaseMode ? QString() : QStringLiteral("_PreRelease"); }

} // namespace BuildEnvUtil
