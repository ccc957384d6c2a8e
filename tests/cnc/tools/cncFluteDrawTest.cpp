#include "cnc/tools/cncFluteDraw.h"

#include "TestSupport.h"

#include "core/Core_Theme.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "document/Project.h"
#include "ui/kit/Core_Style.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

cncToolDef tool(cncToolDef::TYPE type, float diameter, float angle = 0.0f)
{
    cncToolDef t;
    t.type = type;
    t.diameterMm = diameter;
    t.includedAngleDegrees = angle;
    t.lengthMm = 20.0f;
    t.BuildHeightLUT(12.0f);
    return t;
}

Cut_Flute::FLUTE percentRamp(float percent, int shape = 1)
{
    Cut_Flute::FLUTE ramp;
    ramp.shape = shape;
    ramp.lengthType = 0;
    ramp.percent = percent;
    return ramp;
}

Cut_Flute::FLUTE lengthRamp(float length, int shape = 1)
{
    Cut_Flute::FLUTE ramp;
    ramp.shape = shape;
    ramp.lengthType = 1;
    ramp.length = length;
    return ramp;
}

QStringList labelTexts(const cncFluteDraw &draw)
{
    QStringList out;
    for (const auto &label : draw.rampLabels())
        out << label.text;
    return out;
}

class cncFluteDrawTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ENG.project;
        m_project.cncSetup.maxDepth = 12.0f;
        ENG.project = &m_project;
        m_savedFontHeight = Globs::Style()->fontHeight();
        Globs::Style()->setFontHeight(14.0f);
    }
    void TearDown() override
    {
        ENG.project = m_saved;
        Globs::Style()->setFontHeight(m_savedFontHeight);
    }

    Project m_project;
    Project *m_saved = nullptr;
    float m_savedFontHeight = 0.0f;
};

TEST_F(cncFluteDrawTest, ZeroDepthDrawsNothing)
{
    cncFluteDraw draw(tool(cncToolDef::EndMill, 6.0f), 0.0f, 42.0f, percentRamp(25),
                      percentRamp(25), QSize(500, 300), 1.0, 10.0f, 4.0f);
    EXPECT_TRUE(draw.draw().isNull());
    EXPECT_EQ(draw.fluteLength(), 42.0f);
    EXPECT_TRUE(draw.topGradient().isNull());
}

TEST_F(cncFluteDrawTest, LayoutScalesAndFluteLength)
{
    cncFluteDraw draw(tool(cncToolDef::EndMill, 6.0f), 3.0f, 0.0f, percentRamp(25), percentRamp(25),
                      QSize(500, 300), 2.0, 10.0f, 4.0f);
    const QRectF top = draw.topRect();
    EXPECT_NEAR(draw.scale(), top.height() * 0.5 / 6.0, 1e-4);
    EXPECT_NEAR(draw.fluteLength(), top.width() / draw.scale() - 6.0, 1e-3);
    EXPECT_EQ(draw.sideRect().x(), top.x());
    // The flute spans the view's width less one tool radius at each end.
    EXPECT_NEAR(draw.start(), top.x() + 3.0 * draw.scale(), 0.5);
    EXPECT_NEAR(draw.end(), top.right() - 3.0 * draw.scale(), 0.5);
    const QImage image = draw.draw();
    EXPECT_EQ(image.size(), QSize(1000, 600));
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_FALSE(draw.topGradient().isNull());
    EXPECT_EQ(draw.topGradient().format(), QImage::Format_Indexed8);
    EXPECT_EQ(draw.topGradient().colorCount(), 256);
}

// The views sit right of the label column and one font height more, the font
// height being the style's, whatever the application font measures.
TEST_F(cncFluteDrawTest, FontHeightComesFromTheStyle)
{
    for (const float height : { 9.0f, 14.5f, 22.0f }) {
        SCOPED_TRACE(height);
        Globs::Style()->setFontHeight(height);
        const int F = int(height);
        QFont font = QGuiApplication::font();
        font.setPixelSize(F);
        const QFontMetricsF metrics(font);
        const double column = std::max(metrics.horizontalAdvance(QStringLiteral("88.88")),
                                       metrics.horizontalAdvance(QStringLiteral("mm")))
            + 4.0;
        cncFluteDraw draw(tool(cncToolDef::EndMill, 6.0f), 3.0f, 0.0f, percentRamp(25),
                          percentRamp(25), QSize(500, 300), 1.0, 10.0f, 4.0f);
        EXPECT_NEAR(draw.topRect().x(), 10.0 + column + F, 1e-3);
        EXPECT_NEAR(draw.topRect().width(), 500.0 - 20.0 - column - 2.0 * F, 1e-3);
    }
}

TEST_F(cncFluteDrawTest, RampsAndLabels)
{
    const cncToolDef endMill = tool(cncToolDef::EndMill, 6.0f);
    {
        // 30 % and 80 %: shrunk to 3/11 and 8/11 of the flute, middle "-10%".
        cncFluteDraw draw(endMill, 3.0f, 0.0f, percentRamp(30), percentRamp(80), QSize(500, 300),
                          1.0, 10.0f, 4.0f);
        const double P = draw.end() - draw.start();
        EXPECT_NEAR((draw.entryEnd() - draw.start()) / P, 3.0 / 11.0, 1e-5);
        EXPECT_NEAR((draw.end() - draw.exitStart()) / P, 8.0 / 11.0, 1e-5);
        EXPECT_EQ(
            labelTexts(draw),
            (QStringList { QStringLiteral("30%"), QStringLiteral("-10%"), QStringLiteral("80%") }));
    }
    {
        cncFluteDraw draw(endMill, 3.0f, 0.0f, percentRamp(12.5f), percentRamp(85), QSize(500, 300),
                          1.0, 10.0f, 4.0f);
        EXPECT_EQ(
            labelTexts(draw),
            (QStringList { QStringLiteral("13%"), QStringLiteral("3%"), QStringLiteral("85%") }));
    }
    {
        // Two lengths longer together than the flute meet; no middle label.
        cncFluteDraw draw(endMill, 3.0f, 0.0f, lengthRamp(500), lengthRamp(500), QSize(500, 300),
                          1.0, 10.0f, 4.0f);
        EXPECT_NEAR(draw.entryEnd(), draw.exitStart(), 1e-3);
        EXPECT_NEAR(draw.entryEnd() - draw.start(), draw.end() - draw.exitStart(), 1e-3);
        EXPECT_EQ(labelTexts(draw),
                  (QStringList { QStringLiteral("500.00 mm"), QStringLiteral("500.00 mm") }));
    }
    {
        // A vertical plunge keeps its stored percentage in the layout.
        cncFluteDraw draw(endMill, 3.0f, 0.0f, percentRamp(20, 0), percentRamp(20), QSize(500, 300),
                          1.0, 10.0f, 4.0f);
        EXPECT_NEAR((draw.entryEnd() - draw.start()) / (draw.end() - draw.start()), 0.2, 1e-5);
    }
}

TEST_F(cncFluteDrawTest, OverlappingLabelIsPushedLeft)
{
    cncFluteDraw draw(tool(cncToolDef::EndMill, 6.0f), 3.0f, 0.0f, percentRamp(25), percentRamp(25),
                      QSize(500, 300), 1.0, 10.0f, 4.0f);
    const QList<cncFluteDraw::HorizontalLabel> labels {
        { QStringLiteral("100.00 mm"), 100.0f, 95.0f, 105.0f },
        { QStringLiteral("200.00 mm"), 110.0f, 105.0f, 115.0f }
    };
    const auto placed = draw.placeLabels(labels);
    ASSERT_EQ(placed.size(), 2);
    EXPECT_TRUE(placed[0].moved);
    EXPECT_FALSE(placed[1].moved);
    EXPECT_NEAR(placed[0].right, placed[1].left - 4.0f, 1e-4);
    EXPECT_NEAR(placed[1].centre, 110.0f, 1e-4); // too narrow a span: the anchor
}

TEST_F(cncFluteDrawTest, DeepGrooveIsSqueezedIntoTheSideView)
{
    cncFluteDraw draw(tool(cncToolDef::VBit, 6.0f, 30.0f), 40.0f, 0.0f, percentRamp(25),
                      percentRamp(25), QSize(500, 300), 1.0, 10.0f, 4.0f);
    EXPECT_NEAR(draw.depthScale(), draw.sideRect().height() / 40.0, 1e-4);
    EXPECT_LT(draw.depthScale(), draw.scale());
    EXPECT_NEAR(draw.tipPath().boundingRect().height(), draw.sideRect().height(), 1e-3);
}

TEST_F(cncFluteDrawTest, ArrowAnglesFollowTheRamps)
{
    cncFluteDraw draw(tool(cncToolDef::EndMill, 6.0f), 3.0f, 0.0f, percentRamp(25), percentRamp(25),
                      QSize(500, 300), 1.0, 10.0f, 4.0f);
    const double d = 3.0 * draw.depthScale();
    EXPECT_NEAR(draw.entryArrowAngle(), std::atan(d / (draw.entryEnd() - draw.start())), 1e-4);
    EXPECT_NEAR(draw.exitArrowAngle(), -std::atan(d / (draw.end() - draw.exitStart())), 1e-4);
}

// The flute diagrams of an end mill, a ball mill and a V-bit, light and dark.
TEST_F(cncFluteDrawTest, SavesPicturesLightAndDark)
{
    const QByteArray buildDir = qgetenv("OSTRANE_BUILD_DIR");
    const QString folder
        = (buildDir.isEmpty() ? QDir::currentPath() : QString::fromLocal8Bit(buildDir))
        + QStringLiteral("/pictures/tools");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::pair<const char *, cncToolDef> tools[]
        = { { "endmill", tool(cncToolDef::EndMill, 6.0f) },
            { "ballmill", tool(cncToolDef::BallMill, 6.0f) },
            { "vbit", tool(cncToolDef::VBit, 12.7f, 60.0f) } };
    Core_Theme *theme = Globs::Theme();
    for (Core_Theme::ColorScheme scheme : { Core_Theme::Light, Core_Theme::Dark }) {
        ASSERT_TRUE(theme->loadTheme(scheme));
        const QString suffix
            = scheme == Core_Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[name, t] : tools) {
            cncFluteDraw draw(t, 3.0f, 0.0f, percentRamp(20, 3), lengthRamp(10, 4), QSize(500, 300),
                              2.0, 10.0f, 4.0f);
            const QImage image = draw.draw();
            ASSERT_FALSE(image.isNull());
            const QString file
                = folder + QStringLiteral("/flute-%1-%2.png").arg(QLatin1String(name), suffix);
            EXPECT_TRUE(image.save(file)) << file.toStdString();
        }
    }
    ASSERT_TRUE(theme->loadTheme(Core_Theme::Light));
}

} // namespace
