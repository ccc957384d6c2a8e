#include "SvgImportKit.h"

#include "shapes/BitmapShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/RectShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/TextShape.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using SvgImportKit::SvgFixture;

namespace {

constexpr float SvgTestMmPerPx = 25.4f / 96.0f;

QByteArray svgDoc(const char *attributes, const char *body)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ")
        + attributes + ">" + body + "</svg>";
}

// The process's peak resident memory so far (kB).
qint64 svgPeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

Point2 firstVertexWorld(Shape *shape)
{
    auto *path = shape->GetPath();
    return GetShapeWorldTransform(shape).Map(path->verts.first().Pos());
}

} // namespace

class SvgImportTest : public SvgFixture { };

TEST_F(SvgImportTest, DocumentSizeAndViewBoxMakeTheDocumentMatrix)
{
    struct Case {
        const char *name;
        const char *attributes;
        Point2 expected; // design mm of the file point (10, 20)
    };
    const float f = SvgTestMmPerPx;
    const Case cases[] = {
        { "mmOverViewBox", "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"",
          Point2(10.0f, -20.0f) },
        { "widthRatioScalesBothAxes", "width=\"200\" height=\"100\" viewBox=\"0 0 100 100\"",
          Point2(20.0f * f, -40.0f * f) },
        { "viewBoxAloneIsUserUnits", "viewBox=\"0 0 100 100\"", Point2(10.0f * f, -20.0f * f) },
        { "viewBoxOriginMoves", "width=\"100mm\" height=\"50mm\" viewBox=\"5 5 100 50\"",
          Point2(5.0f, -15.0f) },
        { "threeNumbersIgnored", "viewBox=\"0 0 100\"", Point2(10.0f * f, -20.0f * f) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto group = import(svgDoc(c.attributes, "<path d=\"M10 20 L30 20\" stroke=\"black\"/>"));
        ASSERT_TRUE(group);
        const QList<Shape *> shapes = leaves(group.get());
        ASSERT_EQ(shapes.size(), 1);
        const Point2 p = firstVertexWorld(shapes.first());
        EXPECT_NEAR(p.x, c.expected.x, 1e-4);
        EXPECT_NEAR(p.y, c.expected.y, 1e-4);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(SvgImportTest, UnusableSizeGivesAnEmptyGroupAndEmptyDrawingGivesNull)
{
    auto empty = import(svgDoc("viewBox=\"0 0 0 10\"", "<path d=\"M0 0 L1 1\" stroke=\"red\"/>"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->FirstChild(), nullptr);
    EXPECT_FALSE(import(svgDoc("width=\"10\" height=\"10\"", "<desc>nothing</desc>")));
    EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(SvgImportTest, BrokenXmlShowsOneBoxAndGivesNull)
{
    const QByteArray inputs[] = { QByteArray("<svg><g></svg>"), QByteArray(), QByteArray(4, '\0') };
    for (const QByteArray &input : inputs) {
        messages.Answer(QStringLiteral("Error parsing SVG"), QStringLiteral("OK"));
        EXPECT_FALSE(import(input));
    }
    ASSERT_EQ(messages.Shown().size(), 3);
    EXPECT_TRUE(messages.Shown().first().text.contains(QStringLiteral("on line")));
    EXPECT_TRUE(messages.Unexpected().isEmpty());
}

TEST_F(SvgImportTest, TrailingZeroBytesAreIgnored)
{
    QByteArray data = svgDoc("", "<path d=\"M0 0 L10 0\" stroke=\"red\"/>");
    data.append(QByteArray(16, '\0'));
    auto group = import(data);
    ASSERT_TRUE(group);
    EXPECT_EQ(leaves(group.get()).size(), 1);
}

TEST_F(SvgImportTest, InkscapeCommentSelects96PerInch)
{
    prefs().Svg96dpi = false;
    const QByteArray plain = svgDoc("", "<path d=\"M96 0 L0 0\" stroke=\"red\"/>");
    auto at72 = import(plain);
    ASSERT_TRUE(at72);
    EXPECT_NEAR(firstVertexWorld(leaves(at72.get()).first()).x, 96.0f * 25.4f / 72.0f, 1e-3);
    auto at96 = import("<!-- Created with Inkscape (http://www.inkscape.org/) -->" + plain);
    ASSERT_TRUE(at96);
    EXPECT_NEAR(firstVertexWorld(leaves(at96.get()).first()).x, 25.4f, 1e-3);
    auto both = import("<!-- Silhouette Studio, Adobe Illustrator -->" + plain);
    ASSERT_TRUE(both);
    EXPECT_NEAR(firstVertexWorld(leaves(both.get()).first()).x, 96.0f * 25.4f / 72.0f, 1e-3);
}

TEST_F(SvgImportTest, ClassRuleBeatsTheAttributeAndColoursTakeTheirPaletteLayers)
{
    auto group = import(svgDoc("",
                               "<defs><style>.hot { fill:red }</style></defs>"
                               "<path class=\"hot\" fill=\"blue\" d=\"M0 0 L10 0 L10 10 Z\"/>"
                               "<path fill=\"blue\" d=\"M0 0 L20 0 L20 10 Z\"/>"
                               "<path stroke=\"#0000fe\" d=\"M0 0 L30 0\"/>"));
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 3);
    EXPECT_EQ(layerIndexOf(shapes[0]), 2); // red
    EXPECT_EQ(layerIndexOf(shapes[1]), 1); // blue
    // A second, nearly equal colour finds its nearest layer taken: a free one.
    EXPECT_NE(layerIndexOf(shapes[2]), 1);
    EXPECT_GE(layerIndexOf(shapes[2]), 0);
}

TEST_F(SvgImportTest, OneChildGroupsCollapseAndEmptyGroupsVanish)
{
    auto group = import(svgDoc("",
                               "<g><g><path d=\"M0 0 L10 0\" stroke=\"red\"/></g></g><g/>"
                               "<g><path d=\"M0 0 L1 0\" stroke=\"red\"/>"
                               "<path d=\"M0 0 L2 0\" stroke=\"red\"/></g>"));
    ASSERT_TRUE(group);
    Shape *first = group->FirstChild();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetType(), ShapeType::Path);
    Shape *second = GroupShape::NextSibling(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetType(), ShapeType::Group);
    EXPECT_EQ(GroupShape::NextSibling(second), nullptr);
    for (Shape *shape : leaves(group.get()))
        EXPECT_EQ(layerIndexOf(shape), 2);
}

TEST_F(SvgImportTest, TransformsNestAndADegenerateOneSkips)
{
    auto group = import(svgDoc("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"",
                               "<g transform=\"translate(10)\"><path transform=\"rotate(90)\" "
                               "d=\"M1 0 L2 0\" stroke=\"red\"/></g>"
                               "<path transform=\"scale(0)\" d=\"M1 0 L2 0\" stroke=\"red\"/>"));
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 1);
    const Point2 p = firstVertexWorld(shapes.first());
    EXPECT_NEAR(p.x, 10.0f, 1e-4);
    EXPECT_NEAR(p.y, -1.0f, 1e-4);
}

TEST_F(SvgImportTest, RectangleCornerRadiusRules)
{
    struct Case {
        const char *name;
        const char *radii;
        float corner;
    };
    const Case cases[] = {
        { "rxOnly", "rx=\"5\"", 5.0f },
        { "average", "rx=\"4\" ry=\"6\"", 5.0f },
        { "negativeRx", "rx=\"-1\" ry=\"3\"", 3.0f },
        { "neither", "", 0.0f },
        { "badRy", "rx=\"3\" ry=\"x\"", 3.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = QByteArray("<rect x=\"10\" y=\"20\" width=\"40\" height=\"30\" ")
            + c.radii + " stroke=\"red\"/>";
        auto group = import(
            svgDoc("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"", body.constData()));
        ASSERT_TRUE(group);
        auto *rect = dynamic_cast<RectShape *>(group->FirstChild());
        ASSERT_TRUE(rect);
        EXPECT_FLOAT_EQ(rect->W, 20.0f);
        EXPECT_FLOAT_EQ(rect->H, 15.0f);
        EXPECT_FLOAT_EQ(rect->Cr, c.corner);
        const Point2 centre = GetShapeWorldTransform(rect).Map(Point2(0.0f, 0.0f));
        EXPECT_NEAR(centre.x, 30.0f, 1e-4);
        EXPECT_NEAR(centre.y, -35.0f, 1e-4);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(SvgImportTest, BasicShapesSkipWhatTheyCannotDraw)
{
    struct Case {
        const char *name;
        const char *element;
        int shapes;
    };
    const Case cases[] = {
        { "rectNoHeight", "<rect width=\"10\"/>", 0 },
        { "rectZeroWidth", "<rect width=\"0\" height=\"5\"/>", 0 },
        { "circleNoRadius", "<circle cx=\"1\"/>", 0 },
        { "circleBadCx", "<circle r=\"5\" cx=\"x\"/>", 0 },
        { "circleAtOrigin", "<circle r=\"5\"/>", 1 },
        { "ellipseNoRy", "<ellipse rx=\"5\"/>", 0 },
        { "lineNaN", "<line x1=\"NaN\" x2=\"4\"/>", 0 },
        { "lineNothing", "<line/>", 0 },
        { "lineZeroLength", "<line x1=\"0\"/>", 1 },
        { "polygonOnePoint", "<polygon points=\"1 2 3\"/>", 0 },
        { "polygonRepeated", "<polygon points=\"0,0 0,0\"/>", 0 },
        { "fillNone", "<rect width=\"5\" height=\"5\" fill=\"none\"/>", 0 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No colour anywhere: drawn in black unless the element says "none".
        const QByteArray body = QByteArray("<g>") + c.element + "</g>";
        auto group = import(svgDoc("", body.constData()));
        EXPECT_EQ(leaves(group.get()).size(), c.shapes);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(SvgImportTest, PolylinesCloseOnARepeatedFirstPoint)
{
    struct Case {
        const char *name;
        const char *element;
        int vertices;
        int prims;
        bool closed;
    };
    const Case cases[] = {
        { "polylineBackToStart", "<polyline points=\"0,0 10,0 10,10 0,0\"/>", 3, 3, true },
        { "polygon", "<polygon points=\"0,0 10,0 10,10\"/>", 3, 3, true },
        { "polylineOpen", "<polyline points=\"0,0 10,0\"/>", 2, 1, false },
        { "repeatDropped", "<polyline points=\"0,0 10,0 10,0 20,0\"/>", 3, 2, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = QByteArray("<g stroke=\"red\">") + c.element + "</g>";
        auto group = import(svgDoc("", body.constData()));
        ASSERT_TRUE(group);
        auto *path = dynamic_cast<PathShape *>(group->FirstChild());
        ASSERT_TRUE(path);
        EXPECT_EQ(path->verts.size(), c.vertices);
        EXPECT_EQ(path->prims.size(), c.prims);
        EXPECT_EQ(path->prims.last().p1 == 0, c.closed);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(SvgImportTest, TokenizerSplitsNumbersAndStopsAtOtherCharacters)
{
    struct Case {
        const char *name;
        const char *text;
        QStringList tokens;
    };
    const Case cases[] = {
        { "sign", "10-20", { "10", "-20" } },
        { "exponent", "1e-5,3", { "1e-5", "3" } },
        { "secondDot", "1.5.5", { "1.5", ".5" } },
        { "commands", "M10 20L5,5", { "M", "10", "20", "L", "5", "5" } },
        { "parenthesisEnds", "1,2(3", { "1", "2" } },
        { "nanInd", "-nan(ind) 5", { "5" } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList tokens;
        SVGTokenize(QString::fromLatin1(c.text), tokens);
        EXPECT_EQ(tokens, c.tokens);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(SvgImportTest, TextRunsPositionsAndSpacing)
{
    const char *size = "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"";
    auto perCharacter
        = import(svgDoc(size, "<text x=\"10 20 30\" y=\"5\" fill=\"black\">ABC</text>"));
    ASSERT_TRUE(perCharacter);
    const QList<Shape *> letters = leaves(perCharacter.get());
    ASSERT_EQ(letters.size(), 3);
    const float xs[] = { 10.0f, 20.0f, 30.0f };
    for (int i = 0; i < 3; ++i) {
        auto *text = static_cast<TextShape *>(letters[i]);
        EXPECT_EQ(text->text, QString(QChar(u'A' + i)));
        EXPECT_NEAR(GetShapeWorldTransform(text).dx, xs[i], 1e-4);
    }

    auto spaced = import(svgDoc(size,
                                "<text x=\"1\" y=\"5\" font-size=\"10\" "
                                "style=\"letter-spacing:1mm\" fill=\"black\">Hello</text>"));
    ASSERT_TRUE(spaced);
    auto *hello = dynamic_cast<TextShape *>(spaced->FirstChild());
    ASSERT_TRUE(hello);
    EXPECT_FLOAT_EQ(hello->letterSpacing, 40.0f);
    EXPECT_FLOAT_EQ(hello->height, 10.0f);

    // A size of zero, or one past any sheet, takes the parent's; the spacing
    // stays finite.
    auto zero = import(svgDoc(size,
                              "<text x=\"1\" y=\"5\" font-size=\"8\" "
                              "style=\"letter-spacing:1mm\" fill=\"black\">"
                              "<tspan font-size=\"0\">Hi</tspan>"
                              "<tspan font-size=\"1e12\">Ho</tspan></text>"));
    ASSERT_TRUE(zero);
    for (Shape *shape : leaves(zero.get())) {
        auto *text = static_cast<TextShape *>(shape);
        EXPECT_FLOAT_EQ(text->height, 8.0f);
        EXPECT_TRUE(std::isfinite(text->letterSpacing));
    }

    auto words = import(svgDoc(size,
                               "<text x=\"0\" y=\"5\">"
                               "<tspan>One</tspan>"
                               "<tspan fill=\"none\" stroke=\"none\">Two</tspan>"
                               "<tspan text-anchor=\"end\">Three</tspan></text>"));
    ASSERT_TRUE(words);
    const QList<Shape *> runs = leaves(words.get());
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(static_cast<TextShape *>(runs[0])->text, QStringLiteral("One"));
    EXPECT_EQ(static_cast<TextShape *>(runs[1])->alignH, 2);
    EXPECT_GT(GetShapeWorldTransform(runs[1]).dx, GetShapeWorldTransform(runs[0]).dx);
}

TEST_F(SvgImportTest, UseCopiesDefinitionsAndScalesSymbols)
{
    const char *size = "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"";
    auto moved = import(svgDoc(size,
                               "<defs><rect id=\"r\" width=\"4\" height=\"2\" "
                               "fill=\"red\"/></defs><use href=\"#r\" x=\"10\"/>"));
    ASSERT_TRUE(moved);
    const QList<Shape *> copies = leaves(moved.get());
    ASSERT_EQ(copies.size(), 1);
    Rect2 *bounds = copies.first()->GetBounds();
    EXPECT_NEAR(bounds->x, 10.0f, 1e-3);
    EXPECT_NEAR(bounds->w, 4.0f, 1e-3);
    EXPECT_EQ(layerIndexOf(copies.first()), 2);

    // A symbol of viewBox size (20, 10) used at 40 × 40 scales by (2, 4).
    auto symbol = import(svgDoc(size,
                                "<symbol id=\"s\" viewBox=\"0 0 20 10\">"
                                "<rect width=\"20\" height=\"10\" stroke=\"blue\"/></symbol>"
                                "<use xlink:href=\"#s\" x=\"5\" y=\"5\" width=\"40\" "
                                "height=\"40\"/>"));
    ASSERT_TRUE(symbol);
    const QList<Shape *> symbolCopies = leaves(symbol.get());
    ASSERT_EQ(symbolCopies.size(), 1);
    Rect2 *symbolBounds = symbolCopies.first()->GetBounds();
    EXPECT_NEAR(symbolBounds->w, 40.0f, 1e-3);
    EXPECT_NEAR(symbolBounds->h, 40.0f, 1e-3);
    EXPECT_NEAR(symbolBounds->x, 5.0f, 1e-3);
    EXPECT_NEAR(symbolBounds->y + symbolBounds->h, -5.0f, 1e-3);

    // Elements of the drawing are built again on demand; the drawing holds both.
    auto twice = import(svgDoc(size,
                               "<rect id=\"d\" width=\"4\" height=\"2\" fill=\"red\"/>"
                               "<use href=\"#d\" x=\"20\"/>"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(leaves(twice.get()).size(), 2);
}

TEST_F(SvgImportTest, ReferenceCyclesEnd)
{
    const char *cases[] = {
        "<use id=\"u\" href=\"#u\"/><path d=\"M0 0 L1 1\" stroke=\"red\"/>",
        "<use id=\"a\" href=\"#b\"/><use id=\"b\" href=\"#a\"/>"
        "<path d=\"M0 0 L1 1\" stroke=\"red\"/>",
        "<g id=\"g\"><use href=\"#g\"/><path d=\"M0 0 L1 1\" stroke=\"red\"/></g>",
    };
    for (const char *body : cases) {
        SCOPED_TRACE(body);
        auto group = import(svgDoc("", body));
        ASSERT_TRUE(group);
        EXPECT_EQ(leaves(group.get()).size(), 1);
    }
}

TEST_F(SvgImportTest, UseFanOutPastTheBudgetGivesNullAndOneBox)
{
    // Ten levels, each using the level below ten times: 10^10 copies.
    QByteArray body = "<defs><path id=\"l0\" d=\"M0 0 L1 1\" stroke=\"red\"/>";
    for (int level = 1; level <= 10; ++level) {
        body += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int i = 0; i < 10; ++i)
            body += "<use href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        body += "</g>";
    }
    body += "</defs><use href=\"#l10\"/>";
    addRect(0, 0, 10, 10);
    const int projectShapes = project->GetShapeCount();
    messages.Answer(QStringLiteral("Error parsing SVG"), QStringLiteral("OK"));
    const qint64 peakBefore = svgPeakResidentKb();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(import(svgDoc("", body.constData())));
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_LT(svgPeakResidentKb() - peakBefore, 512 * 1024);
    EXPECT_EQ(project->GetShapeCount(), projectShapes);
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(
        messages.Shown().first().text.contains(QString::number(SVGTranslator::UseShapeBudget)));
}

TEST_F(SvgImportTest, HostileDocumentsEndWithABoxOrNothing)
{
    const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE svg ["
                            "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                            "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                            "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                            "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                            "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                            "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
                            "]><svg xmlns=\"http://www.w3.org/2000/svg\"><desc>&h;</desc>"
                            "<path d=\"M0 0 L1 1\" stroke=\"red\"/></svg>";
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE svg ["
                                "<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"1\" "
                                "y=\"1\" fill=\"red\">&x;</text></svg>";
    for (const QByteArray &input : { bomb, external }) {
        messages.Answer(QStringLiteral("Error parsing SVG"), QStringLiteral("OK"));
        QElapsedTimer timer;
        timer.start();
        auto group = import(input);
        EXPECT_LT(timer.elapsed(), 10000);
        for (Shape *shape : leaves(group.get()))
            if (shape->GetType() == ShapeType::Text)
                EXPECT_FALSE(
                    static_cast<TextShape *>(shape)->text.contains(QStringLiteral("root:")));
    }
    // Nesting far deeper than any drawing: the walk stops at its depth limit.
    const int depth = 20000;
    const QByteArray deep = "<g>" + QByteArray("<g>").repeated(depth)
        + "<path d=\"M0 0 L1 1\" stroke=\"red\"/>" + QByteArray("</g>").repeated(depth)
        + "</g><text x=\"1\" y=\"1\">" + QByteArray("<tspan>").repeated(depth) + "A"
        + QByteArray("</tspan>").repeated(depth) + "</text><path d=\"M0 0 L2 2\" stroke=\"red\"/>";
    auto nested = import(svgDoc("", deep.constData()));
    ASSERT_TRUE(nested);
    EXPECT_EQ(leaves(nested.get()).size(), 1);

    auto huge = import(svgDoc("width=\"1e308\" height=\"10\"",
                              "<rect width=\"1e308\" height=\"5\" stroke=\"red\"/>"));
    for (Shape *shape : leaves(huge.get()))
        EXPECT_TRUE(std::isfinite(shape->GetBounds()->w));
}

TEST_F(SvgImportTest, EmbeddedImagesFillTheirBoxAndClipPathsCropThem)
{
    const QByteArray png = SvgImportKit::PngBase64(SvgImportKit::AsymmetricImage(37, 11));
    // Broken over lines as editors write it.
    QByteArray wrapped;
    for (qsizetype i = 0; i < png.size(); i += 40)
        wrapped += png.mid(i, 40) + "\n";
    const QByteArray body = "<clipPath id=\"c\"><rect x=\"20\" y=\"30\" width=\"10\" "
                            "height=\"10\"/></clipPath>"
                            "<image x=\"10\" y=\"20\" width=\"100\" height=\"50\" "
                            "clip-path=\"url(#c)\" xlink:href=\"data:image/png;base64,"
        + wrapped
        + "\"/>"
          "<image width=\"5\" height=\"5\" href=\"picture.png\"/>"
          "<image width=\"5\" height=\"5\" href=\"data:image/png,abc\"/>"
          "<image x=\"0\" y=\"0\" href=\"data:image/png;base64,"
        + png + "\"/>";
    auto group = import(
        svgDoc("width=\"200mm\" height=\"100mm\" viewBox=\"0 0 200 100\"", body.constData()));
    ASSERT_TRUE(group);
    const QList<Shape *> shapes = leaves(group.get());
    ASSERT_EQ(shapes.size(), 2);
    Shape *crop = shapes[0];
    auto *bitmap = dynamic_cast<BitmapShape *>(shapes[1]);
    ASSERT_TRUE(bitmap);
    const Rect2 *bounds = bitmap->GetBounds();
    EXPECT_NEAR(bounds->x, 10.0f, 1e-3);
    EXPECT_NEAR(bounds->x + bounds->w, 110.0f, 1e-3);
    EXPECT_NEAR(bounds->y, -70.0f, 1e-3);
    EXPECT_NEAR(bounds->y + bounds->h, -20.0f, 1e-3);
    EXPECT_EQ(bitmap->cropShape, crop);
    EXPECT_EQ(crop->usedBy, bitmap);
    EXPECT_EQ(layerIndexOf(crop), 30);
    EXPECT_NE(layerIndexOf(bitmap), 30);
    const Rect2 *cropBounds = crop->GetBounds();
    EXPECT_NEAR(cropBounds->x, 20.0f, 1e-3);
    EXPECT_NEAR(cropBounds->y, -40.0f, 1e-3);
}

TEST_F(SvgImportTest, AnImageThatClaimsHugeSidesIsRefused)
{
    // A PNG header that declares 100000 × 100000 pixels and no data.
    QByteArray png
        = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000");
    png += QByteArray(4, '\0');
    const QByteArray body = "<image width=\"5\" height=\"5\" href=\"data:image/png;base64,"
        + png.toBase64() + "\"/><path d=\"M0 0 L1 1\" stroke=\"red\"/>";
    QElapsedTimer timer;
    timer.start();
    auto group = import(svgDoc("", body.constData()));
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_TRUE(group);
    for (Shape *shape : leaves(group.get()))
        EXPECT_NE(shape->GetType(), ShapeType::Bitmap);
}
