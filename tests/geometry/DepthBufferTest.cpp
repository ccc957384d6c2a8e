#include "geometry/DepthBuffer.h"

#include "TestSupport.h"

#include "core/Cuboid3.h"
#include "core/Engine.h"
#include "core/Layer.h"
#include "operations/ToolMap.h"
#include "operations/cncToolDef.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

DepthBuffer::Profiles FlatProfile()
{
    return { [](float) { return 0.0f; } };
}

// A ball of radius r in a tool box of height length: height above the tip / length.
DepthBuffer::Profiles BallProfile(float r, float length)
{
    return { [r, length](float t) {
        const float x = std::min(t, 1.0f) * r;
        return (r - std::sqrt(std::max(0.0f, r * r - x * x))) / length;
    } };
}

std::unique_ptr<DepthBuffer> Tool(const DepthBuffer::Profiles &profiles, float radius, float length,
                                  float dpu)
{
    return std::make_unique<DepthBuffer>(Point3(0, 0, 0), Point3(2 * radius, 2 * radius, length),
                                         profiles, dpu);
}

float DistanceToSegment(float px, float py, const Point3 &a, const Point3 &b,
                        float *along = nullptr)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSqr = dx * dx + dy * dy;
    float t = lengthSqr > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSqr : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    if (along)
        *along = t;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

} // namespace

TEST(DepthBufferTest, GridSizeFollowsBoxAndResolution)
{
    DepthBuffer stock(Point3(0, 0, 0), Point3(100, 50, 20), 10);
    EXPECT_EQ(stock.cellsX, 1001);
    EXPECT_EQ(stock.cellsY, 501);
    EXPECT_EQ(stock.getDpuZ(), 3276);

    DepthBuffer unit;
    EXPECT_EQ(unit.getCellSize().x, 11.0f);
    EXPECT_EQ(unit.getCellSize().y, 11.0f);
    EXPECT_EQ(unit.getDpuZ(), 65536);

    DepthBuffer flat(Point2(5, 5), Point2(10, 10), 10);
    EXPECT_EQ(flat.position.z, 20.0f);
    EXPECT_EQ(flat.size.z, 20.0f);
    EXPECT_EQ(flat.topZ, 40.0f);

    // Planned without allocating 1.2 GB: halving keeps it within 2^30 points.
    const DepthBuffer::GridPlan huge = DepthBuffer::PlanGrid(40000, 40000, 1);
    EXPECT_EQ(huge.dpu, 0.5f);
    EXPECT_EQ(huge.cellsX, 20001);
    EXPECT_EQ(huge.cellsY, 20001);

    DepthBuffer broken(Point3(0, 0, 0), Point3(-5, 10, 1), 10);
    EXPECT_FALSE(broken.isAllocated());
    EXPECT_FALSE(broken.Setup(Point3(0, 0, 0), Point3(NAN, 10, 1), 10));
}

TEST(DepthBufferTest, CellOfTakesHalfACellBeyondEachEdge)
{
    struct Case {
        const char *name;
        float x;
        int column;
    };
    const Case cases[] = {
        { "first column", 0.0f, 0 },
        { "0.04 before", -0.04f, 0 },
        { "0.06 before", -0.06f, -1 },
        { "halfway rounds up", 0.05f, 1 },
        { "last column", 100.0f, 1000 },
        { "0.03 past the last", 100.06f, 1000 },
        { "beyond half a cell", 100.1f, 1001 },
    };
    DepthBuffer stock(Point3(0, 0, 0), Point3(100.03f, 10, 20), 10);
    ASSERT_EQ(stock.cellsX, 1001);
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int i = 0, j = 0;
        stock.cellOf(Point2(c.x, 5), i, j);
        EXPECT_EQ(i, c.column);
        EXPECT_EQ(j, 50);
        ++ran;
    }
    EXPECT_EQ(ran, 7);
}

TEST(DepthBufferTest, CellAccessChecksBoundsAndKeepsColours)
{
    DepthBuffer stock(Point3(0, 0, 0), Point3(10, 10, 20), 1);
    float z = 0;
    EXPECT_FALSE(stock.depthOf(-1, 0, z));
    EXPECT_FALSE(stock.depthOf(stock.cellsX, 0, z));
    EXPECT_FALSE(stock.setDepthOf(0, stock.cellsY, 5, 1));

    ASSERT_TRUE(stock.setColorOf(2, 3, 9));
    ASSERT_TRUE(stock.setStateOf(2, 3, true));
    ASSERT_TRUE(stock.setDepthOf(2, 3, -1.0f, 0)); // below the box, colour kept
    quint16 v = 1;
    quint8 colour = 0;
    bool state = true;
    stock.dOf(2, 3, v);
    stock.colorOf(2, 3, colour);
    stock.stateOf(2, 3, state);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(colour, 9);
    EXPECT_FALSE(state);

    stock.setDepthOf(4, 4, 100.0f, 7); // above the box
    stock.dOf(4, 4, v);
    stock.colorOf(4, 4, colour);
    EXPECT_EQ(v, 0xFFFF);
    EXPECT_EQ(colour, 7);
    stock.setDepthOf(5, 5, 10.0f, 0);
    stock.depthOf(5, 5, z);
    EXPECT_NEAR(z, 10.0f, 20.0f / 65535);
}

TEST(DepthBufferTest, FillsAndImages)
{
    DepthBuffer grid(Point3(0, 0, 0), Point3(1, 1, 1), 10);
    const QImage white = grid.getGreyQImage();
    ASSERT_EQ(white.size(), QSize(11, 11));
    EXPECT_EQ(white.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(white.pixel(10, 10), 0xFFFFFFFFu);

    grid.empty();
    EXPECT_EQ(grid.getGreyQImage().pixel(5, 5), 0u);
    EXPECT_EQ(grid.getQImage().pixel(5, 5), 0u);

    grid.gradient();
    const quint16 expected[] = { 0, 5957, 11915, 17873 };
    for (int i = 0; i < 4; ++i) {
        quint16 v = 0;
        grid.dOf(i, 0, v);
        EXPECT_EQ(v, expected[i]) << "column " << i;
    }

    // Colour codes past the palette take its first entry.
    QList<Layer *> saved = ENG.layers;
    Layer first, second;
    first.color = QColor(255, 0, 0);
    second.color = QColor(0, 0, 255);
    ENG.layers = { &first, &second };
    grid.full();
    grid.setColorOf(0, 0, 1);
    grid.setColorOf(1, 0, 100);
    const QImage coloured = grid.getQImage();
    ENG.layers = saved;
    EXPECT_EQ(coloured.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(coloured.pixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(coloured.pixel(2, 0), 0xFFFFFFFFu);
}

TEST(DepthBufferTest, ToolBufferHoldsTheProfileInsideItsDisc)
{
    auto tool = Tool(FlatProfile(), 3, 12, 10);
    ASSERT_EQ(tool->cellsX, 61);
    EXPECT_EQ(tool->tipLevel, 0.0f);
    EXPECT_EQ(tool->rimLevel, 0.0f);
    int inside = 0;
    for (int j = 0; j < tool->cellsY; ++j) {
        for (int i = 0; i < tool->cellsX; ++i) {
            quint16 v = 0;
            bool outside = false;
            tool->dOf(i, j, v);
            tool->stateOf(i, j, outside);
            const float d = std::hypot(i - 30.0f, j - 30.0f) / 30.0f;
            if (std::fabs(d - 1.0f) < 1e-3f)
                continue;
            EXPECT_EQ(outside, d > 1.0f) << i << "," << j;
            EXPECT_EQ(v, d > 1.0f ? 0xFFFF : 0) << i << "," << j;
            inside += d < 1.0f;
        }
    }
    EXPECT_GT(inside, 2700); // π·30² ≈ 2827

    // The surface is the lowest profile, capped at 1; NaN is passed over.
    DepthBuffer capped(Point3(0, 0, 0), Point3(2, 2, 1),
                       { [](float) { return 1.3f; }, [](float) { return NAN; } }, 10);
    EXPECT_EQ(capped.ProfileMinAt(0.5f), 1.0f);
    EXPECT_EQ(DepthBuffer().ProfileMinAt(0.2f), 1.0f);
}

TEST(DepthBufferTest, DerivedTablesFollowTheToolObject)
{
    DepthBuffer stock(Point3(0, 0, 0), Point3(20, 20, 20), 10);
    auto first = Tool(FlatProfile(), 2, 10, 10);
    auto second = Tool(BallProfile(2, 10), 2, 10, 10);
    stock.ensureBitScaled(*first);
    const int32_t *table = stock.scaledTool.get();
    EXPECT_EQ(stock.scaledToolFor, first.get());
    EXPECT_EQ(stock.radiusTable[0], 0);

    stock.radiusTable[0] = 77; // unchanged while the same tool is passed
    stock.ensureBitScaled(*first);
    EXPECT_EQ(stock.radiusTable[0], 77);

    stock.ensureBitScaled(*second);
    EXPECT_EQ(stock.scaledTool.get(), table); // same grid size: no new allocation
    EXPECT_EQ(stock.scaledToolFor, second.get());
    EXPECT_EQ(stock.radiusTable[0], 0);
    // The rim of a 2 mm ball is 2 mm above its tip, in the stock's steps.
    EXPECT_NEAR(stock.radiusTable[1024], 2.0f * stock.getDpuZ(), 2);
    EXPECT_NEAR(stock.sqRadiusHeights[4096], 2.0f, 1e-3);
}

// Every row kernel the processor runs gives the scalar rule's bytes, on rows
// of every length with points outside the tool and points cut through.
TEST(DepthBufferTest, RowKernelsAreByteIdentical)
{
    const QList<DepthBuffer::SubtractRowFn> kernels = DepthBuffer::AvailableSubtractRows();
    ASSERT_GE(kernels.size(), 1);
    std::mt19937 random(84);
    std::uniform_int_distribution<int> height(0, 65535);
    std::uniform_int_distribution<int> toolHeight(-70000, 70000);
    std::uniform_int_distribution<int> chance(0, 9);
    int rows = 0;
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + round % 40;
        std::vector<quint16> depths(n);
        std::vector<quint8> flags(n), toolFlags(n);
        std::vector<int32_t> tool(n);
        for (int k = 0; k < n; ++k) {
            depths[k] = quint16(height(random));
            flags[k] = quint8(chance(random) == 0 ? 0x80 : chance(random));
            toolFlags[k] = chance(random) < 2 ? 0x80 : 0;
            tool[k] = chance(random) == 0 ? 0 : toolHeight(random);
        }
        const int32_t zOff = round % 3 == 0 ? -3000 : height(random) / 2;
        std::vector<quint16> expectedDepths;
        std::vector<quint8> expectedFlags;
        for (int kernel = 0; kernel < kernels.size(); ++kernel) {
            std::vector<quint16> d = depths;
            std::vector<quint8> f = flags;
            kernels[kernel]({ d.data(), f.data(), tool.data(), toolFlags.data(), n, 5, zOff });
            if (kernel == 0) {
                expectedDepths = d;
                expectedFlags = f;
                continue;
            }
            ASSERT_EQ(d, expectedDepths) << "kernel " << kernel << " row " << round;
            ASSERT_EQ(f, expectedFlags) << "kernel " << kernel << " row " << round;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 400);
    RecordProperty("kernels", int(kernels.size()));
}

TEST(DepthBufferTest, FlatMillSweepLeavesItsHeightAndColour)
{
    DepthBuffer stock(Point3(0, 0, 0), Point3(100, 50, 20), 10);
    DepthBuffer *tool = nullptr;
    ToolMap map(3, 12);
    map.addShape([](float) { return 0.0f; });
    tool = map.getDepthBuffer(stock.getDpu());
    EXPECT_EQ(map.getDepthBuffer(stock.getDpu()), tool);
    const Point3 from(10, 10, 15), to(90, 10, 15);
    stock.removeLine(*tool, from, to, 5, nullptr);
    EXPECT_GT(stock.removeNanos, 0);
    int cut = 0;
    for (int j = 0; j < stock.cellsY; ++j) {
        for (int i = 0; i < stock.cellsX; ++i) {
            const float d = DistanceToSegment(i / 10.0f, j / 10.0f, from, to);
            quint16 v = 0;
            quint8 flag = 0;
            stock.dOf(i, j, v);
            flag = stock.cellFlags[j * stock.cellsX + i];
            if (d < 2.95f) {
                EXPECT_EQ(v, 49140) << i << "," << j;
                EXPECT_EQ(flag, 5) << i << "," << j;
                ++cut;
            } else if (d > 3.05f) {
                EXPECT_EQ(v, 0xFFFF) << i << "," << j;
                EXPECT_EQ(flag, 0) << i << "," << j;
            }
        }
    }
    EXPECT_GT(cut, 80 * 60 * 10);
}

// Swept flat and ball mills against the tool's analytic lower envelope:
// each stored height lies within one height step of the envelope somewhere
// within one cell of the point (the grid pairs tool and stock points to the
// nearest cell), and a sloped sweep also allows the z travelled in one step.
TEST(DepthBufferTest, SweepsMatchTheAnalyticEnvelope)
{
    struct Case {
        const char *name;
        bool ball;
        Point3 from, to;
    };
    const Case cases[] = {
        { "flat level", false, Point3(5, 10, 16), Point3(35, 14, 16) },
        { "flat sloped", false, Point3(5, 10, 18), Point3(35, 10, 14) },
        { "ball level", true, Point3(8, 5, 15), Point3(12, 25, 15) },
        { "ball sloped", true, Point3(5, 12, 19), Point3(30, 6, 13) },
    };
    const float radius = 2.0f, length = 10.0f, dpu = 10.0f;
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DepthBuffer stock(Point3(0, 0, 0), Point3(40, 30, 20), dpu);
        auto tool = Tool(c.ball ? BallProfile(radius, length) : FlatProfile(), radius, length, dpu);
        stock.removeLine(*tool, c.from, c.to, 3, nullptr);

        const float stepsPerMm = float(stock.getDpuZ());
        // The tool's surface height above its tip at a distance d.
        const auto shape = [&](float d) {
            if (d > radius)
                return 1e9f;
            return c.ball ? radius - std::sqrt(radius * radius - d * d) : 0.0f;
        };
        // The last stamp of a sloped move is one grid step short of its end.
        const float g = std::max(std::fabs(c.to.x - c.from.x), std::fabs(c.to.y - c.from.y)) * dpu;
        const bool sloped = c.from.z != c.to.z;
        const float lastT = sloped ? (std::ceil(g) - 1) / g : 1.0f;
        const auto envelope = [&](float px, float py) {
            float best = 1e9f;
            for (int s = 0; s <= 400; ++s) {
                const float t = lastT * s / 400.0f;
                const Point3 tip = c.from + (c.to - c.from) * t;
                best = std::min(best, tip.z + shape(std::hypot(px - tip.x, py - tip.y)));
            }
            return best;
        };
        const float slack = 1.0f + (sloped ? std::fabs(c.to.z - c.from.z) / g * stepsPerMm : 0.0f);
        int compared = 0;
        for (int j = 0; j < stock.cellsY; j += 3) {
            for (int i = 0; i < stock.cellsX; i += 3) {
                quint16 v = 0;
                stock.dOf(i, j, v);
                float lo = 1e9f, hi = -1e9f;
                for (int dj = -1; dj <= 1; ++dj) {
                    for (int di = -1; di <= 1; ++di) {
                        const float e = envelope((i + di) / dpu, (j + dj) / dpu);
                        const float steps = e > 20.0f ? 65535.0f : e * stepsPerMm;
                        lo = std::min(lo, steps);
                        hi = std::max(hi, steps);
                    }
                }
                ASSERT_GE(float(v), std::floor(lo) - slack) << i << "," << j;
                ASSERT_LE(float(v), std::ceil(hi) + slack) << i << "," << j;
                ++compared;
            }
        }
        EXPECT_GT(compared, 10000);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(DepthBufferTest, RemovalEdgeCases)
{
    auto tool = Tool(FlatProfile(), 1, 10, 10);
    DepthBuffer stock(Point3(0, 0, 0), Point3(10, 10, 5), 10);

    // Both ends above the stock: nothing, not even time.
    stock.removeLine(*tool, Point3(2, 2, 6), Point3(8, 8, 7), 1, nullptr);
    EXPECT_EQ(stock.removeNanos, 0);
    quint16 v = 0;
    stock.dOf(20, 20, v);
    EXPECT_EQ(v, 0xFFFF);

    // Through the bottom: 0 and the cut-through bit; a later stamp leaves it.
    stock.removeLine(*tool, Point3(5, 5, -1), Point3(5, 5, -1), 4, nullptr);
    stock.dOf(50, 50, v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(stock.cellFlags[50 * stock.cellsX + 50], 0x84);
    stock.removeLine(*tool, Point3(5, 5, -2), Point3(5, 5, -2), 9, nullptr);
    EXPECT_EQ(stock.cellFlags[50 * stock.cellsX + 50], 0x84);

    // A tool definition narrower at the stock's top confines the stamp.
    cncToolDef vbit;
    vbit.type = cncToolDef::VBit;
    vbit.diameterMm = 2.0f;
    vbit.includedAngleDegrees = 90.0f;
    vbit.lengthMm = 10.0f;
    DepthBuffer other(Point3(0, 0, 0), Point3(10, 10, 5), 10);
    other.removeLine(*tool, Point3(5, 5, 4.5f), Point3(5, 5, 4.5f), 1, &vbit);
    other.dOf(50, 50, v);
    EXPECT_LT(v, 0xFFFF);
    other.dOf(58, 50, v); // 0.8 mm out: beyond the 0.5 mm radius at the top
    EXPECT_EQ(v, 0xFFFF);

    Cuboid3 box;
    EXPECT_TRUE(DepthBuffer::IntersectBoxes(Point3(0, 0, 0), Point3(1, 1, 1), Point3(1, 0, 0),
                                            Point3(2, 1, 1), box));
    EXPECT_EQ(box.GetMax().x - box.GetMin().x, 0.0f);
    EXPECT_FALSE(DepthBuffer::IntersectBoxes(Point3(0, 0, 0), Point3(1, 1, 1), Point3(1.1f, 0, 0),
                                             Point3(2, 1, 1), box));
}

// The analytic probe against a brute-force maximum over the tool's disc,
// and a ball resting on a hemisphere against its closed form.
TEST(DepthBufferTest, AnalyticProbeFindsTheHighestContact)
{
    const float dpu = 10.0f, r = 1.5f, length = 10.0f, hemisphere = 4.0f;
    DepthBuffer surface(Point3(0, 0, 0), Point3(20, 20, 10), dpu);
    for (int j = 0; j < surface.cellsY; ++j) {
        for (int i = 0; i < surface.cellsX; ++i) {
            const float d = std::hypot(i / dpu - 10.0f, j / dpu - 10.0f);
            surface.setDepthOf(
                i, j, 2.0f + (d < hemisphere ? std::sqrt(hemisphere * hemisphere - d * d) : 0.0f),
                0);
        }
    }
    auto ball = Tool(BallProfile(r, length), r, length, dpu);
    const float step = surface.size.z / 65535.0f;
    struct Case {
        const char *name;
        float x, y;
    };
    const Case cases[] = { { "top", 10, 10 },
                           { "side", 12, 10.5f },
                           { "flank", 7.1f, 12.3f },
                           { "flat", 2, 2 },
                           { "off the edge", -1, 5 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const float answer = surface.probeDepthAnalytic(*ball, Point2(c.x, c.y));
        float brute = -1e9f;
        for (int j = 0; j < surface.cellsY; ++j) {
            for (int i = 0; i < surface.cellsX; ++i) {
                const float d = std::hypot(i / dpu - c.x, j / dpu - c.y);
                if (d > r)
                    continue;
                float z = 0;
                surface.depthOf(i, j, z);
                // The tool's height from the same table the probe reads.
                const float dx = i / dpu - c.x, dy = j / dpu - c.y;
                const int k = std::min(int((dx * dx + dy * dy) * (4096.0f / (r * r))), 4096);
                brute = std::max(brute, z - surface.sqRadiusHeights[k]);
            }
        }
        EXPECT_NEAR(answer, brute, 2 * step + 1e-4f);
        const float d = std::hypot(c.x - 10.0f, c.y - 10.0f);
        if (d < hemisphere) {
            const float closed = 2.0f + std::sqrt((hemisphere + r) * (hemisphere + r) - d * d) - r;
            EXPECT_NEAR(answer, closed, 0.02f);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 5);

    // Missing the grid entirely: the bottom less the axis height, and 0 from the paired probe.
    EXPECT_EQ(surface.probeDepthAnalytic(*ball, Point2(-10, -10)), 0.0f);
    EXPECT_EQ(surface.probeDepth(*ball, Point2(-10, -10)), 0.0f);
    // The paired probe agrees on a flat part of the surface.
    EXPECT_NEAR(surface.probeDepth(*ball, Point2(2, 2)), 2.0f, 2 * step);
}

TEST(DepthBufferTest, ProbingAPointAndTheTipOffset)
{
    const float dpu = 10.0f;
    DepthBuffer surface(Point3(0, 0, 0), Point3(10, 10, 10), dpu);
    for (int j = 0; j < surface.cellsY; ++j)
        for (int i = 0; i < surface.cellsX; ++i)
            surface.setDepthOf(i, j, 1.0f, 0);
    surface.setDepthOf(62, 50, 5.0f, 0); // a spike 1.2 mm from (5, 5)
    auto ball = Tool(BallProfile(1.5f, 10), 1.5f, 10, dpu);
    const float inside = surface.probeDepthAnalytic(*ball, Point2(5, 5));
    EXPECT_NEAR(inside, 5.0f - (1.5f - std::sqrt(1.5f * 1.5f - 1.2f * 1.2f)), 0.01f);
    auto small = Tool(BallProfile(1.1f, 10), 1.1f, 10, dpu);
    EXPECT_NEAR(surface.probeDepthAnalytic(*small, Point2(5, 5)), 1.0f, 0.01f);

    bool centreIsLowest = false;
    EXPECT_EQ(surface.probeTipOffset(*ball, centreIsLowest), 0.0f);
    EXPECT_TRUE(centreIsLowest);
    // A tool whose rim reaches lower than its axis.
    auto hollow = Tool({ [](float t) { return 0.2f * (1.0f - t); } }, 1, 10, dpu);
    EXPECT_NEAR(surface.probeTipOffset(*hollow, centreIsLowest), 2.0f, 1e-3);
    EXPECT_FALSE(centreIsLowest);
}
