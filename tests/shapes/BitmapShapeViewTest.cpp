#include "BitmapTestKit.h"
#include "ShapeTestKit.h"

#include "core/GeometryTolerances.h"
#include "document/OperationsManager.h"
#include "shapes/BitmapShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"
#include "shapes/UISnap.h"

#include <QImageReader>

#include <cfloat>
#include <memory>

using namespace BitmapTestKit;

namespace {

// A 20 × 10 mm image (200 × 100 pixels at 10 per mm) centred on the origin.
class BitmapShapeViewTest : public BitmapFixture {
protected:
    void SetUp() override
    {
        BitmapFixture::SetUp();
        Globs::Operations()->Reset();
        QImage image = Grey8(200, 100, Pattern);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        bitmap = std::make_unique<BitmapShape>();
        ASSERT_TRUE(bitmap->SetupFrom(image, false, false, false, false));
        bitmap->SetXForm(Matrix2());
    }

    void TearDown() override
    {
        bitmap.reset();
        Globs::Operations()->Reset();
        BitmapFixture::TearDown();
    }

    std::unique_ptr<BitmapShape> bitmap;
};

TEST_F(BitmapShapeViewTest, DrawMapsFollowTheScale)
{
    EXPECT_EQ(bitmap->getDrawMap(0.1f)->size(), QSize(25, 12));
    EXPECT_EQ(bitmap->getDrawMap(0.2f)->size(), QSize(50, 25));
    EXPECT_EQ(bitmap->getDrawMap(0.25f)->size(), QSize(200, 100));
    EXPECT_EQ(bitmap->getDrawMap(3.0f), &bitmap->fullMap);
    EXPECT_FALSE(bitmap->mapsDirty);

    // Three pixels wide: no reduced images of its own.
    BitmapShape narrow;
    ASSERT_TRUE(narrow.SetupFrom(Grey8(3, 40, Pattern), false, false, false, false));
    EXPECT_EQ(narrow.getDrawMap(0.1f)->size(), QSize(3, 40));
    EXPECT_EQ(narrow.getDrawMap(0.2f)->cacheKey(), narrow.fullMap.cacheKey());
}

// An image just under the decoding limit once needed nearly four times its
// decoded size for the screen pixmap and its reduced copies. The copies now
// come from an image within a share of the limit: everything the shape holds
// stays under twice the decoded size. (A 4000 × 4000 RGB image under a
// 64 MB limit stands for 16000 × 16000 under the default 1024 MB.)
TEST_F(BitmapShapeViewTest, ScreenCopiesOfALargeImageStayWithinBudget)
{
    const int savedLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(64);
    QImage rgb(4000, 4000, QImage::Format_RGB32);
    rgb.fill(QColor(40, 120, 200));
    QByteArray png = Encode(rgb, "PNG");
    BitmapShape large;
    QString error;
    const bool loaded = large.LoadFrom(png, true, false, &error);
    const qint64 budgetBytes = 64ll * 1024 * 1024 / BitmapShape::ScreenBudgetDivisor;
    QImageReader::setAllocationLimit(savedLimit);
    ASSERT_TRUE(loaded) << error.toStdString();

    auto bytesOf = [](const QPixmap &map) { return qint64(map.width()) * map.height() * 4; };
    const qint64 decodedBytes = 4000ll * 4000 * 4;
    const qint64 mapBytes
        = bytesOf(large.fullMap) + bytesOf(large.quarterMap) + bytesOf(large.eighthMap);
    EXPECT_LE(bytesOf(large.fullMap), budgetBytes);
    EXPECT_LE(mapBytes, budgetBytes * 3 / 2);
    const qint64 held
        = large.sourceImage->sizeInBytes() + large.finalImage.sizeInBytes() + mapBytes;
    EXPECT_LT(held, 2 * decodedBytes);
    // The reduced copies keep the shape's proportions and their own scale.
    EXPECT_EQ(large.fullMap.width(), large.fullMap.height());
    EXPECT_NEAR(large.quarterMap.width(), large.fullMap.width() / 4, 1);
    EXPECT_NEAR(large.eighthMap.width(), large.fullMap.width() / 8, 1);
}

TEST_F(BitmapShapeViewTest, ControlChangesMarkTheMapsForRegeneration)
{
    bitmap->getDrawMap(1.0f);
    const qint64 before = bitmap->fullMap.cacheKey();
    ASSERT_TRUE(bitmap->SetControlValue(4, 30.0f));
    EXPECT_TRUE(bitmap->mapsDirty);
    bitmap->getDrawMap(1.0f);
    EXPECT_NE(bitmap->fullMap.cacheKey(), before);
    EXPECT_FALSE(bitmap->mapsDirty);
}

TEST_F(BitmapShapeViewTest, OutlineAndBoundsFollowTheTransform)
{
    Matrix2 turned;
    turned.Rotate(float(PI / 2));
    turned.Translate(Point2(50, 0));
    bitmap->SetXForm(turned);
    const Rect2 bounds = *bitmap->GetBounds();
    EXPECT_NEAR(bounds.x, 45.0f, 1e-4);
    EXPECT_NEAR(bounds.y, -10.0f, 1e-4);
    EXPECT_NEAR(bounds.w, 10.0f, 1e-4);
    EXPECT_NEAR(bounds.h, 20.0f, 1e-4);

    PathShape *outline = bitmap->GetPath();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->prims.size(), 4);
    EXPECT_TRUE(outline->IsClosed());
    EXPECT_EQ(outline->verts.at(0).Pos(), Point2(10, -5));
    EXPECT_EQ(outline->verts.at(2).Pos(), Point2(-10, 5));
    EXPECT_EQ(outline->XForm.dx, 50.0f);
    EXPECT_FALSE(bitmap->HasFlag(ShapeFlag::pathDirty));
}

TEST_F(BitmapShapeViewTest, HitTestInsideOnTheBorderAndNear)
{
    const Shape *hit = nullptr;
    const struct {
        const char *name;
        Point2 point;
        bool hits;
    } cases[] = {
        { "Inside", Point2(3, 2), true },
        { "Corner", Point2(10, 5), true },
        { "Edge", Point2(-10, 0), true },
        { "JustOutsideWithinTolerance", Point2(10.3f, 0), true },
        { "Outside", Point2(11, 0), false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        hit = nullptr;
        EXPECT_EQ(bitmap->PathCrosses(c.point, 0.5f, &hit, false), c.hits);
        // The image is hit, never its private outline.
        EXPECT_EQ(hit, c.hits ? static_cast<const Shape *>(bitmap.get()) : nullptr);
    }

    Layer hidden(3);
    hidden.hidden = true;
    bitmap->SetLayer(&hidden);
    EXPECT_FALSE(bitmap->PathCrosses(Point2(0, 0), 0.5f, &hit, false));
    EXPECT_TRUE(bitmap->PathCrosses(Point2(0, 0), 0.5f, &hit, true));
    bitmap->SetLayer(nullptr);
}

TEST_F(BitmapShapeViewTest, SnapsOfferCornersCentreAndEdges)
{
    QList<UISnap> snaps;
    bitmap->GetSnapsNear(Point2(9.8f, 4.9f), 0.5f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_NODE);
    EXPECT_EQ(snaps[0].pos, Point2(10, 5));
    EXPECT_EQ(snaps[0].index, -1);
    EXPECT_EQ(snaps[0].shape, nullptr);

    // A small image: corner and centre are both near.
    snaps.clear();
    BitmapShape tiny;
    QImage small = Grey8(4, 4, Pattern);
    small.setDotsPerMeterX(10000);
    small.setDotsPerMeterY(10000);
    ASSERT_TRUE(tiny.SetupFrom(small, false, false, false, false));
    tiny.SetXForm(Matrix2());
    tiny.GetSnapsNear(Point2(0.1f, 0.1f), 0.15f, snaps, 0);
    ASSERT_EQ(snaps.size(), 2);
    EXPECT_EQ(snaps[0].type, SNAP_CENTER);
    EXPECT_EQ(snaps[1].type, SNAP_NODE);

    // Along an edge: nothing until the outline exists, then the foot.
    snaps.clear();
    bitmap->GetSnapsNear(Point2(2, 5.2f), 0.5f, snaps, 0);
    EXPECT_TRUE(snaps.isEmpty());
    bitmap->GetPath();
    bitmap->GetSnapsNear(Point2(2, 5.2f), 0.5f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_ON_PATH);
    EXPECT_NEAR(snaps[0].pos.x, 2.0f, 1e-4);
    EXPECT_NEAR(snaps[0].pos.y, 5.0f, 1e-4);

    const struct {
        const char *name;
        int mask;
        Point2 point;
        int count;
    } masked[] = {
        { "NoNodes", SnapMask::NoNodes, Point2(9.8f, 4.9f), 2 }, // the two edges instead
        { "NoPointsOnPath", SnapMask::NoPointsOnPath, Point2(2, 5.2f), 0 },
        { "NoCenter", SnapMask::NoCenter, Point2(0, 0), 0 },
        { "UnlockedIgnoresSkipLocked", SnapMask::SkipLocked, Point2(10, 5), 1 },
    };
    for (const auto &c : masked) {
        SCOPED_TRACE(c.name);
        snaps.clear();
        bitmap->GetSnapsNear(c.point, 0.5f, snaps, c.mask);
        EXPECT_EQ(snaps.size(), c.count);
    }
    bitmap->SetFlags(ShapeFlag::locked);
    snaps.clear();
    bitmap->GetSnapsNear(Point2(10, 5), 0.5f, snaps, SnapMask::SkipLocked);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST_F(BitmapShapeViewTest, ControlsDescribeThemselves)
{
    EXPECT_EQ(bitmap->GetControlsCount(), 8);
    const struct {
        int index;
        const char *name;
        int kind;
        float minimum;
        float maximum;
        float step;
    } controls[] = {
        { 2, "Gamma", ShapeControlKind::Number, 0, FLT_MAX, 0.05f },
        { 3, "Contrast", ShapeControlKind::Number, -100, 100, 1 },
        { 4, "Brightness", ShapeControlKind::Number, -100, 100, 1 },
        { 5, "Enhance Radius", ShapeControlKind::Integer, 0, 100, 1 },
        { 6, "Enhance Amount", ShapeControlKind::Number, 0, 1500, 25 },
        { 7, "Enhance denoise", ShapeControlKind::Integer, 0, 255, 1 },
    };
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        ShapeControlInfo info;
        ASSERT_TRUE(bitmap->GetControlInfo(c.index, info));
        EXPECT_EQ(info.index, c.index);
        EXPECT_EQ(info.name, QLatin1String(c.name));
        EXPECT_FALSE(info.description.isEmpty());
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.flag, 0);
        if (c.kind == ShapeControlKind::Integer) {
            EXPECT_EQ(info.intMinimum, int(c.minimum));
            EXPECT_EQ(info.intMaximum, int(c.maximum));
            EXPECT_EQ(info.intStep, int(c.step));
        } else {
            EXPECT_EQ(info.minimum, c.minimum);
            EXPECT_EQ(info.maximum, c.maximum);
            EXPECT_EQ(info.step, c.step);
        }
    }
    ShapeControlInfo gamma;
    bitmap->GetControlInfo(2, gamma);
    EXPECT_TRUE(gamma.description.contains(QLatin1Char('\n')));
    ShapeControlInfo locked;
    EXPECT_TRUE(bitmap->GetControlInfo(1, locked));
    EXPECT_EQ(locked.name, QStringLiteral("Locked"));
    EXPECT_FALSE(bitmap->GetControlInfo(8, locked));
}

TEST_F(BitmapShapeViewTest, ControlValuesReadBackInControlUnits)
{
    int integer = 0;
    float number = 0.0f;
    ASSERT_TRUE(bitmap->SetControlValue(5, 3));
    EXPECT_TRUE(bitmap->GetControlValue(5, integer));
    EXPECT_EQ(integer, 3);
    ASSERT_TRUE(bitmap->SetControlValue(3, 50.0f));
    EXPECT_TRUE(bitmap->GetControlValue(3, number));
    EXPECT_FLOAT_EQ(number, 50.0f);
    EXPECT_FLOAT_EQ(bitmap->Contrast, 0.5f);
    ASSERT_TRUE(bitmap->SetControlValue(6, 250.0f));
    EXPECT_FLOAT_EQ(bitmap->EnhanceAmount, 2.5f);
    ASSERT_TRUE(bitmap->SetControlValue(7, 12));
    EXPECT_EQ(bitmap->EnhanceDenoise, 12);
    ASSERT_TRUE(bitmap->SetControlValue(2, 0.8f));
    EXPECT_TRUE(bitmap->GetControlValue(2, number));
    EXPECT_FLOAT_EQ(number, 0.8f);

    // Each form answers only its own controls; 0 and 1 are the base's.
    EXPECT_FALSE(bitmap->SetControlValue(3, 50));
    EXPECT_FALSE(bitmap->SetControlValue(5, 3.0f));
    EXPECT_FALSE(bitmap->GetControlValue(5, number));
    EXPECT_FALSE(bitmap->GetControlValue(9, integer));
    ASSERT_TRUE(bitmap->SetControlValue(1, 1));
    EXPECT_TRUE(bitmap->HasFlag(ShapeFlag::locked));
    EXPECT_TRUE(bitmap->GetControlValue(1, integer));
    EXPECT_EQ(integer, 1);
}

TEST_F(BitmapShapeViewTest, FrameBoundsComeFromTheCropShapeWhenCropped)
{
    auto *imageCut = new ShapeTestKit::CountingCut(); // the manager deletes it
    Globs::Operations()->AddOperation(imageCut);
    Rect2 rect;
    bool initialised = false;
    bitmap->UpdateTransformedFrameBounds(Matrix2(), rect, initialised, false, false);
    EXPECT_FALSE(initialised) << "no operation, no frame";

    bitmap->SetCut(imageCut);
    bitmap->UpdateTransformedFrameBounds(Matrix2(), rect, initialised, false, false);
    ASSERT_TRUE(initialised);
    EXPECT_EQ(rect.GetMin(), Point2(-10, -5));
    EXPECT_EQ(rect.GetMax(), Point2(10, 5));

    // The crop shape's own operation is off, yet its frame counts.
    auto *maskCut = new ShapeTestKit::CountingCut(QString(), false);
    maskCut->toolOutput = false;
    Globs::Operations()->AddOperation(maskCut);
    auto mask = ShapeTestKit::RectPath(-2, -1, 3, 2);
    mask->SetCut(maskCut);
    bitmap->cropShape = mask.get();
    initialised = false;
    bitmap->UpdateTransformedFrameBounds(Matrix2(), rect, initialised, false, false);
    ASSERT_TRUE(initialised);
    EXPECT_EQ(rect.GetMin(), Point2(-2, -1));
    EXPECT_EQ(rect.GetMax(), Point2(1, 1));
    bitmap->cropShape = nullptr;
}

TEST_F(BitmapShapeViewTest, ContourMarksWhatLiesOutsideTheDarkSpans)
{
    // A dark L: column 2 rows 1-4 and row 4 columns 2-6, on white.
    QImage picture = Grey8(8, 6, [](int x, int y) {
        return (x == 2 && y >= 1 && y <= 4) || (y == 4 && x >= 2 && x <= 6) ? 10 : 250;
    });
    BitmapShape shape;
    ASSERT_TRUE(shape.SetupFrom(picture, false, true, false, false));
    const QImage contour = shape.GetContourImage(128, false);
    ASSERT_EQ(contour.size(), QSize(8, 6));
    ASSERT_EQ(contour.format(), QImage::Format_Grayscale8);
    const auto at = [&](int x, int y) { return contour.constScanLine(y)[x]; };
    EXPECT_EQ(at(2, 1), 0);
    EXPECT_EQ(at(6, 4), 0);
    EXPECT_EQ(at(4, 4), 0);
    EXPECT_EQ(at(4, 2), 255) << "inside the column span but outside the row span";
    EXPECT_EQ(at(0, 0), 255);
    EXPECT_EQ(at(7, 5), 255);
    // A row or column with no dark pixel is wholly outside.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(x, 0), 255) << x;

    // Inverted: the light pixels are the dark ones.
    const QImage inverted = shape.GetContourImage(128, true);
    EXPECT_EQ(inverted.constScanLine(0)[0], 0);
    EXPECT_EQ(inverted.constScanLine(1)[2], 0) << "a hole inside the light spans";

    // Alpha weighs the level: transparent pixels count as black.
    QImage translucent(4, 4, QImage::Format_ARGB32);
    translucent.fill(qRgba(255, 255, 255, 0));
    translucent.setPixel(0, 0, qRgba(255, 255, 255, 255));
    BitmapShape ghost;
    ASSERT_TRUE(ghost.SetupFrom(translucent, false, true, false, false));
    const QImage ghostContour = ghost.GetContourImage(128, false);
    EXPECT_EQ(ghostContour.constScanLine(3)[3], 0);
    EXPECT_EQ(ghostContour.constScanLine(0)[0], 255) << "the one opaque white pixel";
}

} // namespace
