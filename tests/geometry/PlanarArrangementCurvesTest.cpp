#include "geometry/PlanarArrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using Cubic = PlanarArrangement::Cubic;

Cubic CurvesLineCubic(DPoint2 a, DPoint2 b)
{
    const DPoint2 d = b - a;
    return { a, a + d / 3.0, a + d * (2.0 / 3.0), b };
}

double CurvesDistance(const DPoint2 &p, const DPoint2 &q)
{
    return std::sqrt((p - q).LengthSquared());
}

struct ChordCase {
    const char *name;
    DPoint2 a0, a1, b0, b1;
    int crossings;
    double ta, tb; // the expected pair when there is one
};

const ChordCase kChordCases[] = {
    { "Cross", { 0, 0 }, { 10, 10 }, { 0, 10 }, { 10, 0 }, 1, 0.5, 0.5 },
    { "CrossOffCentre", { 0, 0 }, { 8, 0 }, { 2, -1 }, { 2, 3 }, 1, 0.25, 0.25 },
    { "ParallelApart", { 0, 0 }, { 10, 0 }, { 0, 1 }, { 10, 1 }, 0, 0, 0 },
    { "ParallelOverlapping", { 0, 0 }, { 10, 0 }, { 5, 0 }, { 15, 0 }, 0, 0, 0 },
    { "EndToEnd", { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 10 }, 1, 1.0, 0.0 },
    // Misses the end by 5e-10 of the chord: clamped onto it.
    { "JustPastTheEnd",
      { 0, 0 },
      { 10, 0 },
      { 10.000000005, -1 },
      { 10.000000005, 1 },
      1,
      1.0,
      0.5 },
    { "ClearlyPastTheEnd", { 0, 0 }, { 10, 0 }, { 10.001, -1 }, { 10.001, 1 }, 0, 0, 0 },
};

class ChordCrossingTest : public testing::TestWithParam<ChordCase> { };

TEST_P(ChordCrossingTest, LinesGiveExactParameters)
{
    const ChordCase &c = GetParam();
    PlanarArrangement::ParameterPairs pairs;
    PlanarArrangement::IntersectBeziers(CurvesLineCubic(c.a0, c.a1), CurvesLineCubic(c.b0, c.b1), 0,
                                        pairs);
    ASSERT_EQ(pairs.size(), c.crossings);
    if (c.crossings == 1) {
        EXPECT_NEAR(pairs[0].first, c.ta, 1e-12);
        EXPECT_NEAR(pairs[0].second, c.tb, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(All, ChordCrossingTest, testing::ValuesIn(kChordCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlanarArrangementCurvesTest, CurveCrossingsLieOnBothCurvesAndMapIntoRanges)
{
    // An S-curve from (0,0) to (30,0) with controls above and below crosses
    // the x axis once inside; the horizontal line meets it three times.
    const Cubic s { DPoint2(0, -5), DPoint2(10, 20), DPoint2(20, -20), DPoint2(30, 5) };
    const Cubic line = CurvesLineCubic(DPoint2(-1, 0), DPoint2(31, 0));
    PlanarArrangement::ParameterPairs pairs;
    PlanarArrangement::IntersectBeziers(s, line, 0, pairs);
    // Where subdivision pieces meet, one crossing may be reported twice.
    QList<DPoint2> distinct;
    for (const auto &pair : pairs) {
        const DPoint2 p = PlanarArrangement::Evaluate(s, pair.first);
        if (std::none_of(distinct.cbegin(), distinct.cend(),
                         [&](const DPoint2 &q) { return CurvesDistance(p, q) < 1e-3; }))
            distinct.append(p);
    }
    EXPECT_EQ(distinct.size(), 3);
    for (const auto &[ts, tl] : pairs) {
        EXPECT_LT(CurvesDistance(PlanarArrangement::Evaluate(s, ts),
                                 PlanarArrangement::Evaluate(line, tl)),
                  1e-4);
        EXPECT_NEAR(PlanarArrangement::Evaluate(s, ts).y, 0.0, 1e-4);
    }

    // The same search on the second half of s, reported in s's own parameters.
    Cubic head, tail;
    PlanarArrangement::Split(s, 0.5, head, tail);
    PlanarArrangement::ParameterPairs halfPairs;
    PlanarArrangement::IntersectBeziers(tail, line, 0, halfPairs, 0.5, 1.0, 0.0, 1.0);
    ASSERT_FALSE(halfPairs.isEmpty());
    for (const auto &[ts, tl] : halfPairs) {
        EXPECT_GE(ts, 0.5);
        EXPECT_LT(CurvesDistance(PlanarArrangement::Evaluate(s, ts),
                                 PlanarArrangement::Evaluate(line, tl)),
                  1e-4);
    }
}

TEST(PlanarArrangementCurvesTest, SubCurveFollowsTheCurve)
{
    const Cubic c { DPoint2(0, 0), DPoint2(3, 9), DPoint2(11, -4), DPoint2(14, 6) };
    const double ranges[][2] = { { 0.0, 1.0 }, { 0.2, 0.7 }, { 0.0, 0.3 }, { 0.9, 1.0 } };
    for (const auto &r : ranges) {
        SCOPED_TRACE(testing::Message() << r[0] << ".." << r[1]);
        const Cubic part = PlanarArrangement::SubCurve(c, r[0], r[1]);
        for (int k = 0; k <= 8; ++k) {
            const double s = k / 8.0;
            EXPECT_LT(CurvesDistance(PlanarArrangement::Evaluate(part, s),
                                     PlanarArrangement::Evaluate(c, r[0] + s * (r[1] - r[0]))),
                      1e-9);
        }
    }
}

TEST(PlanarArrangementCurvesTest, ClosestParameterFindsTheFootAndClampsAtTheEnds)
{
    const Cubic c { DPoint2(0, 0), DPoint2(5, 10), DPoint2(15, 10), DPoint2(20, 0) };
    EXPECT_EQ(PlanarArrangement::ClosestParameter(c, DPoint2(-5, -3)), 0.0);
    EXPECT_EQ(PlanarArrangement::ClosestParameter(c, DPoint2(26, -2)), 1.0);

    // Points pushed off the curve along its normal come back to their parameter.
    for (const double t : { 0.13, 0.4, 0.5, 0.77 }) {
        SCOPED_TRACE(t);
        const DPoint2 on = PlanarArrangement::Evaluate(c, t);
        const DPoint2 tangent
            = (PlanarArrangement::Evaluate(c, t + 1e-6) - PlanarArrangement::Evaluate(c, t - 1e-6))
                  .Normalized();
        const DPoint2 off = on + DPoint2(-tangent.y, tangent.x) * 0.5;
        EXPECT_NEAR(PlanarArrangement::ClosestParameter(c, off), t, 1e-6);
    }
}

TEST(PlanarArrangementCurvesTest, IsSubCurveCases)
{
    const Cubic a { DPoint2(0, 0), DPoint2(4, 8), DPoint2(12, 8), DPoint2(16, 0) };
    const Cubic reversed { a[3], a[2], a[1], a[0] };
    const Cubic piece = PlanarArrangement::SubCurve(a, 0.25, 0.6);
    const Cubic pieceReversed { piece[3], piece[2], piece[1], piece[0] };
    // Same ends as the piece but bulging the other way.
    const Cubic other { piece[0], piece[1] + DPoint2(0, -3), piece[2] + DPoint2(0, -3), piece[3] };
    // Both ends project to the same parameter of a: a point-like curve on a.
    const DPoint2 m = PlanarArrangement::Evaluate(a, 0.5);
    const Cubic dot { m, m, m, m };

    struct Case {
        const char *name;
        Cubic b;
        bool expected;
    };
    const Case cases[] = {
        { "Equal", a, true },
        { "Reversed", reversed, true },
        { "Piece", piece, true },
        { "PieceReversed", pieceReversed, true },
        { "SameEndsOtherBulge", other, false },
        { "EndsOnOneParameter", dot, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlanarArrangement::IsSubCurve(a, c.b), c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
    // The longer curve does not lie along the piece.
    EXPECT_FALSE(PlanarArrangement::IsSubCurve(piece, a));
}

TEST(PlanarArrangementCurvesTest, RandomCurvePairsAgreeWithDenseSampling)
{
    // Every reported pair is a real meeting point, and every sign change of a
    // curve's side of a line is found.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 20.0);
    int checked = 0;
    for (int round = 0; round < 40; ++round) {
        Cubic a;
        for (DPoint2 &p : a)
            p = DPoint2(coordinate(random), coordinate(random));
        const DPoint2 l0(coordinate(random), -1.0);
        const DPoint2 l1(coordinate(random), 21.0);
        const Cubic line = CurvesLineCubic(l0, l1);
        PlanarArrangement::ParameterPairs pairs;
        PlanarArrangement::IntersectBeziers(a, line, 0, pairs);
        int signChanges = 0;
        const DPoint2 d = l1 - l0;
        double previous = d.Cross(a[0] - l0);
        for (int k = 1; k <= 4000; ++k) {
            const double side = d.Cross(PlanarArrangement::Evaluate(a, k / 4000.0) - l0);
            if ((side > 0) != (previous > 0))
                ++signChanges;
            previous = side;
        }
        SCOPED_TRACE(round);
        for (const auto &[ta, tl] : pairs)
            EXPECT_LT(CurvesDistance(PlanarArrangement::Evaluate(a, ta),
                                     PlanarArrangement::Evaluate(line, tl)),
                      1e-3);
        // A crossing may be reported twice where subdivision pieces meet.
        EXPECT_GE(pairs.size(), signChanges);
        ++checked;
    }
    EXPECT_EQ(checked, 40);
}

} // namespace
