#include "PocketTestKit.h"

#include "geometry/Offsetter.h"
#include "shapes/GroupShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;
using namespace PocketTestKit;

class PocketOpTest : public ToolpathFixture {
protected:
    void SetUp() override
    {
        ToolpathFixture::SetUp();
        // Warnings are looked at in the records; the summary box is closed.
        setup.pocketLift = 2.0f;
    }

    template<class K> K *pocketOp(const QList<Shape *> &shapes)
    {
        K *op = addOp<K>(shapes);
        op->tool.diameterMm = 6.0f;
        op->stepOver = 2.4f;
        op->cutEntryType = 0;
        op->finalDepth = 5.0f;
        op->passDepth = 2.0f;
        return op;
    }

    static QList<float> Levels(const OP_INFO &record)
    {
        QList<float> levels;
        for (const CutSegment &s : CuttingSegments(record)) {
            if (!levels.contains(s.z))
                levels.append(s.z);
        }
        std::sort(levels.begin(), levels.end(), std::greater<float>());
        return levels;
    }

    // Every cutting point keeps the tool inside the pocket, and every point
    // of the pocket that a tool centred inside it could reach is swept.
    void CheckClearing(const OP_INFO &record, const QList<PathShape *> &pocket, float radius,
                       float finalZ)
    {
        QList<CutSegment> cuts;
        for (const CutSegment &s : CuttingSegments(record)) {
            if (s.z == finalZ)
                cuts.append(s);
        }
        ASSERT_FALSE(cuts.isEmpty());
        for (const CutSegment &s : std::as_const(cuts)) {
            for (const Point2 &p : { s.a, s.b }) {
                ASSERT_TRUE(InsideAll(p, pocket)) << p.x << "," << p.y;
                ASSERT_GE(BoundaryDistance(p, pocket), radius - 0.02) << p.x << "," << p.y;
            }
        }
        // Where a tool centred inside the pocket can reach.
        Offsetter offsetter;
        offsetter.offset = -radius;
        for (PathShape *path : pocket)
            offsetter.shapes.append(path);
        ASSERT_TRUE(offsetter.Compute(false, false, nullptr));
        QList<Shape *> centreShapes;
        offsetter.TransferResultsTo(centreShapes);
        QList<PathShape *> centre;
        for (Shape *shape : std::as_const(centreShapes))
            centre.append(static_cast<PathShape *>(shape));
        Rect2 bounds = *pocket.first()->GetBounds();
        int checked = 0;
        int missed = 0;
        for (float y = bounds.y + 0.1f; y < bounds.y + bounds.h; y += 0.25f) {
            for (float x = bounds.x + 0.1f; x < bounds.x + bounds.w; x += 0.25f) {
                const Point2 p(x, y);
                if (!InsideAll(p, pocket))
                    continue;
                const bool reachable
                    = InsideAll(p, centre) || BoundaryDistance(p, centre) <= radius - 0.05;
                if (!reachable)
                    continue;
                ++checked;
                bool covered = false;
                for (const CutSegment &s : std::as_const(cuts)) {
                    if (SegmentDistance(p, s.a, s.b) <= radius + 0.01) {
                        covered = true;
                        break;
                    }
                }
                if (!covered && ++missed < 5)
                    ADD_FAILURE() << "not swept: " << x << "," << y;
            }
        }
        EXPECT_EQ(missed, 0);
        EXPECT_GT(checked, 1000);
        qDeleteAll(centreShapes);
    }
};

TEST_F(PocketOpTest, UnsupportedEntryTypesAreRefused)
{
    auto *op = pocketOp<Cut_Pocket>({ add(Rect(0, 0, 30, 30)) });
    op->cutEntryType = 2;
    generate();
    EXPECT_EQ(op->warnings,
              QStringList { QStringLiteral("has an unsupported entry type and will be skipped") });
    EXPECT_TRUE(recordOf(op)->paths.isEmpty());
    // Generating again does not repeat the warning.
    op->Uncache();
    generate();
    EXPECT_EQ(op->warnings.size(), 1);

    // Helical entry belongs to trochoidal clearing, which this build lacks.
    op->cutEntryType = 3;
    op->useTrochoidal = true;
    op->warnings.clear();
    op->Uncache();
    generate();
    ASSERT_EQ(op->warnings.size(), 1);
    EXPECT_TRUE(op->warnings.first().contains(QStringLiteral("can't be generated")));
}

TEST_F(PocketOpTest, AreasTooSmallForTheToolAreCountedAndTheRestCut)
{
    QList<Shape *> shapes;
    for (int i = 0; i < 5; ++i) {
        const float width = i < 2 ? 4.0f : 20.0f; // narrower than the 6 mm tool
        shapes.append(add(Rect(40.0f * i, 0, width, 20)));
    }
    auto *op = pocketOp<Cut_Pocket>(shapes);
    generate();
    ASSERT_EQ(op->warnings.size(), 1);
    EXPECT_TRUE(op->warnings.first().startsWith(
        QStringLiteral("has no toolpath created for 2 of the assigned shapes<br/>")));
    // The three wide areas are cut: cutting points in each.
    QSet<int> cutAreas;
    for (const CutSegment &s : CuttingSegments(*recordOf(op)))
        cutAreas.insert(int(std::floor(s.a.x / 40.0f)));
    EXPECT_EQ(cutAreas, QSet<int>({ 2, 3, 4 }));
}

TEST_F(PocketOpTest, OffsetClearingCutsEveryLevelAndCoversThePocket)
{
    PathShape *outer = add(Rect(0, 0, 40, 30));
    PathShape *island = add(Polygon({ Point2(14, 10), Point2(22, 10), Point2(22, 18) }));
    auto *op = pocketOp<Cut_Pocket>({ outer, island });
    generate();
    EXPECT_TRUE(op->warnings.isEmpty()) << op->warnings.join(u'|').toStdString();
    const auto record = recordOf(op);
    EXPECT_EQ(Levels(*record), QList<float>({ -2.0f, -4.0f, -5.0f }));
    CheckClearing(*record, { outer, island }, 3.0f, -5.0f);
    // Nothing goes below the final depth; the job ends at the safe height.
    const QList<VERT> moves = Moves(*record);
    for (const VERT &v : moves)
        EXPECT_GE(Toolpath::Z(v), -5.0f);
    EXPECT_EQ(Toolpath::Z(moves.last()), setup.safeHeightZ);
}

TEST_F(PocketOpTest, RasterClearingWithOutlineCoversThePocket)
{
    PathShape *outer = add(Rect(0, 0, 40, 30));
    PathShape *island = add(Rect(15, 10, 6, 6));
    auto *op = pocketOp<Cut_Pocket>({ outer, island });
    op->pocketMethod = CutPocketMethod_Raster;
    op->outlinePass = 2;
    op->rasterAngle = 30.0f;
    generate();
    EXPECT_TRUE(op->warnings.isEmpty()) << op->warnings.join(u'|').toStdString();
    const auto record = recordOf(op);
    EXPECT_EQ(Levels(*record), QList<float>({ -2.0f, -4.0f, -5.0f }));
    CheckClearing(*record, { outer, island }, 3.0f, -5.0f);
}

TEST_F(PocketOpTest, RasterOutlineComesBeforeOrAfterAsSet)
{
    for (int pass : { 0, 1, 2 }) {
        SCOPED_TRACE(pass);
        ENG.operations->Reset();
        auto *op = pocketOp<Cut_Pocket>({ add(Rect(0, 0, 30, 20)) });
        op->pocketMethod = CutPocketMethod_Raster;
        op->outlinePass = pass;
        op->finalDepth = 2.0f;
        generate();
        // The outline runs along the tool-centre boundary x = 3 .. 27,
        // y = 3 .. 17; raster lines run along y.
        const QList<CutSegment> cuts = CuttingSegments(*recordOf(op));
        ASSERT_FALSE(cuts.isEmpty());
        auto onOutline = [](const CutSegment &s) {
            const bool vertical = std::fabs(s.a.x - s.b.x) < 1e-3f
                && (std::fabs(s.a.x - 3.0f) < 1e-3f || std::fabs(s.a.x - 27.0f) < 1e-3f);
            return vertical && std::fabs(s.a.y - s.b.y) > 5.0f;
        };
        qsizetype firstOutline = -1;
        qsizetype lastOutline = -1;
        for (qsizetype i = 0; i < cuts.size(); ++i) {
            if (onOutline(cuts.at(i))) {
                if (firstOutline < 0)
                    firstOutline = i;
                lastOutline = i;
            }
        }
        if (pass == 0) {
            EXPECT_EQ(firstOutline, -1);
        } else if (pass == 1) {
            ASSERT_GE(firstOutline, 0);
            EXPECT_LT(lastOutline, 8);
        } else {
            ASSERT_GE(firstOutline, 0);
            EXPECT_GT(firstOutline, cuts.size() - 8);
        }
    }
}

TEST_F(PocketOpTest, DepthOrders)
{
    PathShape *a = add(Rect(0, 0, 20, 20));
    PathShape *b = add(Rect(50, 0, 20, 20));
    for (int order : { CutBuilder::AreaByArea, CutBuilder::DepthByDepth }) {
        SCOPED_TRACE(order);
        ENG.operations->Reset();
        auto *op = pocketOp<Cut_Pocket>({ a, b });
        op->depthOrder = order;
        generate();
        // The sequence of (area, level) as the cuts come.
        QList<QPair<int, float>> visits;
        for (const CutSegment &s : CuttingSegments(*recordOf(op))) {
            const QPair<int, float> visit(s.a.x < 35.0f ? 0 : 1, s.z);
            if (visits.isEmpty() || visits.last() != visit)
                visits.append(visit);
        }
        const QList<QPair<int, float>> expected = order == CutBuilder::AreaByArea
            ? QList<QPair<int, float>> { { 0, -2.0f }, { 0, -4.0f }, { 0, -5.0f },
                                         { 1, -2.0f }, { 1, -4.0f }, { 1, -5.0f } }
            : QList<QPair<int, float>> { { 0, -2.0f }, { 1, -2.0f }, { 1, -4.0f },
                                         { 0, -4.0f }, { 0, -5.0f }, { 1, -5.0f } };
        EXPECT_EQ(visits, expected);
    }
}

TEST_F(PocketOpTest, SurfacingGoesOutlineInwardAndWarnsAtFullDepth)
{
    PathShape *square = add(Rect(0, 0, 30, 30));
    auto *surface = pocketOp<Cut_Surfacing>({ square });
    surface->finalDepth = setup.maxDepth;
    surface->passDepth = setup.maxDepth / 2.0f;
    generate();
    ASSERT_EQ(surface->warnings.size(), 1);
    EXPECT_TRUE(surface->warnings.first().startsWith(
        QStringLiteral("is full-depth, and runs the profile pass first.<br>")));
    // The first cut runs on the outline itself (tool centre on the shape).
    const QList<CutSegment> cuts = CuttingSegments(*recordOf(surface));
    ASSERT_FALSE(cuts.isEmpty());
    EXPECT_NEAR(std::min(std::fabs(cuts.first().a.x - 0.0f), std::fabs(cuts.first().a.x - 30.0f))
                    * std::min(std::fabs(cuts.first().a.y), std::fabs(cuts.first().a.y - 30.0f)),
                0.0f, 1e-3f);

    ENG.operations->Reset();
    auto *pocket = pocketOp<Cut_Pocket>({ square });
    pocket->finalDepth = setup.maxDepth;
    generate();
    EXPECT_TRUE(pocket->warnings.isEmpty());
    // A pocket ends on its outline.
    const QList<CutSegment> pocketCuts = CuttingSegments(*recordOf(pocket));
    const Point2 end = pocketCuts.last().b;
    EXPECT_TRUE(std::fabs(end.x - 3.0f) < 1e-3f || std::fabs(end.x - 27.0f) < 1e-3f
                || std::fabs(end.y - 3.0f) < 1e-3f || std::fabs(end.y - 27.0f) < 1e-3f);
}

TEST_F(PocketOpTest, FaceGrowsByItsClearance)
{
    auto *face = pocketOp<Cut_Face>({ add(Rect(0, 0, 30, 20)) });
    face->faceClearancePcnt = 50.0f;
    face->pocketMethod = CutPocketMethod_Raster;
    face->outlinePass = 2;
    generate();
    Rect2 bounds;
    bool first = true;
    for (const CutSegment &s : CuttingSegments(*recordOf(face))) {
        for (const Point2 &p : { s.a, s.b }) {
            if (first)
                bounds = Rect2(p);
            bounds.Include(p);
            first = false;
        }
    }
    // The tool centre reaches 4.5 mm past every side.
    EXPECT_NEAR(bounds.x, -4.5f, 0.02f);
    EXPECT_NEAR(bounds.y, -4.5f, 0.02f);
    EXPECT_NEAR(bounds.x + bounds.w, 34.5f, 0.02f);
    EXPECT_NEAR(bounds.y + bounds.h, 24.5f, 0.02f);
}

TEST_F(PocketOpTest, RestPocketCutsOnlyTheCornersTheLargerToolLeft)
{
    PathShape *square = add(Rect(0, 0, 20, 20));
    auto *pocket = pocketOp<Cut_Pocket>({ square });
    auto *rest = pocketOp<Cut_RestPocket>({ square });
    rest->tool.diameterMm = 2.0f;
    rest->stepOver = 0.8f;
    pocket->AppendLinked(rest);
    for (int method : { CutPocketMethod_Offset, CutPocketMethod_Raster }) {
        SCOPED_TRACE(method);
        rest->pocketMethod = method;
        rest->outlinePass = 0;
        rest->Uncache();
        generate();
        EXPECT_TRUE(rest->warnings.isEmpty()) << rest->warnings.join(u'|').toStdString();
        const QList<CutSegment> cuts = CuttingSegments(*recordOf(rest));
        ASSERT_FALSE(cuts.isEmpty());
        // Every cut lies in a corner: the corner rest (under 3 mm from the
        // corner) grown by the 2 mm tool, with the tool centre 1 mm inside.
        QSet<int> corners;
        for (const CutSegment &s : cuts) {
            for (const Point2 &p : { s.a, s.b }) {
                const float dx = std::min(p.x, 20.0f - p.x);
                const float dy = std::min(p.y, 20.0f - p.y);
                ASSERT_LT(std::max(dx, dy), 5.0f) << p.x << "," << p.y;
                corners.insert((p.x > 10.0f ? 1 : 0) + (p.y > 10.0f ? 2 : 0));
            }
        }
        EXPECT_EQ(corners.size(), 4);
    }
}

TEST_F(PocketOpTest, RestPocketWithoutRestAreasOrWithFailingAreas)
{
    // A pocket the clearing tool fully reaches leaves no rest.
    auto *rest = pocketOp<Cut_RestPocket>({ addCircle(0, 0, 10) });
    rest->clearDiameter = 6.0f;
    rest->tool.diameterMm = 2.0f;
    generate();
    EXPECT_TRUE(rest->warnings.isEmpty());
    EXPECT_TRUE(recordOf(rest)->paths.isEmpty());
}

TEST_F(PocketOpTest, FemalePocketClearsTheInlayOutline)
{
    auto *female = pocketOp<Cut_FemalePocket>({ add(Rect(0, 0, 30, 20)) });
    female->allowance = 0.5f;
    auto *tiny = pocketOp<Cut_FemalePocket>({ add(Rect(100, 0, 4, 4)) });
    generate();
    EXPECT_TRUE(female->warnings.isEmpty()) << female->warnings.join(u'|').toStdString();
    // The cleared outline is the shape grown by the allowance: the tool
    // centre runs 3 - 0.5 inside the drawn edges.
    float minX = 1e9f;
    for (const CutSegment &s : CuttingSegments(*recordOf(female)))
        minX = std::min({ minX, s.a.x, s.b.x });
    EXPECT_NEAR(minX, 2.5f, 0.02f);
    EXPECT_EQ(tiny->warnings,
              QStringList { QStringLiteral("is too small to inlay with the selected tool") });
    EXPECT_TRUE(recordOf(tiny)->paths.isEmpty());
}

} // namespace

namespace {

TEST_F(PocketOpTest, TooManyLevelsStopTheJob)
{
    auto *op = pocketOp<Cut_Pocket>({ add(Rect(0, 0, 30, 30)) });
    op->passDepth = 0.0001f; // 50000 levels
    generate();
    EXPECT_EQ(op->errors,
              QStringList { QStringLiteral("Has a Pass Depth too small for its depth range") });
    EXPECT_TRUE(builder->aborted);
    EXPECT_TRUE(recordOf(op)->paths.isEmpty());
}

} // namespace
