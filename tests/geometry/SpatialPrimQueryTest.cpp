#include "geometry/SpatialPrimQuery.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

double spatialSegmentDistance(const Point2 &p, const Point2 &a, const Point2 &b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0
        ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / lengthSquared
        : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool spatialSegmentsCross(const Point2 &a, const Point2 &b, const Point2 &c, const Point2 &d)
{
    auto cross = [](const Point2 &o, const Point2 &p, const Point2 &q) {
        return (double(p.x) - o.x) * (double(q.y) - o.y)
            - (double(p.y) - o.y) * (double(q.x) - o.x);
    };
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Random open polylines in a 100 × 60 field, some segments long enough to
// cross many cells.
class SpatialPrimQueryFieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> x(0.0f, 100.0f);
        std::uniform_real_distribution<float> y(0.0f, 60.0f);
        for (int p = 0; p < 12; ++p) {
            auto path = std::make_unique<PathShape>();
            for (int v = 0; v < 8; ++v)
                path->verts.append(VERT(x(random), y(random)));
            for (int v = 0; v + 1 < 8; ++v)
                path->prims.append(PRIM(PRIM_LINE, v, v + 1));
            m_list.append(path.get());
            m_paths.push_back(std::move(path));
        }
    }

    std::vector<std::unique_ptr<PathShape>> m_paths;
    QList<PathShape *> m_list;
};

// The index may report too much, never too little.
TEST_F(SpatialPrimQueryFieldTest, NearQueryFindsEveryPrimitiveWithinTheRadius)
{
    SpatialPrimQuery index(64);
    index.SetShapes(m_list, SpatialPrimQuery::PrimAll, false);
    ASSERT_EQ(index.Columns(), 64);
    std::mt19937 random(99);
    std::uniform_real_distribution<float> x(-5.0f, 105.0f);
    std::uniform_real_distribution<float> y(-5.0f, 65.0f);
    QSet<SpatialPrimEntry> found;
    int checked = 0;
    for (int q = 0; q < 300; ++q) {
        const Point2 p(x(random), y(random));
        const float radius = float(q % 7) * 0.8f;
        index.ShapesNear(p, radius, found);
        for (PathShape *path : std::as_const(m_list)) {
            for (int i = 0; i < path->prims.size(); ++i) {
                const Point2 a = path->verts[path->prims[i].p0].Pos();
                const Point2 b = path->verts[path->prims[i].p1].Pos();
                if (spatialSegmentDistance(p, a, b) > radius)
                    continue;
                ++checked;
                EXPECT_TRUE(found.contains(SpatialPrimEntry { path, i }))
                    << "query " << q << " missed primitive " << i;
            }
        }
    }
    EXPECT_GT(checked, 50); // the table really exercised the index
}

// Two crossing chords always meet in a cell, so a scan of 2 × 2 blocks
// finds every crossing pair.
TEST_F(SpatialPrimQueryFieldTest, CrossingChordsShareABlock)
{
    SpatialPrimQuery index(128);
    index.SetShapes(m_list, SpatialPrimQuery::PrimAll, false);
    struct Chord {
        PathShape *path;
        int prim;
        Point2 a, b;
    };
    std::vector<Chord> chords;
    for (PathShape *path : std::as_const(m_list)) {
        for (int i = 0; i < path->prims.size(); ++i)
            chords.push_back({ path, i, path->verts[path->prims[i].p0].Pos(),
                               path->verts[path->prims[i].p1].Pos() });
    }
    std::vector<std::vector<QSet<SpatialPrimEntry>>> blocks(
        127, std::vector<QSet<SpatialPrimEntry>>(127));
    for (int r = 0; r < 127; ++r)
        for (int c = 0; c < 127; ++c)
            index.BucketContents(c, r, 2, 2, blocks[r][c]);
    int crossings = 0;
    for (size_t i = 0; i < chords.size(); ++i) {
        for (size_t j = i + 1; j < chords.size(); ++j) {
            if (chords[i].path == chords[j].path
                || !spatialSegmentsCross(chords[i].a, chords[i].b, chords[j].a, chords[j].b))
                continue;
            ++crossings;
            const SpatialPrimEntry first { chords[i].path, chords[i].prim };
            const SpatialPrimEntry second { chords[j].path, chords[j].prim };
            bool shared = false;
            for (int r = 0; r < 127 && !shared; ++r)
                for (int c = 0; c < 127 && !shared; ++c)
                    shared = blocks[r][c].contains(first) && blocks[r][c].contains(second);
            EXPECT_TRUE(shared) << "crossing " << i << " x " << j;
        }
    }
    EXPECT_GT(crossings, 20);
}

TEST(SpatialPrimQueryTest, TypesChooseWhatIsIndexed)
{
    // An open polyline 0-1-2-3 and a closed triangle.
    PathShape open;
    for (int i = 0; i < 4; ++i)
        open.verts.append(VERT(float(i) * 10.0f, float(i % 2) * 5.0f));
    for (int i = 0; i < 3; ++i)
        open.prims.append(PRIM(PRIM_LINE, i, i + 1));
    PathShape closed;
    closed.verts.append(VERT(0, 20));
    closed.verts.append(VERT(10, 20));
    closed.verts.append(VERT(5, 30));
    for (int i = 0; i < 3; ++i)
        closed.prims.append(PRIM(PRIM_LINE, i, (i + 1) % 3));
    const QList<PathShape *> paths { &open, &closed };

    struct Case {
        const char *name;
        SpatialPrimQuery::Type type;
        QList<SpatialPrimEntry> expected;
    };
    const QList<Case> cases {
        { "open ends", SpatialPrimQuery::OpenEnds, { { &open, 0 }, { &open, 3 } } },
        { "first vertex", SpatialPrimQuery::FirstVertex, { { &open, 0 }, { &closed, 0 } } },
        { "last vertex", SpatialPrimQuery::LastVertex, { { &open, 3 }, { &closed, 0 } } },
        { "both ends", SpatialPrimQuery::BothEnds, { { &open, 0 }, { &open, 3 }, { &closed, 0 } } },
        { "every vertex",
          SpatialPrimQuery::VertexAll,
          { { &open, 0 },
            { &open, 1 },
            { &open, 2 },
            { &open, 3 },
            { &closed, 0 },
            { &closed, 1 },
            { &closed, 2 } } },
        { "every primitive",
          SpatialPrimQuery::PrimAll,
          { { &open, 0 },
            { &open, 1 },
            { &open, 2 },
            { &closed, 0 },
            { &closed, 1 },
            { &closed, 2 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpatialPrimQuery index(16);
        index.SetShapes(paths, c.type, false);
        QSet<SpatialPrimEntry> all;
        index.ShapesNear(Point2(15, 15), 100.0f, all);
        EXPECT_EQ(all, QSet<SpatialPrimEntry>(c.expected.begin(), c.expected.end()));
    }

    // Flagged paths are indexed by their ends whatever the type.
    open.treeFlags = 1;
    SpatialPrimQuery flagged(16);
    flagged.SetShapes(paths, SpatialPrimQuery::VertexAll, true);
    QSet<SpatialPrimEntry> all;
    flagged.ShapesNear(Point2(15, 15), 100.0f, all);
    EXPECT_EQ(all.size(), 2 + 3);
}

TEST(SpatialPrimQueryTest, EmptyGridAndOutOfGridBlocks)
{
    SpatialPrimQuery index(64);
    index.SetShapes(QList<PathShape *>(), SpatialPrimQuery::PrimAll, false);
    EXPECT_EQ(index.Columns(), 0);
    QSet<SpatialPrimEntry> out { SpatialPrimEntry { nullptr, 7 } };
    EXPECT_FALSE(index.ShapesNear(Point2(0, 0), 5.0f, out));
    EXPECT_TRUE(out.isEmpty());

    PathShape square;
    square.verts = QList<VERT> { VERT(0, 0), VERT(10, 0), VERT(10, 10), VERT(0, 10) };
    for (int i = 0; i < 4; ++i)
        square.prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    index.SetShapes(QList<PathShape *> { &square }, SpatialPrimQuery::PrimAll, false);
    const QSet<SpatialPrimEntry> marker { SpatialPrimEntry { nullptr, 7 } };
    out = marker;
    index.BucketContents(63, 63, 2, 2, out); // runs past the last cell
    EXPECT_EQ(out, marker);
    // Far from every primitive but inside the grid: empty, yet not the whole grid.
    EXPECT_TRUE(index.ShapesNear(Point2(5, 5), 0.1f, out));
    EXPECT_TRUE(out.isEmpty());
    // Radii and points beyond any cell index are clamped, not overflowed.
    EXPECT_TRUE(index.ShapesNear(Point2(5, 5), 1e30f, out));
    EXPECT_EQ(out.size(), 4);
    index.ShapesNear(Point2(std::nanf(""), 5), 1.0f, out);
    index.ShapesNear(Point2(1e30f, -1e30f), 1.0f, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(SpatialPrimQueryTest, EntriesHashAndCompareByPathAndIndex)
{
    PathShape a;
    PathShape b;
    const QSet<SpatialPrimEntry> set { { &a, 1 }, { &a, 1 }, { &a, 2 }, { &b, 1 } };
    EXPECT_EQ(set.size(), 3);
    EXPECT_NE(qHash(SpatialPrimEntry { &a, 1 }, 0), qHash(SpatialPrimEntry { &a, 2 }, 0));
}

} // namespace

// Rectangle and segment queries never miss a primitive that crosses them,
// in count and in size mode; Remove takes exactly one path out.
TEST_F(SpatialPrimQueryFieldTest, CrossingQueriesAndRemoval)
{
    struct Case {
        const char *name;
        bool sizeMode;
    };
    const Case cases[] = { { "count mode", false }, { "size mode", true } };
    std::mt19937 random(77);
    std::uniform_real_distribution<float> x(-10.0f, 110.0f);
    std::uniform_real_distribution<float> y(-10.0f, 70.0f);
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpatialPrimQuery index(64);
        if (c.sizeMode)
            index.SetBucketSize(Point2(3.0f, 2.0f));
        index.SetShapes(m_list, SpatialPrimQuery::PrimAll, false);
        if (c.sizeMode) {
            EXPECT_EQ(index.Columns(), int(std::ceil((index.Bounds().w + 1.0f) / 3.0f)));
            EXPECT_EQ(index.Rows(), int(std::ceil((index.Bounds().h + 1.0f) / 2.0f)));
        }
        int hits = 0;
        for (int q = 0; q < 100; ++q) {
            const Point2 a(x(random), y(random));
            const Point2 b(x(random), y(random));
            QSet<SpatialPrimEntry> byRect, bySegment;
            index.ShapesCrossing(Rect2(a, b), byRect);
            index.ShapesCrossing(a, b, bySegment);
            for (PathShape *path : std::as_const(m_list)) {
                for (int i = 0; i < path->prims.size(); ++i) {
                    const Point2 p0 = path->verts[path->prims[i].p0].Pos();
                    const Point2 p1 = path->verts[path->prims[i].p1].Pos();
                    if (spatialSegmentsCross(p0, p1, a, b)) {
                        ASSERT_TRUE(bySegment.contains({ path, i })) << q;
                        ASSERT_TRUE(byRect.contains({ path, i })) << q;
                        ++hits;
                    }
                }
            }
        }
        EXPECT_GT(hits, 50);

        index.Remove(m_list.first());
        QSet<SpatialPrimEntry> all;
        index.BucketContents(0, 0, index.Columns(), index.Rows(), all);
        int left = 0;
        for (const SpatialPrimEntry &entry : std::as_const(all)) {
            EXPECT_NE(entry.path, m_list.first());
            ++left;
        }
        EXPECT_EQ(left, (m_list.size() - 1) * 7);
        const Rect2 cell = index.GetBucketBounds(1, 2);
        EXPECT_FLOAT_EQ(cell.x, index.Bounds().x + cell.w);
        EXPECT_FLOAT_EQ(cell.y, index.Bounds().y + 2.0f * cell.h);
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}
