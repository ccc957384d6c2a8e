#include "EditWindow.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "core/Logging.h"
#include "core/MinList.h"
#include "document/Core_MainSelection.h"
#include "document/Project.h"
#include "document/ShapeIterator.h"
#include "settings/Preferences.h"
#include "shapes/BitmapShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "text/TextRenderFlags.h"

#include <QDebug>
#include <QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QPageSize>
#include <QtPrintSupport/QPrinter>

#include <cmath>

namespace {

bool AskWithPrintDialog(QPrinter &printer, QWidget *parent, bool hasSelection)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(EditWindow::tr("Print your design"));
    if (hasSelection)
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

EditWindow::PrintChooser EditWindow::s_printChooser = AskWithPrintDialog;

EditWindow::PrintChooser EditWindow::PdfChooser(const QString &file)
{
    return [file](QPrinter &printer, QWidget *, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
}

bool EditWindow::Print(bool color)
{
    Project *project = Globs::Proj();
    if (!project || project->GetShapeCount() == 0)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    const PrintChooser &choose = s_printChooser ? s_printChooser : PrintChooser(AskWithPrintDialog);
    if (!choose(printer, this, !Core_MainSelection::Shapes().isEmpty()))
        return false;

    const float savedZoom = m_zoom;
    const Point2 savedCentre = m_viewCenter;
    const QRectF paint = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF pageMm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    if (DoLogging && pageMm.width() > 0) {
        const double dpmm = paint.width() / pageMm.width();
        qDebug() << "Page DPmm:" << dpmm << "DPI:" << dpmm * 25.4;
    }
    GlobalTextEvaluate = true;
    project->EvaluateTextShapes();

    Rect2 bounds;
    bool haveBounds = false;
    for (ShapeIterator it(project->FirstShape()); *it; it.Next(false)) {
        Shape *shape = *it;
        if (shape->IsHidden())
            continue;
        const Rect2 b = *shape->GetBounds();
        if (!haveBounds) {
            bounds = b;
            haveBounds = true;
        } else {
            bounds = Rect2(Point2(std::min(bounds.x, b.x), std::min(bounds.y, b.y)),
                           Point2(std::max(bounds.x + bounds.w, b.x + b.w),
                                  std::max(bounds.y + bounds.h, b.y + b.h)));
        }
    }
    const Preferences *prefs = Globs::Prefs();
    // True scale when the design fits on the paper, smaller when it does not.
    const double s = std::min(paint.width() / std::max<double>(bounds.w, pageMm.width()),
                              paint.height() / std::max<double>(bounds.h, pageMm.height()));
    const bool mirrorX = prefs && prefs->MirrorX;
    const bool mirrorY = prefs && prefs->MirrorY;
    m_viewTransform.reset();
    m_viewTransform.translate(paint.width() / 2, paint.height() / 2);
    m_viewTransform.scale(mirrorX ? -s : s, mirrorY ? s : -s);
    const Point2 centre = bounds.GetCenter();
    m_viewTransform.translate(-centre.x, -centre.y);
    m_inverseTransform = m_viewTransform.inverted();
    gViewScale = float(std::fabs(m_inverseTransform.m11()));
    gInvViewScale = 1.0f / gViewScale;
    s_stats = PaintStats();
    const float tolerance = prefs ? prefs->DisplayTolerance : 1.0f;
    m_displayToleranceSquared = tolerance * tolerance;
    m_visiblePageRect
        = Rect2(Point2(m_inverseTransform.map(QPointF(0, 0))),
                Point2(m_inverseTransform.map(QPointF(paint.width(), paint.height()))));
    m_widgetRect = Rect2(Point2(0, 0), Point2(float(paint.width()), float(paint.height())));

    printing = true;
    bool printed = false;
    QPainter painter;
    if (painter.begin(&printer)) {
        const MinList *list = project->PageShapes(project->CurrentPage());
        printShapesByLayer(painter, list && list->head ? static_cast<Shape *>(list->head) : nullptr,
                           color);
        printed = painter.end();
    }
    printing = false;
    GlobalTextEvaluate = false;
    project->EvaluateTextShapes();
    m_zoom = savedZoom;
    m_viewCenter = savedCentre;
    BuildViewMatrices();
    return printed;
}

void EditWindow::printShapesByLayer(QPainter &painter, Shape *first, bool color)
{
    std::map<int, QList<LayerDrawEntry>> buckets = sortShapesByLayer(first, Matrix2());
    for (auto &[index, entries] : buckets) {
        painter.setBrush(Qt::NoBrush);
        const Layer *layer = entries.isEmpty() ? nullptr : entries.first().shape->layer;
        painter.setPen(color && layer ? QPen(layer->color, 0) : QPen(Qt::black, 1));
        for (const LayerDrawEntry &e : std::as_const(entries)) {
            if (e.shape->GetType() == ShapeType::Bitmap)
                continue;
            m_bitmapTransform = QTransform(e.matrix) * m_viewTransform;
            printPathShape(painter, e.shape);
        }
        for (const LayerDrawEntry &e : std::as_const(entries)) {
            if (e.shape->GetType() != ShapeType::Bitmap)
                continue;
            ++s_stats.bitmaps;
            m_bitmapTransform = QTransform(e.matrix) * m_viewTransform;
            printBitmapShape(painter, e.shape);
        }
    }
}

void EditWindow::printPathShape(QPainter &painter, Shape *shape)
{
    if (shape->layer && shape->layer->hidden)
        return;
    PathShape *path = shape->GetPath();
    if (!path)
        return;
    int previousEnd = -1;
    for (const PRIM &prim : std::as_const(path->prims)) {
        if (prim.T != PRIM_LINE && prim.T != PRIM_BEZIER)
            continue;
        const VERT &a = path->verts.at(prim.p0);
        const VERT &b = path->verts.at(prim.p1);
        if (prim.p0 != previousEnd) {
            DrawBufferedCurve(painter);
            polylineBuffer.append(m_bitmapTransform.map(QPointF(a.vx, a.vy)));
        }
        previousEnd = prim.p1;
        if (prim.T == PRIM_BEZIER)
            AppendBezier(painter, a, b);
        else
            polylineBuffer.append(m_bitmapTransform.map(QPointF(b.vx, b.vy)));
    }
    DrawBufferedCurve(painter);
}

void EditWindow::printBitmapShape(QPainter &painter, Shape *shape)
{
    auto *bitmap = dynamic_cast<BitmapShape *>(shape);
    if (!bitmap || !bitmap->GetPath() || (shape->layer && shape->layer->hidden))
        return;
    painter.save();
    if (bitmap->mapsDirty)
        bitmap->RegenDevMaps();
    QTransform t;
    t.translate(-bitmap->halfSize.x, -bitmap->halfSize.y);
    t = t * m_bitmapTransform;
    t.rotate(0.00001); // keeps the printer from taking a pixel-aligned shortcut
    const QImage processed = bitmap->GetProcessed();
    if (!processed.isNull()) {
        const float rx = std::hypot(float(t.m11()), float(t.m12())) * 1000.0f
            / float(BitmapDotsPerMetre(processed.dotsPerMeterX()));
        const float ry = std::hypot(float(t.m21()), float(t.m22())) * 1000.0f
            / float(BitmapDotsPerMetre(processed.dotsPerMeterY()));
        QPixmap *map = bitmap->getDrawMap(std::min(rx, ry));
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              (rx < 1 || ry < 1) && map == &bitmap->fullMap);
        painter.setTransform(t);
        if (map && !map->isNull())
            painter.drawPixmap(QRectF(0, 0, bitmap->imageSize.x, bitmap->imageSize.y), *map,
                               QRectF(map->rect()));
    }
    painter.restore();
}
