#include "ShapeTestKit.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "document/Selection.h"
#include "shapes/GroupShape.h"

#include <gtest/gtest.h>

#include <memory>

using ShapeTestKit::BoxShape;
using ShapeTestKit::CountingCut;

class SelectionTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }

    static NODESEL NodeOf(Shape *shape, int index)
    {
        NODESEL node;
        node.shape = shape;
        node.index = index;
        return node;
    }

    static QList<int> NodeIndices(const Selection &selection)
    {
        QList<int> indices;
        for (const NODESEL &node : selection.nodes)
            indices.append(node.index);
        return indices;
    }

    BoxShape m_a { Rect2(Point2(0, 0), Point2(1, 1)) };
    BoxShape m_b { Rect2(Point2(4, 2), Point2(5, 6)) };
    BoxShape m_c { Rect2(Point2(-3, 1), Point2(-2, 2)) };
};

TEST_F(SelectionTest, MainSelectionMarksItsMembers)
{
    EXPECT_FALSE(Selection::IsUsed[Selection::Main]);
    {
        Selection selection(Selection::Main);
        EXPECT_TRUE(Selection::IsUsed[Selection::Main]);
        EXPECT_TRUE(selection.Add(&m_a));
        EXPECT_FALSE(selection.Add(&m_a));
        EXPECT_FALSE(selection.Add(nullptr));
        EXPECT_TRUE(selection.Add(&m_b));
        EXPECT_EQ(selection.Shapes(), (QList<Shape *> { &m_a, &m_b }));
        EXPECT_TRUE(m_a.HasFlag(ShapeFlag::selected));
        EXPECT_TRUE(selection.Contains(&m_b));
        EXPECT_FALSE(selection.Contains(&m_c));

        EXPECT_TRUE(selection.Remove(&m_a));
        EXPECT_FALSE(selection.Remove(&m_a));
        EXPECT_FALSE(m_a.HasFlag(ShapeFlag::selected));
        EXPECT_EQ(selection.Shapes(), QList<Shape *> { &m_b });
    }
    // Destroying it clears the flags and the type's use mark.
    EXPECT_FALSE(m_b.HasFlag(ShapeFlag::selected));
    EXPECT_FALSE(Selection::IsUsed[Selection::Main]);
}

TEST_F(SelectionTest, CopyBufferOwnsItsShapes)
{
    const int before = g_ShapeCount;
    Selection buffer(Selection::CopyBuffer);
    auto *kept = new BoxShape();
    auto *removed = new BoxShape();
    EXPECT_TRUE(buffer.Add(kept));
    EXPECT_TRUE(buffer.Add(removed));
    EXPECT_FALSE(kept->HasFlag(ShapeFlag::selected));
    EXPECT_EQ(g_ShapeCount, before + 4);

    EXPECT_TRUE(buffer.Remove(removed));
    EXPECT_EQ(g_ShapeCount, before + 2);

    // Replacing with a list that keeps a shape does not delete it.
    auto *added = new BoxShape();
    buffer.Replace({ kept, added });
    EXPECT_EQ(g_ShapeCount, before + 4);
    EXPECT_EQ(buffer.Shapes(), (QList<Shape *> { kept, added }));

    // Insert allows an entry twice; clearing still deletes each shape once.
    EXPECT_TRUE(buffer.Insert(0, added));
    EXPECT_TRUE(added->HasFlag(ShapeFlag::selected));
    buffer.Clear();
    EXPECT_EQ(g_ShapeCount, before);
    EXPECT_TRUE(buffer.IsEmpty());
}

TEST_F(SelectionTest, InsertRemoveAtAndExchangeKeepPositions)
{
    Selection selection(Selection::Main);
    EXPECT_TRUE(selection.Insert(0, &m_a));
    EXPECT_TRUE(selection.Insert(1, &m_b));
    EXPECT_FALSE(selection.Insert(3, &m_c));
    EXPECT_FALSE(selection.Insert(-1, &m_c));
    EXPECT_TRUE(selection.Insert(1, &m_c));
    EXPECT_EQ(selection.Shapes(), (QList<Shape *> { &m_a, &m_c, &m_b }));

    BoxShape replacement;
    selection.nodes.append(NodeOf(&m_c, 4));
    selection.Exchange(&m_c, &replacement);
    EXPECT_EQ(selection.Shapes(), (QList<Shape *> { &m_a, &replacement, &m_b }));
    EXPECT_FALSE(m_c.HasFlag(ShapeFlag::selected));
    EXPECT_TRUE(replacement.HasFlag(ShapeFlag::selected));
    EXPECT_TRUE(selection.nodes.isEmpty());
    EXPECT_TRUE(selection.Contains(&replacement));
    EXPECT_FALSE(selection.Contains(&m_c));
    selection.Exchange(&m_c, &m_a); // not a member: nothing
    EXPECT_EQ(selection.Count(), 3);

    EXPECT_FALSE(selection.RemoveAt(3));
    EXPECT_TRUE(selection.RemoveAt(1));
    EXPECT_FALSE(replacement.HasFlag(ShapeFlag::selected));
    EXPECT_EQ(selection.Shapes(), (QList<Shape *> { &m_a, &m_b }));
    selection.Clear();
}

TEST_F(SelectionTest, NodePicksFollowTheirShapes)
{
    Selection selection(Selection::Main);
    selection.Add(&m_a);
    selection.Add(&m_b);
    selection.Add(&m_c);
    selection.nodes = { NodeOf(&m_a, 1), NodeOf(&m_b, 2), NodeOf(&m_a, 3), NodeOf(&m_c, 4) };
    selection.lastNodeIsAnchor = true;

    // Replacing keeps the picks of shapes that stay, in their order; the
    // anchor survives only when every pick did.
    selection.Replace({ &m_c, &m_a });
    EXPECT_EQ(NodeIndices(selection), (QList<int> { 1, 3, 4 }));
    EXPECT_FALSE(selection.lastNodeIsAnchor);
    EXPECT_FALSE(m_b.HasFlag(ShapeFlag::selected));
    EXPECT_TRUE(m_c.HasFlag(ShapeFlag::selected));
    EXPECT_EQ(selection.Shapes(), (QList<Shape *> { &m_c, &m_a }));

    selection.lastNodeIsAnchor = true;
    selection.Replace({ &m_a, &m_c, nullptr });
    EXPECT_TRUE(selection.lastNodeIsAnchor);
    EXPECT_EQ(selection.Count(), 2);

    EXPECT_TRUE(selection.Remove(&m_a));
    EXPECT_EQ(NodeIndices(selection), QList<int> { 4 });
    EXPECT_FALSE(selection.lastNodeIsAnchor);

    selection.lastNodeIsAnchor = true;
    selection.Clear();
    EXPECT_TRUE(selection.nodes.isEmpty());
    EXPECT_FALSE(selection.lastNodeIsAnchor);
}

TEST_F(SelectionTest, BoundsAreTheUnionOfWorldBounds)
{
    Selection selection(Selection::Main);
    EXPECT_EQ(selection.GetBounds(), Rect2());
    selection.Add(&m_b);
    EXPECT_EQ(selection.GetBounds(), Rect2(Point2(4, 2), Point2(5, 6)));
    selection.Add(&m_c);
    EXPECT_EQ(selection.GetBounds(), Rect2(Point2(-3, 1), Point2(5, 6)));

    // Shapes inside a moved group count where they are drawn.
    GroupShape group;
    auto *inside = new BoxShape(Rect2(Point2(0, 0), Point2(1, 1)));
    group.AddShape(inside, true);
    group.SetXForm(Matrix2(Point2(10, 10)));
    selection.Add(inside);
    EXPECT_EQ(selection.GetBounds(), Rect2(Point2(-3, 1), Point2(11, 11)));
    selection.Clear();
}

TEST_F(SelectionTest, FrameBoundsComeFromShapesWithOperations)
{
    Selection selection(Selection::Main);
    selection.Add(&m_a);
    selection.Add(&m_b);
    auto *enabled = new CountingCut("on");
    auto *disabled = new CountingCut("off", false);
    Globs::Operations()->Link(&m_a, enabled);
    Globs::Operations()->Link(&m_b, disabled);

    Rect2 frame;
    bool started = false;
    selection.UpdateTransformedFrameBounds(Matrix2(Point2(1, 0)), frame, started, false);
    EXPECT_TRUE(started);
    EXPECT_EQ(frame, Rect2(Point2(1, 0), Point2(2, 1)));

    started = false;
    selection.UpdateTransformedFrameBounds(Matrix2::ident, frame, started, true);
    EXPECT_EQ(frame, Rect2(Point2(0, 0), Point2(5, 6)));
    selection.Clear();
}

TEST_F(SelectionTest, ArraysFollowTheirFirstSource)
{
    BoxShape array(Rect2(), ShapeType::VirtualArray);
    m_a.array = &array;
    m_c.array = &array;
    Selection selection(Selection::Main);
    selection.Add(&m_a);
    selection.Add(&m_b);
    selection.Add(&m_c);
    EXPECT_EQ(selection.SelectionWithArrays(), (QList<Shape *> { &m_a, &array, &m_b, &m_c }));
    EXPECT_EQ(selection.Count(), 3);
    selection.Clear();
    m_a.array = nullptr;
    m_c.array = nullptr;
}
