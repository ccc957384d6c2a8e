#include "UndoImageRecords.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "shapes/BitmapCropper.h"
#include "shapes/BitmapShape.h"
#include "undo/UndoDeleteShapes.h"
#include "undo/UndoShapeLinks.h"
#include "undo/UndoSystem.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

void imageRecordsBind(BitmapShape *bitmap, Shape *crop)
{
    UndoShapeLinks::Attach(Globs::Proj(), bitmap, crop);
    UndoShapeLinks::ShapeRefresh(crop);
    UndoShapeLinks::PathRefresh(bitmap);
    bitmap->RegenDevMaps();
}

void imageRecordsUnbind(BitmapShape *bitmap, Shape *crop, const Matrix2 &xform)
{
    UndoShapeLinks::Detach(Globs::Proj(), bitmap, crop);
    bitmap->SetXForm(xform);
    UndoShapeLinks::ShapeRefresh(crop);
    UndoShapeLinks::PathRefresh(bitmap);
    bitmap->RegenDevMaps();
}

void imageRecordsSendCropEvents()
{
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    SendLaserEvent(LE_SHAPES_EDITED);
}

// The bitmap's cached file encoding no longer matches its pixels.
void imageRecordsDropEncoding(BitmapShape *bitmap)
{
    bitmap->encodedSource.clear();
    bitmap->encodedValid = false;
}

} // namespace

// --- UndoApplyCropToImage and UndoRemoveCropFromImage ------------------------------

UndoApplyCropToImage::UndoApplyCropToImage(BitmapShape *bitmap, Shape *cropShape)
    : m_bitmap(bitmap)
    , m_xform(bitmap->XForm)
    , m_crop(cropShape)
{
    Redo();
}

QString UndoApplyCropToImage::GetName() const
{
    return QCoreApplication::translate("UndoApplyCropToImage", "Apply Crop to Image",
                                       "undo name for 'Apply Crop to Image'");
}

void UndoApplyCropToImage::Redo()
{
    imageRecordsBind(m_bitmap, m_crop);
    imageRecordsSendCropEvents();
}

void UndoApplyCropToImage::Undo()
{
    imageRecordsUnbind(m_bitmap, m_crop, m_xform);
    imageRecordsSendCropEvents();
}

UndoRemoveCropFromImage::UndoRemoveCropFromImage(BitmapShape *bitmap, Shape *cropShape)
    : m_bitmap(bitmap)
    , m_xform(bitmap->XForm)
    , m_crop(cropShape)
{
    Redo();
}

QString UndoRemoveCropFromImage::GetName() const
{
    return QCoreApplication::translate("UndoRemoveCropFromImage", "Remove Crop from Image",
                                       "undo name for 'Remove Crop from Image'");
}

void UndoRemoveCropFromImage::Redo()
{
    imageRecordsUnbind(m_bitmap, m_crop, m_xform);
    imageRecordsSendCropEvents();
}

void UndoRemoveCropFromImage::Undo()
{
    imageRecordsBind(m_bitmap, m_crop);
    imageRecordsSendCropEvents();
}

// --- UndoFlattenImageCrop -----------------------------------------------------------

UndoFlattenImageCrop::UndoFlattenImageCrop(BitmapShape *bitmap)
    : m_bitmap(bitmap)
    , m_crop(bitmap->cropShape)
    , m_xform(bitmap->XForm)
{
    Redo();
}

UndoFlattenImageCrop::~UndoFlattenImageCrop() = default;

QString UndoFlattenImageCrop::GetName() const
{
    return QCoreApplication::translate("UndoFlattenImageCrop", "Flatten Image Mask",
                                       "undo name for 'Flatten Image Mask'");
}

void UndoFlattenImageCrop::Redo()
{
    if (!m_crop || !m_bitmap->sourceImage)
        return;
    const Point2 imageCentre = m_bitmap->GetBounds()->GetCenter();
    const Point2 cropCentre = m_crop->GetBounds()->GetCenter();
    m_saved = *m_bitmap->sourceImage;
    const int dpmX = m_saved.dotsPerMeterX();
    const int dpmY = m_saved.dotsPerMeterY();

    BitmapCropper cropper;
    cropper.image = m_saved.copy();
    cropper.cropShape = m_crop;
    cropper.owner = m_bitmap;
    QImage cropped = cropper.Crop(true);
    if (cropped.isNull())
        return;
    cropped.setDotsPerMeterX(dpmX);
    cropped.setDotsPerMeterY(dpmY);

    // The crop shape leaves the image in all three places before it is
    // deleted, so the deletion keeps no binding of its own to restore.
    UndoShapeLinks::Detach(Globs::Proj(), m_bitmap, m_crop);
    m_bitmap->ReplaceBitmapWith(cropped, Point2(1, 1), true, false, false, false);
    Matrix2 moved = m_bitmap->XForm;
    moved.Translate(cropCentre - imageCentre);
    m_bitmap->SetXForm(moved);
    m_delete = std::make_unique<UndoDeleteShapes>(m_crop);

    UndoShapeLinks::PathRefresh(m_bitmap);
    m_bitmap->RegenDevMaps();
    imageRecordsDropEncoding(m_bitmap);
    imageRecordsSendCropEvents();
}

void UndoFlattenImageCrop::Undo()
{
    if (!m_delete)
        return;
    m_delete->Undo();
    m_delete.reset();
    m_bitmap->ReplaceBitmapWith(m_saved, Point2(1, 1), true, false, false, false);
    m_bitmap->SetXForm(m_xform);
    UndoShapeLinks::Attach(Globs::Proj(), m_bitmap, m_crop);
    UndoShapeLinks::ShapeRefresh(m_crop);
    UndoShapeLinks::PathRefresh(m_bitmap);
    m_bitmap->RegenDevMaps();
    imageRecordsDropEncoding(m_bitmap);
    imageRecordsSendCropEvents();
}

// --- UndoReplaceBitmap --------------------------------------------------------------

UndoReplaceBitmap::UndoReplaceBitmap(BitmapShape *bitmap, const QImage &newImage,
                                     const QString &newFile, const QString &nameSuffix,
                                     bool replace, bool fit)
    : m_replace(replace)
    , m_fit(fit)
    , m_bitmap(bitmap)
    , m_oldHalfSize(bitmap->halfSize)
    , m_oldImageSize(bitmap->imageSize)
    , m_oldFile(bitmap->File)
    , m_oldImage(bitmap->sourceImage ? *bitmap->sourceImage : QImage())
    , m_scale(bitmap->XForm.m11, bitmap->XForm.m22)
    , m_newImage(newImage)
    , m_newFile(newFile)
    , m_suffix(nameSuffix)
{
    Redo();
}

bool UndoReplaceBitmap::ReplaceFromFile(BitmapShape *bitmap, const QString &path, bool fitOldBounds,
                                        bool applyFit)
{
    const QImage image = BitmapShape::ReadReplacement(path);
    if (image.isNull())
        return false;
    bitmap->linearBuffer.reset();
    // The record applies the new image (and sends the notifications).
    Globs::Undo()->AddUndo(new UndoReplaceBitmap(bitmap, image, path, QFileInfo(path).fileName(),
                                                 fitOldBounds, applyFit));
    return true;
}

QString UndoReplaceBitmap::GetName() const
{
    return (m_replace ? QStringLiteral("Replace ") : QStringLiteral("Refresh ")) + m_suffix;
}

void UndoReplaceBitmap::Redo()
{
    m_bitmap->ReplaceBitmapWith(m_newImage, m_scale, m_replace, true, m_fit, false);
    m_bitmap->File = m_newFile;
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoReplaceBitmap::Undo()
{
    // The old image came from the bitmap itself, so it needs no flip.
    m_bitmap->ReplaceBitmapWith(m_oldImage, m_scale, m_replace, false, m_fit, true);
    m_bitmap->halfSize = m_oldHalfSize;
    m_bitmap->imageSize = m_oldImageSize;
    m_bitmap->File = m_oldFile;
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}
