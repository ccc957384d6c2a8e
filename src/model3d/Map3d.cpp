#include "model3d/Map3d.h"

#include "operations/cncToolDef.h"

#include <QPainter>

#include <algorithm>

QImage Map3d::RenderTopView(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!depths || !cellStates || cellsX < 2 || cellsY < 2 || size.isEmpty() || volume.x <= 0.0f
        || volume.y <= 0.0f)
        return image;
    // Fit the stock into the image, keeping its proportions.
    const double scale
        = std::min(size.width() / double(volume.x), size.height() / double(volume.y));
    const int width = std::max(1, int(volume.x * scale));
    const int height = std::max(1, int(volume.y * scale));
    const int left = (size.width() - width) / 2;
    const int top = (size.height() - height) / 2;
    for (int row = 0; row < height; ++row) {
        // Grid row 0 is the stock's far edge, drawn at the top.
        const int j = std::min(cellsY - 1, int(double(row) / height * cellsY));
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(top + row)) + left;
        for (int column = 0; column < width; ++column) {
            const int i = std::min(cellsX - 1, int(double(column) / width * cellsX));
            const qsizetype index = qsizetype(j) * cellsX + i;
            if (cellStates[index] & 0x80)
                continue;
            // Light from the upper left: the slope between neighbours shades.
            const int left_ = depths[index - (i > 0 ? 1 : 0)];
            const int right = depths[index + (i + 1 < cellsX ? 1 : 0)];
            const int up = depths[index - (j > 0 ? cellsX : 0)];
            const int down = depths[index + (j + 1 < cellsY ? cellsX : 0)];
            const int level = 70 + depths[index] * 150 / 65535;
            const int shade = std::clamp(level + ((left_ - right) + (up - down)) / 64, 0, 255);
            line[column] = qRgb(shade, shade, std::min(255, shade + 12));
        }
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto toImage
        = [&](float x, float y) { return QPointF(left + x * scale, top + (volume.y - y) * scale); };
    if (showPaths) {
        const int first = std::max(0, firstVertex);
        const int end = std::min(int(pathLines.size()), endVertex);
        for (int k = first + 1; k < end; ++k) {
            const PathVertex &a = pathLines.at(k - 1);
            const PathVertex &b = pathLines.at(k);
            painter.setPen(QPen(QColor::fromRgba(b.colour), 1.0));
            painter.drawLine(toImage(a.x, a.y), toImage(b.x, b.y));
        }
        if (partialValid) {
            painter.setPen(QPen(QColor::fromRgba(partial[1].colour), 1.0));
            painter.drawLine(toImage(partial[0].x, partial[0].y),
                             toImage(partial[1].x, partial[1].y));
        }
    }
    if (tool) {
        const double radius = std::max(2.0, double(tool->GetToolRadiusMm()) * scale);
        painter.setPen(QPen(QColor::fromRgba(toolColour), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(toImage(toolPosition.x, toolPosition.y), radius, radius);
    }
    return image;
}
