#include "core/SafeFileWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class SafeFileWriterTest : public OstraneTest::TempFolderTest { };

TEST_F(SafeFileWriterTest, FirstWriteCreatesFileWithoutBackup)
{
    const QString target = path(QStringLiteral("prefs.ini"));
    QString error;
    EXPECT_EQ(SafeFileWriter::WriteFile(target, "one", &error), SafeFileWriter::Status::Written);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readFile(target), QByteArray("one"));
    EXPECT_FALSE(QFileInfo::exists(target + ".old"));
    EXPECT_FALSE(QFileInfo::exists(target + ".new"));
}

TEST_F(SafeFileWriterTest, RotatesPreviousContentToOld)
{
    const QString target = path(QStringLiteral("prefs.ini"));
    writeFile(QStringLiteral("prefs.ini.old"), "stale backup");
    ASSERT_TRUE(SafeFileWriter::Write(target, "first"));
    ASSERT_TRUE(SafeFileWriter::Write(target, "second"));
    EXPECT_EQ(readFile(target), QByteArray("second"));
    EXPECT_EQ(readFile(target + ".old"), QByteArray("first"));
    EXPECT_FALSE(QFileInfo::exists(target + ".new"));

    // A stale ".new" from an interrupted run is simply replaced.
    writeFile(QStringLiteral("prefs.ini.new"), "half written");
    ASSERT_TRUE(SafeFileWriter::Write(target, "third"));
    EXPECT_EQ(readFile(target), QByteArray("third"));
    EXPECT_EQ(readFile(target + ".old"), QByteArray("second"));
}

TEST_F(SafeFileWriterTest, UnopenableNewFileTouchesNothing)
{
    const QString target = writeFile(QStringLiteral("prefs.ini"), "keep me");
    writeFile(QStringLiteral("prefs.ini.old"), "old copy");
    ASSERT_TRUE(QDir().mkpath(target + ".new")); // a folder cannot be opened as a file

    QString error;
    EXPECT_EQ(SafeFileWriter::WriteFile(target, "lost", &error),
              SafeFileWriter::Status::OpenFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("prefs.ini.new"))) << error.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_EQ(readFile(target + ".old"), QByteArray("old copy"));
}

TEST_F(SafeFileWriterTest, FailedFlushIsReportedAndKeepsExistingFile)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const QString target = writeFile(QStringLiteral("prefs.ini"), "keep me");
    // Every write through the ".new" name ends in "no space left on device".
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), target + ".new"));

    QString error;
    EXPECT_EQ(SafeFileWriter::WriteFile(target, QByteArray(100000, 'x'), &error),
              SafeFileWriter::Status::WriteFailed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(target + ".old"));
    EXPECT_FALSE(QFileInfo(target + ".new").isSymLink()); // the failed ".new" is removed
}

TEST_F(SafeFileWriterTest, MissingFolderIsAnOpenFailure)
{
    const QString target = path(QStringLiteral("absent/prefs.ini"));
    EXPECT_FALSE(SafeFileWriter::Write(target, "x"));
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A ".old" that cannot be removed (here a non-empty folder) once made every
// later save fail; now the save completes and says what it did.
TEST_F(SafeFileWriterTest, StuckBackupDoesNotBlockSaves)
{
    struct Case {
        const char *name;
        bool asideNamesTaken; // "prefs.ini.old.1" ... ".1000" all exist
        SafeFileWriter::Status expected;
    };
    const Case cases[] = {
        { "MovedAside", false, SafeFileWriter::Status::WrittenStaleBackupMoved },
        { "NoNameLeft", true, SafeFileWriter::Status::WrittenWithoutBackup },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path()).removeRecursively();
        QDir().mkpath(path());
        const QString target = writeFile(QStringLiteral("prefs.ini"), "keep me");
        writeFile(QStringLiteral("prefs.ini.old/blocker"), "x");
        if (c.asideNamesTaken) {
            for (int n = 1; n <= 1000; ++n)
                writeFile(QStringLiteral("prefs.ini.old.%1").arg(n), "taken");
        }

        QString error;
        EXPECT_EQ(SafeFileWriter::WriteFile(target, "new", &error), c.expected);
        EXPECT_TRUE(error.contains(QStringLiteral("prefs.ini.old"))) << error.toStdString();
        EXPECT_EQ(readFile(target), QByteArray("new"));
        EXPECT_FALSE(QFileInfo::exists(target + ".new"));
        if (!c.asideNamesTaken) {
            EXPECT_EQ(readFile(target + ".old"), QByteArray("keep me"));
            EXPECT_EQ(readFile(target + ".old.1/blocker"), QByteArray("x"));
        }
        // Later saves work too.
        EXPECT_TRUE(SafeFileWriter::Write(target, "newer"));
        EXPECT_TRUE(SafeFileWriter::Write(target, "newest"));
        EXPECT_EQ(readFile(target), QByteArray("newest"));
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

} // namespace
