#include "io/SVGTranslator.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QDomDocument svgTestDocument(const char *xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QByteArray(xml))) << xml;
    return document;
}

// The first element in document order with the given id.
QDomElement svgTestElement(const QDomDocument &document, const char *id)
{
    QList<QDomElement> pending { document.documentElement() };
    while (!pending.isEmpty()) {
        const QDomElement e = pending.takeFirst();
        if (e.attribute(QStringLiteral("id")) == QLatin1String(id))
            return e;
        for (QDomElement child = e.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement())
            pending.append(child);
    }
    ADD_FAILURE() << "no element " << id;
    return {};
}

std::string svgTestRgb(const QColor &c)
{
    return std::to_string(c.red()) + "," + std::to_string(c.green()) + ","
        + std::to_string(c.blue());
}

} // namespace

// --- Values and units ------------------------------------------------------

TEST(SVGTranslatorValueTest, SplitsNumberAndUnit)
{
    struct Case {
        const char *text;
        bool ok;
        float value;
        SVGTranslator::SVG_Unit unit;
    };
    const Case cases[] = {
        { "12.5mm", true, 12.5f, SVGTranslator::SVGU_Mm },
        { "1e2px", true, 100.0f, SVGTranslator::SVGU_Px },
        { "px", true, 0.0f, SVGTranslator::SVGU_Px },
        { "50%", true, 50.0f, SVGTranslator::SVGU_Percent },
        { "-3.5", true, -3.5f, SVGTranslator::SVGU_None },
        { "2Q", true, 2.0f, SVGTranslator::SVGU_Q },
        { "1.5rem", true, 1.5f, SVGTranslator::SVGU_Rem },
        { "1e999mm", true, 0.0f, SVGTranslator::SVGU_Mm }, // out of range reads as nothing
        { "12.5 mm", false, 7.0f, SVGTranslator::SVGU_Cap },
        { "12pt;", false, 7.0f, SVGTranslator::SVGU_Cap },
        { "inherit", false, 7.0f, SVGTranslator::SVGU_Cap },
        { "10MM", false, 7.0f, SVGTranslator::SVGU_Cap },
        { "NaN", false, 7.0f, SVGTranslator::SVGU_Cap },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        float value = 7.0f; // failures leave these alone
        SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_Cap;
        EXPECT_EQ(SVGTranslator::ParseValue(QString::fromLatin1(c.text), value, unit), c.ok);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(unit, c.unit);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));

    float value = 7.0f;
    SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_Cap;
    EXPECT_FALSE(SVGTranslator::ParseValue(QString(), value, unit));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(unit, SVGTranslator::SVGU_None);
}

TEST(SVGTranslatorValueTest, ConvertsToUserUnits)
{
    SVGTranslator t;
    t.viewportSize = QSizeF(200.0, 100.0);
    t.fontSizeStack = { 10.0f, 20.0f };
    struct Case {
        float value;
        SVGTranslator::SVG_Unit unit;
        SVGTranslator::UU_Axis axis;
        float expected;
    };
    const Case cases[] = {
        { 1.0f, SVGTranslator::SVGU_In, SVGTranslator::UU_Horizontal, 96.0f },
        { 72.0f, SVGTranslator::SVGU_Pt, SVGTranslator::UU_Horizontal, 96.0f },
        { 1.0f, SVGTranslator::SVGU_Pc, SVGTranslator::UU_Horizontal, 16.0f },
        { 25.4f, SVGTranslator::SVGU_Mm, SVGTranslator::UU_Vertical, 96.0f },
        { 2.54f, SVGTranslator::SVGU_Cm, SVGTranslator::UU_Vertical, 96.0f },
        { 101.6f, SVGTranslator::SVGU_Q, SVGTranslator::UU_Vertical, 96.0f },
        { 50.0f, SVGTranslator::SVGU_Percent, SVGTranslator::UU_Horizontal, 100.0f },
        { 50.0f, SVGTranslator::SVGU_Percent, SVGTranslator::UU_Vertical, 50.0f },
        { 50.0f, SVGTranslator::SVGU_Percent, SVGTranslator::UU_Other, 79.0569f },
        { 2.0f, SVGTranslator::SVGU_Em, SVGTranslator::UU_Other, 40.0f },
        { 2.0f, SVGTranslator::SVGU_Ex, SVGTranslator::UU_Other, 20.0f },
        { 1.0f, SVGTranslator::SVGU_Cap, SVGTranslator::UU_Other, 14.0f },
        { 2.0f, SVGTranslator::SVGU_Rem, SVGTranslator::UU_Other, 20.0f },
        { 10.0f, SVGTranslator::SVGU_Vh, SVGTranslator::UU_Horizontal, 10.0f },
        { 10.0f, SVGTranslator::SVGU_Vmax, SVGTranslator::UU_Vertical, 20.0f },
        { 10.0f, SVGTranslator::SVGU_Vmin, SVGTranslator::UU_Horizontal, 10.0f },
        { 7.0f, SVGTranslator::SVGU_Px, SVGTranslator::UU_Horizontal, 7.0f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " unit " << c.unit << " axis " << c.axis);
        EXPECT_NEAR(t.UserUnits(c.value, c.unit, c.axis), c.expected, 1e-3f * c.expected);
    }
    // At 72 user units to the inch an inch is 72 of them.
    t.mmPerUserUnit = 25.4f / 72.0f;
    EXPECT_NEAR(t.UserUnits(1.0f, SVGTranslator::SVGU_In, SVGTranslator::UU_Horizontal), 72.0f,
                1e-3f);
}

// The document matrix scales user units by the width over the viewBox width
// and the unit size, then flips y.
TEST(SVGTranslatorValueTest, ViewBoxAndSizeGiveTheDocumentScale)
{
    struct Case {
        const char *width;
        const char *height;
        float viewBoxWidth;
        float scale; // design millimetres per viewBox unit on both axes
    };
    const Case cases[] = {
        { "100mm", "50mm", 100.0f, 1.0f },
        { "200", "100", 100.0f, 2.0f * 25.4f / 96.0f },
        { "4in", "1in", 96.0f, 25.4f * 4.0f / 96.0f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        SVGTranslator t;
        float w = 0.0f;
        float h = 0.0f;
        SVGTranslator::SVG_Unit unit;
        ASSERT_TRUE(SVGTranslator::ParseValue(QString::fromLatin1(c.width), w, unit));
        w = t.UserUnits(w, unit, SVGTranslator::UU_Horizontal);
        ASSERT_TRUE(SVGTranslator::ParseValue(QString::fromLatin1(c.height), h, unit));
        h = t.UserUnits(h, unit, SVGTranslator::UU_Vertical);
        ASSERT_GT(h, 0.0f);
        const float s = w / c.viewBoxWidth;
        const Matrix2 document(s * t.mmPerUserUnit, 0.0f, 0.0f, -s * t.mmPerUserUnit, 0.0f, 0.0f);
        const Point2 p = document.Map(Point2(10.0f, 20.0f));
        EXPECT_NEAR(p.x, 10.0f * c.scale, 1e-4f);
        EXPECT_NEAR(p.y, -20.0f * c.scale, 1e-4f);
    }
}

TEST(SVGTranslatorValueTest, FontSizesFollowTheParent)
{
    const QDomDocument document = svgTestDocument(
        "<svg><style>.big{font-size:30px}</style>"
        "<g id='half' font-size='150%'><text id='neg' font-size='-4px'/>"
        "<text id='zero' font-size='0'/><text id='em' font-size='2em'/>"
        "<text id='cls' class='big' style='font-size:5px'/>"
        "<text id='attr' class='big' font-size='7'/><text id='style' style='font-size:9px'/>"
        "<text id='mm' font-size='25.4mm'/><text id='bad' font-size='large'/>"
        "<text id='huge' font-size='1e12'/></g></svg>");
    SVGTranslator t;
    t.ProcessStyleSection(document.documentElement().firstChildElement(QStringLiteral("style")));
    EXPECT_FLOAT_EQ(t.CurrentFontSize(), 16.0f);
    t.PushFontSize(svgTestElement(document, "half"));
    EXPECT_FLOAT_EQ(t.CurrentFontSize(), 24.0f);
    struct Case {
        const char *id;
        float size;
    };
    const Case cases[] = {
        { "neg", 24.0f },  { "zero", 24.0f }, { "em", 48.0f },  { "cls", 30.0f },  { "attr", 7.0f },
        { "style", 9.0f }, { "mm", 96.0f },   { "bad", 24.0f }, { "huge", 24.0f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        t.PushFontSize(svgTestElement(document, c.id));
        EXPECT_NEAR(t.CurrentFontSize(), c.size, 1e-3f);
        EXPECT_FLOAT_EQ(t.RootFontSize(), 24.0f);
        t.PopFontSize();
    }
    t.PopFontSize();
    EXPECT_TRUE(t.fontSizeStack.isEmpty());
}

// --- Colours ---------------------------------------------------------------

TEST(SVGTranslatorColorTest, ParsesTheColourForms)
{
    struct Case {
        const char *text;
        bool ok;
        const char *rgb; // "1,2,3" means untouched
    };
    const Case cases[] = {
        { "#f0a", true, "255,0,170" },
        { "#FF0000", true, "255,0,0" },
        { "#ff000080", true, "0,0,128" },
        { "#", true, "0,0,0" },
        { "#xyz", true, "0,0,0" },
        { "#123456789", true, "0,0,0" },
        { "  #00ff00 ", true, "0,255,0" },
        { "rgb(255,0,0)", true, "255,0,0" },
        { "rgb(50%,0%,100%)", true, "127,0,255" },
        { "rgb(300,0,-5)", true, "255,0,0" },
        { "rgb(10, 20, 30)", true, "10,20,30" },
        { "rgb(1,2)", false, "1,2,3" },
        { "RED", true, "255,0,0" },
        { "Red", true, "255,0,0" },
        { "gray", true, "128,128,128" },
        { "grey", true, "128,128,128" },
        { "lightgoldenrodyellow", true, "250,250,210" },
        { "none", false, "1,2,3" },
        { "transparent", false, "1,2,3" },
        { "currentColor", false, "1,2,3" },
        { "rgba(1,2,3,0.5)", false, "1,2,3" },
        { "hsl(0,100%,50%)", false, "1,2,3" },
        { "url(#gradient)", false, "1,2,3" },
        { "", false, "1,2,3" },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QColor colour(1, 2, 3);
        EXPECT_EQ(SVGTranslator::ParseColor(QString::fromLatin1(c.text), colour), c.ok);
        EXPECT_EQ(svgTestRgb(colour), c.rgb);
        EXPECT_EQ(colour.alpha(), 255);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

// --- Transforms ------------------------------------------------------------

TEST(SVGTranslatorTransformTest, MapsPointsRightmostItemFirst)
{
    struct Case {
        const char *transform;
        Point2 from;
        Point2 to;
    };
    const Case cases[] = {
        { "translate(10) rotate(90)", { 1, 0 }, { 10, 1 } },
        { "rotate(90) translate(10)", { 1, 0 }, { 0, 11 } },
        { "scale(2,3)", { 1, 1 }, { 2, 3 } },
        { "scale(2)", { 1, 1 }, { 2, 2 } },
        { "translate(5 6)", { 0, 0 }, { 5, 6 } },
        { "  translate( 1 , 2 ) ,scale( 2 )", { 1, 1 }, { 3, 4 } },
        { "rotate(90, 10, 10)", { 10, 0 }, { 20, 10 } },
        { "rotate(45, 10)", { 1, 0 }, { 0.70710677f, 0.70710677f } },
        { "matrix(1 2 3 4 5 6)", { 1, 1 }, { 9, 12 } },
        { "skewX(45)", { 0, 1 }, { 1, 1 } },
        { "skewY(45)", { 1, 0 }, { 1, 1 } },
        { "", { 3, 4 }, { 3, 4 } },
        { "translate() scale(2)", { 1, 1 }, { 2, 2 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transform);
        Matrix2 m(7.0f);
        ASSERT_TRUE(SVGTranslator::ParseTransformList(QString::fromLatin1(c.transform), m));
        const Point2 p = m.Map(c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-5f);
        EXPECT_NEAR(p.y, c.to.y, 1e-5f);
    }
}

TEST(SVGTranslatorTransformTest, InvalidListsGiveTheIdentity)
{
    for (const char *transform :
         { "translate(10px,0)", "translate(10) skew(10)", "matrix(1 0 0 1 5)", "rotate(a)",
           "scale(,)", "translate(1) matrix(1 0 0 1 5 x)" }) {
        SCOPED_TRACE(transform);
        Matrix2 m(Point2(3.0f, 4.0f));
        EXPECT_FALSE(SVGTranslator::ParseTransformList(QString::fromLatin1(transform), m));
        EXPECT_TRUE(m.IsIdentity());
    }
}

TEST(SVGTranslatorTransformTest, TransformStepSkipsDegenerateMatrices)
{
    const QDomDocument document = svgTestDocument(
        "<svg><path id='ok' transform='translate(1,2)'/><path id='bad' transform='skew(3)'/>"
        "<path id='flat' transform='scale(1,0)'/><path id='huge' transform='scale(1e7)'/>"
        "<path id='plain'/></svg>");
    Matrix2 parent;
    parent.Scale(2.0f, -2.0f);
    struct Case {
        const char *id;
        bool drawn;
        Point2 origin; // where the element's (0, 0) lands
    };
    const Case cases[] = {
        { "ok", true, { 2, -4 } },   { "bad", true, { 0, 0 } },   { "plain", true, { 0, 0 } },
        { "flat", false, { 0, 0 } }, { "huge", false, { 0, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Matrix2 world;
        EXPECT_EQ(SVGTranslator::TransformStep(svgTestElement(document, c.id), parent, world),
                  c.drawn);
        if (c.drawn) {
            EXPECT_EQ(world.Map(Point2(0.0f, 0.0f)), c.origin);
            EXPECT_EQ(world.m11, 2.0f);
        }
    }
}

// --- Styles and the colour decision ---------------------------------------

TEST(SVGTranslatorStyleTest, ReadsClassRules)
{
    struct Case {
        const char *css;
        QHash<QString, QString> expected;
    };
    const Case cases[] = {
        { ".a{fill:red} .a{stroke:blue}", { { "a", "fill:red;stroke:blue" } } },
        { ".a{} .b{ fill:red }", { { "a", "" }, { "b", "fill:red" } } },
        { "svg { fill:red } .a{fill:blue}", {} },
        { ".a, .b ,.c{stroke:#fff;}",
          { { "a", "stroke:#fff;" }, { "b", "stroke:#fff;" }, { "c", "stroke:#fff;" } } },
        { ".a .b{fill:red}.c:hover{fill:red}",
          { { "a .b", "fill:red" }, { "c:hover", "fill:red" } } },
        { ".\\31 a{fill:red}", { { "1a", "fill:red" } } },
        { ".a{fill:red} /* c */ .b{fill:red}", { { "a", "fill:red" } } },
        { ".a{fill:red", { { "a", "fill:red" } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.css);
        QDomDocument document;
        QDomElement style = document.createElement(QStringLiteral("style"));
        style.appendChild(document.createCDATASection(QString::fromLatin1(c.css)));
        SVGTranslator t;
        t.ProcessStyleSection(style);
        EXPECT_EQ(t.classStyles, c.expected);
    }
}

TEST(SVGTranslatorStyleTest, ReadsOneProperty)
{
    QString value = QStringLiteral("untouched");
    EXPECT_FALSE(SVGTranslator::GetPropertyFromStyle(QStringLiteral("fill:red"),
                                                     QStringLiteral("font-size"), value));
    EXPECT_EQ(value, QStringLiteral("untouched"));
    EXPECT_TRUE(SVGTranslator::GetPropertyFromStyle(
        QStringLiteral("fill:red;font-family:'DejaVu Sans';x:1"), QStringLiteral("font-family"),
        value));
    EXPECT_EQ(value, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(SVGTranslator::GetPropertyFromStyle(QStringLiteral("font-size: 12px"),
                                                    QStringLiteral("font-size"), value));
    EXPECT_EQ(value, QStringLiteral(" 12px"));
}

TEST(SVGTranslatorStyleTest, StrokeBeatsFillAndClassesBeatAttributes)
{
    const QDomDocument document
        = svgTestDocument("<svg><style>.red{fill:red} .a{fill:red} .a{stroke:blue}</style>"
                          "<path id='strokeLast' style='fill:#00f;stroke:#f00'/>"
                          "<path id='strokeFirst' style='stroke:#f00;fill:#00f'/>"
                          "<path id='strokeNone' style='fill:#00f;stroke:none'/>"
                          "<path id='spacedNone' style='stroke: none;fill:#00f'/>"
                          "<path id='classWins' class='red' fill='blue'/>"
                          "<path id='combined' class='a'/>"
                          "<path id='fillNone' fill='none'/>"
                          "<g stroke='red'><path id='groupStroke' fill='none'/></g>"
                          "<path id='undefined' stroke='undefined'/>"
                          "<path id='nothing'/>"
                          "<path id='gradient' fill='url(#g)'/>"
                          "<g fill='#00ff00'><g><path id='grandparent' class='unknown'/></g></g>"
                          "</svg>");
    SVGTranslator t;
    t.ProcessStyleSection(document.documentElement().firstChildElement(QStringLiteral("style")));
    struct Case {
        const char *id;
        bool found;
        bool isNone;
        const char *rgb;
    };
    const Case cases[] = {
        { "strokeLast", true, false, "255,0,0" }, { "strokeFirst", true, false, "255,0,0" },
        { "strokeNone", true, false, "0,0,255" }, { "spacedNone", false, false, "1,2,3" },
        { "classWins", true, false, "255,0,0" },  { "combined", true, false, "0,0,255" },
        { "fillNone", false, true, "1,2,3" },     { "groupStroke", true, false, "255,0,0" },
        { "undefined", true, false, "0,0,0" },    { "nothing", false, false, "1,2,3" },
        { "gradient", false, true, "1,2,3" },     { "grandparent", true, false, "0,255,0" },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        QColor colour(1, 2, 3); // the inherited colour
        bool isNone = false;
        EXPECT_EQ(t.GetStrokeOrFill(svgTestElement(document, c.id), colour, isNone), c.found);
        EXPECT_EQ(isNone, c.isNone);
        EXPECT_EQ(svgTestRgb(colour), c.rgb);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

// A property counts only with its colon right after the name.
TEST(SVGTranslatorStyleTest, ReportsWhichColourWasParsed)
{
    QColor colour;
    bool isNone = true;
    bool stroke = true;
    bool fill = false;
    EXPECT_TRUE(SVGTranslator::GetStrokeOrFillFromStyle(QStringLiteral(" fill : red; fill:#123"),
                                                        colour, isNone, &stroke, &fill));
    EXPECT_FALSE(isNone);
    EXPECT_FALSE(stroke);
    EXPECT_TRUE(fill);
    EXPECT_EQ(svgTestRgb(colour), "17,34,51");
    EXPECT_TRUE(SVGTranslator::GetStrokeOrFillFromStyle(QStringLiteral("fill:red;stroke:#00f"),
                                                        colour, isNone, &stroke, &fill));
    EXPECT_TRUE(stroke);
    EXPECT_TRUE(fill);
    EXPECT_EQ(svgTestRgb(colour), "0,0,255");
}
