#include "core/CheckPointTimer.h"

#include "CapturedLog.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QThread>

class CheckPointTimerTest : public testing::Test {
protected:
    void TearDown() override { CheckPointTimer::globalEnabled = false; }

    // The total of one report line "   <name> : <n> uSec", or -1.
    static qint64 reportedMicroseconds(const QString &line, const QString &name)
    {
        const QRegularExpression pattern(
            QStringLiteral("^   %1 : (\\d+) uSec$").arg(QRegularExpression::escape(name)));
        const QRegularExpressionMatch match = pattern.match(line);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }
};

TEST_F(CheckPointTimerTest, InertUnlessBothSwitchesAreOn)
{
    CapturedLog log;
    {
        CheckPointTimer timer;
        EXPECT_FALSE(timer.isActive());
        timer.AddTime(QStringLiteral("phase"));
    }
    CheckPointTimer::globalEnabled = true;
    {
        CheckPointTimer timer(false);
        EXPECT_FALSE(timer.isActive());
        timer.AddTime(QStringLiteral("phase"));
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CheckPointTimerTest, SameNameAccumulatesAndLettersCaseMatters)
{
    CheckPointTimer::globalEnabled = true;
    CapturedLog log;
    OstraneTest::ManualClock clock;
    {
        CheckPointTimer timer(4);
        ASSERT_TRUE(timer.isActive());
        clock.Advance(3);
        timer.AddTime(QStringLiteral("load"));
        timer.AddTime(QStringLiteral("Load"));
        clock.Advance(3);
        timer.AddTime(QStringLiteral("load"));
    }
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    const qint64 load = reportedMicroseconds(lines.at(0), QStringLiteral("load"));
    const qint64 capitalLoad = reportedMicroseconds(lines.at(1), QStringLiteral("Load"));
    EXPECT_EQ(load, 6000) << "both stretches are summed";
    EXPECT_EQ(capitalLoad, 0);
}

TEST_F(CheckPointTimerTest, DoneReportsOnceAndStartsOver)
{
    CheckPointTimer::globalEnabled = true;
    CapturedLog log;
    CheckPointTimer timer;
    timer.Done();
    EXPECT_TRUE(log.lines().isEmpty()) << "no check points, no lines";
    timer.AddTime(QStringLiteral("a"));
    timer.Done();
    EXPECT_EQ(log.lines().size(), 1);
    timer.AddTime(QStringLiteral("b"));
    timer.Done();
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_GE(reportedMicroseconds(log.lines().at(1), QStringLiteral("b")), 0);
}
