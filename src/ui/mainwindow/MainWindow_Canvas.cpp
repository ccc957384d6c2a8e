#include "MainWindow.h"

#include "EditWindow.h"
#include "Ui_MainWindow.h"

#include "core/Core_Clock.h"
#include "machine/protocol/Protocol.h"
#include "ui/kit/Core_Style.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Core_MainSelection.h"
#include "settings/Preferences.h"
#include "ui/tools/UITool.h"
#include "undo/UndoDeleteShapes.h"
#include "undo/UndoSystem.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr qint64 PositionModeExpiryMs = 15000;
constexpr int ModeCheckMs = 250;

struct ModeAction {
    const char *action;
    int code;
};

// The form's actions that choose a canvas mode.
constexpr ModeAction ModeActions[] = {
    { "actionSelect", EditTool_Select },
    { "actionDraw_Lines", EditTool_Lines },
    { "actionRectangle", EditTool_Rectangle },
    { "actionEllipse", EditTool_Ellipse },
    { "actionTriangle", EditTool_Triangle },
    { "actionPentagon", EditTool_Pentagon },
    { "actionPolygon", EditTool_Hexagon },
    { "actionOctagon", EditTool_Octagon },
    { "actionStar", EditTool_Star },
    { "actionDualStar", EditTool_DualStar },
    { "actionEditText", EditTool_Text },
    { "actionRound_Corners", EditTool_RoundCorners },
    { "actCoveCorners", EditTool_CoveCorners },
    { "actionCreate_BarCode", EditTool_BarCode },
    { "actionPan_Drag_View", EditTool_ViewDrag },
    { "actionEditNodes", EditTool_EditNodes },
    { "actionStart_Points", EditTool_StartPoints },
    { "actionTwo_Point_Rotate_Scale", EditTool_TwoPointRotate },
    { "actionWarp_Selection", EditTool_Warp },
    { "actionDeform_Selection", EditTool_Deform },
    { "actionScissors", EditTool_Scissors },
    { "actionGenerate_Tangent_Circle", EditTool_TangentCircle },
    { "actionAddTabs", EditTool_AddTabs },
    { "actionMeasure", EditTool_Measure },
    { "actionPathTree_Debug", EditTool_PathTree },
};

// Follows the notifications the canvas and its tools answer, leaving each
// one to the window's own handler too.
class CanvasNotificationWatcher : public QObject {
public:
    explicit CanvasNotificationWatcher(MainWindow *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || !IsLaserEventType(int(event->type())))
            return false;
        EditWindow *canvas = m_window->Canvas();
        if (!canvas)
            return false;
        switch (static_cast<LaserEvent *>(event)->code()) {
        case LE_REDRAW:
            canvas->update();
            break;
        case LE_DRAG_TOOL_UPDATE:
            canvas->UpdateDragTool();
            break;
        case LE_TOOL_UPDATE:
            if (UITool *tool = canvas->Tool())
                tool->Update();
            break;
        case LE_TOOL_SELECTION_UPDATE:
        case LE_SELECTION_CHANGED:
        case LE_SHAPE_PROPERTIES_CHANGED:
            canvas->UpdateToolSelection();
            break;
        case LE_UNDO_STATE:
            m_window->UpdateUndoRedoStatus();
            break;
        case LE_UNDO_REDO_DONE:
            if (UITool *tool = canvas->Tool())
                tool->UndoRedoDone();
            canvas->update();
            m_window->UpdateUndoRedoStatus();
            break;
        case LE_RESET_MODE_TIMER:
            m_window->ResetModeTimer();
            break;
        case LE_ZOOM_TO_PAGE:
            canvas->ZoomToPage();
            break;
        default:
            break;
        }
        return false;
    }

private:
    MainWindow *m_window;
};

// Whether the canvas's tool lets undo or redo run now.
bool ToolAllows(EditWindow *canvas, bool redo)
{
    UITool *tool = canvas ? canvas->Tool() : nullptr;
    if (!tool)
        return true;
    if (tool->IsDragging())
        return false;
    return redo ? tool->AllowRedo() : tool->AllowUndo();
}

} // namespace

EditWindow *MainWindow::Canvas() const { return m_ui->ewEdit; }

void MainWindow::SetupCanvas()
{
    for (const ModeAction &entry : ModeActions) {
        auto *action = findChild<QAction *>(QLatin1String(entry.action));
        if (!action)
            continue;
        const int code = entry.code;
        connect(action, &QAction::triggered, this, [this, code] { SetEditMode(code); });
    }
    connect(m_ui->actionUndo, &QAction::triggered, this, &MainWindow::on_actionUndo_triggered);
    connect(m_ui->actionRedo, &QAction::triggered, this, &MainWindow::on_actionRedo_triggered);
    connect(m_ui->actionZoom_In, &QAction::triggered, this,
            &MainWindow::on_actionZoom_In_triggered);
    connect(m_ui->actionZoom_Out, &QAction::triggered, this,
            &MainWindow::on_actionZoom_Out_triggered);
    connect(m_ui->actionDebug_Drawing, &QAction::triggered, this,
            &MainWindow::on_actionDebug_Drawing_triggered);
    connect(m_ui->actionPrint, &QAction::triggered, this, [this] { Canvas()->Print(false); });
    connect(m_ui->actionPrint_Color, &QAction::triggered, this, [this] { Canvas()->Print(true); });
    connect(m_ui->actionToggle_Side_Panels, &QAction::triggered, this,
            &MainWindow::on_actionToggle_Side_Panels_triggered);
    installEventFilter(new CanvasNotificationWatcher(this));
    auto *modeCheck = new QTimer(this);
    modeCheck->setObjectName(QStringLiteral("canvasModeCheck"));
    connect(modeCheck, &QTimer::timeout, this, &MainWindow::CheckModeExpiry);
    modeCheck->start(ModeCheckMs);
    UpdateUndoRedoStatus();
    SetEditMode(EditTool_Select);
}

void MainWindow::SetEditMode(int code)
{
    m_canvasEditMode = code;
    if (EditWindow *canvas = Canvas())
        canvas->SetEditTool(code);
    SetModeExpirationTimer();
}

void MainWindow::SetModeExpirationTimer()
{
    m_modeExpiryMs = m_canvasEditMode == EditTool_Position ? PositionModeExpiryMs : 0;
    ResetModeTimer();
}

void MainWindow::ResetModeTimer() { m_modeStartMs = Core_Clock::MonotonicMs(); }

void MainWindow::CheckModeExpiry()
{
    if (m_modeExpiryMs > 0 && Core_Clock::MonotonicMs() - m_modeStartMs > m_modeExpiryMs)
        SetEditMode(EditTool_Select);
}

void MainWindow::DeleteSelection(bool cut)
{
    EditWindow *canvas = Canvas();
    UITool *tool = canvas ? canvas->Tool() : nullptr;
    if (tool && (tool->IsDragging() || !tool->AllowEditing()))
        return;
    const QList<Shape *> shapes = Core_MainSelection::Shapes();
    UndoSystem *undo = Globs::Undo();
    if (shapes.isEmpty() || !undo || !Globs::Proj())
        return;
    undo->AddUndo(new UndoDeleteShapes(shapes, cut));
}

void MainWindow::UpdateUndoRedoStatus()
{
    UndoSystem *undo = Globs::Undo();
    const bool canUndo = undo && undo->CanUndo();
    const bool canRedo = undo && undo->CanRedo();
    m_ui->actionUndo->setText(canUndo ? tr("Undo %1", "undo <action name>").arg(undo->GetUndoName())
                                      : tr("Undo"));
    m_ui->actionUndo->setEnabled(canUndo);
    m_ui->actionRedo->setText(canRedo ? tr("Redo %1", "redo <action name>").arg(undo->GetRedoName())
                                      : tr("Redo"));
    m_ui->actionRedo->setEnabled(canRedo);
}

void MainWindow::on_actionUndo_triggered()
{
    UndoSystem *undo = Globs::Undo();
    if (!ToolAllows(Canvas(), false) || !undo || !undo->CanUndo())
        return;
    undo->Undo();
    UpdateUndoRedoStatus();
}

void MainWindow::on_actionRedo_triggered()
{
    UndoSystem *undo = Globs::Undo();
    if (!ToolAllows(Canvas(), true) || !undo || !undo->CanRedo())
        return;
    undo->Redo();
    UpdateUndoRedoStatus();
}

void MainWindow::on_actionZoom_In_triggered()
{
    if (EditWindow *canvas = Canvas())
        canvas->ZoomRelative(1.25f);
}

void MainWindow::on_actionZoom_Out_triggered()
{
    if (EditWindow *canvas = Canvas())
        canvas->ZoomRelative(0.8f);
}

void MainWindow::on_actionDebug_Drawing_triggered(bool on)
{
    EditWindow::s_debugDrawing = on;
    if (EditWindow *canvas = Canvas())
        canvas->update();
    m_ui->actionDebug_BezierPoints->setVisible(on);
    m_ui->actionDebug_BoundingBox->setVisible(on);
    m_ui->actionDebug_ClosingPrim->setVisible(on);
}

void MainWindow::on_pbShowLaserPos_clicked(bool on)
{
    EditWindow *canvas = Canvas();
    if (!canvas)
        return;
    canvas->ShowLaserPos(on);
    if (Preferences *prefs = Globs::Prefs())
        prefs->ShowLaserPosition = on;
}

void MainWindow::DisableBackspaceKey(bool disabled)
{
    if (EditWindow *canvas = Canvas())
        canvas->DisableBackspaceKey(disabled);
}

// --- Side panels and special modes ---------------------------------------------------------

namespace {

// The docks the side-panel toggle hides, by class, in this order.
constexpr const char *SidePanelClasses[] = {
    "CNCControlDock",     "ConsoleWidget",         "MacroDock",         "LayersPanel",
    "VariableTextWidget", "ShapePropertiesWidget", "OperationsLibrary", "ArtBrowser",
    "JobControlWidget",   "OperationsView",        "PagesPanel",
};

} // namespace

void MainWindow::on_actionToggle_Side_Panels_triggered() { SetSidePanelVisibility(m_panelsHidden); }

void MainWindow::SetSidePanelVisibility(bool visible)
{
    if (visible) {
        QList<QDockWidget *> docks;
        QList<int> widths;
        QList<int> heights;
        for (const QPointer<QDockWidget> &dock : std::as_const(m_hiddenDocks)) {
            if (dock)
                dock->show();
        }
        for (const DockSize &size : std::as_const(m_dockSizes)) {
            if (!size.dock)
                continue;
            docks.append(size.dock);
            widths.append(size.width);
            heights.append(size.height);
        }
        resizeDocks(docks, widths, Qt::Horizontal);
        resizeDocks(docks, heights, Qt::Vertical);
        m_hiddenDocks.clear();
        m_dockSizes.clear();
        m_panelsHidden = false;
        return;
    }
    const QList<QDockWidget *> all = findChildren<QDockWidget *>();
    for (const char *className : SidePanelClasses) {
        for (QDockWidget *dock : all) {
            if (!dock->inherits(className) || !dock->isVisible())
                continue;
            if (!dock->visibleRegion().isEmpty()) {
                m_hiddenDocks.prepend(dock);
                if (!dock->isFloating())
                    m_dockSizes.append({ dock, dock->width(), dock->height() });
            } else {
                // A tab behind another comes back after the ones that showed.
                m_hiddenDocks.append(dock);
            }
        }
    }
    for (const QPointer<QDockWidget> &dock : std::as_const(m_hiddenDocks))
        dock->hide();
    m_panelsHidden = true;
}

QString MainWindow::SpecialModesText() const
{
    return m_specialModesLabel ? m_specialModesLabel->text() : QString();
}

void MainWindow::SetupSpecialModes()
{
    bool rotary = false;
    bool split = false;
    bool cylinder = false;
    bool printAndCut = false;
    if (Protocol *protocol = ENG.protocol) {
        // A networked controller that is not connected would leave the query unanswered.
        const bool unanswered = protocol->GetName() == QLatin1String("Ruida")
            && protocol->connection && protocol->connection->IsNetwork()
            && !protocol->IsConnected();
        if (!unanswered && protocol->SupportsRotary())
            protocol->GetRotaryEnabled(rotary);
        if (protocol->SupportsSplitMarking())
            protocol->GetSplitMarkingEnabled(split);
        if (protocol->SupportsCylinderCorrection())
            protocol->GetCylinderCorrectionEnabled(cylinder);
        printAndCut = m_ui->actionAlign_Output_to_Targets->isChecked()
            || m_ui->actionAlign_Output_to_Targets_no_scaling->isChecked();
    }
    QStringList names;
    if (rotary)
        names << tr("Rotary");
    if (split)
        names << tr("Split Marking");
    if (cylinder)
        names << tr("Cylinder Correction");
    if (printAndCut)
        names << tr("Print and Cut");
    m_ui->actionPrint_and_Cut->setIcon(
        QIcon(QStringLiteral(":/res/icons/print_and_cut%1.png")
                  .arg(printAndCut ? QStringLiteral("-on") : QString())));
    if (!m_specialModesLabel) {
        m_specialModesLabel = new QLabel;
        m_specialModesLabel->setObjectName(QStringLiteral("specialModesLabel"));
        m_specialModesLabel->setTextFormat(Qt::PlainText);
        statusBar()->addPermanentWidget(m_specialModesLabel);
    }
    m_specialModesLabel->setText(
        names.isEmpty() ? QString() : tr("Enabled Mode(s): ") + names.join(QStringLiteral(", ")));
    if (Core_Style *style = Globs::Style())
        m_specialModesLabel->setStyleSheet(
            style->getStyleSheet(names.isEmpty() ? QStringLiteral("LabelStatusNormal")
                                                 : QStringLiteral("LabelStatusSuccess")));
    statusBar()->repaint();
}

void MainWindow::HandleSpecialModeExclusivity(int mode)
{
    Protocol *protocol = ENG.protocol;
    if (!protocol)
        return;
    if (mode == 0) {
        protocol->SetCylinderCorrectionEnabled(false);
        protocol->SetSplitMarkingEnabled(false);
        m_ui->actionAlign_Output_to_Targets->setChecked(false);
        m_ui->actionAlign_Output_to_Targets_no_scaling->setChecked(false);
        SendLaserEvent(LE_REDRAW);
    } else if (mode == 1) {
        protocol->SetRotaryEnabled(false);
        protocol->SetSplitMarkingEnabled(false);
        protocol->SetCylinderCorrectionEnabled(false);
    }
}
