#pragma once

#include "core/NODESEL.h"
#include "core/Point2.h"
#include "core/Rect2.h"
#include "shapes/UISnap.h"

#include <QCursor>
#include <QList>
#include <QObject>

#include <array>

class EditWindow;
class QKeyEvent;
class QPainter;
class QToolBar;
class QTransform;
class QWheelEvent;
class Shape;

// The result of a tool's last snap.
struct OutSnapInfo {
    Shape *shape = nullptr; // top-level shape of the page; null for a grid snap
    int index = -1;
    Point2 pos;
    int type = 0; // UISnapType
    int snapIndex = -1;
    Shape *snapShape = nullptr;
    float distance = 1e26f; // mm
    float guideScoreX = 1e26f;
    float guideScoreY = 1e26f;
};

// The base of every interactive tool of the design view. The view owns one
// tool at a time and hands it input as page millimetres (y up); the tool
// draws in widget pixels through the view transform it is given. The base
// carries what all tools share: cursors, hit tests with pixel tolerances,
// the 0/45/90 degree drag constraint and the click, box and crossing
// selection rules.
class UITool : public QObject {
public:
    enum CursorType : int {
        Point = 0,
        Intersection,
        Line,
        LineCenter,
        PointFillet,
        FilletNoCurved,
        FilletNoSpace,
        PointCorner,
        Bend,
        TwoPointRotate,
        Invalid,
        InsertTab,
        MoveTab,
        Trim,
        Text,
        BarCode,
        Braille,
        Default,
    };
    static constexpr int CursorCount = 18;

    // One picked segment; a null shape means nothing was picked.
    struct LINESEL {
        int prim = -1;
        float t = 0;
        Shape *shape = nullptr;
    };

    explicit UITool(EditWindow *window);
    ~UITool() override;

    virtual QToolBar *GetToolbar() { return nullptr; }
    virtual void BeginDrag(const Point2 &p) = 0;
    virtual void Update(const Point2 &p) = 0;
    virtual void Update() = 0;
    virtual void EndDrag(const Point2 &p) = 0;
    virtual bool IsDragging() { return false; }
    virtual void RightBeginDrag(const Point2 &) { }
    virtual void RightEndDrag(const Point2 &) { }
    virtual bool AllowEditing() { return true; }
    virtual bool AllowUndo() const { return const_cast<UITool *>(this)->AllowEditing(); }
    virtual bool AllowRedo() const { return const_cast<UITool *>(this)->AllowEditing(); }
    virtual bool AllowContextMenu() { return AllowEditing(); }
    virtual bool DoubleClick(const Point2 &) { return false; }
    virtual void ViewChanged() { }
    virtual void SelectionChanged() { }
    virtual bool Escape() { return false; }
    virtual void UndoRedoDone() { Escape(); }
    virtual void Draw(QPainter &painter, const QTransform &view) = 0;
    virtual bool GetDragString(QString &, bool &) { return false; }
    virtual bool KeyDown(QKeyEvent *) { return false; }
    virtual bool KeyUp(QKeyEvent *) { return false; }
    virtual bool PasteText(const QString &) { return false; }
    virtual bool WheelEvent(QWheelEvent *) { return false; }
    virtual const char *GetToolId() = 0;

    // --- Cursors ---------------------------------------------------------------------
    void setCursor(CursorType type);
    void setCursor(const QCursor &cursor);
    static void InitCursors();
    static const QCursor &CursorFor(int type, bool dark);

    // --- Hit tests (tolerances in pixels; 0 or less means NodeSelTolerance) -----------
    static float GetNodePointAt(const Point2 &p, NODESEL &out, float tolerancePx,
                                bool includeParametric);
    static float GetAnyNodePointAt(const Point2 &p, NODESEL &out, float tolerancePx,
                                   bool skipLocked);
    static void CheckNodePointsAt(const Point2 &p, Shape *shape, NODESEL &out, float &bestSquared);
    static void GetNodePointsIn(const Rect2 &r, QList<NODESEL> &out);
    static float GetPrimPointAt(const Point2 &p, LINESEL &out, float tolerancePx, bool pathsOnly,
                                bool groupMembers);
    static float GetAnyPrimPointAt(const Point2 &p, LINESEL &out, float tolerancePx,
                                   bool skipLocked);
    static bool CheckPrimPointAt(const Point2 &p, Shape *shape, LINESEL &out, float &best);
    static bool GetClosestPrimToPoint(Shape *shape, int vertex, const Point2 &p, float limit,
                                      int &prim);

    // --- Drag rules ---------------------------------------------------------------------
    // Snaps a drag delta to horizontal, vertical or a 45 degree diagonal of
    // the same length.
    static Point2 ConstrainDrag(const Point2 &delta);
    static QList<Shape *> FindDragSelectShapes(float dragLengthPx, const Point2 &click,
                                               const Point2 &start, const Point2 &end);
    // Applies the modifiers held now (Shift adds, Control toggles, both
    // remove) to the main selection; false when nothing would change.
    static bool CheckSelectionChanged(bool &noChange, const QList<Shape *> &found,
                                      QList<Shape *> &newSelection);

    // --- Drawing ----------------------------------------------------------------------------
    void DrawSelectionBox(QPainter &painter, const Point2 &start, const Point2 &end);
    void DrawTextOverlay(QPainter &painter, const QString &text);
    static void DrawBezier(QPainter &painter, const Point2 *points, int pieces);

    EditWindow *window;
    Rect2 viewRect;
    float windowRect[4] = { 0, 0, 0, 0 }; // x, y, w, h in pixels
    OutSnapInfo snapInfo;
    bool needsRepaint = false;

    static float NodeSelTolerance;
    static float CursorScale;
    static bool cursorsInitialized;
    static std::array<QCursor, CursorCount> cursor_light;
    static std::array<QCursor, CursorCount> cursor_dark;

private:
    static int s_lastNodeCursorSize;
};
