#include "ShapeTestKit.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include "document/OperationsManager.h"
#include "document/ShapeIterator.h"
#include "core/Layer.h"
#include "shapes/UISnap.h"

#include <gtest/gtest.h>

#include <QPair>
#include <QSet>

#include <memory>

using ShapeTestKit::BoxShape;
using ShapeTestKit::CountingCut;

class GroupShapeTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }

    // A 2 × 2 box centred at c.
    static BoxShape *BoxAt(const Point2 &c, const std::string &label)
    {
        auto *box = new BoxShape(Rect2(Point2(c.x - 1, c.y - 1), Point2(c.x + 1, c.y + 1)));
        box->label = label;
        return box;
    }

    static std::vector<std::string> Labels(const GroupShape &group)
    {
        std::vector<std::string> labels;
        for (Shape *child = group.FirstChild(); child; child = GroupShape::NextSibling(child))
            labels.push_back(static_cast<BoxShape *>(child)->label);
        return labels;
    }
};

namespace {

// Records every copy the shapes report, innermost first.
class GroupCopyRecorder : public ShapeCopyCallback {
public:
    void Callback(Shape *copy, const Shape *source) override { calls.append({ copy, source }); }
    QList<QPair<Shape *, const Shape *>> calls;
};

} // namespace

TEST_F(GroupShapeTest, EmptyGroupAnswersNeutrally)
{
    GroupShape group;
    EXPECT_EQ(group.GetType(), int(ShapeType::Group));
    EXPECT_EQ(group.GetPath(), nullptr);
    EXPECT_TRUE(group.IsClosed());
    EXPECT_TRUE(group.IsHidden());
    EXPECT_TRUE(group.IsWeldableShape());
    EXPECT_FALSE(group.ContainsEnabledCuts());
    EXPECT_EQ(group.GetChildCount(), 0);
    EXPECT_TRUE(group.GetAllChildren().isEmpty());
    EXPECT_EQ(*group.GetBounds(), Rect2());
    const Shape *hit = nullptr;
    EXPECT_FALSE(group.PathCrosses(Point2(0, 0), 1.0f, &hit, true));
    EXPECT_FALSE(group.PathCrosses(Rect2(Point2(-1, -1), Point2(1, 1)), true));
    EXPECT_EQ(hit, nullptr);
}

TEST_F(GroupShapeTest, AnswersCombineTheChildren)
{
    GroupShape group;
    auto *open = ShapeTestKit::LinePath(Point2(0, 0), Point2(5, 0)).release();
    auto *closed = ShapeTestKit::RectPath(0, 0, 2, 2).release();
    group.AddShape(closed, true);
    group.AddShape(open, true);
    EXPECT_FALSE(group.IsClosed());
    EXPECT_FALSE(group.IsWeldableShape());
    group.RemoveShape(open, true);
    EXPECT_TRUE(group.IsClosed());
    EXPECT_TRUE(group.IsWeldableShape());
    delete open;

    // Hidden only when every child is; enabled cuts when any child has one.
    Layer hidden(1);
    hidden.hidden = true;
    auto *box = new BoxShape();
    group.AddShape(box, true);
    closed->SetLayer(&hidden);
    EXPECT_FALSE(group.IsHidden());
    box->SetLayer(&hidden);
    EXPECT_TRUE(group.IsHidden());
    box->SetLayer(nullptr);
    closed->SetLayer(nullptr);

    EXPECT_FALSE(group.ContainsEnabledCuts());
    auto *cut = new CountingCut("cut", false);
    Globs::Operations()->Link(box, cut);
    EXPECT_FALSE(group.ContainsEnabledCuts());
    cut->doOutput = true;
    EXPECT_TRUE(group.ContainsEnabledCuts());
}

TEST_F(GroupShapeTest, CountsAndListsShapesAtEveryDepth)
{
    GroupShape group;
    auto *first = BoxAt(Point2(0, 0), "a");
    auto *inner = new GroupShape();
    auto *b = BoxAt(Point2(1, 0), "b");
    auto *innermost = new GroupShape();
    auto *c = BoxAt(Point2(2, 0), "c");
    auto *d = BoxAt(Point2(3, 0), "d");
    group.AddShape(first, true);
    inner->AddShape(b, true);
    innermost->AddShape(c, true);
    inner->AddShape(innermost, true);
    inner->AddShape(d, true);
    group.AddShape(inner, true);
    group.AddShape(new GroupShape(), true); // an empty group counts once

    EXPECT_EQ(group.GetChildCount(), 7);
    EXPECT_EQ(group.GetAllChildren(), (QList<Shape *> { first, b, c, d }));
    EXPECT_EQ(ShapeIterator::GetUngroupedShapes(&group), group.GetAllChildren());
    EXPECT_EQ(ShapeIterator::GetUngroupedShapes(QList<Shape *> { nullptr, c, inner }),
              (QList<Shape *> { c, b, c, d }));
    EXPECT_TRUE(ShapeIterator::GetUngroupedShapes(nullptr).isEmpty());

    EXPECT_TRUE(group.HasChildShape(c));
    EXPECT_TRUE(group.HasChildShape(inner));
    EXPECT_FALSE(group.HasChildShape(&group));
    EXPECT_FALSE(inner->HasChildShape(first));

    // A walk that does not descend stays in the starting list.
    ShapeIterator it(inner->FirstChild());
    QList<Shape *> shallow;
    for (bool more = *it != nullptr; more; more = it.Next(false))
        shallow.append(*it);
    EXPECT_EQ(shallow, (QList<Shape *> { b, innermost, d }));
}

TEST_F(GroupShapeTest, MembershipKeepsParentLinksAndOwnership)
{
    const int before = g_ShapeCount;
    auto group = std::make_unique<GroupShape>();
    auto *a = BoxAt(Point2(0, 0), "a");
    auto *b = BoxAt(Point2(0, 0), "b");
    auto *c = BoxAt(Point2(0, 0), "c");
    group->AddShape(a, false);
    group->AddShape(b, nullptr, false);
    group->AddShape(c, b, false);
    EXPECT_EQ(Labels(*group), (std::vector<std::string> { "b", "c", "a" }));
    EXPECT_EQ(a->parent, group.get());

    // A shape already in a list is refused, not relinked.
    group->AddShape(a, true);
    EXPECT_EQ(group->children.count, 3);

    group->ClearFlags(ShapeFlag::ChangedMask);
    c->ClearFlags(ShapeFlag::ChangedMask);
    group->RemoveShape(c, false);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(c->flags & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    EXPECT_FALSE(group->HasFlag(ShapeFlag::boundsDirty));
    group->RemoveShape(c, true); // no longer a child: nothing happens
    EXPECT_EQ(group->children.count, 2);

    group.reset();
    // The removed shape survives its former group; the children do not.
    EXPECT_EQ(g_ShapeCount, before + 2); // c and its private outline path
    delete c;
    EXPECT_EQ(g_ShapeCount, before);
}

TEST_F(GroupShapeTest, SortChildrenWalksNearestNeighbourFromACorner)
{
    const struct {
        const char *name;
        float x, y;
        std::vector<std::string> order;
    } cases[] = {
        { "from the bottom left", 0, 0, { "one", "five", "ten" } },
        { "from the top right", 1, 1, { "ten", "five", "one" } },
        { "from the top left, only signs count", -3, 0.5f, { "five", "one", "ten" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GroupShape group;
        group.AddShape(BoxAt(Point2(10, 10), "ten"), true);
        group.AddShape(BoxAt(Point2(1, 1), "one"), true);
        group.AddShape(BoxAt(Point2(5, 5), "five"), true);
        ASSERT_EQ(*group.GetBounds(), Rect2(Point2(0, 0), Point2(11, 11)));
        group.SortChildren(c.x, c.y);
        EXPECT_EQ(Labels(group), c.order);
        EXPECT_EQ(group.children.count, 3);
        for (Shape *child = group.FirstChild(); child; child = GroupShape::NextSibling(child))
            EXPECT_EQ(child->parent, &group);
    }

    // Equal centres keep their old relative order.
    GroupShape twins;
    twins.AddShape(BoxAt(Point2(4, 4), "first"), true);
    twins.AddShape(BoxAt(Point2(4, 4), "second"), true);
    twins.AddShape(BoxAt(Point2(0, 0), "origin"), true);
    twins.SortChildren(0, 0);
    EXPECT_EQ(Labels(twins), (std::vector<std::string> { "origin", "first", "second" }));
}

TEST_F(GroupShapeTest, SnapsHonourTheMaskAndTheLock)
{
    const struct {
        const char *name;
        int mask;
        bool locked;
        Point2 point;
        int expectedCalls;
    } cases[] = {
        { "near", 0, false, Point2(1, 1), 1 },
        { "groups off", SnapMask::NoGroups, false, Point2(1, 1), 0 },
        { "locked skipped", SnapMask::SkipLocked, true, Point2(1, 1), 0 },
        { "unlocked with skip", SnapMask::SkipLocked, false, Point2(1, 1), 1 },
        { "locked without skip", 0, true, Point2(1, 1), 1 },
        { "outside the radius", 0, false, Point2(9, 9), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GroupShape group;
        auto *near = new BoxShape(Rect2(Point2(0, 0), Point2(2, 2)));
        auto *far = new BoxShape(Rect2(Point2(50, 50), Point2(52, 52)));
        group.AddShape(near, true);
        group.AddShape(far, true);
        group.SetFlagTo(ShapeFlag::locked, c.locked);
        QList<UISnap> snaps;
        group.GetSnapsNear(c.point, 1.0f, snaps, c.mask);
        EXPECT_EQ(near->snapCalls, c.expectedCalls);
        EXPECT_EQ(far->snapCalls, 0);
    }
}

TEST_F(GroupShapeTest, HitTestsAskOnlyChildrenWhoseBoundsQualify)
{
    GroupShape group;
    auto *left = ShapeTestKit::RectPath(0, 0, 10, 10).release();
    auto *right = ShapeTestKit::RectPath(20, 0, 10, 10).release();
    group.AddShape(left, true);
    group.AddShape(right, true);
    const Shape *hit = nullptr;
    EXPECT_TRUE(group.PathCrosses(Point2(20, 5), 0.1f, &hit, false));
    EXPECT_EQ(hit, right);
    EXPECT_FALSE(group.PathCrosses(Point2(15, 5), 0.1f, &hit, false));
    EXPECT_TRUE(group.PathCrosses(Rect2(Point2(9, 4), Point2(11, 6)), false));
    EXPECT_FALSE(group.PathCrosses(Rect2(Point2(100, 100), Point2(101, 101)), false));
}

TEST_F(GroupShapeTest, CopyIsADeepIndependentTree)
{
    GroupShape source;
    source.Name = QStringLiteral("outer");
    auto *inner = new GroupShape();
    auto *a = BoxAt(Point2(0, 0), "a");
    auto *b = BoxAt(Point2(5, 5), "b");
    inner->AddShape(b, true);
    source.AddShape(a, true);
    source.AddShape(inner, true);
    source.SetXForm(Matrix2(Point2(10, 0)));

    GroupCopyRecorder recorder;
    std::unique_ptr<GroupShape> copy(static_cast<GroupShape *>(source.Copy(&recorder)));
    ASSERT_EQ(copy->GetChildCount(), 3);
    EXPECT_EQ(copy->Name, source.Name);
    EXPECT_EQ(copy->XForm, source.XForm);
    EXPECT_EQ(copy->parent, nullptr);

    // Callbacks come innermost first, the group itself last.
    ASSERT_EQ(recorder.calls.size(), 4);
    EXPECT_EQ(recorder.calls.at(0).second, a);
    EXPECT_EQ(recorder.calls.at(1).second, b);
    EXPECT_EQ(recorder.calls.at(2).second, inner);
    EXPECT_EQ(recorder.calls.at(3).second, &source);
    EXPECT_EQ(recorder.calls.at(3).first, copy.get());

    const QList<Shape *> copied = copy->GetAllChildren();
    ASSERT_EQ(copied.size(), 2);
    for (Shape *shape : copied) {
        EXPECT_NE(shape, a);
        EXPECT_NE(shape, b);
        EXPECT_TRUE(copy->HasChildShape(shape));
    }
    const Rect2 sourceBounds = *b->GetBounds();
    EXPECT_EQ(*copied.at(1)->GetBounds(), sourceBounds);

    // Changing the copy leaves the source alone, and the other way round.
    copied.at(1)->SetXForm(Matrix2(Point2(100, 100)));
    copy->SetXForm(Matrix2(Point2(-50, 0)));
    EXPECT_EQ(*b->GetBounds(), sourceBounds);
    EXPECT_EQ(source.XForm, Matrix2(Point2(10, 0)));
    source.RemoveShape(a, true);
    delete a;
    EXPECT_EQ(copy->GetChildCount(), 3);
}

TEST_F(GroupShapeTest, ChangesMarkEveryShapeBelowButModelOutlines)
{
    GroupShape group;
    auto *inner = new GroupShape();
    auto *box = new BoxShape();
    auto *model = new BoxShape(Rect2(), ShapeType::Model);
    inner->AddShape(box, true);
    group.AddShape(inner, true);
    group.AddShape(model, true);
    for (Shape *shape :
         { static_cast<Shape *>(inner), static_cast<Shape *>(box), static_cast<Shape *>(model) }) {
        shape->GetBounds();
        shape->ClearFlags(ShapeFlag::ChangedMask | ShapeFlag::ContentChangedMask);
    }

    group.SetXForm(Matrix2(2.0f));
    EXPECT_EQ(box->flags & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    EXPECT_TRUE(box->HasFlag(ShapeFlag::pathDirty));
    EXPECT_EQ(model->flags & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    EXPECT_FALSE(model->HasFlag(ShapeFlag::pathDirty));
    EXPECT_TRUE(inner->HasFlag(ShapeFlag::boundsDirty));
}

TEST_F(GroupShapeTest, GroupOperationTabMarksReachOnlyItsMembers)
{
    GroupShape group;
    auto *mine = new BoxShape();
    auto *other = new BoxShape();
    auto *loose = new BoxShape();
    group.AddShape(mine, true);
    group.AddShape(other, true);
    group.AddShape(loose, true);
    auto *cut = new CountingCut();
    auto *otherCut = new CountingCut();
    Globs::Operations()->Link(mine, cut);
    Globs::Operations()->Link(other, otherCut);
    for (Shape *shape : group.GetAllChildren())
        shape->ClearFlags(ShapeFlag::tabsDirty);

    group.SetTabsDirty(cut);
    EXPECT_TRUE(mine->HasFlag(ShapeFlag::tabsDirty));
    EXPECT_FALSE(other->HasFlag(ShapeFlag::tabsDirty));
    EXPECT_FALSE(loose->HasFlag(ShapeFlag::tabsDirty));
    group.SetTabsClean(cut);
    EXPECT_FALSE(mine->HasFlag(ShapeFlag::tabsDirty));

    QSet<CutSetting *> layers;
    group.GetIncludedLayers(layers);
    EXPECT_EQ(layers, (QSet<CutSetting *> { cut, otherCut, nullptr }));

    // A group that takes an operation by layer marks that operation's members.
    Layer layer(6);
    group.SetLayer(&layer);
    cut->doAutoUseLayer = true;
    cut->autoUseLayer = 6;
    group.SetTabsDirty();
    EXPECT_TRUE(mine->HasFlag(ShapeFlag::tabsDirty));
    EXPECT_FALSE(other->HasFlag(ShapeFlag::tabsDirty));
    group.SetLayer(nullptr);
}
