#include "shapes/ArrayShape.h"

#include "GeometryOracle.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/TextShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Two sources, a 10 × 10 square at (0, 0) and a 4 × 4 one at (12, 0), so the
// union is 16 × 10; the live preferences give the mirror flags.
class ArrayShapeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedPrefs = ENG.prefs;
        ENG.prefs = &m_prefs;
        m_first.reset(PolygonKit::Rect(0, 0, 10, 10));
        m_second.reset(PolygonKit::Rect(12, 0, 4, 4));
    }
    void TearDown() override
    {
        m_array.reset();
        ENG.prefs = m_savedPrefs;
    }

    // A 3 × 2 array over both sources, gap 5: steps of 21 and 15.
    ArrayShape *makeGrid()
    {
        m_array = std::make_unique<ArrayShape>();
        m_array->layout.numCols = 3;
        m_array->layout.numRows = 2;
        m_array->AddShapes({ m_first.get(), m_second.get() });
        return m_array.get();
    }

    static std::vector<Point2> minCorners(const QList<Shape *> &shapes)
    {
        std::vector<Point2> corners;
        for (Shape *shape : shapes)
            corners.push_back(shape->GetBounds()->GetMin());
        return corners;
    }

    Preferences m_prefs;
    Preferences *m_savedPrefs = nullptr;
    std::unique_ptr<PathShape> m_first;
    std::unique_ptr<PathShape> m_second;
    std::unique_ptr<ArrayShape> m_array;
};

TEST_F(ArrayShapeTest, EmptyArray)
{
    ArrayShape array;
    array.bounds = Rect2(Point2(3, 3), Point2(5, 5));
    array.ComputeBounds();
    EXPECT_EQ(array.bounds, Rect2(Point2(0, 0)));
    EXPECT_TRUE(array.VirtualShapeTranslations().isEmpty());
    EXPECT_TRUE(array.BakeArray().isEmpty());
    EXPECT_TRUE(array.IsClosed());
    EXPECT_FALSE(array.ContainsEnabledCuts());
    EXPECT_TRUE(array.IsHidden());
    EXPECT_EQ(array.GetPath(), nullptr);
    EXPECT_EQ(array.GetType(), ShapeType::VirtualArray);
    EXPECT_EQ(array.GetTypeAsString(), QStringLiteral("VirtualArray"));
}

TEST_F(ArrayShapeTest, OneCellHasNoCopies)
{
    m_array = std::make_unique<ArrayShape>();
    m_array->AddShapes({ m_first.get(), m_second.get() });
    EXPECT_EQ(m_first->array, m_array.get());
    EXPECT_TRUE(m_array->VirtualShapeTranslations().isEmpty());
    EXPECT_TRUE(m_array->BakeArray().isEmpty());
    m_array->ComputeBounds();
    EXPECT_EQ(m_array->bounds, Rect2(Point2(0, 0), Point2(16, 10)));
}

// The 3 × 2 grid bakes 5 cells × 2 members, cell by cell, row by row, each
// copy placed by its cell; the bounds cover every cell.
TEST_F(ArrayShapeTest, ThreeByTwoBakesTenCopiesInPlace)
{
    ArrayShape *array = makeGrid();
    const QList<QList<Matrix2>> cells = array->VirtualShapeTranslations();
    ASSERT_EQ(cells.size(), 2);
    ASSERT_EQ(cells[0].size(), 3);
    ASSERT_EQ(cells[1].size(), 3);
    EXPECT_TRUE(cells[0][0].IsIdentity());

    const int before = g_ShapeCount;
    std::vector<std::unique_ptr<Shape>> copies = array->BakeArray2();
    ASSERT_EQ(copies.size(), 10u);
    EXPECT_EQ(g_ShapeCount, before + 10);
    const Point2 cellOffsets[5]
        = { Point2(21, 0), Point2(42, 0), Point2(0, 15), Point2(21, 15), Point2(42, 15) };
    for (int cell = 0; cell < 5; ++cell) {
        for (int member = 0; member < 2; ++member) {
            Shape *copy = copies[size_t(cell * 2 + member)].get();
            const Point2 expected
                = (member == 0 ? Point2(0, 0) : Point2(12, 0)) + cellOffsets[cell];
            EXPECT_TRUE(copy->GetBounds()->GetMin().EpsilonCompare(expected, 1e-4f))
                << "cell " << cell << " member " << member;
            EXPECT_EQ(copy->array, nullptr);
            EXPECT_EQ(copy->parent, nullptr);
        }
    }
    // Handed over: the layout keeps none of them.
    EXPECT_TRUE(array->layout.copies.isEmpty());
    copies.clear();
    EXPECT_EQ(g_ShapeCount, before);

    array->ComputeBounds();
    EXPECT_EQ(array->bounds, Rect2(Point2(0, 0), Point2(58, 25)));
}

// Switching the workspace X mirroring between rebuilds flips the column
// direction once, and the baked copies stay where they were.
TEST_F(ArrayShapeTest, MirroringKeepsCopiesInPlace)
{
    ArrayShape *array = makeGrid();
    QList<Shape *> before = array->BakeArray();
    const std::vector<Point2> placed = minCorners(before);
    qDeleteAll(before);

    m_prefs.MirrorX = true;
    array->MarkShapeDirty();
    array->RebuildArray(false);
    EXPECT_TRUE(array->layout.colReverseDir);
    EXPECT_TRUE(array->mirrorSnapshot[0]);
    QList<Shape *> mirrored = array->BakeArray();
    EXPECT_TRUE(array->layout.colReverseDir); // toggled once, not at every rebuild
    const std::vector<Point2> mirroredPlaced = minCorners(mirrored);
    qDeleteAll(mirrored);
    ASSERT_EQ(mirroredPlaced.size(), placed.size());
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_TRUE(mirroredPlaced[i].EpsilonCompare(placed[i], 1e-4f)) << i;

    m_prefs.MirrorX = false;
    array->RebuildArray(true);
    EXPECT_FALSE(array->layout.colReverseDir);
    EXPECT_FALSE(array->mirrorSnapshot[0]);
}

TEST_F(ArrayShapeTest, AssociatedOnlyMembersAreBoundedButNotRepeated)
{
    std::unique_ptr<PathShape> guide(PolygonKit::Rect(-10, -10, 2, 2));
    ArrayShape *array = makeGrid();
    array->AddShape(guide.get(), true, true);
    EXPECT_TRUE(guide->HasFlag(ShapeFlag::arrayMark));
    QList<Shape *> copies = array->BakeArray();
    EXPECT_EQ(copies.size(), 10);
    qDeleteAll(copies);
    array->ComputeBounds();
    EXPECT_EQ(array->bounds.GetMin(), Point2(-10, -10));

    // Added again as a repeated member, it stays in place and is repeated.
    const qsizetype position = array->sources.indexOf(guide.get());
    array->AddShape(guide.get(), true, false);
    EXPECT_FALSE(guide->HasFlag(ShapeFlag::arrayMark));
    EXPECT_EQ(array->sources.indexOf(guide.get()), position);
    copies = array->BakeArray();
    EXPECT_EQ(copies.size(), 15);
    qDeleteAll(copies);
    array->RemoveShape(guide.get(), true);
}

// A text set on a path brings the path along, held right after the text but
// not repeated, until it is added as a member of its own.
TEST_F(ArrayShapeTest, TextOnAPathBringsItsPath)
{
    TextShape text;
    text.pathShape = m_second.get();
    text.SetFlags(ShapeFlag::usesOther);
    ArrayShape array;
    array.AddShapes({ m_first.get(), &text });
    ASSERT_EQ(array.sources, (QList<Shape *> { m_first.get(), &text, m_second.get() }));
    EXPECT_TRUE(m_second->HasFlag(ShapeFlag::arrayMark));
    EXPECT_EQ(m_second->array, &array);
    array.AddShape(m_second.get(), true, false);
    EXPECT_FALSE(m_second->HasFlag(ShapeFlag::arrayMark));
    EXPECT_EQ(array.sources.indexOf(m_second.get()), 2);
    array.DisassociateShapes();
    text.pathShape = nullptr;
    text.ClearFlags(ShapeFlag::usesOther);
}

TEST_F(ArrayShapeTest, MembershipEdits)
{
    ArrayShape *array = makeGrid();
    std::unique_ptr<PathShape> outsider(PolygonKit::Rect(0, 0, 1, 1));
    array->rebuildNeeded = false;
    EXPECT_TRUE(array->RemoveShape(outsider.get(), true)); // members remain
    EXPECT_FALSE(array->rebuildNeeded); // nothing was marked

    std::unique_ptr<PathShape> replacement(PolygonKit::Rect(0, 0, 2, 2));
    EXPECT_TRUE(array->ExchangeShape(m_first.get(), replacement.get(), true));
    EXPECT_EQ(array->sources.indexOf(replacement.get()), 0);
    EXPECT_EQ(m_first->array, nullptr);
    EXPECT_EQ(replacement->array, array);
    EXPECT_TRUE(array->rebuildNeeded);
    EXPECT_FALSE(array->ExchangeShape(outsider.get(), m_first.get(), true));

    EXPECT_TRUE(array->HasChildShape(replacement.get()));
    EXPECT_FALSE(array->HasChildShape(m_first.get()));
    EXPECT_EQ(array->GetChildCount(), 2);

    array->DisassociateShapes();
    EXPECT_EQ(replacement->array, nullptr);
    EXPECT_EQ(array->sources.size(), 2);
    EXPECT_TRUE(array->RemoveShape(replacement.get(), false));
    EXPECT_FALSE(array->RemoveShape(m_second.get(), false));
}

TEST_F(ArrayShapeTest, GroupMembersCountTheirChildren)
{
    auto *group = new GroupShape;
    PathShape *inner = PolygonKit::Rect(0, 0, 1, 1);
    group->AddShape(inner, false);
    group->AddShape(PolygonKit::Rect(2, 0, 1, 1), false);
    std::unique_ptr<GroupShape> owner(group);
    ArrayShape array;
    array.AddShapes({ group, m_second.get() });
    EXPECT_TRUE(array.HasChildShape(inner));
    EXPECT_EQ(array.GetChildCount(), 4);
    EXPECT_EQ(array.GetAllChildren().size(), 3);
    QSet<CutSetting *> layers;
    array.GetIncludedLayers(layers);
    EXPECT_EQ(layers, QSet<CutSetting *>({ nullptr }));
    array.DisassociateShapes();
}

TEST_F(ArrayShapeTest, ClosednessIsCachedUntilAMemberChanges)
{
    ArrayShape *array = makeGrid();
    EXPECT_TRUE(array->IsClosed());
    m_second->prims.removeLast(); // open it
    EXPECT_TRUE(array->IsClosed()); // cached
    m_second->MarkContentChanged(); // reaches the array through its `array` link
    EXPECT_FALSE(array->IsClosed());
}

TEST_F(ArrayShapeTest, CopySharesMembers)
{
    ArrayShape *array = makeGrid();
    std::unique_ptr<Shape> copy(array->Copy(nullptr));
    auto *copyArray = static_cast<ArrayShape *>(copy.get());
    EXPECT_EQ(copyArray->sources, array->sources);
    EXPECT_EQ(copyArray->layout.numCols, 3);
    EXPECT_EQ(copyArray->VirtualShapeTranslations().size(), 2);
    EXPECT_EQ(m_first->array, array); // members keep pointing at the original

    copyArray->RemoveShape(m_first.get(), true);
    EXPECT_EQ(array->sources.size(), 2);
    copy.reset();
    EXPECT_EQ(m_first->array, array);

    std::unique_ptr<ArrayShape> duplicate(array->BaseDuplicate());
    EXPECT_TRUE(duplicate->sources.isEmpty());
    EXPECT_EQ(duplicate->layout.numRows, 2);
    array->DisassociateShapes();
}

} // namespace
