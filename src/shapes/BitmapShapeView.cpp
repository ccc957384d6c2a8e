// Screen images, outline, bounds, hit test, snaps, controls and silhouette
// of a BitmapShape.

#include "BitmapShape.h"

#include "core/LineGeometry.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/BitmapCache.h"
#include "operations/CutSetting.h"
#include "shapes/PathShape.h"
#include "shapes/UISnap.h"

#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Values that no parameter takes, so the whole chain runs again.
constexpr float BitmapInvalidatedCurveParameter = 1e26f;

// Snap-mask bits of this shape's snaps.
constexpr int BitmapSnapSkipLocked = SnapMask::SkipLocked;
constexpr int BitmapSnapNoCenter = SnapMask::NoCenter;
constexpr int BitmapSnapNoNodes = SnapMask::NoNodes;
constexpr int BitmapSnapNoPointsOnPath = SnapMask::NoPointsOnPath;

QString bitmapViewTr(const char *text, const char *disambiguation = nullptr)
{
    return QCoreApplication::translate("BitmapShape", text, disambiguation);
}

QImage bitmapViewScaled(const QImage &image, int width, int height)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return QImage();
    if (image.width() == width && image.height() == height)
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The most pixels a screen copy may have: a share of the decoding limit at
// four bytes a pixel (the pixmaps are 32-bit).
qint64 bitmapViewScreenBudgetPixels()
{
    const qint64 limitMb
        = QImageReader::allocationLimit() > 0 ? QImageReader::allocationLimit() : 1024;
    return limitMb * 1024 * 1024 / BitmapShape::ScreenBudgetDivisor / 4;
}

// width × height reduced (aspect kept) to at most budget pixels.
QSize bitmapViewWithinBudget(int width, int height, qint64 budget)
{
    const qint64 pixels = qint64(width) * height;
    if (pixels <= budget)
        return QSize(width, height);
    const double factor = std::sqrt(double(budget) / double(pixels));
    return QSize(std::max(1, int(width * factor)), std::max(1, int(height * factor)));
}

void bitmapViewNumberControl(ShapeControlInfo &info, float minimum, float maximum, float step)
{
    info.kind = ShapeControlKind::Number;
    info.minimum = minimum;
    info.maximum = maximum;
    info.step = step;
}

void bitmapViewIntegerControl(ShapeControlInfo &info, int minimum, int maximum, int step)
{
    info.kind = ShapeControlKind::Integer;
    info.intMinimum = minimum;
    info.intMaximum = maximum;
    info.intStep = step;
}

} // namespace

// --- Screen images ------------------------------------------------------------------

void BitmapShape::RegenDevMaps()
{
    lastBrightness = BitmapInvalidatedCurveParameter;
    lastContrast = BitmapInvalidatedCurveParameter;
    lastGamma = BitmapInvalidatedCurveParameter;
    lastRadius = -1;
    adjustDirty = true;
    cropDirty = true;
    blurDirty = true;
    UpdateDevMap();

    // Sizes relative to the processed image, each within the screen budget;
    // the reduced copies come from the screen image, never the full one.
    const int width = finalImage.width();
    const int height = finalImage.height();
    const qint64 budget = bitmapViewScreenBudgetPixels();
    const QImage screen = fullMap.toImage();
    const QSize quarterSize = bitmapViewWithinBudget(width / 4, height / 4, budget / 16);
    const QSize eighthSize = bitmapViewWithinBudget(width / 8, height / 8, budget / 64);
    quarterMap
        = QPixmap::fromImage(bitmapViewScaled(screen, quarterSize.width(), quarterSize.height()));
    eighthMap
        = QPixmap::fromImage(bitmapViewScaled(screen, eighthSize.width(), eighthSize.height()));
    if (quarterMap.isNull())
        quarterMap = fullMap;
    if (eighthMap.isNull())
        eighthMap = quarterMap;
}

void BitmapShape::UpdateDevMap()
{
    // A very large image is shown from a reduced copy: the screen copies
    // stay within their budget whatever the image size (drawing scales the
    // pixmap into the shape's rectangle).
    const QImage processed = GetProcessed();
    const QSize screen = bitmapViewWithinBudget(processed.width(), processed.height(),
                                                bitmapViewScreenBudgetPixels());
    fullMap = QPixmap::fromImage(bitmapViewScaled(processed, screen.width(), screen.height()));
    mapsDirty = sourceImage && (adjustDirty || cropDirty);
}

QImage *BitmapShape::SourceForEditing()
{
    if (!sourceImage)
        return nullptr;
    BitmapCache *cache = BitmapCache::Current();
    if (cache && !cache->ReverseLookup(sourceImage).isEmpty()) {
        if (!cache->TakeSoleImage(sourceImage))
            return nullptr;
        sourceKey.clear();
    }
    adjustedImage = QImage();
    finalImage = QImage();
    blurredImage = QImage();
    return sourceImage;
}

void BitmapShape::MarkSourcePixelsChanged()
{
    // As RegenDevMaps does, without building the screen images now.
    lastBrightness = BitmapInvalidatedCurveParameter;
    lastContrast = BitmapInvalidatedCurveParameter;
    lastGamma = BitmapInvalidatedCurveParameter;
    lastRadius = -1;
    adjustDirty = true;
    cropDirty = true;
    blurDirty = true;
    mapsDirty = true;
    MarkContentChanged();
    MarkImageReplaced();
}

QPixmap *BitmapShape::getDrawMap(float scale)
{
    if (mapsDirty)
        RegenDevMaps();
    if (scale < 0.125f)
        return &eighthMap;
    if (scale < 0.25f)
        return &quarterMap;
    return &fullMap;
}

void BitmapShape::UpdateCrop()
{
    if (cropDirty)
        RegenDevMaps();
}

void BitmapShape::MarkShapeDirty()
{
    if (outline)
        outline->SetXForm(XForm);
    if (cropShape) {
        cropDirty = true;
        mapsDirty = true;
    }
    Shape::MarkShapeDirty();
}

// --- Outline and bounds ------------------------------------------------------------------

PathShape *BitmapShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty)) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    // The outline borrows the shape's layer (for its hidden flag) and never
    // deletes it: the destructor takes it back first.
    if (outline)
        outline->layer = layer;
    return outline.get();
}

void BitmapShape::BuildPath()
{
    if (!outline) {
        outline = std::make_unique<PathShape>();
        outline->XForm = XForm;
        outline->layer = layer;
    }
    outline->verts.clear();
    outline->prims.clear();
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    outline->verts.append(VERT(hx, -hy));
    outline->verts.append(VERT(-hx, -hy));
    outline->verts.append(VERT(-hx, hy));
    outline->verts.append(VERT(hx, hy));
    for (int i = 0; i < 4; ++i)
        outline->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    outline->SetFlags(ShapeFlag::closedDirty | ShapeFlag::sealedDirty);
    outline->ClearFlags(ShapeFlag::pathDirty);
    outline->bounds = *GetBounds();
    outline->controlBounds = outline->bounds;
    outline->ClearFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
}

void BitmapShape::ComputeBounds()
{
    const Matrix2 world = GetShapeWorldTransform(this);
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    bounds = Rect2(world.Map(Point2(-hx, -hy)));
    bounds.Include(world.Map(Point2(hx, -hy)));
    bounds.Include(world.Map(Point2(-hx, hy)));
    bounds.Include(world.Map(Point2(hx, hy)));
    controlBounds = bounds;
}

void BitmapShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect,
                                               bool &initialised, bool includeDisabled, bool force)
{
    const CutSetting *cut = GetCut();
    if (!cut || (!includeDisabled && !cut->doOutput) || (!force && !cut->toolOutput))
        return;
    if (cropShape) {
        cropShape->UpdateTransformedFrameBounds(matrix, rect, initialised, true, true);
        return;
    }
    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    const Point2 first = m.Map(Point2(-hx, -hy));
    if (!initialised) {
        rect = Rect2(first);
        initialised = true;
    } else {
        rect.Include(first);
    }
    rect.Include(m.Map(Point2(hx, -hy)));
    rect.Include(m.Map(Point2(-hx, hy)));
    rect.Include(m.Map(Point2(hx, hy)));
}

// --- Hit test and snaps -------------------------------------------------------------------

bool BitmapShape::PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                              bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    PathShape *path = GetPath();
    if (!path)
        return false;
    const Matrix2 world = GetShapeWorldTransform(this);
    int notLeft = 0;
    int notRight = 0;
    for (const PRIM &prim : std::as_const(path->prims)) {
        const Point2 a = world.Map(path->verts.at(prim.p0).Pos());
        const Point2 b = world.Map(path->verts.at(prim.p1).Pos());
        const float cross = (point.y - a.y) * (b.x - a.x) - (point.x - a.x) * (b.y - a.y);
        if (cross <= 0.0f)
            ++notLeft;
        if (cross >= 0.0f)
            ++notRight;
    }
    // On the same side of all four edges (either winding): inside or on the
    // border.
    if (notLeft == 4 || notRight == 4) {
        if (hit)
            *hit = this;
        return true;
    }
    // Near the border. The outline answers, but the hit is the image: the
    // outline is a private path in no document.
    if (!Shape::PathCrosses(point, tolerance, nullptr, false))
        return false;
    if (hit)
        *hit = this;
    return true;
}

void BitmapShape::GetSnapsNear(const Point2 &point, float tolerance, QList<UISnap> &snaps, int mask)
{
    if ((mask & BitmapSnapSkipLocked) && HasFlag(ShapeFlag::locked))
        return;
    const Matrix2 world = GetShapeWorldTransform(this);
    const float toleranceSquared = tolerance * tolerance;
    auto offer = [&](const Point2 &candidate, int type) {
        if ((candidate - point).LengthSquared() >= toleranceSquared)
            return false;
        UISnap snap;
        snap.pos = candidate;
        snap.type = type;
        snaps.append(snap);
        return true;
    };
    if (!(mask & BitmapSnapNoCenter))
        offer(world.Map(Point2(0.0f, 0.0f)), SNAP_CENTER);
    bool cornerFound = false;
    if (!(mask & BitmapSnapNoNodes)) {
        const float hx = halfSize.x;
        const float hy = halfSize.y;
        const Point2 corners[4]
            = { Point2(-hx, -hy), Point2(hx, -hy), Point2(-hx, hy), Point2(hx, hy) };
        for (const Point2 &corner : corners)
            cornerFound = offer(world.Map(corner), SNAP_NODE) || cornerFound;
    }
    if (cornerFound || (mask & BitmapSnapNoPointsOnPath) || !outline)
        return;
    for (const PRIM &prim : std::as_const(outline->prims)) {
        if (prim.T != PRIM_LINE)
            continue;
        const Point2 a = world.Map(outline->verts.at(prim.p0).Pos());
        const Point2 b = world.Map(outline->verts.at(prim.p1).Pos());
        float t = 0.0f;
        const float distance = DistanceFromLine(point, a, b, t);
        if (t < 0.0f || t > 1.0f || !(distance < tolerance))
            continue;
        UISnap snap;
        snap.pos = GetPointOnLine(a, b, t);
        snap.type = SNAP_ON_PATH;
        snaps.append(snap);
    }
}

// --- Controls ---------------------------------------------------------------------------------

bool BitmapShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    if (index == 0 || index == 1)
        return Shape::GetControlInfo(index, info);
    info.index = index;
    info.flag = 0;
    switch (index) {
    case 2:
        info.name = bitmapViewTr("Gamma", "Gamma curve control");
        info.description = bitmapViewTr(
            "Adjusts the mid-tone curve for images. 1.0 is normal.\nlower values brightnen the mid "
            "tones, and higher values will darken them",
            "Gamma curve control description");
        bitmapViewNumberControl(info, 0.0f, FLT_MAX, 0.05f);
        return true;
    case 3:
        info.name = bitmapViewTr("Contrast");
        info.description
            = bitmapViewTr("Increases or decreases image contrast", "Contrast control description");
        bitmapViewNumberControl(info, -100.0f, 100.0f, 1.0f);
        return true;
    case 4:
        info.name = bitmapViewTr("Brightness");
        info.description = bitmapViewTr("Increases or decreases image brightness",
                                        "Brightness control description");
        bitmapViewNumberControl(info, -100.0f, 100.0f, 1.0f);
        return true;
    case 5:
        info.name = bitmapViewTr("Enhance Radius");
        info.description = bitmapViewTr("Radius of contrast enhancement - 0 is none",
                                        "Enhancement radius control description");
        bitmapViewIntegerControl(info, 0, 100, 1);
        return true;
    case 6:
        info.name = bitmapViewTr("Enhance Amount");
        info.description = bitmapViewTr("Increases or decreases contrast enhancement",
                                        "Enhancement control description");
        bitmapViewNumberControl(info, 0.0f, 1500.0f, 25.0f);
        return true;
    case 7:
        info.name = bitmapViewTr("Enhance denoise");
        info.description = bitmapViewTr("Use to reduce noise in smooth areas",
                                        "Enhance denoise control description");
        bitmapViewIntegerControl(info, 0, 255, 1);
        return true;
    default:
        return false;
    }
}

bool BitmapShape::GetControlValue(int index, float &value) const
{
    switch (index) {
    case 0:
    case 1:
        return Shape::GetControlValue(index, value);
    case 2:
        value = Gamma;
        return true;
    case 3:
        value = Contrast * 100.0f;
        return true;
    case 4:
        value = Brightness * 100.0f;
        return true;
    case 6:
        value = EnhanceAmount * 100.0f;
        return true;
    default:
        return false;
    }
}

bool BitmapShape::GetControlValue(int index, int &value) const
{
    switch (index) {
    case 0:
    case 1:
        return Shape::GetControlValue(index, value);
    case 5:
        value = EnhanceRadius;
        return true;
    case 7:
        value = EnhanceDenoise;
        return true;
    default:
        return false;
    }
}

bool BitmapShape::SetControlValue(int index, float value)
{
    switch (index) {
    case 0:
    case 1:
        return Shape::SetControlValue(index, value);
    case 2:
        Gamma = value;
        break;
    case 3:
        Contrast = value / 100.0f;
        break;
    case 4:
        Brightness = value / 100.0f;
        break;
    case 6:
        EnhanceAmount = value / 100.0f;
        break;
    default:
        return false;
    }
    adjustDirty = true;
    blurDirty = true;
    mapsDirty = true;
    MarkContentChanged();
    SetFlags(ShapeFlag::boundsDirty);
    return true;
}

bool BitmapShape::SetControlValue(int index, int value)
{
    switch (index) {
    case 0:
    case 1:
        return Shape::SetControlValue(index, value);
    case 5:
        EnhanceRadius = value;
        break;
    case 7:
        EnhanceDenoise = value;
        break;
    default:
        return false;
    }
    // The sharpening works on the curved image: the curve runs again too.
    lastBrightness = -1.0f;
    adjustDirty = true;
    blurDirty = true;
    mapsDirty = true;
    MarkContentChanged();
    SetFlags(ShapeFlag::boundsDirty);
    return true;
}

// --- Silhouette ---------------------------------------------------------------------------------

QImage BitmapShape::GetContourImage(int threshold, bool invert)
{
    QImage processed = GetProcessed();
    if (processed.isNull())
        return QImage();
    if (processed.format() != QImage::Format_Grayscale8) {
        processed = processed.convertToFormat(processed.format() == QImage::Format_Grayscale16
                                                  ? QImage::Format_Grayscale8
                                                  : QImage::Format_ARGB32);
        if (processed.isNull())
            return QImage();
    }
    const bool grey = processed.format() == QImage::Format_Grayscale8;
    const int width = processed.width();
    const int height = processed.height();
    // Spans of dark pixels; an empty span (first > last) marks the whole
    // row or column as outside.
    std::vector<int> firstInRow(size_t(height), width);
    std::vector<int> lastInRow(size_t(height), -1);
    std::vector<int> firstInColumn(size_t(width), height);
    std::vector<int> lastInColumn(size_t(width), -1);
    for (int y = 0; y < height; ++y) {
        const uchar *row = processed.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            int v;
            if (grey) {
                v = row[x];
                if (invert)
                    v = 255 - v;
            } else {
                const uchar *pixel = row + 4 * x;
                v = invert ? 255 - pixel[0] : pixel[0];
                v = (v * pixel[3] + 127) / 256;
            }
            if (v >= threshold)
                continue;
            firstInRow[size_t(y)] = std::min(firstInRow[size_t(y)], x);
            lastInRow[size_t(y)] = x;
            firstInColumn[size_t(x)] = std::min(firstInColumn[size_t(x)], y);
            lastInColumn[size_t(x)] = y;
        }
    }
    QImage contour(width, height, QImage::Format_Grayscale8);
    if (contour.isNull())
        return QImage();
    for (int y = 0; y < height; ++y) {
        uchar *row = contour.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool outside = y < firstInColumn[size_t(x)] || y > lastInColumn[size_t(x)]
                || x < firstInRow[size_t(y)] || x > lastInRow[size_t(y)];
            row[x] = outside ? 255 : 0;
        }
    }
    return contour;
}
