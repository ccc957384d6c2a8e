#include "nesting/optimizer/optimizer/Separator.h"

#include "../SeparationTestSupport.h"

#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/util/Assertions.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace SeparationTest;
using pellwick::optimizer::Separator;
using pellwick::optimizer::SeparatorConfig;
using pellwick::util::ReportKind;
using quorrin::entities::layout::PItemKey;

namespace {

SeparatorConfig smallConfig(std::uint64_t workers)
{
    SeparatorConfig config;
    config.stall_iteration_limit = 8;
    config.strike_limit = 2;
    config.worker_count = workers;
    return config;
}

std::vector<std::tuple<std::uint64_t, float, float, float>> placements(const SPProblem &problem)
{
    std::vector<std::tuple<std::uint64_t, float, float, float>> out;
    problem.layout().placed_items().for_each([&](PItemKey, const auto &placed) {
        const auto [x, y] = placed.transformation.translation();
        out.emplace_back(placed.item_id, placed.transformation.rotation(), x, y);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// Kill from the given poll on, counting the polls.
class CountingTerminator : public pellwick::util::Terminator {
public:
    explicit CountingTerminator(int killFrom)
        : m_killFrom(killFrom)
    {
    }
    void new_timeout(std::chrono::nanoseconds) override { }
    bool kill() const override { return ++m_polls >= m_killFrom; }
    int polls() const { return m_polls; }

private:
    int m_killFrom;
    mutable int m_polls = 0;
};

class RecordingListener : public pellwick::util::SolutionListener {
public:
    void report(ReportKind kind, const quorrin::probs::spp::entities::SPSolution &,
                const SPInstance &) override
    {
        kinds.push_back(kind);
    }
    std::vector<ReportKind> kinds;
};

// Keeps log lines for the test.
class LogCapture {
public:
    LogCapture()
    {
        m_previous = quorrin::util::log::set_sink(
            [this](quorrin::util::log::Level, std::string_view, std::string_view message) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.emplace_back(message);
            });
    }
    ~LogCapture() { quorrin::util::log::set_sink(m_previous); }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    quorrin::util::log::Sink m_previous;
};

} // namespace

TEST(SeparatorTest, IterationsKeepTheTrackerInStepAndLowerTheLoss)
{
    const SPInstance instance = starInstance(31, 10);
    Separator separator(instance, scatteredProblem(instance, 2, 70.0f), pellwick::util::Rng(5),
                        smallConfig(3));
    const float start = separator.ct().get_total_loss();
    ASSERT_GT(start, 0.0f);
    for (int i = 0; i < 6; ++i) {
        const auto [moves, evals] = separator.move_items_multi();
        if (separator.ct().get_total_loss() > 0.0f)
            EXPECT_GT(moves, 0u);
        EXPECT_GE(evals, moves);
        ASSERT_TRUE(pellwick::util::assertions::tracker_matches_layout(separator.ct(),
                                                                       separator.prob().layout()));
    }
    EXPECT_LT(separator.ct().get_total_loss(), start);
}

// Each worker depends only on the master state and its own generator, and the
// best one is chosen by loss and position: thread timing cannot matter.
TEST(SeparatorTest, FixedSeedGivesBitIdenticalLayoutsForAnyWorkerCount)
{
    const SPInstance instance = starInstance(17, 9);
    for (std::uint64_t workers : { 1u, 3u, 8u }) {
        SCOPED_TRACE(workers);
        std::vector<std::tuple<std::uint64_t, float, float, float>> runs[2];
        for (auto &run : runs) {
            SteppingClock clock(std::chrono::milliseconds(1));
            pellwick::util::BasicTerminator terminator;
            terminator.new_timeout(std::chrono::milliseconds(200));
            pellwick::util::NullListener quiet;
            Separator separator(instance, scatteredProblem(instance, 6, 60.0f),
                                pellwick::util::Rng(42), smallConfig(workers));
            separator.separate_with_strikes(terminator, quiet);
            run = placements(separator.prob());
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST(SeparatorTest, OverlapFreeLayoutEndsAtOnceWithoutReport)
{
    const SPInstance instance = starInstance(5, 3);
    const SPProblem problem = rowProblem(instance, 20.0f, 30.0f, 100.0f);
    Separator separator(instance, problem, pellwick::util::Rng(1), smallConfig(2));
    LogCapture log;
    RecordingListener listener;
    pellwick::util::BasicTerminator terminator;
    const auto [solution, tracker] = separator.separate_with_strikes(terminator, listener);
    EXPECT_EQ(tracker.get_total_loss(), 0.0f);
    EXPECT_TRUE(listener.kinds.empty());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[SEP] separating at width: 100.000 and loss: 0 ");
    EXPECT_EQ(lines[1], "[SEP] [s:0,i:0] (S)  min_l: 0");
    EXPECT_EQ(lines[2].rfind("[SEP] finished, evals/s: ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find(", #workers: 2, total "), std::string::npos) << lines[2];
}

TEST(SeparatorTest, TerminatorEndsTheSeparationWithinOneIteration)
{
    // Too many items for the strip: no iteration can solve it.
    const SPInstance instance = starInstance(8, 16);
    const SPProblem start = scatteredProblem(instance, 1, 20.0f);
    RecordingListener listener;
    {
        // Polled before the first strike: nothing runs, the start comes back.
        Separator separator(instance, start, pellwick::util::Rng(3), smallConfig(2));
        CountingTerminator terminator(1);
        const auto [solution, tracker] = separator.separate_with_strikes(terminator, listener);
        EXPECT_EQ(tracker.get_total_loss(),
                  pellwick::quantify::CollisionTracker(start.layout()).get_total_loss());
        EXPECT_EQ(terminator.polls(), 1);
    }
    {
        // Set during the first iteration: it is the only one.
        SeparatorConfig config = smallConfig(2);
        config.stall_iteration_limit = 1000;
        Separator separator(instance, start, pellwick::util::Rng(3), config);
        CountingTerminator terminator(2);
        const auto [solution, tracker] = separator.separate_with_strikes(terminator, listener);
        EXPECT_EQ(terminator.polls(), 2);
        EXPECT_LE(tracker.get_total_loss(), separator.ct().get_total_loss());
        EXPECT_TRUE(pellwick::util::assertions::tracker_matches_layout(separator.ct(),
                                                                       separator.prob().layout()));
    }
}

TEST(SeparatorTest, WidthChangeShiftsItemsRightOfTheSplit)
{
    const SPInstance instance = starInstance(5, 3);
    SPProblem problem(instance);
    const float xs[] = { 10.0f, 50.0f, 80.0f };
    for (std::uint64_t id = 0; id < 3; ++id)
        problem.place_item({ id, DTransformation::make(0, { xs[id], 20.0f }) });
    problem.change_strip_width(100.0f);
    Separator separator(instance, problem, pellwick::util::Rng(1), smallConfig(2));
    separator.change_strip_width(90.0f, std::nullopt);
    const auto moved = placements(separator.prob());
    ASSERT_EQ(moved.size(), 3u);
    // Centroids at about 10, 50 and 80; the split is at 50: the item on it stays.
    EXPECT_FLOAT_EQ(std::get<2>(moved[0]), 10.0f);
    EXPECT_FLOAT_EQ(std::get<2>(moved[2]), 70.0f);
    EXPECT_EQ(separator.prob().strip().width, 90.0f);
    EXPECT_TRUE(pellwick::util::assertions::tracker_matches_layout(separator.ct(),
                                                                   separator.prob().layout()));
    // A split beyond every item moves none.
    separator.change_strip_width(95.0f, 1000.0f);
    EXPECT_EQ(std::get<2>(placements(separator.prob())[2]), std::get<2>(moved[2]));
}
