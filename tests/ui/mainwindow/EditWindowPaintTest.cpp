#include "ui/mainwindow/EditWindow.h"

#include "../../undo/UndoTestWorld.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "settings/Preferences.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <memory>

namespace {

// A bare canvas of 1000 × 500 pixels over a 400 × 200 mm page at zoom 1
// (2.5 pixels a millimetre), rendered offscreen. Each picture is also
// saved under the build folder for a reviewer.
class EditWindowPaintTest : public UndoTestWorld::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        ENG.workspace.SetWorkpieceSize(Point2(400, 200));
        ENG.workspace.ShowWorkpieceView();
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        prefs().GridSpacing(10);
        prefs().GridShade(0);
        canvas = std::make_unique<EditWindow>(nullptr);
        canvas->resize(1000, 500);
        canvas->SetViewBounds(Rect2(Point2(0, 0), Point2(400, 200)));
        layer(0)->color = QColor(200, 0, 0);
        layer(30)->color = QColor(0, 0, 200);
        background = Globs::WorkspaceTheme()->color(Core_Theme::WorkspaceBackground).rgb();
    }
    void TearDown() override
    {
        canvas.reset();
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        World::TearDown();
    }

    QImage render(const char *name)
    {
        QImage image = canvas->RenderToImage().convertToFormat(QImage::Format_RGB32);
        const QByteArray build = qgetenv("OSTRANE_BUILD_DIR");
        if (!build.isEmpty()) {
            const QString folder
                = QString::fromLocal8Bit(build) + QStringLiteral("/screens/canvas");
            QDir().mkpath(folder);
            image.save(folder + '/' + QLatin1String(name) + QStringLiteral(".png"));
        }
        return image;
    }

    QPoint pixel(const Point2 &mm)
    {
        canvas->BuildViewMatrices();
        const Point2 p = canvas->FromPage(mm);
        return QPoint(int(std::floor(p.x)), int(std::floor(p.y)));
    }

    // Whether any pixel within one of the point differs from the background.
    bool inkNear(const QImage &image, const QPoint &p)
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixel(p + QPoint(dx, dy)) != background)
                    return true;
        return false;
    }

    // Zoom so one grid cell of 10 mm spans cellPx pixels, centred on the page.
    void zoomToCell(float cellPx)
    {
        canvas->SetViewBounds(Rect2(Point2(0, 0), Point2(400, 200)));
        canvas->ZoomRelative(cellPx / 25.0f);
    }

    std::unique_ptr<EditWindow> canvas;
    QRgb background = 0;
};

TEST_F(EditWindowPaintTest, SubdivisionsAppearFromEightyOnePixelsACell)
{
    // Column of the first tenth line right of x = 200 mm, well inside the page.
    zoomToCell(79);
    QImage image = render("grid-79px");
    EXPECT_FALSE(inkNear(image, pixel(Point2(203, 101.5f))));
    EXPECT_TRUE(inkNear(image, pixel(Point2(210, 101.5f))));

    zoomToCell(81);
    image = render("grid-81px");
    EXPECT_TRUE(inkNear(image, pixel(Point2(203, 101.5f))));

    ENG.designUnits.SetUnits(UNITS_IN_MIN);
    image = render("grid-81px-inch");
    EXPECT_TRUE(inkNear(image, pixel(Point2(203.75f, 100.6f)))); // 3/8 of a cell
    EXPECT_FALSE(inkNear(image, pixel(Point2(203, 100.6f))));
}

TEST_F(EditWindowPaintTest, ShadeTwoFiftyFiveHidesTheGrid)
{
    QImage image = render("grid-shade-0");
    EXPECT_TRUE(inkNear(image, pixel(Point2(100, 55))));
    prefs().GridShade(255);
    image = render("grid-shade-255");
    EXPECT_FALSE(inkNear(image, pixel(Point2(100, 55))));
}

TEST_F(EditWindowPaintTest, RulerStepsStayApartAndChooseTheirDecimals)
{
    struct Case {
        const char *name;
        float zoom;
        float step;
        int decimals;
    };
    // 10 mm is 25 px at zoom 1: doubled to 40 mm (100 px) ... halved when zoomed in.
    const Case cases[] = {
        { "fit", 1, 20, 0 },
        { "zoom 4", 4, 10, 0 },
        { "zoom 40", 40, 0.625f, 1 },
        { "zoom 400", 400, 0.078125f, 2 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        canvas->SetViewBounds(Rect2(Point2(0, 0), Point2(400, 200)));
        canvas->ZoomRelative(c.zoom);
        canvas->BuildViewMatrices();
        const float step = canvas->RulerStep();
        EXPECT_FLOAT_EQ(step, c.step);
        const float px = step * gInvViewScale;
        EXPECT_GE(px, 50);
        EXPECT_LE(px, 100);
        EXPECT_EQ(EditWindow::RulerDecimals(step), c.decimals);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(EditWindowPaintTest, TinyShapesBecomePoints)
{
    prefs().GridShade(255);
    addRect(100, 100, 0.2f, 0.2f);
    addRect(150, 100, 20, 20);
    const QImage image = render("point-shape");
    EXPECT_EQ(EditWindow::s_stats.objects, 2);
    EXPECT_EQ(EditWindow::s_stats.pointShapes, 1);
    EXPECT_TRUE(inkNear(image, pixel(Point2(100.1f, 100.1f))));
}

TEST_F(EditWindowPaintTest, ToolLayersAndSelectionsAreDashed)
{
    prefs().GridShade(255);
    PathShape *plain = addRect(40, 40, 60, 60, 0);
    PathShape *tool = addRect(160, 40, 60, 60, 30);
    PathShape *selected = addRect(280, 40, 60, 60, 0);
    selection->Replace({ selected });
    const QImage image = render("dashes");

    // Count the gaps along each bottom edge, in the middle of its run.
    auto gaps = [&](PathShape *shape, QRgb colour, int *blended) {
        const Rect2 b = *shape->GetBounds();
        const QPoint left = pixel(Point2(b.x + 5, b.y));
        const QPoint right = pixel(Point2(b.x + b.w - 5, b.y));
        int gapCount = 0;
        for (int x = left.x(); x <= right.x(); ++x) {
            QRgb best = background;
            for (int dy = -1; dy <= 1; ++dy) {
                const QRgb p = image.pixel(x, left.y() + dy);
                if (p != background)
                    best = p;
            }
            if (best == background)
                ++gapCount;
            else if (blended && best != colour)
                ++*blended;
        }
        return gapCount;
    };
    EXPECT_EQ(gaps(plain, layer(0)->color.rgb(), nullptr), 0);
    int blended = 0;
    EXPECT_GT(gaps(tool, layer(30)->color.rgb(), &blended), 10);
    EXPECT_EQ(blended, 0) << "tool layers draw without antialiasing";
    EXPECT_GT(gaps(selected, layer(0)->color.rgb(), nullptr), 5);
}

TEST_F(EditWindowPaintTest, FlashingFadedAndHiddenLayers)
{
    prefs().GridShade(255);
    prefs().Antialiasing = false;
    addRect(40, 40, 60, 60, 0);
    addRect(160, 40, 60, 60, 1);
    addRect(280, 40, 60, 60, 2);
    layer(1)->color = QColor(0, 200, 0);
    layer(1)->fade = true;
    layer(2)->hidden = true;
    const QPoint flashEdge = pixel(Point2(70, 40));
    const QPoint fadedEdge = pixel(Point2(190, 40));
    const QPoint hiddenEdge = pixel(Point2(310, 40));

    auto edge = [&](const QImage &image, const QPoint &p) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QRgb c = image.pixel(p + QPoint(0, dy));
            if (c != background)
                return c;
        }
        return background;
    };
    canvas->flashLayer = layer(0);
    canvas->flashTicks = 3;
    QImage image = render("flash-odd");
    EXPECT_EQ(edge(image, flashEdge), qRgb(0, 0, 0));
    canvas->flashTicks = 2;
    image = render("flash-even");
    if (background != qRgb(255, 255, 255))
        EXPECT_EQ(edge(image, flashEdge), qRgb(255, 255, 255));
    canvas->flashLayer = nullptr;
    image = render("layers");
    EXPECT_EQ(edge(image, flashEdge), layer(0)->color.rgb());
    const QColor faded(edge(image, fadedEdge));
    const QColor bg(background);
    EXPECT_NEAR(faded.green(), 0.2 * 200 + 0.8 * bg.green(), 2);
    EXPECT_EQ(edge(image, hiddenEdge), background);
}

TEST(EditWindowBitmapTest, ImagesWithoutAResolutionAreDrawnAtSeventyTwoDotsPerInch)
{
    EXPECT_EQ(EditWindow::BitmapDotsPerMetre(0), 2834);
    EXPECT_EQ(EditWindow::BitmapDotsPerMetre(49), 2834);
    EXPECT_EQ(EditWindow::BitmapDotsPerMetre(50), 50);
    EXPECT_EQ(EditWindow::BitmapDotsPerMetre(11811), 11811);
}

TEST(EditWindowMixTest, GridColoursMixWithinRange)
{
    const QColor a(10, 20, 30);
    const QColor b(110, 220, 30);
    EXPECT_EQ(EditWindow::MixColors(a, b, 0), a);
    EXPECT_EQ(EditWindow::MixColors(a, b, 1.5), b);
    EXPECT_EQ(EditWindow::MixColors(a, b, 0.5), QColor(60, 120, 30));
    EXPECT_EQ(EditWindow::MixColors(a, b, 0.255), QColor(36, 71, 30)); // 35.5 rounds up
}

} // namespace
