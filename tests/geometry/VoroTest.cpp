#include "geometry/Voro.h"

#include "geometry/MedialProgressCB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<voro::InputSegment> voroPolygon(const QList<DPoint2> &corners)
{
    QList<voro::InputSegment> segments;
    for (qsizetype i = 0; i < corners.size(); ++i)
        segments.append({ corners[i], corners[(i + 1) % corners.size()], int32_t(i) });
    return segments;
}

const QList<DPoint2> kUnitSquare { DPoint2(0, 0), DPoint2(1, 0), DPoint2(1, 1), DPoint2(0, 1) };

// Answers with a fixed choice and counts the calls.
class VoroCallback : public MedialProgressCB {
public:
    explicit VoroCallback(int cancelAfter)
        : m_cancelAfter(cancelAfter)
    {
    }
    bool Update(float fraction) override
    {
        fractions.append(fraction);
        return m_cancelAfter >= 0 && fractions.size() > m_cancelAfter;
    }
    QList<float> fractions;

private:
    int m_cancelAfter;
};

} // namespace

TEST(VoroTest, UnitSquareMeetsAtItsCentreWithBisectors)
{
    VoroCallback callback(-1);
    const voro::Diagram diagram
        = voro::compute(voroPolygon(kUnitSquare), voro::Quantization(), &callback, 0.02, 0.7);
    ASSERT_TRUE(diagram.errorString.isEmpty());
    ASSERT_FALSE(diagram.vertices.isEmpty());
    int centre = -1;
    for (qsizetype i = 0; i < diagram.vertices.size(); ++i) {
        const voro::Vertex &v = diagram.vertices[i];
        const bool onDiagonal = std::fabs(v.x - v.y) < 1e-4 || std::fabs(v.x + v.y - 1.0) < 1e-4;
        EXPECT_TRUE(onDiagonal) << v.x << ", " << v.y;
        if (std::hypot(v.x - 0.5, v.y - 0.5) < 1e-4)
            centre = int(i);
    }
    ASSERT_GE(centre, 0);
    int atCentre = 0;
    for (const voro::Edge &e : diagram.edges) {
        if (e.startVertex == centre || e.endVertex == centre) {
            EXPECT_EQ(e.kind, 1);
            ++atCentre;
        }
        // Never a segment against one of its own end points.
        EXPECT_FALSE(e.site0 == e.site1 && e.isSegment0 != e.isSegment1);
    }
    EXPECT_GE(atCentre, 4);
    ASSERT_GE(callback.fractions.size(), 2);
    EXPECT_FLOAT_EQ(callback.fractions.first(), 0.02f);
    EXPECT_FLOAT_EQ(callback.fractions.last(), 0.7f);
    for (qsizetype i = 1; i < callback.fractions.size(); ++i)
        EXPECT_GE(callback.fractions[i], callback.fractions[i - 1]);
}

TEST(VoroTest, ReflexCornerGivesParabolicEdges)
{
    const QList<DPoint2> l { DPoint2(0, 0), DPoint2(4, 0), DPoint2(4, 1),
                             DPoint2(1, 1), DPoint2(1, 4), DPoint2(0, 4) };
    voro::Quantization grid;
    grid.mode = 1;
    const voro::Diagram diagram = voro::compute(voroPolygon(l), grid, nullptr, 0, 1);
    int parabolic = 0;
    for (const voro::Edge &e : diagram.edges) {
        if (e.kind != 3)
            continue;
        ++parabolic;
        const DPoint2 point = e.isSegment0 ? e.point1 : e.point0;
        // The point side of an arc is a corner of the outline.
        EXPECT_TRUE(l.contains(point)) << point.x << ", " << point.y;
    }
    EXPECT_GT(parabolic, 0);
    bool touches = false;
    for (const voro::Vertex &v : diagram.vertices)
        touches = touches || v.touchesPoint;
    EXPECT_TRUE(touches);
}

TEST(VoroTest, CancelStopsTheConstruction)
{
    VoroCallback callback(0);
    const voro::Diagram diagram
        = voro::compute(voroPolygon(kUnitSquare), voro::Quantization(), &callback, 0.02, 0.7);
    EXPECT_TRUE(diagram.vertices.isEmpty());
    EXPECT_TRUE(diagram.edges.isEmpty());
    EXPECT_EQ(callback.fractions.size(), 1);
    EXPECT_TRUE(voro::compute({}, voro::Quantization(), &callback, 0, 1).edges.isEmpty());
}

// Too large for the fixed grid, or not a number: refused, never wrapped.
TEST(VoroTest, OutOfRangeInputIsRefused)
{
    struct Case {
        const char *name;
        double x;
    };
    const Case cases[] = { { "beyond 32 bits", 300000.0 }, { "not a number", std::nan("") } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<DPoint2> corners = kUnitSquare;
        corners[1].x = c.x;
        const voro::Diagram diagram
            = voro::compute(voroPolygon(corners), voro::Quantization(), nullptr, 0, 1);
        EXPECT_FALSE(diagram.errorString.isEmpty());
        EXPECT_TRUE(diagram.edges.isEmpty());
        ++ran;
    }
    EXPECT_EQ(ran, 2);
    // The fitted grid takes the same drawing.
    QList<DPoint2> corners { DPoint2(0, 0), DPoint2(300000, 0), DPoint2(300000, 1000),
                             DPoint2(0, 1000) };
    voro::Quantization fitted;
    fitted.mode = 1;
    const voro::Diagram diagram = voro::compute(voroPolygon(corners), fitted, nullptr, 0, 1);
    EXPECT_TRUE(diagram.errorString.isEmpty());
    EXPECT_FALSE(diagram.edges.isEmpty());
}

TEST(VoroTest, GridFitsTheBoundsOrStaysFixed)
{
    const QList<voro::InputSegment> wide
        = voroPolygon({ DPoint2(10, 5), DPoint2(110, 5), DPoint2(110, 25), DPoint2(10, 25) });
    const QList<voro::InputSegment> point { { DPoint2(3, 3), DPoint2(3, 3), 0 } };
    struct Case {
        const char *name;
        const QList<voro::InputSegment> *segments;
        int mode;
        int bits;
        DPoint2 origin;
        double step;
    };
    const Case cases[] = {
        { "fitted, 30 bits", &wide, 1, 30, DPoint2(60, 15), 100.0 / std::ldexp(1.0, 30) },
        { "fitted, bits below 8 count as 8", &wide, 1, 4, DPoint2(60, 15), 100.0 / 256.0 },
        { "fitted, bits above 30 count as 30", &wide, 1, 40, DPoint2(60, 15),
          100.0 / std::ldexp(1.0, 30) },
        { "fixed", &wide, 0, 30, DPoint2(0, 0), 0.0001 },
        { "fitted on one point falls back", &point, 1, 30, DPoint2(0, 0), 0.0001 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        voro::Quantization q;
        q.mode = c.mode;
        q.bits = c.bits;
        DPoint2 origin(-1, -1);
        double step = 0.0;
        voro::GridFor(*c.segments, q, origin, step);
        EXPECT_EQ(origin, c.origin);
        EXPECT_DOUBLE_EQ(step, c.step);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}
