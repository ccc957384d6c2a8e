#pragma once

// Shared by the icon-engine tests: a fixture that puts the engine's static
// settings, theme and caches back to their start, a theme whose every colour
// differs from the authoring palette, and image helpers.

#include "TestSupport.h"

#include "iconengine/IconTheme.h"
#include "iconengine/VelsparIconEngine.h"
#include "iconengine/VelsparIconStore.h"

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPixmapCache>
#include <QProcess>
#include <QStringList>

namespace IconTestKit {

// Every colour distinct, none near an authoring colour: red carries the
// role, green the group, blue the state and the seed.
inline IconTheme distinctTheme(int seed = 0)
{
    IconTheme theme;
    for (int role = 0; role < IconTheme::RoleCount; ++role) {
        for (int group = 0; group < IconTheme::GroupCount; ++group) {
            for (int state = 0; state < IconTheme::StateCount; ++state) {
                theme.setColor(
                    QColor(0x15 + role * 0x11, 0x2a + group * 0x31, 0x47 + state * 0x52 + seed * 7),
                    IconTheme::IconThemeRole(role), IconTheme::IconThemeGroup(group),
                    IconTheme::IconThemeState(state));
            }
        }
    }
    return theme;
}

inline QImage filledImage(const QSize &size, QRgb argb)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(argb));
    return image;
}

inline QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QRgb centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Runs the arithmetic model beside these tests with Debian's python3 (which
// has python3-pil); false with the reason in output when it fails.
inline bool runIconModel(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList { QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/iconmodel.py") }
                      + arguments);
    if (!process.waitForFinished(120000)) {
        *output = "python3 did not finish (install the Debian packages python3 and python3-pil)";
        return false;
    }
    *output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        output->prepend("iconmodel.py failed (python3-pil installed?): ");
        return false;
    }
    return true;
}

// The engine's static side and the store as a fresh process has them, but
// with the default theme in use.
class EngineTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        for (const char *name :
             { "VsIconEngine/DebugEnabled", "VsIconEngine/MetricsEnabled",
               "VsIconEngine/IgnoreTransparent", "VsIconEngine/ColorMatchToleranceRed",
               "VsIconEngine/ColorMatchToleranceGreen", "VsIconEngine/ColorMatchToleranceBlue",
               "VsIconEngine/IconFolders" })
            qApp->setProperty(name, QVariant());
        VelsparIconEngine::setDebugEnabled(false);
        VelsparIconEngine::setMetricsEnabled(false);
        VelsparIconEngine::setIgnoreTransparent(true);
        VelsparIconEngine::setColorCompareTolerance(3);
        VelsparIconEngine::setIconFolders({});
        VelsparIconEngine::setTheme(IconTheme());
        VelsparIconStore::clearAll();
        QPixmapCache::clear();
    }
};

} // namespace IconTestKit
