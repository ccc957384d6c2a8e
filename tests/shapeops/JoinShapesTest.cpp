#include "shapeops/JoinShapes.h"

#include "core/Layer.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class JoinShapesTest : public testing::Test {
public:
    PathShape *open(std::initializer_list<Point2> points, Layer *layer = nullptr)
    {
        auto *path = new PathShape();
        for (const Point2 &p : points) {
            path->verts.append(VERT(p));
            if (path->verts.size() > 1)
                path->prims.append(
                    PRIM(PRIM_LINE, int(path->verts.size()) - 2, int(path->verts.size()) - 1));
        }
        path->SetLayer(layer);
        m_owned.emplace_back(path);
        return path;
    }

    // Runs the joiner; the new paths are owned by the test too.
    QList<PathShape *> join(const QList<PathShape *> &paths, float tolerance,
                            bool *joined = nullptr)
    {
        JoinShapes joiner;
        joiner.SetTolerance(tolerance);
        joiner.SetRecordUndo(false);
        joiner.SetShapes(paths);
        const bool changed = joiner.Execute();
        if (joined)
            *joined = changed;
        if (!changed)
            return paths;
        for (PathShape *path : joiner.Results())
            if (!paths.contains(path))
                m_owned.emplace_back(path);
        return joiner.Results();
    }

    static double length(PathShape *path) { return path->Length(nullptr); }

    // The layers outlive the paths that point to them.
    Layer m_red { 2 };
    Layer m_blue { 1 };
    std::vector<std::unique_ptr<PathShape>> m_owned;
};

TEST_F(JoinShapesTest, EndsWithinToleranceJoinInEitherDirection)
{
    struct Case {
        const char *name;
        Point2 b0;
        Point2 b1;
        int results;
    };
    const Case cases[] = {
        { "end to start", Point2(10, 0), Point2(10, 10), 1 },
        { "end to end", Point2(10, 10), Point2(10.005f, 0), 1 },
        { "start to start", Point2(0, 0.004f), Point2(0, -10), 1 },
        { "start to end", Point2(-10, 0), Point2(0, 0), 1 },
        { "too far apart", Point2(10.02f, 0), Point2(20, 0), 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape *a = open({ Point2(0, 0), Point2(10, 0) });
        PathShape *b = open({ c.b0, c.b1 });
        const double total = length(a) + length(b);
        const QList<PathShape *> results = join({ a, b }, 0.01f);
        ASSERT_EQ(results.size(), c.results);
        if (c.results == 1) {
            EXPECT_EQ(results[0]->prims.size(), 2);
            EXPECT_EQ(results[0]->verts.size(), 3);
            EXPECT_NEAR(length(results[0]), total, 0.02);
            EXPECT_FALSE(results[0]->IsCompound());
        }
    }
}

TEST_F(JoinShapesTest, ChainsCloseAndOthersPassThrough)
{
    Layer &red = m_red;
    Layer &blue = m_blue;
    PathShape *a = open({ Point2(0, 0), Point2(10, 0) }, &red);
    PathShape *b = open({ Point2(10, 10), Point2(0, 0) }, &red); // closes the triangle
    PathShape *c = open({ Point2(10, 0), Point2(10, 10) }, &red);
    PathShape *other = open({ Point2(10, 10), Point2(20, 20) }, &blue); // another layer
    PathShape *closed
        = open({ Point2(50, 50), Point2(60, 50), Point2(50, 60), Point2(50, 50) }, &red);
    closed->prims.last().p1 = 0;
    closed->verts.removeLast();
    bool joined = false;
    const QList<PathShape *> results = join({ a, other, b, closed, c }, 0.01f, &joined);
    ASSERT_TRUE(joined);
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0]->IsClosed());
    EXPECT_EQ(results[0]->prims.size(), 3);
    EXPECT_EQ(results[0]->verts.size(), 3);
    EXPECT_EQ(results[0]->GetLayer(), &red);
    EXPECT_EQ(results[1], other);
    EXPECT_EQ(results[2], closed);
}

TEST_F(JoinShapesTest, CurvesKeepTheirControlPointsWhenReversed)
{
    PathShape *line = open({ Point2(0, 0), Point2(10, 0) });
    auto *curve = new PathShape();
    curve->verts << VERT(Point2(20, 10), Point2(20, 5), Point2(0, 0))
                 << VERT(Point2(10, 0), Point2(0, 0), Point2(15, 0));
    curve->prims << PRIM(PRIM_BEZIER, 0, 1);
    m_owned.emplace_back(curve);
    const double total = length(line) + length(curve);
    const QList<PathShape *> results = join({ line, curve }, 0.01f);
    ASSERT_EQ(results.size(), 1);
    PathShape *joined = results[0];
    ASSERT_EQ(joined->prims.size(), 2);
    EXPECT_EQ(joined->prims[1].T, PRIM_BEZIER);
    EXPECT_EQ(joined->verts[1].Out(), Point2(15, 0));
    EXPECT_EQ(joined->verts[2].In(), Point2(20, 5));
    EXPECT_NEAR(length(joined), total, 1e-3);
}

} // namespace
