#pragma once

#include "geometry/DepthBuffer.h"
#include "model3d/IMap3dViewSync.h"
#include "preview/MotionPlanner.h"

#include "core/Matrix3.h"
#include "core/Point2.h"
#include "core/Point3.h"
#include "core/Rect2.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QWidget>

#include <memory>

class CutBuilder;
class CutSetting;
class Map3dWidget;
class cncToolDef;
class Matrix2;
class PathShape;
class QPainter;
struct PRIM;
class Shape;
class ToolMap;
struct OP_INFO;

// The material-removal simulation view: plays the generated job back in
// machine time (draw steps of 5 ms), draws the toolpath as it is reached,
// sweeps each cutting move's tool through a height grid of the stock and
// feeds the software 3D view beside it ("map3dwidget"). Runs on the GUI
// thread; a paint spends at most about 100 ms on the walk (unless the
// preferences ask for reduced motion) and a timer continues the work.
//
//   view->SetCuts(builder, start, true);   // plans the job, shows its end
//   view->SetDrawStep(view->lastStep / 2); // rewinds and re-cuts to half-way
class SimulationWidget : public QWidget, public IMap3dViewSync {
    Q_OBJECT

public:
    static constexpr int StepsPerSecond = 200;

    // A through-bore and the machine time at which it is finished.
    struct BoreClearItem {
        std::shared_ptr<OP_INFO> record;
        float clearTime = 0.0f;
        bool cleared = false;
    };

    // A thread-milling surface and how far the playback has revealed it.
    struct ThreadReveal {
        int viewIndex = 0;
        QList<int> passStarts; // segment index of each pass's helix start; -1 unknown
        CutSetting *op = nullptr;
        int recordIndex = 0;
        int shapeIndex = 0;
        QList<int> passOffsets;
        QList<int> passProfiles;
        int shownSteps = 0;
        int shownPass = 0;
    };

    explicit SimulationWidget(QWidget *parent);
    ~SimulationWidget() override;

    void SetCuts(CutBuilder &builder, Point3 &start, bool fit);
    void SetCuts(CutBuilder &builder, Point2 &start, bool fit);
    bool ResetWorkpiece();
    void ResetPartialDraw();
    void ViewChanged();
    void ClearTools();
    void SetDrawStep(int step);
    static quint32 colorToInt(const QColor &colour);

    // --- Camera ------------------------------------------------------------------
    void BuildViewMatrices();
    QPointF ProjectPoint(const Point3 &p) const;
    Point3 UnprojectPoint(const QPointF &p) const;
    Point2 ToPage(const QPoint &p) const;
    void ZoomRelative(const Point2 &at, float factor);
    void ZoomRelative(float factor);
    void ClampPositionRange();
    void Touch();
    void PushCameraViewState();

    // --- Path drawing ---------------------------------------------------------------
    void DrawBufferedCurve(QPainter &painter);
    void BufferBezier(PathShape *path, const Matrix2 &transform, const PRIM &prim);
    // Appends the inner points of a pixel-space cubic, halving at t = 0.5
    // until the midpoint lies within 0.5 px² of the chord (ten levels at most).
    static void EvalBezier(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                           QList<QPointF> &out, int depth);

    // --- Threads -------------------------------------------------------------------
    // Builds the full-depth surface of one thread-milling path; nothing when
    // the operation's records do not fit the path or the thread cannot be cut.
    void PreCalculateThreadQuads(CutSetting *op, const PathShape *path, const cncToolDef &tool,
                                 int recordIndex, int shapeIndex);
    // Shows each thread up to segment c; true when a surface changed.
    bool BuildThreadQuads(int c, QList<int> &changes);

    // --- Bores -------------------------------------------------------------------
    void BuildBoreClearList();
    // The grid cells it lowered, or a null rectangle.
    QRect ClearThroughBore(Shape *shape);

    // --- IMap3dViewSync ------------------------------------------------------------
    Point3 ViewOriginOffset() const override;
    void SetViewZoom(float zoom) override;
    void SetViewRotation(float tilt, float heading) override;
    void SetViewCentre(float x, float y, float z) override;
    void SetViewProjection(int projection) override;
    void SetViewTouched(bool touched) override;

    static bool showSources;
    static bool showPaintColors;

    float cutLength = 0.0f;
    float cutTime = 0.0f;
    float rapidLength = 0.0f;
    float rapidTime = 0.0f;
    float totalTime = 0.0f;
    float zoomMin = 0.001f;
    float zoomMax = 5000.0f;
    float tilt = -30.0f;
    float heading = -30.0f;
    Point3 panOffset;
    float idleSpeed = 200.0f;
    bool viewPlaced = false;
    Rect2 jobBounds;
    float boundsWidth = 100.0f;
    float boundsHeight = 100.0f;
    float viewOriginX = 50.0f;
    float viewOriginY = 50.0f;
    float zoom = 0.92f;
    float viewExtent = 200.0f;
    float cameraDistance = 200.0f;
    float unitsPerPixel = 1.0f;
    int wheelRemainder = 0;
    bool dragging = false;
    bool panDrag = false;
    bool stepping = true;
    QPointF lastMousePosition;
    int quality = 5;
    Matrix3 inverseViewMatrix;
    Matrix3 viewMatrix;
    Point3 toolPosition;
    int pathsInSimulation = 0;
    QList<ThreadReveal> threadReveals;
    QList<BoreClearItem> boreClears;
    CutBuilder *builder = nullptr;
    int lastStep = 0;
    int drawStep = 0;
    bool caughtUp = false;
    bool restartDrawing = true;
    MotionPlanner planner;
    QImage pathImage;
    DepthBuffer stock;
    bool refillStock = true;
    ToolMap *toolMap = nullptr;
    DepthBuffer *toolGrid = nullptr;
    Map3dWidget *view3d = nullptr;
    QRect dirtyCells;
    bool wholeStockChanged = false;
    bool gpuViewActive = false;
    QList<QPointF> curveBuffer;
    QPen crossPen;
    QList<SimParams> segments;
    int nextSegment = 0;
    int removalMark = 0;
    float segmentFraction = 0.0f;
    bool finished = true;

signals:
    void workpieceUpdated(const QRect &cellRect, bool threadChanged,
                          const QList<int> &threadRanges);
    void simulationCompleted();
    void cameraChanged();
    void simulationStarted();

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void CameraUpdate();
    void FillSegments();
    void NoteThreadPassStart(int segment);
    void WalkSegments(float target, const CutSetting *&markerOp, bool &pieceDrawn);
    void RemoveMaterial(const SimParams &segment, const Point3 &from, const Point3 &to);
    void ClearDueBores(float target);
    void Update3dView(const CutSetting *markerOp, bool pieceDrawn);
    void DrawBackground();
    void DrawSourceShape(QPainter &painter, Shape *shape);
    Map3dWidget *FindMap3dWidget() const;
    Point3 ToGrid(const Point3 &p) const;

    QHash<const CutSetting *, int> m_operationIndex;
    int m_lastWalked = -1;
    bool m_reportedGridFailure = false;
};
