#include "DxfKit.h"

#include "../../support/CapturedLog.h"

#include "shapes/EllipseShape.h"
#include "shapes/TextShape.h"
#include "text/CZFontMetrics.h"

#include <gtest/gtest.h>

#include <cmath>

using DxfKit::DxfFixture;
using DxfKit::DxfText;

namespace {

using DXFReaderTest = DxfFixture;

DxfText line(double x1, double y1, double x2, double y2)
{
    DxfText d;
    d(0, "LINE")(8, "0")(10, x1)(20, y1)(30, 0.0)(11, x2)(21, y2)(31, 0.0);
    return d;
}

QByteArray dashedLineFile(const char *lineTypeReference)
{
    DxfText d;
    d.Section("TABLES")(0, "TABLE")(2, "LTYPE")(70, 1);
    d(0, "LTYPE")(2, "DASHED")(70, 0)(3, "__ __")(72, 65)(73, 2)(40, 0.75)(49, 0.5)(49, -0.25);
    d(0, "ENDTAB").End();
    d.Section("ENTITIES")(0, "LINE")(6, lineTypeReference)(10, 0.0)(20, 0.0)(11, 10.0)(21, 0.0);
    d.End()(0, "EOF");
    return d.Bytes();
}

TEST_F(DXFReaderTest, LineEndsOfEveryKindReadTheSame)
{
    QByteArray lf = line(1, 2, 30, 40).Entities();
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    QByteArray cr = lf;
    cr.replace("\n", "\r");
    QByteArray lfcr = lf;
    lfcr.replace("\n", "\n\r");
    QByteArray blanks = lf;
    blanks.replace("\n", "\n  "); // blanks before codes and values
    for (const QByteArray &data : { lf, crlf, cr, lfcr, blanks }) {
        auto group = import(data);
        ASSERT_TRUE(group);
        const QList<Shape *> shapes = leaves(group.get());
        ASSERT_EQ(shapes.size(), 1);
        auto *path = shapes[0]->GetPath();
        ASSERT_EQ(path->verts.size(), 2);
        EXPECT_EQ(path->verts[0].Pos(), Point2(1, 2));
        EXPECT_EQ(path->verts[1].Pos(), Point2(30, 40));
    }
}

TEST_F(DXFReaderTest, NoEntitiesOrNothingUsableGivesNull)
{
    EXPECT_FALSE(import(QByteArray()));
    EXPECT_FALSE(import("not a drawing at all"));
    DxfText points;
    points(0, "POINT")(10, 1.0)(20, 1.0)(0, "HATCH")(10, 1.0);
    EXPECT_FALSE(import(points.Entities()));
    EXPECT_FALSE(import(line(0, 0, 0.00005, 0).Entities())); // shorter than 1e-4
}

TEST_F(DXFReaderTest, DashedLineRunsOfTheLineType)
{
    for (const char *reference : { "DASHED", "dashed" }) {
        SCOPED_TRACE(reference);
        auto group = import(dashedLineFile(reference));
        ASSERT_TRUE(group);
        auto *path = leaves(group.get()).first()->GetPath();
        ASSERT_EQ(path->prims.size(), 14);
        EXPECT_NEAR(path->verts[path->prims[0].p0].vx, 0.0f, 1e-5);
        EXPECT_NEAR(path->verts[path->prims[0].p1].vx, 0.5f, 1e-5);
        EXPECT_NEAR(path->verts[path->prims.last().p0].vx, 9.75f, 1e-4);
        EXPECT_NEAR(path->verts[path->prims.last().p1].vx, 10.0f, 1e-5);
    }
}

TEST_F(DXFReaderTest, BulgeArcs)
{
    struct Case {
        const char *name;
        double bulge;
        double extrusion;
        double endX;
        double expectedMiddleY; // the arc's point half way
    };
    const Case cases[] = {
        { "bulge 1 runs below the axis", 1.0, 1.0, 10.0, -5.0 },
        { "bulge -1 runs above", -1.0, 1.0, 10.0, 5.0 },
        { "extrusion -1 mirrors and stays below", 1.0, -1.0, 10.0, -5.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *entity : { "LWPOLYLINE", "POLYLINE" }) {
            SCOPED_TRACE(entity);
            DxfText d;
            if (QByteArray(entity) == "LWPOLYLINE") {
                d(0, "LWPOLYLINE")(8, "0")(90, 2)(70, 0)(230, c.extrusion)(10, 0.0)(20, 0.0)(
                    42, c.bulge)(10, c.endX)(20, 0.0);
            } else {
                d(0, "POLYLINE")(8, "0")(66, 1)(70, 0)(230, c.extrusion);
                d(0, "VERTEX")(10, 0.0)(20, 0.0)(42, c.bulge)(0, "VERTEX")(10, c.endX)(20, 0.0)(
                    0, "SEQEND");
            }
            auto group = import(d.Entities());
            ASSERT_TRUE(group);
            Shape *shape = leaves(group.get()).first();
            const QList<Point2> points = DxfKit::WorldPoints(shape);
            float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
            for (const Point2 &p : points) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                // Every point on the circle of radius 5 around the chord's middle.
                const float cx = c.extrusion < 0 ? -5.0f : 5.0f;
                EXPECT_NEAR(std::hypot(p.x - cx, p.y), 5.0, 2e-3);
            }
            if (c.expectedMiddleY < 0) {
                EXPECT_NEAR(minY, -5.0f, 1e-3);
                EXPECT_NEAR(maxY, 0.0f, 1e-3);
            } else {
                EXPECT_NEAR(maxY, 5.0f, 1e-3);
                EXPECT_NEAR(minY, 0.0f, 1e-3);
            }
            EXPECT_NEAR(maxX - minX, 10.0f, 1e-3);
        }
    }
}

TEST_F(DXFReaderTest, RepeatedFirstPointClosesAnOpenPolyline)
{
    DxfText d;
    d(0, "LWPOLYLINE")(8, "0")(90, 5)(70, 0);
    for (const auto &[x, y] : { std::pair(0, 0), { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } })
        d(10, double(x))(20, double(y));
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    auto *path = leaves(group.get()).first()->GetPath();
    EXPECT_EQ(path->verts.size(), 4);
    EXPECT_EQ(path->prims.size(), 4);
    EXPECT_TRUE(path->IsClosed());
}

TEST_F(DXFReaderTest, PolyfaceEdgesAndBrokenFaces)
{
    DxfText d;
    d(0, "POLYLINE")(8, "0")(66, 1)(70, 64);
    for (const auto &[x, y] : { std::pair(0, 0), { 10, 0 }, { 10, 10 }, { 0, 10 } })
        d(0, "VERTEX")(10, double(x))(20, double(y))(70, 192);
    d(0, "VERTEX")(10, 0.0)(20, 0.0)(70, 128)(71, 1)(72, 2)(73, 3)(74, -4);
    // A face naming a vertex that was never read, and one repeating a code.
    d(0, "VERTEX")(10, 0.0)(20, 0.0)(70, 128)(71, 1)(72, 1000000)(73, 3);
    d(0, "VERTEX")(10, 0.0)(20, 0.0)(70, 128)(71, 2)(71, 3)(71, 4)(71, 1)(71, 2)(72, 3);
    d(0, "SEQEND");
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    auto *path = leaves(group.get()).first()->GetPath();
    for (const PRIM &prim : std::as_const(path->prims)) {
        ASSERT_GE(prim.p0, 0);
        ASSERT_LT(prim.p0, path->verts.size());
        ASSERT_GE(prim.p1, 0);
        ASSERT_LT(prim.p1, path->verts.size());
    }
    // 1→2, 2→3, 3→4 of the first face; the second face keeps only 3→1;
    // the third (a repeated 71 keeps its last value) is the edge 2→3.
    EXPECT_EQ(path->prims.size(), 3 + 1 + 1);
}

TEST_F(DXFReaderTest, InsertedBlockIsPlacedMovedAndTurned)
{
    DxfText d;
    d.Section("BLOCKS")(0, "BLOCK")(2, "B")(70, 0)(10, 10.0)(20, 5.0);
    d(0, "LINE")(8, "0")(10, 10.0)(20, 5.0)(11, 20.0)(21, 5.0);
    d(0, "ENDBLK").End();
    d.Section("ENTITIES")(0, "INSERT")(2, "B")(10, 100.0)(20, 100.0)(50, 90.0).End()(0, "EOF");
    auto group = import(d.Bytes());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 1);
    const QList<Point2> points = DxfKit::WorldPoints(shapes[0]);
    ASSERT_EQ(points.size(), 2);
    EXPECT_NEAR(points[0].x, 100.0f, 1e-4);
    EXPECT_NEAR(points[0].y, 100.0f, 1e-4);
    EXPECT_NEAR(points[1].x, 100.0f, 1e-4);
    EXPECT_NEAR(points[1].y, 110.0f, 1e-4);
}

TEST_F(DXFReaderTest, NestedAndCircularBlocks)
{
    DxfText d;
    d.Section("BLOCKS");
    d(0, "BLOCK")(2, "A")(10, 0.0)(20, 0.0)(0, "INSERT")(2, "B")(10, 1.0)(20, 0.0)(0, "ENDBLK");
    d(0, "BLOCK")(2, "B")(10, 0.0)(20, 0.0)(0, "INSERT")(2, "C")(10, 0.0)(20, 1.0)(0, "ENDBLK");
    d(0, "BLOCK")(2, "C")(10, 0.0)(20, 0.0);
    d(0, "LINE")(10, 0.0)(20, 0.0)(11, 1.0)(21, 0.0)(0, "ENDBLK");
    d(0, "BLOCK")(2, "SELF")(10, 0.0)(20, 0.0)(0, "LINE")(10, 0.0)(20, 0.0)(11, 0.0)(21, 1.0);
    d(0, "INSERT")(2, "SELF")(10, 5.0)(20, 5.0)(0, "ENDBLK");
    d.End();
    d.Section("ENTITIES")(0, "INSERT")(2, "A")(10, 10.0)(20, 10.0);
    d(0, "INSERT")(2, "SELF")(10, 50.0)(20, 50.0)(0, "INSERT")(2, "NOWHERE")(10, 0.0)(20, 0.0);
    d.End()(0, "EOF");
    CapturedLog log;
    auto group = import(d.Bytes());
    ASSERT_TRUE(group);
    EXPECT_EQ(log.countStartingWith(QStringLiteral(
                  "Not all block insert references could be fixed - possible circular?")),
              1);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 2); // A's line through B and C, and SELF's own line
    const QList<Point2> nested = DxfKit::WorldPoints(shapes[0]);
    EXPECT_NEAR(nested[0].x, 11.0f, 1e-4); // 10 + 1 (B in A) + 0 (C in B)
    EXPECT_NEAR(nested[0].y, 11.0f, 1e-4);
    for (Shape *shape : shapes)
        EXPECT_FALSE(shape->GetPath()->prims.isEmpty()); // no placeholder left
}

TEST_F(DXFReaderTest, LayerColoursAndVisibility)
{
    DxfText d;
    d.Section("TABLES")(0, "TABLE")(2, "LAYER");
    d(0, "LAYER")(2, "OFF")(70, 0)(62, -7);
    d(0, "LAYER")(2, "RED")(70, 0)(62, 1);
    d(0, "LAYER")(2, "TRUE")(70, 0)(62, 5)(420, 0x00FF01);
    d(0, "ENDTAB").End();
    d.Section("ENTITIES");
    d(0, "LINE")(8, "OFF")(10, 0.0)(20, 0.0)(11, 1.0)(21, 0.0);
    d(0, "LINE")(8, "RED")(10, 0.0)(20, 1.0)(11, 1.0)(21, 1.0);
    d(0, "LINE")(8, "TRUE")(10, 0.0)(20, 2.0)(11, 1.0)(21, 2.0);
    d(0, "LINE")(8, "RED")(62, 256)(10, 0.0)(20, 3.0)(11, 1.0)(21, 3.0);
    d(0, "LINE")(8, "RED")(60, 1)(10, 0.0)(20, 4.0)(11, 1.0)(21, 4.0);
    d.End()(0, "EOF");
    auto group = import(d.Bytes());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 3); // the off layer and the invisible entity draw nothing
    EXPECT_EQ(layerIndexOf(shapes[0]), 2); // red
    EXPECT_EQ(layerIndexOf(shapes[1]), 3); // the true colour (0, 255, 1): green
    EXPECT_EQ(layerIndexOf(shapes[2]), 2); // by layer
}

TEST_F(DXFReaderTest, TwoFileColoursNearOnePaletteColourGetTwoLayers)
{
    DxfText d;
    d(0, "LINE")(62, 1)(10, 0.0)(20, 0.0)(11, 1.0)(21, 0.0); // (255, 0, 0)
    d(0, "LINE")(62, 12)(10, 0.0)(20, 1.0)(11, 1.0)(21, 1.0); // (189, 0, 0)
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_NE(layerIndexOf(shapes[0]), layerIndexOf(shapes[1]));
    EXPECT_GE(layerIndexOf(shapes[0]), 0);
    EXPECT_GE(layerIndexOf(shapes[1]), 0);
}

TEST_F(DXFReaderTest, UnitsAndExtents)
{
    struct Case {
        const char *name;
        bool autoDetect;
        int insUnits;
        int preferenceUnits;
        double scale;
    };
    const Case cases[] = {
        { "inches", true, 1, 0, 25.4 },
        { "millimetres over a preference of inches", true, 4, 4, 1.0 },
        { "micron", true, 13, 0, 0.001 },
        { "unitless keeps the preference", true, 0, 1, 10.0 },
        { "detection off", false, 1, 0, 1.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().DXFAutoDetectUnits = c.autoDetect;
        prefs().DXFUnits = c.preferenceUnits;
        DxfText d;
        d.Section("HEADER")(9, "$INSUNITS")(70, c.insUnits)(9, "$EXTMIN")(10, 100.0)(20, 50.0);
        d(9, "$EXTMAX")(10, 300.0)(20, 150.0).End();
        d.Section("ENTITIES")(0, "LINE")(10, 110.0)(20, 60.0)(11, 200.0)(21, 60.0).End()(0, "EOF");
        auto group = import(d.Bytes());
        ASSERT_TRUE(group);
        const QList<Point2> points = DxfKit::WorldPoints(leaves(group.get()).first());
        EXPECT_NEAR(points[0].x, 10.0 * c.scale, 1e-4 * c.scale);
        EXPECT_NEAR(points[0].y, 10.0 * c.scale, 1e-4 * c.scale);
        EXPECT_NEAR(points[1].x, 100.0 * c.scale, 1e-3 * c.scale);
    }
}

TEST_F(DXFReaderTest, CirclesArcsAndEllipses)
{
    DxfText d;
    d(0, "CIRCLE")(10, 10.0)(20, 0.0)(40, 2.0)(230, -1.0);
    d(0, "ARC")(10, 0.0)(20, 0.0)(40, 3.0)(50, 0.0)(51, 90.0);
    d(0, "ARC")(10, 0.0)(20, 0.0)(40, 3.0)(50, 45.0)(51, 45.0); // no sweep: nothing
    d(0, "ELLIPSE")(10, 0.0)(20, 0.0)(11, 0.0)(21, 5.0)(40, 0.5)(41, 0.0)(42, 6.283185307179586);
    d(0, "ELLIPSE")(10, 0.0)(20, 0.0)(11, 4.0)(21, 0.0)(40, 0.5)(41, 0.0)(42, 3.141592653589793);
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 4);
    ASSERT_EQ(shapes[0]->GetType(), ShapeType::Ellipse);
    EXPECT_NEAR(shapes[0]->GetBounds()->x + shapes[0]->GetBounds()->w / 2, -10.0f, 1e-4);
    // Arc: one piece counter-clockwise from (3, 0) to (0, 3).
    auto *arc = shapes[1]->GetPath();
    ASSERT_EQ(arc->prims.size(), 1);
    EXPECT_NEAR(arc->verts[0].vx, 3.0f, 1e-5);
    EXPECT_NEAR(arc->verts[1].vy, 3.0f, 1e-5);
    // Full ellipse on a vertical major axis: 10 high, 5 wide.
    ASSERT_EQ(shapes[2]->GetType(), ShapeType::Ellipse);
    EXPECT_NEAR(shapes[2]->GetBounds()->h, 10.0f, 1e-3);
    EXPECT_NEAR(shapes[2]->GetBounds()->w, 5.0f, 1e-3);
    // Half ellipse: two pieces over the upper half.
    ASSERT_EQ(shapes[3]->GetType(), ShapeType::Path);
    EXPECT_EQ(shapes[3]->GetPath()->prims.size(), 2);
    EXPECT_NEAR(shapes[3]->GetBounds()->h, 2.0f, 1e-3);
    EXPECT_NEAR(shapes[3]->GetBounds()->y, 0.0f, 1e-3);
}

TEST_F(DXFReaderTest, SplineEntity)
{
    DxfText d;
    d(0, "SPLINE")(70, 8)(71, 3)(72, 8)(73, 4)(74, 0);
    for (double k : { 0, 0, 0, 0, 1, 1, 1, 1 })
        d(40, k);
    d(10, 0.0)(20, 0.0)(10, 10.0)(20, 20.0)(10, 30.0)(20, 20.0)(10, 40.0)(20, 0.0);
    d(0, "SPLINE")(70, 8)(71, 3)(72, 0)(73, 0)(74, 4)(11, 0.0)(21, 0.0)(11, 10.0)(21, 10.0);
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 1); // fit points only: nothing
    auto *path = shapes[0]->GetPath();
    ASSERT_EQ(path->prims.size(), 1);
    EXPECT_EQ(path->prims[0].T, PRIM_BEZIER);
}

TEST_F(DXFReaderTest, InlineFontCodes)
{
    struct Case {
        const char *text;
        const char *result;
        const char *font;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        { R"({\fArial|b1|i0|c0|p34;Hello})", "Hello", "Arial", true, false },
        { R"(\fArial;\fTimes;Hi)", "Hi", "Arial", false, false },
        { R"({\fArial;A}{\fTimes|i1;B})", "AB", "Arial", false, false },
        { R"(\fArial)", R"(\fArial)", "", false, false },
        { R"(\FCourier|i1;x)", "x", "Courier", false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        QString font;
        bool bold = false, italic = false;
        DXFTranslator::ApplyInlineFontGroups(text, font, bold, italic);
        EXPECT_EQ(text, QString::fromUtf8(c.result));
        EXPECT_EQ(font, QString::fromUtf8(c.font));
        EXPECT_EQ(bold, c.bold);
        EXPECT_EQ(italic, c.italic);
    }
}

TEST_F(DXFReaderTest, InlineValueCodes)
{
    QColor colour(1, 2, 3);
    DXFTranslator::ApplyInlineTrueColor(QStringLiteral(R"(\c16711680;x)"), colour);
    EXPECT_EQ(colour, QColor(0, 0, 255));
    DXFTranslator::ApplyInlineTrueColor(QStringLiteral(R"(\cabc;x)"), colour);
    EXPECT_EQ(colour, QColor(0, 0, 255));
    float height = 0;
    EXPECT_TRUE(DXFTranslator::FindInlineHeight(QStringLiteral(R"(a\H3.5;b)"), height));
    EXPECT_FLOAT_EQ(height, 3.5f);
    EXPECT_FALSE(DXFTranslator::FindInlineHeight(QStringLiteral(R"(\H2x;)"), height));
    EXPECT_EQ(DXFTranslator::DetectParagraphAlignment(QStringLiteral(R"(ab\pxqc;cd)")), 1);
    EXPECT_EQ(DXFTranslator::DetectParagraphAlignment(QStringLiteral(R"(\pxqr;)")), 2);
    EXPECT_EQ(DXFTranslator::DetectParagraphAlignment(QStringLiteral("plain")), -1);

    struct Strip {
        char letter;
        const char *before;
        const char *after;
    };
    const Strip strips[] = {
        { 'L', R"(\LUnder\l text)", R"(Under\l text)" },
        { 'l', R"(Under\l text)", "Under text" },
        { 'W', R"(a\W0.8;b)", "ab" },
        { 'H', R"(a\H2.5)", "a" },
    };
    for (const Strip &s : strips) {
        SCOPED_TRACE(s.before);
        QString text = QString::fromUtf8(s.before);
        DXFTranslator::StripInlineCode(QChar::fromLatin1(s.letter), text);
        EXPECT_EQ(text, QString::fromUtf8(s.after));
    }
}

TEST_F(DXFReaderTest, FontResolution)
{
    prefs().DefaultFontName = QStringLiteral("DejaVu Sans");
    EXPECT_EQ(DXFTranslator::ResolveFont(QStringLiteral("DejaVuSerif.ttf")).name.isEmpty(), false);
    EXPECT_EQ(DXFTranslator::ResolveFont(QStringLiteral("DejaVu Serif.ttf")).name,
              QStringLiteral("DejaVu Serif"));
    // SHX fonts are absent: the default stands in.
    EXPECT_EQ(DXFTranslator::ResolveFont(QStringLiteral("romans.shx")).name,
              QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(DXFTranslator::ResolveFont(QStringLiteral("no such family")).name,
              QStringLiteral("DejaVu Sans"));
}

TEST_F(DXFReaderTest, TextAndMText)
{
    prefs().DefaultFontName = QStringLiteral("DejaVu Sans");
    DxfText d;
    d(0, "TEXT")(10, 5.0)(20, 5.0)(40, 2.5)(1, "Hello")(72, 1)(73, 0)(11, 50.0)(21, 5.0);
    d(0, "TEXT")(1, "before")(10, 5.0)(20, 5.0)(40, 2.5); // code 1 before 10 is not read
    // Attachment 5 (middle centre), no 41 and no 72.
    d(0, "MTEXT")(10, 100.0)(20, 100.0)(40, 5.0)(71, 5)(1, R"(One\PTwo)");
    d(0, "MTEXT")(10, 0.0)(20, 0.0)(40, 2.0)(41, 50.0)(71, 1)(72, 1)(44, 2.0)(
        1, R"(100\\200 \{a\} \LUnder\l)");
    auto group = import(d.Entities());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 3);
    auto *text = static_cast<TextShape *>(shapes[0]);
    EXPECT_EQ(text->GetEvaluatedString(), QStringLiteral("Hello"));
    EXPECT_EQ(text->alignH, 1);
    EXPECT_EQ(text->alignV, 2);
    EXPECT_NEAR(text->XForm.dx, 50.0f, 1e-4);
    EXPECT_FALSE(text->weld);
    CZFont font = text->font;
    font.setPixelSize(100);
    const int cap = CZFontMetrics(font).capHeight();
    EXPECT_NEAR(text->height, 2.5f * 100.0f / float(cap), 1e-4);

    auto *centred = static_cast<TextShape *>(shapes[1]);
    EXPECT_EQ(centred->GetEvaluatedString(), QStringLiteral("One\nTwo"));
    const Rect2 bounds = *centred->GetBounds();
    EXPECT_NEAR(bounds.x + bounds.w / 2, 100.0f, 1e-2);
    EXPECT_NEAR(bounds.y + bounds.h / 2, 100.0f, 1e-2);

    auto *cleaned = static_cast<TextShape *>(shapes[2]);
    EXPECT_EQ(cleaned->GetEvaluatedString(), QStringLiteral(R"(100\200 {a} Under)"));
    EXPECT_FLOAT_EQ(cleaned->lineSpacing, 137.5f);
}

TEST_F(DXFReaderTest, OpenPathsJoinWithinTheirGroup)
{
    prefs().DXFAutoClose = 0.01f;
    DxfText d;
    d.Section("BLOCKS")(0, "BLOCK")(2, "B")(10, 0.0)(20, 0.0);
    d(0, "LINE")(10, 10.0)(20, 0.0)(11, 10.0)(21, 10.0)(0, "ENDBLK").End();
    d.Section("ENTITIES");
    d(0, "LINE")(10, 0.0)(20, 0.0)(11, 10.0)(21, 0.0);
    d(0, "LINE")(10, 10.005)(20, 0.0)(11, 10.0)(21, 10.0); // reversed join within 0.01
    d(0, "LINE")(10, 10.0)(20, 10.0)(11, 0.0)(21, 0.0); // closes the triangle
    d(0, "INSERT")(2, "B")(10, 0.0)(20, 0.0); // its line stays apart
    d.End()(0, "EOF");
    auto group = import(d.Bytes());
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 2);
    int closed = 0;
    for (Shape *shape : shapes)
        closed += shape->GetPath()->IsClosed() ? 1 : 0;
    EXPECT_EQ(closed, 1);
}

} // namespace
