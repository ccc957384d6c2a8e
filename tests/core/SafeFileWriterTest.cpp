#include "core/SafeFileWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>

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

// A crash between the two renames leaves only ".old" and ".new"; a reader
// finds its file again.
TEST_F(SafeFileWriterTest, AnInterruptedRotationIsRecoveredBeforeReading)
{
    using Recovery = SafeFileWriter::Recovery;
    struct Case {
        const char *name;
        const char *current; // nullptr: absent
        const char *newer;
        const char *older;
        bool checked; // a completeness check that wants "complete" in the text
        Recovery expected;
        const char *after; // the file's content afterwards; nullptr: absent
    };
    const Case cases[] = {
        { "BetweenTheRenames", nullptr, "new complete", "old complete", false,
          Recovery::NewRestored, "new complete" },
        { "PresentFileIsLeftAlone", "current", "new complete", "old complete", false,
          Recovery::NotNeeded, "current" },
        { "LoneNewUnchecked", nullptr, "new half", nullptr, false, Recovery::NothingFound,
          nullptr },
        { "LoneNewChecked", nullptr, "new complete", nullptr, true, Recovery::NewRestored,
          "new complete" },
        { "DamagedNewFallsBackToOld", nullptr, "new half", "old complete", true,
          Recovery::OldRestored, "old complete" },
        { "OnlyOld", nullptr, nullptr, "old complete", false, Recovery::OldRestored,
          "old complete" },
        { "Nothing", nullptr, nullptr, nullptr, false, Recovery::NothingFound, nullptr },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path()).removeRecursively();
        QDir().mkpath(path());
        const QString target = path(QStringLiteral("project.osp"));
        if (c.current)
            writeFile(QStringLiteral("project.osp"), c.current);
        if (c.newer)
            writeFile(QStringLiteral("project.osp.new"), c.newer);
        if (c.older)
            writeFile(QStringLiteral("project.osp.old"), c.older);
        SafeFileWriter::CompletenessCheck check;
        if (c.checked)
            check = [](const QByteArray &bytes) { return bytes.contains("complete"); };
        QString note;
        EXPECT_EQ(SafeFileWriter::RecoverInterrupted(target, check, &note), c.expected);
        EXPECT_EQ(QFileInfo::exists(target), c.after != nullptr);
        if (c.after)
            EXPECT_EQ(readFile(target), QByteArray(c.after));
        if (c.expected == Recovery::OldRestored)
            EXPECT_EQ(readFile(target + ".old"), QByteArray(c.older)) << "the backup stays";
        EXPECT_EQ(note.isEmpty(),
                  c.expected == Recovery::NotNeeded || c.expected == Recovery::NothingFound);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

// A disk that fills part-way through a write, or a file-size limit, is named
// as such, and the program is not ended by the limit's signal.
TEST_F(SafeFileWriterTest, AWriteCutShortSaysWhy)
{
    const QString target = writeFile(QStringLiteral("prefs.ini"), "keep me");
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const SafeFileWriter::Status status
        = SafeFileWriter::WriteFile(target, QByteArray(200000, 'x'), &error);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(status, SafeFileWriter::Status::WriteFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("File too large"))) << error.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(target + ".new"));

    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), target + ".new"));
        EXPECT_EQ(SafeFileWriter::WriteFile(target, "small", &error),
                  SafeFileWriter::Status::WriteFailed);
        EXPECT_TRUE(error.contains(QStringLiteral("No space left on device")))
            << error.toStdString();
    }
}

// When the new content cannot take the file's name, the message says where
// it was kept.
TEST_F(SafeFileWriterTest, AFailedRotationNamesTheKeptNewFile)
{
    // The target is a folder, and its backup name is stuck and cannot be
    // moved aside: the last rename is refused.
    const QString target = path(QStringLiteral("prefs.ini"));
    writeFile(QStringLiteral("prefs.ini/inside"), "x");
    writeFile(QStringLiteral("prefs.ini.old/blocker"), "x");
    for (int n = 1; n <= 1000; ++n)
        writeFile(QStringLiteral("prefs.ini.old.%1").arg(n), "taken");
    QString error;
    EXPECT_EQ(SafeFileWriter::WriteFile(target, "new content", &error),
              SafeFileWriter::Status::ReplaceFailed);
    EXPECT_TRUE(error.contains(QStringLiteral("prefs.ini.new"))) << error.toStdString();
    EXPECT_EQ(readFile(target + ".new"), QByteArray("new content"));
}
