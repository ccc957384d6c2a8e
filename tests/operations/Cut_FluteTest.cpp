#include "operations/Cut_Flute.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Cut_Flute::FLUTE Ramp(int shape, int lengthType, float percent, float length)
{
    Cut_Flute::FLUTE r;
    r.shape = shape;
    r.lengthType = lengthType;
    r.percent = percent;
    r.length = length;
    return r;
}

} // namespace

TEST(CutFluteTest, DepthProfiles)
{
    const double D = 2.0;
    const struct {
        const char *name;
        double length;
        Cut_Flute::FLUTE entry;
        Cut_Flute::FLUTE exit;
        QList<DPoint2> expected;
    } cases[] = {
        { "linear quarters",
          100,
          Ramp(1, 0, 25, 25.4f),
          Ramp(1, 0, 25, 25.4f),
          { { 0, 0 }, { 25, D }, { 75, D }, { 100, 0 } } },
        { "fixed entry, percent exit",
          100,
          Ramp(1, 1, 25, 25.4f),
          Ramp(1, 0, 50, 25.4f),
          { { 0, 0 }, { 25.4, D }, { 100 - 37.3, D }, { 100, 0 } } },
        { "fixed exit, percent entry",
          100,
          Ramp(1, 0, 25, 25.4f),
          Ramp(1, 1, 25, 10),
          { { 0, 0 }, { 22.5, D }, { 90, D }, { 100, 0 } } },
        { "ramps longer than the path",
          10,
          Ramp(1, 1, 25, 10),
          Ramp(1, 1, 25, 10),
          { { 0, 0 }, { 10 * 10 / 20.001, D }, { 10 - 10 * 10 / 20.001, D }, { 10, 0 } } },
        { "vertical ends",
          40,
          Ramp(0, 0, 25, 1),
          Ramp(0, 1, 25, 5),
          { { 0, 0 }, { 0, D }, { 40, D }, { 40, 0 } } },
        { "no length", 0, Ramp(3, 0, 25, 1), Ramp(3, 0, 25, 1), { { 0, 0 }, { 0, 0 } } },
        // A fixed exit longer than the path leaves the entry no length, not a negative one.
        { "exit beyond the path",
          10,
          Ramp(1, 0, 50, 1),
          Ramp(1, 1, 25, 30),
          { { 0, 0 }, { 0, D }, { 10 - 30 * 10 / 30.001, D }, { 10, 0 } } },
    };
    int ran = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<DPoint2> out { { 9, 9 } };
        Cut_Flute::GenerateFluteDepthProfile(c.length, float(D), c.entry, c.exit, out);
        ASSERT_EQ(out.size(), c.expected.size());
        for (qsizetype i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-4) << i;
            EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-6) << i;
        }
        ++ran;
    }
    EXPECT_EQ(ran, 7);

    // Curved ramps: about two segments per millimetre.
    for (const auto &[length, points] :
         { std::pair { 2.0f, 5 }, std::pair { 0.75f, 3 }, std::pair { 0.5f, 2 } }) {
        QList<DPoint2> out;
        Cut_Flute::GenerateFluteDepthProfile(100, 1.0f, Ramp(3, 1, 0, length), Ramp(1, 1, 0, 1),
                                             out);
        EXPECT_EQ(out.size() - 2, points) << length;
    }
}

TEST(CutFluteTest, RampShapes)
{
    for (int shape = 2; shape <= 5; ++shape) {
        EXPECT_NEAR(Cut_Flute::RampDepthAt(Ramp(shape, 0, 0, 0), 0.0), 0.0, 1e-7) << shape;
        EXPECT_NEAR(Cut_Flute::RampDepthAt(Ramp(shape, 0, 0, 0), 1.0), 1.0, 1e-6) << shape;
    }
    EXPECT_NEAR(Cut_Flute::RampDepthAt(Ramp(4, 0, 0, 0), 0.5), 0.5, 1e-7);
    EXPECT_EQ(Cut_Flute::RampDepthAt(Ramp(0, 0, 0, 0), 0.00009), 0.0f);
    EXPECT_EQ(Cut_Flute::RampDepthAt(Ramp(0, 0, 0, 0), 0.0001), 1.0f);
    EXPECT_NEAR(Cut_Flute::RampSlopeAt(Ramp(1, 0, 0, 0), 0.5), 1.0, 1e-3);
}

TEST(CutFluteTest, PreviewPointFunctions)
{
    cncToolDef endMill;
    endMill.diameterMm = 6;
    const auto widthMap = Cut_Flute::WidthPreviewMap(endMill, 1.0);
    const DPoint2 w = widthMap(DPoint2(10, 2));
    EXPECT_NEAR(w.x, 13, 1e-9);
    EXPECT_NEAR(w.y, 3, 1e-9);
    const auto widthShape = Cut_Flute::WidthPreviewShape();
    EXPECT_NEAR(widthShape(13, 3, 0, -1).x, 10, 1e-9);
    EXPECT_NEAR(widthShape(13, 3, 0, -1).y, 0, 1e-9);
    EXPECT_NEAR(widthShape(13, 3, 1, -1).x, 13, 1e-9);
    EXPECT_NEAR(widthShape(13, 3, 1, -1).y, 3, 1e-9);

    const DPoint2 d = Cut_Flute::DepthPreviewMap(endMill, 1.0)(DPoint2(10, 2));
    EXPECT_NEAR(d.x, 13, 1e-9);
    EXPECT_NEAR(d.y, 2, 1e-9);
    const DPoint2 flank = Cut_Flute::DepthPreviewShape(endMill, 1.0)(13, 2, 0.5, +1);
    EXPECT_NEAR(flank.x, 16, 1e-6);
    EXPECT_NEAR(flank.y, 1, 1e-9);

    // A 100 mm flute 2 mm deep seen from the side reaches 2 mm in the middle
    // and spans one tool radius past each end.
    QList<DPoint2> profile;
    Cut_Flute::GenerateFluteDepthProfile(100, 2.0f, Ramp(1, 0, 25, 0), Ramp(1, 0, 25, 0), profile);
    QList<DPoint2> depth;
    Cut_Flute::GenerateFluteDepthPreview(endMill, profile, depth, 4.0, 4.0);
    ASSERT_FALSE(depth.isEmpty());
    double deepest = 0;
    for (const DPoint2 &p : depth)
        deepest = std::max(deepest, p.y);
    EXPECT_NEAR(deepest, 2.0, 1e-6);
    EXPECT_NEAR(depth.first().x, -3.0, 0.3);
    EXPECT_NEAR(depth.last().x, 103.0, 0.3);

    QList<DPoint2> untouched { { 1, 1 } };
    Cut_Flute::GenerateFluteWidthPreview(endMill, {}, untouched, 1, 1);
    EXPECT_EQ(untouched.size(), 1);
    QList<DPoint2> single;
    Cut_Flute::GenerateFluteWidthPreview(endMill, { DPoint2(0, 1) }, single, 1, 1);
    EXPECT_TRUE(single.isEmpty());

    // Both points at depth 0 still sweep ten steps of the outline.
    QList<DPoint2> columns;
    for (int i = 0; i < 20; ++i)
        columns.append(DPoint2(i, -1));
    int calls = 0;
    Cut_Flute::InsertPreviewSegment(
        DPoint2(5, 0), DPoint2(6, 0), columns,
        [&calls](double x, double y, double, int side) {
            ++calls;
            return DPoint2(x + side, y);
        },
        4.0);
    EXPECT_EQ(calls, 20);
}

// The preview envelope equals raising the columns segment by segment, step
// by step, through InsertPreviewSegment, bit for bit.
TEST(CutFluteTest, PreviewEqualsSegmentBySegmentRaising)
{
    struct Case {
        const char *name;
        cncToolDef::TYPE type;
        float diameter;
        float angle;
        float radius;
    };
    const Case cases[] = { { "end", cncToolDef::EndMill, 6.0f, 0.0f, 1.0f },
                           { "ball", cncToolDef::BallMill, 6.0f, 0.0f, 0.0f },
                           { "vbit", cncToolDef::VBit, 12.7f, 60.0f, 0.0f },
                           { "taperedBall", cncToolDef::TaperedBallMill, 6.0f, 20.0f, 0.5f } };
    int compared = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool;
        tool.type = c.type;
        tool.diameterMm = c.diameter;
        tool.includedAngleDegrees = c.angle;
        tool.radiusMm = c.radius;
        tool.lengthMm = 20.0f;
        QList<DPoint2> profile;
        Cut_Flute::GenerateFluteDepthProfile(30.0, 3.0f, Ramp(3, 0, 20, 0), Ramp(1, 1, 0, 10),
                                             profile);
        const double s = 20.0;
        for (int kind = 0; kind < 2; ++kind) {
            const double v = kind == 0 ? 3.0 : 5.0;
            const Cut_Flute::PointMap map = kind == 0 ? Cut_Flute::WidthPreviewMap(tool, s)
                                                      : Cut_Flute::DepthPreviewMap(tool, s);
            const Cut_Flute::ToolShape shape = kind == 0 ? Cut_Flute::WidthPreviewShape()
                                                         : Cut_Flute::DepthPreviewShape(tool, s);
            QList<DPoint2> preview;
            Cut_Flute::GenerateFlutePreview(tool, profile, preview, map, shape, s, v);

            const float r = tool.GetToolRadiusMm();
            QList<DPoint2> columns;
            const int n = int(std::trunc((2.0 * r + (profile.last().x - profile.first().x)) * s));
            for (int i = 0; i < n; ++i)
                columns.append(DPoint2(i, -1.0));
            for (qsizetype i = 0; i + 1 < profile.size(); ++i) {
                const DPoint2 &p = profile.at(i);
                const DPoint2 &q = profile.at(i + 1);
                if (p.y == q.y) {
                    Cut_Flute::InsertPreviewSegment(map(p), map(q), columns, shape, v);
                    continue;
                }
                double k = std::trunc(
                    std::sqrt(std::pow((q.x - p.x) * s, 2) + std::pow((q.y - p.y) * v, 2)));
                const int pieces = k >= 2.0 ? int(k) : 1;
                for (int j = 0; j < pieces; ++j) {
                    Cut_Flute::InsertPreviewSegment(map(p + (q - p) * (double(j) / pieces)),
                                                    map(p + (q - p) * (double(j + 1) / pieces)),
                                                    columns, shape, v);
                }
            }
            QList<DPoint2> expected;
            for (const DPoint2 &column : std::as_const(columns)) {
                if (column.y >= 0.0)
                    expected.append(DPoint2(column.x / s - r, column.y / s));
            }
            // The width and depth previews' own route gives the same columns.
            QList<DPoint2> direct;
            if (kind == 0)
                Cut_Flute::GenerateFluteWidthPreview(tool, profile, direct, s, v);
            else
                Cut_Flute::GenerateFluteDepthPreview(tool, profile, direct, s, v);
            ASSERT_EQ(preview.size(), expected.size());
            ASSERT_EQ(direct.size(), expected.size());
            for (qsizetype i = 0; i < preview.size(); ++i) {
                ASSERT_EQ(preview[i].x, expected[i].x) << i;
                ASSERT_EQ(preview[i].y, expected[i].y) << i;
                ASSERT_EQ(direct[i].x, expected[i].x) << i;
                ASSERT_EQ(direct[i].y, expected[i].y) << i;
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 8);
}
