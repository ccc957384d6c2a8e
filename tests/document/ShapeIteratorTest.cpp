#include "ShapeTestKit.h"

#include "document/ShapeIterator.h"
#include "shapes/GroupShape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ShapeTestKit::BoxShape;

namespace {

// page list: a, g1{ b, g2{ c, d }, e }, f, empty{}
struct IteratorPage {
    IteratorPage()
    {
        a = Box("a");
        g1 = new GroupShape();
        g2 = new GroupShape();
        empty = new GroupShape();
        g1->AddShape(Box("b"), false);
        g2->AddShape(Box("c"), false);
        g2->AddShape(Box("d"), false);
        g1->AddShape(g2, false);
        g1->AddShape(Box("e"), false);
        page.AddShape(a, false);
        page.AddShape(g1, false);
        page.AddShape(Box("f"), false);
        page.AddShape(empty, false);
    }
    static BoxShape *Box(const char *label)
    {
        auto *box = new BoxShape();
        box->label = label;
        return box;
    }
    static std::string Name(Shape *shape)
    {
        if (shape->GetType() == ShapeType::Group)
            return "group";
        return static_cast<BoxShape *>(shape)->label;
    }
    static std::vector<std::string> Walk(Shape *first, bool descend)
    {
        std::vector<std::string> names;
        ShapeIterator it(first);
        for (bool more = *it != nullptr; more; more = it.Next(descend))
            names.push_back(Name(*it));
        return names;
    }

    GroupShape page;
    BoxShape *a = nullptr;
    GroupShape *g1 = nullptr;
    GroupShape *g2 = nullptr;
    GroupShape *empty = nullptr;
};

} // namespace

TEST(ShapeIteratorTest, WalksDepthFirstAndClimbsOutOfFinishedGroups)
{
    IteratorPage p;
    EXPECT_EQ(
        IteratorPage::Walk(p.a, true),
        (std::vector<std::string> { "a", "group", "b", "group", "c", "d", "e", "f", "group" }));
    EXPECT_EQ(IteratorPage::Walk(p.a, false),
              (std::vector<std::string> { "a", "group", "f", "group" }));
    // A walk never climbs above the list it started in.
    EXPECT_EQ(IteratorPage::Walk(p.g2->FirstChild(), true),
              (std::vector<std::string> { "c", "d" }));
    EXPECT_TRUE(IteratorPage::Walk(nullptr, true).empty());

    // Skipping one group's members while descending elsewhere.
    std::vector<std::string> names;
    ShapeIterator it(p.g1->FirstChild());
    for (bool more = true; more; more = it.Next(*it != p.g2))
        names.push_back(IteratorPage::Name(*it));
    EXPECT_EQ(names, (std::vector<std::string> { "b", "group", "e" }));
    EXPECT_FALSE(it.Next(true));
    EXPECT_EQ(*it, nullptr);

    EXPECT_EQ(ShapeIterator::GetUngroupedShapes(p.empty).size(), 0);
    EXPECT_EQ(ShapeIterator::GetUngroupedShapes(&p.page).size(), 6);
}
