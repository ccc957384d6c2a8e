#include "FuzzSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

void fuzzQuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

namespace OstraneFuzz {

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Never the user's settings: a folder of our own for the whole run.
    static QTemporaryDir settings(QDir::tempPath() + QStringLiteral("/ostrane-fuzz-XXXXXX"));
    setenv("CZ_SETTINGSFOLDER", QFile::encodeName(settings.path()).constData(), 1);
    setenv("HOME", QFile::encodeName(settings.path()).constData(), 1);
    if (!getenv("OSTRANE_FUZZ_VERBOSE"))
        qInstallMessageHandler(fuzzQuietMessages);
    static int argc = 1;
    static char name[] = "ostrane-fuzz";
    static char *argv[] = { name, nullptr };
    // Kept for the whole run, reachable, so never reported as a leak.
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
}

} // namespace OstraneFuzz
