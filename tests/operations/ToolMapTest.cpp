#include "operations/ToolMap.h"

#include "TestSupport.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"

#include <memory>

namespace {

// A cone: the cutting surface rises half the length across the radius.
std::unique_ptr<ToolMap> coneMap()
{
    auto map = std::make_unique<ToolMap>(3.0f, 6.0f);
    map->addShape([](float t) { return 0.5f * t; });
    return map;
}

TEST(ToolMapTest, TheSilhouetteIsDrawnInTheApplicationTheme)
{
    // Two different themes, so a mix-up of the two shows.
    ASSERT_TRUE(Globs::Theme()->loadTheme(Core_Theme::Dark));
    ASSERT_TRUE(Globs::WorkspaceTheme()->loadTheme(Core_Theme::Light));
    const Core_Theme *theme = Globs::Theme();

    const std::unique_ptr<ToolMap> cone = coneMap();
    ToolMap &map = *cone;
    EXPECT_TRUE(map.imageStale());
    const QImage image = map.getQImage(10);
    EXPECT_FALSE(map.imageStale());
    // w = 30 pixels a side: 2w - 1 wide; the length at 10 pixels a millimetre.
    ASSERT_EQ(image.size(), QSize(59, 60));
    EXPECT_EQ(image.pixel(0, 0), theme->color(Core_Theme::WorkspaceBackground).rgba());
    EXPECT_EQ(image.pixel(58, 0), theme->color(Core_Theme::WorkspaceBackground).rgba());
    // Below the cone's flanks: the tool's body.
    EXPECT_EQ(image.pixel(29, 40), theme->color(Core_Theme::WorkspaceForeground).rgba());
    // The outline closes along the bottom row.
    EXPECT_EQ(image.pixel(29, 59), theme->color(Core_Theme::InfoFill).rgba());
    // The tip sits on the top row, on the axis.
    EXPECT_NE(image.pixel(29, 1), theme->color(Core_Theme::WorkspaceBackground).rgba());
    EXPECT_EQ(image.pixel(10, 1), theme->color(Core_Theme::WorkspaceBackground).rgba());
}

TEST(ToolMapTest, TheSilhouetteIsRedrawnOnlyWhenStale)
{
    const std::unique_ptr<ToolMap> cone = coneMap();
    ToolMap &map = *cone;
    EXPECT_EQ(map.getQImage(10).size(), QSize(59, 60));
    EXPECT_EQ(map.getQImage(4).size(), QSize(59, 60)) << "a fresh image whatever the scale";
    map.addShape([](float t) { return t; });
    EXPECT_EQ(map.getQImage(4).size(), QSize(23, 24));

    ToolMap empty(0.0f, 6.0f);
    EXPECT_TRUE(empty.getQImage(10).isNull());
    EXPECT_FALSE(empty.imageStale());
}

} // namespace
