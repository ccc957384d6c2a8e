#include "Core_Clipper.h"

#include "shapes/ShapeWorldTransform.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "core/Layer.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Core_Clipper {

namespace {

bool scaleClipperPoint(const Point2 &p, double unitsPerMm, double maxMagnitudeUnits,
                       ClipperLib::IntPoint &out)
{
    const double x = double(p.x) * unitsPerMm;
    const double y = double(p.y) * unitsPerMm;
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) >= maxMagnitudeUnits
        || std::fabs(y) >= maxMagnitudeUnits)
        return false;
    out.X = ClipperLib::cInt(std::llround(x));
    out.Y = ClipperLib::cInt(std::llround(y));
    return true;
}

} // namespace

bool AppendScaledRuns(const PathShape *path, double unitsPerMm, double maxMagnitudeUnits,
                      int sourceIndex, std::vector<SourcePath> &out, QString *errorMessage)
{
    if (!path)
        return true;
    const Matrix2 world = GetShapeWorldTransform(path);
    const int vertexCount = path->verts.size();
    const auto &prims = path->prims;

    SourcePath run;
    int runStartVertex = -1;
    int lastVertex = -1;

    auto finishRun = [&]() {
        if (run.points.size() >= 2) {
            const bool closedByIndex = lastVertex == runStartVertex;
            const bool closedByValue = run.points.front().X == run.points.back().X
                && run.points.front().Y == run.points.back().Y;
            run.closed = closedByIndex || closedByValue;
            if (run.closed)
                run.points.pop_back();
            run.sourceIndex = sourceIndex;
            if (!run.points.empty())
                out.push_back(std::move(run));
        }
        run = SourcePath();
        runStartVertex = -1;
        lastVertex = -1;
    };

    for (const PRIM &prim : prims) {
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= vertexCount || prim.p1 >= vertexCount)
            continue;
        if (prim.p0 != lastVertex) {
            finishRun();
            ClipperLib::IntPoint start;
            if (!scaleClipperPoint(world.Map(path->verts[prim.p0].Pos()), unitsPerMm,
                                   maxMagnitudeUnits, start)) {
                if (errorMessage)
                    *errorMessage = QCoreApplication::translate(
                        "Core_Clipper",
                        "A coordinate is too large for the geometry engine or is "
                        "not a number.");
                return false;
            }
            // Most paths are one run: room for all of it at once.
            run.points.reserve(size_t(prims.size()) + 1);
            run.points.push_back(start);
            runStartVertex = prim.p0;
        }
        ClipperLib::IntPoint end;
        if (!scaleClipperPoint(world.Map(path->verts[prim.p1].Pos()), unitsPerMm, maxMagnitudeUnits,
                               end)) {
            if (errorMessage)
                *errorMessage = QCoreApplication::translate(
                    "Core_Clipper",
                    "A coordinate is too large for the geometry engine or is not "
                    "a number.");
            return false;
        }
        run.points.push_back(end);
        lastVertex = prim.p1;
    }
    finishRun();
    return true;
}

bool CheckFiniteBounds(const QList<Shape *> &shapes, QString *errorMessage)
{
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        const Rect2 *box = shape->GetBounds();
        if (std::isfinite(box->x) && std::isfinite(box->y) && std::isfinite(box->w)
            && std::isfinite(box->h))
            continue;
        if (errorMessage)
            *errorMessage = QCoreApplication::translate(
                "Core_Clipper",
                "A coordinate is too large for the geometry engine or is not a "
                "number.");
        return false;
    }
    return true;
}

PathShape *MakePath(const ClipperLib::Path &polygon, double unitsPerMm, Layer *layer)
{
    if (polygon.size() < 2)
        return nullptr;
    auto *path = new PathShape;
    const int count = int(polygon.size());
    QList<VERT> verts;
    QList<PRIM> prims;
    verts.reserve(count);
    prims.reserve(count);
    const double inverse = 1.0 / unitsPerMm;
    for (int i = 0; i < count; ++i) {
        const ClipperLib::IntPoint &p = polygon[size_t(i)];
        verts.append(VERT(float(double(p.X) * inverse), float(double(p.Y) * inverse)));
        prims.append(PRIM(PRIM_LINE, i, i + 1 < count ? i + 1 : 0));
    }
    path->verts = std::move(verts);
    path->prims = std::move(prims);
    // A private layer record belongs to one shape; every result gets its own.
    if (layer && layer->perShape)
        path->SetLayer(new Layer(*layer));
    else
        path->SetLayer(layer);
    return path;
}

bool Guarded(const char *what, const std::function<void()> &work, QString *errorMessage)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        qWarning("%s: the geometry engine failed: %s", what, e.what());
        if (errorMessage)
            *errorMessage
                = QCoreApplication::translate("Core_Clipper", "The geometry engine failed: %1.")
                      .arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        qWarning("%s: the geometry engine failed", what);
        if (errorMessage)
            *errorMessage
                = QCoreApplication::translate("Core_Clipper", "The geometry engine failed.");
    }
    return false;
}

Layer *MostUsedLayer(const QList<PathShape *> &paths)
{
    QList<int> counts;
    QList<Layer *> layers;
    for (const PathShape *path : paths) {
        Layer *layer = path ? path->GetLayer() : nullptr;
        if (!layer)
            continue;
        const int index = std::clamp(int(layer->index), 0, Layer::Count - 1);
        while (counts.size() <= index) {
            counts.append(0);
            layers.append(nullptr);
        }
        ++counts[index];
        layers[index] = layer;
    }
    int best = -1;
    for (int i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0 && (best < 0 || counts[i] > counts[best]))
            best = i;
    }
    return best >= 0 ? layers[best] : nullptr;
}

} // namespace Core_Clipper
