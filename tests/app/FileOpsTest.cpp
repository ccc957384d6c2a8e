#include "TestSupport.h"

#include "app/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using OstraneTest::TempFolderTest;

class FileOpsTest : public TempFolderTest {
protected:
    QDir folder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        return QDir(path(relative));
    }
};

TEST_F(FileOpsTest, CopiesTreeKeepingExistingFilesAndSkippingHiddenEntries)
{
    writeFile(QStringLiteral("src/prefs.ini"), "new prefs");
    writeFile(QStringLiteral("src/palette.json"), "palette");
    writeFile(QStringLiteral("src/devices/A1.ozdev"), "device");
    writeFile(QStringLiteral("src/backup/prefs.v2/20240101_000000.ozprefs"), "backup");
    writeFile(QStringLiteral("src/.hidden"), "hidden");
    writeFile(QStringLiteral("src/.cache/file"), "hidden folder");
    writeFile(QStringLiteral("dst/prefs.ini"), "existing prefs");

    Core_FileOps::CopyDir(folder(QStringLiteral("src")), folder(QStringLiteral("dst")));

    EXPECT_EQ(readFile(path(QStringLiteral("dst/prefs.ini"))), QByteArray("existing prefs"));
    EXPECT_EQ(readFile(path(QStringLiteral("dst/palette.json"))), QByteArray("palette"));
    EXPECT_EQ(readFile(path(QStringLiteral("dst/devices/A1.ozdev"))), QByteArray("device"));
    EXPECT_EQ(readFile(path(QStringLiteral("dst/backup/prefs.v2/20240101_000000.ozprefs"))),
              QByteArray("backup"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dst/.hidden"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("dst/.cache"))));
    // The source is left as it was.
    EXPECT_EQ(readFile(path(QStringLiteral("src/prefs.ini"))), QByteArray("new prefs"));
}

TEST_F(FileOpsTest, MissingFolderCopiesNothing)
{
    writeFile(QStringLiteral("src/prefs.ini"), "prefs");
    Core_FileOps::CopyDir(folder(QStringLiteral("src")), QDir(path(QStringLiteral("absent"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("absent"))));

    Core_FileOps::CopyDir(QDir(path(QStringLiteral("nothing"))), folder(QStringLiteral("dst")));
    EXPECT_TRUE(QDir(path(QStringLiteral("dst"))).isEmpty());
}

TEST_F(FileOpsTest, SymbolicLinksAreNotFollowed)
{
    writeFile(QStringLiteral("src/sub/prefs.ini"), "prefs");
    writeFile(QStringLiteral("outside/secret.txt"), "not ours");
    // A link to an ancestor would recurse without end if followed.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("src")), path(QStringLiteral("src/sub/loop"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("src/away"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside/secret.txt")),
                            path(QStringLiteral("src/secret.txt"))));

    Core_FileOps::CopyDir(folder(QStringLiteral("src")), folder(QStringLiteral("dst")));

    EXPECT_EQ(readFile(path(QStringLiteral("dst/sub/prefs.ini"))), QByteArray("prefs"));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("dst/sub/loop"))).exists());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("dst/away"))).exists());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("dst/secret.txt"))).exists());
}

TEST_F(FileOpsTest, DestinationInsideSourceIsNotCopiedIntoItself)
{
    writeFile(QStringLiteral("src/prefs.ini"), "prefs");
    Core_FileOps::CopyDir(folder(QStringLiteral("src")), folder(QStringLiteral("src/copy")));
    EXPECT_EQ(readFile(path(QStringLiteral("src/copy/prefs.ini"))), QByteArray("prefs"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("src/copy/copy"))));
}
