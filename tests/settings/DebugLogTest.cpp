#include "settings/DebugLog.h"

#include "TestSupport.h"

#include <QDate>
#include <QRegularExpression>

#include <cstdlib>
#include <utility>

namespace {

class DebugLogTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        CZ_InstallMessageHandler();
        CZ_SetLogFolderOverride(path());
    }
    void TearDown() override
    {
        if (DoLogging)
            CZ_EnableDebugLogging(false);
        CZ_SetLogFolderOverride(QString());
        TempFolderTest::TearDown();
    }

    QStringList logLines() const
    {
        return QString::fromLocal8Bit(readFile(path(QStringLiteral("OstraneLog.txt"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(DebugLogTest, LogsIntoTheDocumentsFolderFile)
{
    EXPECT_EQ(CZ_LogFilePath(), path() + QStringLiteral("/OstraneLog.txt"));
}

TEST_F(DebugLogTest, WritesEachTypeWithItsLetterAndContextForm)
{
    CZ_EnableDebugLogging(true);
    ASSERT_TRUE(DoLogging);
    QMessageLogger(nullptr, 0, nullptr).debug("plain debug");
    QMessageLogger("Widget.cpp", 42, "void Widget::paint()").warning("with function");
    // A named source file alone does not give the long form.
    QMessageLogger("Widget.cpp", 43, nullptr).critical("file only");
    QMessageLogger(nullptr, 0, nullptr).info("an info");
    CZ_EnableDebugLogging(false);
    EXPECT_FALSE(DoLogging);

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    const QString time = QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  ");
    const QString expected[] = {
        time
            + QStringLiteral("D: \"%1\"   \"%2\"$")
                  .arg(QRegularExpression::escape(NameVersionString.isEmpty() ? NameString
                                                          + QLatin1Char(' ') + VersionString
                                                                              : NameVersionString),
                       QRegularExpression::escape(QDate::currentDate().toString(Qt::TextDate))),
        time + QStringLiteral("D: plain debug$"),
        time + QStringLiteral("W: with function \\(void Widget::paint\\(\\):42\\)$"),
        time + QStringLiteral("C: file only$"),
        time + QStringLiteral("I: an info$"),
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines.at(i).toStdString());
        EXPECT_TRUE(QRegularExpression(expected[i]).match(lines.at(i)).hasMatch());
    }
}

// Logging switched on from the command line starts before the full name is
// built; the first line still names the program and its version.
TEST_F(DebugLogTest, FirstLineNamesTheProgramBeforeStartUp)
{
    const QString fullName = std::exchange(NameVersionString, QString());
    CZ_EnableDebugLogging(true);
    CZ_EnableDebugLogging(false);
    NameVersionString = fullName;

    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains(NameString + QLatin1Char(' ') + VersionString))
        << lines.first().toStdString();
}

TEST_F(DebugLogTest, NothingIsWrittenWhileOffAndReopeningAppends)
{
    CZ_EnableDebugLogging(true);
    qDebug("first run");
    CZ_EnableDebugLogging(false);
    qDebug("while off");
    CZ_EnableDebugLogging(true);
    CZ_EnableDebugLogging(true); // already on: only the version line again
    qDebug("second run");
    CZ_EnableDebugLogging(false);

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("D: first run")));
    EXPECT_TRUE(lines.at(4).endsWith(QStringLiteral("D: second run")));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("while off")));
}

TEST_F(DebugLogTest, UnopenableLogLeavesLoggingOff)
{
    CZ_SetLogFolderOverride(path(QStringLiteral("missing/folder")));
    CZ_EnableDebugLogging(true);
    EXPECT_FALSE(DoLogging);
}

TEST_F(DebugLogTest, NonLatinFolderStillGetsItsLog)
{
    const QString folder = path(QStringLiteral("Документы 文档"));
    ASSERT_TRUE(QDir().mkpath(folder));
    CZ_SetLogFolderOverride(folder);
    CZ_EnableDebugLogging(true);
    ASSERT_TRUE(DoLogging);
    qDebug("hello");
    CZ_EnableDebugLogging(false);
    EXPECT_TRUE(readFile(folder + QStringLiteral("/OstraneLog.txt")).contains("D: hello"));
}

TEST_F(DebugLogTest, FatalFlushesTheLineBeforeAborting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs this test; it logs into the folder the parent names.
    const QByteArray inherited = qgetenv("OSTRANE_TEST_FATAL_LOG_DIR");
    const QString folder = inherited.isEmpty() ? path() : QFile::decodeName(inherited);
    qputenv("OSTRANE_TEST_FATAL_LOG_DIR", QFile::encodeName(folder));
    EXPECT_DEATH(
        {
            CZ_SetLogFolderOverride(folder);
            CZ_EnableDebugLogging(true);
            qFatal("cannot continue");
        },
        "cannot continue");
    qunsetenv("OSTRANE_TEST_FATAL_LOG_DIR");
    const QByteArray log = readFile(folder + QStringLiteral("/OstraneLog.txt"));
    EXPECT_TRUE(log.contains("  F: cannot continue\n")) << log.toStdString();
}

} // namespace
