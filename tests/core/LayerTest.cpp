#include "core/Layer.h"

#include <gtest/gtest.h>

TEST(LayerTest, IndexNameAndProperties)
{
    const struct {
        int index;
        int kind;
        int expectedIndex;
        const char *name;
    } cases[] = {
        { 0, 0, 0, "C00" },  { 7, 0, 7, "C07" },  { 31, 0, 31, "C31" },
        { 32, 0, 0, "C00" }, { -1, 0, 0, "C00" }, { 30, Layer::ToolKind, 30, "T1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        const Layer layer(c.index, c.kind);
        EXPECT_EQ(layer.index, c.expectedIndex);
        EXPECT_EQ(layer.name, QString::fromLatin1(c.name));
    }

    Layer layer(3);
    layer.SetProperty(LAY_PROP_HIDE, true);
    EXPECT_TRUE(layer.hidden);
    EXPECT_FALSE(layer.GetProperty(LAY_PROP_FADE));
    layer.SetProperty(LAY_PROP_FADE, true);
    EXPECT_TRUE(layer.GetProperty(LAY_PROP_FADE));
    layer.SetProperty(LAY_PROP(5), false);
    EXPECT_TRUE(layer.hidden);
}
