#include "shapeops/BooleanOperator.h"

#include "GeometryOracle.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

namespace oracle = GeometryOracle;

QList<PathShape *> booleanResultPaths(Shape *&result)
{
    QList<PathShape *> paths;
    Shape *taken = std::exchange(result, nullptr);
    if (!taken)
        return paths;
    if (taken->GetType() == ShapeType::Path) {
        paths.append(static_cast<PathShape *>(taken));
        return paths;
    }
    auto *group = static_cast<GroupShape *>(taken);
    while (Shape *child = group->FirstChild()) {
        group->RemoveShape(child, false);
        paths.append(static_cast<PathShape *>(child));
    }
    delete group;
    return paths;
}

double booleanAreaSum(const QList<PathShape *> &paths)
{
    double sum = 0.0;
    for (PathShape *path : paths)
        sum += path->ComputeArea(nullptr);
    return sum;
}

// Operands with holes, concave parts and overlaps: a ring, a star and an
// even-odd pair of overlapping squares.
struct BooleanOperands {
    BooleanOperands()
    {
        first = { PolygonKit::Regular(0, 0, 20, 48), PolygonKit::Regular(0, 0, 8, 36, 0.3f),
                  PolygonKit::Rect(30, -5, 10, 10) };
        second = { PolygonKit::Star(12, 4, 22, 9, 7), PolygonKit::Rect(33, -10, 4, 30),
                   PolygonKit::Rect(35, -12, 4, 30) };
    }
    ~BooleanOperands()
    {
        qDeleteAll(first);
        qDeleteAll(second);
    }
    QList<PathShape *> first;
    QList<PathShape *> second;
};

struct OpCase {
    const char *name;
    int op;
};

class BooleanOperatorOracleTest : public testing::TestWithParam<OpCase> { };

// Supplied operand lists, clipped even-odd, match Boost.Geometry's answer
// over the same even-odd regions; holes come out clockwise.
TEST_P(BooleanOperatorOracleTest, AreaMatchesBoostGeometry)
{
    const OpCase &c = GetParam();
    BooleanOperands operands;
    const oracle::MultiPolygon a = oracle::EvenOddRegion(operands.first);
    const oracle::MultiPolygon b = oracle::EvenOddRegion(operands.second);
    oracle::MultiPolygon region;
    switch (c.op) {
    case BoolOp_Intersect:
        region = oracle::Intersection(a, b);
        break;
    case BoolOp_Union:
        region = oracle::Union(a, b);
        break;
    case BoolOp_Xor:
        region = oracle::SymDifference(a, b);
        break;
    default:
        region = oracle::Difference(a, b);
        break;
    }
    const double expected = oracle::Area(region);
    ASSERT_GT(expected, 1.0);

    const int before = g_ShapeCount;
    BooleanOperator op;
    op.pathsSupplied = true;
    op.quiet = true;
    op.subjectPaths = operands.first;
    op.clipPaths = operands.second;
    ASSERT_TRUE(op.Compute(BoolOpType(c.op), false, false)) << op.errorString().toStdString();
    const QList<PathShape *> paths = booleanResultPaths(op.result);
    EXPECT_NEAR(booleanAreaSum(paths), expected, expected * 1e-4);
    EXPECT_EQ(oracle::MismatchedSamples(paths, region, 0.01), 0);
    for (PathShape *path : paths) {
        EXPECT_TRUE(path->IsClosed());
        EXPECT_TRUE(path->AllPrimsAreLines());
    }
    qDeleteAll(paths);
    op.Release();
    // Supplied operands are the caller's: nothing of theirs was deleted.
    EXPECT_EQ(op.subjectPaths.size(), 0);
    EXPECT_EQ(g_ShapeCount, before);
}

INSTANTIATE_TEST_SUITE_P(All, BooleanOperatorOracleTest,
                         testing::Values(OpCase { "Subtract", 0 }, OpCase { "Intersect", 1 },
                                         OpCase { "Union", 2 }, OpCase { "Xor", 3 },
                                         OpCase { "UnknownIsSubtract", 4 }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BooleanOperatorTest, ResultShapeFollowsTheNumberOfOutlines)
{
    struct Case {
        const char *name;
        BoolOpType op;
        float secondX;
        float secondSize;
        int expectedType; // -1 for none
    };
    const Case cases[] = {
        { "disjoint union", BoolOp_Union, 20.0f, 10.0f, ShapeType::Group },
        { "overlapping union", BoolOp_Union, 5.0f, 10.0f, ShapeType::Path },
        { "covered difference", BoolOp_Subtract, -5.0f, 30.0f, -1 },
        { "disjoint intersection", BoolOp_Intersect, 20.0f, 10.0f, -1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> a(PolygonKit::Rect(0, 0, 10, 10));
        std::unique_ptr<PathShape> b(
            PolygonKit::Rect(c.secondX, -5, c.secondSize, c.secondSize + 5));
        BooleanOperator op;
        op.quiet = true;
        op.subjectShape = a.get();
        op.clipShape = b.get();
        ASSERT_TRUE(op.Compute(c.op, false, false));
        if (c.expectedType < 0) {
            EXPECT_EQ(op.result, nullptr);
        } else {
            ASSERT_NE(op.result, nullptr);
            EXPECT_EQ(op.result->GetType(), c.expectedType);
        }
        delete op.result;
        // The operands are untouched.
        EXPECT_EQ(a->verts.size(), 4);
        EXPECT_TRUE(a->XForm.IsIdentity());
    }
}

// Shapes given as operands are flattened under their world transform, a
// group with all its members.
TEST(BooleanOperatorTest, OperandShapesAreFlattenedInTheWorld)
{
    GroupShape group;
    PathShape *left = PolygonKit::Rect(0, 0, 5, 5);
    PathShape *right = PolygonKit::Rect(10, 0, 5, 5);
    group.AddShape(left, false);
    group.AddShape(right, false);
    group.XForm = Matrix2(2.0f); // members are 10 × 10 in the world, at x 0 and 20
    std::unique_ptr<PathShape> band(PolygonKit::Rect(-5, 5, 40, 2));
    BooleanOperator op;
    op.quiet = true;
    op.subjectShape = &group;
    op.clipShape = band.get();
    ASSERT_TRUE(op.Compute(BoolOp_Intersect, false, false));
    const QList<PathShape *> paths = booleanResultPaths(op.result);
    EXPECT_EQ(paths.size(), 2);
    EXPECT_NEAR(booleanAreaSum(paths), 2 * 10.0 * 2.0, 1e-3);
    qDeleteAll(paths);
}

// An open operand counts as closed by its last segment back to the start.
TEST(BooleanOperatorTest, OpenOperandIsClosed)
{
    std::unique_ptr<PathShape> open(PolygonKit::Rect(0, 0, 10, 10));
    open->prims.removeLast();
    std::unique_ptr<PathShape> clip(PolygonKit::Rect(5, 0, 10, 10));
    BooleanOperator op;
    op.quiet = true;
    op.subjectShape = open.get();
    op.clipShape = clip.get();
    ASSERT_TRUE(op.Compute(BoolOp_Union, false, false));
    const QList<PathShape *> paths = booleanResultPaths(op.result);
    EXPECT_NEAR(booleanAreaSum(paths), 150.0, 1e-3);
    qDeleteAll(paths);
}

// Points closer than 0.0125 mm on both axes become one vertex at their midpoint.
TEST(BooleanOperatorTest, NearPointsMergeIntoTheirMidpoint)
{
    std::unique_ptr<PathShape> notched(
        PolygonKit::Polygon({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(5.01f, 10),
                              Point2(5, 10.008f), Point2(0, 10) }));
    std::unique_ptr<PathShape> far(PolygonKit::Rect(100, 100, 1, 1));
    BooleanOperator op;
    op.quiet = true;
    op.subjectShape = notched.get();
    op.clipShape = far.get();
    ASSERT_TRUE(op.Compute(BoolOp_Subtract, false, false));
    const QList<PathShape *> paths = booleanResultPaths(op.result);
    ASSERT_EQ(paths.size(), 1);
    const PathShape *path = paths.first();
    EXPECT_EQ(path->verts.size(), 5);
    bool sawMidpoint = false;
    for (const VERT &v : path->verts) {
        if (std::fabs(v.vx - 5.005f) < 1e-3f && std::fabs(v.vy - 10.004f) < 1e-3f)
            sawMidpoint = true;
    }
    EXPECT_TRUE(sawMidpoint);
    EXPECT_EQ(path->prims.size(), 5);
    EXPECT_EQ(path->prims.last().p1, 0);
    qDeleteAll(paths);
}

TEST(BooleanOperatorTest, ResultTakesTheLayerMostOperandsUse)
{
    Layer one(1);
    Layer five(5);
    BooleanOperands operands;
    operands.first[0]->SetLayer(&five);
    operands.second[0]->SetLayer(&one);
    operands.second[1]->SetLayer(&one);
    BooleanOperator op;
    op.quiet = true;
    op.pathsSupplied = true;
    op.subjectPaths = operands.first;
    op.clipPaths = operands.second;
    ASSERT_TRUE(op.Compute(BoolOp_Union, false, false));
    const QList<PathShape *> paths = booleanResultPaths(op.result);
    ASSERT_FALSE(paths.isEmpty());
    for (PathShape *path : paths)
        EXPECT_EQ(path->GetLayer(), &one);
    qDeleteAll(paths);
    for (PathShape *path : std::as_const(operands.first))
        path->SetLayer(nullptr);
    for (PathShape *path : std::as_const(operands.second))
        path->SetLayer(nullptr);
}

TEST(BooleanOperatorTest, CoordinatesBeyondTheEngineFailCleanly)
{
    std::unique_ptr<PathShape> huge(PolygonKit::Rect(0, 0, 300000, 10)); // 300 m × 4096 > 2^30
    std::unique_ptr<PathShape> small(PolygonKit::Rect(0, 0, 10, 10));
    BooleanOperator op;
    op.quiet = true;
    op.subjectShape = huge.get();
    op.clipShape = small.get();
    EXPECT_FALSE(op.Compute(BoolOp_Union, false, false));
    EXPECT_EQ(op.result, nullptr);
    EXPECT_FALSE(op.errorString().isEmpty());
}

// Without `quiet`, on the GUI thread a progress dialog is made; the run
// completes all the same.
TEST(BooleanOperatorTest, RunsWithTheProgressDialog)
{
    BooleanOperands operands;
    BooleanOperator op;
    op.pathsSupplied = true;
    op.subjectPaths = operands.first;
    op.clipPaths = operands.second;
    ASSERT_TRUE(op.Compute(BoolOp_Intersect, false, false));
    const QList<PathShape *> paths = booleanResultPaths(op.result);
    EXPECT_FALSE(paths.isEmpty());
    qDeleteAll(paths);
}

} // namespace
