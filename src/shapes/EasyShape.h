#pragma once

#include <atomic>
#include <QList>
#include <QSet>
#include <QString>

class PathShape;
class Shape;

// A value-type set of flat closed paths, combined with arithmetic-looking
// operators: `+` offsets by a signed distance, `|` unites, `&` intersects and
// `-` subtracts. Toolpath generation, the inlay assistant and nesting use it
// to turn shapes into polygons and to offset and clip regions.
//
// The set owns the paths it makes (flattened, copied, offset or clipped);
// the one exception is the constructor that stores the caller's own paths
// without flattening: those stay the caller's and are never deleted here.
// Operators leave their operands alone and return a new set.
//
//   EasyShape region(shapes, true);
//   EasyShape rest = (region + -toolRadius) - (island + toolRadius);
//   rest.DeleteSmallerThan(0.01f);
class EasyShape {
public:
    EasyShape();
    // flatten: owned flat copies of the shapes. Otherwise the shapes that
    // are paths are stored themselves (and stay the caller's), the others
    // ignored.
    EasyShape(const QList<Shape *> &shapes, bool flatten);
    // Owned copies of other's paths.
    EasyShape(const EasyShape &other);
    EasyShape(EasyShape &&other) noexcept;
    ~EasyShape();

    EasyShape &operator=(const EasyShape &other);
    EasyShape &operator=(EasyShape &&other) noexcept;
    EasyShape &operator=(const QList<Shape *> &shapes);
    EasyShape &operator=(const QList<PathShape *> &paths);

    // Deletes the paths the set owns, empties it; ownsPaths becomes true.
    void Release();

    // Owned flat closed copies of the shapes (bitmaps left out).
    void AddShapes(const QList<Shape *> &shapes);
    void AddShapes(const QList<PathShape *> &paths);
    // The given shapes must already be flat paths: adopt takes them over,
    // otherwise the set adds copies.
    void AddFlatShapes(const QList<PathShape *> &flatPaths, bool adopt);
    void AddFlatShapes(const QList<Shape *> &flatShapes, bool adopt);
    void addFlatShape(PathShape *path, bool adopt);

    // Appends new flat closed paths of shape (world coordinates) to out:
    // groups recurse, a virtual array contributes the copies it bakes, a
    // compound outline one path per part, an image its outline only when
    // includeBitmaps. The caller owns what is appended.
    static void recursivelyFlatten(Shape *shape, QList<PathShape *> &out, bool includeBitmaps);

    // Takes over the paths of an engine result (a path or a group of paths)
    // and sets shape to null; other kinds are deleted.
    void assumeGroupOwnership(Shape *&shape);

    // The paths; the set keeps them.
    QList<Shape *> toShapeList() const;
    // The paths, handed to the caller; the set is left empty.
    QList<Shape *> TakeShapes();
    QList<PathShape *> TakePaths();

    // Removes every path whose absolute area (world) is at most minArea and
    // deletes it when the set owns it; returns how many were removed. Holes
    // count by their size, so a zero threshold keeps them.
    int DeleteSmallerThan(float minArea);

    // A new set: the paths offset by distance (mm, > 0 outward), round
    // joins.
    EasyShape operator+(float distance) const;
    void OffsetBy(float distance);
    EasyShape &operator+=(float distance);

    // This set := a op b (even-odd fill). a or b may be this set.
    void Union(const EasyShape &a, const EasyShape &b);
    void Intersect(const EasyShape &a, const EasyShape &b);
    void Subtract(const EasyShape &a, const EasyShape &b);
    // op: 0 a minus b, 1 intersection, 2 union.
    void booleanOp(const EasyShape &a, const EasyShape &b, int op);

    EasyShape operator|(const EasyShape &b) const;
    EasyShape operator&(const EasyShape &b) const;
    EasyShape operator-(const EasyShape &b) const;

    bool isEmpty() const { return paths.isEmpty(); }
    // Why the operation that made this set failed; empty after a success.
    QString errorString() const { return m_errorString; }

    // The flattening tolerance (mm) of shapes turned into paths. A caller
    // may change it for a conversion and restores it afterwards.
    static std::atomic<float> tolerance;

    QList<PathShape *> paths; // in the order added
    // True when the set owns every path; false while it holds a caller's.
    bool ownsPaths = true;

private:
    void AppendOwned(PathShape *path);
    void AppendCopiesOf(const EasyShape &other);
    bool Owns(const PathShape *path) const { return !m_borrowed.contains(path); }

    QSet<const PathShape *> m_borrowed; // the caller's paths, never deleted here
    QString m_errorString;
};
