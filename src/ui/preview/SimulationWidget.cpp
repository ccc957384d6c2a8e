#include "ui/preview/SimulationWidget.h"

#include "model3d/Map3dWidget.h"
#include "operations/CutSetting.h"
#include "operations/Cut_Cnc.h"
#include "operations/ToolMap.h"
#include "settings/Preferences.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "toolpath/CutBuilder.h"
#include "ui/kit/Core_Message.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/BezierGeometry.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "document/Project.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

bool SimulationWidget::showSources = false;
bool SimulationWidget::showPaintColors = false;

namespace {

// Grids beyond this many cells are coarsened before they are allocated.
constexpr qint64 SimulationMaxCells = qint64(1) << 27;
constexpr int WalkBudgetMs = 100;
constexpr int SegmentsPerBudgetCheck = 32;

CNCProjectSetup SimCurrentSetup()
{
    Project *project = Globs::Proj();
    return project ? project->cncSetup : CNCProjectSetup();
}

bool SimMirrorX()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->MirrorX;
}

bool SimMirrorY()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->MirrorY;
}

bool SimReduceMotion()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->ReduceMotion;
}

bool SimAntialiasing()
{
    const Preferences *prefs = Globs::Prefs();
    return !prefs || prefs->Antialiasing;
}

QColor SimThemeColour(Core_Theme::ThemeRoleOpt role)
{
    const Core_Theme *theme = Globs::Theme();
    return theme ? theme->color(role) : QColor(Qt::black);
}

Core_Theme::ThemeRoleOpt SimSegmentRole(const SimParams &segment)
{
    const float dz = segment.end.z - segment.start.z;
    if (dz == 0.0f)
        return segment.rapid ? Core_Theme::PreviewMove : Core_Theme::PreviewCut;
    if (dz > 0.0f)
        return segment.rapid ? Core_Theme::PreviewRetractRapid : Core_Theme::PreviewRetractFeed;
    return segment.rapid ? Core_Theme::PreviewPlungeRapid : Core_Theme::PreviewPlungeFeed;
}

bool SimIsThreadMilling(const CutSetting *op)
{
    return op && op->GetCutType() == CutSetting::ThreadMilling;
}

} // namespace

SimulationWidget::SimulationWidget(QWidget *parent)
    : QWidget(parent)
{
    planner.InitSim(false);
    startTimer(100, Qt::CoarseTimer);
    crossPen = QPen(SimThemeColour(Core_Theme::PreviewPlungeRapid), 2);
    ResetWorkpiece();
}

SimulationWidget::~SimulationWidget() { ClearTools(); }

quint32 SimulationWidget::colorToInt(const QColor &colour)
{
    return quint32(colour.alpha()) << 24 | quint32(colour.red()) << 16
        | quint32(colour.green()) << 8 | quint32(colour.blue());
}

void SimulationWidget::ClearTools()
{
    toolMap = nullptr;
    toolGrid = nullptr;
}

// --- Job --------------------------------------------------------------------------

void SimulationWidget::SetCuts(CutBuilder &job, Point2 &start, bool fit)
{
    Point3 start3(start.x, start.y, SimCurrentSetup().stockTopZ + 1.0f);
    SetCuts(job, start3, fit);
}

void SimulationWidget::SetCuts(CutBuilder &job, Point3 &start, bool fit)
{
    builder = &job;
    lastStep = drawStep = 0;
    segments.clear();
    m_operationIndex.clear();

    threadReveals.clear();
    if (view3d)
        view3d->map.threads.clear();
    planner.shapes.clear();
    for (const std::shared_ptr<OP_INFO> &record : std::as_const(job.opInfos)) {
        if (!record)
            continue;
        m_operationIndex.insert(record->op, record->opIndex);
        int threadNumber = 0;
        for (Shape *shape : std::as_const(record->paths)) {
            if (!shape || shape->GetType() != ShapeType::Path)
                continue;
            auto *path = static_cast<PathShape *>(shape);
            planner.shapes.append({ path, record->op });
            if (view3d && SimIsThreadMilling(record->op) && path->prims.size() >= 3)
                PreCalculateThreadQuads(record->op, path, record->op->tool, threadNumber++,
                                        int(planner.shapes.size()) - 1);
        }
    }
    planner.UpdateFromDeviceSettings(Globs::UserDevice());

    QElapsedTimer timer;
    timer.start();
    if (!planner.shapes.isEmpty()) {
        planner.startPosition = start;
        planner.Simulate();
    }
    qDebug() << "Simulation took" << timer.elapsed() << "ms";

    cutLength = planner.cutDistance;
    cutTime = planner.cutTime;
    rapidLength = planner.rapidDistance;
    rapidTime = planner.rapidTime;
    totalTime = planner.shapes.isEmpty() ? 0.0f : planner.elapsedTime;
    lastStep = int(totalTime * StepsPerSecond + 0.5f) + 1;

    BuildBoreClearList();
    ResetPartialDraw();
    jobBounds = job.GetOutputBounds();
    SetDrawStep(lastStep);

    if (fit || !viewPlaced) {
        Rect2 bounds = jobBounds;
        const bool empty = bounds.w == 0.0f && bounds.h == 0.0f;
        if (empty)
            bounds = Rect2(Point2(0, 0), Point2(100, 100));
        boundsWidth = bounds.w;
        boundsHeight = bounds.h;
        viewOriginX = bounds.GetCenter().x;
        viewOriginY = bounds.GetCenter().y;
        if (!empty)
            viewPlaced = true;
    }
    BuildViewMatrices();
}

bool SimulationWidget::ResetWorkpiece()
{
    const CNCProjectSetup setup = SimCurrentSetup();
    const float width = setup.stockWidth, height = setup.stockHeight, thickness = setup.maxDepth;
    const float bottom = setup.stockBottomZ;
    float dpu = std::min(50.0f, std::max(float(quality), std::sqrt(1000000.0f / (width * height))));
    // The quality floor may ask for hundreds of millions of cells on a large
    // stock: coarsen until the grid stays within the cap.
    while (dpu > 0.0f
           && double(std::trunc(width * dpu + 1.0f)) * double(std::trunc(height * dpu + 1.0f))
               > double(SimulationMaxCells))
        dpu *= 0.5f;
    const bool sameGrid = stock.isAllocated() && stock.size.x == width && stock.size.y == height
        && stock.size.z == thickness && stock.getDpu() == dpu;
    if (!sameGrid) {
        if (!stock.Setup(Point3(0, 0, bottom), Point3(width, height, thickness), dpu)) {
            // The failed setup freed the old grid: the 3D view must not keep it.
            if (view3d) {
                view3d->map.depths = nullptr;
                view3d->map.cellStates = nullptr;
                view3d->map.cellsX = view3d->map.cellsY = 0;
            }
            if (!m_reportedGridFailure) {
                m_reportedGridFailure = true;
                Core_Message::ShowError(tr("Preview Error"),
                                        tr("Not enough memory to render Preview, your stock "
                                           "dimensions are too large for this PC"));
            }
            return false;
        }
        stock.moveTo(0, 0, bottom);
        toolMap = nullptr; // the tool grid follows the stock's resolution
        toolGrid = nullptr;
    }
    // A 3D view made after this view links on the next reset.
    bool linked = false;
    if (!view3d) {
        view3d = FindMap3dWidget();
        linked = view3d != nullptr;
        if (view3d) {
            view3d->zoom = 100.0f / width;
            view3d->syncPartner = this;
        }
    }
    if (view3d && (linked || !sameGrid)) {
        view3d->map.depths = stock.depths.get();
        view3d->map.cellStates = stock.cellFlags.get();
        view3d->map.cellsX = stock.cellsX;
        view3d->map.cellsY = stock.cellsY;
        view3d->map.SetVolume(Point3(width, height, thickness));
    }
    if (view3d) {
        view3d->map.showPaintColors = showPaintColors;
        view3d->map.showPaths = pathsInSimulation != 0;
        refillStock = true;
    } else {
        refillStock = false;
    }
    for (BoreClearItem &bore : boreClears)
        bore.cleared = false;
    removalMark = 0;
    return true;
}

Map3dWidget *SimulationWidget::FindMap3dWidget() const
{
    QWidget *parent = parentWidget();
    if (!parent)
        return nullptr;
    const QList<QWidget *> widgets = parent->findChildren<QWidget *>(QStringLiteral("map3dwidget"));
    for (QWidget *widget : widgets) {
        if (auto *view = qobject_cast<Map3dWidget *>(widget))
            return view;
    }
    return nullptr;
}

void SimulationWidget::ResetPartialDraw()
{
    planner.InitSim(false);
    restartDrawing = true;
    caughtUp = false;
    nextSegment = 0;
    segmentFraction = 0.0f;
}

void SimulationWidget::ViewChanged()
{
    if (gpuViewActive)
        BuildViewMatrices();
    else
        ResetPartialDraw();
}

void SimulationWidget::SetDrawStep(int step)
{
    stepping = true;
    if (step < drawStep || drawStep == 0) {
        ResetPartialDraw();
        ResetWorkpiece();
        if (finished) {
            finished = false;
            if (gpuViewActive)
                emit simulationStarted();
        }
    }
    drawStep = step;
    caughtUp = false;
    update();
}

Point3 SimulationWidget::ToGrid(const Point3 &p) const
{
    const float x = SimMirrorX() ? stock.size.x - p.x : p.x;
    const float y = SimMirrorY() ? p.y : stock.size.y - p.y;
    return Point3(x, y, p.z);
}

// --- Bores ------------------------------------------------------------------------

void SimulationWidget::BuildBoreClearList()
{
    boreClears.clear();
    if (!builder)
        return;
    const float thickness = SimCurrentSetup().maxDepth;
    for (const std::shared_ptr<OP_INFO> &record : std::as_const(builder->opInfos)) {
        if (!record || !record->op || record->op->GetCutType() != CutSetting::Bore)
            continue;
        if (thickness > record->op->finalDepth + 0.000001f)
            continue;
        float clearTime = -3.4028235e38f;
        for (Shape *shape : std::as_const(record->paths)) {
            if (shape && shape->GetType() == ShapeType::Path) {
                const float end = static_cast<PathShape *>(shape)->simEndTime;
                if (end >= 0.0f)
                    clearTime = std::max(clearTime, end);
            }
        }
        if (clearTime < 0.0f)
            continue;
        boreClears.append({ record, clearTime, false });
    }
    std::stable_sort(
        boreClears.begin(), boreClears.end(),
        [](const BoreClearItem &a, const BoreClearItem &b) { return a.clearTime < b.clearTime; });
}

QRect SimulationWidget::ClearThroughBore(Shape *shape)
{
    PathShape *path = shape ? shape->GetPath() : nullptr;
    if (!path || path->prims.isEmpty() || !stock.isAllocated())
        return QRect();
    const float dpu = stock.getDpu();
    const float bottom = stock.position.z;
    const auto toGrid = [&](const Point2 &p) {
        const float x = SimMirrorX() ? stock.size.x - p.x : p.x;
        const float y = SimMirrorY() ? p.y : stock.size.y - p.y;
        return Point2((x - stock.position.x) * dpu, (y - stock.position.y) * dpu);
    };
    QList<QList<Point2>> polygons;
    QList<Point2> current;
    int previousEnd = -1;
    const auto closePolygon = [&] {
        if (current.size() > 1)
            polygons.append(current);
        current.clear();
    };
    for (const PRIM &prim : std::as_const(path->prims)) {
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= path->verts.size()
            || prim.p1 >= path->verts.size())
            continue;
        const VERT &a = path->verts.at(prim.p0);
        const VERT &b = path->verts.at(prim.p1);
        if (prim.p0 != previousEnd) {
            closePolygon();
            current.append(toGrid(a.Pos()));
        }
        if (prim.T == PRIM_BEZIER) {
            QList<Point2> points;
            SubdivideBezier(a.Pos(), a.Out(), b.In(), b.Pos(), 0.1f, points);
            for (int k = 1; k < points.size(); ++k)
                current.append(toGrid(points.at(k)));
        } else {
            current.append(toGrid(b.Pos()));
        }
        previousEnd = prim.p1;
    }
    closePolygon();

    float lowest = 1e30f, highest = -1e30f;
    for (const QList<Point2> &polygon : std::as_const(polygons)) {
        for (const Point2 &p : polygon) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
    }
    const int firstRow = std::max(0, int(std::ceil(lowest)));
    const int lastRow = std::min(stock.cellsY - 1, int(std::floor(highest)));
    QRect cleared;
    QList<float> crossings;
    for (int row = firstRow; row <= lastRow; ++row) {
        crossings.clear();
        const float y = float(row);
        for (const QList<Point2> &polygon : std::as_const(polygons)) {
            const int n = int(polygon.size());
            for (int i = 1; i <= n; ++i) {
                const Point2 &p0 = polygon.at(i - 1);
                const Point2 &p1 = polygon.at(i % n);
                if ((p0.y <= y && y < p1.y) || (p1.y <= y && y < p0.y))
                    crossings.append(p0.x + (p1.x - p0.x) * (y - p0.y) / (p1.y - p0.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (int k = 0; k + 1 < crossings.size(); k += 2) {
            const int from = std::max(0, int(std::ceil(crossings.at(k))));
            const int to = std::min(stock.cellsX - 1, int(std::floor(crossings.at(k + 1))));
            for (int column = from; column <= to; ++column) {
                float z = 0.0f;
                if (stock.depthOf(column, row, z) && z > bottom) {
                    stock.setDepthOf(column, row, bottom, 0);
                    cleared |= QRect(column, row, 1, 1);
                }
            }
        }
    }
    return cleared;
}

void SimulationWidget::ClearDueBores(float target)
{
    for (BoreClearItem &bore : boreClears) {
        if (bore.cleared)
            continue;
        if (bore.clearTime > target)
            break;
        for (Shape *shape : std::as_const(bore.record->flatShapes)) {
            // Lowered cells join the changed cells, so every view loses the core.
            const QRect cells = ClearThroughBore(shape);
            if (!cells.isNull())
                dirtyCells = dirtyCells.isNull() ? cells : dirtyCells.united(cells);
        }
        bore.cleared = true;
    }
}

// --- Paint cycle ------------------------------------------------------------------

void SimulationWidget::timerEvent(QTimerEvent *)
{
    if (!caughtUp)
        update();
}

void SimulationWidget::FillSegments()
{
    const float top = SimCurrentSetup().stockTopZ;
    const Point3 offset = view3d ? view3d->OriginOffset() : Point3();
    auto &lines = view3d->map.pathLines;
    const auto vertexOf = [&](const Point3 &p, quint32 colour) {
        return Map3d::PathVertex { p.x + offset.x, p.y + offset.y, (top + 0.1f - p.z) + offset.z,
                                   colour };
    };
    // The list covers the whole job whatever the first target is.
    const float target = planner.simTime;
    planner.simTime = std::numeric_limits<float>::max();
    for (;;) {
        SimParams record;
        const bool more = planner.SimulateStep(record);
        record.segIndex = int(segments.size());
        const quint32 colour = colorToInt(SimThemeColour(SimSegmentRole(record)));
        if (segments.isEmpty())
            lines.append(vertexOf(record.start, colour));
        lines.append(vertexOf(record.end, colour));
        segments.append(record);
        NoteThreadPassStart(int(segments.size()) - 1);
        if (!more)
            break;
    }
    planner.simTime = target;
    planner.InitSim(false);
    qDebug() << "SPS size:" << segments.size() << segments.size() * qsizetype(sizeof(SimParams))
             << segments.capacity() << 0.1 << top;
}

void SimulationWidget::RemoveMaterial(const SimParams &segment, const Point3 &from,
                                      const Point3 &to)
{
    CutSetting *op = segment.op;
    if (op && !SimIsThreadMilling(op)) {
        ToolMap *map = op->tool.toolMap();
        if (map != toolMap || !toolGrid || toolGrid->getDpu() != stock.getDpu()) {
            toolMap = map;
            // The map keeps its grid while the resolution stays the same.
            toolGrid = map ? map->getDepthBuffer(stock.getDpu()) : nullptr;
            if (toolGrid)
                toolGrid->moveTo(segment.start);
        }
        if (toolGrid && toolGrid->isAllocated()) {
            const Point3 a = ToGrid(from), b = ToGrid(to);
            const int colour = std::clamp(m_operationIndex.value(op, 0) + 1, 1, 127);
            stock.removeLine(*toolGrid, a, b, colour, &op->tool);
            if (!wholeStockChanged) {
                const float r = op->tool.diameterMm / 2;
                const float dpu = stock.getDpu();
                const auto cell = [&](float v, float origin, int count, bool up) {
                    const float c = (v - origin) * dpu;
                    const int index = up ? int(std::ceil(c)) : int(std::floor(c));
                    return std::clamp(index, 0, count - 1);
                };
                const int x0 = cell(std::min(a.x, b.x) - r, stock.position.x, stock.cellsX, false);
                const int x1 = cell(std::max(a.x, b.x) + r, stock.position.x, stock.cellsX, true);
                const int y0 = cell(std::min(a.y, b.y) - r, stock.position.y, stock.cellsY, false);
                const int y1 = cell(std::max(a.y, b.y) + r, stock.position.y, stock.cellsY, true);
                const QRect cells(QPoint(x0, y0), QPoint(x1, y1));
                dirtyCells = dirtyCells.isNull() ? cells : dirtyCells.united(cells);
            }
        }
    }
    removalMark = nextSegment;
}

void SimulationWidget::WalkSegments(float target, const CutSetting *&markerOp, bool &pieceDrawn)
{
    QPainter painter;
    const bool drawing = !gpuViewActive && !pathImage.isNull();
    if (drawing) {
        painter.begin(&pathImage);
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, SimAntialiasing());
    }
    QElapsedTimer budget;
    budget.start();
    const bool reduceMotion = SimReduceMotion();
    int walked = 0;
    while (nextSegment < segments.size()) {
        const SimParams &segment = segments.at(nextSegment);
        if (segment.blockStartTime > target) {
            caughtUp = true;
            break;
        }
        const int index = nextSegment;
        const Point3 delta = segment.end - segment.start;
        const Point3 pieceStart = segment.start + delta * segmentFraction;
        Point3 pieceEnd;
        const bool whole = target >= segment.blockEndTime;
        if (whole) {
            pieceEnd = segment.end;
            ++nextSegment;
            segmentFraction = 0.0f;
        } else {
            const float span = segment.blockEndTime - segment.blockStartTime;
            const float f = span > 0.0f ? (target - segment.blockStartTime) / span : 1.0f;
            pieceEnd = segment.start + delta * f;
            segmentFraction = f;
            caughtUp = true;
            if (view3d) {
                Map3d &map = view3d->map;
                const float top = SimCurrentSetup().stockTopZ;
                const Point3 offset = view3d->OriginOffset();
                if (index < map.pathLines.size() && index + 1 < map.pathLines.size()) {
                    map.partial[0] = map.pathLines.at(index);
                    map.partial[1] = { pieceEnd.x + offset.x, pieceEnd.y + offset.y,
                                       (top + 0.1f - pieceEnd.z) + offset.z,
                                       map.pathLines.at(index + 1).colour };
                    map.partialValid = true;
                }
            }
        }
        toolPosition = pieceEnd;
        pieceDrawn = true;
        m_lastWalked = index;
        if (drawing) {
            painter.setPen(QPen(SimThemeColour(SimSegmentRole(segment)), 1));
            painter.drawLine(ProjectPoint(pieceStart), ProjectPoint(pieceEnd));
        }
        if (stepping && removalMark <= nextSegment) {
            RemoveMaterial(segment, pieceStart, pieceEnd);
            markerOp = segment.op;
        }
        if (!reduceMotion && ++walked % SegmentsPerBudgetCheck == 0
            && budget.elapsed() > WalkBudgetMs)
            break;
        if (!whole)
            break;
    }
    if (nextSegment >= segments.size())
        caughtUp = true;
}

void SimulationWidget::Update3dView(const CutSetting *markerOp, bool pieceDrawn)
{
    Map3d &map = view3d->map;
    const int last = m_lastWalked >= 0 ? m_lastWalked : int(segments.size()) - 1;
    if (pathsInSimulation > 0) {
        // "All" asks for more segments than any job has: start at the first.
        map.firstVertex = int(std::max<qint64>(0, qint64(last) - pathsInSimulation));
        map.endVertex = last + 2;
    } else {
        map.firstVertex = map.endVertex = 0;
    }
    map.tool = markerOp ? &markerOp->tool : nullptr;
    const Point3 at = pieceDrawn ? toolPosition : Point3();
    const float k = SimCurrentSetup().zZero == 1 ? 0.5f : -0.5f;
    map.toolPosition
        = Point3(at.x - stock.position.x, at.y - stock.position.y, k * stock.size.z - at.z);
    map.toolColour = 0xff000000u;
    QList<int> changes;
    const int startedBefore = map.startedThreads;
    const bool threadsChanged
        = BuildThreadQuads(last, changes) || map.startedThreads != startedBefore;
    view3d->update();
    if (wholeStockChanged)
        dirtyCells = QRect(0, 0, stock.cellsX, stock.cellsY);
    if (gpuViewActive)
        emit workpieceUpdated(dirtyCells, threadsChanged, changes);
    if (nextSegment >= segments.size()) {
        finished = true;
        if (gpuViewActive)
            emit simulationCompleted();
    }
}

void SimulationWidget::DrawBackground()
{
    BuildViewMatrices();
    if (gpuViewActive)
        return;
    pathImage.fill(SimThemeColour(Core_Theme::PreviewBackground));
    const Point2 workspace = Globs::CurrentSize();
    QPainter painter(&pathImage);
    painter.setRenderHint(QPainter::Antialiasing, SimAntialiasing());
    painter.setPen(QPen(SimThemeColour(Core_Theme::PreviewProps), 2));
    const QPointF corners[4]
        = { ProjectPoint(Point3(0, 0, 0)), ProjectPoint(Point3(workspace.x, 0, 0)),
            ProjectPoint(Point3(workspace.x, workspace.y, 0)),
            ProjectPoint(Point3(0, workspace.y, 0)) };
    for (int i = 0; i < 4; ++i)
        painter.drawLine(corners[i], corners[(i + 1) % 4]);
    if (!showSources || !builder)
        return;
    painter.setPen(QPen(SimThemeColour(Core_Theme::PreviewShapes), 1));
    for (Shape *shape : std::as_const(builder->usedShapes))
        DrawSourceShape(painter, shape);
    painter.setPen(QPen(Qt::blue, 1));
    for (const std::shared_ptr<OP_INFO> &record : std::as_const(builder->opInfos)) {
        if (!record)
            continue;
        for (Shape *shape : std::as_const(record->shapes))
            DrawSourceShape(painter, shape);
    }
}

void SimulationWidget::DrawSourceShape(QPainter &painter, Shape *shape)
{
    PathShape *path = shape ? shape->GetPath() : nullptr;
    if (!path)
        return;
    const Matrix2 transform = GetShapeWorldTransform(shape);
    const auto project = [&](const Point2 &p) {
        const Point2 world = p * transform;
        return ProjectPoint(Point3(world.x, world.y, 0));
    };
    int previousEnd = -1;
    QPointF last;
    for (const PRIM &prim : std::as_const(path->prims)) {
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= path->verts.size()
            || prim.p1 >= path->verts.size())
            continue;
        if (prim.T != PRIM_LINE && prim.T != PRIM_BEZIER)
            continue;
        if (prim.p0 != previousEnd) {
            DrawBufferedCurve(painter);
            last = project(path->verts.at(prim.p0).Pos());
            curveBuffer.append(last);
        }
        if (prim.T == PRIM_BEZIER) {
            BufferBezier(path, transform, prim);
            last = curveBuffer.last();
        } else {
            const QPointF end = project(path->verts.at(prim.p1).Pos());
            // Points closer than half a pixel add nothing to the line.
            if (std::fabs(end.x() - last.x()) + std::fabs(end.y() - last.y()) >= 0.5) {
                curveBuffer.append(end);
                last = end;
            }
        }
        previousEnd = prim.p1;
    }
    DrawBufferedCurve(painter);
}

void SimulationWidget::DrawBufferedCurve(QPainter &painter)
{
    if (!curveBuffer.isEmpty())
        painter.drawPolyline(curveBuffer.constData(), int(curveBuffer.size()));
    curveBuffer.resize(0); // keeps the storage
}

void SimulationWidget::BufferBezier(PathShape *path, const Matrix2 &transform, const PRIM &prim)
{
    const VERT &a = path->verts.at(prim.p0);
    const VERT &b = path->verts.at(prim.p1);
    const auto pixel = [&](const Point2 &p) {
        const Point2 world = p * transform;
        const QPointF q = ProjectPoint(Point3(world.x, world.y, 0));
        return Point2(float(q.x()), float(q.y()));
    };
    const Point2 p0 = pixel(a.Pos()), p1 = pixel(a.Out()), p2 = pixel(b.In()), p3 = pixel(b.Pos());
    curveBuffer.append(QPointF(p0.x, p0.y));
    EvalBezier(p0, p1, p2, p3, curveBuffer, 0);
    curveBuffer.append(QPointF(p3.x, p3.y));
}

void SimulationWidget::EvalBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2,
                                  const Point2 &p3, QList<QPointF> &out, int depth)
{
    const auto mid
        = [](const Point2 &a, const Point2 &b) { return Point2((a.x + b.x) / 2, (a.y + b.y) / 2); };
    const Point2 m01 = mid(p0, p1), m12 = mid(p1, p2), m23 = mid(p2, p3);
    const Point2 m012 = mid(m01, m12), m123 = mid(m12, m23);
    const Point2 centre = mid(m012, m123);
    const Point2 chordMid = mid(p0, p3);
    const float ex = centre.x - chordMid.x, ey = centre.y - chordMid.y;
    const float deviation = ex * ex + ey * ey;
    const float cx = p3.x - p0.x, cy = p3.y - p0.y;
    const bool flat = deviation <= 0.5f;
    if (flat && (depth > 0 || cx * cx + cy * cy <= 1.0f)) {
        out.append(QPointF(centre.x, centre.y));
        return;
    }
    if (!flat && depth > 9)
        return; // that piece stays a straight chord
    EvalBezier(p0, m01, m012, centre, out, depth + 1);
    out.append(QPointF(centre.x, centre.y));
    EvalBezier(centre, m123, m23, p3, out, depth + 1);
}

void SimulationWidget::paintEvent(QPaintEvent *)
{
    if (!view3d || !builder) {
        QPainter painter(this);
        painter.fillRect(rect(), SimThemeColour(Core_Theme::PreviewBackground));
        return;
    }
    dirtyCells = QRect();
    wholeStockChanged = false;
    m_lastWalked = -1;

    const Preferences *prefs = Globs::Prefs();
    const qreal scale = prefs && prefs->DPIDrawScaleEnabled ? devicePixelRatioF() : 1.0;
    const QSize wanted(int(width() * scale), int(height() * scale));
    if (pathImage.isNull() || pathImage.size() != wanted) {
        pathImage = QImage(wanted, QImage::Format_ARGB32_Premultiplied);
        pathImage.setDevicePixelRatio(scale);
        if (gpuViewActive)
            BuildViewMatrices();
        else
            ResetPartialDraw();
    }
    if (restartDrawing || builder->opInfos.isEmpty()) {
        DrawBackground();
        restartDrawing = false;
    }

    const float target = float(drawStep) / StepsPerSecond;
    planner.simTime = target;
    if (refillStock) {
        stock.full();
        refillStock = false;
        wholeStockChanged = true;
    }
    view3d->map.pathLines.reserve(qsizetype(planner.blockCount) + 2);
    view3d->map.partialValid = false;
    if (segments.isEmpty())
        FillSegments();

    const CutSetting *markerOp = nullptr;
    bool pieceDrawn = false;
    WalkSegments(target, markerOp, pieceDrawn);
    if (stepping && builder)
        ClearDueBores(target);
    if (stepping)
        Update3dView(markerOp, pieceDrawn);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, SimAntialiasing());
    if (!gpuViewActive)
        painter.drawImage(0, 0, pathImage);
    if (caughtUp)
        stepping = false;
    if (!gpuViewActive) {
        const QPointF p = ProjectPoint(toolPosition);
        painter.setPen(crossPen);
        painter.drawLine(QPointF(p.x() - 8, p.y()), QPointF(p.x() + 8, p.y()));
        painter.drawLine(QPointF(p.x(), p.y() - 8), QPointF(p.x(), p.y() + 8));
    }
}

// --- Camera -----------------------------------------------------------------------

void SimulationWidget::BuildViewMatrices()
{
    const float w = float(width()), h = float(std::max(1, height()));
    if (projection == 1) {
        const float s = h / (viewExtent / zoom);
        const float sx = SimMirrorX() ? -s : s;
        const float sy = SimMirrorY() ? s : -s;
        Matrix3 view;
        view.Scale(Point3(1, 1, -1));
        view.Translate(Point3(panOffset.x - viewOriginX, panOffset.y - viewOriginY, -panOffset.z));
        view.Scale(Point3(sx, sy, s));
        view.RotateZDegrees(heading);
        view.RotateXDegrees(-tilt);
        view.Translate(Point3(w / 2, h / 2, 0));
        viewMatrix = view;
        Matrix3 inverse;
        inverse.Translate(Point3(-w / 2, -h / 2, 0));
        inverse.RotateXDegrees(tilt);
        inverse.RotateZDegrees(-heading);
        inverse.Scale(Point3(1 / sx, 1 / sy, 1 / s));
        inverse.Translate(
            Point3(-(panOffset.x - viewOriginX), -(panOffset.y - viewOriginY), panOffset.z));
        inverse.Scale(Point3(1, 1, -1));
        inverseViewMatrix = inverse;
        unitsPerPixel = std::fabs(inverseViewMatrix.m00);
    } else {
        cameraDistance = viewExtent / zoom;
        Matrix3 view;
        view.Translate(Point3(0, 0, -cameraDistance));
        view.RotateXDegrees(-tilt);
        view.RotateZDegrees(heading);
        view.Translate(Point3(viewOriginX - panOffset.x, viewOriginY - panOffset.y, panOffset.z));
        view.Scale(Point3(1, 1, -1));
        viewMatrix = view;
        Matrix3 inverse;
        inverse.Scale(Point3(1, 1, -1));
        inverse.Translate(
            Point3(panOffset.x - viewOriginX, panOffset.y - viewOriginY, -panOffset.z));
        inverse.RotateZDegrees(-heading);
        inverse.RotateXDegrees(tilt);
        inverse.Translate(Point3(0, 0, cameraDistance));
        inverseViewMatrix = inverse;
        unitsPerPixel = 1.0f / cameraDistance;
    }
}

QPointF SimulationWidget::ProjectPoint(const Point3 &p) const
{
    if (projection == 1) {
        const Point3 q = p * viewMatrix;
        return QPointF(q.x, q.y);
    }
    const float w = float(width()), h = float(height());
    const Point3 q = p * inverseViewMatrix;
    const float depth = std::max(0.001f, q.z);
    return QPointF(q.x * h / depth + w / 2, -q.y * h / depth + h / 2);
}

Point3 SimulationWidget::UnprojectPoint(const QPointF &p) const
{
    if (projection == 1)
        return Point3(float(p.x()), float(p.y()), 0) * inverseViewMatrix;
    const float w = float(width()), h = float(std::max(1, height()));
    const Point3 a
        = Point3((float(p.x()) - w / 2) / h, -(float(p.y()) - h / 2) / h, 1) * viewMatrix;
    const Point3 eye = Point3(0, 0, 0) * viewMatrix;
    if (std::fabs(a.z - eye.z) < 0.0001f)
        return eye;
    const float t = -eye.z / (a.z - eye.z);
    return eye + (a - eye) * t;
}

Point2 SimulationWidget::ToPage(const QPoint &p) const
{
    const Point3 q = UnprojectPoint(QPointF(p));
    return Point2(q.x, q.y);
}

void SimulationWidget::CameraUpdate()
{
    ViewChanged();
    BuildViewMatrices();
    update();
    if (cameraSync && view3d)
        PushCameraViewState();
}

void SimulationWidget::ZoomRelative(const Point2 &at, float factor)
{
    const float before = zoom;
    zoom = std::clamp(zoom * factor, zoomMin, zoomMax);
    const float applied = zoom / before;
    Matrix3 rotation;
    rotation.RotateXDegrees(-tilt);
    rotation.RotateZDegrees(-heading);
    if (std::fabs(rotation.m22) > 0.8f && std::isfinite(applied) && applied > 0.0f) {
        // Nearly top-down: keep the point under the cursor where it is. A
        // machine point w shows at (w + pan − origin) × scale, so the pan
        // that holds w in place shrinks that offset by the zoom applied.
        const Point3 under = UnprojectPoint(QPointF(at.x, at.y));
        qDebug() << "zoom about" << under.x << under.y << under.z;
        panOffset.x += (under.x + panOffset.x - viewOriginX) * (1.0f / applied - 1.0f);
        panOffset.y += (under.y + panOffset.y - viewOriginY) * (1.0f / applied - 1.0f);
    }
    CameraUpdate();
}

void SimulationWidget::ZoomRelative(float factor)
{
    ZoomRelative(Point2(width() / 2.0f, height() / 2.0f), factor);
}

void SimulationWidget::ClampPositionRange()
{
    const float w = std::fabs(jobBounds.w) * 1.25f, h = std::fabs(jobBounds.h) * 1.25f;
    panOffset.x = std::clamp(panOffset.x, -w, w);
    panOffset.y = std::clamp(panOffset.y, -h, h);
    panOffset.z = std::clamp(panOffset.z, -100.0f, 100.0f);
}

void SimulationWidget::Touch()
{
    touched = true;
    if (view3d)
        view3d->touched = false;
}

Point3 SimulationWidget::ViewOriginOffset() const
{
    if (!view3d || !builder)
        return Point3();
    const Point3 o = view3d->OriginOffset();
    return Point3(o.x + viewOriginX, o.y + viewOriginY, -(SimCurrentSetup().stockTopZ + o.z));
}

void SimulationWidget::PushCameraViewState()
{
    if (!view3d)
        return;
    const Point3 offset = ViewOriginOffset();
    view3d->zoom = zoom;
    view3d->rotationX = tilt;
    view3d->rotationZ = heading;
    view3d->cameraPosition = panOffset - offset;
    view3d->projection = projection;
    view3d->BuildViewMatrices();
    view3d->update();
}

void SimulationWidget::SetViewZoom(float value)
{
    zoom = value;
    ViewChanged();
    update();
}

void SimulationWidget::SetViewRotation(float tiltDegrees, float headingDegrees)
{
    tilt = tiltDegrees;
    heading = headingDegrees;
    ViewChanged();
    update();
}

void SimulationWidget::SetViewCentre(float x, float y, float z)
{
    panOffset = Point3(x, y, z);
    ViewChanged();
    update();
}

void SimulationWidget::SetViewProjection(int value)
{
    projection = value;
    ViewChanged();
    BuildViewMatrices();
    update();
}

void SimulationWidget::SetViewTouched(bool value)
{
    touched = value;
    ViewChanged();
    update();
}

void SimulationWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        dragging = true;
        panDrag = event->button() == Qt::MiddleButton;
        lastMousePosition = event->position().toPoint();
        Touch();
    } else if (event->button() == Qt::RightButton) {
        SetViewProjection(projection == 1 ? 0 : 1);
        if (cameraSync && view3d) {
            view3d->projection = projection;
            view3d->BuildViewMatrices();
            view3d->update();
        }
        Touch();
        if (gpuViewActive)
            emit cameraChanged();
    }
}

void SimulationWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging)
        return;
    event->accept();
    const QPointF p = event->position().toPoint();
    const QPointF delta = p - lastMousePosition;
    if ((event->modifiers() & Qt::AltModifier) || panDrag) {
        Matrix3 rotation;
        rotation.RotateXDegrees(-tilt);
        rotation.RotateZDegrees(-heading);
        Point3 v = Point3(float(delta.x()), float(delta.y()), 0) * rotation;
        v.y = -v.y;
        const float pixelsPerMm = projection == 1 ? float(std::min(width(), height())) / viewExtent
                                                  : float(height()) / viewExtent;
        const float k = 1.0f / (pixelsPerMm * zoom);
        panOffset += v * k;
        ClampPositionRange();
    } else {
        tilt += 0.25f * float(delta.y());
        heading += 0.25f * float(delta.x());
    }
    lastMousePosition = p;
    CameraUpdate();
    Touch();
    if (gpuViewActive)
        emit cameraChanged();
}

void SimulationWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
        dragging = false;
        panDrag = false;
        Touch();
        update();
    }
}

void SimulationWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton)
        return;
    zoom = 0.92f;
    viewOriginX = jobBounds.GetCenter().x;
    viewOriginY = jobBounds.GetCenter().y;
    BuildViewMatrices();
    ViewChanged();
    Touch();
    if (gpuViewActive)
        emit cameraChanged();
    update();
}

void SimulationWidget::wheelEvent(QWheelEvent *event)
{
    const Preferences *prefs = Globs::Prefs();
    int delta = event->angleDelta().y();
    if (prefs && prefs->InvertMouseZoom)
        delta = -delta;
    const int total = wheelRemainder + delta;
    const int steps = total / 40;
    wheelRemainder = total - 40 * steps;
    if (std::abs(total) < 40)
        return;
    // A standard notch of 120 is one step of 1 / 0.85.
    const float x = float(steps) / 3.0f;
    const float factor = x >= 0 ? std::pow(1.1764705f, x) : std::pow(0.85f, -x);
    ZoomRelative(factor);
    Touch();
    if (gpuViewActive)
        emit cameraChanged();
}
