#include "ShapeTestKit.h"

#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "shapes/Shape.h"

#include "core/BezierGeometry.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "core/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

class ShapeFlattenTest : public testing::Test {
protected:
    void SetUp() override
    {
        Globs::Operations()->Reset();
        m_flatCountBefore = g_FlatShapeCount;
    }
    void TearDown() override
    {
        Globs::Operations()->Reset();
        // Every flat copy a test made is gone again.
        EXPECT_EQ(g_FlatShapeCount, m_flatCountBefore);
    }

    int m_flatCountBefore = 0;
};

namespace {

bool flatAllLines(const PathShape &path)
{
    for (const PRIM &prim : path.prims) {
        if (prim.T != PRIM_LINE)
            return false;
    }
    return true;
}

} // namespace

TEST_F(ShapeFlattenTest, GroupScaleIsBakedIntoTheVertices)
{
    GroupShape group;
    Matrix2 doubled;
    doubled.Scale(2.0f);
    group.SetXForm(doubled);
    auto *polygon = new PolygonShape;
    polygon->Rx = polygon->Ry = 10.0f;
    polygon->SetXForm(Matrix2(Point2(5.0f, 0.0f)));
    polygon->CutOrder = 3;
    polygon->PowerScale = 0.5f;
    group.AddShape(polygon, true);

    const int before = g_FlatShapeCount;
    std::unique_ptr<PathShape> flat(polygon->FlattenToPath(0.01f));
    EXPECT_EQ(g_FlatShapeCount, before + 1);
    EXPECT_TRUE(flat->XForm.IsIdentity());
    EXPECT_EQ(flat->parent, nullptr);
    EXPECT_EQ(flat->flatParent, &group);
    EXPECT_EQ(flat->CutOrder, 3u);
    EXPECT_EQ(flat->PowerScale, 1.0f);
    ASSERT_EQ(flat->verts.size(), 6);
    ASSERT_EQ(flat->prims.size(), 6);
    // (5, 8.660254) moved by 5 and scaled by 2.
    EXPECT_NEAR(flat->verts[0].vx, 20.0f, 1e-4f);
    EXPECT_NEAR(flat->verts[0].vy, 17.320508f, 1e-4f);
    // Lines carry placeholder handles with the source's power scale.
    EXPECT_EQ(flat->verts[0].Out(), Point2(0.5f, 0.0f));
    EXPECT_TRUE(flat->IsClosed());

    // An extra matrix applies after the world transform.
    std::unique_ptr<PathShape> shifted(polygon->FlattenToPath(0.01f, Matrix2(Point2(0, 100))));
    EXPECT_NEAR(shifted->verts[0].vy, 117.320508f, 1e-4f);
}

TEST_F(ShapeFlattenTest, FlatCopyCarriesTabsFlagsAndStartVertex)
{
    PathShape path;
    path.verts
        = QSVector<VERT> { VERT(0, 0), VERT(10, 0), VERT(10, 10), VERT(0, 10), VERT(99, 99) };
    for (int i = 0; i < 4; ++i)
        path.prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    path.StartV = 2;
    path.Direction = -1;
    path.tabs = { Point2(5, 0) };
    path.previewTabs = { Point2(0, 5) };
    path.ClearFlags(ShapeFlag::customTabs);
    path.SetXForm(Matrix2(Point2(1.0f, 2.0f)));
    auto *own = new Layer(3);
    own->perShape = true;
    path.SetLayer(own); // the path owns its private record

    std::unique_ptr<PathShape> flat(path.FlattenToPath(0.01f));
    // All caches and tabs stale, preview manual, flat copy, output stale;
    // the main list's manual bit follows the source.
    EXPECT_EQ(flat->flags, 0x6A0FAu);
    // The unreferenced vertex is not copied.
    EXPECT_EQ(flat->verts.size(), 4);
    EXPECT_EQ(flat->StartV, 2);
    EXPECT_EQ(flat->verts[flat->StartV].Pos(), Point2(11, 12));
    EXPECT_EQ(flat->Direction, -1);
    ASSERT_EQ(flat->tabs.size(), 1);
    EXPECT_EQ(flat->tabs[0], Point2(6, 2));
    EXPECT_TRUE(flat->previewTabs.isEmpty());
    // A private layer record is duplicated, never shared.
    ASSERT_NE(flat->GetLayer(), nullptr);
    EXPECT_NE(flat->GetLayer(), own);
    EXPECT_EQ(flat->GetLayer()->index, 3);

    path.SetFlags(ShapeFlag::customTabs);
    std::unique_ptr<PathShape> manual(path.FlattenToPath(0.01f));
    EXPECT_EQ(manual->flags, 0x6A0FAu | ShapeFlag::customTabs);
}

TEST_F(ShapeFlattenTest, CurvesBecomeLinesWithinTolerance)
{
    PathShape path;
    path.verts = QSVector<VERT> { VERT(Point2(0, 0), Point2(0, 10), Point2(1, 0)),
                                  VERT(Point2(10, 0), Point2(1, 0), Point2(10, 10)) };
    path.prims = QSVector<PRIM> { PRIM(PRIM_BEZIER, 0, 1), PRIM(PRIM_LINE, 1, 0) };
    path.StartV = 0;
    struct Case {
        const char *name;
        float tolerance;
    };
    const Case cases[] = { { "coarse", 0.5f }, { "fine", 0.01f } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<Point2> expected;
        SubdivideBezier(Point2(0, 0), Point2(0, 10), Point2(10, 10), Point2(10, 0), c.tolerance,
                        expected);
        std::unique_ptr<PathShape> flat(path.FlattenToPath(c.tolerance));
        EXPECT_TRUE(flatAllLines(*flat));
        // The curve's points plus the closing line, every vertex used once.
        EXPECT_EQ(flat->prims.size(), expected.size());
        EXPECT_EQ(flat->verts.size(), expected.size());
        EXPECT_TRUE(flat->IsClosed());
        EXPECT_EQ(flat->verts[flat->StartV].Pos(), Point2(0, 0));
        for (qsizetype i = 1; i + 1 < expected.size(); ++i)
            EXPECT_EQ(flat->verts[flat->prims[i].p0].Pos(), expected[i]);
        ++ran;
    }
    EXPECT_EQ(ran, 2);

    // Primitives shorter than 0.0025 disappear.
    PathShape tiny;
    tiny.verts = QSVector<VERT> { VERT(0, 0), VERT(10, 0), VERT(10.001f, 0), VERT(10, 10) };
    tiny.prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2),
                                  PRIM(PRIM_LINE, 2, 3), PRIM(PRIM_LINE, 3, 0) };
    std::unique_ptr<PathShape> flat(tiny.FlattenToPath(0.01f));
    for (const PRIM &prim : flat->prims) {
        const Point2 d = flat->verts[prim.p1].Pos() - flat->verts[prim.p0].Pos();
        EXPECT_GE(d.Length(), 0.0025f);
    }
}

TEST_F(ShapeFlattenTest, FlattenKeepsGroupsOrSplitsIntoAList)
{
    GroupShape group;
    group.SetXForm(Matrix2(Point2(0, 50)));
    auto *rect = new RectShape;
    rect->W = 2.0f;
    rect->H = 1.0f;
    group.AddShape(rect, true);
    auto *image = new ShapeTestKit::BoxShape(Rect2(Point2(0, 0), Point2(1, 1)), ShapeType::Bitmap);
    group.AddShape(image, true);
    auto *inner = new GroupShape;
    auto *ellipse = new EllipseShape;
    ellipse->Rx = ellipse->Ry = 3.0f;
    inner->AddShape(ellipse, true);
    group.AddShape(inner, true);

    std::unique_ptr<Shape> flatGroup(group.Flatten(0.01f));
    ASSERT_EQ(flatGroup->GetType(), ShapeType::Group);
    EXPECT_TRUE(flatGroup->HasFlag(ShapeFlag::flattened));
    auto *copy = static_cast<GroupShape *>(flatGroup.get());
    // The image flattens to an outline path in the group form.
    ASSERT_EQ(copy->children.count, 3);
    EXPECT_EQ(copy->FirstChild()->GetType(), ShapeType::Path);
    EXPECT_TRUE(copy->FirstChild()->XForm.IsIdentity());
    EXPECT_EQ(*copy->FirstChild()->GetBounds(), Rect2(Point2(-2, 49), Point2(2, 51)));
    const Shape *third = GroupShape::NextSibling(GroupShape::NextSibling(copy->FirstChild()));
    EXPECT_EQ(third->GetType(), ShapeType::Group);

    // The list form skips images and enters nested groups.
    QList<PathShape *> paths;
    group.Flatten(paths, 0.01f);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0]->verts.size(), 4);
    EXPECT_NEAR(paths[1]->GetBounds()->GetCenter().y, 50.0f, 1e-3f);
    qDeleteAll(paths);

    std::vector<std::unique_ptr<PathShape>> owned = group.Flatten2(0.01f);
    EXPECT_EQ(owned.size(), 2u);
}

TEST_F(ShapeFlattenTest, CompoundOutlinesGiveOnePathPerSubpath)
{
    PathShape rings;
    rings.verts = QSVector<VERT> { VERT(0, 0), VERT(10, 0), VERT(10, 10),
                                   VERT(2, 2), VERT(4, 2),  VERT(4, 4) };
    rings.prims
        = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 2, 0),
                           PRIM(PRIM_LINE, 3, 4), PRIM(PRIM_LINE, 4, 5), PRIM(PRIM_LINE, 5, 3) };
    QList<PathShape *> paths;
    rings.Flatten(paths, 0.01f);
    ASSERT_EQ(paths.size(), 2);
    for (PathShape *part : std::as_const(paths)) {
        EXPECT_EQ(part->prims.size(), 3);
        EXPECT_TRUE(part->IsClosed());
    }
    qDeleteAll(paths);

    // The single-path forms keep both rings in one path.
    std::unique_ptr<Shape> whole(rings.Flatten(0.01f));
    EXPECT_EQ(static_cast<PathShape *>(whole.get())->prims.size(), 6);
}

TEST_F(ShapeFlattenTest, DockingUsesABarCodesBounds)
{
    ShapeTestKit::BoxShape barcode(Rect2(Point2(0, 0), Point2(4, 2)), ShapeType::BarCode);
    barcode.SetXForm(Matrix2(Point2(10.0f, 20.0f)));
    std::unique_ptr<PathShape> docked(barcode.DockFlatten(0.01f));
    ASSERT_EQ(docked->verts.size(), 4);
    EXPECT_TRUE(flatAllLines(*docked));
    EXPECT_EQ(*docked->GetBounds(), Rect2(Point2(10, 20), Point2(14, 22)));

    RectShape rect;
    rect.W = 3.0f;
    rect.H = 1.0f;
    rect.SetCornerRadius(0.5f);
    std::unique_ptr<PathShape> a(rect.DockFlatten(0.01f));
    std::unique_ptr<PathShape> b(rect.FlattenToPath(0.01f));
    EXPECT_EQ(a->verts, b->verts);
    EXPECT_EQ(a->prims.size(), b->prims.size());
}

TEST_F(ShapeFlattenTest, InterpolatedPrimPointInWorldCoordinates)
{
    EllipseShape ellipse;
    ellipse.Rx = 10.0f;
    ellipse.Ry = 5.0f;
    ellipse.SetXForm(Matrix2(Point2(100.0f, 0.0f)));
    Point2 p(-1, -1);
    ASSERT_TRUE(ellipse.GetInterpolatedPrimPoint(0, 0.0f, p));
    EXPECT_EQ(p, Point2(110, 0));
    ASSERT_TRUE(ellipse.GetInterpolatedPrimPoint(1, 1.0f, p));
    EXPECT_NEAR(p.x, 90.0f, 1e-4f);

    PolygonShape square;
    square.Rx = square.Ry = 1.0f;
    square.N = 4;
    ASSERT_TRUE(square.GetInterpolatedPrimPoint(0, 0.5f, p));
    EXPECT_NEAR(p.x, std::sin(float(PI / 4)), 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);

    const Point2 kept = p;
    EXPECT_FALSE(square.GetInterpolatedPrimPoint(0, 1.5f, p));
    EXPECT_FALSE(square.GetInterpolatedPrimPoint(0, -0.1f, p));
    EXPECT_FALSE(square.GetInterpolatedPrimPoint(4, 0.5f, p));
    EXPECT_FALSE(square.GetInterpolatedPrimPoint(-1, 0.5f, p));
    EXPECT_EQ(p, kept);
}

// Toolpath generation flattens on worker threads, several at once: the live
// counts must not lose an increment to a race.
TEST_F(ShapeFlattenTest, CountsStayExactWhenSeveralThreadsFlattenAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kCopiesEach = 2000;
    std::vector<std::unique_ptr<PolygonShape>> sources;
    for (int t = 0; t < kThreads; ++t) {
        sources.push_back(std::make_unique<PolygonShape>());
        sources.back()->Rx = sources.back()->Ry = 10.0f;
        // Any private outline is made here, so the workers only add copies.
        ASSERT_NE(sources.back()->GetPath(), nullptr);
    }
    const int shapesBefore = g_ShapeCount;
    const int flatBefore = g_FlatShapeCount;

    std::vector<std::vector<PathShape *>> copies(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            copies[t].reserve(kCopiesEach);
            for (int i = 0; i < kCopiesEach; ++i)
                copies[t].push_back(sources[t]->FlattenToPath(0.01f));
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(g_ShapeCount, shapesBefore + kThreads * kCopiesEach);
    EXPECT_EQ(g_FlatShapeCount, flatBefore + kThreads * kCopiesEach);

    for (const std::vector<PathShape *> &list : copies)
        for (PathShape *copy : list)
            delete copy;
    EXPECT_EQ(g_ShapeCount, shapesBefore);
    EXPECT_EQ(g_FlatShapeCount, flatBefore);
}
