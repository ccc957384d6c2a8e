#include "geometry/CurveFit.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QList<Point2> fitArcSamples(float radius, float from, float to, int count)
{
    QList<Point2> points;
    for (int i = 0; i < count; ++i) {
        const float a = from + (to - from) * float(i) / float(count - 1);
        points.append(Point2(radius * std::cos(a), radius * std::sin(a)));
    }
    return points;
}

QList<Point2> fitLineSamples(Point2 a, Point2 b, int count)
{
    QList<Point2> points;
    for (int i = 0; i < count; ++i)
        points.append(a + (b - a) * (float(i) / float(count - 1)));
    return points;
}

// A dense polyline of one fitted piece.
QList<Point2> fitPieceSamples(const FitSegment &piece)
{
    QList<Point2> out;
    for (int i = 0; i <= 200; ++i) {
        const float t = float(i) / 200.0f;
        switch (piece.type) {
        case FitSegment::Line:
            out.append(piece.start + (piece.end - piece.start) * t);
            break;
        case FitSegment::Arc: {
            const float a = piece.startAngle + piece.sweep * t;
            out.append(piece.center + Point2(std::cos(a), std::sin(a)) * piece.radius);
            break;
        }
        default:
            out.append(GetPointOnBezier(piece.start, piece.control1, piece.control2, piece.end, t));
        }
    }
    return out;
}

// The pieces chain from sample first to sample last, and every sample lies
// within the tolerance of the piece that covers it.
void expectFitCovers(const QList<Point2> &points, int first, int last,
                     const QList<FitSegment> &pieces, float tolerance)
{
    ASSERT_FALSE(pieces.isEmpty());
    EXPECT_EQ(pieces.first().firstIndex, first);
    EXPECT_EQ(pieces.last().lastIndex, last);
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const FitSegment &piece = pieces[k];
        if (k > 0) {
            EXPECT_EQ(piece.firstIndex, pieces[k - 1].lastIndex);
            EXPECT_LT((piece.start - pieces[k - 1].end).Length(), 1e-4f);
        }
        if (piece.type == FitSegment::Arc)
            EXPECT_LE(std::fabs(piece.sweep), float(M_PI) + 1e-5f);
        const QList<Point2> curve = fitPieceSamples(piece);
        for (int i = piece.firstIndex; i <= piece.lastIndex; ++i) {
            float best = 1e30f;
            for (qsizetype c = 0; c + 1 < curve.size(); ++c)
                best = std::min(best, DistanceFromSegment(points[i], curve[c], curve[c + 1]));
            EXPECT_LE(best, tolerance * 1.05f) << "sample " << i << " of piece " << k;
        }
    }
}

} // namespace

TEST(CurveFitTest, SimpleRunsGiveOnePiece)
{
    struct Case {
        const char *name;
        QList<Point2> points;
        uint32_t types;
        uint8_t type;
    };
    const Case cases[] = {
        { "three collinear samples", fitLineSamples(Point2(0, 0), Point2(4, 2), 3), 7,
          FitSegment::Line },
        { "quarter circle as an arc", fitArcSamples(10, 0, float(M_PI / 2), 40), 3,
          FitSegment::Arc },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<FitSegment> out;
        CurveFit(c.points, 0, int(c.points.size()) - 1, 0.01f, c.types, 60.0f, out);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out.first().type, c.type);
        EXPECT_TRUE(out.first().corner);
        expectFitCovers(c.points, 0, int(c.points.size()) - 1, out, 0.01f);
        if (c.type == FitSegment::Arc) {
            EXPECT_GT(out.first().sweep, 0.0f) << "counter-clockwise samples";
            EXPECT_NEAR(out.first().sweep, M_PI / 2, 1e-3);
            EXPECT_NEAR(out.first().radius, 10.0f, 1e-3);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 2);

    // Clockwise samples give a negative sweep; three quarters is never one arc.
    QList<FitSegment> out;
    QList<Point2> clockwise = fitArcSamples(5, float(M_PI / 2), 0, 30);
    CurveFit(clockwise, 0, 29, 0.01f, 2 | 1, 60.0f, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_LT(out.first().sweep, 0.0f);
    out.clear();
    QList<Point2> most = fitArcSamples(5, 0, float(1.5 * M_PI), 90);
    CurveFit(most, 0, 89, 0.01f, 2, 170.0f, out);
    EXPECT_GE(out.size(), 2);
    expectFitCovers(most, 0, 89, out, 0.01f);
}

TEST(CurveFitTest, LSplitsAtItsCorner)
{
    QList<Point2> points = fitLineSamples(Point2(0, 0), Point2(10, 0), 11);
    points.append(fitLineSamples(Point2(10, 0), Point2(10, 10), 11).mid(1));
    for (uint32_t types : { 7u, 0u }) {
        SCOPED_TRACE(types);
        QList<FitSegment> out;
        CurveFit(points, 0, int(points.size()) - 1, 0.05f, types, 60.0f, out);
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0].type, FitSegment::Line);
        EXPECT_EQ(out[1].type, FitSegment::Line);
        EXPECT_EQ(out[0].lastIndex, 10);
        EXPECT_TRUE(out[0].corner);
        EXPECT_TRUE(out[1].corner);
    }
    // A start tangent at a sample that is itself a corner is ignored.
    const Point2 tangent(0, 1);
    QList<FitSegment> out;
    CurveFit(points, 10, int(points.size()) - 1, 0.05f, 7, 60.0f, out, &tangent);
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out.first().corner);
}

TEST(CurveFitTest, InvalidRangesAppendNothing)
{
    const QList<Point2> points = fitLineSamples(Point2(0, 0), Point2(4, 0), 5);
    QList<FitSegment> out { FitSegment() };
    CurveFit(points, 2, 2, 0.01f, 7, 60.0f, out);
    CurveFit(points, 0, 5, 0.01f, 7, 60.0f, out);
    CurveFit(points, -1, 3, 0.01f, 7, 60.0f, out);
    CurveFit(points, 0, 4, 0.0f, 7, 60.0f, out);
    EXPECT_EQ(out.size(), 1) << "existing entries stay, nothing added";
}

// A wavy run: every strategy keeps every sample within the tolerance, and
// later pieces of a span continue their tangent.
TEST(CurveFitTest, WavesStayWithinTolerance)
{
    QList<Point2> points;
    for (int i = 0; i <= 400; ++i) {
        const float x = float(i) * 0.1f;
        points.append(Point2(x, 3.0f * std::sin(x * 0.4f) + 0.5f * std::sin(x * 1.3f)));
    }
    struct Case {
        const char *name;
        uint32_t types;
        bool splitAndMerge;
        bool onlyLonger;
    };
    const Case cases[] = {
        { "longest piece, all types", 7, false, false },
        { "longest piece, only longer", 7, false, true },
        { "arcs and lines", 3, false, false },
        { "split and merge", 4, true, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CurveFitOptions options;
        options.tolerance = 0.02f;
        options.segmentTypes = c.types;
        options.cornerAngle = 60.0f;
        options.splitAndMerge = c.splitAndMerge;
        options.onlyLonger = c.onlyLonger;
        QList<FitSegment> out;
        CurveFit(points, 0, 400, options, out);
        expectFitCovers(points, 0, 400, out, 0.02f);
        EXPECT_LT(out.size(), 100);
        EXPECT_TRUE(out.first().corner);
        for (qsizetype k = 1; k < out.size(); ++k)
            EXPECT_FALSE(out[k].corner) << k;
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(CurveFitTest, ClosedLoopsFindTheirSeam)
{
    CurveFitOptions options;
    options.tolerance = 0.01f;
    options.segmentTypes = 7;
    options.cornerAngle = 60.0f;
    QList<FitSegment> out;
    QList<Point2> circle = fitArcSamples(10, 0, float(2 * M_PI), 120);
    circle.last() = circle.first();
    EXPECT_TRUE(CurveFitClosed(circle, options, out));
    expectFitCovers(circle, 0, 119, out, 0.01f);
    // Both ends follow the common seam tangent within 2°.
    EXPECT_GE(out.first().StartTangent().Dot(out.last().EndTangent()),
              std::cos(4.0f * float(M_PI) / 180.0f));

    // A square whose seam is a corner.
    QList<Point2> square = fitLineSamples(Point2(0, 0), Point2(10, 0), 11);
    square.append(fitLineSamples(Point2(10, 0), Point2(10, 10), 11).mid(1));
    square.append(fitLineSamples(Point2(10, 10), Point2(0, 10), 11).mid(1));
    square.append(fitLineSamples(Point2(0, 10), Point2(0, 0), 11).mid(1));
    out.clear();
    EXPECT_FALSE(CurveFitClosed(square, options, out));
    EXPECT_EQ(out.size(), 4);

    // With line detection the loop starts on its longest straight run.
    out.clear();
    options.detectLines = true;
    options.minLineLength = 2.0f;
    EXPECT_TRUE(CurveFitClosed(square, options, out));
    ASSERT_EQ(out.size(), 4);
    for (const FitSegment &piece : std::as_const(out))
        EXPECT_EQ(piece.type, FitSegment::Line);
}

// A straight edge between two curves becomes one exact line that the
// curves meet at its ends.
TEST(CurveFitTest, DetectedLinesStayExact)
{
    QList<Point2> points;
    for (int i = 0; i <= 30; ++i) { // a gentle bend into the line
        const float a = float(M_PI) * (1.0f - float(i) / 60.0f);
        points.append(Point2(5.0f * std::cos(a) + 5.0f, 5.0f * std::sin(a)));
    }
    const int lineStart = int(points.size()) - 1;
    const Point2 from = points.last();
    points.append(fitLineSamples(from, from + Point2(20, 0), 41).mid(1));
    const int lineEnd = int(points.size()) - 1;
    for (int i = 1; i <= 30; ++i) {
        const float a = float(M_PI) / 2.0f - float(M_PI) * float(i) / 60.0f;
        points.append(points[lineEnd] + Point2(5.0f * std::cos(a), 5.0f * std::sin(a) - 5.0f));
    }
    CurveFitOptions options;
    options.tolerance = 0.01f;
    options.segmentTypes = 7;
    options.cornerAngle = 60.0f;
    options.detectLines = true;
    options.minLineLength = 5.0f;
    QList<FitSegment> out;
    CurveFit(points, 0, int(points.size()) - 1, options, out);
    const FitSegment *line = nullptr;
    for (const FitSegment &piece : std::as_const(out)) {
        if (piece.type == FitSegment::Line && piece.lastIndex - piece.firstIndex >= 30)
            line = &piece;
    }
    ASSERT_NE(line, nullptr);
    EXPECT_LE(std::abs(line->firstIndex - lineStart), 2);
    EXPECT_LE(std::abs(line->lastIndex - lineEnd), 2);
    EXPECT_NEAR(line->start.y, line->end.y, 1e-3f);
    expectFitCovers(points, 0, int(points.size()) - 1, out, 0.02f);
}
