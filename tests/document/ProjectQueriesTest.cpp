#include "document/Project.h"

#include "ProjectTestKit.h"

#include "core/Engine.h"
#include "operations/Cut_Kinds.h"

#include <gtest/gtest.h>

using ProjectTestKit::ProjectFixture;
using ProjectTestKit::RectPath;

namespace {

class ProjectQueriesTest : public ProjectFixture {
public:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // A pocket fills its shapes' area; a profile only follows the outline.
        m_fill = addOperation({}, new Cut_Pocket);
        m_outline = addOperation({}, new Cut_Profile);
    }

    PathShape *filledRect(float x, float y, float w, float h, int layerIndex)
    {
        PathShape *p = addRect(x, y, w, h, layerIndex);
        ENG.operations->Link(p, m_fill);
        return p;
    }

    CutSetting *m_fill = nullptr;
    CutSetting *m_outline = nullptr;
};

} // namespace

TEST_F(ProjectQueriesTest, TopFilledShapeTable)
{
    struct Case {
        const char *name;
        std::function<Shape *(ProjectQueriesTest &)> build; // returns the expected winner
        int expectedLayer;
    };
    const Case cases[] = {
        { "higher layer wins whatever the order",
          [](ProjectQueriesTest &t) {
              Shape *circle = t.filledRect(0, 0, 20, 20, 5);
              t.filledRect(-5, -5, 30, 30, 3);
              return circle;
          },
          5 },
        { "equal layers: first in list",
          [](ProjectQueriesTest &t) {
              Shape *first = t.filledRect(0, 0, 20, 20, 5);
              t.filledRect(-5, -5, 30, 30, 5);
              return first;
          },
          5 },
        { "group member gives the group",
          [](ProjectQueriesTest &t) {
              auto *group = new GroupShape;
              PathShape *member = RectPath(0, 0, 20, 20);
              member->SetLayer(t.layer(7));
              group->AddShape(member, false);
              group->AddShape(RectPath(50, 50, 1, 1), false);
              t.project->AddShape(group, false);
              ENG.operations->Link(member, t.m_fill);
              t.filledRect(-5, -5, 30, 30, 2);
              return static_cast<Shape *>(group);
          },
          7 },
        { "outline operation never fills",
          [](ProjectQueriesTest &t) {
              PathShape *p = t.addRect(0, 0, 20, 20, 9);
              ENG.operations->Link(p, t.m_outline);
              return static_cast<Shape *>(nullptr);
          },
          -1 },
        { "no operation",
          [](ProjectQueriesTest &t) {
              t.addRect(0, 0, 20, 20, 9);
              return static_cast<Shape *>(nullptr);
          },
          -1 },
        { "open path",
          [](ProjectQueriesTest &t) {
              PathShape *p = t.filledRect(0, 0, 20, 20, 9);
              p->prims.removeLast();
              p->MarkContentChanged();
              return static_cast<Shape *>(nullptr);
          },
          -1 },
        { "point outside",
          [](ProjectQueriesTest &t) {
              t.filledRect(50, 50, 20, 20, 9);
              return static_cast<Shape *>(nullptr);
          },
          -1 },
        { "hidden layer",
          [](ProjectQueriesTest &t) {
              t.layer(6)->hidden = true;
              t.filledRect(0, 0, 20, 20, 6);
              return static_cast<Shape *>(nullptr);
          },
          -1 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page per case.
        const int page = project->AddPage();
        project->SetCurrentPage(page);
        Shape *expected = c.build(*this);
        int topLayer = -1;
        EXPECT_EQ(project->GetTopFilledShapeContaining(Point2(10, 10), topLayer, false), expected);
        EXPECT_EQ(topLayer, c.expectedLayer);
        layer(6)->hidden = false;
        ++ran;
    }
    EXPECT_EQ(ran, 8);
}

TEST_F(ProjectQueriesTest, TopFilledShapeRespectsTheThreshold)
{
    filledRect(0, 0, 20, 20, 4);
    int threshold = 4;
    EXPECT_EQ(project->GetTopFilledShapeContaining(Point2(5, 5), threshold, false), nullptr);
    EXPECT_EQ(threshold, 4);
}

TEST_F(ProjectQueriesTest, LayerShapesTakeUniformGroupsWhole)
{
    auto *uniform = new GroupShape;
    auto *mixed = new GroupShape;
    for (int i = 0; i < 2; ++i) {
        PathShape *p = RectPath(float(i), 0, 1, 1);
        p->SetLayer(layer(3));
        uniform->AddShape(p, false);
    }
    PathShape *match = RectPath(0, 5, 1, 1);
    match->SetLayer(layer(3));
    PathShape *other = RectPath(2, 5, 1, 1);
    other->SetLayer(layer(4));
    mixed->AddShape(match, false);
    mixed->AddShape(other, false);
    project->AddShape(uniform, false);
    project->AddShape(mixed, false);
    PathShape *loose = addRect(9, 9, 1, 1, 3);

    QList<Shape *> inGroups;
    const QList<Shape *> shapes = project->GetAllLayerShapes(layer(3), &inGroups);
    EXPECT_EQ(shapes, (QList<Shape *> { uniform, match, loose }));
    EXPECT_EQ(inGroups, (QList<Shape *> { match }));

    const QList<Shape *> ungrouped = project->GetUngroupedLayerShapes(layer(3));
    EXPECT_EQ(ungrouped.size(), 4);
    EXPECT_EQ(ungrouped.count(match), 1);
    EXPECT_FALSE(ungrouped.contains(uniform));

    EXPECT_TRUE(project->GetAllLayerShapes(nullptr, nullptr).isEmpty());
}

TEST_F(ProjectQueriesTest, FlatListsOrderGroupsBeforeMembers)
{
    auto *group = new GroupShape;
    PathShape *member = RectPath(0, 0, 1, 1);
    group->AddShape(member, false);
    project->AddShape(group, false);
    project->AddShapeToPage(RectPath(0, 0, 1, 1), false, project->AddPage(), false, nullptr);

    EXPECT_EQ(project->GetUngroupedShapes(true), (QList<Shape *> { group, member }));
    QSet<Shape *> onPage;
    project->GetShapesOnCurrentPage(onPage);
    EXPECT_EQ(onPage, (QSet<Shape *> { member }));
    EXPECT_EQ(project->GetAllUngroupedShapesAcrossPages(false).size(), 2);
    EXPECT_EQ(project->GetAllUngroupedShapesAcrossPages(true).size(), 3);
}

TEST_F(ProjectQueriesTest, HitTestsWorkOnTopLevelShapesOnly)
{
    auto *group = new GroupShape;
    group->AddShape(RectPath(0, 0, 10, 10), false);
    project->AddShape(group, false);
    PathShape *loose = addRect(20, 0, 10, 10);

    QList<Shape *> hits;
    EXPECT_TRUE(project->GetShapesCrossingNear(Point2(0, 5), 0.5f, hits, false, false));
    EXPECT_EQ(hits, (QList<Shape *> { group }));

    QList<Shape *> prefilled { loose };
    EXPECT_TRUE(project->GetShapesCrossingNear(Point2(100, 100), 0.5f, prefilled, false, true));
    EXPECT_EQ(prefilled.size(), 1);

    QList<Shape *> contained;
    EXPECT_TRUE(
        project->GetShapesContainedBy(Rect2(Point2(15, -1), Point2(35, 11)), contained, false));
    EXPECT_EQ(contained, (QList<Shape *> { loose }));

    QList<Shape *> crossing;
    EXPECT_TRUE(project->GetShapesCrossing(Rect2(Point2(-1, 4), Point2(25, 6)), crossing, false));
    EXPECT_EQ(crossing.size(), 2);
}
