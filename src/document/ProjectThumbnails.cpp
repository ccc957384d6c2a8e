#include "Project.h"

#include "ThumbnailPainter.h"

#include "core/MinList.h"
#include "shapes/Shape.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A gear centred on the raster's top-left corner, so one quarter shows:
// the mark of a page with its own workpiece settings.
void thumbnailsPaintBadge(QImage &image, int size)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 120, 220));
    const double outer = 0.33 * size;
    const double root = 0.68 * outer;
    QPainterPath gear;
    auto at = [](double radius, double degrees) {
        const double a = degrees * M_PI / 180.0;
        return QPointF(radius * std::cos(a), radius * std::sin(a));
    };
    for (int k = 0; k < 9; ++k) {
        const double centre = k * 360.0 / 9.0;
        const QPointF points[4] = { at(root, centre - 20), at(outer, centre - 11),
                                    at(outer, centre + 11), at(root, centre + 20) };
        if (k == 0)
            gear.moveTo(points[0]);
        else
            gear.lineTo(points[0]);
        for (int i = 1; i < 4; ++i)
            gear.lineTo(points[i]);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(0, 0), 0.3 * outer, 0.3 * outer);
    gear.setFillRule(Qt::OddEvenFill);
    painter.drawPath(gear);
}

QByteArray thumbnailsRender(const MinList *list, int size, bool badge)
{
    QList<Shape *> shapes;
    for (MinNode *n = list ? list->head : nullptr; n; n = n->next)
        shapes.append(static_cast<Shape *>(n));
    ThumbnailPainter painter;
    painter.SetSize(size, size);
    painter.SetShapes(shapes);
    painter.Draw(true, true);
    if (badge)
        thumbnailsPaintBadge(painter.image, size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    painter.image.save(&buffer, "PNG", -1);
    return bytes;
}

} // namespace

const QByteArray &Project::PageThumbnail(int i) const
{
    static const QByteArray empty;
    return i >= 0 && i < pages.size() ? pages.at(i).thumbnail : empty;
}

bool Project::IsPageThumbnailDirty(int i) const
{
    return i >= 0 && i < pages.size() && pages.at(i).thumbnailDirty;
}

void Project::MarkPageThumbnailDirty(int i)
{
    if (i >= 0 && i < pages.size())
        pages[i].thumbnailDirty = true;
}

void Project::MarkAllPageThumbnailsDirty()
{
    for (czPage &page : pages)
        page.thumbnailDirty = true;
}

int Project::FindNextDirtyThumbnail(int from) const
{
    for (int i = std::max(from, 0); i < pages.size(); ++i) {
        if (pages.at(i).thumbnailDirty)
            return i;
    }
    for (int i = 0; i < std::min(int(pages.size()), from); ++i) {
        if (pages.at(i).thumbnailDirty)
            return i;
    }
    return -1;
}

bool Project::RenderPageThumbnail(int i, int size)
{
    if (i < 0 || i >= pages.size() || !pages.at(i).shapes)
        return false;
    pages[i].thumbnail = thumbnailsRender(pages.at(i).shapes, size, pages.at(i).hasOverrides);
    pages[i].thumbnailDirty = false;
    return true;
}

void Project::BuildThumbnail()
{
    thumbnail = thumbnailsRender(PageShapes(currentPage), 256, false);
}
