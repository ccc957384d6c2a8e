#include "toolpath/CutOptimizer.h"

#include "ToolpathTestKit.h"

#include "geometry/PathTree.h"
#include "toolpath/DepGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using namespace ToolpathTestKit;

// Paths, their containment tree and the inner-before-outer graph, as the
// profile family hands them to the optimizer.
class CutOptimizerTest : public testing::Test {
protected:
    PathShape *own(PathShape *path)
    {
        m_paths.emplace_back(path);
        return path;
    }
    PathShape *openLine(Point2 a, Point2 b)
    {
        auto *path = own(new PathShape);
        path->verts.append(VERT(a.x, a.y));
        path->verts.append(VERT(b.x, b.y));
        path->prims.append(PRIM(PRIM_LINE, 0, 1));
        return path;
    }
    void prepare(CutOptimizer &optimizer, const QList<Shape *> &shapes, uint32_t options)
    {
        tree.BuildFrom(shapes, false, false, false, nullptr, 0, 0);
        graph.Reset();
        for (Shape *shape : shapes)
            graph.AddObject(shape, DepNode::Default);
        for (PathTree::INFO *entry : std::as_const(tree.entries)) {
            if (entry->parent)
                graph.AddDependency(entry->parent->shape, DepNode::Default, entry->shape,
                                    DepNode::Default);
        }
        graph.FindSources();
        optimizer.shapes = shapes;
        optimizer.graph = &graph;
        optimizer.tree = &tree;
        optimizer.options = options;
        optimizer.orderPasses = { CutOptimizer::ByScore };
    }

    PathTree tree;
    DepGraph graph;

private:
    std::vector<std::unique_ptr<PathShape>> m_paths;
};

constexpr uint32_t ProfileOptions
    = CutOptimizer::InnerFirst | CutOptimizer::ShortTravel | CutOptimizer::AllowReverse;

TEST_F(CutOptimizerTest, WithoutPassesTheListStays)
{
    CutOptimizer optimizer;
    Shape *a = own(Rect(50, 0, 1, 1));
    Shape *b = own(Rect(0, 0, 1, 1));
    optimizer.shapes = { a, b };
    optimizer.Optimize();
    EXPECT_EQ(optimizer.shapes, QList<Shape *>({ a, b }));
    EXPECT_EQ(optimizer.OrderKey(a), 0);
}

TEST_F(CutOptimizerTest, InnerPathsFirstThenNearestNext)
{
    Shape *outer = own(Rect(0, 0, 40, 40));
    Shape *inner = own(Rect(30, 30, 5, 5));
    Shape *farAway = own(Rect(100, 0, 5, 5));
    Shape *near = own(Rect(70, -20, 5, 5));
    CutOptimizer optimizer;
    prepare(optimizer, { farAway, outer, near, inner }, ProfileOptions);
    optimizer.start = Point2(10, 5);
    optimizer.Optimize();
    // The outer square's start is nearest, but it waits for its hole; from
    // the hole's end (30, 30) the outer start counts 54, the next square 85.
    EXPECT_EQ(optimizer.shapes, QList<Shape *>({ inner, outer, near, farAway }));
    // Every key lies in the run and the graph was consumed.
    EXPECT_TRUE(graph.nodes.isEmpty());
}

TEST_F(CutOptimizerTest, ClosedPathsKeepStartAndDirectionUnderEveryCallerSet)
{
    const uint32_t sets[]
        = { ProfileOptions, CutOptimizer::ShortTravel | CutOptimizer::AllowReverse,
            CutOptimizer::InnerFirst | CutOptimizer::ShortTravel, CutOptimizer::ShortTravel };
    int ran = 0;
    for (uint32_t options : sets) {
        SCOPED_TRACE(options);
        PathShape *square = own(Rect(10, 10, 5, 5));
        const QSVector<VERT> before = square->verts;
        CutOptimizer optimizer;
        prepare(optimizer, { square }, options);
        optimizer.start = Point2(15, 15); // nearest to a later corner
        optimizer.Optimize();
        EXPECT_EQ(square->verts.at(square->prims.at(0).p0).Pos(), Point2(10, 10));
        EXPECT_EQ(square->verts.at(square->prims.at(0).p1).Pos(), Point2(15, 10));
        EXPECT_EQ(optimizer.start, Point2(10, 10));
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(CutOptimizerTest, OpenPathsRunBackwardsOnlyWhenAllowed)
{
    struct Case {
        const char *name;
        uint32_t options;
        bool reversed;
    };
    const Case cases[] = {
        { "allow reverse", CutOptimizer::ShortTravel | CutOptimizer::AllowReverse, true },
        { "inner first and short travel", CutOptimizer::InnerFirst | CutOptimizer::ShortTravel,
          false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape *line = openLine(Point2(50, 0), Point2(1, 0));
        CutOptimizer optimizer;
        prepare(optimizer, { line }, c.options);
        optimizer.Optimize();
        const Point2 first = line->verts.at(line->prims.at(0).p0).Pos();
        EXPECT_EQ(first == Point2(1, 0), c.reversed);
        EXPECT_EQ(optimizer.start, c.reversed ? Point2(50, 0) : Point2(1, 0));
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST_F(CutOptimizerTest, NoOptionsKeepsListOrderWithinTheGraph)
{
    // The empty path's bounds sit at the origin, outside every square.
    Shape *outer = own(Rect(5, 5, 40, 40));
    Shape *inner = own(Rect(10, 10, 5, 5));
    Shape *empty = own(new PathShape);
    Shape *other = own(Rect(100, 0, 5, 5));
    CutOptimizer optimizer;
    prepare(optimizer, { empty, outer, other, inner }, 0);
    optimizer.Optimize();
    // Paths with primitives go first, in list order as the graph frees them.
    EXPECT_EQ(optimizer.shapes, QList<Shape *>({ other, inner, outer, empty }));
}

TEST_F(CutOptimizerTest, LaterCriteriaNeverCrossEarlierBoundaries)
{
    Shape *a = own(Rect(100, 0, 1, 1));
    Shape *b = own(Rect(0, 0, 1, 1));
    Shape *c = own(Rect(50, 0, 1, 1));
    a->CutOrder = 1;
    b->CutOrder = 2;
    c->CutOrder = 1;
    CutOptimizer optimizer;
    optimizer.shapes = { a, b, c };
    optimizer.options = CutOptimizer::ShortTravel;
    optimizer.orderPasses = { CutOptimizer::ByPriority, CutOptimizer::ByScore };
    optimizer.Optimize();
    // Priority 1 first (nearest of the two first), then priority 2.
    EXPECT_EQ(optimizer.shapes, QList<Shape *>({ c, a, b }));
    EXPECT_EQ(optimizer.OrderKey(c), 0);
    EXPECT_EQ(optimizer.OrderKey(b), 2);
}

} // namespace

// The nearest-first index must give the plain scan's order, starts and
// directions exactly: on a jittered sheet with holes, open lines, repeated
// parts (equal scores, where the earlier path wins), designated starts and an
// empty path, under every option set the toolpath families use.
TEST(CutOptimizerIndexTest, NearestFirstMatchesTheFullScan)
{
    struct Sheet {
        std::vector<std::unique_ptr<PathShape>> owned;
        QList<Shape *> shapes;
        PathTree tree;
        DepGraph graph;
        PathShape *add(PathShape *path)
        {
            owned.emplace_back(path);
            shapes.append(path);
            return path;
        }
    };
    auto build = [](Sheet &sheet, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> jitter(0.0f, 3.0f);
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 12; ++col) {
                const float x = col * 30.0f + (row % 3 == 0 ? 0.0f : jitter(random));
                const float y = row * 25.0f;
                PathShape *part = sheet.add(Rect(x, y, 20, 15));
                if ((row + col) % 4 == 0)
                    sheet.add(Rect(x + 5, y + 5, 6, 4));
                if ((row * col) % 7 == 3)
                    part->StartV = 2;
                if ((row + 2 * col) % 5 == 1)
                    sheet.add(Line(Point2(x + 22, y), Point2(x + 22, y + 10 + jitter(random))));
            }
        }
        // The same part twice: equal scores everywhere.
        sheet.add(Rect(400, 400, 10, 10));
        sheet.add(Rect(400, 400, 10, 10));
        sheet.add(new PathShape);
    };
    auto run = [](Sheet &sheet, uint32_t options, bool index) {
        sheet.tree.BuildFrom(sheet.shapes, false, false, false, nullptr, 0, 0);
        sheet.graph.Reset();
        for (Shape *shape : std::as_const(sheet.shapes))
            sheet.graph.AddObject(shape, DepNode::Default);
        if (options & CutOptimizer::InnerFirst) {
            for (PathTree::INFO *entry : std::as_const(sheet.tree.entries)) {
                if (entry->parent && entry->parent->shape && entry->shape)
                    sheet.graph.AddDependency(entry->parent->shape, DepNode::Default, entry->shape,
                                              DepNode::Default);
            }
        }
        sheet.graph.FindSources();
        CutOptimizer optimizer;
        optimizer.shapes = sheet.shapes;
        optimizer.graph = &sheet.graph;
        optimizer.tree = &sheet.tree;
        optimizer.options = options;
        optimizer.start = Point2(170, 140);
        optimizer.nearestIndex = index;
        optimizer.orderPasses = { CutOptimizer::ByScore };
        optimizer.Optimize();
        QList<int> order;
        for (Shape *shape : std::as_const(optimizer.shapes))
            order.append(sheet.shapes.indexOf(shape));
        return order;
    };
    const uint32_t sets[]
        = { ProfileOptions, CutOptimizer::ShortTravel | CutOptimizer::AllowReverse,
            CutOptimizer::InnerFirst | CutOptimizer::ShortTravel, CutOptimizer::ShortTravel };
    for (uint32_t options : sets) {
        for (unsigned seed : { 1u, 2u, 3u }) {
            SCOPED_TRACE(testing::Message() << "options " << options << " seed " << seed);
            Sheet scanned;
            Sheet indexed;
            build(scanned, seed);
            build(indexed, seed);
            const QList<int> expected = run(scanned, options, false);
            ASSERT_EQ(expected.size(), scanned.shapes.size());
            EXPECT_EQ(run(indexed, options, true), expected);
            for (int i = 0; i < scanned.shapes.size(); ++i) {
                const auto *a = static_cast<PathShape *>(scanned.shapes.at(i));
                const auto *b = static_cast<PathShape *>(indexed.shapes.at(i));
                ASSERT_EQ(a->prims.size(), b->prims.size());
                for (int k = 0; k < a->prims.size(); ++k)
                    EXPECT_EQ(a->verts.at(a->prims.at(k).p0).Pos(),
                              b->verts.at(b->prims.at(k).p0).Pos())
                        << "path " << i;
            }
        }
    }
}
