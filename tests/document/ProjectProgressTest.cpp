#include "document/Project.h"

#include "ProjectTestKit.h"

#include "core/ProgressReporter.h"

#include <QBuffer>

#include <gtest/gtest.h>

using ProjectTestKit::ProjectFixture;

namespace {

// What the modal boxes were told, kept beyond their lifetime.
struct ProgressBoxLog {
    int made = 0;
    int alive = 0;
    QString title;
    QList<int> values;
    QString text;
};

class LoggingReporter : public ProgressReporter {
public:
    explicit LoggingReporter(ProgressBoxLog &log)
        : m_log(log)
    {
        ++m_log.alive;
    }
    ~LoggingReporter() override { --m_log.alive; }
    void SetRange(int, int) override { }
    void SetValue(int value) override { m_log.values.append(value); }
    void SetText(const QString &text) override { m_log.text = text; }
    bool IsCancelled() const override { return false; }

private:
    ProgressBoxLog &m_log;
};

class ProjectProgressTest : public ProjectFixture {
public:
    void TearDown() override
    {
        Project::EndProgress();
        ProgressReporter::SetModalFactory(nullptr);
        Project::progressListener = nullptr;
        ProjectFixture::TearDown();
    }

    void installBoxes()
    {
        ProgressReporter::SetModalFactory([this](const QString &title, int, int) {
            ++log.made;
            log.title = title;
            return std::make_unique<LoggingReporter>(log);
        });
    }

    ProgressBoxLog log;
};

} // namespace

TEST_F(ProjectProgressTest, BoxFollowsStartUpdateAndEnd)
{
    // Without a box or a listener nothing happens.
    Project::UpdateProgress(5);
    Project::UpdateProgress();
    Project::UpdateProgressMessage(QStringLiteral("x"));
    Project::EndProgress();

    installBoxes();
    Project::StartProgress(40, QStringLiteral("Sending"));
    ASSERT_EQ(log.made, 1);
    EXPECT_EQ(log.title, QStringLiteral("Sending"));
    EXPECT_EQ(Project::ProgressMax, 40);
    Project::UpdateProgress(7);
    Project::UpdateProgress(); // repaints with the value it has
    Project::UpdateProgressMessage(QStringLiteral("Almost"));
    EXPECT_EQ(log.text, QStringLiteral("Almost"));
    Project::EndProgress();
    EXPECT_EQ(log.values, (QList<int> { 0, 7, 7, 40 }));
    EXPECT_EQ(log.alive, 0);

    // After the end the box is gone.
    Project::UpdateProgressMessage(QStringLiteral("late"));
    Project::UpdateProgress(3);
    EXPECT_EQ(log.text, QStringLiteral("Almost"));
    EXPECT_EQ(log.values.size(), 4);
}

TEST_F(ProjectProgressTest, ListenerHearsSavesAndReadsOnly)
{
    ProgressState listener;
    Project::progressListener = &listener;
    // No save under way: the listener is not called.
    listener.SetValue(-1);
    Project::UpdateProgress(5);
    EXPECT_EQ(listener.Value(), -1);

    for (int i = 0; i < 4; ++i)
        addRect(float(i) * 10, 0, 5, 5, 1);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(project->WriteTo(&out, 1, QString()));
    EXPECT_EQ(listener.Value(), 75) << "reported before the last of four shapes";
    EXPECT_EQ(Project::s_saveShapeTotal, 0);

    listener.SetValue(-1);
    Project back;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(back.ReadFrom(&in));
    EXPECT_GT(listener.Value(), 50);
    EXPECT_LE(listener.Value(), 100);
}
