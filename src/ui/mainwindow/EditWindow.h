#pragma once

#include "ui/mainwindow/EditToolType.h"

#include "core/Matrix2.h"
#include "core/Point2.h"
#include "core/Rect2.h"

#include <QCursor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QTransform>
#include <QVector>
#include <QWidget>

#include <functional>
#include <map>

class BitmapShape;
class Layer;
class QPinchGesture;
class QPanGesture;
class QPrinter;
class QGestureEvent;
class Shape;
class UITool;
struct VERT;

// Millimetres per widget pixel at the current zoom, and its inverse; the
// design view sets both whenever it rebuilds its view transform.
extern float gViewScale;
extern float gInvViewScale;

// The design view: shows the current page of the project in page
// millimetres (y up) mapped to widget pixels (y down), zooms and pans, and
// routes pointer, wheel and key input to the one active editing tool it owns.
class EditWindow : public QWidget {
    Q_OBJECT

public:
    explicit EditWindow(QWidget *parent);
    ~EditWindow() override;

    // --- Tools ------------------------------------------------------------------
    // Builds the tool of a mode; later tools register theirs here. A code
    // without a factory leaves the view without a tool.
    using ToolFactory = std::function<UITool *(EditWindow *)>;
    static void RegisterTool(int code, ToolFactory factory);
    static bool HasToolFactory(int code);

    void SetEditTool(int code);
    int EditToolCode() const { return m_editToolCode; }
    UITool *Tool() const { return m_tool; }
    int ToolBeforeSpace() const { return m_toolBeforeSpace; }
    void SetupViewDrag();
    void ReleaseViewDrag();
    bool LeftClickViewDrag() const { return m_leftClickViewDrag; }
    bool IsPanning() const { return m_panning; }
    void UpdateToolEditWindowRect();
    void UpdateDragTool();
    void UpdateToolBounds();
    void UpdateToolSelection();
    void EscapeDragTool();
    void DisableBackspaceKey(bool disabled) { m_backspaceDisabled = disabled; }
    bool PasteText(const QString &text);
    // Set by the main window while a modeless dialog holds the view in pan mode.
    bool dialogLock = false;
    // The right press consumed by a drawing tool: the main window skips its
    // context menu once and clears the flag.
    bool SuppressContextMenu() const { return m_suppressContextMenu; }
    void ClearSuppressContextMenu() { m_suppressContextMenu = false; }

    // --- View transform ----------------------------------------------------------
    void BuildViewMatrices();
    Point2 ToPage(const QPoint &pixel) const;
    Point2 FromPage(const Point2 &page) const;
    Rect2 CurrentViewBounds();
    const QTransform &ViewTransform() const { return m_viewTransform; }
    Point2 ViewCenter() const { return m_viewCenter; }
    float Zoom() const { return m_zoom; }

    static constexpr float MinZoom = 0.001f;
    static constexpr float MaxZoom = 5000.0f;
    static constexpr float InitialZoom = 0.98f;

    void ZoomRelative(float factor);
    void ZoomRelative(const Point2 &pixel, float factor);
    void ZoomTo(const Point2 &a, const Point2 &b);
    void ZoomToPage();
    void SetViewBounds(const Rect2 &r);
    void PanView(const Point2 &pixelDelta);
    int WheelRemainder() const { return m_wheelRemainder; }

    // --- Read-out, markers, backgrounds --------------------------------------------
    void UpdateCoordinates(const QPoint &pixel);
    void UpdateCoordinates(const Point2 &page);
    // The read-out last written (also shown by the main window's label).
    const QString &CoordinateText() const { return m_coordinateText; }
    Point2 PointerPosition() const { return m_pointerPosition; }

    void ShowLaserPos(bool show);
    void SetLaserPos(const Point2 &machine);
    bool LaserPosShown() const { return m_showLaserPos; }

    void SetBackgroundImage(BitmapShape *bitmap);
    void ReleaseBackgroundImage();
    void SetBackgroundImage2(BitmapShape *bitmap);
    void ReleaseBackgroundImage2();
    void SetBackgroundOpacity(int which, float opacity);
    void SetupGestures() { }

    // --- Painting state ----------------------------------------------------------------
    float selectionDashPhase = 0;
    Layer *flashLayer = nullptr;
    int flashTicks = 0;
    QSet<Shape *> highlightShapes;
    Layer *highlightLayer = nullptr;
    bool showTabs = false;
    // While true, paint events draw nothing (a print is running).
    bool printing = false;
    const QImage &BackBuffer() const { return m_backBuffer; }
    // Paints the whole view into an image of the widget's size: what the
    // screen shows, for tests and pictures.
    QImage RenderToImage();
    double DashScale() const { return m_dashScale; }
    QVector<qreal> DashShort, DashShortDotted, DashLong, DashLongDotted, DashWide;

    // Paint counters, reset at every paint; shape drawing adds to them.
    struct PaintStats {
        qint64 points = 0;
        int bitmaps = 0;
        int objects = 0;
        int simple = 0;
        int pointShapes = 0;
        int skipped = 0;
    };
    static PaintStats s_stats;

    // Draws shapes from first on, in list order, with the accumulated
    // matrix m (shape to page); the print path uses it too.
    void drawShapeList(QPainter &painter, Shape *first, const Matrix2 &m, int depth, bool selected,
                       bool virtualCopy, bool highlighted);
    void drawShapesByLayer(QPainter &painter, Shape *first, const Matrix2 &m);

    // Prints the current page: black outlines, or in their layer colours.
    // False when nothing was printed (no shapes, or the user cancelled).
    bool Print(bool color);
    // Chooses and sets up the printer; false when the user cancels. The
    // default asks with the print dialog; tests print to a PDF file.
    using PrintChooser = std::function<bool(QPrinter &printer, QWidget *parent, bool hasSelection)>;
    static PrintChooser s_printChooser;
    // A chooser that prints an A4 landscape PDF to the file, for tests and pictures.
    static PrintChooser PdfChooser(const QString &file);

    // mix(a, b, t) of the grid: channels interpolated and rounded; a for
    // t <= 0, b for t >= 1, invalid when a channel leaves 0 to 255.
    static QColor MixColors(const QColor &a, const QColor &b, double t);
    // Ruler labels: the step in mm at the current zoom and its decimals.
    float RulerStep() const;
    static int RulerDecimals(float step);
    // An image resolution under 50 dots per metre is drawn at 2834 (72 dpi).
    static int BitmapDotsPerMetre(int declared);

    // The operations list's highlighted operation: its shapes and bound layer.
    static std::function<void(QSet<Shape *> &, Layer *&)> s_highlightResolver;
    // The debug drawing switches of the Debug menu.
    static bool s_debugDrawing;
    static bool s_debugBezierPoints;
    static bool s_debugBoundingBoxes;
    static bool s_debugClosingPrims;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void ApplyZoomChange();
    Point2 EventPage(const QPointF &position) const;
    static QPoint RoundPixel(const QPointF &position);
    void NudgeSelection(int key);
    void pinchTriggered(QPinchGesture *gesture);
    void panTriggered(QPanGesture *gesture);
    void PaintInto(QPainter &painter);
    void _updateDashScale(double ratio);
    void drawBackgroundImage(QPainter &painter, BitmapShape *bitmap, float opacity);
    void drawGrid(QPainter &painter);
    void drawPage(QPainter &painter);
    void drawWorkpiece(QPainter &painter);
    void drawRulers(QPainter &painter);
    void drawMousePosition(QPainter &painter);
    void drawLaserPosition(QPainter &painter);
    void drawCutOrigin(QPainter &painter);
    void drawPathShape(QPainter &painter, Shape *shape, int depth, bool selected, bool overlay,
                       bool highlighted);
    void drawBitmapShape(QPainter &painter, Shape *shape, int depth, bool selected,
                         bool virtualCopy, bool highlighted);
    void AppendBezier(QPainter &painter, const VERT &a, const VERT &b);
    void EvalBezier(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
                    QList<QPointF> &out, int depth) const;
    void DrawBufferedCurve(QPainter &painter);
    static Matrix2 GetShapeWorldTransformOf(const Shape *shape);
    struct LayerDrawEntry {
        Shape *shape;
        bool selected;
        bool grouped;
        bool virtualCopy;
        Matrix2 matrix;
    };
    std::map<int, QList<LayerDrawEntry>> sortShapesByLayer(Shape *first, const Matrix2 &m);
    void printShapesByLayer(QPainter &painter, Shape *first, bool color);
    void printPathShape(QPainter &painter, Shape *shape);
    void printBitmapShape(QPainter &painter, Shape *shape);
    void ResolveHighlight();
    Rect2 PageRect() const;

    Point2 m_viewCenter;
    float m_zoom = InitialZoom;
    QTransform m_viewTransform;
    QTransform m_inverseTransform;
    Rect2 m_visiblePageRect;
    Rect2 m_widgetRect;
    bool m_panning = false;
    bool m_leftClickViewDrag = false;
    bool m_leftButtonPanning = false;
    bool m_suppressContextMenu = false;
    bool m_keyboardGrabbed = false;
    QPoint m_lastPanPixel;
    Point2 m_pointerPosition;
    bool m_pointerPositionValid = false;
    float m_displayToleranceSquared = 0;
    int m_wheelRemainder = 0;
    int m_editToolCode = EditTool_None;
    int m_toolBeforeSpace = EditTool_Select;
    UITool *m_tool = nullptr;
    bool m_backspaceDisabled = false;
    bool m_gesturesEnabled = false;
    QCursor m_savedCursor;
    QImage m_backBuffer;
    QTransform m_bitmapTransform;
    QList<QPointF> polylineBuffer;
    bool m_depthRendering = false;
    BitmapShape *m_background[2] = { nullptr, nullptr };
    float m_backgroundOpacity[2] = { 0.5f, 0.5f };
    double m_dashScale = 1.0;
    quint64 m_themeHash = 0;
    QColor m_debugTextColor;
    bool m_showLaserPos = false;
    Point2 m_laserPos;
    QString m_coordinateText;
    int m_tickTimer = 0;
};
