#include "Core_DpiUtils.h"

#include "core/Point2.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Core_DpiUtils {

const QString _screen_name_substitutions = QStringLiteral("Built-in");

namespace {

double effectiveRatio(double ratio)
{
    if (ratio > 0.0)
        return ratio;
    return qApp ? qApp->devicePixelRatio() : 1.0;
}

int truncated(double value) { return int(value); }

double roundHalfAway(double value) { return std::round(value); }

QPoint scaled(const QPoint &p, double factor)
{
    return QPoint(truncated(p.x() * factor), truncated(p.y() * factor));
}

QSize scaled(const QSize &s, double factor)
{
    return QSize(truncated(s.width() * factor), truncated(s.height() * factor));
}

// The frame and client rectangles of a dialog or window, and where its
// new client rectangle goes: centred on the available area, margins kept.
QRect centredClient(const QRect &available, const QRect &frame, const QRect &client,
                    const QSize &newClient)
{
    const int left = client.left() - frame.left();
    const int top = client.top() - frame.top();
    const int right = frame.right() - client.right();
    const int bottom = frame.bottom() - client.bottom();
    const QRect newFrame(0, 0, newClient.width() + left + right, newClient.height() + top + bottom);
    return centreWithin(newFrame, available).adjusted(left, top, -right, -bottom);
}

} // namespace

// toPhysical ---------------------------------------------------------------------------------

QSize toPhysical(const QSize &size, double ratio) { return scaled(size, effectiveRatio(ratio)); }

QSizeF toPhysical(const QSizeF &size, double ratio) { return size * effectiveRatio(ratio); }

void toPhysical(QSize *size, double ratio) { *size = toPhysical(*size, ratio); }

void toPhysical(QSizeF *size, double ratio) { *size = toPhysical(*size, ratio); }

QPoint toPhysical(const QPoint &point, double ratio)
{
    return scaled(point, effectiveRatio(ratio));
}

QPointF toPhysical(const QPointF &point, double ratio)
{
    const double r = effectiveRatio(ratio);
    return QPointF(std::trunc(point.x() * r), std::trunc(point.y() * r));
}

Point2 toPhysical(const Point2 &point, double ratio)
{
    const double r = effectiveRatio(ratio);
    return Point2(float(double(point.x) * r), float(double(point.y) * r));
}

void toPhysical(QPoint *point, double ratio) { *point = toPhysical(*point, ratio); }

void toPhysical(QPointF *point, double ratio) { *point *= effectiveRatio(ratio); }

void toPhysical(Point2 *point, double ratio) { *point = toPhysical(*point, ratio); }

QRect toPhysical(const QRect &rect, double ratio)
{
    return QRect(toPhysical(rect.topLeft(), ratio), toPhysical(rect.bottomRight(), ratio));
}

QRectF toPhysical(const QRectF &rect, double ratio)
{
    return QRectF(toPhysical(rect.topLeft(), ratio), toPhysical(rect.bottomRight(), ratio));
}

void toPhysical(QRect *rect, double ratio)
{
    *rect = QRect(toPhysical(rect->topLeft(), ratio), toPhysical(rect->size(), ratio));
}

void toPhysical(QRectF *rect, double ratio)
{
    const double r = effectiveRatio(ratio);
    *rect = QRectF(rect->x() * r, rect->y() * r, rect->width() * r, rect->height() * r);
}

// toVirtual ----------------------------------------------------------------------------------

QSize toVirtual(const QSize &size, double ratio)
{
    const double r = effectiveRatio(ratio);
    return QSize(truncated(size.width() / r), truncated(size.height() / r));
}

QSizeF toVirtual(const QSizeF &size, double ratio) { return size / effectiveRatio(ratio); }

void toVirtual(QSize *size, double ratio) { *size = toVirtual(*size, ratio); }

void toVirtual(QSizeF *size, double ratio) { *size = toVirtual(*size, ratio); }

QPoint toVirtual(const QPoint &point, double ratio)
{
    const double r = effectiveRatio(ratio);
    return QPoint(truncated(point.x() / r), truncated(point.y() / r));
}

QPointF toVirtual(const QPointF &point, double ratio) { return point / effectiveRatio(ratio); }

Point2 toVirtual(const Point2 &point, double ratio)
{
    const double r = effectiveRatio(ratio);
    return Point2(float(double(point.x) / r), float(double(point.y) / r));
}

void toVirtual(QPoint *point, double ratio) { *point = toVirtual(*point, ratio); }

void toVirtual(QPointF *point, double ratio) { *point = toVirtual(*point, ratio); }

void toVirtual(Point2 *point, double ratio) { *point = toVirtual(*point, ratio); }

QRect toVirtual(const QRect &rect, double ratio)
{
    return QRect(toVirtual(rect.topLeft(), ratio), toVirtual(rect.bottomRight(), ratio));
}

QRectF toVirtual(const QRectF &rect, double ratio)
{
    return QRectF(toVirtual(rect.topLeft(), ratio), toVirtual(rect.bottomRight(), ratio));
}

void toVirtual(QRect *rect, double ratio)
{
    *rect = QRect(toVirtual(rect->topLeft(), ratio), toVirtual(rect->size(), ratio));
}

void toVirtual(QRectF *rect, double ratio)
{
    const double r = effectiveRatio(ratio);
    *rect = QRectF(rect->x() / r, rect->y() / r, rect->width() / r, rect->height() / r);
}

// Painting and placement ---------------------------------------------------------------------

float scalePenThickness(QPainter *painter, PaintDPIModeEnum mode, double thickness, double ratio,
                        bool fine)
{
    if (!painter || mode != PaintScaled || ratio == 1.0)
        return float(thickness);
    if (fine ? thickness < 0.001 : thickness < 1.0)
        thickness = 1.0;
    if (!painter->worldMatrixEnabled()) {
        if (ratio == 0.0)
            qDebug() << "Return Early, no transform";
        return float(thickness);
    }
    const double m = std::abs(painter->worldTransform().m11());
    if (!(ratio > 0.0) || !(m > 0.0)) {
        qDebug().nospace() << "Return Early - Avoid Div by Zero:  TF = " << m
                           << "\tDPR = " << ratio;
        return float(thickness);
    }
    double width = thickness / ratio / m;
    if (!fine && ratio != roundHalfAway(ratio)) {
        const double k = ratio / m;
        width = roundHalfAway(width / k) * k;
    }
    return float(std::max(width, 0.0));
}

QRect fitWithin(QRect bounds, QRect rect, bool relative)
{
    const int width = std::min(rect.width(), bounds.width());
    const int height = std::min(rect.height(), bounds.height());
    int x = std::max(rect.left(), bounds.left()) - bounds.left();
    if (x + width > bounds.width())
        x = (bounds.width() - width) / 2;
    int y = std::max(rect.top(), bounds.top()) - bounds.top();
    if (y + height > bounds.height())
        y = (bounds.height() - height) / 2;
    if (relative)
        return QRect(x, y, width, height);
    return QRect(bounds.left() + x, bounds.top() + y, width, height);
}

QRect centreWithin(QRect rect, QRect bounds)
{
    rect.moveCenter(bounds.center());
    return rect;
}

bool fitsWithin(QRect rect, QRect bounds)
{
    return rect.left() >= bounds.left() && rect.top() >= bounds.top()
        && rect.right() <= bounds.right() && rect.bottom() <= bounds.bottom();
}

QString hashScreen(const QScreen &screen)
{
    QString text = screen.name();
    if (text.contains(_screen_name_substitutions))
        text = _screen_name_substitutions;
    text += screen.serialNumber();
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toBase64());
}

int findScreenIndex(const QString &hash)
{
    if (hash.isEmpty())
        return -1;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        if (hashScreen(*screens[i]) == hash)
            return i;
    }
    return -1;
}

void fitDialogOnScreen(QDialog *dialog, bool resize)
{
    if (!dialog || !dialog->screen())
        return;
    const QRect available = dialog->screen()->availableGeometry();
    const QRect client = dialog->geometry();
    if (available.width() <= 0 || available.height() <= 0 || client.width() <= 0
        || client.height() <= 0)
        return;
    const QRect frame = dialog->frameGeometry();
    if (fitsWithin(frame, available))
        return;
    QSize size = client.size();
    if (resize) {
        const QSize hint = dialog->sizeHint();
        if (available.width() < frame.width())
            size.setWidth(
                std::max(dialog->minimumWidth(), std::min(available.width() - 40, hint.width())));
        if (available.height() < frame.height())
            size.setHeight(std::max(dialog->minimumHeight(),
                                    std::min(available.height() - 40, hint.height())));
    }
    const QRect target = centredClient(available, frame, client, size);
    dialog->resize(target.size());
    dialog->setGeometry(target);
}

void fitWindowOnScreen(QWindow *window, bool resize)
{
    if (!window || !window->screen())
        return;
    const QRect available = window->screen()->availableGeometry();
    const QRect client = window->geometry();
    if (available.width() <= 0 || available.height() <= 0 || client.width() <= 0
        || client.height() <= 0)
        return;
    const QRect frame = window->frameGeometry();
    if (fitsWithin(frame, available))
        return;
    QSize size = client.size();
    if (resize) {
        // The available size less a margin, but never below the window's
        // minimum (a window has no size hint; its minimum is often 0).
        if (available.width() < frame.width())
            size.setWidth(std::max(window->minimumWidth(), available.width() - 40));
        if (available.height() < frame.height())
            size.setHeight(std::max(window->minimumHeight(), available.height() - 40));
    }
    const QRect target = centredClient(available, frame, client, size);
    window->resize(target.size());
    window->setGeometry(target);
}

bool _estimateDisplayScale(double devicePixelRatio, bool fullScreen, int frameHeight,
                           int clientHeight, float &scale)
{
    if (devicePixelRatio > 1.0) {
        scale = float(devicePixelRatio);
        return true;
    }
    if (fullScreen)
        return false;
    const int decoration = frameHeight - clientHeight;
    if (decoration < 10)
        return false;
    const double s = decoration / 31.0;
    if (s < 1.0)
        return false;
    scale = float(std::floor(s * 4.0 + 0.5) / 4.0);
    return true;
}

bool estimateDisplayScale(QMainWindow *window, float &scale)
{
    if (!window)
        return false;
    return _estimateDisplayScale(window->devicePixelRatioF(), window->isFullScreen(),
                                 window->frameGeometry().height(), window->geometry().height(),
                                 scale);
}

} // namespace Core_DpiUtils
