#include "ui/kit/Core_PreferenceUpgradeHistory.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace {

class PreferenceUpgradeHistoryTest : public OstraneTest::TempFolderTest {
protected:
    QString historyPath() const { return path(QStringLiteral("pref_history.json")); }
};

TEST_F(PreferenceUpgradeHistoryTest, WritingTwiceKeepsTheFirstInOld)
{
    Core_PreferenceUpgradeHistory history;
    QByteArray untouched("kept");
    EXPECT_FALSE(history.WriteTo(untouched));
    EXPECT_EQ(untouched, QByteArray("kept"));
    EXPECT_FALSE(history.WriteTo(historyPath()));
    EXPECT_FALSE(QFileInfo::exists(historyPath()));
    EXPECT_FALSE(QFileInfo::exists(historyPath() + QStringLiteral(".new")));

    history.Settings().Set(QLatin1String("From"), 3);
    ASSERT_TRUE(history.WriteTo(historyPath()));
    history.Settings().Set(QLatin1String("From"), 4);
    history.Settings().Set(QLatin1String("Note"), "a b");
    ASSERT_TRUE(history.WriteTo(historyPath()));
    EXPECT_EQ(readFile(historyPath()), QByteArray(R"({"From":4,"Note":"a b"})"));
    EXPECT_EQ(readFile(historyPath() + QStringLiteral(".old")), QByteArray(R"({"From":3})"));
    EXPECT_FALSE(QFileInfo::exists(historyPath() + QStringLiteral(".new")));

    Core_PreferenceUpgradeHistory read;
    ASSERT_TRUE(read.ReadFrom(historyPath()));
    EXPECT_EQ(read.Settings().GetJsonObject(), history.Settings().GetJsonObject());

    EXPECT_FALSE(history.WriteTo(path(QStringLiteral("missing/pref_history.json"))));
    EXPECT_FALSE(read.ReadFrom(path(QStringLiteral("missing.json"))));
}

TEST_F(PreferenceUpgradeHistoryTest, ReadingKeepsTheRecordOnBrokenJson)
{
    Core_PreferenceUpgradeHistory history;
    ASSERT_TRUE(history.ReadFrom(QByteArray(R"({"a":1})")));
    EXPECT_FALSE(history.ReadFrom(QByteArray(R"({"a":)")));
    EXPECT_FALSE(history.ReadFrom(QByteArray()));
    int a = 0;
    EXPECT_TRUE(history.Settings().Get(QLatin1String("a"), a));
    EXPECT_EQ(a, 1);
    ASSERT_TRUE(history.ReadFrom(writeFile(QStringLiteral("array.json"), "[]")));
    EXPECT_TRUE(history.Settings().GetJsonObject().isEmpty());
}

// A write that fails leaves the previous file where it was, not in ".old".
TEST_F(PreferenceUpgradeHistoryTest, FailedWriteKeepsThePreviousFile)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full to fail a write";
    Core_PreferenceUpgradeHistory history;
    history.Settings().Set(QLatin1String("From"), 1);
    ASSERT_TRUE(history.WriteTo(historyPath()));
    // The new content goes to "<path>.new"; here that leads to a full disk.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), historyPath() + QStringLiteral(".new")));
    history.Settings().Set(QLatin1String("From"), 2);
    EXPECT_FALSE(history.WriteTo(historyPath()));
    EXPECT_EQ(readFile(historyPath()), QByteArray(R"({"From":1})"));
    EXPECT_FALSE(QFileInfo::exists(historyPath() + QStringLiteral(".old")));
}

} // namespace
