#include "shapeops/GeometryCheck.h"

#include "core/Matrix2.h"
#include "shapes/EllipseShape.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

PathShape *checkPolygon(const QList<Point2> &points, bool closed = true)
{
    auto *path = new PathShape;
    for (const Point2 &p : points)
        path->verts.append(VERT(p.x, p.y));
    const int n = int(points.size());
    for (int i = 0; i < (closed ? n : n - 1); ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % n));
    return path;
}

PathShape *checkSquare(float x, float y, float size)
{
    return checkPolygon(
        { Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size) });
}

// Owns the paths it hands to the checker.
struct CheckInput {
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<PathShape *> paths;
    void add(PathShape *path)
    {
        owned.emplace_back(path);
        paths.append(path);
    }
};

struct CrossingCase {
    const char *name;
    std::function<void(CheckInput &)> build;
    int self;
    int mutual;
};

TEST(GeometryCheckTest, CountsSelfAndMutualCrossings)
{
    const std::vector<CrossingCase> cases = {
        { "empty", [](CheckInput &) {}, 0, 0 },
        { "one square: neighbouring sides meet but do not cross",
          [](CheckInput &in) { in.add(checkSquare(0, 0, 10)); }, 0, 0 },
        { "squares overlapping at a corner",
          [](CheckInput &in) {
              in.add(checkSquare(0, 0, 10));
              in.add(checkSquare(5, 5, 10));
          },
          0, 2 },
        { "disjoint squares",
          [](CheckInput &in) {
              in.add(checkSquare(0, 0, 10));
              in.add(checkSquare(20, 0, 10));
          },
          0, 0 },
        { "figure eight",
          [](CheckInput &in) {
              in.add(checkPolygon({ Point2(0, 0), Point2(10, 10), Point2(10, 0), Point2(0, 10) }));
          },
          1, 0 },
        { "five-pointed star drawn in one stroke",
          [](CheckInput &in) {
              QList<Point2> star;
              for (int k = 0; k < 5; ++k) {
                  const double a = 2.0 * M_PI * (2 * k) / 5.0;
                  star.append(Point2(float(50 + 40 * std::cos(a)), float(50 + 40 * std::sin(a))));
              }
              in.add(checkPolygon(star));
          },
          5, 0 },
        { "long lines across the whole grid: 6 by 7 lattice",
          [](CheckInput &in) {
              for (int i = 0; i < 6; ++i)
                  in.add(checkPolygon({ Point2(0, 3 + 17 * i), Point2(120, 5 + 17 * i) }, false));
              for (int j = 0; j < 7; ++j)
                  in.add(checkPolygon({ Point2(4 + 16 * j, 0), Point2(6 + 16 * j, 110) }, false));
          },
          0, 42 },
    };
    int ran = 0;
    for (const CrossingCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int workers : { 1, 3, 8 }) {
            SCOPED_TRACE(workers);
            CheckInput input;
            c.build(input);
            GeometryCheck check;
            check.workerCount = workers;
            check.SetFlatSources(input.paths);
            check.FindIntersections();
            EXPECT_EQ(check.selfCrossings.size(), c.self);
            EXPECT_EQ(check.mutualCrossings.size(), c.mutual);
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST(GeometryCheckTest, CrossingsAreInDesignCoordinates)
{
    // Two squares that overlap only once the second is moved by its transform.
    std::unique_ptr<PathShape> a(checkSquare(0, 0, 10));
    std::unique_ptr<PathShape> b(checkSquare(0, 0, 10));
    b->SetXForm(Matrix2(Point2(5, 5)));
    GeometryCheck check;
    check.SetFlatSources({ a.get(), b.get() });
    check.FindIntersections();
    ASSERT_EQ(check.mutualCrossings.size(), 2);
    EXPECT_TRUE(check.mutualCrossings.contains(Point2(10, 5)));
    EXPECT_TRUE(check.mutualCrossings.contains(Point2(5, 10)));
}

TEST(GeometryCheckTest, OwnsOnlyWhatItFlattened)
{
    auto a = std::make_unique<EllipseShape>();
    a->Rx = a->Ry = 10.0f;
    auto b = std::make_unique<EllipseShape>();
    b->Rx = b->Ry = 10.0f;
    b->SetXForm(Matrix2(Point2(12, 0)));
    GeometryCheck check;
    check.SetSources({ a.get(), b.get() });
    EXPECT_TRUE(check.ownsPaths);
    ASSERT_EQ(check.paths.size(), 2);
    check.FindIntersections();
    EXPECT_EQ(check.mutualCrossings.size(), 2);
    EXPECT_EQ(check.selfCrossings.size(), 0);

    // The caller's paths survive a release (a use-after-free here would be
    // caught by the sanitizer run).
    std::unique_ptr<PathShape> kept(checkSquare(0, 0, 1));
    check.SetFlatSources({ kept.get() });
    EXPECT_FALSE(check.ownsPaths);
    check.Release();
    EXPECT_TRUE(check.paths.isEmpty());
    EXPECT_EQ(kept->prims.size(), 4);
}

} // namespace
