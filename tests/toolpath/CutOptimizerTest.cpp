#include "toolpath/CutOptimizer.h"

#include "ToolpathTestKit.h"

#include "geometry/PathTree.h"
#include "toolpath/DepGraph.h"

#include <gtest/gtest.h>

#include <memory>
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
