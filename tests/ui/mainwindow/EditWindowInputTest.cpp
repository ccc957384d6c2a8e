#include "ui/mainwindow/EditWindow.h"

#include "../../document/ProjectTestKit.h"
#include "CanvasDriver.h"
#include "DocumentSnapshot.h"
#include "ManualClock.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "document/Core_MainSelection.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/tools/UITool.h"
#include "undo/UndoSystem.h"

#include <QAction>
#include <QApplication>

#include <memory>

namespace {

// A tool that records what the canvas hands it and answers as scripted.
class RecordingTool : public UITool {
public:
    explicit RecordingTool(EditWindow *window)
        : UITool(window)
    {
        s_last = this;
    }
    ~RecordingTool() override
    {
        if (s_last == this)
            s_last = nullptr;
    }
    void BeginDrag(const Point2 &p) override
    {
        presses.append(p);
        dragging = true;
    }
    void Update(const Point2 &p) override { moves.append(p); }
    void Update() override { ++plainUpdates; }
    void EndDrag(const Point2 &p) override
    {
        releases.append(p);
        dragging = false;
    }
    bool IsDragging() override { return dragging; }
    bool AllowEditing() override { return allowEditing; }
    bool Escape() override
    {
        ++escapes;
        return consumeEscape;
    }
    void Draw(QPainter &, const QTransform &) override { }
    const char *GetToolId() override { return "Recording"; }

    static RecordingTool *s_last;
    QList<Point2> presses, moves, releases;
    int plainUpdates = 0;
    int escapes = 0;
    bool dragging = false;
    bool allowEditing = true;
    bool consumeEscape = false;
};
RecordingTool *RecordingTool::s_last = nullptr;

constexpr int RecordedCodes[] = { EditTool_Select, EditTool_Lines, EditTool_Rectangle };

// The real main window over a project with one 100 × 50 rectangle; the
// canvas is 1000 × 500 pixels over a 400 × 200 mm workspace at zoom 1.
class EditWindowInputTest : public ProjectTestKit::ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Globs::Undo()->Purge();
        for (int code : RecordedCodes)
            EditWindow::RegisterTool(code, [](EditWindow *w) { return new RecordingTool(w); });
        ENG.workspace.SetWorkpieceSize(Point2(400, 200));
        ENG.workspace.ShowWorkpieceView();
        window = std::make_unique<MainWindow>();
        canvas = window->Canvas();
        canvas->resize(1000, 500);
        canvas->SetViewBounds(Rect2(Point2(0, 0), Point2(400, 200)));
        driver = std::make_unique<CanvasDriver>(canvas);
        rect = addRect(100, 50, 100, 50);
    }
    void TearDown() override
    {
        driver.reset();
        Globs::Undo()->Purge();
        window.reset();
        for (int code : RecordedCodes)
            EditWindow::RegisterTool(code, nullptr);
        ProjectFixture::TearDown();
    }

    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }
    Rect2 rectBounds() { return *rect->GetBounds(); }

    std::unique_ptr<MainWindow> window;
    EditWindow *canvas = nullptr;
    std::unique_ptr<CanvasDriver> driver;
    PathShape *rect = nullptr;
};

TEST_F(EditWindowInputTest, ToolsReceivePageMillimetres)
{
    window->SetEditMode(EditTool_Lines);
    RecordingTool *tool = RecordingTool::s_last;
    ASSERT_NE(tool, nullptr);
    driver->Drag(Point2(100, 50), Point2(140, 70));
    ASSERT_EQ(tool->presses.size(), 1);
    EXPECT_NEAR(tool->presses[0].x, 100, 0.2);
    EXPECT_NEAR(tool->presses[0].y, 50, 0.2);
    ASSERT_EQ(tool->releases.size(), 1);
    EXPECT_NEAR(tool->releases[0].x, 140, 0.2);
    EXPECT_NEAR(tool->releases[0].y, 70, 0.2);
    EXPECT_EQ(tool->moves.size(), 4);
}

TEST_F(EditWindowInputTest, SpacePansForAsLongAsItIsHeldUnlessAToolIsDragging)
{
    window->SetEditMode(EditTool_PathTree);
    driver->KeyPress(Qt::Key_Space);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_ViewDrag);
    EXPECT_EQ(window->EditMode(), EditTool_ViewDrag);
    EXPECT_TRUE(canvas->LeftClickViewDrag());
    driver->KeyPress(Qt::Key_Space, true); // held: repeats change nothing
    driver->KeyRelease(Qt::Key_Space, true);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_ViewDrag);
    driver->KeyRelease(Qt::Key_Space);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_PathTree);
    EXPECT_FALSE(canvas->LeftClickViewDrag());

    window->SetEditMode(EditTool_Lines);
    driver->Press(Point2(100, 50));
    driver->KeyPress(Qt::Key_Space);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_Lines);
    driver->KeyRelease(Qt::Key_Space);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_Lines);
    driver->Release(Point2(100, 50));

    // Chosen from the menu, view-drag ignores Space, and its release goes
    // back to the mode the last temporary pan remembered.
    action("actionPan_Drag_View")->trigger();
    EXPECT_EQ(canvas->EditToolCode(), EditTool_ViewDrag);
    driver->KeyPress(Qt::Key_Space);
    driver->KeyRelease(Qt::Key_Space);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_PathTree);
}

TEST_F(EditWindowInputTest, EscapeClearsTheSelectionAsOneUndoStepThenLeavesTheMode)
{
    window->SetEditMode(EditTool_Select);
    window->ReplaceSelection({ rect });
    const QString selected = DocumentSnapshot::Take();
    driver->KeyClick(Qt::Key_Escape);
    EXPECT_TRUE(Core_MainSelection::Shapes().isEmpty());
    const QString cleared = DocumentSnapshot::Take();
    EXPECT_NE(cleared, selected);
    ASSERT_TRUE(Globs::Undo()->CanUndo());
    action("actionUndo")->trigger();
    EXPECT_EQ(DocumentSnapshot::Take(), selected);
    action("actionRedo")->trigger();
    EXPECT_EQ(DocumentSnapshot::Take(), cleared);

    window->SetEditMode(EditTool_Lines);
    RecordingTool::s_last->consumeEscape = true;
    driver->KeyClick(Qt::Key_Escape);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_Lines);
    RecordingTool::s_last->consumeEscape = false;
    driver->KeyClick(Qt::Key_Escape);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_Select);
}

TEST_F(EditWindowInputTest, ArrowKeysNudgeByTheModifiersDistance)
{
    prefs().NormalMoveIncrement = 5;
    prefs().ControlMoveIncrement = 1;
    prefs().ShiftMoveIncrement = 20;
    window->SetEditMode(EditTool_Select);
    window->ReplaceSelection({ rect });
    struct Case {
        const char *name;
        Qt::KeyboardModifiers held;
        int key;
        bool mirrorX;
        float dx;
        float dy;
    };
    const Case cases[] = {
        { "plain right", Qt::NoModifier, Qt::Key_Right, false, 5, 0 },
        { "control up", Qt::ControlModifier, Qt::Key_Up, false, 0, 1 },
        { "shift down", Qt::ShiftModifier, Qt::Key_Down, false, 0, -20 },
        { "control shift left", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Left, false, -0.1f,
          0 },
        { "left mirrored in x", Qt::NoModifier, Qt::Key_Left, true, 5, 0 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().MirrorX = c.mirrorX;
        driver->Hold(c.held);
        const Rect2 before = rectBounds();
        driver->KeyPress(c.key);
        driver->KeyRelease(c.key);
        EXPECT_NEAR(rectBounds().x - before.x, c.dx, 1e-4);
        EXPECT_NEAR(rectBounds().y - before.y, c.dy, 1e-4);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(action("actionUndo")->text(), QStringLiteral("Undo Move selection"));
}

TEST_F(EditWindowInputTest, ADialogLockPassesOnlyTheZoomKeys)
{
    window->ReplaceSelection({ rect });
    window->SetEditMode(EditTool_ViewDrag);
    canvas->dialogLock = true;
    const Rect2 before = rectBounds();
    const float zoom = canvas->Zoom();
    for (int key :
         { int(Qt::Key_Left), int(Qt::Key_Delete), int(Qt::Key_Escape), int(Qt::Key_Space) })
        driver->KeyClick(key);
    EXPECT_EQ(rectBounds().x, before.x);
    EXPECT_EQ(canvas->EditToolCode(), EditTool_ViewDrag);
    EXPECT_FALSE(Globs::Undo()->CanUndo());
    driver->KeyClick(Qt::Key_Plus, QStringLiteral("+"));
    EXPECT_FLOAT_EQ(canvas->Zoom(), zoom * 1.25f);
    driver->KeyClick(Qt::Key_Equal, QStringLiteral("="));
    driver->KeyClick(Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_NEAR(canvas->Zoom(), zoom * 1.25f, 1e-5);
    canvas->dialogLock = false;
}

TEST_F(EditWindowInputTest, UndoWaitsForTheToolAndNamesTheStep)
{
    EXPECT_EQ(action("actionUndo")->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(action("actionUndo")->isEnabled());
    window->SetEditMode(EditTool_Lines);
    window->ReplaceSelection({ rect });
    driver->KeyClick(Qt::Key_Right);
    EXPECT_EQ(action("actionUndo")->text(), QStringLiteral("Undo Move selection"));
    EXPECT_TRUE(action("actionUndo")->isEnabled());
    const Rect2 moved = rectBounds();

    RecordingTool *tool = RecordingTool::s_last;
    tool->dragging = true;
    action("actionUndo")->trigger();
    EXPECT_EQ(rectBounds().x, moved.x);
    tool->dragging = false;
    tool->allowEditing = false;
    action("actionUndo")->trigger();
    EXPECT_EQ(rectBounds().x, moved.x);
    tool->allowEditing = true;
    action("actionUndo")->trigger();
    EXPECT_EQ(rectBounds().x, 100);
    EXPECT_EQ(action("actionUndo")->text(), QStringLiteral("Undo"));
    EXPECT_EQ(action("actionRedo")->text(), QStringLiteral("Redo Move selection"));
}

TEST_F(EditWindowInputTest, PositionModeEndsAfterFifteenSeconds)
{
    OstraneTest::ManualClock clock;
    window->SetEditMode(EditTool_Position);
    EXPECT_EQ(canvas->Tool(), nullptr);
    clock.Advance(15000);
    window->CheckModeExpiry();
    EXPECT_EQ(window->EditMode(), EditTool_Position);
    clock.Advance(1);
    window->CheckModeExpiry();
    EXPECT_EQ(window->EditMode(), EditTool_Select);

    window->SetEditMode(EditTool_Lines);
    clock.Advance(60000);
    window->CheckModeExpiry();
    EXPECT_EQ(window->EditMode(), EditTool_Lines);
}

TEST_F(EditWindowInputTest, MiddleDragPansAnywhereLeftDragOnlyInViewDragMode)
{
    window->SetEditMode(EditTool_Lines);
    const Point2 centre = canvas->ViewCenter();
    driver->PressPixel(QPointF(500, 250), Qt::MiddleButton);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    driver->MovePixel(QPointF(600, 200));
    driver->ReleasePixel(QPointF(600, 200), Qt::MiddleButton);
    // 100 pixels right and 50 up at 0.4 mm a pixel.
    EXPECT_NEAR(canvas->ViewCenter().x, centre.x - 40, 1e-3);
    EXPECT_NEAR(canvas->ViewCenter().y, centre.y - 20, 1e-3);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(RecordingTool::s_last->presses.isEmpty());

    const Point2 panned = canvas->ViewCenter();
    driver->Drag(Point2(100, 50), Point2(150, 50));
    EXPECT_EQ(canvas->ViewCenter().x, panned.x);
    EXPECT_EQ(RecordingTool::s_last->presses.size(), 1);

    window->SetEditMode(EditTool_ViewDrag);
    driver->PressPixel(QPointF(500, 250), Qt::LeftButton);
    driver->MovePixel(QPointF(450, 250));
    driver->ReleasePixel(QPointF(450, 250), Qt::LeftButton);
    EXPECT_NEAR(canvas->ViewCenter().x, panned.x + 20, 1e-3);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ClosedHandCursor);
    window->SetEditMode(EditTool_Select);
    EXPECT_NE(canvas->cursor().shape(), Qt::ClosedHandCursor);
}

TEST_F(EditWindowInputTest, RightClickEndsDrawingAndSkipsTheMenuWhenConsumed)
{
    window->SetEditMode(EditTool_Lines);
    RecordingTool::s_last->consumeEscape = true;
    driver->Click(Point2(10, 10), Qt::RightButton);
    EXPECT_EQ(RecordingTool::s_last->escapes, 1);
    EXPECT_TRUE(canvas->SuppressContextMenu());

    window->SetEditMode(EditTool_Select);
    driver->Click(Point2(10, 10), Qt::RightButton);
    EXPECT_EQ(RecordingTool::s_last->escapes, 0);
    EXPECT_FALSE(canvas->SuppressContextMenu());
}

TEST_F(EditWindowInputTest, ShapeModesRevertToSelectionWhenAsked)
{
    prefs().RevertToSelectModeAfterShape = true;
    window->SetEditMode(EditTool_Rectangle);
    driver->Drag(Point2(10, 10), Point2(30, 30));
    EXPECT_EQ(window->EditMode(), EditTool_Select);
    window->SetEditMode(EditTool_Lines);
    driver->Drag(Point2(10, 10), Point2(30, 30));
    EXPECT_EQ(window->EditMode(), EditTool_Lines);
}

TEST_F(EditWindowInputTest, ModesWithoutAToolOnlyUpdateTheReadOut)
{
    for (int code : { 0, 12, 33, 37, 99 }) {
        SCOPED_TRACE(code);
        window->SetEditMode(code);
        EXPECT_EQ(canvas->Tool(), nullptr);
        driver->Click(Point2(50, 25));
        EXPECT_TRUE(canvas->CoordinateText().startsWith(QStringLiteral("x: 50")))
            << canvas->CoordinateText().toStdString();
    }
}

TEST_F(EditWindowInputTest, DeleteRemovesTheSelectionUnlessBackspaceIsTaken)
{
    window->SetEditMode(EditTool_Select);
    window->ReplaceSelection({ rect });
    window->DisableBackspaceKey(true);
    driver->KeyClick(Qt::Key_Delete);
    EXPECT_TRUE(project->ContainsShape(rect));
    window->DisableBackspaceKey(false);
    driver->KeyClick(Qt::Key_Backspace);
    EXPECT_FALSE(project->ContainsShape(rect));
    action("actionUndo")->trigger();
    EXPECT_TRUE(project->ContainsShape(rect));
}

} // namespace
