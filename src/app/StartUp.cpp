#include "StartUp.h"

#include "CZApplication.h"
#include "settings/DebugLog.h"
#include "settings/PlatformHelpers.h"
#include "PreReleaseTools.h"
#include "StartUpTheme.h"
#include "SuperPreferences.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/PlatformColorScheme.h"
#include "services/BuildEnvUtil.h"
#include "services/Core_Instance.h"
#include "ui/kit/Core_StyleOverrides.h"
#include "ui/kit/Core_UiFonts.h"
#include "ui/kit/TouchOskFilter.h"
#include "ui/mainwindow/MainWindow.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Image reads may allocate this much at most: enough for large photographs
// and depth maps, bounded against decompression bombs.
constexpr int ImageAllocationLimitMb = 1024;

constexpr qint64 SplashMinimumNs = 1'249'999'999;
constexpr unsigned long SplashPollMs = 100;
constexpr int SplashWidthPx = 820;
constexpr int SplashHeightPx = 462;

void startUpLogStep(const char *text)
{
    if (DoLogging)
        qDebug().noquote() << text;
}

QPixmap startUpComposeSplash(bool platformDark)
{
    // No application theme is applied: the platform's scheme and palette
    // decide.
    if (platformDark) {
        const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
        const QPixmap image(QStringLiteral(":/res/graphics/Ostrane_Dark_Splash.png"));
        QPixmap splash(image.size());
        if (splash.isNull())
            return splash;
        splash.fill(window);
        QPainter painter(&splash);
        painter.drawPixmap(0, 0, image);
        return splash;
    }
    return QPixmap(QStringLiteral(":/res/graphics/Ostrane_Light_Splash.png"));
}

} // namespace

bool CZ_DecideReleaseMode(const QString &settingsFolder)
{
    bool release = false;
    const QByteArray marker
        = QFile::encodeName(settingsFolder + QStringLiteral("/release_mode.txt"));
    if (FILE *file = std::fopen(marker.constData(), "r")) {
        std::fclose(file);
        release = true;
    }
    const QString forced = QString::fromLocal8Bit(qgetenv("CZ_FORCERELEASEMODE"));
    if (!forced.isEmpty() && forced == QLatin1String("1"))
        release = true;
    return release;
}

bool CZ_ProfileTakeOver()
{
    if (!Core_Instance::GetCurrentProfile(GUI.profileKey, GUI.profileName, GUI.profileIcon,
                                          GUI.isDefaultProfile))
        return false;
    QVariantMap profiles;
    QString error;
    if (!Core_Instance::LoadProfiles(profiles, error)) {
        // Raised whether or not file logging is on.
        qDebug() << "Profile load error:";
        qDebug() << error;
        return false;
    }
    if (!GUI.isDefaultProfile)
        return false;
    if (!profiles.value(Core_Instance::ShowAtStartKey()).toBool())
        return false;
    return Core_Instance::ShowProfileManager(true);
}

int CZ_QuitAfterMsFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("OSTRANE_QUIT_AFTER_MS", &ok);
    return ok && ms > 0 ? ms : 0;
}

int main_global(int &argc, char **argv)
{
    CZ_InstallMessageHandler();
    ENG.toolModel.Initialize();

    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-d") == 0)
            CZ_EnableDebugLogging(true);
    }

    {
        SuperPreferences environment;
        environment.putEnv();
    }

    QCoreApplication::setApplicationName(QStringLiteral("Ostrane"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, false);

    auto application = std::make_unique<CZApplication>(argc, argv);
    // Before the first icon, which fixes the icon engine it is drawn by.
    const QString iconEngines = CZ_AddIconEnginePluginFolder();

    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    TouchOskFilter::install();

    // Our tool-bar icons over the fusion style.
    QApplication::setStyle(
        new Core_StyleOverrides(QStyleFactory::create(QStringLiteral("fusion"))));

    // Registration failures are harmless: the toolkit's fonts stand in.
    Core_UiFonts::registerFonts();

    const bool platformDark = CZ_PlatformIsDark();

    // The theme step: the settings folder of the run is fixed here, before
    // release mode looks for its marker in it.
    Globs::GetSettingsFolder();
    const QString themeName = CZ_ApplyStartUpTheme();
    startUpLogStep(qPrintable(QStringLiteral("Icon engines: %1").arg(iconEngines)));
    startUpLogStep(qPrintable(QStringLiteral("Theme applied: %1").arg(themeName)));

    ENG.releaseMode = false;
    ENG.releaseMode = CZ_DecideReleaseMode(Globs::GetSettingsFolder());

    NameVersionString
        = NameString + QLatin1Char(' ') + VersionString + BuildEnvUtil::GetBuildSuffix(false);

    startUpLogStep("No 2nd instance detected");
    startUpLogStep("Mutex created");

    CZ_LinkTimerFunctions();
    startUpLogStep("Timer functions linked");

    QCoreApplication::processEvents();
    startUpLogStep("Events processed");

    CZ_SetFileAssociation();
    startUpLogStep("File associations set");

    const bool takeOver = CZ_ProfileTakeOver();

    Core_PreReleaseTools::CheckForPrefsTransfer();

    QPixmap splashPixmap = startUpComposeSplash(platformDark);
    startUpLogStep("Splash image created");
    splashPixmap.setDevicePixelRatio(application->devicePixelRatio());
    if (splashPixmap.isNull()) {
        // A missing splash image gives an empty splash of the usual size.
        splashPixmap = QPixmap(SplashWidthPx, SplashHeightPx);
        splashPixmap.fill(QGuiApplication::palette().color(QPalette::Active, QPalette::Window));
    } else {
        splashPixmap = splashPixmap.scaled(SplashWidthPx, SplashHeightPx, Qt::IgnoreAspectRatio,
                                           Qt::SmoothTransformation);
    }
    auto splash = std::make_unique<QSplashScreen>(splashPixmap);

    QElapsedTimer splashClock;
    if (!takeOver) {
        splashClock.start();
        splash->show();
    }

    QImageReader::setAllocationLimit(ImageAllocationLimitMb);

    auto window = std::make_unique<MainWindow>(nullptr);
    startUpLogStep("Main window created");

    if (!takeOver) {
        while (splashClock.nsecsElapsed() <= SplashMinimumNs)
            QThread::msleep(SplashPollMs);
        window->show();
        startUpLogStep("Main window shown");
    }
    splash->close();

    int result = 0;
    if (!takeOver) {
        if (const int quitAfterMs = CZ_QuitAfterMsFromEnvironment())
            QTimer::singleShot(quitAfterMs, application.get(), [] { QCoreApplication::exit(0); });
        result = application->exec();
    }

    GUI.mainWindow = nullptr;
    GUI.mainWidget = nullptr;
    GUI.centralWidget = nullptr;
    GUI.notifyTarget = nullptr;
    CZ_UnlinkTimerFunctions();
    window.reset();
    splash.reset();
    splashPixmap = QPixmap();
    application.reset();
    return result;
}
