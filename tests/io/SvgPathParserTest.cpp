#include "io/SvgPathParser.h"
#include "io/SvgShapeReader.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include "TestSupport.h"

#include <QFile>

#include <cmath>
#include <memory>

namespace {

struct SvgPathCase {
    const char *name;
    const char *data;
    int verts;
    int lines;
    int curves;
    float area; // counter-clockwise positive, y up after the flip below
};

const SvgPathCase kSvgPathCases[] = {
    { "ZintRectangle", "M2 4h10v5h-10Z", 4, 4, 0, 50.0f },
    { "RelativeMoves", "m1 1 l4 0 l0 4 l-4 0 z", 4, 4, 0, 16.0f },
    { "ImplicitLines", "M0,0 10,0 10,10 0,10z", 4, 4, 0, 100.0f },
    { "ExponentsAndSigns", "M0 0H1e1V-1.5e1H0Z", 4, 4, 0, -150.0f },
    { "TwoSubpaths", "M0 0h2v2h-2ZM5 5h1v1h-1Z", 8, 8, 0, 5.0f },
    { "Cubic", "M0 0C0 5 10 5 10 0Z", 2, 1, 1, 0.0f },
    { "Quadratic", "M0 0Q5 10 10 0T20 0", 3, 0, 2, 0.0f },
    { "SmoothCubic", "M0 0C1 1 2 1 3 0S5 -1 6 0", 3, 0, 2, 0.0f },
    { "OpenPolyline", "M0 0L3 0L3 3", 3, 2, 0, 0.0f },
};

class SvgPathParserTest : public testing::TestWithParam<SvgPathCase> { };

} // namespace

TEST_P(SvgPathParserTest, BuildsPrimitives)
{
    const SvgPathCase &c = GetParam();
    PathShape path;
    Matrix2 flip;
    flip.Scale(1.0f, -1.0f);
    QString error;
    ASSERT_TRUE(SvgPathParser::Parse(QString::fromLatin1(c.data), flip, path, &error))
        << error.toStdString();
    EXPECT_EQ(path.verts.size(), c.verts);
    int lines = 0;
    int curves = 0;
    for (const PRIM &p : path.prims) {
        ASSERT_LT(p.p0, path.verts.size());
        ASSERT_LT(p.p1, path.verts.size());
        (p.T == PRIM_LINE ? lines : curves) += 1;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(curves, c.curves);
    if (c.area != 0.0f) {
        EXPECT_NEAR(std::fabs(path.ComputeArea(&Matrix2::ident)), std::fabs(c.area), 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(All, SvgPathParserTest, testing::ValuesIn(kSvgPathCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SvgPathParserErrorTest, RefusesBadDataAndLeavesThePathAlone)
{
    const char *bad[] = {
        "L0 0", // no move first
        "M0 0 L1", // missing number
        "M0 0 A1 1 0 0 1 2 2", // arcs are not read
        "M0 0 Lx 1", // not a number
        "M0 0 Z 3 4", // numbers after a close
        "M1e999 0", // out of range
    };
    for (const char *data : bad) {
        SCOPED_TRACE(data);
        PathShape path;
        QString error;
        EXPECT_FALSE(SvgPathParser::Parse(QString::fromLatin1(data), Matrix2::ident, path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(path.verts.isEmpty());
        EXPECT_TRUE(path.prims.isEmpty());
    }
}

namespace {

QByteArray svgTestBadInput(const char *name)
{
    QFile file(QStringLiteral(OSTRANE_TEST_DATA_DIR "/bad-inputs/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

// A close with nothing drawn since the last one must change nothing: it once
// removed a vertex still in use or added the closing line twice.
TEST(SvgPathParserCloseTest, RepeatedCloseIsIgnored)
{
    struct Case {
        QByteArray repeated;
        const char *once;
    };
    const Case cases[] = {
        { svgTestBadInput("svgpath-double-close.txt"), "M0 0 L0 0 L0 0 Z" },
        { svgTestBadInput("svgpath-double-close-2.txt"), "M0 0 L00 0 L0 0 Z" },
        { svgTestBadInput("svgpath-double-close-3.txt"), "M0 0 H10 0 0 Z" },
        { "M0 0 L10 0 L10 10 Z Z", "M0 0 L10 0 L10 10 Z" },
        { "M0 0 L10 0 L10 10 Z z Z M3 3 Z", "M0 0 L10 0 L10 10 Z" },
        { "M0 0 L10 0 L10 10 Z L5 5 Z Z", "M0 0 L10 0 L10 10 Z L5 5 Z" },
        { "M0 0 C0 5 10 5 0 0 Z Z", "M0 0 C0 5 10 5 0 0 Z" },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.repeated.toStdString());
        PathShape repeated;
        PathShape once;
        ASSERT_TRUE(
            SvgPathParser::Parse(QString::fromLatin1(c.repeated), Matrix2::ident, repeated));
        ASSERT_TRUE(SvgPathParser::Parse(QString::fromLatin1(c.once), Matrix2::ident, once));
        EXPECT_EQ(repeated.verts.size(), once.verts.size());
        ASSERT_EQ(repeated.prims.size(), once.prims.size());
        for (qsizetype i = 0; i < repeated.prims.size(); ++i) {
            const PRIM &p = repeated.prims[i];
            ASSERT_GE(p.p0, 0);
            ASSERT_GE(p.p1, 0);
            ASSERT_LT(p.p0, repeated.verts.size());
            ASSERT_LT(p.p1, repeated.verts.size());
            EXPECT_EQ(p.p0, once.prims[i].p0);
            EXPECT_EQ(p.p1, once.prims[i].p1);
        }
        const Rect2 a = *repeated.GetBounds();
        const Rect2 b = *once.GetBounds();
        EXPECT_FLOAT_EQ(a.w, b.w);
        EXPECT_FLOAT_EQ(a.h, b.h);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

// A font size far past any real text is clamped before it becomes whole
// pixels (1e12 overflowed the conversion and blew the outline up).
TEST(SvgShapeReaderTest, ClampsHugeFontSizes)
{
    QString error;
    std::unique_ptr<GroupShape> group(
        SvgShapeReader::Read(svgTestBadInput("svg-huge-font-size.svg"), &error));
    ASSERT_TRUE(group) << error.toStdString();
    const Rect2 box = *group->GetBounds();
    EXPECT_TRUE(std::isfinite(box.w) && std::isfinite(box.h));
    EXPECT_GT(box.h, 1000.0f);
    EXPECT_LT(box.h, 30000.0f); // 1e5 pixels are about 26.5 m
}

TEST(SvgShapeReaderTest, ReadsPathsAndTextFlippingY)
{
    const QByteArray svg
        = "<?xml version=\"1.0\" standalone=\"no\"?>\n"
          "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
          "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
          "<svg width=\"96\" height=\"96\" xmlns=\"http://www.w3.org/2000/svg\"><g>"
          "<path d=\"M0 0h96v48h-96Z\"/>"
          "<text x=\"48\" y=\"90\" text-anchor=\"middle\" font-family=\"monospace\" "
          "font-size=\"20\">A&amp;1</text></g></svg>";
    QString error;
    std::unique_ptr<GroupShape> group(SvgShapeReader::Read(svg, &error));
    ASSERT_TRUE(group) << error.toStdString();
    const Rect2 box = *group->GetBounds();
    // 96 pixels are one inch; the rectangle lies above the text after the flip.
    EXPECT_NEAR(box.x, 0.0f, 1e-3f);
    EXPECT_NEAR(box.y + box.h, 0.0f, 1e-3f);
    EXPECT_NEAR(box.w, 25.4f, 1e-3f);
    EXPECT_GT(box.h, 12.7f);
    EXPECT_LT(box.h, 25.4f);
}

TEST(SvgShapeReaderTest, ReportsUnreadableDocuments)
{
    const QByteArray cases[] = {
        "<svg><path d=\"M0 0h1\"></svg>", // broken XML
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>", // nothing to draw
        "<svg><path d=\"M0 0 A1 1 0 0 1 2 2\"/></svg>", // bad path data
    };
    for (const QByteArray &svg : cases) {
        SCOPED_TRACE(svg.toStdString());
        QString error;
        EXPECT_EQ(SvgShapeReader::Read(svg, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}
