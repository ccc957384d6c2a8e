#include "ui/tools/UITool.h"

#include "../../undo/UndoTestWorld.h"
#include "CanvasDriver.h"

#include "settings/Preferences.h"
#include "shapes/PathShape.h"
#include "ui/mainwindow/EditWindow.h"
#include "ui/tools/NodeHighlightTool.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

class UIToolTest : public UndoTestWorld::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        m_savedScale = gViewScale;
        gViewScale = 1.0f; // a millimetre a pixel
        canvas = std::make_unique<EditWindow>(nullptr);
        driver = std::make_unique<CanvasDriver>(canvas.get());
    }
    void TearDown() override
    {
        driver.reset();
        canvas.reset();
        gViewScale = m_savedScale;
        World::TearDown();
    }

    std::unique_ptr<EditWindow> canvas;
    std::unique_ptr<CanvasDriver> driver;

private:
    float m_savedScale = 1.0f;
};

TEST(UIToolConstrainTest, DragsSnapToAxesAndDiagonalsKeepingTheirLength)
{
    struct Case {
        const char *name;
        Point2 in;
        Point2 out;
    };
    const Case cases[] = {
        { "near x", Point2(10, 4), Point2(10, 0) },
        { "diagonal", Point2(10, 6), Point2(8.2456f, 8.2456f) },
        { "near y", Point2(-4, 10), Point2(0, 10) },
        { "diagonal back", Point2(-10, -6), Point2(-8.2456f, -8.2456f) },
        { "zero", Point2(0, 0), Point2(0, 0) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Point2 out = UITool::ConstrainDrag(c.in);
        EXPECT_NEAR(out.x, c.out.x, 1e-3);
        EXPECT_NEAR(out.y, c.out.y, 1e-3);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST_F(UIToolTest, ClickBoxAndCrossingSelection)
{
    prefs().DragSelThreshold = 2;
    prefs().ClickSelTolerance(3);
    PathShape *left = addRect(0, 0, 10, 10);
    PathShape *right = addRect(20, 0, 10, 10);

    // A drag of one pixel is a click on the outline.
    QList<Shape *> found
        = UITool::FindDragSelectShapes(1, Point2(11, 5), Point2(11, 5), Point2(11, 5));
    EXPECT_EQ(found, QList<Shape *>({ left }));
    found = UITool::FindDragSelectShapes(1, Point2(15, 5), Point2(15, 5), Point2(15, 5));
    EXPECT_TRUE(found.isEmpty());

    // Rightward: only shapes wholly inside; leftward: every shape touched.
    found = UITool::FindDragSelectShapes(30, Point2(), Point2(-1, -1), Point2(25, 11));
    EXPECT_EQ(found, QList<Shape *>({ left }));
    found = UITool::FindDragSelectShapes(30, Point2(), Point2(25, 11), Point2(-1, -1));
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(right));

    // Mirrored in x, the screen directions swap.
    prefs().MirrorX = true;
    found = UITool::FindDragSelectShapes(30, Point2(), Point2(-1, -1), Point2(25, 11));
    EXPECT_EQ(found.size(), 2);
}

TEST_F(UIToolTest, SelectionChangesFollowTheModifiers)
{
    PathShape *a = addRect(0, 0, 10, 10);
    PathShape *b = addRect(20, 0, 10, 10);
    selection->Replace({ a });
    struct Case {
        const char *name;
        Qt::KeyboardModifiers held;
        QList<Shape *> found;
        bool changed;
        bool noChange;
        QList<Shape *> result;
    };
    const QList<Shape *> none;
    const Case cases[] = {
        { "same single shape", Qt::NoModifier, { a }, false, true, none },
        { "other shape", Qt::NoModifier, { b }, true, false, { b } },
        { "shift adds", Qt::ShiftModifier, { b }, true, false, { a, b } },
        { "shift adds nothing new", Qt::ShiftModifier, { a }, false, false, { a } },
        { "control toggles", Qt::ControlModifier, { a, b }, true, false, { b } },
        { "both remove", Qt::ControlModifier | Qt::ShiftModifier, { a }, true, false, none },
        { "modifier finds nothing", Qt::ControlModifier, none, false, true, none },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        driver->Hold(c.held);
        bool noChange = false;
        QList<Shape *> result;
        EXPECT_EQ(UITool::CheckSelectionChanged(noChange, c.found, result), c.changed);
        EXPECT_EQ(noChange, c.noChange);
        if (c.changed || !c.result.isEmpty())
            EXPECT_EQ(result, c.result);
        ++ran;
    }
    EXPECT_EQ(ran, 7);
}

TEST_F(UIToolTest, NodeAndSegmentHitTestsUseTheirTolerancesAndTieRules)
{
    PathShape *path = addRect(0, 0, 10, 10);
    // A cubic from (10,10) back to (0,10) whose first control point lies on
    // the start vertex: the node wins the tie.
    path->prims[2] = PRIM(PRIM_BEZIER, 2, 3);
    path->verts[2].SetOut(Point2(10, 10));
    path->verts[3].SetIn(Point2(0, 14));
    path->MarkContentChanged();
    selection->Replace({ path });

    NODESEL node;
    EXPECT_NEAR(UITool::GetNodePointAt(Point2(10, 13), node, 4, false), 3, 1e-4);
    EXPECT_EQ(node.index, 2);
    EXPECT_EQ(node.part, NODESEL::Node);
    EXPECT_EQ(UITool::GetNodePointAt(Point2(10, 15), node, 4, false), 1e26f);
    EXPECT_EQ(node.shape, nullptr);
    EXPECT_NEAR(UITool::GetNodePointAt(Point2(0, 14.5f), node, 4, false), 0.5, 1e-4);
    EXPECT_EQ(node.part, NODESEL::IncomingControl);
    EXPECT_EQ(node.index, 3);

    UITool::LINESEL segment;
    EXPECT_NEAR(UITool::GetPrimPointAt(Point2(5, -2), segment, 3, true, false), 2, 1e-4);
    EXPECT_EQ(segment.prim, 0);
    EXPECT_NEAR(segment.t, 0.5, 1e-4);
    // Beyond the segment's end the infinite line is within reach, the segment is not.
    EXPECT_EQ(UITool::GetPrimPointAt(Point2(12.5f, -1), segment, 3, true, false), 1e26f);

    // A zero tolerance means the class-wide one, 14 px at the largest size.
    prefs().NodeCursorSize = 3;
    NodeHighlightTool sized(canvas.get());
    EXPECT_EQ(UITool::NodeSelTolerance, 14);
    EXPECT_LT(UITool::GetNodePointAt(Point2(10, 23), node, 0, false), 1e26f);
    prefs().NodeCursorSize = 0;
    NodeHighlightTool reset(canvas.get());
    EXPECT_EQ(UITool::NodeSelTolerance, 6);
}

TEST_F(UIToolTest, NodeHighlightMarksOnlyVisibleSelectedPaths)
{
    canvas->resize(200, 100);
    ENG.workspace.SetWorkpieceSize(Point2(200, 100));
    ENG.workspace.ShowWorkpieceView();
    canvas->SetViewBounds(Rect2(Point2(0, 0), Point2(200, 100)));
    PathShape *inside = addRect(50, 25, 20, 20);
    PathShape *outside = addRect(500, 500, 20, 20);
    selection->Replace({ inside, outside });
    NodeHighlightTool tool(canvas.get());
    tool.viewRect = canvas->CurrentViewBounds();
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    tool.Draw(painter, canvas->ViewTransform());
    painter.end();
    // Marks at the four corners, in widget pixels (y down).
    for (const QPoint &corner :
         { QPoint(50, 75), QPoint(70, 75), QPoint(70, 55), QPoint(50, 55) }) {
        SCOPED_TRACE(corner.x() * 1000 + corner.y());
        EXPECT_NE(image.pixel(corner), qRgb(255, 255, 255));
    }
    EXPECT_EQ(image.pixel(60, 65), qRgb(255, 255, 255));
}

} // namespace
