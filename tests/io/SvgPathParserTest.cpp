#include "io/SvgPathParser.h"
#include "io/SvgShapeReader.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>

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
        "M0 0 A1 1 0 2 1 2 2", // an arc flag is 0 or 1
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
        "<svg><path d=\"M0 0 A1 1 0 0 1 2\"/></svg>", // bad path data
    };
    for (const QByteArray &svg : cases) {
        SCOPED_TRACE(svg.toStdString());
        QString error;
        EXPECT_EQ(SvgShapeReader::Read(svg, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

// --- Reading path data from other programs: one path per subpath, kept up to
// the first error ----------------------------------------------------------

namespace {

struct SvgSubpathCase {
    const char *name;
    const char *data;
    int shapes;
    int prims; // over all shapes
    int curves;
    float lastX; // end of the last primitive of the last shape
    float lastY;
};

const SvgSubpathCase kSvgSubpathCases[] = {
    { "TriangleThenLine", "M 0 0 L 10 0 L 10 10 Z M 20 20 L 30 30", 2, 4, 0, 30.0f, 30.0f },
    { "RelativeMoveThenLines", "m 10 10 20 0 0 20", 1, 2, 0, 30.0f, 30.0f },
    { "LeadingLineYieldsNothing", "L 10 20 30", 0, 0, 0, 0.0f, 0.0f },
    { "ThreeNumbersKeepFirstLine", "M 0 0 L 10 20 30", 1, 1, 0, 10.0f, 20.0f },
    { "UnknownCommandCuts", "M 0 0 L 10 10 X 5 5", 1, 1, 0, 10.0f, 10.0f },
    { "NumbersAfterCloseCut", "M0 0 L10 0 L10 10 Z 3 4 L 50 50", 1, 3, 0, 0.0f, 0.0f },
    { "BadArcFlagCutsBeforeArc", "M0 0 L10 0 A 5 5 0 2 1 20 0", 1, 1, 0, 10.0f, 0.0f },
    { "SecondBadArcRepetitionCuts", "M0 0 A 5 5 0 0 1 10 0 5 5 0 0 7 20 0", 1, 2, 2, 10.0f, 0.0f },
    { "CompactArcFlags", "M0 0 a5 5 0 1120 20", 1, 0, 0, 20.0f, 20.0f },
    { "CompactFlagsAsEditorsWrite", "M0 0 a10 10 0 01 20 0", 1, 0, 0, 20.0f, 0.0f },
    { "ArcBackToStartDrawsNothing", "M0 0 L5 0 A 5 5 0 0 1 5 0", 1, 1, 0, 5.0f, 0.0f },
    { "ZeroRadiusArcIsALine", "M0 0 A 0 5 0 0 1 10 0", 1, 1, 0, 10.0f, 0.0f },
    { "FlatArcIsALine", "M0 0 A 1e6 1e6 0 0 1 10 0", 1, 1, 0, 10.0f, 0.0f },
    { "EmptyMovesMakeNoShape", "M 0 0 M 5 5 L 6 6 M 9 9", 1, 1, 0, 6.0f, 6.0f },
    { "CurveOnItsStartDrawsNothing", "M1 1 C1 1 1 1 1 1 L 2 2", 1, 1, 0, 2.0f, 2.0f },
    { "SmoothQuadraticRepeats", "M 0 0 T 10 0 20 0", 1, 2, 2, 20.0f, 0.0f },
    { "SmoothCubicAfterLine", "M 0 0 L 5 0 S 10 5 15 0", 1, 2, 1, 15.0f, 0.0f },
    { "RelativeAfterCloseFromStart", "M 10 10 L 20 10 L 20 20 Z l 5 0", 1, 4, 0, 15.0f, 10.0f },
    { "HorizontalAndVertical", "M 1 1 H 5 v 3 h -2 V 0", 1, 4, 0, 3.0f, 0.0f },
    // Merging an end into its start once left pieces naming the removed vertex.
    { "ZeroLengthSubpathsBeforeAnError", "M0 0M0 0 L00 0  ZL0 0 Z ZM0 0 L00 0 L0 0 ZZ? m5 5", 2, 0,
      0, 0.0f, 0.0f },
};

class SvgSubpathTest : public testing::TestWithParam<SvgSubpathCase> { };

Point2 svgLastEnd(const PathShape &path) { return path.verts[path.prims.last().p1].Pos(); }

} // namespace

TEST_P(SvgSubpathTest, KeepsWhatComesBeforeTheFirstError)
{
    const SvgSubpathCase &c = GetParam();
    const auto paths = SvgPathParser::ReadSubpaths(QString::fromLatin1(c.data), Matrix2::ident);
    ASSERT_EQ(int(paths.size()), c.shapes);
    int prims = 0;
    int curves = 0;
    for (const auto &path : paths) {
        EXPECT_FALSE(path->prims.isEmpty());
        for (const PRIM &p : path->prims) {
            ASSERT_GE(p.p0, 0);
            ASSERT_LT(p.p0, path->verts.size());
            ASSERT_GE(p.p1, 0);
            ASSERT_LT(p.p1, path->verts.size());
            ++prims;
            curves += p.T == PRIM_LINE ? 0 : 1;
        }
    }
    if (c.prims > 0 || c.curves > 0) {
        EXPECT_EQ(prims, c.prims);
        EXPECT_EQ(curves, c.curves);
    }
    if (!paths.empty()) {
        const Point2 end = svgLastEnd(*paths.back());
        EXPECT_NEAR(end.x, c.lastX, 1e-4f);
        EXPECT_NEAR(end.y, c.lastY, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(All, SvgSubpathTest, testing::ValuesIn(kSvgSubpathCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every point of every arc piece lies on the circle: sampled, not just ends.
TEST(SvgArcTest, HalfCircleFromRadiiGivenOrScaledUp)
{
    for (const char *data :
         { "M 0 0 A 5 5 0 0 1 10 0", "M 0 0 A 1 1 0 0 1 10 0", "M 0 0 a 5 5 30 1 1 10 0" }) {
        SCOPED_TRACE(data);
        const auto paths = SvgPathParser::ReadSubpaths(QString::fromLatin1(data), Matrix2::ident);
        ASSERT_EQ(paths.size(), 1u);
        PathShape &path = *paths.front();
        ASSERT_GE(path.prims.size(), 2);
        EXPECT_EQ(path.verts.first().Pos(), Point2(0.0f, 0.0f));
        EXPECT_EQ(svgLastEnd(path), Point2(10.0f, 0.0f));
        for (int i = 0; i < path.prims.size(); ++i) {
            Point2 bez[4];
            ASSERT_TRUE(path.BezierPoints(i, bez));
            for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
                const float u = 1.0f - t;
                const Point2 p = bez[0] * (u * u * u) + bez[1] * (3 * u * u * t)
                    + bez[2] * (3 * u * t * t) + bez[3] * (t * t * t);
                EXPECT_NEAR((p - Point2(5.0f, 0.0f)).Length(), 5.0f, 2e-3f);
            }
        }
        // The sweep flag 1 turns clockwise on the page: y down in the file.
        const Rect2 box = *path.GetBounds();
        EXPECT_NEAR(box.y, -5.0f, 1e-3f);
        EXPECT_NEAR(box.h, 5.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(path.ComputeArea(&Matrix2::ident)), 39.2699f, 0.1f);
    }
}

TEST(SvgArcTest, QuadraticBecomesCubicAtTwoThirds)
{
    const auto paths = SvgPathParser::ReadSubpaths(u"M 0 0 Q 10 10 20 0", Matrix2::ident);
    ASSERT_EQ(paths.size(), 1u);
    const PathShape &path = *paths.front();
    ASSERT_EQ(path.prims.size(), 1);
    ASSERT_NE(path.prims[0].T, PRIM_LINE);
    Point2 bez[4];
    ASSERT_TRUE(path.BezierPoints(0, bez));
    EXPECT_NEAR(bez[1].x, 6.667f, 1e-3f);
    EXPECT_NEAR(bez[1].y, 6.667f, 1e-3f);
    EXPECT_NEAR(bez[2].x, 13.333f, 1e-3f);
    EXPECT_NEAR(bez[2].y, 6.667f, 1e-3f);
}

// The closing rule: exact returns merge at Z, near returns (after mapping)
// merge before a following move, and the last subpath closes by the path's
// own rule, which keeps a short closing line above its merge distance.
TEST(SvgSubpathCloseTest, ClosesByTheReturnToTheStart)
{
    struct Case {
        const char *data;
        int verts;
        int prims;
        bool endsOnFirstVertex;
    };
    const Case cases[] = {
        { "M 0 0 L 10 0 L 10 10 L 0 0 Z", 3, 3, true },
        { "M 0 0 L 10 0 L 10 10 Z", 3, 3, true },
        { "M 0 0 L 10 0 L 10 10 L 0 0.0005 M 20 20 L 30 30", 3, 3, true },
        { "M 0 0 L 10 0 L 10 10 L 0 0.0005", 4, 4, true },
        { "M 0 0 L 10 0 L 10 10 L 0 0.0001", 3, 3, true },
        { "M 0 0 L 10 0 L 10 10 L 0 0.01", 4, 3, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        const auto paths = SvgPathParser::ReadSubpaths(QString::fromLatin1(c.data), Matrix2::ident);
        ASSERT_FALSE(paths.empty());
        const PathShape &path = *paths.front();
        EXPECT_EQ(path.verts.size(), c.verts);
        EXPECT_EQ(path.prims.size(), c.prims);
        EXPECT_EQ(path.prims.last().p1 == path.prims.first().p0, c.endsOnFirstVertex);
    }
}

// The close tolerance is in millimetres after mapping: a gap of 0.002 file
// units closes under a scale of 0.1 but not at full size.
TEST(SvgSubpathCloseTest, ToleranceAppliesAfterTheTransform)
{
    const QString data = QStringLiteral("M 0 0 L 10 0 L 10 10 L 0 0.002 M 50 50 L 60 60");
    Matrix2 small;
    small.Scale(0.1f, -0.1f);
    const auto scaled = SvgPathParser::ReadSubpaths(data, small);
    const auto full = SvgPathParser::ReadSubpaths(data, Matrix2::ident);
    ASSERT_EQ(scaled.size(), 2u);
    ASSERT_EQ(full.size(), 2u);
    EXPECT_EQ(scaled.front()->prims.last().p1, 0);
    EXPECT_NE(full.front()->prims.last().p1, 0);
}

// An outside check of the arc geometry: python3-svgelements computes the exact
// bounds of the same path data (its own arc code, with the same reading of
// compact flags). Ours are cubic pieces of at most a quarter turn, which stray
// from the ellipse by less than 3e-4 of its radius.
TEST(SvgArcTest, BoundsAgreeWithSvgelements)
{
    struct Case {
        const char *data;
        float radius; // the largest radius drawn
    };
    const Case cases[] = {
        { "M 0 0 A 5 5 0 0 1 10 0", 5.0f },
        { "M 0 0 A 1 1 0 0 1 10 0", 5.0f },
        { "M 0 0 A 5 5 0 0 0 10 0", 5.0f },
        { "M 10 20 a 30 10 25 1 0 40 -15", 45.0f },
        { "M 10 20 a 30 10 25 0 1 40 -15", 45.0f },
        { "M 10 20 A 30 10 -60 1 1 30 40", 45.0f },
        { "M0 0 a10 10 0 01 20 0", 10.0f },
        { "M0 0 a5 5 0 1120 20", 15.0f },
        { "M 0 0 A 8 3 45 1 1 4 4 8 3 45 0 0 9 -2", 10.0f },
        { "M -5 -5 A 2 7 190 1 0 -6 -9.5", 8.0f },
    };
    QString input;
    for (const Case &c : cases)
        input += QLatin1String(c.data) + u'\n';
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import sys\n"
                                  "from svgelements import Path\n"
                                  "for line in sys.stdin:\n"
                                  "    b = Path(line.strip()).bbox()\n"
                                  "    print(' '.join(repr(v) for v in b))\n") });
    ASSERT_TRUE(python.waitForStarted()) << "python3 is needed: install the Debian package python3";
    python.write(input.toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0)
        << "svgelements is needed: install the Debian package python3-svgelements\n"
        << python.readAllStandardError().toStdString();
    const QStringList lines
        = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.data);
        const QStringList v = lines[i].split(u' ');
        ASSERT_EQ(v.size(), 4);
        const auto paths = SvgPathParser::ReadSubpaths(QString::fromLatin1(c.data), Matrix2::ident);
        ASSERT_EQ(paths.size(), 1u);
        // The curves sampled finely: the shape's own bounds come from chords.
        const PathShape &path = *paths.front();
        Rect2 box(path.verts.first().Pos());
        for (int j = 0; j < path.prims.size(); ++j) {
            Point2 bez[4];
            ASSERT_TRUE(path.BezierPoints(j, bez));
            for (int k = 0; k <= 256; ++k) {
                const float t = k / 256.0f;
                const float u = 1.0f - t;
                box.Include(bez[0] * (u * u * u) + bez[1] * (3 * u * u * t)
                            + bez[2] * (3 * u * t * t) + bez[3] * (t * t * t));
            }
        }
        const float tolerance = 3e-4f * c.radius + 1e-4f;
        EXPECT_NEAR(box.x, v[0].toFloat(), tolerance);
        EXPECT_NEAR(box.y, v[1].toFloat(), tolerance);
        EXPECT_NEAR(box.x + box.w, v[2].toFloat(), tolerance);
        EXPECT_NEAR(box.y + box.h, v[3].toFloat(), tolerance);
    }
}

// S and T reflect the previous control point only after a curve of their own
// kind; otherwise their first control point is the current point.
TEST(SvgArcTest, SmoothCurvesReflectOnlyAfterTheirKind)
{
    struct Case {
        const char *data;
        int prim;
        Point2 firstControl;
    };
    const Case cases[] = {
        { "M 0 0 L 5 0 S 10 5 15 0", 1, { 5, 0 } },
        { "M 0 0 C 0 5 5 5 5 0 S 10 -5 15 0", 1, { 5, -5 } },
        { "M 0 0 Q 5 5 10 0 S 15 5 20 0", 1, { 10, 0 } },
        { "M 0 0 Q 5 5 10 0 T 20 0", 1, { 10.0f + 2.0f * 5.0f / 3.0f, -10.0f / 3.0f } },
        { "M 0 0 T 10 0 20 0", 1, { 10.0f + 20.0f / 3.0f, 0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        const auto paths = SvgPathParser::ReadSubpaths(QString::fromLatin1(c.data), Matrix2::ident);
        ASSERT_EQ(paths.size(), 1u);
        Point2 bez[4];
        ASSERT_TRUE(paths.front()->BezierPoints(c.prim, bez));
        EXPECT_NEAR(bez[1].x, c.firstControl.x, 1e-4f);
        EXPECT_NEAR(bez[1].y, c.firstControl.y, 1e-4f);
    }
}
