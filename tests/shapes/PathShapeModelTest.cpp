#include "PathShapeTestUtil.h"

#include "shapes/GroupShape.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"

#include "core/BezierGeometry.h"
#include "operations/CutSetting.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QPainterPath>

#include <cmath>

using PathTestUtil::Curve;
using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

// Bounds of a curve by dense sampling under a transform.
Rect2 modelSampledBounds(const Point2 ctrl[4], const Matrix2 &m, int samples = 20000)
{
    const Point2 mapped[4] = { m.Map(ctrl[0]), m.Map(ctrl[1]), m.Map(ctrl[2]), m.Map(ctrl[3]) };
    Rect2 box(mapped[0]);
    for (int i = 1; i <= samples; ++i) {
        const DPoint2 p
            = GetPointOnBezier(DPoint2(mapped[0]), DPoint2(mapped[1]), DPoint2(mapped[2]),
                               DPoint2(mapped[3]), double(i) / samples);
        box.Include(p.ToPoint2());
    }
    return box;
}

void modelExpectRectNear(const Rect2 &actual, const Rect2 &expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.x + actual.w, expected.x + expected.w, tolerance);
    EXPECT_NEAR(actual.y + actual.h, expected.y + expected.h, tolerance);
}

// A share cache that counts the release notices it gets.
class ModelCountingCache : public QSVectorShareCache<VERT> {
public:
    void Release(QList<VERT> &list) override
    {
        ++releases;
        lastSize = int(list.size());
    }
    int releases = 0;
    int lastSize = -1;
};

class ModelRecordingCallback : public ShapeCopyCallback {
public:
    void Callback(Shape *copy, const Shape *source) override
    {
        this->copy = copy;
        this->source = source;
    }
    Shape *copy = nullptr;
    const Shape *source = nullptr;
};

} // namespace

TEST(PathElementsTest, PrimEqualityIgnoresDirectionButNotType)
{
    EXPECT_EQ(PRIM(PRIM_LINE, 2, 5), PRIM(PRIM_LINE, 5, 2));
    EXPECT_EQ(PRIM(PRIM_BEZIER, 2, 5), PRIM(PRIM_BEZIER, 2, 5));
    EXPECT_NE(PRIM(PRIM_LINE, 2, 5), PRIM(PRIM_BEZIER, 2, 5));
    EXPECT_NE(PRIM(PRIM_LINE, 2, 5), PRIM(PRIM_LINE, 2, 6));
}

TEST(PathElementsTest, VertexEqualityIsExactAndHashAgreesWithIt)
{
    const VERT plain(1.0f, 2.0f);
    EXPECT_EQ(plain.c0x, 1.0f);
    EXPECT_EQ(plain.c0y, 0.0f);
    EXPECT_EQ(plain.c1x, 1.0f);
    EXPECT_EQ(plain.sm, 0);

    VERT smooth = plain;
    smooth.sm = 1;
    EXPECT_NE(plain, smooth);
    VERT nudged = plain;
    nudged.c1y = 1e-7f;
    EXPECT_NE(plain, nudged);

    // -0 equals 0, so both must land on one hash entry.
    VERT negativeZero(-0.0f, 2.0f);
    VERT positiveZero(0.0f, 2.0f);
    ASSERT_EQ(negativeZero, positiveZero);
    EXPECT_EQ(qHash(negativeZero), qHash(positiveZero));
    QHash<VERT, int> table;
    table.insert(negativeZero, 1);
    EXPECT_TRUE(table.contains(positiveZero));
}

TEST(QSVectorTest, CopiesShareStorageAndCacheLink)
{
    ModelCountingCache cache;
    {
        QSVector<VERT> a { VERT(1, 1), VERT(2, 2) };
        a.SetShareCache(&cache);
        QSVector<VERT> b = a;
        EXPECT_EQ(a.constData(), b.constData());
        EXPECT_EQ(b.ShareCache(), &cache);
        // Replacing with a plain list leaves the cache once.
        b = QList<VERT> { VERT(3, 3) };
        EXPECT_EQ(cache.releases, 1);
        EXPECT_EQ(b.ShareCache(), nullptr);
        b.append(VERT(4, 4)); // unregistered now: no notice
    }
    EXPECT_EQ(cache.releases, 2); // a on destruction
    EXPECT_EQ(cache.lastSize, 2);
}

TEST(PathShapeModelTest, NewPathDefaults)
{
    PathShape path;
    EXPECT_EQ(path.GetType(), 0);
    EXPECT_EQ(path.GetTypeAsString(), QStringLiteral("Path"));
    EXPECT_EQ(path.GetPath(), &path);
    EXPECT_EQ(path.StartV, -1);
    EXPECT_EQ(path.Direction, 0);
    EXPECT_EQ(path.treeFlags, 0);
    EXPECT_EQ(path.treeIndex, -1);
    EXPECT_FALSE(path.tabPiece);
}

TEST(PathShapeModelTest, EmptyPathHasZeroBoundsWhateverItsTransform)
{
    PathShape path;
    Matrix2 m;
    m.Scale(3.0f);
    m.Translate(Point2(40.0f, -7.0f));
    path.SetXForm(m);
    EXPECT_EQ(*path.GetBounds(), Rect2());
    EXPECT_EQ(*path.GetControlBounds(), Rect2());
}

TEST(PathShapeModelTest, VerticesWithoutPrimitivesGiveTheFirstVertex)
{
    PathShape path;
    path.verts.append(VERT(1.0f, 2.0f));
    path.verts.append(VERT(50.0f, 60.0f));
    path.SetXForm(Matrix2(Point2(10.0f, 0.0f)));
    EXPECT_EQ(*path.GetBounds(), Rect2(Point2(11.0f, 2.0f)));
    EXPECT_EQ(*path.GetControlBounds(), Rect2(Point2(11.0f, 2.0f)));
}

TEST(PathShapeModelTest, BezierInsideItsEndBoxAddsNothing)
{
    auto path = Curve(Point2(0, 0), Point2(3, 2), Point2(7, 8), Point2(10, 10));
    EXPECT_EQ(*path->GetBounds(), Rect2(Point2(0, 0), Point2(10, 10)));
    EXPECT_EQ(*path->GetControlBounds(), Rect2(Point2(0, 0), Point2(10, 10)));
}

TEST(PathShapeModelTest, ControlPointOutsideWidensControlBoundsAndBoundsToTheCurve)
{
    const Point2 ctrl[4] = { Point2(0, 0), Point2(0, 20), Point2(10, 20), Point2(10, 0) };
    auto path = Curve(ctrl[0], ctrl[1], ctrl[2], ctrl[3]);
    const Rect2 bounds = *path->GetBounds();
    EXPECT_EQ(*path->GetControlBounds(), Rect2(Point2(0, 0), Point2(10, 20)));
    // The curve peaks at 15 (3/4 of the control height).
    EXPECT_NEAR(bounds.y + bounds.h, 15.0f, OutputToleranceMm());
    EXPECT_LE(bounds.y + bounds.h, 15.0f + 1e-4f);
    EXPECT_EQ(bounds.x, 0.0f);
    EXPECT_EQ(bounds.w, 10.0f);
}

TEST(PathShapeModelTest, WorldBoundsInRotatedScaledGroupMatchDenseSampling)
{
    const Point2 ctrl[4] = { Point2(-5, 3), Point2(30, 40), Point2(-20, 25), Point2(12, -9) };
    GroupShape outer;
    Matrix2 outerForm;
    outerForm.Rotate(0.7f);
    outerForm.Scale(2.5f, 0.8f);
    outerForm.Translate(Point2(100.0f, -30.0f));
    outer.SetXForm(outerForm);
    auto *inner = new GroupShape;
    Matrix2 innerForm;
    innerForm.Scale(1.3f);
    innerForm.Rotate(-1.1f);
    inner->SetXForm(innerForm);
    outer.AddShape(inner, true);
    PathShape *path = Curve(ctrl[0], ctrl[1], ctrl[2], ctrl[3]).release();
    Matrix2 own;
    own.Rotate(0.25f);
    own.Translate(Point2(4.0f, 5.0f));
    path->SetXForm(own);
    inner->AddShape(path, true);

    const Matrix2 world = own * innerForm * outerForm;
    const Rect2 expected = modelSampledBounds(ctrl, world);
    modelExpectRectNear(*path->GetBounds(), expected, OutputToleranceMm());

    // Moving the group moves the path's bounds on the next query.
    Matrix2 moved = outerForm;
    moved.Translate(Point2(-50.0f, 20.0f));
    outer.SetXForm(moved);
    Rect2 shifted = expected;
    shifted.x -= 50.0f;
    shifted.y += 20.0f;
    modelExpectRectNear(*path->GetBounds(), shifted, OutputToleranceMm());
}

TEST(PathShapeModelTest, FrameBoundsFollowTheOperationFlags)
{
    auto path = Square(0, 0, 10);
    path->SetXForm(Matrix2(Point2(5.0f, 5.0f)));
    Matrix2 output;
    output.Scale(2.0f);

    struct Case {
        const char *name;
        bool hasCut;
        bool doOutput;
        bool toolOutput;
        bool includeDisabled;
        bool force;
        bool contributes;
    };
    const Case cases[] = {
        { "no operation", false, true, true, true, true, false },
        { "output on", true, true, true, false, false, true },
        { "output off", true, false, true, false, false, false },
        { "output off, disabled included", true, false, true, true, false, true },
        { "second flag off", true, true, false, false, false, false },
        { "second flag off, forced", true, true, false, false, true, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CutSetting cut;
        cut.doOutput = c.doOutput;
        cut.toolOutput = c.toolOutput;
        Rect2 rect(Point2(-1.0f, -1.0f));
        bool initialised = false;
        path->UpdateTransformedFrameBounds(c.hasCut ? &cut : nullptr, output, rect, initialised,
                                           c.includeDisabled, c.force);
        EXPECT_EQ(initialised, c.contributes);
        if (c.contributes)
            EXPECT_EQ(rect, Rect2(Point2(10, 10), Point2(30, 30)));
        else
            EXPECT_EQ(rect, Rect2(Point2(-1.0f, -1.0f)));
        ++ran;
    }
    EXPECT_EQ(ran, 6);

    // An initialised rectangle grows; a Bézier widens it only to its curve.
    CutSetting cut;
    auto curve = Curve(Point2(0, 0), Point2(0, 20), Point2(10, 20), Point2(10, 0));
    Rect2 rect(Point2(-5.0f, -5.0f));
    bool initialised = true;
    curve->UpdateTransformedFrameBounds(&cut, Matrix2::ident, rect, initialised, false, false);
    EXPECT_EQ(rect.x, -5.0f);
    EXPECT_NEAR(rect.y + rect.h, 15.0f, OutputToleranceMm());
}

TEST(PathShapeModelTest, CopySharesGeometryAndCopiesRunTimeMarks)
{
    auto source = Square(0, 0, 10);
    source->StartV = 2;
    source->Direction = 1;
    source->SetFlags(ShapeFlag::selected | ShapeFlag::locked);
    source->treeFlags = 0x1F;
    source->treeValue = 2.5f;
    source->treeIndex = 7;
    source->tabPiece = true;
    source->Name = QStringLiteral("Outline");

    ModelRecordingCallback callback;
    std::unique_ptr<PathShape> copy(static_cast<PathShape *>(source->Copy(&callback)));
    EXPECT_EQ(callback.copy, copy.get());
    EXPECT_EQ(callback.source, source.get());
    EXPECT_EQ(copy->prims.constData(), source->prims.constData());
    EXPECT_EQ(copy->verts.constData(), source->verts.constData());
    EXPECT_EQ(copy->StartV, 2);
    EXPECT_EQ(copy->Direction, 1);
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::selected));
    EXPECT_TRUE(copy->HasFlag(ShapeFlag::locked));
    EXPECT_EQ(copy->treeFlags, 0x19); // bits 0, 3 and 4
    EXPECT_EQ(copy->treeValue, 2.5f);
    EXPECT_EQ(copy->treeIndex, 7);
    EXPECT_FALSE(copy->tabPiece);
    EXPECT_EQ(copy->Name, QStringLiteral("Outline"));
    EXPECT_EQ(copy->parent, nullptr);

    // Writing to the copy leaves the source alone.
    copy->verts[0].vx = 99.0f;
    EXPECT_EQ(source->verts[0].vx, 0.0f);

    // CopyPropertiesTo leaves the target's geometry.
    PathShape target;
    target.verts.append(VERT(5, 5));
    target.StartV = 0;
    source->CopyPropertiesTo(&target);
    EXPECT_EQ(target.verts.size(), 1);
    EXPECT_EQ(target.StartV, 0);
    EXPECT_EQ(target.treeFlags, 0x19);
    EXPECT_FALSE(target.HasFlag(ShapeFlag::selected));
}

TEST(PathShapeModelTest, PainterPathStartsSubpathsAtBreaksAndClosesOnlyOnEqualEnds)
{
    // Two subpaths: an open line pair, then a Bézier; last vertex equals the first.
    PathShape path;
    path.verts = QList<VERT> { VERT(0, 0),   VERT(10, 0),  VERT(10, 10),
                               VERT(20, 20), VERT(30, 20), VERT(0, 0) };
    path.prims = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2),
                               PRIM(PRIM_BEZIER, 3, 4), PRIM(PRIM_LINE, 4, 5) };
    const QPainterPath painter = path.BuildPainterPath();
    int moves = 0;
    int curves = 0;
    for (int i = 0; i < painter.elementCount(); ++i) {
        if (painter.elementAt(i).isMoveTo())
            ++moves;
        if (painter.elementAt(i).isCurveTo())
            ++curves;
    }
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(curves, 1);
    // The closing adds a line back to the last subpath's start (20, 20).
    const QPainterPath::Element last = painter.elementAt(painter.elementCount() - 1);
    EXPECT_EQ(QPointF(last.x, last.y), QPointF(20, 20));

    path.verts.last().vx = 1.0f;
    const QPainterPath open = path.BuildPainterPath();
    const QPainterPath::Element openLast = open.elementAt(open.elementCount() - 1);
    EXPECT_EQ(QPointF(openLast.x, openLast.y), QPointF(1, 0));
}

TEST(PathShapeModelTest, BezierPointsOnlyForCurves)
{
    auto path = Curve(Point2(0, 0), Point2(1, 2), Point2(3, 4), Point2(5, 6));
    path->prims.append(PRIM(PRIM_LINE, 1, 0));
    Point2 out[4] = { Point2(-1, -1), Point2(-1, -1), Point2(-1, -1), Point2(-1, -1) };
    EXPECT_FALSE(path->BezierPoints(1, out));
    EXPECT_EQ(out[0], Point2(-1, -1));
    ASSERT_TRUE(path->BezierPoints(0, out));
    EXPECT_EQ(out[1], Point2(1, 2));
    EXPECT_EQ(out[2], Point2(3, 4));
    EXPECT_EQ(out[3], Point2(5, 6));
}

TEST(PathShapeModelTest, InsertAndShiftVertsRenumbersFromTheIndex)
{
    auto path = Square(0, 0, 10);
    path->InsertAndShiftVerts(VERT(-1, -1), 0);
    ASSERT_EQ(path->verts.size(), 5);
    EXPECT_EQ(path->prims[0], PRIM(PRIM_LINE, 1, 2));
    EXPECT_EQ(path->prims[3].p1, 1);

    auto atEnd = Square(0, 0, 10);
    const QList<PRIM> before = atEnd->prims;
    atEnd->InsertAndShiftVerts(VERT(-1, -1), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(atEnd->prims[i].p0, before[i].p0);
        EXPECT_EQ(atEnd->prims[i].p1, before[i].p1);
    }
}
