#include "BitmapTestKit.h"
#include "ShapeTestKit.h"

#include "shapes/BitmapCropper.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <memory>

using namespace BitmapTestKit;

namespace {

// A 200 × 100 pixel image at 10 pixels per mm, centred on the origin: world
// (x, y) mm lands on pixel (10x + 100, 10y + 50).
class BitmapCropperTest : public BitmapFixture {
protected:
    void SetUp() override
    {
        BitmapFixture::SetUp();
        bitmap
            = MakeBitmap(Grey8(200, 100, [](int x, int y) { return (x + y) % 200 + 20; }), 10000);
    }

    void TearDown() override
    {
        bitmap.reset();
        BitmapFixture::TearDown();
    }

    static std::unique_ptr<BitmapShape> MakeBitmap(QImage image, int dotsPerMeter)
    {
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        auto shape = std::make_unique<BitmapShape>();
        EXPECT_TRUE(shape->SetupFrom(image, false, true, false, false));
        shape->SetXForm(Matrix2());
        return shape;
    }

    // Lines around a world rectangle given by its corners.
    static std::unique_ptr<PathShape> Square(float x0, float y0, float x1, float y1)
    {
        return ShapeTestKit::RectPath(x0, y0, x1 - x0, y1 - y0);
    }

    QImage CropWith(Shape *crop, bool trim = false)
    {
        BitmapCropper cropper;
        cropper.image
            = bitmap->adjustedImage.isNull() ? *bitmap->sourceImage : bitmap->adjustedImage;
        cropper.cropShape = crop;
        cropper.owner = bitmap.get();
        return cropper.Crop(trim);
    }

    static int AlphaAt(const QImage &image, float worldX, float worldY)
    {
        return qAlpha(image.pixel(int(worldX * 10 + 100), int(worldY * 10 + 50)));
    }

    static bool FullyTransparent(const QImage &image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return false;
        return true;
    }

    std::unique_ptr<BitmapShape> bitmap;
};

TEST_F(BitmapCropperTest, InsideTheOutlineKeepsThePixelsOutsideIsTransparentWhite)
{
    auto square = Square(-5, -2.5f, 5, 2.5f);
    const QImage cropped = CropWith(square.get());
    ASSERT_EQ(cropped.size(), QSize(200, 100));
    EXPECT_EQ(cropped.format(), QImage::Format_ARGB32);
    EXPECT_EQ(cropped.dotsPerMeterX(), 10000) << "254 per inch";
    const QRgb inside = cropped.pixel(100, 50);
    EXPECT_EQ(qAlpha(inside), 255);
    EXPECT_EQ(qRed(inside), (100 + 50) % 200 + 20);
    EXPECT_EQ(cropped.pixel(60, 30), qRgba(110, 110, 110, 255));
    EXPECT_EQ(cropped.pixel(10, 10), qRgba(255, 255, 255, 0));
    EXPECT_EQ(cropped.pixel(199, 99), qRgba(255, 255, 255, 0));
}

TEST_F(BitmapCropperTest, OverlapsAndHolesAlternateOddEven)
{
    GroupShape group;
    group.AddShape(Square(-8, -4, 0, 4).release(), false);
    group.AddShape(Square(-4, -4, 4, 4).release(), false);
    const QImage pair = CropWith(&group);
    EXPECT_EQ(AlphaAt(pair, -6, 0), 255);
    EXPECT_EQ(AlphaAt(pair, -2, 0), 0) << "the overlap is left transparent";
    EXPECT_EQ(AlphaAt(pair, 2, 0), 255);
    EXPECT_EQ(AlphaAt(pair, 6, 0), 0);

    // One path of two nested squares keeps only the ring.
    auto ring = Square(-8, -4, 8, 4);
    const int base = int(ring->verts.size());
    for (const Point2 &p : { Point2(-3, -2), Point2(3, -2), Point2(3, 2), Point2(-3, 2) })
        ring->verts.append(VERT(p));
    for (int i = 0; i < 4; ++i)
        ring->prims.append(PRIM(PRIM_LINE, base + i, base + (i + 1) % 4));
    const QImage ringed = CropWith(ring.get());
    EXPECT_EQ(AlphaAt(ringed, 0, 0), 0);
    EXPECT_EQ(AlphaAt(ringed, -6, 0), 255);
    EXPECT_EQ(AlphaAt(ringed, 5, 3), 255);
}

TEST_F(BitmapCropperTest, OpenOrOutsideOutlinesLeaveNothing)
{
    auto open = ShapeTestKit::LinePath(Point2(-9, -4), Point2(9, 4));
    const QImage fromOpen = CropWith(open.get());
    EXPECT_EQ(fromOpen.size(), QSize(200, 100));
    EXPECT_TRUE(FullyTransparent(fromOpen));

    auto far = Square(100, 100, 120, 120);
    const QImage fromFar = CropWith(far.get());
    EXPECT_EQ(fromFar.size(), QSize(200, 100));
    EXPECT_TRUE(FullyTransparent(fromFar));
}

TEST_F(BitmapCropperTest, TrimCutsTheOutputToTheCropBox)
{
    // 2835 dots per metre: 10 mm are 28.35 pixels.
    bitmap = MakeBitmap(Grey8(200, 200, [](int x, int) { return x; }), 2835);
    auto square = Square(-5, -5, 5, 5);
    const QImage trimmed = CropWith(square.get(), true);
    EXPECT_NEAR(trimmed.width(), 28, 1);
    EXPECT_NEAR(trimmed.height(), 28, 1);
    // It is cut at the square's place: columns 86 to 113 of the image.
    const QRgb middle = trimmed.pixel(trimmed.width() / 2, trimmed.height() / 2);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_NEAR(qRed(middle), 100, 2);
    EXPECT_NEAR(qRed(trimmed.pixel(1, 14)), 87, 2);
}

TEST_F(BitmapCropperTest, SixteenBitImagesCropIntoRgba64WithoutLosingLevels)
{
    bitmap = MakeBitmap(
        MakeImage(200, 100, QImage::Format_Grayscale16, [](int x, int) { return 1000 + x * 300; }),
        10000);
    auto square = Square(-5, -2.5f, 5, 2.5f);
    const QImage cropped = CropWith(square.get());
    ASSERT_EQ(cropped.format(), QImage::Format_RGBA64);
    const QRgba64 inside = reinterpret_cast<const QRgba64 *>(cropped.constScanLine(50))[101];
    EXPECT_EQ(inside.alpha(), 65535);
    EXPECT_EQ(inside.red(), 1000 + 101 * 300);
    EXPECT_EQ(inside.blue(), 1000 + 101 * 300);
    EXPECT_EQ(reinterpret_cast<const QRgba64 *>(cropped.constScanLine(5))[5].alpha(), 0);
}

TEST_F(BitmapCropperTest, CurvesAreFlattenedOnlyWhereTheyCanTouchTheImage)
{
    BitmapCropper cropper;
    cropper.imageRect = Rect2(Point2(0, 0), Point2(100, 100));
    cropper.tolerance2 = 1.0f;
    PathShape curve;
    curve.verts.append(VERT(Point2(300, 300), Point2(400, 500), Point2(1, 0)));
    curve.verts.append(VERT(Point2(600, 300), Point2(1, 0), Point2(500, 500)));
    curve.prims.append(PRIM(PRIM_BEZIER, 0, 1));
    cropper.QueueBezier(&curve, curve.prims.first());
    ASSERT_EQ(cropper.curvePoints.size(), 1) << "outside: the chord alone";
    EXPECT_EQ(cropper.curvePoints.first(), QPointF(600, 300));

    cropper.curvePoints.clear();
    PathShape inside;
    inside.verts.append(VERT(Point2(10, 10), Point2(10, 90), Point2(1, 0)));
    inside.verts.append(VERT(Point2(90, 10), Point2(1, 0), Point2(90, 90)));
    inside.prims.append(PRIM(PRIM_BEZIER, 0, 1));
    cropper.QueueBezier(&inside, inside.prims.first());
    ASSERT_GT(cropper.curvePoints.size(), 8);
    EXPECT_EQ(cropper.curvePoints.first(), QPointF(10, 10));
    EXPECT_EQ(cropper.curvePoints.last(), QPointF(90, 10));
    for (const QPointF &p : std::as_const(cropper.curvePoints))
        EXPECT_LE(p.y(), 70.0); // inside the control hull's curve: peak at 70

    // A zero tolerance still ends: the subdivision depth is bounded.
    cropper.curvePoints.clear();
    cropper.tolerance2 = 0.0f;
    cropper.QueueBezier(&inside, inside.prims.first());
    EXPECT_LE(cropper.curvePoints.size(), 8194);
}

TEST_F(BitmapCropperTest, ZeroDisplayToleranceStillCrops)
{
    prefs().DisplayTolerance = 0.0f;
    PathShape round;
    const Point2 points[4] = { Point2(5, 0), Point2(0, 3), Point2(-5, 0), Point2(0, -3) };
    for (int i = 0; i < 4; ++i)
        round.verts.append(VERT(points[i], points[i] + Point2(0, i < 2 ? 2 : -2),
                                points[i] - Point2(0, i < 2 ? 2 : -2)));
    for (int i = 0; i < 4; ++i)
        round.prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 4));
    const QImage cropped = CropWith(&round);
    EXPECT_EQ(AlphaAt(cropped, 0, 0), 255);
    EXPECT_EQ(AlphaAt(cropped, 9, 4.5f), 0);
}

TEST_F(BitmapCropperTest, TheChainCropsAndFollowsTheCropShape)
{
    auto square = Square(-5, -2.5f, 5, 2.5f);
    bitmap->cropShape = square.get();
    bitmap->SetFlags(ShapeFlag::usesOther);
    square->usedBy = bitmap.get();
    square->SetFlags(ShapeFlag::isUsed);
    bitmap->MarkTransformChanged();
    bitmap->GetPath(); // the outline is current, so changes of the crop shape reach the image

    QImage processed = bitmap->GetProcessed();
    EXPECT_EQ(processed.format(), QImage::Format_ARGB32);
    EXPECT_EQ(AlphaAt(processed, 0, 0), 255);
    EXPECT_EQ(AlphaAt(processed, 8, 0), 0);
    EXPECT_FALSE(bitmap->cropDirty);

    Matrix2 moved;
    moved.Translate(Point2(7, 0));
    square->SetXForm(moved);
    EXPECT_TRUE(bitmap->cropDirty);
    processed = bitmap->GetProcessed();
    EXPECT_EQ(AlphaAt(processed, 0, 0), 0);
    EXPECT_EQ(AlphaAt(processed, 8, 0), 255);

    bitmap->RemoveCropShape();
    EXPECT_FALSE(bitmap->HasFlag(ShapeFlag::usesOther));
    processed = bitmap->GetProcessed();
    EXPECT_EQ(processed.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(processed.constBits(), bitmap->sourceImage->constBits());
    square->ClearFlags(ShapeFlag::isUsed);
    square->usedBy = nullptr;
}

} // namespace
