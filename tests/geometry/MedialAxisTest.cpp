#include "geometry/MedialAxis.h"

#include "MedialTestShapes.h"

#include "geometry/MedialProgressCB.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace medialtest;

namespace {

voro::Quantization axisFittedGrid() { return MedialFittedGrid(); }

MedialAxis axisOf(const PathShape *outer, const QList<const PathShape *> &holes = {},
                  double tolerance = 0.03)
{
    return computeMedialAxis(outer, holes, axisFittedGrid(), tolerance, nullptr);
}

// The invariants every finished axis keeps.
void expectLinkedSteps(const MedialAxis &axis)
{
    ASSERT_EQ(axis.steps.size(), 2 * axis.edges.size());
    for (qsizetype e = 0; e < axis.edges.size(); ++e) {
        const Segment2D &edge = axis.edges[e];
        ASSERT_GE(edge.vertex0, 0);
        ASSERT_GE(edge.vertex1, 0);
        const Step &a = axis.steps[2 * e];
        const Step &b = axis.steps[2 * e + 1];
        EXPECT_EQ(a.startVertex, edge.vertex0);
        EXPECT_EQ(a.endVertex, edge.vertex1);
        EXPECT_EQ(b.startVertex, edge.vertex1);
        EXPECT_EQ(a.twin, int(2 * e + 1));
        EXPECT_EQ(b.twin, int(2 * e));
        EXPECT_TRUE(a.startContactCached && a.endContactCached);
    }
    // The next links form cycles passing every step exactly once.
    QList<int> seen(axis.steps.size(), 0);
    for (int start : axis.loopStarts) {
        int s = start;
        qsizetype moves = 0;
        do {
            ASSERT_GE(s, 0);
            ++seen[s];
            EXPECT_EQ(axis.steps[axis.steps[s].next].prev, s);
            EXPECT_EQ(axis.steps[s].endVertex, axis.steps[axis.steps[s].next].startVertex);
            s = axis.steps[s].next;
            ASSERT_LE(++moves, axis.steps.size());
        } while (s != start);
    }
    for (qsizetype s = 0; s < seen.size(); ++s)
        EXPECT_EQ(seen[s], 1) << "step " << s;
}

class AxisCallback : public MedialProgressCB {
public:
    explicit AxisCallback(float cancelFrom)
        : m_cancelFrom(cancelFrom)
    {
    }
    bool Update(float fraction) override
    {
        fractions.append(fraction);
        return fraction >= m_cancelFrom;
    }
    QList<float> fractions;

private:
    float m_cancelFrom;
};

} // namespace

TEST(MedialAxisTest, RectangleHasFourBisectorsAndACentralSegment)
{
    const auto rect = Rectangle(0, 0, 10, 4);
    const MedialAxis axis = axisOf(rect.get());
    EXPECT_NEAR(axis.flattenTolerance, 0.004 * std::hypot(10.0, 4.0), 1e-12);
    ASSERT_EQ(axis.sites.size(), 4);
    ASSERT_EQ(axis.edges.size(), 5);
    int leaves = 0;
    int junctions = 0;
    for (const MedialVertex &v : axis.vertices) {
        EXPECT_NEAR(v.radius, BoundaryDistance(axis, v.pos), 1e-6);
        if (v.edges.size() == 1) {
            ++leaves;
            EXPECT_NEAR(v.radius, 0.0, 1e-7); // the corner, up to the diagram's grid
            EXPECT_TRUE(std::fabs(v.pos.x) < 1e-6 || std::fabs(v.pos.x - 10) < 1e-6);
        } else {
            ASSERT_EQ(v.edges.size(), 3);
            ++junctions;
            EXPECT_NEAR(v.radius, 2.0, 1e-6);
            EXPECT_NEAR(v.pos.y, 2.0, 1e-6);
            EXPECT_NEAR(std::fabs(v.pos.x - 5.0), 3.0, 1e-6);
            EXPECT_EQ(v.contacts.size(), 3);
        }
    }
    EXPECT_EQ(leaves, 4);
    EXPECT_EQ(junctions, 2);
    for (const Segment2D &e : axis.edges)
        EXPECT_EQ(e.kind, 1);
    expectLinkedSteps(axis);
    // The walk starts from the lowest-numbered leaf.
    int lowestLeaf = -1;
    for (qsizetype v = 0; v < axis.vertices.size() && lowestLeaf < 0; ++v)
        if (axis.vertices[v].edges.size() == 1)
            lowestLeaf = int(v);
    ASSERT_FALSE(axis.loopStarts.isEmpty());
    EXPECT_EQ(axis.steps[axis.loopStarts.first()].startVertex, lowestLeaf);
    EXPECT_EQ(axis.loopStarts.size(), 1);
}

TEST(MedialAxisTest, ClockwiseOuterAndCounterClockwiseHoleAreReoriented)
{
    // Drawn clockwise: (0,0) (0,10) (10,10) (10,0).
    const auto outer = Polygon({ DPoint2(0, 0), DPoint2(0, 10), DPoint2(10, 10), DPoint2(10, 0) });
    const auto hole = Rectangle(4, 4, 2, 2); // counter-clockwise
    const MedialAxis axis = axisOf(outer.get(), { hole.get() });
    ASSERT_EQ(axis.sites.size(), 8);
    ASSERT_EQ(axis.siteSources.size(), 8);
    const auto signedArea = [&](int first) {
        double area = 0;
        for (int k = first; k < first + 4; ++k)
            area += axis.sites[k].a.Cross(axis.sites[k].b);
        return area;
    };
    EXPECT_GT(signedArea(0), 0.0);
    EXPECT_LT(signedArea(4), 0.0);
    for (int k = 0; k < 8; ++k) {
        const SiteSource &src = axis.siteSources[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(src.path, k < 4 ? 0 : 1);
        EXPECT_EQ(src.t0, 1.0);
        EXPECT_EQ(src.t1, 0.0);
        // The source primitive runs between the site's two ends, drawn the other way.
        const PathShape *path = k < 4 ? outer.get() : hole.get();
        const PRIM &prim = path->prims[src.prim];
        EXPECT_EQ(DPoint2(path->verts[prim.p1].Pos()), axis.sites[k].a);
        EXPECT_EQ(DPoint2(path->verts[prim.p0].Pos()), axis.sites[k].b);
    }
    expectLinkedSteps(axis);
    // Two cycles: outside and inside the ring; no step crosses the hole.
    EXPECT_EQ(axis.loopStarts.size(), 2);
    for (const Segment2D &e : axis.edges) {
        const DPoint2 m = (axis.vertices[e.vertex0].pos + axis.vertices[e.vertex1].pos) * 0.5;
        EXPECT_FALSE(m.x > 4 && m.x < 6 && m.y > 4 && m.y < 6);
    }
}

TEST(MedialAxisTest, NullHoleKeepsTheLoopNumbersOfLaterHoles)
{
    const auto outer = Rectangle(0, 0, 20, 10);
    const auto hole = Rectangle(12, 4, 2, 2);
    const MedialAxis axis = axisOf(outer.get(), { nullptr, hole.get() });
    ASSERT_EQ(axis.sites.size(), 8);
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(axis.siteSources[k].path, 2);
    bool holeTouched = false;
    for (const MedialContact &c : axis.contacts) {
        if (c.site >= 4) {
            EXPECT_EQ(c.loop, 2);
            holeTouched = true;
        }
    }
    EXPECT_TRUE(holeTouched);
}

TEST(MedialAxisTest, ReflexCornerGivesParabolicEdgesSplitAtTheirNeck)
{
    const auto shape = LShape();
    const MedialAxis axis = axisOf(shape.get());
    expectLinkedSteps(axis);
    int parabolic = 0;
    for (const Segment2D &e : axis.edges) {
        if (e.kind != 3)
            continue;
        ++parabolic;
        EXPECT_EQ(e.focus, DPoint2(4, 4));
        EXPECT_EQ(e.directrixSite, e.site1);
        // The ends of the step reproduce the vertices up to the diagram's grid.
        EXPECT_LT((evalParabolicArc(e, 0) - axis.vertices[e.vertex0].pos).Length(), 1e-6);
        EXPECT_LT((evalParabolicArc(e, 1) - axis.vertices[e.vertex1].pos).Length(), 1e-6);
    }
    EXPECT_GE(parabolic, 2);
    for (const MedialVertex &v : axis.vertices)
        EXPECT_NEAR(v.radius, BoundaryDistance(axis, v.pos), 1e-6);
}

TEST(MedialAxisTest, CornerFacingAWallSplitsItsParabolaAtTheNeck)
{
    // The hole's lowest corner (10, 3) faces the bottom wall: the parabola's
    // vertex (10, 1.5) lies inside the arc and becomes a neck vertex.
    const auto outer = Rectangle(0, 0, 20, 10);
    const auto hole = Polygon({ DPoint2(10, 3), DPoint2(13, 7), DPoint2(7, 7) });
    const MedialAxis axis = axisOf(outer.get(), { hole.get() });
    expectLinkedSteps(axis);
    int necks = 0;
    for (const MedialVertex &v : axis.vertices) {
        EXPECT_NEAR(v.radius, BoundaryDistance(axis, v.pos), 1e-6);
        if (v.kind != 2)
            continue;
        ++necks;
        EXPECT_EQ(v.edges.size(), 2);
        if ((v.pos - DPoint2(10, 1.5)).Length() < 1e-6)
            EXPECT_NEAR(v.radius, 1.5, 1e-6);
    }
    EXPECT_GE(necks, 1);
    bool bottomNeck = false;
    for (const MedialVertex &v : axis.vertices)
        bottomNeck = bottomNeck || (v.kind == 2 && (v.pos - DPoint2(10, 1.5)).Length() < 1e-6);
    EXPECT_TRUE(bottomNeck);
    // Radii are monotonic along every edge after the split.
    for (qsizetype s = 0; s < axis.steps.size(); s += 2) {
        const Step &step = axis.steps[s];
        const double r0 = step.MidRadius(axis, 0);
        const double r1 = step.MidRadius(axis, 1);
        double previous = r0;
        for (int i = 1; i <= 16; ++i) {
            const double r = step.MidRadius(axis, i / 16.0);
            if (r1 >= r0)
                EXPECT_GE(r, previous - 1e-9);
            else
                EXPECT_LE(r, previous + 1e-9);
            previous = r;
        }
    }
}

TEST(MedialAxisTest, CurvedOutlineWithHoleHasRadiiEqualToBoundaryDistance)
{
    const auto outer = Circle(0, 0, 10);
    const auto hole = Circle(2, 1, 3);
    const MedialAxis axis = axisOf(outer.get(), { hole.get() });
    ASSERT_GT(axis.sites.size(), 16);
    expectLinkedSteps(axis);
    for (const MedialContact &c : axis.contacts) {
        ASSERT_GE(c.prim, 0);
        EXPECT_GE(c.primParam, 0.0);
        EXPECT_LE(c.primParam, 1.0);
        EXPECT_EQ(c.path, c.loop);
    }
    for (const Step &s : axis.steps)
        for (double t : { 0.0, 0.3, 0.7 })
            EXPECT_NEAR(s.MidRadius(axis, t), BoundaryDistance(axis, s.Midpoint(axis, t)), 1e-5);
}

TEST(MedialAxisTest, SpikeToleranceDecidesWhichLeavesStay)
{
    // A shallow notch in the bottom side makes short spikes whose length
    // nearly equals their neighbour's radius.
    const auto shape = Polygon({ DPoint2(0, 0), DPoint2(4.9, 0), DPoint2(5, 0.05), DPoint2(5.1, 0),
                                 DPoint2(10, 0), DPoint2(10, 4), DPoint2(0, 4) });
    const MedialAxis unfiltered = axisOf(shape.get(), {}, 0.0);
    const MedialAxis relative = axisOf(shape.get(), {}, 0.03);
    const MedialAxis absolute = axisOf(shape.get(), {}, -0.5);
    // Without the filter, vertices outside the region stay with no edges.
    int isolated = 0;
    for (const MedialVertex &v : unfiltered.vertices)
        isolated += v.edges.isEmpty() ? 1 : 0;
    EXPECT_GT(isolated, 0);
    for (const MedialAxis *axis : { &relative, &absolute }) {
        for (const MedialVertex &v : axis->vertices)
            EXPECT_FALSE(v.edges.isEmpty());
        expectLinkedSteps(*axis);
    }
    EXPECT_LT(relative.edges.size(), unfiltered.edges.size());
    EXPECT_LE(absolute.edges.size(), relative.edges.size());
}

TEST(MedialAxisTest, DegenerateOutlinesGiveAnEmptyAxis)
{
    const auto empty = std::make_unique<PathShape>();
    const auto point = Polygon({ DPoint2(1, 1), DPoint2(1, 1), DPoint2(1, 1) });
    const auto line = Polygon({ DPoint2(0, 0), DPoint2(5, 0) });
    const QList<const PathShape *> cases { nullptr, empty.get(), point.get(), line.get() };
    for (const PathShape *path : cases) {
        const MedialAxis axis = axisOf(path);
        EXPECT_TRUE(axis.vertices.isEmpty());
        EXPECT_TRUE(axis.steps.isEmpty());
        EXPECT_EQ(axis.flattenTolerance, 0.0);
    }
}

TEST(MedialAxisTest, CancelLeavesTheDocumentedPartialStates)
{
    const auto shape = Circle(0, 0, 10);
    {
        AxisCallback cancel(0.02f);
        const MedialAxis axis = computeMedialAxis(shape.get(), {}, axisFittedGrid(), 0.03, &cancel);
        EXPECT_GT(axis.flattenTolerance, 0.0);
        EXPECT_TRUE(axis.sites.isEmpty());
        EXPECT_EQ(cancel.fractions, QList<float>({ 0.01f, 0.02f }));
    }
    {
        AxisCallback cancel(0.7f);
        const MedialAxis axis = computeMedialAxis(shape.get(), {}, axisFittedGrid(), 0.03, &cancel);
        EXPECT_FALSE(axis.sites.isEmpty());
        EXPECT_EQ(axis.siteSources.size(), axis.sites.size());
        EXPECT_TRUE(axis.vertices.isEmpty());
        EXPECT_EQ(cancel.fractions.last(), 0.7f);
    }
    {
        // Stopped while the graph is built: a consistent but incomplete axis.
        AxisCallback cancel(0.75f);
        const MedialAxis axis = computeMedialAxis(shape.get(), {}, axisFittedGrid(), 0.03, &cancel);
        const MedialAxis whole = axisOf(shape.get());
        EXPECT_LT(axis.edges.size(), whole.edges.size());
        expectLinkedSteps(axis);
        EXPECT_EQ(cancel.fractions.last(), 0.99f);
    }
    {
        AxisCallback never(2.0f);
        computeMedialAxis(shape.get(), {}, axisFittedGrid(), 0.03, &never);
        ASSERT_FALSE(never.fractions.isEmpty());
        EXPECT_EQ(never.fractions.first(), 0.01f);
        EXPECT_EQ(never.fractions.last(), 0.99f);
        EXPECT_TRUE(std::is_sorted(never.fractions.begin(), never.fractions.end()));
    }
}
