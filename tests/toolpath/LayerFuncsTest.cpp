#include "toolpath/LayerFuncs.h"

#include "ToolpathTestKit.h"

#include "shapes/GroupShape.h"

#include <gtest/gtest.h>

namespace {

using namespace ToolpathTestKit;

class LayerFuncsTest : public ToolpathFixture { };

TEST_F(LayerFuncsTest, NestedShapesCountOnceForTheirOwnLayer)
{
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *deep = Rect(0, 0, 1, 1);
    deep->SetLayer(layer(5));
    inner->AddShape(deep, false);
    outer->AddShape(inner, false);
    PathShape *plain = Rect(5, 5, 1, 1);
    plain->SetLayer(layer(2));
    PathShape *noLayer = Rect(9, 9, 1, 1);
    project->AddShape(outer, true);
    project->AddShape(plain, true);
    project->AddShape(noLayer, true);

    EXPECT_EQ(LayerFuncs::GetUsedLayers(), QList<Layer *>({ layer(2), layer(5) }));
    EXPECT_EQ(layer(5)->checkCount, 1);
    EXPECT_EQ(layer(2)->checkCount, 1);
    EXPECT_EQ(layer(0)->checkCount, 0);

    // A wrong maintained count is reported, not repaired.
    layer(2)->useCount = 3;
    LayerFuncs::UpdateRefCounts();
    EXPECT_EQ(layer(2)->useCount, 3);
    EXPECT_EQ(layer(2)->checkCount, 1);

    LayerFuncs::ZeroCutRefCounts();
    EXPECT_TRUE(LayerFuncs::GetUsedLayers().isEmpty());
}

TEST_F(LayerFuncsTest, WithoutAProjectTheMaintainedCountsDecide)
{
    ENG.project = nullptr;
    layer(7)->useCount = 2;
    EXPECT_EQ(LayerFuncs::GetUsedLayers(), QList<Layer *>({ layer(7) }));
    EXPECT_EQ(layer(7)->checkCount, 0);
    ENG.project = project.get();
    layer(7)->useCount = 0;
}

} // namespace
