#include "cnc/tools/cncToolDraw.h"

#include "RecordingPaintDevice.h"
#include "TestSupport.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "operations/cncToolDef.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <cmath>

using OstraneTest::RecordedItem;
using OstraneTest::RecordingPaintDevice;

namespace {

cncToolDef makeTool(cncToolDef::TYPE type, float diameter, float length)
{
    cncToolDef tool;
    tool.type = type;
    tool.diameterMm = diameter;
    tool.lengthMm = length;
    tool.radiusMm = 0.0f;
    return tool;
}

// The shank and profile: the only paths filled with a gradient.
std::vector<RecordedItem> filledShapes(const RecordingPaintDevice &device)
{
    std::vector<RecordedItem> out;
    for (const RecordedItem &item : device.items()) {
        if (item.kind == RecordedItem::Path && item.brush.gradient())
            out.push_back(item);
    }
    return out;
}

QStringList texts(const RecordingPaintDevice &device)
{
    QStringList out;
    for (const RecordedItem &item : device.itemsOf(RecordedItem::Text))
        out << item.text;
    return out;
}

class cncToolDrawTest : public testing::Test {
protected:
    // Draws into a recording device of the size; the tool must outlive the call.
    void record(cncToolDraw &draw, RecordingPaintDevice &device, const cncToolDef &tool,
                QSize size = QSize(300, 400))
    {
        draw.setCurrentTool(tool);
        draw.drawTool(device, size);
    }
};

TEST_F(cncToolDrawTest, EndMillLayoutScaleGridAndScaleBar)
{
    const cncToolDef tool = makeTool(cncToolDef::EndMill, 6.0f, 20.0f);
    cncToolDraw draw;
    RecordingPaintDevice device(300, 400);
    record(draw, device, tool);

    EXPECT_EQ(draw.drawRect(), QRect(36, 20, 228, 300));
    EXPECT_EQ(draw.drawCentre(), QPoint(150, 170));
    EXPECT_NEAR(draw.shankLength(), 6.0, 1e-5);
    EXPECT_NEAR(draw.drawScale(), 300.0 / 26.0, 1e-4);
    EXPECT_FLOAT_EQ(draw.gridCellSize(), 2.75f);
    EXPECT_EQ(draw.gridCellPixels(), 31);

    const double k = 300.0 / 26.0;
    const auto shapes = filledShapes(device);
    ASSERT_EQ(shapes.size(), 2u);
    const QRectF shank = shapes[0].rect;
    const QRectF profile = shapes[1].rect;
    EXPECT_NEAR(shank.left(), 150 - 3 * k, 1e-3);
    EXPECT_NEAR(shank.right(), 150 + 3 * k, 1e-3);
    EXPECT_NEAR(shank.top(), 170 - 150.0, 1e-3);
    EXPECT_NEAR(shank.bottom(), 170 - 14 * k / 2, 1e-3); // yJ ≈ −80.8
    EXPECT_NEAR(profile.top(), 170 - 80.77, 0.01);
    EXPECT_NEAR(profile.bottom(), 170 + 150.0, 1e-3);
    EXPECT_NEAR(profile.width(), 6 * k, 1e-3);
    // Square corners without a corner radius.
    EXPECT_TRUE(shapes[1].path.contains(QPointF(150 - 3 * k + 0.5, 170 + 149.5)));

    // Grid lines every 31 px from the axis and the tip, the frame, the marker.
    bool sawAxisPlus31 = false;
    for (const RecordedItem &line : device.itemsOf(RecordedItem::Line)) {
        if (line.line.x1() == 181 && line.line.x2() == 181 && line.line.y2() == 400)
            sawAxisPlus31 = true;
    }
    EXPECT_TRUE(sawAxisPlus31);
    const auto rects = device.itemsOf(RecordedItem::Rect);
    ASSERT_EQ(rects.size(), 2u); // background, border
    EXPECT_EQ(rects.back().rect, QRectF(0, 0, 300, 400));
    EXPECT_EQ(rects.back().pen.color(), draw.color(cncToolDraw::ENT_BORDER, true));
    const auto ellipses = device.itemsOf(RecordedItem::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    const float kf = draw.drawScale();
    const int tip = 170 + int(-kf * (20.0f - 6.0f) / 2.0f + kf * 20.0f);
    EXPECT_EQ(ellipses[0].rect, QRectF(146, tip - 4, 8, 8));
    EXPECT_EQ(ellipses[0].pen.color(), draw.color(cncToolDraw::ENT_TIP_LINE, true));

    EXPECT_TRUE(texts(device).contains(QStringLiteral("11 mm")));
}

TEST_F(cncToolDrawTest, NarrowAreaHasOnlyBackground)
{
    // 70 px wide: the drawing area is 53 px, fewer than two 30 px cells.
    const cncToolDef tool = makeTool(cncToolDef::EndMill, 6.0f, 20.0f);
    cncToolDraw draw;
    RecordingPaintDevice device(70, 400);
    record(draw, device, tool, QSize(70, 400));
    EXPECT_EQ(draw.drawRect().width(), 53);
    EXPECT_EQ(draw.gridCellSize(), 0.0f);
    EXPECT_TRUE(device.itemsOf(RecordedItem::Ellipse).empty());
    const auto rects = device.itemsOf(RecordedItem::Rect);
    ASSERT_EQ(rects.size(), 1u); // the background, no frame
    EXPECT_EQ(rects[0].rect, QRectF(0, 0, 70, 400));
    EXPECT_FALSE(texts(device).contains(QStringLiteral("11 mm")));
}

TEST_F(cncToolDrawTest, ProfilesSpanDiameterAndLength)
{
    struct Case {
        const char *name;
        cncToolDef::TYPE type;
        float radius;
        float angle;
        float tipDiameter;
        float tipLength;
    };
    const Case cases[] = {
        { "end", cncToolDef::EndMill, 1.0f, 0.0f, 0.0f, 0.0f },
        { "ball", cncToolDef::BallMill, 0.0f, 0.0f, 0.0f, 0.0f },
        { "vbit", cncToolDef::VBit, 0.0f, 60.0f, 0.0f, 0.0f },
        { "taperedBall", cncToolDef::TaperedBallMill, 0.5f, 20.0f, 0.0f, 0.0f },
        { "taperedEnd", cncToolDef::TaperedEndMill, 0.0f, 20.0f, 2.0f, 0.0f },
        { "drill", cncToolDef::Drill, 0.0f, 118.0f, 0.0f, 0.0f },
        { "roundOver", cncToolDef::RoundOver, 2.0f, 0.0f, 0.0f, 1.0f },
        { "scribe", cncToolDef::Scribe, 0.0f, 90.0f, 0.0f, 0.0f },
        { "thread", cncToolDef::ThreadMill, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool = makeTool(c.type, 6.0f, 20.0f);
        tool.radiusMm = c.radius;
        tool.includedAngleDegrees = c.angle;
        tool.tipDiameterMm = c.tipDiameter;
        tool.tipLengthMm = c.tipLength;
        tool.minorDiameterMm = 4.0f;
        tool.threadPitchMm = 1.5f;
        tool.teethNumber = 3;
        cncToolDraw draw;
        RecordingPaintDevice device(300, 400);
        record(draw, device, tool);
        const double k = draw.drawScale();
        const auto shapes = filledShapes(device);
        ASSERT_EQ(shapes.size(), 2u);
        QRectF both = shapes[0].rect.united(shapes[1].rect);
        EXPECT_NEAR(both.width(), k * 6.0, 1e-3);
        EXPECT_NEAR(both.height(), k * 26.0, 1e-3);
        EXPECT_NEAR(both.center().x(), 150.0, 1e-3);
        EXPECT_NEAR(both.center().y(), 170.0, 1e-3);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(cncToolDrawTest, ThreadMillToothCountAndNeck)
{
    for (int teeth : { 0, 1, 4 }) {
        SCOPED_TRACE(teeth);
        cncToolDef tool = makeTool(cncToolDef::ThreadMill, 6.0f, 20.0f);
        tool.teethNumber = teeth;
        tool.threadPitchMm = 2.0f;
        tool.minorDiameterMm = 4.0f;
        cncToolDraw draw;
        RecordingPaintDevice device(300, 400);
        record(draw, device, tool);
        const QPainterPath profile = filledShapes(device)[1].path;
        const double hw = draw.drawScale() * 3.0;
        int crests = 0;
        for (int i = 0; i < profile.elementCount(); ++i) {
            if (std::fabs(profile.elementAt(i).x - (150 - hw)) < 1e-3)
                ++crests;
        }
        EXPECT_EQ(crests, teeth >= 2 ? teeth : 1);
        EXPECT_NEAR(profile.elementAt(0).x, 150 - draw.drawScale() * 2.0, 1e-4); // the neck
    }
    // A minor diameter above the diameter puts the neck at the full width.
    cncToolDef wide = makeTool(cncToolDef::ThreadMill, 6.0f, 20.0f);
    wide.minorDiameterMm = 8.0f;
    cncToolDraw draw;
    RecordingPaintDevice device(300, 400);
    record(draw, device, wide);
    const QPainterPath profile = filledShapes(device)[1].path;
    EXPECT_NEAR(profile.elementAt(0).x, 150 - draw.drawScale() * 3.0, 1e-4);
    EXPECT_NEAR(profile.boundingRect().width(), draw.drawScale() * 6.0, 1e-4);
}

TEST_F(cncToolDrawTest, ShankSwitchesOffAndBack)
{
    const cncToolDef tool = makeTool(cncToolDef::EndMill, 6.0f, 20.0f);
    cncToolDraw draw;
    draw.setShankLength(7.0);
    draw.setDrawShank(false);
    EXPECT_EQ(draw.shankLength(), 0.0);
    RecordingPaintDevice device(300, 400);
    record(draw, device, tool);
    EXPECT_NEAR(draw.drawScale(), 15.0, 1e-5); // min(228 / 6, 300 / 20)
    EXPECT_EQ(filledShapes(device).size(), 1u);
    draw.setDrawShank(true);
    EXPECT_EQ(draw.shankLength(), 7.0); // restored, then the 0.3 rule applies on drawing
    draw.setShankLength(0.0);
    EXPECT_FALSE(draw.drawShank());
    draw.setShankLength(2.0);
    EXPECT_TRUE(draw.drawShank());
}

TEST_F(cncToolDrawTest, DegenerateToolsGiveAFilledEmptyFrame)
{
    struct Case {
        const char *name;
        cncToolDef::TYPE type;
        float diameter;
        float length;
        float angle;
    };
    const Case cases[] = {
        { "noTool", cncToolDef::EndMill, 0.0f, 0.0f, 0.0f },
        { "zeroDiameter", cncToolDef::EndMill, 0.0f, 20.0f, 0.0f },
        { "negativeDiameter", cncToolDef::BallMill, -3.0f, 20.0f, 0.0f },
        { "vbitZeroAngle", cncToolDef::VBit, 6.0f, 20.0f, 0.0f },
        { "vbitFlat", cncToolDef::VBit, 6.0f, 20.0f, 180.0f },
        { "drillZeroAngle", cncToolDef::Drill, 6.0f, 20.0f, 0.0f },
        { "nanLength", cncToolDef::EndMill, 6.0f, std::nanf(""), 0.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool = makeTool(c.type, c.diameter, c.length);
        tool.includedAngleDegrees = c.angle;
        cncToolDraw draw;
        if (std::string(c.name) != "noTool")
            draw.setCurrentTool(tool);
        const QImage image = draw.drawTool(QSize(120, 160));
        ASSERT_FALSE(image.isNull());
        const QRgb background = draw.color(cncToolDraw::ENT_BACKGROUND, false).rgba();
        EXPECT_EQ(image.pixel(60, 80), background);
        EXPECT_NE(image.pixel(0, 80), background); // the frame
        EXPECT_TRUE(std::isfinite(draw.drawScale()));

        RecordingPaintDevice device(120, 160);
        if (std::string(c.name) != "noTool")
            draw.setCurrentTool(tool);
        draw.drawTool(device, QSize(120, 160));
        EXPECT_TRUE(device.itemsOf(RecordedItem::Path).empty());
        EXPECT_TRUE(device.itemsOf(RecordedItem::Text).empty());
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(cncToolDrawTest, AnnotationsByTypeAndSelection)
{
    const cncToolDef ball = makeTool(cncToolDef::BallMill, 6.0f, 20.0f);
    {
        cncToolDraw draw;
        RecordingPaintDevice device(300, 400);
        record(draw, device, ball);
        const QStringList labels = texts(device);
        EXPECT_EQ(labels.size(), 3) << labels.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(labels.contains(ball.GetLengthAsString()));
        EXPECT_TRUE(labels.contains(ball.GetDiameterAsString(false)));
    }
    {
        cncToolDraw draw;
        draw.setDrawOnlySelectedDimension(true);
        RecordingPaintDevice device(300, 400);
        record(draw, device, ball);
        EXPECT_EQ(texts(device), QStringList { QStringLiteral("11 mm") });
        draw.setDimensionVisibility(cncToolDraw::DIM_GRID_SCALE, false);
        RecordingPaintDevice hidden(300, 400);
        record(draw, hidden, ball);
        EXPECT_TRUE(texts(hidden).isEmpty());
    }
    {
        // The selected dimension draws 3 px in its own colour; arrows and ticks 1 px.
        cncToolDraw draw;
        draw.selectDimension(cncToolDraw::DIM_DIAMETER);
        RecordingPaintDevice device(300, 400);
        record(draw, device, ball);
        const QColor selected = draw.color(cncToolDraw::ENT_DIMENSION_SELECTED, true);
        const QColor normal = draw.color(cncToolDraw::ENT_DIMENSION, true);
        int selectedLines = 0;
        int normalLines = 0;
        for (const RecordedItem &line : device.itemsOf(RecordedItem::Line)) {
            if (line.pen.color() == selected && line.pen.width() == 3)
                ++selectedLines;
            if (line.pen.color() == normal && line.pen.width() == 2)
                ++normalLines;
        }
        EXPECT_GE(selectedLines, 1);
        EXPECT_GE(normalLines, 3); // the scale bar and its ticks, the length
        for (const RecordedItem &arrow : device.itemsOf(RecordedItem::Polygon))
            EXPECT_EQ(arrow.pen.width(), 1);
        EXPECT_EQ(device.itemsOf(RecordedItem::Polygon).size(), 4u);
    }
}

TEST_F(cncToolDrawTest, TypeAnnotations)
{
    cncToolDef vbit = makeTool(cncToolDef::VBit, 12.7f, 11.0f);
    vbit.includedAngleDegrees = 60.0f;
    cncToolDraw draw;
    RecordingPaintDevice device(300, 400);
    record(draw, device, vbit);
    EXPECT_TRUE(texts(device).contains(QStringLiteral("60°")));

    // A tapered end mill with no flat still labels its zero tip diameter.
    cncToolDef tapered = makeTool(cncToolDef::TaperedEndMill, 6.0f, 20.0f);
    tapered.includedAngleDegrees = 10.0f;
    cncToolDraw taperedDraw;
    RecordingPaintDevice taperedDevice(300, 400);
    record(taperedDraw, taperedDevice, tapered);
    EXPECT_TRUE(texts(taperedDevice).contains(QStringLiteral("0 mm")));

    // A corner radius drawn 32 px or smaller is an arc and a cross, no label.
    cncToolDef end = makeTool(cncToolDef::EndMill, 6.0f, 20.0f);
    end.radiusMm = 1.0f; // 11.5 px
    cncToolDraw endDraw;
    RecordingPaintDevice endDevice(300, 400);
    record(endDraw, endDevice, end);
    EXPECT_FALSE(texts(endDevice).contains(QStringLiteral("1 mm")));
    const float k = endDraw.drawScale();
    const float tipY = -k * (20.0f - 6.0f) / 2.0f + k * 20.0f;
    const QPointF centre(150 - k * 2.0f, 170 + tipY - k * 1.0f);
    int crossLines = 0;
    for (const RecordedItem &line : endDevice.itemsOf(RecordedItem::Line)) {
        if (line.line.center() == QPointF(int(centre.x()), int(centre.y())))
            ++crossLines;
    }
    EXPECT_EQ(crossLines, 2);
}

TEST_F(cncToolDrawTest, LengthLabelFit)
{
    // 40 px horizontal, 16 px arrows: a 30 px label (gap 35) doesn't fit
    // (40 ≤ 35 + 32), so the arrows point in from outside, label kept.
    const QPointF p1(100, 50);
    const QPointF p2(140, 50);
    const QRectF label30(105, 42, 30, 16);
    const auto narrow = cncToolDraw::layoutLengthDimension(p1, p2, label30, true, 16);
    EXPECT_FALSE(narrow.fits);
    EXPECT_NEAR(narrow.gap, 35.0, 1e-6);
    EXPECT_NEAR(narrow.arrowAngle1, M_PI, 1e-9);
    EXPECT_NEAR(narrow.arrowAngle2, 0.0, 1e-9);
    EXPECT_FALSE(narrow.labelMoved);
    EXPECT_EQ(narrow.labelRect, label30);
    ASSERT_EQ(narrow.segmentCount, 2);
    EXPECT_EQ(narrow.segments[0], QLineF(84, 50, 68, 50)); // a tail beyond the arrow

    // A 40 px label (gap 45) moves below the dimension by its own height.
    const QRectF label40(100, 42, 40, 16);
    const auto wide = cncToolDraw::layoutLengthDimension(p1, p2, label40, true, 16);
    EXPECT_TRUE(wide.labelMoved);
    EXPECT_NEAR(wide.labelRect.top(), 58.0, 1e-9);
    EXPECT_NEAR(wide.labelRect.left(), 100.0, 1e-9);

    // Labels off and room enough: one line between the arrowheads.
    const auto plain = cncToolDraw::layoutLengthDimension(p1, QPointF(200, 50), label30, false, 16);
    EXPECT_TRUE(plain.fits);
    ASSERT_EQ(plain.segmentCount, 1);
    EXPECT_EQ(plain.segments[0], QLineF(116, 50, 184, 50));
}

TEST_F(cncToolDrawTest, UnitTextsAndNumbers)
{
    cncToolDraw draw;
    EXPECT_EQ(draw.unitString(2.75f * 4, 3), QStringLiteral("11 mm"));
    EXPECT_EQ(draw.unitString(0.05f * 4, 3), QStringLiteral("200 μm"));
    EXPECT_EQ(draw.unitString(0.005f * 4, 3), QStringLiteral("20000 nm"));
    EXPECT_EQ(cncToolDraw::numberText(12.7f), QStringLiteral("12.7"));
    EXPECT_EQ(cncToolDraw::numberText(0.00005), QStringLiteral("5e-05"));

    cncToolDef inch = makeTool(cncToolDef::EndMill, 12.7f, 20.0f);
    inch.metric = false;
    draw.setCurrentTool(inch);
    EXPECT_EQ(draw.dimensionString(3.175f), QStringLiteral("0.125 in"));
    cncToolDef metric = makeTool(cncToolDef::EndMill, 12.7f, 20.0f);
    draw.setCurrentTool(metric);
    EXPECT_EQ(draw.dimensionString(3.175f), QStringLiteral("3.175 mm"));

    // The apex of a 90° cone tangent to a ball of radius 1 lies √2 − 1 below it.
    EXPECT_NEAR(cncToolDraw::calculateRadiusTipOffset(1.0, 90.0), std::sqrt(2.0) - 1.0, 1e-6);
}

TEST_F(cncToolDrawTest, SettersClampAndGradientLightensDarkColours)
{
    cncToolDraw draw;
    draw.setLineThickness(cncToolDraw::ENT_TOOL, 0);
    EXPECT_EQ(draw.lineThickness(cncToolDraw::ENT_TOOL), 1);
    draw.setLineThickness(cncToolDraw::ENT_TOOL, -3);
    EXPECT_EQ(draw.lineThickness(cncToolDraw::ENT_TOOL), 1);
    draw.setGridMajorInterval(-1);
    EXPECT_EQ(draw.gridMajorInterval(), 0);
    draw.setDimensionArrowSize(QSize(0, 20));
    draw.setDimensionFontSize(0);
    draw.setDimensionFontSize(14);
    EXPECT_EQ(draw.dimensionFontSize(), 14);

    const QColor dark = QColor::fromHslF(0.6f, 0.5f, 0.2f);
    const QBrush brush = cncToolDraw::generateGradient(dark);
    ASSERT_NE(brush.gradient(), nullptr);
    EXPECT_EQ(brush.gradient()->spread(), QGradient::ReflectSpread);
    const QGradientStops stops = brush.gradient()->stops();
    ASSERT_EQ(stops.size(), 5);
    EXPECT_NEAR(stops[2].second.lightnessF(), 0.64, 0.01);
}

// Inkscape measures the profile drawn through the SVG generator: k·D wide
// and k·(L + S) high.
TEST_F(cncToolDrawTest, SvgProfileMeasuredByInkscape)
{
    const QString inkscape = QStandardPaths::findExecutable(QStringLiteral("inkscape"));
    ASSERT_FALSE(inkscape.isEmpty()) << "install the Debian package inkscape";
    QTemporaryDir dir;
    struct Case {
        const char *name;
        cncToolDef::TYPE type;
        float angle;
    };
    const Case cases[] = { { "end", cncToolDef::EndMill, 0.0f },
                           { "ball", cncToolDef::BallMill, 0.0f },
                           { "vbit", cncToolDef::VBit, 90.0f } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool = makeTool(c.type, 6.0f, 20.0f);
        tool.includedAngleDegrees = c.angle;
        cncToolDraw draw;
        draw.setDrawGrid(false);
        draw.setDrawDimensions(false);
        draw.setCurrentTool(tool);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".svg"));
        QSvgGenerator svg;
        svg.setFileName(file);
        svg.setSize(QSize(300, 400));
        svg.setViewBox(QRect(0, 0, 300, 400));
        svg.setResolution(96); // Inkscape's user unit
        draw.drawTool(svg, QSize(300, 400));

        QProcess process;
        process.start(inkscape, { QStringLiteral("--query-all"), file });
        ASSERT_TRUE(process.waitForFinished(60000));
        const QStringList lines
            = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The background fills the page; the shank and profile are the two
        // objects narrower than it, and together span the tool.
        QRectF tool2;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(','));
            if (f.size() != 5 || !f[0].startsWith(QLatin1String("path")))
                continue;
            const QRectF r(f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble());
            if (r.width() < 290)
                tool2 = tool2.isNull() ? r : tool2.united(r);
        }
        // Inkscape's boxes include the 1 px transparent outline and its joins.
        const double k = draw.drawScale();
        EXPECT_GE(tool2.width(), k * 6.0 - 0.01);
        EXPECT_LE(tool2.width(), k * 6.0 + 1.5);
        EXPECT_GE(tool2.height(), k * 26.0 - 0.01);
        EXPECT_LE(tool2.height(), k * 26.0 + 1.5);
    }
}

// Pictures of the four tools a reviewer looks at, light and dark, under the build folder.
TEST_F(cncToolDrawTest, SavesPicturesLightAndDark)
{
    const QByteArray buildDir = qgetenv("OSTRANE_BUILD_DIR");
    const QString folder
        = (buildDir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(buildDir))
        + QStringLiteral("/pictures/tools");
    ASSERT_TRUE(QDir().mkpath(folder));
    cncToolDef end = makeTool(cncToolDef::EndMill, 6.0f, 20.0f);
    end.radiusMm = 1.5f;
    cncToolDef ball = makeTool(cncToolDef::BallMill, 6.0f, 20.0f);
    cncToolDef vbit = makeTool(cncToolDef::VBit, 12.7f, 11.0f);
    vbit.includedAngleDegrees = 60.0f;
    cncToolDef thread = makeTool(cncToolDef::ThreadMill, 6.0f, 12.0f);
    thread.minorDiameterMm = 4.5f;
    thread.threadPitchMm = 1.5f;
    thread.teethNumber = 4;
    const std::pair<const char *, const cncToolDef *> tools[] = {
        { "endmill", &end }, { "ballmill", &ball }, { "vbit", &vbit }, { "threadmill", &thread }
    };
    Core_Theme *theme = Globs::Theme();
    for (Core_Theme::ColorScheme scheme : { Core_Theme::Light, Core_Theme::Dark }) {
        ASSERT_TRUE(theme->loadTheme(scheme));
        const QString suffix
            = scheme == Core_Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[name, tool] : tools) {
            cncToolDraw draw;
            draw.setDimensionFontSize(13);
            draw.setDimensionArrowSize(QSize(9, 13));
            draw.setCurrentTool(*tool);
            draw.selectDimension(cncToolDraw::DIM_DIAMETER);
            const QImage image = draw.drawTool(QSize(300, 400));
            const QString file
                = folder + QStringLiteral("/%1-%2.png").arg(QLatin1String(name), suffix);
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
    }
    ASSERT_TRUE(theme->loadTheme(Core_Theme::Light));
}

} // namespace
