#include "shapes/TextShape.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"

#include <QFontDatabase>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kBendTolMm = 1e-4f;

QString bendTestFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// A straight open path from `from` to `to`.
std::unique_ptr<PathShape> bendTestLine(const Point2 &from, const Point2 &to)
{
    auto path = std::make_unique<PathShape>();
    path->verts.append(VERT(from));
    path->verts.append(VERT(to));
    path->prims.append(PRIM(PRIM_LINE, 0, 1));
    return path;
}

} // namespace

class TextShapeBendTest : public testing::Test {
protected:
    void SetUp() override
    {
        Globs::Operations()->Reset();
        ASSERT_FALSE(bendTestFamily().isEmpty());
    }
    void TearDown() override { Globs::Operations()->Reset(); }

    static void setUpText(TextShape &shape, const QString &string, float heightMm)
    {
        shape.font = CZFont::FromFamily(bendTestFamily());
        shape.height = heightMm;
        shape.weld = false;
        shape.SetString(string);
    }
    // An empty outline for calling the append functions directly.
    static void startOutline(TextShape &shape)
    {
        delete shape.outline;
        shape.outline = new PathShape;
    }
};

TEST_F(TextShapeBendTest, PointToCircleMapsArcLength)
{
    struct Case {
        const char *name;
        Point2 point;
        Point2 centre;
        Point2 expected;
        float angle;
    };
    const float s = std::sin(0.5f);
    const float c = std::cos(0.5f);
    const Case cases[] = {
        // Handle (10, 10): r = (100 + 100) / 20 = 10.
        { "baselineBelowCentre",
          { 5.0f, 0.0f },
          { 0.0f, 10.0f },
          { 10.0f * s, 10.0f - 10.0f * c },
          -0.5f },
        { "baselineAboveCentre",
          { 5.0f, 0.0f },
          { 0.0f, -10.0f },
          { 10.0f * s, -10.0f + 10.0f * c },
          0.5f },
        // Nearer the centre: same angle, smaller radius.
        { "insideBaseline",
          { 5.0f, 4.0f },
          { 0.0f, 10.0f },
          { 6.0f * s, 10.0f - 6.0f * c },
          -0.5f },
        { "origin", { 0.0f, 0.0f }, { 0.0f, 10.0f }, { 0.0f, 0.0f }, 0.0f },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Point2 out;
        const float angle = TextShape::PointToCircle(k.point, k.centre, 10.0f, out);
        EXPECT_NEAR(out.x, k.expected.x, kBendTolMm);
        EXPECT_NEAR(out.y, k.expected.y, kBendTolMm);
        EXPECT_NEAR(angle, k.angle, kBendTolMm);
    }
}

// Every straight segment becomes one Bézier; its handles lie 5/12 of the
// segment from each end, stretched by the radius ratio along the arc.
TEST_F(TextShapeBendTest, DistortTurnsSegmentsIntoBeziers)
{
    struct Case {
        const char *name;
        Point2 from;
        Point2 to;
        float handleMm; // expected length of both handles
    };
    const Case cases[] = {
        { "onBaseline", { 0.0f, 0.0f }, { 6.0f, 0.0f }, 2.5f },
        // Radius 8 of 10: handles shrink to 0.8.
        { "insideRightward", { 0.0f, 2.0f }, { 6.0f, 2.0f }, 2.0f },
        { "insideLeftward", { 6.0f, 2.0f }, { 0.0f, 2.0f }, 2.0f },
        // No x change: no stretching.
        { "vertical", { 1.0f, 0.0f }, { 1.0f, 6.0f }, 2.5f },
    };
    const Point2 centre(0.0f, 10.0f);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        TextShape shape;
        startOutline(shape);
        QPainterPath path;
        path.moveTo(k.from.x, k.from.y);
        path.lineTo(k.to.x, k.to.y);
        shape.AppendPainterPathToBentTextShape(path, Point2(1.0f, 1.0f), Matrix2::ident, 0.0f,
                                               centre);
        ASSERT_EQ(shape.outline->prims.size(), 1);
        ASSERT_EQ(shape.outline->verts.size(), 2);
        EXPECT_EQ(shape.outline->prims.at(0).T, PRIM_BEZIER);
        const VERT &a = shape.outline->verts.at(0);
        const VERT &b = shape.outline->verts.at(1);
        EXPECT_NEAR((a.Out() - a.Pos()).Length(), k.handleMm, 1e-3f);
        EXPECT_NEAR((b.In() - b.Pos()).Length(), k.handleMm, 1e-3f);
        // The end points lie on the circle at their own radius.
        EXPECT_NEAR((a.Pos() - centre).Length(), std::fabs(k.from.y - centre.y), 1e-3f);
        EXPECT_NEAR((b.Pos() - centre).Length(), std::fabs(k.to.y - centre.y), 1e-3f);
    }
}

TEST_F(TextShapeBendTest, DistortStrokePathClosesSubpathsAndKeepsCurves)
{
    // A closed square and, separately, one open Bézier stroke.
    PathShape glyph;
    const Point2 square[] = { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } };
    for (const Point2 &p : square)
        glyph.verts.append(VERT(p));
    glyph.verts.append(VERT(Point2(0, 0)));
    for (int i = 0; i < 4; ++i)
        glyph.prims.append(PRIM(PRIM_LINE, i, i + 1));
    glyph.verts.append(VERT(Point2(4, 0)));
    glyph.verts.append(VERT(Point2(6, 0), Point2(1, 0), Point2(5, 1)));
    glyph.verts[5].SetOut(Point2(4, 1));
    glyph.prims.append(PRIM(PRIM_BEZIER, 5, 6));

    TextShape shape;
    startOutline(shape);
    shape.AppendSHXPathToBentTextShape(&glyph, Point2(1.0f, 1.0f), Matrix2::ident, 0.0f,
                                       Point2(0.0f, 20.0f));
    // The square closes onto its first vertex (4 vertices, 4 Béziers); the
    // stroke stays open (2 vertices, 1 Bézier).
    EXPECT_EQ(shape.outline->verts.size(), 6);
    EXPECT_EQ(shape.outline->prims.size(), 5);
    EXPECT_EQ(shape.outline->prims.at(3).p1, 0);
    for (const PRIM &prim : std::as_const(shape.outline->prims))
        EXPECT_EQ(prim.T, PRIM_BEZIER);
    // The curve's handle keeps its length, turned by the local rotation.
    const VERT &strokeStart = shape.outline->verts.at(4);
    EXPECT_NEAR((strokeStart.Out() - strokeStart.Pos()).Length(), 1.0f, 1e-4f);
}

// Bent glyphs stay on their ring, and distort on or off start the line on
// the same side of the origin as the straight layout.
TEST_F(TextShapeBendTest, BentTextFollowsTheArc)
{
    const float r = 40.0f;
    for (const bool distort : { true, false }) {
        SCOPED_TRACE(distort ? "distort" : "upright");
        TextShape shape;
        setUpText(shape, QStringLiteral("HHH"), 5.0f);
        shape.alignV = ALIGN_BOTTOM;
        shape.bend = true;
        shape.bendDistort = distort;
        shape.bendHandle = Point2(r, r); // r = 40, centre (0, 40)
        PathShape *outline = shape.GetPath();
        ASSERT_TRUE(shape.bendActive);
        ASSERT_FALSE(outline->verts.isEmpty());
        float minX = 1e9f;
        for (const VERT &v : std::as_const(outline->verts)) {
            const float d = (v.Pos() - Point2(0.0f, r)).Length();
            EXPECT_GT(d, r - 5.0f);
            EXPECT_LT(d, r + 0.5f);
            minX = std::min(minX, v.vx);
        }
        // Left aligned: the first glyph starts just right of the origin.
        EXPECT_GT(minX, -0.5f);
        EXPECT_LT(minX, 2.0f);
    }
}

class TextShapeAlongPathTest : public TextShapeBendTest {
protected:
    void follow(TextShape &shape, PathShape *path)
    {
        shape.pathShape = path;
        shape.MarkShapeDirty();
        shape.GetPath();
    }
};

TEST_F(TextShapeAlongPathTest, SqueezedLineIsCentredByItsSqueezedWidth)
{
    auto path = bendTestLine(Point2(0, 0), Point2(100, 0));
    TextShape shape;
    setUpText(shape, QStringLiteral("HHHH"), 30.0f); // about 90 mm wide
    shape.alignH = ALIGN_HCENTER;
    shape.alignV = ALIGN_BOTTOM;
    shape.maxWidth = 40.0f;
    follow(shape, path.get());
    ASSERT_EQ(shape.charSegments.size(), 4);
    // Squeezed to 40 mm from 30 to 70: each H is 10 mm wide.
    const float expected[] = { 35.0f, 45.0f, 55.0f, 65.0f };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shape.charSegments.at(i).start.x, expected[i], 1e-2f);
        EXPECT_NEAR(shape.charSegments.at(i).start.y, 0.0f, 1e-4f);
        // Segments rise one height above the baseline.
        EXPECT_NEAR(shape.charSegments.at(i).end.y, 30.0f, 1e-3f);
    }
}

TEST_F(TextShapeAlongPathTest, TextLongerThanPathDropsTheRest)
{
    auto path = bendTestLine(Point2(0, 0), Point2(20, 0));
    TextShape shape;
    setUpText(shape, QStringLiteral("HHHHHHHH"), 10.0f); // about 60 mm
    follow(shape, path.get());
    EXPECT_GT(shape.charSegments.size(), 0);
    EXPECT_LT(shape.charSegments.size(), 8);
    for (const TextCharSegment &seg : std::as_const(shape.charSegments))
        EXPECT_LE(seg.start.x, 20.0f);
    EXPECT_LT((shape.GetBounds()->x + shape.GetBounds()->w), 25.0f);
}

TEST_F(TextShapeAlongPathTest, RightToLeftPlacesLastCharacterFirst)
{
    auto path = bendTestLine(Point2(0, 0), Point2(200, 0));
    TextShape forward;
    setUpText(forward, QStringLiteral("iW"), 10.0f);
    follow(forward, path.get());
    TextShape reversed;
    setUpText(reversed, QStringLiteral("iW"), 10.0f);
    reversed.rightToLeft = true;
    follow(reversed, path.get());
    ASSERT_EQ(forward.charSegments.size(), 2);
    ASSERT_EQ(reversed.charSegments.size(), 2);
    // The wide W comes first: its centre lies further along than the narrow i's.
    EXPECT_GT(reversed.charSegments.at(0).start.x, forward.charSegments.at(0).start.x);
}

TEST_F(TextShapeAlongPathTest, EmptyTextIsOneSegment)
{
    auto path = bendTestLine(Point2(0, 0), Point2(100, 0));
    TextShape shape;
    setUpText(shape, QString(), 10.0f);
    shape.alignH = ALIGN_HCENTER;
    shape.alignV = ALIGN_BOTTOM;
    follow(shape, path.get());
    EXPECT_TRUE(shape.outline->prims.isEmpty());
    ASSERT_EQ(shape.charSegments.size(), 1);
    EXPECT_NEAR(shape.charSegments.first().start.x, 50.0f, 1e-3f);
    const TextCharSegment seg = shape.GetCharPtsFromIndex(0);
    EXPECT_EQ(seg.start, shape.charSegments.first().start);
}

TEST_F(TextShapeAlongPathTest, CaretIndexFollowsTheReadingDirection)
{
    auto path = bendTestLine(Point2(0, 0), Point2(100, 0));
    TextShape shape;
    setUpText(shape, QStringLiteral("abc"), 10.0f);
    shape.alignV = ALIGN_BOTTOM;
    follow(shape, path.get());
    ASSERT_EQ(shape.charSegments.size(), 3);
    const Point2 last = shape.charSegments.at(2).start;
    const Point2 first = shape.charSegments.at(0).start;
    // Above and below the baseline alike.
    for (const float dy : { -3.0f, 3.0f }) {
        SCOPED_TRACE(dy);
        EXPECT_EQ(shape.GetCharacterIndexFromPoint(Point2(last.x + 30.0f, dy)), 3);
        EXPECT_EQ(shape.GetCharacterIndexFromPoint(Point2(first.x - 30.0f, dy)), 0);
        EXPECT_EQ(shape.GetCharacterIndexFromPoint(Point2(first.x + 0.5f, dy)), 1);
    }
}
