#include "NodeHighlightTool.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "document/Core_MainSelection.h"
#include "settings/Preferences.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"

#include <QPainter>

void NodeHighlightTool::Draw(QPainter &painter, const QTransform &view)
{
    const Core_Theme *theme = Globs::WorkspaceTheme();
    if (!theme)
        return;
    const Preferences *prefs = Globs::Prefs();
    const qreal hairline = prefs && prefs->PaintDPIMode == 2 ? 1.0 : 0.0;
    const QColor smooth = theme->color(Core_Theme::SelectedNodeSmoothFill, 128);
    const QColor corner = theme->color(Core_Theme::HandleRotateFill, 128);
    const QPen handlePen(theme->color(Core_Theme::SnapGuideLine, 64), hairline, Qt::SolidLine,
                         Qt::SquareCap, Qt::BevelJoin);
    const QColor handleFill = theme->color(Core_Theme::DrawLine, 64);
    for (Shape *shape : Core_MainSelection::Shapes()) {
        if (!shape->GetBounds()->Intersects(viewRect))
            continue;
        PathShape *path = shape->GetPath();
        if (!path)
            continue;
        const QTransform m = QTransform(GetShapeWorldTransform(shape)) * view;
        painter.setPen(Qt::NoPen);
        for (const VERT &v : std::as_const(path->verts)) {
            const QPointF p = m.map(QPointF(v.vx, v.vy));
            const QRectF mark(p.x() - 2, p.y() - 2, 4, 4);
            if (v.sm == 1) {
                painter.setBrush(smooth);
                painter.drawEllipse(mark);
            } else {
                painter.setBrush(corner);
                painter.drawRect(mark);
            }
        }
        for (const PRIM &prim : std::as_const(path->prims)) {
            if (prim.T != PRIM_BEZIER)
                continue;
            const VERT &a = path->verts.at(prim.p0);
            const VERT &b = path->verts.at(prim.p1);
            const QPointF start = m.map(QPointF(a.vx, a.vy));
            const QPointF out = m.map(QPointF(a.c0x, a.c0y));
            const QPointF in = m.map(QPointF(b.c1x, b.c1y));
            const QPointF end = m.map(QPointF(b.vx, b.vy));
            painter.setPen(handlePen);
            painter.setBrush(Qt::NoBrush);
            painter.drawLine(start, out);
            painter.drawLine(end, in);
            painter.setPen(Qt::NoPen);
            painter.setBrush(handleFill);
            painter.drawRect(QRectF(out.x() - 1, out.y() - 1, 2, 2));
            painter.drawRect(QRectF(in.x() - 1, in.y() - 1, 2, 2));
        }
    }
    painter.setBrush(Qt::NoBrush);
}
