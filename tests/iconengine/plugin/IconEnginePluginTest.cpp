// The icon-engine plug-in as the toolkit loads it: only through a plug-in
// path, never linked. The application side here is the compiled-in theme
// code (Core_Theme), which reaches the plug-in only through the
// application object's properties.
#include "TestSupport.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "iconengine/VelsparIconEngine.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPixmapCache>
#include <QPluginLoader>
#include <QProcess>

#include <memory>

namespace {

using IT = IconTheme;

QString pluginFolder()
{
    return QFileInfo(QStringLiteral(ICONENGINE_PLUGIN_FILE)).absolutePath() + QStringLiteral("/..");
}

QRgb centre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

QString runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QString();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

class IconEnginePluginTest : public OstraneTest::TempFolderTest {
protected:
    static void SetUpTestSuite() { QCoreApplication::addLibraryPath(pluginFolder()); }

    // A 16-pixel icon file authored in the foreground colour, black.
    QString blackIcon(const QString &name = QStringLiteral("black.png"))
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
        const QString file = path(name);
        image.save(file);
        return file;
    }

    // The generation in the plug-in's cache keys for this icon and theme: the
    // pixmap cache is the toolkit's, shared by both deliverables.
    static int cachedGeneration(const QString &file, quint64 hash, int size)
    {
        int found = -1;
        for (int generation = 1; generation < 500; ++generation) {
            QPixmap pixmap;
            const QString key = QStringLiteral("vsi:r:%1:%2:0:1:%3x%3:%4")
                                    .arg(generation)
                                    .arg(hash)
                                    .arg(size)
                                    .arg(file);
            if (QPixmapCache::find(key, &pixmap))
                found = generation;
        }
        return found;
    }

    // The probe's colours by mode and state, after its first line.
    QStringList probe(const QStringList &arguments, QString *firstLine)
    {
        int exitCode = -1;
        const QString output = runTool(
            QStringLiteral(ICONENGINE_PROBE),
            QStringList { QStringLiteral("--plugins"), pluginFolder() } + arguments, &exitCode);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        *firstLine = lines.isEmpty() ? QString() : lines.takeFirst();
        return lines;
    }
};

TEST_F(IconEnginePluginTest, ThePluginExportsOnlyTheEntryPoints)
{
    int exitCode = -1;
    const QString symbols = runTool(QStringLiteral("nm"),
                                    { QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                      QStringLiteral(ICONENGINE_PLUGIN_FILE) },
                                    &exitCode);
    ASSERT_EQ(exitCode, 0) << "nm (binutils) is needed";
    QStringList names;
    for (const QString &line : symbols.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.append(line.section(QLatin1Char(' '), -1));
    names.sort();
    EXPECT_EQ(names,
              (QStringList { QStringLiteral("qt_plugin_instance"),
                             QStringLiteral("qt_plugin_query_metadata_v2") }))
        << symbols.toStdString();
}

TEST_F(IconEnginePluginTest, TheMetadataNamesTheFactoryAndItsKeys)
{
    QPluginLoader loader(QStringLiteral(ICONENGINE_PLUGIN_FILE));
    const QJsonObject metaData = loader.metaData();
    EXPECT_EQ(metaData.value(QLatin1String("IID")).toString(),
              QStringLiteral("org.qt-project.Qt.QIconEngineFactoryInterface"));
    EXPECT_EQ(metaData.value(QLatin1String("className")).toString(),
              QStringLiteral("VelsparIconEnginePlugin"));
    const QJsonArray keys = metaData.value(QLatin1String("MetaData"))
                                .toObject()
                                .value(QLatin1String("Keys"))
                                .toArray();
    EXPECT_EQ(keys,
              (QJsonArray { QStringLiteral("png"), QStringLiteral("vsr"), QStringLiteral("vsv"),
                            QStringLiteral("VelsparIconEngine") }));
    EXPECT_TRUE(QFileInfo(QStringLiteral(ICONENGINE_PLUGIN_FILE))
                    .absolutePath()
                    .endsWith(QStringLiteral("/iconengines")));
}

TEST_F(IconEnginePluginTest, NeitherTheApplicationNorItsLibraryLinksThePlugin)
{
    QStringList binaries { QStringLiteral(OSTRANE_LIBRARY_FILE),
                           QCoreApplication::applicationFilePath() };
    const QByteArray buildDir = qgetenv("OSTRANE_BUILD_DIR");
    const QString program = QFile::decodeName(buildDir) + QStringLiteral("/bin/Ostrane");
    if (!buildDir.isEmpty() && QFile::exists(program))
        binaries.append(program);
    for (const QString &binary : std::as_const(binaries)) {
        SCOPED_TRACE(binary.toStdString());
        int exitCode = -1;
        const QString dynamic
            = runTool(QStringLiteral("readelf"), { QStringLiteral("-d"), binary }, &exitCode);
        ASSERT_EQ(exitCode, 0) << "readelf (binutils) is needed";
        EXPECT_TRUE(dynamic.contains(QStringLiteral("(NEEDED)")));
        EXPECT_FALSE(dynamic.contains(QStringLiteral("velspariconengine")));
    }
}

// The application applies theme A, then B: a PNG authored in black is drawn
// by the plug-in in each theme's foreground at the next request, its
// generation having moved on; publishing B again re-renders nothing.
TEST_F(IconEnginePluginTest, ThemesReachThePluginThroughTheApplicationObject)
{
    const QString file = blackIcon();
    const QIcon icon(file);
    ASSERT_FALSE(icon.isNull());
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << icon;
        QDataStream in(bytes);
        QString key;
        in >> key;
        ASSERT_EQ(key, QStringLiteral("VelsparIconEngine")) << "the plug-in draws PNG files";
    }

    Core_Theme *theme = Globs::Theme();
    ASSERT_TRUE(theme->loadTheme(Core_Theme::Dark));
    theme->applyTheme();
    const quint64 hashA = theme->iconTheme().hash();
    const QRgb foregroundA = theme->color(IT::IconForeground, IT::Normal, IT::Off).rgb();
    EXPECT_EQ(centre(icon.pixmap(QSize(16, 16))), foregroundA);
    const int generationA = cachedGeneration(file, hashA, 16);
    EXPECT_GT(generationA, 0) << "the plug-in keeps its pixmap under theme A's hash";

    ASSERT_TRUE(theme->loadTheme(Core_Theme::Light));
    theme->applyTheme();
    const quint64 hashB = theme->iconTheme().hash();
    ASSERT_NE(hashA, hashB);
    const QRgb foregroundB = theme->color(IT::IconForeground, IT::Normal, IT::Off).rgb();
    ASSERT_NE(foregroundA, foregroundB);
    const QPixmap drawnB = icon.pixmap(QSize(16, 16));
    EXPECT_EQ(centre(drawnB), foregroundB);
    const int generationB = cachedGeneration(file, hashB, 16);
    EXPECT_GT(generationB, generationA) << "the plug-in's generation moved on";

    theme->applyTheme();
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).cacheKey(), drawnB.cacheKey());
    EXPECT_EQ(cachedGeneration(file, hashB, 16), generationB);
    QPixmap none;
    EXPECT_FALSE(QPixmapCache::find(
        QStringLiteral("vsi:r:%1:%2:0:1:16x16:%3").arg(generationB + 1).arg(hashB).arg(file),
        &none));
}

TEST_F(IconEnginePluginTest, TheApplicationIconsKeepTheirColours)
{
    Core_Theme *theme = Globs::Theme();
    ASSERT_TRUE(theme->loadTheme(Core_Theme::Dark));
    theme->applyTheme();
    const QRgb foreground = theme->color(IT::IconForeground, IT::Normal, IT::Off).rgb();
    ASSERT_NE(foreground, qRgb(0, 0, 0));

    struct Case {
        const char *resource;
        QPoint black; // a point drawn in black, in the 256-pixel picture
    };
    const Case cases[] = {
        { ":/res/icons/ostrane-square-256.png", { 128, 60 } },
        { ":/res/icons/corvane-square-256.png", { 128, 50 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.resource);
        const QString resource = QString::fromLatin1(c.resource);
        for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Disabled, QIcon::Selected }) {
            const QImage own = QIcon(resource).pixmap(QSize(256, 256), mode).toImage();
            EXPECT_EQ(own.pixel(c.black), qRgb(0, 0, 0)) << "mode " << mode;
        }
        // The same picture under another name is recoloured.
        const QString copy = path(QFileInfo(resource).fileName());
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(resource, copy));
        EXPECT_EQ(QIcon(copy).pixmap(QSize(256, 256)).toImage().pixel(c.black), foreground);
    }
}

// The factory itself: a null name makes an empty engine for a stream; an
// empty name is no application icon, so its engine recolours.
TEST_F(IconEnginePluginTest, TheFactoryExcludesExactlyTheApplicationIcons)
{
    QPluginLoader loader(QStringLiteral(ICONENGINE_PLUGIN_FILE));
    auto *factory = qobject_cast<QIconEnginePlugin *>(loader.instance());
    ASSERT_NE(factory, nullptr) << loader.errorString().toStdString();
    Core_Theme *theme = Globs::Theme();
    ASSERT_TRUE(theme->loadTheme(Core_Theme::Dark));
    theme->applyTheme();
    const QRgb disabledForeground = theme->color(IT::IconForeground, IT::Disabled, IT::Off).rgb();

    std::unique_ptr<QIconEngine> forStream(factory->create());
    EXPECT_TRUE(forStream->isNull());
    EXPECT_EQ(forStream->key(), QStringLiteral("VelsparIconEngine"));

    QPixmap black(8, 8);
    black.fill(Qt::black);
    struct Case {
        const char *name;
        QString file;
        QRgb drawn;
    };
    const Case cases[] = {
        { "empty name", QStringLiteral(""), disabledForeground },
        { "the suffix alone", QStringLiteral("png"), disabledForeground },
        { "an application icon", QStringLiteral(":/res/icons/ostrane-square-256.png"),
          qRgb(0, 0, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QIconEngine> engine(factory->create(c.file));
        engine->addPixmap(black, QIcon::Disabled, QIcon::Off);
        EXPECT_EQ(centre(engine->pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off)), c.drawn);
    }
}

// A second process with only Qt and the plug-in reads an icon this process
// streamed: a file record by path and a pixmap record of PNG bytes land in
// the same slots, so every mode and state draws as here.
TEST_F(IconEnginePluginTest, ASecondProcessReadsStreamedIconsBack)
{
    const QString folder = path(QStringLiteral("icons"));
    QDir().mkpath(folder);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(0x90, 0x30, 0x40));
    const QString file = folder + QStringLiteral("/red.png");
    ASSERT_TRUE(red.save(file));
    QPixmap blue(16, 16);
    blue.fill(QColor(0x30, 0x40, 0x90));

    auto *engine = new VelsparIconEngine; // the application's compiled-in engine
    engine->addFile(file, QSize(), QIcon::Normal, QIcon::Off);
    engine->addPixmap(blue, QIcon::Disabled, QIcon::On);
    engine->setRecolorEnabled(false);
    const QIcon icon(engine);
    const QString stream = path(QStringLiteral("icon.stream"));
    {
        QFile out(stream);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QDataStream data(&out);
        data << icon;
    }

    QStringList expected;
    for (int mode = 0; mode < 4; ++mode) {
        for (int state = 0; state < 2; ++state) {
            const QImage image
                = icon.pixmap(QSize(32, 32), QIcon::Mode(mode), QIcon::State(state)).toImage();
            expected.append(QStringLiteral("%1 %2 %3")
                                .arg(mode)
                                .arg(state)
                                .arg(image.pixelColor(16, 16).name(QColor::HexArgb)));
        }
    }

    QString first;
    const QStringList drawn = probe(
        { QStringLiteral("--folders"), folder, QStringLiteral("--stream"), stream }, &first);
    EXPECT_EQ(first, QStringLiteral("icon"));
    EXPECT_EQ(drawn, expected);

    // Without the folder published the file record is refused; the pixmap
    // record read before it stays and answers for Normal, Off too.
    ASSERT_EQ(expected.value(1), QStringLiteral("0 1 #ff903040"));
    const QStringList refused = probe({ QStringLiteral("--stream"), stream }, &first);
    EXPECT_EQ(first, QStringLiteral("icon"));
    EXPECT_EQ(refused.value(1), QStringLiteral("0 1 #ff304090"))
        << refused.join(QLatin1Char('\n')).toStdString();
}

TEST_F(IconEnginePluginTest, WithoutAThemeThePluginMakesABaseThemeFromThePalette)
{
    const QString file = blackIcon();
    QString first;
    const QStringList dark = probe(
        { QStringLiteral("--window"), QStringLiteral("#202020"), QStringLiteral("--icon"), file },
        &first);
    ASSERT_EQ(first, QStringLiteral("icon"));
    ASSERT_FALSE(dark.isEmpty());
    EXPECT_EQ(dark.at(1), QStringLiteral("0 1 #fffafafa")) << "Normal, Off in the dark base theme";

    const QStringList light = probe(
        { QStringLiteral("--window"), QStringLiteral("#f0f0f0"), QStringLiteral("--icon"), file },
        &first);
    ASSERT_FALSE(light.isEmpty());
    EXPECT_EQ(light.at(1), QStringLiteral("0 1 #ff000000"))
        << "a light palette leaves the defaults";
}

// Every compiled-in icon in the four modes, in each built-in theme, saved as
// a PNG sheet under the build folder for a reviewer to look at.
TEST_F(IconEnginePluginTest, SheetOfTheIconsInEveryTheme)
{
    QStringList icons;
    QDirIterator it(QStringLiteral(":/res/icons"),
                    { QStringLiteral("*.png"), QStringLiteral("*.vsv") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        icons.append(it.next());
    icons.sort();
    ASSERT_GE(icons.size(), 13);

    const QByteArray buildDir = qgetenv("OSTRANE_BUILD_DIR");
    const QString folder = (buildDir.isEmpty() ? path() : QFile::decodeName(buildDir))
        + QStringLiteral("/icon-sheets");
    ASSERT_TRUE(QDir().mkpath(folder));

    const char *themes[] = { "clean_light",  "clean_dark",       "classic_light",
                             "classic_dark", "accessible_light", "accessible_dark" };
    constexpr int Cell = 56;
    constexpr int IconSize = 48;
    Core_Theme *theme = Globs::Theme();
    for (const char *name : themes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(
            theme->loadTheme(QStringLiteral(":/res/themes/%1.json").arg(QLatin1String(name))));
        theme->applyTheme();
        QImage sheet(Cell * int(icons.size()), Cell * 4, QImage::Format_ARGB32);
        sheet.fill(theme->color(QPalette::Window, QPalette::Active));
        QPainter painter(&sheet);
        for (int i = 0; i < icons.size(); ++i) {
            const QIcon icon(icons.at(i));
            ASSERT_FALSE(icon.isNull()) << icons.at(i).toStdString();
            const QIcon::Mode modes[]
                = { QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected };
            for (int row = 0; row < 4; ++row) {
                const QRect cell(i * Cell, row * Cell, Cell, Cell);
                if (modes[row] == QIcon::Selected)
                    painter.fillRect(cell, theme->color(QPalette::Highlight, QPalette::Active));
                painter.drawPixmap(cell.topLeft() + QPoint(4, 4),
                                   icon.pixmap(QSize(IconSize, IconSize), modes[row]));
            }
        }
        painter.end();
        EXPECT_TRUE(sheet.save(QStringLiteral("%1/%2.png").arg(folder, QLatin1String(name))));

        // The warning sign's mark is authored in the foreground colour.
        const QImage warning = QIcon(QStringLiteral(":/res/icons/icoAlertWarning64.png"))
                                   .pixmap(QSize(64, 64))
                                   .toImage();
        EXPECT_EQ(warning.pixel(32, 30),
                  theme->color(IT::IconForeground, IT::Normal, IT::Off).rgb());
    }
}

} // namespace
