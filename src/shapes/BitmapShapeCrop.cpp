// The crop step of a BitmapShape's processing chain.

#include "BitmapShape.h"

#include "shapes/BitmapCropper.h"

void BitmapShape::Crop()
{
    if (adjustedImage.isNull()) {
        cropDirty = true;
        return;
    }
    if (!cropShape) {
        finalImage = adjustedImage;
        cropDirty = false;
        return;
    }
    BitmapCropper cropper;
    cropper.image = adjustedImage;
    cropper.cropShape = cropShape;
    cropper.resolution = 254;
    cropper.owner = this;
    const QImage cropped = cropper.Crop(false);
    if (cropped.isNull()) {
        cropDirty = true;
        return;
    }
    finalImage = cropped;
    cropDirty = false;
}

void BitmapShape::RemoveCropShape()
{
    cropShape = nullptr;
    ClearFlags(ShapeFlag::usesOther);
    mapsDirty = true;
    adjustDirty = true;
    cropDirty = true;
    blurDirty = true;
}
