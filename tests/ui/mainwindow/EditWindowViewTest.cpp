#include "ui/mainwindow/EditWindow.h"

#include "../../document/ProjectTestKit.h"
#include "CanvasDriver.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "ui/tools/UITool.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A bare canvas of 1000 × 500 pixels over a 400 × 200 mm workspace, at
// zoom 1 centred on the workspace: page (0, 0) is pixel (0, 500).
class EditWindowViewTest : public ProjectTestKit::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        ENG.workspace.SetWorkpieceSize(Point2(400, 200));
        ENG.workspace.ShowWorkpieceView();
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        canvas = std::make_unique<EditWindow>(nullptr);
        canvas->resize(1000, 500);
        canvas->SetViewBounds(Rect2(Point2(0, 0), Point2(400, 200)));
    }
    void TearDown() override
    {
        canvas.reset();
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        ProjectFixture::TearDown();
    }

    Point2 pixelOf(const Point2 &mm)
    {
        canvas->BuildViewMatrices();
        return canvas->FromPage(mm);
    }

    std::unique_ptr<EditWindow> canvas;
};

void ExpectNear(const Point2 &actual, const Point2 &expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(EditWindowViewTest, ZoomOneFitsTheWorkspaceWithYUp)
{
    EXPECT_FLOAT_EQ(canvas->Zoom(), 1.0f);
    ExpectNear(pixelOf(Point2(0, 0)), Point2(0, 500), 1e-3f);
    ExpectNear(pixelOf(Point2(400, 200)), Point2(1000, 0), 1e-3f);
    EXPECT_FLOAT_EQ(gViewScale, 0.4f);
    EXPECT_FLOAT_EQ(gInvViewScale, 2.5f);
    ExpectNear(canvas->ToPage(QPoint(500, 250)), Point2(200, 100), 1e-3f);
    const Rect2 bounds = canvas->CurrentViewBounds();
    EXPECT_NEAR(bounds.w, 400, 1e-3);
    EXPECT_NEAR(bounds.h, 200, 1e-3);
}

TEST_F(EditWindowViewTest, PointerZoomKeepsThePointUnderThePointer)
{
    canvas->ZoomRelative(Point2(0, 500), 2);
    EXPECT_FLOAT_EQ(canvas->Zoom(), 2.0f);
    ExpectNear(pixelOf(Point2(0, 0)), Point2(0, 500), 1e-2f);
    canvas->ZoomRelative(Point2(250, 100), 0.5f);
    const Point2 under = canvas->ToPage(QPoint(250, 100));
    canvas->ZoomRelative(Point2(250, 100), 3);
    ExpectNear(canvas->ToPage(QPoint(250, 100)), under, 0.05f);
}

TEST_F(EditWindowViewTest, PointerZoomCutByTheLimitStillKeepsThePoint)
{
    canvas->ZoomRelative(4000);
    ASSERT_FLOAT_EQ(canvas->Zoom(), 4000.0f);
    canvas->BuildViewMatrices();
    const Point2 under = canvas->ToPage(QPoint(900, 50));
    canvas->ZoomRelative(Point2(900, 50), 2);
    EXPECT_FLOAT_EQ(canvas->Zoom(), EditWindow::MaxZoom);
    ExpectNear(canvas->ToPage(QPoint(900, 50)), under, 1e-4f);

    // At the limit, the same direction changes nothing.
    const Point2 centre = canvas->ViewCenter();
    canvas->ZoomRelative(Point2(10, 10), 2);
    EXPECT_FLOAT_EQ(canvas->Zoom(), EditWindow::MaxZoom);
    ExpectNear(canvas->ViewCenter(), centre, 0);
}

TEST_F(EditWindowViewTest, ZoomStaysWithinItsLimits)
{
    for (int i = 0; i < 20; ++i)
        canvas->ZoomRelative(10);
    EXPECT_FLOAT_EQ(canvas->Zoom(), EditWindow::MaxZoom);
    for (int i = 0; i < 40; ++i)
        canvas->ZoomRelative(0.1f);
    EXPECT_FLOAT_EQ(canvas->Zoom(), EditWindow::MinZoom);
    const Point2 centre = canvas->ViewCenter();
    canvas->ZoomRelative(Point2(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(canvas->Zoom(), EditWindow::MinZoom);
    ExpectNear(canvas->ViewCenter(), centre, 0);
}

TEST_F(EditWindowViewTest, ZoomToFramesTwoCornersAndEqualCornersHitTheLimit)
{
    canvas->ZoomTo(Point2(10, 20), Point2(110, 70));
    ExpectNear(canvas->ViewCenter(), Point2(60, 45), 1e-4f);
    EXPECT_FLOAT_EQ(canvas->Zoom(), 0.96f * 4.0f);

    canvas->ZoomTo(Point2(33, 44), Point2(33, 44));
    EXPECT_FLOAT_EQ(canvas->Zoom(), EditWindow::MaxZoom);
    ExpectNear(canvas->ViewCenter(), Point2(33, 44), 0);

    canvas->ZoomToPage();
    EXPECT_FLOAT_EQ(canvas->Zoom(), 0.96f);
    ExpectNear(canvas->ViewCenter(), Point2(200, 100), 1e-4f);
}

TEST_F(EditWindowViewTest, SetViewBoundsRefusesWhatCannotBeShown)
{
    canvas->ZoomTo(Point2(10, 20), Point2(110, 70));
    const float zoom = canvas->Zoom();
    const Point2 centre = canvas->ViewCenter();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        Rect2 r;
    };
    auto rect = [](float x, float y, float w, float h) {
        Rect2 r;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        return r;
    };
    const Case cases[] = {
        { "NaN x", rect(nan, 0, 10, 10) },      { "NaN width", rect(0, 0, nan, 10) },
        { "infinite y", rect(0, inf, 10, 10) }, { "infinite height", rect(0, 0, 10, -inf) },
        { "zero width", rect(5, 5, 0, 10) },    { "zero height", rect(5, 5, 10, 0) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        canvas->SetViewBounds(c.r);
        EXPECT_FLOAT_EQ(canvas->Zoom(), zoom);
        ExpectNear(canvas->ViewCenter(), centre, 0);
    }

    canvas->resize(0, 0);
    canvas->SetViewBounds(rect(0, 0, 100, 50));
    EXPECT_FLOAT_EQ(canvas->Zoom(), zoom);
    const Rect2 none = canvas->CurrentViewBounds();
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.w, 0);
    EXPECT_EQ(none.h, 0);
}

TEST_F(EditWindowViewTest, PageViewIsSavedAndRestoredThroughTheProjectHooks)
{
    ASSERT_TRUE(Project::s_currentViewBounds);
    ASSERT_TRUE(Project::s_setViewBounds);
    Project::s_setViewBounds(Rect2(Point2(50, 25), Point2(150, 75)));
    EXPECT_FLOAT_EQ(canvas->Zoom(), 4.0f);
    const Rect2 shown = Project::s_currentViewBounds();
    EXPECT_NEAR(shown.x, 50, 1e-3);
    EXPECT_NEAR(shown.w, 100, 1e-3);
    canvas.reset();
    EXPECT_FALSE(Project::s_currentViewBounds);
}

TEST_F(EditWindowViewTest, WheelDeltasAccumulateIntoSteps)
{
    prefs().InvertMouseZoom = false;
    CanvasDriver driver(canvas.get());
    driver.Wheel(Point2(200, 100), 15);
    driver.Wheel(Point2(200, 100), 15);
    EXPECT_FLOAT_EQ(canvas->Zoom(), 1.0f);
    driver.Wheel(Point2(200, 100), 15);
    EXPECT_NEAR(canvas->Zoom(), std::pow(1.0 / 0.85, 1.0 / 3.0), 1e-5);
    EXPECT_EQ(canvas->WheelRemainder(), 5);

    // A standard notch (here with the 5 units left over cancelled) zooms out
    // by 0.85; inverted, the same notch zooms in.
    const float before = canvas->Zoom();
    driver.Wheel(Point2(200, 100), -125);
    EXPECT_EQ(canvas->WheelRemainder(), 0);
    EXPECT_NEAR(canvas->Zoom() / before, 0.85, 1e-5);
    prefs().InvertMouseZoom = true;
    const float again = canvas->Zoom();
    driver.Wheel(Point2(200, 100), -120);
    EXPECT_NEAR(canvas->Zoom() / again, 1 / 0.85, 1e-5);
}

TEST_F(EditWindowViewTest, ReadOutInMillimetresAndInches)
{
    canvas->UpdateCoordinates(Point2(12.345f, -6.7f));
    EXPECT_EQ(canvas->CoordinateText(), QStringLiteral("x: 12.35, y: -6.70 mm  "));
    ENG.designUnits.SetUnits(UNITS_IN_MIN);
    canvas->UpdateCoordinates(Point2(25.4f, 50.8f));
    EXPECT_EQ(canvas->CoordinateText(), QStringLiteral("x: 1.000, y: 2.000 in  "));
}

TEST_F(EditWindowViewTest, ReadOutSnapsUnlessControlIsHeld)
{
    prefs().GridSnap(1.0f);
    prefs().GridSnapEnabled(true);
    CanvasDriver driver(canvas.get());
    // Pixel (251, 249) is page (100.4, 100.4): snapped to whole millimetres.
    canvas->UpdateCoordinates(QPoint(251, 249));
    EXPECT_EQ(canvas->CoordinateText(), QStringLiteral("x: 100.00, y: 100.00 mm  "));
    driver.Hold(Qt::ControlModifier);
    canvas->UpdateCoordinates(QPoint(251, 249));
    EXPECT_EQ(canvas->CoordinateText(), QStringLiteral("x: 100.40, y: 100.40 mm  "));
}

} // namespace
