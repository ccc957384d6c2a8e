#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

class Point2;
class QDialog;
class QMainWindow;
class QPainter;
class QScreen;
class QWindow;

// Sizes, points and rectangles between device-independent ("virtual") and
// physical pixels, pen widths for scaled painting, keeping dialogs and
// windows on their screen, a stable name for a screen, and a display scale
// guessed from the window frame. toPhysical multiplies by the ratio and
// toVirtual divides; a ratio not above 0 (NaN included) means the
// application's device pixel ratio. Integer results are truncated toward
// zero. GUI thread only.
namespace Core_DpiUtils {

// A screen whose name holds this is named by it alone when hashed, so a
// renamed built-in panel keeps its identity.
extern const QString _screen_name_substitutions;

// How a painter is set up; only PaintScaled scales pen widths.
enum PaintDPIModeEnum {
    PaintUnscaled = 0,
    PaintDeviceIndependent = 1,
    PaintScaled = 2,
};

QSize toPhysical(const QSize &size, double ratio);
QSizeF toPhysical(const QSizeF &size, double ratio);
void toPhysical(QSize *size, double ratio);
void toPhysical(QSizeF *size, double ratio);
QPoint toPhysical(const QPoint &point, double ratio);
// Truncated to whole numbers, unlike the in-place form.
QPointF toPhysical(const QPointF &point, double ratio);
Point2 toPhysical(const Point2 &point, double ratio);
void toPhysical(QPoint *point, double ratio);
void toPhysical(QPointF *point, double ratio);
void toPhysical(Point2 *point, double ratio);
// From both converted corners; the in-place form converts position and size
// apart, so the two can differ by a pixel.
QRect toPhysical(const QRect &rect, double ratio);
QRectF toPhysical(const QRectF &rect, double ratio);
void toPhysical(QRect *rect, double ratio);
void toPhysical(QRectF *rect, double ratio);

QSize toVirtual(const QSize &size, double ratio);
QSizeF toVirtual(const QSizeF &size, double ratio);
void toVirtual(QSize *size, double ratio);
void toVirtual(QSizeF *size, double ratio);
QPoint toVirtual(const QPoint &point, double ratio);
QPointF toVirtual(const QPointF &point, double ratio);
Point2 toVirtual(const Point2 &point, double ratio);
void toVirtual(QPoint *point, double ratio);
void toVirtual(QPointF *point, double ratio);
void toVirtual(Point2 *point, double ratio);
QRect toVirtual(const QRect &rect, double ratio);
QRectF toVirtual(const QRectF &rect, double ratio);
void toVirtual(QRect *rect, double ratio);
void toVirtual(QRectF *rect, double ratio);

// The pen width to set for a line of `thickness` on a display of `ratio`
// under the painter's world transform. `fine` keeps widths from 0.001 up
// and skips snapping to whole device pixels.
float scalePenThickness(QPainter *painter, PaintDPIModeEnum mode, double thickness, double ratio,
                        bool fine);

// rect made to fit in bounds: the smaller size on each axis, kept where it
// was when that fits, else centred on that axis. relative: coordinates
// inside bounds. Note the argument order differs from fitsWithin.
QRect fitWithin(QRect bounds, QRect rect, bool relative);
QRect centreWithin(QRect rect, QRect bounds);
// All four edges inside or on those of bounds.
bool fitsWithin(QRect rect, QRect bounds);

// Base64 of the MD5 of the screen's name and serial number.
QString hashScreen(const QScreen &screen);
// Index in QGuiApplication::screens(); -1 for an empty hash or no match.
int findScreenIndex(const QString &hash);

// Moves, and with resize shrinks, a dialog or window whose frame does not
// fit its screen's available area; centred on it afterwards.
void fitDialogOnScreen(QDialog *dialog, bool resize);
void fitWindowOnScreen(QWindow *window, bool resize);

// A scale from the device pixel ratio, else from the title-bar height
// (31 px at scale 1), to the nearest quarter; false when neither tells.
bool estimateDisplayScale(QMainWindow *window, float &scale);
// The rule of estimateDisplayScale on measured values.
bool _estimateDisplayScale(double devicePixelRatio, bool fullScreen, int frameHeight,
                           int clientHeight, float &scale);

} // namespace Core_DpiUtils
