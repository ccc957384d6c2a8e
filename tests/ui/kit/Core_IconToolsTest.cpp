#include "ui/kit/Core_IconTools.h"

#include "TestSupport.h"

#include <QImage>
#include <QPixmap>

namespace {

// The bounding box of the badge's colour in the composite.
QRect badgeBox(const QImage &image, QColor badge)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == badge.rgb())
                box |= QRect(x, y, 1, 1);
    return box;
}

QPixmap filled(QSize size, QColor colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

TEST(CoreIconToolsTest, BadgeCoversTheLowerLeftQuarter)
{
    Core_IconTools tools;
    struct Case {
        const char *name;
        QSize badge;
        QRect box;
    };
    const Case cases[] = {
        { "square", QSize(16, 16), QRect(QPoint(0, 63), QPoint(63, 126)) },
        { "largeSquare", QSize(300, 300), QRect(QPoint(0, 63), QPoint(63, 126)) },
        { "wide", QSize(200, 100), QRect(QPoint(0, 63), QPoint(63, 94)) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out
            = tools.pxOverlay(filled(QSize(128, 128), Qt::white), filled(c.badge, Qt::red))
                  .toImage();
        EXPECT_EQ(out.size(), QSize(128, 128));
        EXPECT_EQ(badgeBox(out, Qt::red), c.box);
    }
}

TEST(CoreIconToolsTest, RatioTwoBaseIsTreatedInPixels)
{
    Core_IconTools tools;
    QPixmap base = filled(QSize(128, 128), Qt::white);
    base.setDevicePixelRatio(2.0);
    const QPixmap out = tools.pxOverlay(base, filled(QSize(8, 8), Qt::blue));
    EXPECT_EQ(out.devicePixelRatio(), 1.0);
    EXPECT_EQ(badgeBox(out.toImage(), Qt::blue), QRect(QPoint(0, 63), QPoint(63, 126)));
}

TEST(CoreIconToolsTest, EveryModeOfAnIconGetsTheBadge)
{
    Core_IconTools tools;
    QIcon icon(filled(QSize(128, 128), Qt::white));
    tools.AddIconOverlay(icon, filled(QSize(32, 32), Qt::red));
    for (QIcon::Mode mode : { QIcon::Normal, QIcon::Active, QIcon::Selected }) {
        SCOPED_TRACE(int(mode));
        for (QIcon::State state : { QIcon::On, QIcon::Off }) {
            const QImage image = icon.pixmap(QSize(128, 128), mode, state).toImage();
            EXPECT_EQ(badgeBox(image, Qt::red), QRect(QPoint(0, 63), QPoint(63, 126)));
            if (mode != QIcon::Selected) // the style tints selected pictures
                EXPECT_EQ(image.pixelColor(100, 10).rgb(), QColor(Qt::white).rgb());
        }
    }
    // The disabled picture is the toolkit's greyed one, still badged.
    const QImage disabled = icon.pixmap(QSize(128, 128), QIcon::Disabled).toImage();
    EXPECT_NE(disabled.pixelColor(10, 100), disabled.pixelColor(100, 10));

    const QIcon made = tools.CreateOverlaidIcon(filled(QSize(128, 128), Qt::white),
                                                filled(QSize(8, 8), Qt::red));
    EXPECT_EQ(badgeBox(made.pixmap(QSize(128, 128)).toImage(), Qt::red),
              QRect(QPoint(0, 63), QPoint(63, 126)));
}

} // namespace
