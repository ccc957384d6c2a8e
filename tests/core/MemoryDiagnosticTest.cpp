#include "core/MemoryDiagnostic.h"

#include "CapturedLog.h"
#include "TestSupport.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>

TEST(MemoryDiagnosticEntryTest, DumpShowsGroupsCountsAndEscapedRuns)
{
    MemoryDiagnosticEntry entry("autoguard init 7");
    EXPECT_TRUE(entry.isIntact());
    EXPECT_EQ(entry.memory[0], 0x0280DEAAu);
    const QString address = QString::number(quintptr(&entry), 16);
    EXPECT_EQ(entry.summary(), QStringLiteral("[  ok:%1 autoguard init 7]").arg(address));
    EXPECT_EQ(entry.failureMessage(),
              QStringLiteral("memory block failed integrity check:autoguard init 7"));

    // Bytes in memory order: 'A', ' ', '~', 0x0A, then 0x0F, 0x80, 0xFF, 'z'.
    entry.memory[40] = 0x0A7E2041u;
    entry.memory[41] = 0x7AFF800Fu;
    entry.memory[1000] = 0;
    EXPECT_FALSE(entry.isIntact());
    EXPECT_EQ(entry.differingWords(), 3);
    const QString map = QStringLiteral(".*.............................*");
    EXPECT_EQ(entry.differenceDump(),
              map
                  + QStringLiteral(
                      " (diff 3) 40:\"A ~\\x0A\\x0F\\x80\\xFFz\" 1000:\"\\x00\\x00\\x00\\x00\" "));
    EXPECT_EQ(
        entry.failureMessage(),
        QStringLiteral("memory block failed integrity check:autoguard init 7 3 bytes different"));
    entry.failedAt = 1;
    EXPECT_EQ(entry.summary(), QStringLiteral("[FAIL:%1 autoguard init 7]").arg(address));
}

// Failed blocks are shown with one intact neighbour on each side, and "..."
// where intact blocks are skipped.
TEST(MemoryDiagnosticThreadTest, ContextReportShowsNeighboursOfFailedBlocks)
{
    MemoryDiagnosticThread thread; // never started: the report runs here
    std::vector<std::shared_ptr<MemoryDiagnosticEntry>> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back(thread.addEntry("block " + QByteArray::number(i)));
    std::vector<MemoryDiagnosticEntry *> sorted;
    for (const auto &entry : entries)
        sorted.push_back(entry.get());
    std::sort(sorted.begin(), sorted.end(), std::less<MemoryDiagnosticEntry *>());
    for (int failing : { 2, 3, 7 })
        sorted[failing]->memory[5] = 1;

    CapturedLog log;
    thread.writeContextReportLocked();
    const auto summary = [&](int i) { return sorted[i]->summary(); };
    const auto failed
        = [&](int i) { return sorted[i]->summary() + "  " + sorted[i]->differenceDump(); };
    const auto message = [&](int i) { return sorted[i]->failureMessage(); };
    EXPECT_EQ(
        log.lines(),
        QStringList({ QStringLiteral("Memory Diagnostic:(0) entries:10"), message(2), summary(1),
                      failed(2), message(3), failed(3), summary(4), QStringLiteral("..."),
                      message(7), summary(6), failed(7), summary(8), QStringLiteral("...") }));
    for (int i : { 2, 3, 7 })
        EXPECT_NE(sorted[i]->failedAt, 0);
    for (const auto &entry : entries)
        thread.removeEntry(entry.get());
}

class MemoryDiagnosticTest : public testing::Test { };

TEST_F(MemoryDiagnosticTest, ForcedFailuresAreReportedOnceEach)
{
    CapturedLog log;
    {
        MemoryDiagnostic diagnostic(false, true);
        ASSERT_TRUE(OstraneTest::waitUntil(
            [&] {
                return log.count(QStringLiteral(
                           "Memory Diagnostics have detected corrupt sentinel blocks"))
                    >= 2;
            },
            10000));
        EXPECT_TRUE(diagnostic.failureSeen());
        EXPECT_GE(diagnostic.permanentCount(), 2);
    }
    const QStringList lines = log.lines();
    const QString failurePrefix = QStringLiteral("memory block failed integrity check:");
    QStringList failedNames;
    for (const QString &line : lines) {
        if (line.startsWith(failurePrefix)) {
            EXPECT_TRUE(line.endsWith(QLatin1String(" 1 bytes different"))) << line.toStdString();
            failedNames << line.mid(failurePrefix.size()).section(QLatin1Char(' '), 0, 2);
        }
    }
    ASSERT_GE(failedNames.size(), 2);
    EXPECT_EQ(QSet<QString>(failedNames.begin(), failedNames.end()).size(), failedNames.size())
        << "each block is reported once: " << failedNames.join(", ").toStdString();
    EXPECT_GE(log.countStartingWith(QStringLiteral("Memory Diagnostic:(")), 2);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Memory Diagnostic (")), 1)
        << "a failure forces the final report";
}

TEST_F(MemoryDiagnosticTest, QuietWithoutFailuresAndReportsAtEndWhenAsked)
{
    CapturedLog log;
    {
        MemoryDiagnostic diagnostic;
        ASSERT_TRUE(OstraneTest::waitUntil([&] { return diagnostic.permanentCount() >= 3; }));
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();

    int entries = 0;
    {
        QObject *created = MemoryDiagnostic::staticMetaObject.newInstance(Q_ARG(bool, true));
        ASSERT_NE(created, nullptr) << "constructible through the meta-object system";
        auto *diagnostic = qobject_cast<MemoryDiagnostic *>(created);
        ASSERT_TRUE(OstraneTest::waitUntil([&] { return diagnostic->permanentCount() >= 2; }));
        delete diagnostic;
        entries = int(log.countStartingWith(QStringLiteral("[  ok:")));
    }
    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(QLatin1String("Memory Diagnostic (")));
    EXPECT_GE(entries, 2);
    EXPECT_EQ(lines.size(), entries + 1);
}
