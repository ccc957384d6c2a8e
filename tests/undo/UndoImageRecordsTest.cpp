#include "undo/UndoImageRecords.h"
#include "undo/UndoPatchBitmap.h"
#include "undo/UndoShapeLinks.h"

#include "UndoTestWorld.h"

#include "core/LaserEvent.h"
#include "imaging/PlanarPack.h"
#include "shapes/PathShape.h"

#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using UndoTestWorld::World;

QImage greyImage(int width, int height, QImage::Format format = QImage::Format_Grayscale8)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int level = (x * 37 + y * 91) & 255;
            if (format == QImage::Format_Grayscale16)
                reinterpret_cast<quint16 *>(image.scanLine(y))[x] = quint16(level * 257 + x);
            else
                image.setPixel(
                    x, y, format == QImage::Format_Mono ? (x + y) % 2 : qRgb(level, level, level));
        }
    }
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    return image;
}

bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    const int bytes = a.width() * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

class UndoImageRecordsTest : public World {
protected:
    BitmapShape *addBitmap(const QImage &image)
    {
        auto *bitmap = new BitmapShape;
        EXPECT_TRUE(bitmap->SetupFrom(image, false, false, false, false));
        bitmap->SetXForm(Matrix2());
        project->AddShape(bitmap, true);
        return bitmap;
    }

    static QImage erased(const QImage &image, const QList<QPoint> &pixels)
    {
        QImage after = image.copy();
        for (const QPoint &p : pixels) {
            if (after.format() == QImage::Format_Grayscale16)
                reinterpret_cast<quint16 *>(after.scanLine(p.y()))[p.x()] = 65535;
            else if (after.format() == QImage::Format_Mono)
                after.setPixel(p, 1 - after.pixelIndex(p));
            else
                after.scanLine(p.y())[p.x()] = 255;
        }
        return after;
    }
};

TEST_F(UndoImageRecordsTest, APatchKeepsTheChangedRunsCompressedAndUndoesExactly)
{
    const QImage before = greyImage(40, 20);
    BitmapShape *bitmap = addBitmap(before);
    ASSERT_EQ(bitmap->sourceImage->format(), QImage::Format_Grayscale8);
    const QImage after = erased(before, { { 7, 10 }, { 3, 12 }, { 4, 12 }, { 5, 12 } });

    events->clear();
    UndoPatchBitmap patch(bitmap, before, after, QRect(0, 0, 40, 20), QStringLiteral("Erase"));
    EXPECT_EQ(patch.GetName(), QStringLiteral("Erase"));
    ASSERT_EQ(patch.RunCount(), 2);
    EXPECT_EQ(patch.PixelCount(), 4);
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_TOOL_SELECTION_UPDATE, LE_DOCUMENT_CHANGED }));

    // Row step, column, length per run; the runs are one zstd frame.
    EXPECT_TRUE(patch.PackedRuns().startsWith(QByteArray::fromHex("28b52ffd")));
    const QByteArray runs = PlanarPack::Unpack(patch.PackedRuns(), 24, 4);
    ASSERT_EQ(runs.size(), 24);
    const auto *fields = reinterpret_cast<const int32_t *>(runs.constData());
    EXPECT_EQ(std::vector<int>(fields, fields + 6), (std::vector<int> { 10, 7, 1, 2, 3, 3 }));

    EXPECT_TRUE(samePixels(*bitmap->sourceImage, after));
    patch.Undo();
    EXPECT_TRUE(samePixels(*bitmap->sourceImage, before));
    patch.Redo();
    EXPECT_TRUE(samePixels(*bitmap->sourceImage, after));
}

TEST_F(UndoImageRecordsTest, APatchChangesOnlyItsShapesPixelsAndTheScreenFollows)
{
    struct CacheCase {
        const char *name;
        bool caching;
    };
    const CacheCase cases[] = { { "own image", false }, { "cached image", true } };
    int ran = 0;
    for (const CacheCase &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().CacheBitmaps = c.caching;
        const QImage before = greyImage(40, 20);
        BitmapShape *bitmap = addBitmap(before);
        // A copy holds the same picture (through the cache when caching).
        std::unique_ptr<Shape> copy(bitmap->Copy(nullptr));
        auto *twin = static_cast<BitmapShape *>(copy.get());
        const QImage after = erased(before, { { 7, 10 }, { 8, 10 }, { 3, 12 } });
        UndoPatchBitmap patch(bitmap, before, after, QRect(0, 0, 40, 20), QStringLiteral("Erase"));
        ASSERT_EQ(patch.RunCount(), 2);

        for (int round = 0; round < 2; ++round) {
            patch.Undo();
            EXPECT_TRUE(samePixels(*bitmap->sourceImage, before));
            patch.Redo();
            EXPECT_TRUE(samePixels(*bitmap->sourceImage, after));
            // Undone in place now that the shape holds its pixels alone.
            QImage *held = bitmap->sourceImage;
            patch.Undo();
            patch.Redo();
            EXPECT_EQ(bitmap->sourceImage, held);
        }
        EXPECT_TRUE(samePixels(*twin->sourceImage, before)) << "the copy's pixels changed";
        // What the user sees follows the pixels.
        const QImage screen
            = bitmap->getDrawMap(1.0f)->toImage().convertToFormat(QImage::Format_Grayscale8);
        ASSERT_EQ(screen.size(), after.size());
        EXPECT_EQ(screen.pixelColor(7, 10), after.pixelColor(7, 10));
        EXPECT_EQ(screen.pixelColor(3, 12), after.pixelColor(3, 12));
        EXPECT_NE(screen.pixelColor(7, 10), before.pixelColor(7, 10));
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST_F(UndoImageRecordsTest, PatchesOfOtherDepthsUndoToTheirGreyLevels)
{
    struct DepthCase {
        const char *name;
        QImage::Format format;
    };
    const std::vector<DepthCase> cases = {
        { "Grey16", QImage::Format_Grayscale16 },
        { "OneBit", QImage::Format_Mono }, // less than a byte per pixel
    };
    int ran = 0;
    for (const DepthCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = greyImage(16, 8, c.format);
        BitmapShape *bitmap = addBitmap(before);
        const QImage start = bitmap->sourceImage->copy();
        const QImage after = erased(before, { { 2, 2 }, { 3, 2 }, { 9, 5 } });
        UndoPatchBitmap patch(bitmap, before, after, QRect(0, 0, 16, 8), QStringLiteral("Erase"));
        EXPECT_EQ(patch.RunCount(), 2);
        EXPECT_GT(patch.BytesPerPixel(), 0);
        EXPECT_FALSE(samePixels(*bitmap->sourceImage, start));
        patch.Undo();
        EXPECT_TRUE(samePixels(*bitmap->sourceImage, start));
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(UndoImageRecordsTest, AnEmptyOrMismatchedPatchChangesNothing)
{
    const QImage before = greyImage(10, 10);
    BitmapShape *bitmap = addBitmap(before);
    QImage *source = bitmap->sourceImage;
    events->clear();

    UndoPatchBitmap same(bitmap, before, before, QRect(0, 0, 10, 10), QStringLiteral("Erase"));
    EXPECT_EQ(same.RunCount(), 0);
    UndoPatchBitmap sizes(bitmap, before, greyImage(11, 10), QRect(0, 0, 10, 10),
                          QStringLiteral("Erase"));
    EXPECT_EQ(sizes.RunCount(), 0);
    // Changes outside the area are not the stroke's.
    UndoPatchBitmap outside(bitmap, before, erased(before, { { 9, 9 } }), QRect(0, 0, 5, 5),
                            QStringLiteral("Erase"));
    EXPECT_EQ(outside.RunCount(), 0);
    for (UndoPatchBitmap *patch : { &same, &sizes, &outside }) {
        patch->Undo();
        patch->Redo();
    }
    EXPECT_EQ(bitmap->sourceImage, source);
    EXPECT_TRUE(events->codes().empty());

    // An image that changed size since the patch is left alone.
    UndoPatchBitmap patch(bitmap, before, erased(before, { { 1, 1 } }), QRect(0, 0, 10, 10),
                          QStringLiteral("Erase"));
    ASSERT_TRUE(
        bitmap->ReplaceBitmapWith(greyImage(12, 12), Point2(1, 1), false, false, false, false));
    const QImage replaced = bitmap->sourceImage->copy();
    events->clear();
    patch.Undo();
    EXPECT_TRUE(samePixels(*bitmap->sourceImage, replaced));
    EXPECT_TRUE(events->codes().empty());
}

TEST_F(UndoImageRecordsTest, ApplyingAndRemovingACropBindBothShapesAndTheProject)
{
    BitmapShape *bitmap = addBitmap(greyImage(20, 20));
    PathShape *crop = addRect(-0.5f, -0.5f, 1, 1);
    const QString plain = snapshot();

    UndoApplyCropToImage apply(bitmap, crop);
    EXPECT_EQ(bitmap->cropShape, crop);
    EXPECT_EQ(crop->usedBy, bitmap);
    EXPECT_EQ(project->associations.value(bitmap), crop);
    const QString cropped = snapshot();
    // The image moves while cropped; undo puts back its transform from before.
    bitmap->SetXForm(Matrix2(Point2(5, 5)));
    apply.Undo();
    EXPECT_EQ(snapshot(), plain);

    apply.Redo();
    UndoRemoveCropFromImage remove(bitmap, crop);
    EXPECT_EQ(snapshot(), plain);
    remove.Undo();
    EXPECT_EQ(snapshot(), cropped);
}

TEST_F(UndoImageRecordsTest, FlatteningACropCutsThePixelsAndUndoBringsTheCropBack)
{
    const QImage image = greyImage(40, 40); // 4 mm square at 10 dots per mm
    BitmapShape *bitmap = addBitmap(image);
    PathShape *crop = addRect(0, 0, 1, 1);
    UndoShapeLinks::Attach(project.get(), bitmap, crop);
    const QString before = snapshot();

    UndoFlattenImageCrop flatten(bitmap);
    EXPECT_EQ(pageShapes().size(), 1);
    EXPECT_EQ(bitmap->cropShape, nullptr);
    EXPECT_LT(bitmap->sourceImage->width(), 40);
    EXPECT_NEAR(bitmap->GetBounds()->GetCenter().x, 0.5f, 0.15f);
    EXPECT_FALSE(bitmap->encodedValid);

    flatten.Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(samePixels(*bitmap->sourceImage,
                           bitmap->sourceImage->format() == image.format()
                               ? image
                               : image.convertToFormat(bitmap->sourceImage->format())));
    flatten.Redo();
    EXPECT_EQ(pageShapes().size(), 1);
    EXPECT_EQ(UndoShapeLinks::OwnerOf(crop), nullptr);
}

TEST_F(UndoImageRecordsTest, ReplacingAnImageFromItsFileIsAnUndoableStep)
{
    BitmapShape *bitmap = addBitmap(greyImage(10, 10));
    bitmap->File = QStringLiteral("old.png");
    const QImage old = bitmap->sourceImage->copy();
    const Point2 oldSize = bitmap->imageSize;

    // A file that cannot be read changes nothing and records nothing.
    const QString junk = path(QStringLiteral("junk.png"));
    {
        QFile out(junk);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("junk");
    }
    for (const QString &unusable : { path(QStringLiteral("absent.png")), junk }) {
        SCOPED_TRACE(unusable.toStdString());
        events->clear();
        EXPECT_FALSE(UndoReplaceBitmap::ReplaceFromFile(bitmap, unusable, true, false));
        EXPECT_FALSE(undo().CanUndo());
        EXPECT_TRUE(events->codes().empty());
        EXPECT_TRUE(samePixels(*bitmap->sourceImage, old));
        EXPECT_EQ(bitmap->File, QStringLiteral("old.png"));
    }

    const QString file = path(QStringLiteral("rows.png"));
    ASSERT_TRUE(greyImage(4, 3).save(file, "PNG"));
    events->clear();
    ASSERT_TRUE(UndoReplaceBitmap::ReplaceFromFile(bitmap, file, true, false));
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_TOOL_SELECTION_UPDATE, LE_DOCUMENT_CHANGED, LE_REDRAW,
                                  LE_UNDO_STATE }));
    EXPECT_EQ(undo().GetUndoName(), QStringLiteral("Replace rows.png"));
    EXPECT_EQ(bitmap->sourceImage->size(), QSize(4, 3));
    EXPECT_EQ(bitmap->sourceImage->constScanLine(0)[0], qGray(greyImage(4, 3).pixel(0, 2)))
        << "flipped like a loaded file";
    EXPECT_EQ(bitmap->File, file);

    undo().Undo();
    EXPECT_TRUE(samePixels(*bitmap->sourceImage, old));
    EXPECT_EQ(bitmap->File, QStringLiteral("old.png"));
    EXPECT_EQ(bitmap->imageSize, oldSize);
    undo().Redo();
    EXPECT_EQ(bitmap->sourceImage->size(), QSize(4, 3));

    UndoReplaceBitmap refresh(bitmap, greyImage(2, 2), file, QStringLiteral("rows.png"), false,
                              false);
    EXPECT_EQ(refresh.GetName(), QStringLiteral("Refresh rows.png"));
}

} // namespace
