#pragma once

#include "shapes/Shape.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <memory>

class PathShape;

// Bits per channel of a pixel format: depth over channel count for the usual
// 8- and 16-bit formats, -1 for every other format.
int qBitsPerChannel(const QImage &image);

// A raster image on the workspace (type 7, "Bitmap"): a rectangle centred on
// its own origin, imageSize millimetres wide and high, placed by its XForm.
// Rows of the stored image run along increasing shape y (file images are
// flipped on load). The source image is grey (8 or 16 bits, with alpha when
// the file had one) and shared with other shapes through the current
// project's BitmapCache; the shape shows it after a brightness, contrast and
// gamma curve, an unsharp mask and an optional crop by another shape
// (BitmapShapeAdjust.cpp, BitmapCropper), as screen images at three sizes
// (BitmapShapeView.cpp).
//
// GUI thread only: the processing chain takes no lock, and the source image
// may be shared, so it is never written.
class BitmapShape : public Shape {
public:
    BitmapShape();
    ~BitmapShape() override;

    // --- Shape ------------------------------------------------------------------
    int GetType() const override { return ShapeType::Bitmap; }
    // The rectangle of the frame, rebuilt when pathDirty is set; owned here.
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    // A cropped image reports its crop shape's frame.
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    // Inside the rectangle or on its border hits; near it, the outline decides.
    bool PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                     bool includeHidden) override;
    using Shape::PathCrosses;
    void GetSnapsNear(const Point2 &point, float tolerance, QList<UISnap> &snaps,
                      int mask) override;
    int GetControlsCount() const override { return 8; }
    bool GetControlInfo(int index, ShapeControlInfo &info) const override;
    bool GetControlValue(int index, int &value) const override;
    bool SetControlValue(int index, int value) override;
    bool GetControlValue(int index, float &value) const override;
    bool SetControlValue(int index, float value) override;
    bool AllowsPathPoints() const override { return false; }
    void MarkShapeDirty() override;

    // --- Loading (BitmapShapeLoad.cpp) --------------------------------------------
    // Loads an image file. A path that does not exist is retried in the
    // folder of projectFileName (when given) with its file name; File keeps
    // the path last tried. A file that cannot be opened is reported in a
    // message box. errorMessage, when given, says why it failed.
    bool LoadFrom(const QString &path, const QString &projectFileName,
                  QString *errorMessage = nullptr);
    // Decodes file bytes and makes them the source. Without orient the
    // bytes are kept as the encoding the project writer stores.
    bool LoadFrom(QByteArray &bytes, bool orient, bool keepAsLoaded,
                  QString *errorMessage = nullptr);
    // Images wider or taller than this are refused before decoding: a tiny
    // file can declare a side of millions of pixels.
    static constexpr int MaxImageSidePx = 32768;
    // The screen copies (the full-size one and the two reduced ones) are
    // made from an image of at most this share of the decoding allocation
    // limit, so they never cost more than a fraction of the decoded image.
    static constexpr int ScreenBudgetDivisor = 16;
    // Decodes with the plug-in that recognises the content, else the one of
    // formatHint (a file suffix), else the 1-bit BMP reader; drops the colour
    // space and applies the EXIF resolution. False, image untouched, when
    // nothing decodes, a side exceeds MaxImageSidePx or the image would
    // exceed the allocation limit.
    static bool LoadImageData(QByteArray &bytes, QImage &image, QString *errorMessage = nullptr,
                              const QByteArray &formatHint = QByteArray());
    // The EXIF resolution in dots per inch; untouched without EXIF data or
    // with a resolution unit other than inches or centimetres.
    static void ParseExif(const QByteArray &bytes, float &xDpi, float &yDpi);
    // Makes image the source: reduced to grey unless a format-keeping flag is
    // set, flipped for the workspace when orient is set, shared through the
    // cache. False for an empty image; nothing changes then.
    bool SetupFrom(const QImage &image, bool orient, bool keepFormat, bool deferMaps,
                   bool keepAsLoaded);
    // Sizes a fresh image from its resolution, centres it on the workspace
    // and marks everything to be rebuilt.
    void CompleteLoad(bool deferMaps);
    // Takes the cached image of key (one more holder); false for an unknown key.
    bool SetupFromCache(const QString &key);
    // Enters a shape-owned source into the cache (the renderers' images).
    void EnsureCached();
    void DisableCache(bool disable, bool force);

    // --- Replacing (BitmapShapeLoad.cpp) -----------------------------------------
    // Installs image in place of the source. With fitOldBounds (and not
    // setScale) the transform's scale becomes a uniform fit of the new image
    // into the old bounds when applyFit is set; otherwise m11 and m22 become
    // scale. False for an empty image.
    bool ReplaceBitmapWith(const QImage &image, Point2 scale, bool fitOldBounds, bool orient,
                           bool applyFit, bool setScale);
    // Reads path as the image to give ReplaceBitmapWith (not yet flipped); a
    // null image, reporting nothing, when the file is missing, unreadable or
    // undecodable. Replacing from a file is an undoable step, which the
    // history's record for it takes.
    static QImage ReadReplacement(const QString &path);
    // The source to change pixels of in place, or null when other shapes
    // share it (through the cache) and it must be replaced instead. A cached
    // image this shape alone holds leaves the cache (its key would no longer
    // match), and the processed images let go of its pixels, so writing
    // copies nothing. Call MarkSourcePixelsChanged after writing.
    QImage *SourceForEditing();
    // The source's pixels changed in place: processing and the screen images
    // are redone when next needed, and the file's copy is stale.
    void MarkSourcePixelsChanged();

    // True when the processed image has 16 bits per channel.
    bool Is16Bit();

    // --- Processing chain (BitmapShapeAdjust.cpp) -----------------------------
    // Runs what the changes since the last call need; a copy of finalImage.
    QImage GetProcessed();
    bool AdjustBrightContrast();
    bool AdjustBrightContrast16();
    void GaussianBlur();
    bool UnsharpMask();
    // Outside the chain: the 12-bit linear working buffer and back, and a
    // log line with the source's level range.
    void DeGamma();
    void ReGamma();
    void AutoLevel();

    // The 256- and 65536-entry curves of the current brightness, contrast
    // and gamma (BitmapShapeAdjust.cpp).
    static void BuildCurve8(float brightness, float contrast, float gamma, uint8_t table[256]);
    static void BuildCurve16(float brightness, float contrast, float gamma, uint16_t *table);

    // --- Cropping (BitmapShapeCrop.cpp) -------------------------------------------
    // Rebuilds finalImage from adjustedImage through the crop shape.
    void Crop();
    void RemoveCropShape();

    // --- Screen images, outline and silhouette (BitmapShapeView.cpp) --------
    void RegenDevMaps();
    void UpdateDevMap();
    // The screen image for scale screen pixels per image pixel.
    QPixmap *getDrawMap(float scale);
    void UpdateCrop();
    void BuildPath();
    // 255 outside the dark pixels' row and column spans, 0 inside.
    QImage GetContourImage(int threshold, bool invert);

    // --- Fields -------------------------------------------------------------------
    Point2 halfSize; // half the width and height (mm); files store twice this as "W", "H"
    Point2 imageSize; // width and height (mm)
    QString File; // the image file's path
    Shape *cropShape = nullptr; // not owned; stays in the document ("MaskID")
    float Contrast = 0.0f; // control value / 100, -1 to 1
    float Brightness = 0.0f; // control value / 100, -1 to 1
    float Gamma = 1.0f;
    float EnhanceAmount = 0.0f; // control value / 100
    int32_t EnhanceRadius = 0; // pixels; 0 = no sharpening
    int32_t EnhanceDenoise = 0; // sharpening threshold, 0 to 255
    bool mapsDirty = true;
    std::unique_ptr<PathShape> outline; // the frame rectangle, built on demand
    // Shared through the current cache unless cacheDisabled; see ReleaseSource.
    QImage *sourceImage = nullptr;
    QString sourceKey; // the source's cache key; empty when not cached
    QImage blurredImage; // grey blur of adjustedImage for the sharpening
    QImage adjustedImage; // source after the curve and the sharpening
    QImage finalImage; // adjustedImage after the crop
    QPixmap fullMap;
    QPixmap quarterMap;
    QPixmap eighthMap;
    bool adjustDirty = true;
    bool cropDirty = false;
    bool blurDirty = true;
    std::unique_ptr<int16_t[]> linearBuffer; // 12-bit values of DeGamma, one per pixel
    float lastBrightness = 0.0f;
    float lastContrast = 0.0f;
    float lastGamma = 1.0f;
    float lastAmount = 0.0f;
    int32_t lastRadius = 0;
    int32_t lastDenoise = 0;
    bool cacheDisabled = true; // set by the constructor from the caching switch
    QByteArray encodedSource; // the bytes the project writer stores as "Data"
    bool encodedValid = false;

private:
    // Lets go of sourceImage: the cache drops a holder when it knows the
    // object, otherwise the shape owned it and deletes it.
    void ReleaseSource();
    // Takes newSource (owned) as the source: through the cache while caching
    // is on for this shape, else kept by the shape. Returns the image now in
    // sourceImage.
    QImage *AdoptSource(QImage *newSource);
    // The grey (and alpha) form of a loaded image, mirrored when orient is set.
    static QImage ReduceToGrey(const QImage &image, const QImage &alpha, bool orient);
    void MarkImageReplaced();
};
