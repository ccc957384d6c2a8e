#include "PathShapeTestUtil.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

// The connected runs of a path as (start, end) positions, in primitive order.
QList<std::pair<Point2, Point2>> tabsRuns(const PathShape &path)
{
    QList<std::pair<Point2, Point2>> runs;
    for (qsizetype i = 0; i < path.prims.size(); ++i) {
        const Point2 a = path.verts[path.prims[i].p0].Pos();
        const Point2 b = path.verts[path.prims[i].p1].Pos();
        if (i > 0 && path.prims[i].p0 == path.prims[i - 1].p1)
            runs.last().second = b;
        else
            runs.append({ a, b });
    }
    return runs;
}

void tabsExpectOffsets(const QList<float> &actual, const QList<float> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "offset " << i;
}

// Owns the pieces genTabs hands out.
struct TabsPieces {
    QList<PathShape *> pieces;
    ~TabsPieces() { qDeleteAll(pieces); }
};

} // namespace

TEST(PathShapeTabsTest, TabOffsets)
{
    auto square = Square(0, 0, 10);
    square->SetTabs({ Point2(5, 0), Point2(10, 5), Point2(5, 10), Point2(0, 5) }, true);
    tabsExpectOffsets(square->genTabOffsets(1.0f), { 5, 10, 10, 10 });

    // Two tabs on one primitive come out in order along it; a tab far from
    // the path is left out.
    auto line = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    line->SetTabs({ Point2(7, 0), Point2(5, 30), Point2(3, 0) }, false);
    tabsExpectOffsets(line->genTabOffsets(1.0f), { 3, 4 });

    auto bare = Square(0, 0, 10);
    bare->SetTabs({}, true);
    EXPECT_TRUE(bare->genTabOffsets(1.0f).isEmpty());
}

TEST(PathShapeTabsTest, PerforationDashes)
{
    struct Case {
        const char *name;
        float length, cut, gap, first;
        QList<std::pair<float, float>> dashes;
    };
    const Case cases[] = {
        { "line of 10", 10, 2, 1, 0, { { 0, 2 }, { 3, 5 }, { 6, 8 }, { 9, 10 } } },
        { "short first dash",
          10,
          2,
          1,
          0.5f,
          { { 0, 0.5f }, { 1.5f, 3.5f }, { 4.5f, 6.5f }, { 7.5f, 9.5f } } },
        { "shorter than a dash and a gap", 2.5f, 2, 1, 0, { { 1, 2.5f } } },
        { "shorter than two gaps", 1.5f, 2, 1, 0, { { 0, 1.5f } } },
        { "no gaps", 5, 2, 0, 0, { { 0, 5 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto line = Polyline({ Point2(0, 0), Point2(c.length, 0) }, false);
        std::unique_ptr<PathShape> dashed(line->GeneratePerforation(c.cut, c.gap, c.first));
        const auto runs = tabsRuns(*dashed);
        ASSERT_EQ(runs.size(), c.dashes.size());
        for (qsizetype i = 0; i < runs.size(); ++i) {
            EXPECT_NEAR(runs[i].first.x, c.dashes[i].first, 1e-5);
            EXPECT_NEAR(runs[i].second.x, c.dashes[i].second, 1e-5);
        }
        EXPECT_EQ(line->prims.size(), 1); // the source is unchanged
    }
}

TEST(PathShapeTabsTest, PerforationAcrossCornersAndBadInput)
{
    auto corner = Polyline({ Point2(0, 0), Point2(3, 0), Point2(3, 3) }, false);
    std::unique_ptr<PathShape> dashed(corner->GeneratePerforation(4, 1, 0));
    // The first dash runs round the corner as one two-line polyline.
    ASSERT_GE(dashed->prims.size(), 2);
    EXPECT_EQ(dashed->prims[1].p0, dashed->prims[0].p1);
    EXPECT_EQ(dashed->verts[dashed->prims[0].p1].Pos(), Point2(3, 0));
    EXPECT_EQ(dashed->verts[dashed->prims[1].p1].Pos(), Point2(3, 1));
    EXPECT_NEAR(dashed->Length(), 5.0, 1e-5);

    // Dashes that cannot be laid leave the path whole rather than lose it.
    const std::pair<float, float> bad[] = {
        { 0.0f, 1.0f }, { -1.0f, 1.0f }, { std::nanf(""), 1.0f }, { 2.0f, -1.0f }, { 1e-9f, 1e-9f }
    }; // billions of dashes
    for (const auto &[cut, gap] : bad) {
        SCOPED_TRACE(testing::Message() << cut << " on, " << gap << " off");
        std::unique_ptr<PathShape> whole(corner->GeneratePerforation(cut, gap, 0));
        EXPECT_NEAR(whole->Length(), 6.0, 1e-5);
    }

    PathShape empty;
    std::unique_ptr<PathShape> none(empty.GeneratePerforation(2, 1, 0));
    EXPECT_TRUE(none->prims.isEmpty());
}

TEST(PathShapeTabsTest, PerforationOfAMovedPathStaysInPlace)
{
    auto line = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    line->SetXForm(Matrix2(Point2(100, 0)));
    std::unique_ptr<PathShape> dashed(line->GeneratePerforation(2, 1, 0));
    EXPECT_TRUE(dashed->XForm.IsIdentity());
    EXPECT_EQ(*dashed->GetBounds(), Rect2(Point2(100, 0), Point2(110, 0)));
}

TEST(PathShapeTabsTest, TabPiecesAreCentredOnTheirTabs)
{
    auto square = Square(0, 0, 40); // perimeter 160
    square->SetTabs({ Point2(10, 0), Point2(40, 20), Point2(20, 40) }, true);
    TabsPieces out;
    out.pieces = square->genTabs(4, 0, 0);
    ASSERT_EQ(out.pieces.size(), 7);
    // Tabs at 10, 60 and 100 along the outline.
    const double cutLengths[] = { 8, 46, 36, 58 };
    for (qsizetype i = 0; i < out.pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const bool tab = i % 2 == 1;
        EXPECT_EQ(out.pieces[i]->tabPiece, tab);
        EXPECT_EQ(out.pieces[i]->prims.isEmpty(), tab);
        if (!tab) {
            EXPECT_NEAR(out.pieces[i]->Length(), cutLengths[i / 2], 1e-4);
        }
    }
    // Each opening is centred on its tab: no drift from one tab to the next.
    const Point2 tabs[] = { Point2(10, 0), Point2(40, 20), Point2(20, 40) };
    for (int k = 0; k < 3; ++k) {
        const PathShape *before = out.pieces[2 * k];
        const PathShape *after = out.pieces[2 * k + 2];
        const Point2 end = before->verts[before->prims.last().p1].Pos();
        const Point2 start = after->verts[after->prims.first().p0].Pos();
        EXPECT_NEAR((end.x + start.x) / 2, tabs[k].x, 1e-4);
        EXPECT_NEAR((end.y + start.y) / 2, tabs[k].y, 1e-4);
        EXPECT_NEAR((end - start).Length(), 4.0, 1e-4);
    }
    // The stretch after the last tab reaches the path's end.
    const PathShape *last = out.pieces.last();
    EXPECT_EQ(last->verts[last->prims.last().p1].Pos(), Point2(0, 0));
}

TEST(PathShapeTabsTest, GenerateTabsOpensThePathAtEveryTab)
{
    struct Case {
        const char *name;
        QList<Point2> tabs;
        double length;
        int pieces;
    };
    const Case cases[] = {
        { "three tabs", { Point2(10, 0), Point2(40, 20), Point2(20, 40) }, 148, 7 },
        { "one tab", { Point2(10, 0) }, 156, 3 },
        { "tab across the start", { Point2(1, 0) }, 156, 3 },
        { "overlapping tabs", { Point2(10, 0), Point2(12, 0) }, 154, 3 },
        { "no tab", {}, 160, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto square = Square(0, 0, 40);
        square->SetTabs(c.tabs, true);
        TabsPieces out;
        out.pieces = square->genTabs(4, 0, 0);
        EXPECT_EQ(out.pieces.size(), c.pieces);
        std::unique_ptr<PathShape> opened(square->GenerateTabs(4, 0, 0));
        EXPECT_NEAR(opened->Length(), c.length, 1e-3);
        for (const Point2 &tab : c.tabs)
            EXPECT_FALSE(opened->PathCrosses(tab, 0.5f, nullptr, true));
        EXPECT_TRUE(opened->PathCrosses(Point2(30, 0), 0.5f, nullptr, true));
    }
}

TEST(PathShapeTabsTest, TabAtTheStartOfAnOpenPath)
{
    auto line = Polyline({ Point2(0, 0), Point2(20, 0) }, false);
    line->SetTabs({ Point2(1, 0) }, true);
    TabsPieces out;
    out.pieces = line->genTabs(4, 0, 0);
    ASSERT_EQ(out.pieces.size(), 2);
    EXPECT_TRUE(out.pieces[0]->tabPiece);
    EXPECT_NEAR(out.pieces[1]->Length(), 17.0, 1e-5);
}

TEST(PathShapeTabsTest, PerforatedTabs)
{
    auto square = Square(0, 0, 40);
    square->SetTabs({ Point2(10, 0) }, true);
    std::unique_ptr<PathShape> result(square->GenerateTabsWithPerf(4, 0, 0, 2, 1, 0));
    // Stretches of 8 and 148, each dashed 2 on, 1 off from its start.
    EXPECT_NEAR(result->Length(), 6.0 + 99.0, 1e-3);
    EXPECT_FALSE(result->PathCrosses(Point2(10, 0), 0.5f, nullptr, true));
}

TEST(PathShapeTabsTest, LeadsAreAddedAtTheEnds)
{
    auto line = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    line->AddLeads(true, false, 5, 0, LEAD_LINE);
    ASSERT_EQ(line->prims.size(), 2);
    EXPECT_EQ(line->verts[line->prims[0].p0].Pos(), Point2(-5, 0));
    EXPECT_EQ(line->prims[0].p1, 0);

    auto nearlyStraight = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    nearlyStraight->AddLeads(true, true, 5, 0.05f, LEAD_ARC);
    ASSERT_EQ(nearlyStraight->prims.size(), 3);
    const Point2 in = nearlyStraight->verts[nearlyStraight->prims.first().p0].Pos();
    const Point2 out = nearlyStraight->verts[nearlyStraight->prims.last().p1].Pos();
    EXPECT_TRUE(in.EpsilonCompare(Point2(-5, 0), 0.01f)) << in.x << "," << in.y;
    EXPECT_TRUE(out.EpsilonCompare(Point2(15, 0), 0.01f)) << out.x << "," << out.y;

    // A moved path keeps its leads in its own coordinates.
    auto moved = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    moved->SetXForm(Matrix2(Point2(100, 0)));
    moved->AddLeads(false, true, 5, 0, LEAD_LINE);
    EXPECT_EQ(moved->verts[moved->prims.last().p1].Pos(), Point2(15, 0));
}

TEST(PathShapeTabsTest, LeadsTurnAwayFromTheInside)
{
    for (const LEAD_STYLE style : { LEAD_LINE, LEAD_ARC }) {
        for (const bool clockwise : { true, false }) {
            SCOPED_TRACE(std::string(style == LEAD_ARC ? "arc" : "line")
                         + (clockwise ? " clockwise" : " counter-clockwise"));
            auto square = Square(0, 0, 10, !clockwise);
            auto reference = Square(0, 0, 10, !clockwise);
            const int primsBefore = int(square->prims.size());
            square->AddLeads(true, true, 5, 45, style);
            const int added = int(square->prims.size()) - primsBefore;
            ASSERT_GE(added, 2);
            // Every new vertex lies outside the square.
            for (qsizetype v = 4; v < square->verts.size(); ++v) {
                bool onEdge = false;
                EXPECT_FALSE(reference->Contains(square->verts[v].Pos(), &onEdge));
            }
            // Each lead is 5 long (an arc's chords a little less): the lead-in
            // runs into vertex 0, the lead-out leaves the old last primitive.
            double leadIn = 0.0;
            int leadInCount = 0;
            while (leadInCount < square->prims.size()) {
                leadIn += square->PrimLength(leadInCount);
                if (square->prims[leadInCount++].p1 == 0)
                    break;
            }
            double leadOut = 0.0;
            for (int i = leadInCount + primsBefore; i < square->prims.size(); ++i)
                leadOut += square->PrimLength(i);
            EXPECT_NEAR(leadIn, 5.0, style == LEAD_ARC ? 0.05 : 1e-5);
            EXPECT_NEAR(leadOut, 5.0, style == LEAD_ARC ? 0.05 : 1e-5);
        }
    }
}

// Many pieces appended at once (a bar code's modules) keep their own
// numbering shifted past what came before; missing pieces are skipped.
TEST(PathShapeTabsTest, AppendingManyPiecesRenumbersEach)
{
    QList<PathShape *> pieces;
    for (int i = 0; i < 500; ++i) {
        auto *square = new PathShape;
        const float x = float(2 * i);
        for (const VERT &v : { VERT(x, 0), VERT(x + 1, 0), VERT(x + 1, 1), VERT(x, 1) })
            square->verts.append(v);
        for (int k = 0; k < 4; ++k)
            square->prims.append(PRIM(PRIM_LINE, k, (k + 1) % 4));
        pieces.append(square);
        if (i == 250)
            pieces.append(nullptr);
    }
    PathShape whole;
    whole.verts.append(VERT(-5, -5));
    whole.verts.append(VERT(-4, -5));
    whole.prims.append(PRIM(PRIM_LINE, 0, 1));
    whole.Append(pieces);

    ASSERT_EQ(whole.verts.size(), 2 + 4 * 500);
    ASSERT_EQ(whole.prims.size(), 1 + 4 * 500);
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        const PRIM &closing = whole.prims[1 + 4 * i + 3];
        EXPECT_EQ(closing.p0, 2 + 4 * i + 3);
        EXPECT_EQ(closing.p1, 2 + 4 * i);
        EXPECT_FLOAT_EQ(whole.verts[closing.p1].vx, float(2 * i));
    }
    const Rect2 box = *whole.GetBounds();
    EXPECT_FLOAT_EQ(box.x, -5.0f);
    EXPECT_FLOAT_EQ(box.x + box.w, 999.0f);
    qDeleteAll(pieces);
}
