#include "ScreensFolder.h"

#include "TestSupport.h"
#include "cnc/tools/cncFluteDraw.h"
#include "cnc/tools/cncToolDraw.h"
#include "core/Core_Theme.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "document/Project.h"
#include "operations/cncToolDef.h"
#include "ui/kit/Core_Style.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSet>

#include <utility>

// The tour's tool pictures: the side views of an end mill, a ball mill, a
// V-bit and a thread mill as the tool editor draws them, and the fluting
// diagram of an end mill, light and dark, with one sheet of each scheme.
namespace {

QString toolsTourFolder() { return OstraneTest::ScreensFolder(QStringLiteral("tour")); }

cncToolDef toolsTourTool(cncToolDef::TYPE type, float diameter, float length)
{
    cncToolDef tool;
    tool.type = type;
    tool.diameterMm = diameter;
    tool.lengthMm = length;
    tool.BuildHeightLUT(12.0f);
    return tool;
}

// More than a handful of colours: the picture shows a drawing, not a blank
// background.
int toolsColourCount(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); y += 2) {
        for (int x = 0; x < argb.width(); x += 2)
            colours.insert(argb.pixel(x, y));
    }
    return int(colours.size());
}

TEST(TourTools, ToolDrawingsAndFluteDiagramLightAndDark)
{
    Project project;
    project.cncSetup.maxDepth = 12.0f;
    Project *const savedProject = ENG.project;
    ENG.project = &project;
    Core_Theme *theme = Globs::Theme();
    // About the height the main window gives the style from the interface font.
    const float savedFontHeight = Globs::Style()->fontHeight();
    Globs::Style()->setFontHeight(13.0f);
    const auto restore = qScopeGuard([savedProject, theme, savedFontHeight] {
        ENG.project = savedProject;
        theme->loadTheme(Core_Theme::Light);
        Globs::Style()->setFontHeight(savedFontHeight);
    });

    cncToolDef end = toolsTourTool(cncToolDef::EndMill, 6.0f, 20.0f);
    end.radiusMm = 1.5f;
    cncToolDef ball = toolsTourTool(cncToolDef::BallMill, 6.0f, 20.0f);
    cncToolDef vbit = toolsTourTool(cncToolDef::VBit, 12.7f, 11.0f);
    vbit.includedAngleDegrees = 60.0f;
    vbit.BuildHeightLUT(12.0f);
    cncToolDef thread = toolsTourTool(cncToolDef::ThreadMill, 6.0f, 12.0f);
    thread.minorDiameterMm = 4.5f;
    thread.threadPitchMm = 1.5f;
    thread.teethNumber = 4;
    thread.BuildHeightLUT(12.0f);
    const std::pair<const char *, const cncToolDef *> tools[] = {
        { "endmill", &end }, { "ballmill", &ball }, { "vbit", &vbit }, { "threadmill", &thread }
    };

    Cut_Flute::FLUTE entry;
    entry.shape = 3;
    entry.percent = 20.0f;
    Cut_Flute::FLUTE exit;
    exit.shape = 1;
    exit.lengthType = 1;
    exit.length = 10.0f;

    for (Core_Theme::ColorScheme scheme : { Core_Theme::Light, Core_Theme::Dark }) {
        ASSERT_TRUE(theme->loadTheme(scheme));
        const QString suffix
            = scheme == Core_Theme::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(suffix.toStdString());
        QList<QImage> pictures;
        for (const auto &[name, tool] : tools) {
            SCOPED_TRACE(name);
            cncToolDraw draw;
            draw.setDimensionFontSize(13);
            draw.setDimensionArrowSize(QSize(9, 13));
            draw.setCurrentTool(*tool);
            draw.selectDimension(cncToolDraw::DIM_DIAMETER);
            const QImage image = draw.drawTool(QSize(300, 400));
            ASSERT_EQ(image.size(), QSize(300, 400));
            EXPECT_GT(toolsColourCount(image), 8);
            const QString file = toolsTourFolder()
                + QStringLiteral("/tools-%1-%2.png").arg(QLatin1String(name), suffix);
            EXPECT_TRUE(image.save(file)) << file.toStdString();
            pictures.append(image);
        }
        cncFluteDraw flute(end, 3.0f, 0.0f, entry, exit, QSize(800, 600), 1.0, 10.0f, 4.0f);
        const QImage diagram = flute.draw();
        ASSERT_EQ(diagram.size(), QSize(800, 600));
        EXPECT_GT(toolsColourCount(diagram), 16);
        const QString file
            = toolsTourFolder() + QStringLiteral("/tools-flute-diagram-%1.png").arg(suffix);
        EXPECT_TRUE(diagram.save(file)) << file.toStdString();

        // One sheet: the four tools in a row above the diagram.
        QImage sheet(1200, 1000, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(theme->color(Core_Theme::ImageTraceBackground));
        QPainter painter(&sheet);
        for (int i = 0; i < pictures.size(); ++i)
            painter.drawImage(QPoint(i * 300, 0), pictures.at(i));
        painter.drawImage(QPoint(200, 400), diagram);
        painter.end();
        const QString sheetFile
            = toolsTourFolder() + QStringLiteral("/tools-sheet-%1.png").arg(suffix);
        EXPECT_TRUE(sheet.save(sheetFile)) << sheetFile.toStdString();
    }
}

} // namespace
