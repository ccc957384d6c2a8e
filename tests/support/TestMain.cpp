// Test entry point: a real QApplication on the offscreen platform, so widgets,
// timers, queued signals and fonts work without a display.
#include "machine/connection/Connection.h"

#include "MessageResponder.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include <sys/stat.h>

int main(int argc, char **argv)
{
    // Never let a test fall back to a real display or the user's settings.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt wants a private runtime folder; CTest names one in the build folder.
    if (const char *runtime = getenv("XDG_RUNTIME_DIR")) {
        mkdir(runtime, 0700);
        chmod(runtime, 0700);
    }
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OstraneTests"));
    // As the main window does before any device is selected.
    Connection::RegisterConnections();
    // A box, question or file chooser that no test expects fails that test
    // instead of waiting for a user who is not there.
    OstraneTest::MessageResponder strict;
    return RUN_ALL_TESTS();
}
