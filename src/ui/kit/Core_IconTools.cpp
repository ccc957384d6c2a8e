#include "Core_IconTools.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const QSize PictureSize(128, 128);

} // namespace

void Core_IconTools::AddIconOverlay(QIcon &icon, QPixmap badge)
{
    const QIcon::Mode modes[] = { QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected };
    const QIcon::State states[] = { QIcon::On, QIcon::Off };
    // Read every picture first: adding to the icon changes what it answers.
    QPixmap overlaid[4][2];
    for (int m = 0; m < 4; ++m)
        for (int s = 0; s < 2; ++s)
            overlaid[m][s] = pxOverlay(icon.pixmap(PictureSize, modes[m], states[s]), badge);
    QIcon result;
    for (int m = 0; m < 4; ++m)
        for (int s = 0; s < 2; ++s)
            result.addPixmap(overlaid[m][s], modes[m], states[s]);
    icon = result;
}

void Core_IconTools::AddIconOverlay(QIcon &icon, const QString &badgePath)
{
    AddIconOverlay(icon, QIcon(badgePath).pixmap(PictureSize, QIcon::Normal, QIcon::Off));
}

QIcon Core_IconTools::CreateOverlaidIcon(QPixmap base, QPixmap badge)
{
    return QIcon(pxOverlay(base, badge));
}

QIcon Core_IconTools::CreateOverlaidIcon(const QString &basePath, const QString &badgePath)
{
    return CreateOverlaidIcon(QIcon(basePath).pixmap(PictureSize, QIcon::Normal, QIcon::Off),
                              QIcon(badgePath).pixmap(PictureSize, QIcon::Normal, QIcon::Off));
}

QPixmap Core_IconTools::pxOverlay(QPixmap base, QPixmap badge)
{
    base.setDevicePixelRatio(1.0);
    badge.setDevicePixelRatio(1.0);
    QImage image = base.toImage();
    if (image.isNull())
        return base;
    if (!badge.isNull()) {
        const QSize half(int(std::lround(image.width() / 2.0)),
                         int(std::lround(image.height() / 2.0)));
        const QPixmap scaled = badge.scaled(half, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QPoint centre = image.rect().center();
        QPainter painter(&image);
        painter.drawPixmap(centre.x() - scaled.width() + 1, centre.y(), scaled);
    }
    return QPixmap::fromImage(image);
}
