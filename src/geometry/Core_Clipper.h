#pragma once

#include <polyclipping/clipper.hpp>

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class Layer;
class PathShape;
class Shape;

// Scale factors of our two Clipper users (integer units per millimetre).
// 2^30 units are 524 m at the offset scale and 262 m at the boolean scale.
inline constexpr double OffsetUnitsPerMm = 2048.0;
inline constexpr double BooleanUnitsPerMm = 4096.0;
// Clipper 1 keeps 64-bit arithmetic below this magnitude (and throws near
// 2^62); every coordinate we hand it, offsets included, stays below.
inline constexpr double ClipperMaxCoordinateUnits = 1073741824.0; // 2^30
// The offset engine's miter limit (multiples of the offset distance).
inline constexpr double OffsetMiterLimit = 10.0;

// The thin layer between our paths and Clipper 1: scaling once in and once
// out, the range check, and Clipper's exceptions turned into a failure.
// Stateless; safe from any thread.
namespace Core_Clipper {

// One closed or open polyline in Clipper units, with where it came from.
struct SourcePath {
    ClipperLib::Path points;
    bool closed = true;
    int sourceIndex = -1; // index of the path in the caller's list
};

// Whether a failed run should stop: answers true to cancel. Called with the
// share of the work done (0 to 1) between Clipper calls and in our loops.
using CancelCheck = std::function<bool(double fraction)>;

// Appends the line runs of a flat path (vertex positions mapped by the
// path's world transform), scaled by unitsPerMm and rounded. A run continues
// while each primitive starts where the previous one ended; Bézier
// primitives are taken as their chords. A run that ends at its start vertex
// (by index or by value) is closed, and the duplicate end point dropped.
// False, with errorMessage set, when a coordinate is not finite or not
// within maxMagnitudeUnits.
bool AppendScaledRuns(const PathShape *path, double unitsPerMm, double maxMagnitudeUnits,
                      int sourceIndex, std::vector<SourcePath> &out, QString *errorMessage);

// False, with errorMessage set, when a shape's world bounds are not finite
// (flattening would silently drop such vertices).
bool CheckFiniteBounds(const QList<Shape *> &shapes, QString *errorMessage);

// A new closed path of line primitives from a Clipper polygon (divided by
// unitsPerMm). Null for fewer than two points.
PathShape *MakePath(const ClipperLib::Path &polygon, double unitsPerMm, Layer *layer);

// Runs work, turning any exception Clipper throws into a logged failure
// with errorMessage set.
bool Guarded(const char *what, const std::function<void()> &work, QString *errorMessage);

// The layer most of the paths are on (first one wins a tie); null when no
// path has one.
Layer *MostUsedLayer(const QList<PathShape *> &paths);

} // namespace Core_Clipper
