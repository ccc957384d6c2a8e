#include "ui/kit/Core_DpiUtils.h"

#include "TestSupport.h"
#include "core/Point2.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <iterator>

namespace {

using namespace Core_DpiUtils;

TEST(CoreDpiUtilsTest, ConversionsTruncateWhereTheyGiveIntegers)
{
    EXPECT_EQ(toPhysical(QSize(3, 5), 1.5), QSize(4, 7));
    EXPECT_EQ(toVirtual(QSize(3, 5), 2), QSize(1, 2));
    EXPECT_EQ(toPhysical(QSizeF(3, 5), 1.5), QSizeF(4.5, 7.5));

    EXPECT_EQ(toPhysical(QPointF(1.3, 2.9), 2), QPointF(2, 5));
    QPointF inPlace(1.3, 2.9);
    toPhysical(&inPlace, 2);
    EXPECT_DOUBLE_EQ(inPlace.x(), 2.6);
    EXPECT_DOUBLE_EQ(inPlace.y(), 5.8);
    EXPECT_EQ(toVirtual(QPointF(3, 5), 2), QPointF(1.5, 2.5));
    EXPECT_EQ(toPhysical(QPoint(-3, 3), 1.5), QPoint(-4, 4)); // toward zero

    const QRect byCorners = toPhysical(QRect(0, 0, 3, 3), 2);
    EXPECT_EQ(byCorners, QRect(QPoint(0, 0), QPoint(4, 4)));
    EXPECT_EQ(byCorners.size(), QSize(5, 5));
    QRect bySize(0, 0, 3, 3);
    toPhysical(&bySize, 2);
    EXPECT_EQ(bySize, QRect(0, 0, 6, 6));
    QRect back(2, 4, 6, 6);
    toVirtual(&back, 2);
    EXPECT_EQ(back, QRect(1, 2, 3, 3));

    EXPECT_EQ(toPhysical(QRectF(0.5, 0.5, 1, 1), 3), QRectF(QPointF(1, 1), QPointF(4, 4)));
    QRectF exact(0.5, 0.5, 1, 1);
    toPhysical(&exact, 3);
    EXPECT_EQ(exact, QRectF(1.5, 1.5, 3, 3));

    const Point2 p = toPhysical(Point2(1.5f, -2.0f), 1.5);
    EXPECT_FLOAT_EQ(p.x, 2.25f);
    EXPECT_FLOAT_EQ(p.y, -3.0f);
    Point2 q(3.0f, 6.0f);
    toVirtual(&q, 3);
    EXPECT_FLOAT_EQ(q.x, 1.0f);
    EXPECT_FLOAT_EQ(q.y, 2.0f);
}

TEST(CoreDpiUtilsTest, RatiosNotAboveZeroMeanTheApplications)
{
    const double app = qApp->devicePixelRatio();
    const QSize expected(int(10 * app), int(20 * app));
    for (double ratio : { 0.0, -1.0, std::nan("") }) {
        SCOPED_TRACE(ratio);
        EXPECT_EQ(toPhysical(QSize(10, 20), ratio), expected);
        EXPECT_EQ(toVirtual(QSizeF(10, 20), ratio), QSizeF(10 / app, 20 / app));
    }
}

TEST(CoreDpiUtilsTest, PenThickness)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    struct Case {
        const char *name;
        PaintDPIModeEnum mode;
        double thickness;
        double ratio;
        double scale;
        bool fine;
        float expected;
    };
    const Case cases[] = {
        { "fractionalSnapped", PaintScaled, 3, 1.5, 1, false, 1.5f },
        { "fractionalFine", PaintScaled, 3, 1.5, 1, true, 2.0f },
        { "wholeRatio", PaintScaled, 3, 2, 1, false, 1.5f },
        { "zoomed", PaintScaled, 4, 2, 4, false, 0.5f },
        { "thinRaised", PaintScaled, 0.2, 2, 1, false, 0.5f },
        { "fineKept", PaintScaled, 0.2, 2, 1, true, 0.1f },
        { "otherMode", PaintUnscaled, 3, 1.5, 1, false, 3.0f },
        { "ratioOne", PaintScaled, 0.2, 1.0, 1, false, 0.2f },
        { "zeroRatio", PaintScaled, 3, 0.0, 1, false, 3.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        painter.setWorldTransform(QTransform::fromScale(c.scale, c.scale));
        EXPECT_FLOAT_EQ(scalePenThickness(&painter, c.mode, c.thickness, c.ratio, c.fine),
                        c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    EXPECT_FLOAT_EQ(scalePenThickness(nullptr, PaintScaled, 3, 2, false), 3.0f);
    painter.setWorldMatrixEnabled(false);
    EXPECT_FLOAT_EQ(scalePenThickness(&painter, PaintScaled, 0.5, 2, false), 1.0f);
}

TEST(CoreDpiUtilsTest, FittingRectangles)
{
    EXPECT_EQ(fitWithin(QRect(0, 0, 100, 100), QRect(90, 10, 30, 30), false),
              QRect(35, 10, 30, 30));
    EXPECT_EQ(fitWithin(QRect(50, 50, 100, 100), QRect(90, 10, 30, 30), true),
              QRect(40, 0, 30, 30));
    EXPECT_EQ(fitWithin(QRect(10, 20, 100, 50), QRect(0, 0, 300, 300), false),
              QRect(10, 20, 100, 50));
    EXPECT_EQ(centreWithin(QRect(0, 0, 10, 4), QRect(0, 0, 100, 100)).center(), QPoint(49, 49));
    EXPECT_TRUE(fitsWithin(QRect(0, 0, 100, 100), QRect(0, 0, 100, 100)));
    EXPECT_FALSE(fitsWithin(QRect(1, 0, 100, 100), QRect(0, 0, 100, 100)));
}

TEST(CoreDpiUtilsTest, TitleBarHeightGivesAScale)
{
    struct Case {
        const char *name;
        double ratio;
        bool fullScreen;
        int decoration;
        bool ok;
        float scale;
    };
    const Case cases[] = {
        { "twice", 1.0, false, 62, true, 2.0f },   { "quarterSteps", 1.0, false, 40, true, 1.25f },
        { "plain", 1.0, false, 30, false, 0.0f },  { "none", 1.0, false, 5, false, 0.0f },
        { "ratioWins", 1.5, true, 0, true, 1.5f }, { "fullScreen", 1.0, true, 62, false, 0.0f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        float scale = 0.0f;
        EXPECT_EQ(_estimateDisplayScale(c.ratio, c.fullScreen, 500 + c.decoration, 500, scale),
                  c.ok);
        EXPECT_FLOAT_EQ(scale, c.scale);
    }
    float untouched = 7.0f;
    EXPECT_FALSE(estimateDisplayScale(nullptr, untouched));
}

TEST(CoreDpiUtilsTest, ScreenHashMatchesAnIndependentDigest)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QString text = screen->name();
    if (text.contains("Built-in"))
        text = "Built-in";
    text += screen->serialNumber();
    QProcess python;
    python.start("python3",
                 { "-c",
                   "import base64,hashlib,sys;"
                   "print(base64.b64encode(hashlib.md5(sys.argv[1].encode('latin-1'))"
                   ".digest()).decode())",
                   text });
    ASSERT_TRUE(python.waitForFinished(30000)) << "python3 is needed (apt install python3)";
    ASSERT_EQ(python.exitCode(), 0);
    const QString expected = QString::fromLatin1(python.readAllStandardOutput()).trimmed();
    EXPECT_EQ(hashScreen(*screen), expected);
    EXPECT_EQ(findScreenIndex(expected), QGuiApplication::screens().indexOf(screen));
    EXPECT_EQ(findScreenIndex(QString()), -1);
    EXPECT_EQ(findScreenIndex("nothing"), -1);
}

TEST(CoreDpiUtilsTest, DialogTooLargeIsShrunkAndCentred)
{
    QDialog dialog;
    QScreen *screen = dialog.screen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    dialog.setGeometry(available.left() + 10, available.top() + 10, available.width() + 300, 100);
    fitDialogOnScreen(&dialog, true);
    EXPECT_LE(dialog.width(), available.width() - 40);
    EXPECT_TRUE(fitsWithin(dialog.geometry(), available)) << dialog.geometry().x();
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - available.center().x()), 1)
        << dialog.frameGeometry().x() << " " << dialog.frameGeometry().width();

    // One that fits stays where it is.
    const QRect fits(available.left() + 5, available.top() + 5, 100, 80);
    dialog.setGeometry(fits);
    fitDialogOnScreen(&dialog, true);
    EXPECT_EQ(dialog.geometry(), fits);
}

TEST(CoreDpiUtilsTest, WindowTooLargeKeepsAUsableSize)
{
    QWindow window;
    ASSERT_NE(window.screen(), nullptr);
    const QRect available = window.screen()->availableGeometry();
    window.setGeometry(available.left(), available.top(), available.width() * 2, 100);
    fitWindowOnScreen(&window, true);
    // Not the minimum width of 0: the available width less the margin.
    EXPECT_EQ(window.width(), available.width() - 40);
    EXPECT_TRUE(fitsWithin(window.geometry(), available));
}

} // namespace
