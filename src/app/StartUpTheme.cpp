#include "StartUpTheme.h"

#include "settings/PlatformHelpers.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "core/PlatformColorScheme.h"
#include "ui/kit/Core_Style.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString CZ_IconEnginePluginFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins"));
}

QString CZ_AddIconEnginePluginFolder()
{
    const QString folder = CZ_IconEnginePluginFolder();
    if (!QFileInfo(folder).isDir())
        return QString();
    QCoreApplication::addLibraryPath(folder);
    return folder;
}

QString CZ_ApplyStartUpTheme()
{
    Core_Theme *theme = Globs::Theme();
    const QString path = CZ_GetCurrentThemeFilePath();
    const bool fromFile = !path.isEmpty() && theme->loadTheme(path);
    if (fromFile) {
        theme->applyTheme();
    } else {
        theme->loadTheme(CZ_PlatformIsDark() ? Core_Theme::Dark : Core_Theme::Light);
        theme->applyTheme();
    }
    // The style resolves its sheets and themed pictures against it.
    Globs::Style()->setTheme(theme);
    // The preferences' fall-back for a workspace theme file that did not
    // load; until they choose one, the engine record's may hold defaults.
    Core_Theme *workspace = Globs::WorkspaceTheme();
    if (!workspace->isLoaded())
        workspace->loadTheme(theme->schemeType());
    return theme->name();
}
