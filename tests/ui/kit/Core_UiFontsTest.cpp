#include "ui/kit/Core_UiFonts.h"

#include "TestSupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>

namespace {

// Each shipped font file is the family the table says: fontconfig, reading
// the file on its own, names it.
TEST(CoreUiFontsTest, ShippedFilesAreTheFamiliesTheTableNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int files = 0;
    for (const Core_UiFonts::Kind kind : { Core_UiFonts::Sans, Core_UiFonts::Mono }) {
        const Core_UiFonts::Entry &entry = Core_UiFonts::entry(kind);
        SCOPED_TRACE(entry.requested);
        for (const char *resource : entry.resources) {
            if (!resource)
                continue;
            QFile font(QString::fromLatin1(resource));
            ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << resource;
            const QString copy = dir.filePath(QStringLiteral("font%1.ttf").arg(files++));
            QFile out(copy);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(font.readAll());
            out.close();
            QProcess query;
            query.start(QStringLiteral("fc-query"),
                        { QStringLiteral("-f"), QStringLiteral("%{family[0]}\\n"), copy });
            ASSERT_TRUE(query.waitForFinished(30000))
                << "fc-query is needed (apt install fontconfig)";
            EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(),
                      Core_UiFonts::family(kind));
        }
    }
    EXPECT_EQ(files, 3);
    EXPECT_TRUE(Core_UiFonts::registerFonts());
    for (const Core_UiFonts::Kind kind : { Core_UiFonts::Sans, Core_UiFonts::Mono }) {
        EXPECT_TRUE(QFontDatabase::families().contains(Core_UiFonts::family(kind)));
        EXPECT_TRUE(
            QFontDatabase::styles(Core_UiFonts::family(kind)).contains(Core_UiFonts::style(kind)));
    }
}

} // namespace
