#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Puts a badge over the lower-left quarter of an icon (a mark over a
// device's icon, for instance). Pictures are handled at 128 x 128 pixels.
// Stateless: construct one on the stack and call it.
class Core_IconTools {
public:
    Core_IconTools() = default;

    // Every mode and state of icon gets the badge.
    void AddIconOverlay(QIcon &icon, QPixmap badge);
    void AddIconOverlay(QIcon &icon, const QString &badgePath);
    QIcon CreateOverlaidIcon(QPixmap base, QPixmap badge);
    QIcon CreateOverlaidIcon(const QString &basePath, const QString &badgePath);
    // The badge scaled into half the base's width and height, its top-right
    // corner on the base's centre; the result has device pixel ratio 1.
    QPixmap pxOverlay(QPixmap base, QPixmap badge);
};
