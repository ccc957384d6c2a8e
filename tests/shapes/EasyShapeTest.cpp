#include "shapes/EasyShape.h"

#include "GeometryOracle.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

namespace oracle = GeometryOracle;

double easySignedArea(const EasyShape &set)
{
    double sum = 0.0;
    for (PathShape *path : set.paths)
        sum += path->ComputeArea(nullptr);
    return sum;
}

// Counts the shapes a test leaves behind.
class EasyShapeTest : public testing::Test {
protected:
    void SetUp() override { m_shapesBefore = g_ShapeCount; }
    void TearDown() override { EXPECT_EQ(g_ShapeCount, m_shapesBefore) << "shapes leaked or lost"; }

    int m_shapesBefore = 0;
};

TEST_F(EasyShapeTest, WithoutFlatteningTheCallersPathsStayTheirs)
{
    std::unique_ptr<PathShape> path(PolygonKit::Rect(0, 0, 10, 10));
    GroupShape group;
    group.AddShape(PolygonKit::Rect(0, 0, 1, 1), false);
    ArrayShape array;
    {
        EasyShape set(QList<Shape *> { path.get(), &array, &group }, false);
        ASSERT_EQ(set.paths.size(), 1);
        EXPECT_EQ(set.paths.first(), path.get());
        EXPECT_FALSE(set.ownsPaths);
    }
    EXPECT_EQ(path->verts.size(), 4); // still alive and intact
}

TEST_F(EasyShapeTest, FlatteningMakesOwnedClosedPaths)
{
    struct Result {
        qsizetype paths;
        double area;
    };
    // A group of two rectangles, one in a transformed subgroup.
    GroupShape group;
    group.AddShape(PolygonKit::Rect(0, 0, 10, 10), false);
    auto *sub = new GroupShape;
    sub->AddShape(PolygonKit::Rect(0, 0, 5, 5), false);
    sub->XForm = Matrix2(Point2(20, 0));
    group.AddShape(sub, false);
    // A compound path of two squares.
    std::unique_ptr<PathShape> compound(PolygonKit::Rect(0, 0, 4, 4));
    std::unique_ptr<PathShape> second(PolygonKit::Rect(10, 0, 4, 4));
    compound->verts += second->verts;
    for (const PRIM &prim : std::as_const(second->prims))
        compound->prims.append(PRIM(PRIM_LINE, prim.p0 + 4, prim.p1 + 4));
    // A circle of four Bézier quarters, radius 5.
    auto circle = std::make_unique<PathShape>();
    const float k = 0.5522847f * 5.0f;
    const Point2 p[4] = { Point2(5, 0), Point2(0, 5), Point2(-5, 0), Point2(0, -5) };
    const Point2 t[4] = { Point2(0, 1), Point2(-1, 0), Point2(0, -1), Point2(1, 0) };
    for (int i = 0; i < 4; ++i)
        circle->verts.append(VERT(p[i], p[i] + t[i] * k, p[i] - t[i] * k));
    for (int i = 0; i < 4; ++i)
        circle->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 4));
    // An open triangle: closed by flattening.
    std::unique_ptr<PathShape> open(
        PolygonKit::Polygon({ Point2(0, 0), Point2(6, 0), Point2(0, 6) }));
    open->prims.removeLast();
    open->verts.append(VERT(0, 0));
    open->prims.append(PRIM(PRIM_LINE, 2, 3));

    struct Case {
        const char *name;
        Shape *shape;
        Result expected;
    };
    const Case cases[] = {
        { "group", &group, { 2, 125.0 } },
        { "compound", compound.get(), { 2, 32.0 } },
        { "bezier circle", circle.get(), { 1, M_PI * 25.0 } },
        { "open ends meeting", open.get(), { 1, 18.0 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EasyShape set(QList<Shape *> { c.shape }, true);
        EXPECT_TRUE(set.ownsPaths);
        ASSERT_EQ(set.paths.size(), c.expected.paths);
        EXPECT_NEAR(easySignedArea(set), c.expected.area, 0.05);
        for (PathShape *path : set.paths) {
            EXPECT_TRUE(path->IsClosed());
            EXPECT_TRUE(path->AllPrimsAreLines());
            EXPECT_NE(path, c.shape);
        }
    }
}

TEST_F(EasyShapeTest, VirtualArrayFlattensIntoItsBakedCopies)
{
    Preferences prefs;
    Preferences *saved = std::exchange(ENG.prefs, &prefs);
    std::unique_ptr<PathShape> source(PolygonKit::Rect(0, 0, 10, 10));
    {
        ArrayShape array;
        array.layout.numCols = 3;
        array.layout.numRows = 2;
        array.AddShapes({ source.get() });
        const int before = g_ShapeCount;
        {
            EasyShape set(QList<Shape *> { &array }, true);
            EXPECT_EQ(set.paths.size(), 5); // every cell but the sources' own
            EXPECT_NEAR(easySignedArea(set), 500.0, 1e-3);
            EXPECT_EQ(g_ShapeCount, before + 5); // the baked copies are gone again
        }
        array.DisassociateShapes();
    }
    ENG.prefs = saved;
}

TEST_F(EasyShapeTest, EmptyOperandRules)
{
    EasyShape square(QList<Shape *> {}, true);
    std::unique_ptr<PathShape> rect(PolygonKit::Rect(0, 0, 10, 10));
    square.AddFlatShapes(QList<PathShape *> { rect.get() }, false);
    const EasyShape empty;

    struct Case {
        const char *name;
        EasyShape result;
        qsizetype paths;
    };
    const Case cases[] = {
        { "square | empty", square | empty, 1 }, { "empty | square", empty | square, 1 },
        { "empty | empty", empty | empty, 0 },   { "square - empty", square - empty, 1 },
        { "empty - square", empty - square, 0 }, { "square & empty", square & empty, 0 },
        { "empty & square", empty & square, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.result.paths.size(), c.paths);
        if (c.paths > 0) {
            EXPECT_NE(c.result.paths.first(), square.paths.first()); // a copy
            EXPECT_NEAR(easySignedArea(c.result), 100.0, 1e-4);
        }
    }
}

// Offsets of a region with a hole and a concave star agree with Boost's
// buffer of the same region.
TEST_F(EasyShapeTest, OffsetsAgreeWithBoostGeometry)
{
    QList<Shape *> shapes { PolygonKit::Regular(0, 0, 20, 64), PolygonKit::Regular(0, 0, 9, 40),
                            PolygonKit::Star(50, 0, 15, 7, 5) };
    const EasyShape region(shapes, true);
    qDeleteAll(shapes);
    const oracle::MultiPolygon reference = oracle::EvenOddRegion(region.paths);

    for (const float distance : { 2.5f, 0.5f, -0.75f, -2.0f }) {
        SCOPED_TRACE(distance);
        const EasyShape grown = region + distance;
        ASSERT_TRUE(grown.errorString().isEmpty());
        const oracle::MultiPolygon buffered = oracle::Buffer(reference, distance);
        const double expected = oracle::Area(buffered);
        EXPECT_NEAR(easySignedArea(grown), expected, std::max(0.02, expected * 5e-4));
        EXPECT_EQ(oracle::MismatchedSamples(grown.paths, buffered, 0.01), 0);
        int holes = 0;
        for (PathShape *path : grown.paths)
            holes += path->ComputeArea(nullptr) < 0 ? 1 : 0;
        EXPECT_EQ(holes, 1);
    }

    EasyShape inPlace = region;
    inPlace += 1.0f;
    inPlace.OffsetBy(-1.0f);
    EXPECT_NEAR(easySignedArea(inPlace), oracle::Area(reference), 2.0); // rounded star tips
}

TEST_F(EasyShapeTest, BooleansAgreeWithBoostGeometry)
{
    QList<Shape *> ringShapes { PolygonKit::Regular(0, 0, 20, 64),
                                PolygonKit::Regular(0, 0, 9, 40) };
    QList<Shape *> starShapes { PolygonKit::Star(15, 5, 22, 8, 6),
                                PolygonKit::Rect(-40, -3, 80, 6) };
    const EasyShape ring(ringShapes, true);
    const EasyShape star(starShapes, true);
    qDeleteAll(ringShapes);
    qDeleteAll(starShapes);
    const oracle::MultiPolygon a = oracle::EvenOddRegion(ring.paths);
    const oracle::MultiPolygon b = oracle::EvenOddRegion(star.paths);

    struct Case {
        const char *name;
        EasyShape result;
        oracle::MultiPolygon expected;
    };
    const Case cases[] = {
        { "union", ring | star, oracle::Union(a, b) },
        { "intersection", ring & star, oracle::Intersection(a, b) },
        { "difference", ring - star, oracle::Difference(a, b) },
        { "other difference", star - ring, oracle::Difference(b, a) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.result.isEmpty());
        const double expected = oracle::Area(c.expected);
        EXPECT_NEAR(easySignedArea(c.result), expected, expected * 1e-4);
        EXPECT_EQ(oracle::MismatchedSamples(c.result.paths, c.expected, 0.01), 0);
    }
}

TEST_F(EasyShapeTest, TargetMayBeAnOperand)
{
    EasyShape a;
    a.addFlatShape(PolygonKit::Rect(0, 0, 10, 10), true);
    EasyShape b;
    b.addFlatShape(PolygonKit::Rect(5, 0, 10, 10), true);
    a.Union(a, b);
    EXPECT_NEAR(easySignedArea(a), 150.0, 1e-3);
    a.Subtract(a, b);
    EXPECT_NEAR(easySignedArea(a), 50.0, 1e-3);
    b.Intersect(a, b);
    EXPECT_TRUE(b.isEmpty()); // they only touch
    a.Union(a, a);
    EXPECT_NEAR(easySignedArea(a), 50.0, 1e-3);
}

TEST_F(EasyShapeTest, TakePathsHandsOwnershipOver)
{
    QList<PathShape *> taken;
    {
        EasyShape set;
        set.addFlatShape(PolygonKit::Rect(0, 0, 1, 1), true);
        set.addFlatShape(PolygonKit::Rect(2, 0, 1, 1), true);
        taken = set.TakePaths();
        EXPECT_TRUE(set.isEmpty());
        EXPECT_TRUE(set.ownsPaths);
    }
    ASSERT_EQ(taken.size(), 2);
    EXPECT_EQ(taken[1]->verts.size(), 4); // destroying the set deleted nothing
    qDeleteAll(taken);

    EasyShape shapes;
    shapes.addFlatShape(PolygonKit::Rect(0, 0, 1, 1), true);
    const QList<Shape *> asShapes = shapes.TakeShapes();
    EXPECT_EQ(asShapes.size(), 1);
    qDeleteAll(asShapes);
}

// A clockwise hole is removed only by its size, and paths the set does not
// own are dropped from it but never deleted.
TEST_F(EasyShapeTest, DeleteSmallerThanComparesSizesAndKeepsBorrowedPaths)
{
    std::unique_ptr<PathShape> borrowedSmall(PolygonKit::Rect(0, 0, 1, 1));
    std::unique_ptr<PathShape> borrowedLarge(PolygonKit::Rect(0, 0, 20, 20));
    EasyShape set(QList<Shape *> { borrowedSmall.get(), borrowedLarge.get() }, false);
    set.addFlatShape(PolygonKit::Rect(2, 2, 4, 4, true), true); // a hole of 16
    set.addFlatShape(PolygonKit::Polygon({ Point2(0, 0), Point2(5, 0), Point2(10, 0) }), true);
    set.AddFlatShapes(QList<PathShape *> { borrowedSmall.get() }, false); // an owned copy

    EXPECT_EQ(set.DeleteSmallerThan(0.0f), 1); // only the flat sliver
    EXPECT_EQ(set.paths.size(), 4);
    EXPECT_EQ(set.DeleteSmallerThan(2.0f), 2); // the borrowed square and its copy
    EXPECT_EQ(set.paths.size(), 2);
    EXPECT_EQ(borrowedSmall->verts.size(), 4); // dropped, not deleted
    EXPECT_FALSE(set.ownsPaths); // still holds the large one
    EXPECT_EQ(set.DeleteSmallerThan(16.0f), 1); // the hole
    ASSERT_EQ(set.paths.size(), 1);
    EXPECT_EQ(set.paths.first(), borrowedLarge.get());
}

TEST_F(EasyShapeTest, AssignmentAndCopiesOwnTheirPaths)
{
    EasyShape original;
    original.addFlatShape(PolygonKit::Rect(0, 0, 3, 3), true);
    EasyShape copy(original);
    EasyShape assigned;
    assigned.addFlatShape(PolygonKit::Rect(0, 0, 1, 1), true);
    assigned = original;
    ASSERT_EQ(copy.paths.size(), 1);
    ASSERT_EQ(assigned.paths.size(), 1);
    EXPECT_NE(copy.paths.first(), original.paths.first());
    EXPECT_NE(assigned.paths.first(), original.paths.first());
    EXPECT_NEAR(easySignedArea(assigned), 9.0, 1e-5);

    std::unique_ptr<PathShape> shape(PolygonKit::Rect(0, 0, 2, 2));
    assigned = QList<Shape *> { shape.get() };
    ASSERT_EQ(assigned.paths.size(), 1);
    EXPECT_NE(assigned.paths.first(), shape.get());
    assigned = QList<PathShape *> { shape.get(), shape.get() };
    EXPECT_EQ(assigned.paths.size(), 2);

    Shape *result = new GroupShape;
    static_cast<GroupShape *>(result)->AddShape(PolygonKit::Rect(0, 0, 1, 1), false);
    static_cast<GroupShape *>(result)->AddShape(new GroupShape, false); // not a path: freed
    assigned.assumeGroupOwnership(result);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(assigned.paths.size(), 3);
    EXPECT_EQ(assigned.paths.last()->parent, nullptr);
}

TEST_F(EasyShapeTest, OffsetBeyondTheEngineGivesAnEmptySetAndAReason)
{
    EasyShape huge;
    huge.addFlatShape(PolygonKit::Rect(0, 0, 700000, 10), true); // 700 m
    const EasyShape grown = huge + 1.0f;
    EXPECT_TRUE(grown.isEmpty());
    EXPECT_FALSE(grown.errorString().isEmpty());
    EXPECT_EQ(huge.paths.size(), 1); // the operand is untouched
}

} // namespace
