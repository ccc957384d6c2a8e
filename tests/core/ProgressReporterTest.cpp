#include "core/ProgressReporter.h"

#include "TestSupport.h"

#include <cmath>
#include <iterator>
#include <thread>

TEST(ProgressReporterTest, ReportScalesClampsAndAnswersCancel)
{
    struct Case {
        const char *name;
        double fraction;
        int value;
    };
    const Case cases[] = {
        { "start", 0.0, 20 },  { "middle", 0.5, 40 }, { "end", 1.0, 60 },
        { "below", -3.0, 20 }, { "above", 7.0, 60 },  { "nan", std::nan(""), 20 },
    };
    ProgressState state;
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ProgressReporter::Report(&state, c.fraction, 20, 60));
        EXPECT_EQ(state.Value(), c.value);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
    EXPECT_FALSE(ProgressReporter::Report(nullptr, 0.5, 0, 10));

    std::thread([&state]() { state.Cancel(); }).join();
    EXPECT_TRUE(ProgressReporter::Report(&state, 0.5, 0, 10));
    EXPECT_TRUE(ProgressReporter::IsCancelled(&state));
}

TEST(ProgressReporterTest, ModalReportersOnlyForTheGuiThread)
{
    int made = 0;
    ProgressReporter::SetModalFactory([&made](const QString &, int, int) {
        ++made;
        return std::make_unique<ProgressState>();
    });
    std::unique_ptr<ProgressReporter> fromWorker;
    std::thread([&fromWorker]() {
        fromWorker = ProgressReporter::CreateModal(QStringLiteral("x"), 0, 1);
    }).join();
    EXPECT_EQ(fromWorker, nullptr);
    EXPECT_NE(ProgressReporter::CreateModal(QStringLiteral("x"), 0, 1), nullptr);
    EXPECT_EQ(made, 1);
    ProgressReporter::SetModalFactory(nullptr);
    EXPECT_EQ(ProgressReporter::CreateModal(QStringLiteral("x"), 0, 1), nullptr);
}
