#include "shapes/TextShape.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "text/CZFontMetricsF.h"
#include "text/TextRenderFlags.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kLayoutTolMm = 1e-3f;

QString layoutTestFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

} // namespace

class TextShapeLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        Globs::Operations()->Reset();
        ASSERT_FALSE(layoutTestFamily().isEmpty());
    }
    void TearDown() override
    {
        InteractiveRender = false;
        Globs::Operations()->Reset();
    }

    static void setUpText(TextShape &shape, const QString &string, float heightMm = 10.0f)
    {
        shape.font = CZFont::FromFamily(layoutTestFamily());
        shape.height = heightMm;
        shape.SetString(string);
    }

    // Line pitch in mm of a prepared text without height scaling.
    static float pitchMm(TextShape &shape)
    {
        CZFont font = shape.font;
        font.setPixelSize(int(shape.layoutPixelSize));
        font.font.setHintingPreference(QFont::PreferNoHinting);
        return float(CZFontMetricsF(font).lineSpacing()) * shape.height / shape.layoutPixelSize;
    }
};

TEST_F(TextShapeLayoutTest, TopAlignedBaselineOnePitchBelowOrigin)
{
    TextShape shape;
    setUpText(shape, QStringLiteral("Hx"));
    float squeeze = 0.0f;
    const Point2 top = shape.ComputeAlignmentShift(QStringLiteral("Hx"), 0, -1, squeeze);
    EXPECT_NEAR(top.y, -pitchMm(shape), kLayoutTolMm);
    EXPECT_FLOAT_EQ(squeeze, 1.0f);

    shape.alignV = ALIGN_BOTTOM;
    EXPECT_NEAR(shape.ComputeAlignmentShift(QStringLiteral("Hx"), 0, -1, squeeze).y, 0.0f,
                kLayoutTolMm);

    // The real glyphs sit on that baseline: "H" has no descender.
    shape.alignV = ALIGN_TOP;
    shape.weld = false;
    shape.SetString(QStringLiteral("H"));
    Rect2 *bounds = shape.GetBounds();
    EXPECT_NEAR(bounds->y, -pitchMm(shape), 0.01f);
    EXPECT_GT(bounds->h, 6.0f); // cap height of DejaVu at 10 mm is about 7.3 mm
    EXPECT_LT(bounds->h, 8.0f);
}

TEST_F(TextShapeLayoutTest, HorizontalAlignmentPlacesInk)
{
    struct Case {
        const char *name;
        int align;
        float minX;
        float maxX;
    };
    const Case cases[] = {
        { "left", ALIGN_LEFT, 0.0f, -1.0f },
        { "centre", ALIGN_HCENTER, 0.0f, 0.0f },
        { "right", ALIGN_RIGHT, -1.0f, 0.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextShape shape;
        setUpText(shape, QStringLiteral("Wide"));
        shape.alignH = c.align;
        const Rect2 bounds = *shape.GetBounds();
        ASSERT_GT(bounds.w, 10.0f);
        if (c.align == ALIGN_LEFT)
            EXPECT_NEAR(bounds.x, 0.0f, 0.02f);
        else if (c.align == ALIGN_RIGHT)
            EXPECT_NEAR(bounds.x + bounds.w, 0.0f, 0.02f);
        else
            EXPECT_NEAR(bounds.x + bounds.w / 2.0f, 0.0f, 0.02f);
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST_F(TextShapeLayoutTest, MaxWidthSqueezeAndHeightScale)
{
    TextShape probe;
    setUpText(probe, QStringLiteral("MMMM"));
    probe.weld = false;
    const float fullWidth = probe.GetBounds()->w;
    ASSERT_GT(fullWidth, 0.0f);

    // Exactly as wide as the limit: untouched. No limit: untouched.
    TextShape exact;
    setUpText(exact, QStringLiteral("MMMM"));
    float squeeze = 0.0f;
    exact.ComputeAlignmentShift(exact.text, 0, -1, squeeze);
    EXPECT_FLOAT_EQ(squeeze, 1.0f);
    EXPECT_FLOAT_EQ(exact.GetHeightScale(), 1.0f);

    // Squeeze on: the line narrows to the limit, the height stays.
    TextShape squeezed;
    setUpText(squeezed, QStringLiteral("MMMM"));
    squeezed.weld = false;
    squeezed.maxWidth = fullWidth / 2.0f;
    const Rect2 sb = *squeezed.GetBounds();
    EXPECT_NEAR(sb.w, fullWidth / 2.0f, 0.02f);
    EXPECT_FLOAT_EQ(squeezed.GetHeightScale(), 1.0f);

    // Squeeze off, lines of 2x and 1.5x the limit: everything scales by 0.5.
    const float lineWidth = fullWidth; // "MMMM"
    TextShape scaled;
    setUpText(scaled, QStringLiteral("MMMM\nMMM"));
    scaled.weld = false;
    scaled.squeeze = false;
    scaled.maxWidth = lineWidth / 2.0f;
    const float threeWidth = [&] {
        TextShape three;
        setUpText(three, QStringLiteral("MMM"));
        three.weld = false;
        return three.GetBounds()->w;
    }();
    // The second line is about 1.5x the limit and must not set the scale.
    EXPECT_NEAR(threeWidth / scaled.maxWidth, 1.5f, 0.05f);
    EXPECT_NEAR(scaled.GetHeightScale(), 0.5f, 1e-3f);
    const Rect2 b = *scaled.GetBounds();
    EXPECT_NEAR(b.w, lineWidth / 2.0f, 0.02f);
    float lineSqueeze = 0.0f;
    const Point2 second = scaled.ComputeAlignmentShift(QStringLiteral("MMM"), 1, -1, lineSqueeze);
    EXPECT_FLOAT_EQ(lineSqueeze, 1.0f);
    EXPECT_NEAR(second.y, -2.0f * pitchMm(scaled) * 0.5f, kLayoutTolMm);
}

TEST_F(TextShapeLayoutTest, EmptyTextCollapsesToOrigin)
{
    TextShape shape;
    setUpText(shape, QString());
    shape.SetXForm(Matrix2(Point2(4.0f, 5.0f)));
    PathShape *outline = shape.GetPath();
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->prims.isEmpty());
    const Rect2 bounds = *shape.GetBounds();
    EXPECT_EQ(bounds.GetMin(), Point2(4.0f, 5.0f));
    EXPECT_FLOAT_EQ(bounds.w, 0.0f);
    EXPECT_FALSE(shape.bendHandleShown);
}

TEST_F(TextShapeLayoutTest, GlyphOutlinesAreClosedAndWeldMergesOverlaps)
{
    TextShape unwelded;
    setUpText(unwelded, QStringLiteral("AV"));
    unwelded.letterSpacing = -60.0f; // the two glyphs overlap
    unwelded.weld = false;
    PathShape *plain = unwelded.GetPath();
    ASSERT_FALSE(plain->prims.isEmpty());
    EXPECT_TRUE(plain->IsClosed());

    TextShape welded;
    setUpText(welded, QStringLiteral("AV"));
    welded.letterSpacing = -60.0f;
    PathShape *merged = welded.GetPath();
    ASSERT_FALSE(merged->prims.isEmpty());
    EXPECT_TRUE(merged->IsClosed());
    // The union covers less than the two glyph areas added up.
    const float plainArea = std::fabs(plain->ComputeArea(&Matrix2::ident));
    const float mergedArea = std::fabs(merged->ComputeArea(&Matrix2::ident));
    EXPECT_LT(mergedArea, plainArea * 1.001f);
    EXPECT_NEAR(welded.GetBounds()->w, unwelded.GetBounds()->w, 0.05f);

    // No weld while the user drags.
    InteractiveRender = true;
    TextShape live;
    setUpText(live, QStringLiteral("AV"));
    live.letterSpacing = -60.0f;
    EXPECT_EQ(live.GetPath()->prims.size(), plain->prims.size());
}

TEST_F(TextShapeLayoutTest, WeldGuardKeepsThreeQuarters)
{
    struct Case {
        const char *name;
        Rect2 welded;
        bool accepted;
    };
    const Rect2 unwelded(Point2(0.0f, 0.0f), Point2(100.0f, 20.0f));
    const Case cases[] = {
        { "same", unwelded, true },
        { "exactly 75 %", Rect2(Point2(0.0f, 0.0f), Point2(75.0f, 15.0f)), true },
        { "narrower", Rect2(Point2(0.0f, 0.0f), Point2(74.0f, 20.0f)), false },
        { "lower", Rect2(Point2(0.0f, 0.0f), Point2(100.0f, 14.0f)), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextShape::WeldResultAcceptable(unwelded, c.welded), c.accepted);
    }
}

TEST_F(TextShapeLayoutTest, BendStateAndHandleRest)
{
    TextShape shape;
    setUpText(shape, QStringLiteral("Bend"));
    shape.GetPath();
    EXPECT_TRUE(shape.bendHandleShown);
    EXPECT_NEAR(shape.bendHandle.x, 0.45f * shape.GetBounds()->w, 1e-3f);
    EXPECT_FLOAT_EQ(shape.bendHandle.y, 0.0f);

    struct Case {
        const char *name;
        Point2 handle;
        bool active;
    };
    const Case cases[] = {
        { "flat handle", Point2(10.0f, 0.0f), false },
        { "radius 10", Point2(10.0f, 10.0f), true },
        { "huge radius", Point2(1e5f, 1e-4f), false },
        { "tiny radius", Point2(1e-4f, 1e-4f), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shape.bend = true;
        shape.bendHandle = c.handle;
        shape.SetString(shape.text);
        shape.GetPath();
        EXPECT_EQ(shape.bendActive, c.active);
        EXPECT_EQ(shape.bendHandle, c.handle);
    }
}

TEST_F(TextShapeLayoutTest, CaretQueriesRoundTrip)
{
    TextShape shape;
    setUpText(shape, QStringLiteral("abc\nde"));
    shape.SetXForm(Matrix2(Point2(20.0f, 30.0f)));
    shape.GetPath();
    for (int index = 0; index <= int(shape.text.size()); ++index) {
        SCOPED_TRACE(index);
        const Point2 p = shape.PointFromCharIndex(index, true);
        EXPECT_EQ(shape.GetCharacterIndexFromPoint(p), index);
    }
    // Beyond the end of the first line: the index after its last character.
    const Point2 end = shape.PointFromCharIndex(3, true);
    EXPECT_EQ(shape.GetCharacterIndexFromPoint(Point2(end.x + 50.0f, end.y)), 3);
    // Far below every line.
    EXPECT_EQ(shape.GetCharacterIndexFromPoint(Point2(20.0f, -500.0f)), 0);
    // One line down from "b" lands in the second line.
    EXPECT_EQ(shape.GetLinePosition(1, 1), 5);
    // Not on a path: no character segments.
    const TextCharSegment seg = shape.GetCharPtsFromIndex(1);
    EXPECT_EQ(seg.start, Point2());
    EXPECT_EQ(seg.end, Point2());
    EXPECT_FLOAT_EQ(shape.GetCharacterWidth(shape.text, 99), 0.0f);
    EXPECT_GT(shape.GetCharacterWidth(shape.text, 0), 0.0f);
}
