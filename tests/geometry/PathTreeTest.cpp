#include "geometry/PathTree.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<PathShape> treeSquare(float x, float y, float side, bool closed = true)
{
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> { VERT(x, y), VERT(x + side, y), VERT(x + side, y + side),
                                   VERT(x, y + side) };
    for (int i = 0; i < (closed ? 4 : 3); ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

// Outlines nested three deep, a separate one beside them and a non-path.
struct TreeScene {
    std::unique_ptr<PathShape> outer = treeSquare(0, 0, 100);
    std::unique_ptr<PathShape> hole = treeSquare(10, 10, 50);
    std::unique_ptr<PathShape> island = treeSquare(20, 20, 10);
    std::unique_ptr<PathShape> secondHole = treeSquare(70, 70, 20);
    std::unique_ptr<PathShape> beside = treeSquare(200, 0, 30);

    QList<Shape *> List()
    {
        return { island.get(), outer.get(), nullptr, hole.get(), beside.get(), secondHole.get() };
    }
};

} // namespace

TEST(PathTreeTest, EntriesFollowTheInputWithNestingDepths)
{
    TreeScene scene;
    PathTree tree;
    tree.BuildFrom(scene.List(), false, false, false, nullptr, 0, 0);
    ASSERT_EQ(tree.entries.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tree.entries[i]->index, i);
    EXPECT_EQ(tree.entries[2]->shape, nullptr);
    EXPECT_EQ(tree.entries[2]->path, nullptr);
    EXPECT_EQ(tree.Find(nullptr), nullptr);

    struct Expect {
        PathShape *path;
        int depth;
        PathShape *parent;
    };
    const Expect expected[] = {
        { scene.outer.get(), 0, nullptr },
        { scene.hole.get(), 1, scene.outer.get() },
        { scene.island.get(), 2, scene.hole.get() },
        { scene.secondHole.get(), 1, scene.outer.get() },
        { scene.beside.get(), 0, nullptr },
    };
    int ran = 0;
    for (const Expect &e : expected) {
        const PathTree::INFO *entry = tree.Find(e.path);
        ASSERT_NE(entry, nullptr);
        SCOPED_TRACE(entry->index);
        EXPECT_EQ(entry->depth, e.depth);
        EXPECT_EQ(entry->parent ? entry->parent->path : nullptr, e.parent);
        EXPECT_EQ(e.path->treeIndex, entry->index);
        EXPECT_TRUE(entry->closed);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
    const PathTree::INFO *outer = tree.Find(scene.outer.get());
    ASSERT_EQ(outer->children.size(), 2);
    EXPECT_NEAR(std::fabs(outer->area), 10000.0f, 1e-2f);
}

TEST(PathTreeTest, HoleMarksAndContainerRules)
{
    TreeScene scene;
    PathTree tree;
    tree.markHoles = true;
    scene.outer->treeFlags = PathTreeFlag::Hole; // stale marks are replaced
    tree.BuildFrom(scene.List(), false, false, false, nullptr, 0, 0);
    EXPECT_EQ(scene.outer->treeFlags & PathTreeFlag::Hole, 0u);
    EXPECT_NE(scene.hole->treeFlags & PathTreeFlag::Hole, 0u);
    EXPECT_NE(scene.hole->treeFlags & PathTreeFlag::HoleAmongClosed, 0u);
    EXPECT_EQ(scene.island->treeFlags & PathTreeFlag::Hole, 0u);

    // A flagged container is passed over: the island then sits in the outer square.
    scene.hole->treeFlags |= PathTreeFlag::NoContainer;
    tree.BuildFrom(scene.List(), false, true, false, nullptr, 0, 0);
    EXPECT_EQ(tree.Find(scene.island.get())->parent->path, scene.outer.get());

    // An open outline contains nothing unless asked.
    auto open = treeSquare(0, 0, 100, false);
    auto inside = treeSquare(40, 40, 5);
    tree.BuildFrom({ open.get(), inside.get() }, false, false, false, nullptr, 0, 0);
    EXPECT_EQ(tree.Find(inside.get())->depth, 0);
    EXPECT_FALSE(tree.Find(open.get())->closed);

    tree.flatOnly = true;
    tree.BuildFrom(scene.List(), false, false, false, nullptr, 0, 0);
    EXPECT_EQ(tree.entries.size(), 6);
    EXPECT_EQ(tree.Find(scene.island.get())->parent, nullptr);

    tree.Release();
    EXPECT_TRUE(tree.entries.isEmpty());
    EXPECT_EQ(tree.Find(scene.outer.get()), nullptr);
}

TEST(PathTreeTest, NestedSquaresGetDepthsAndHoleBits)
{
    struct Case {
        const char *name;
        bool quickContains;
    };
    const Case cases[] = { { "full test", false }, { "quick test", true } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto big = treeSquare(0, 0, 10);
        auto middle = treeSquare(2, 2, 6);
        auto small = treeSquare(4, 4, 2);
        PathTree tree;
        tree.markHoles = true;
        tree.quickContains = c.quickContains;
        tree.BuildFrom({ small.get(), big.get(), middle.get() }, false, false, false, nullptr, 0,
                       0);
        const int depths[] = { 2, 0, 1 };
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tree.entries[i]->depth, depths[i]) << i;
        EXPECT_TRUE(tree.entries[0]->simple);
        EXPECT_EQ(big->treeFlags & PathTreeFlag::Hole, 0u);
        EXPECT_NE(middle->treeFlags & PathTreeFlag::Hole, 0u);
        EXPECT_EQ(small->treeFlags & PathTreeFlag::Hole, 0u);
        for (PathShape *path : { big.get(), middle.get(), small.get() })
            EXPECT_EQ(bool(path->treeFlags & PathTreeFlag::Hole),
                      bool(path->treeFlags & PathTreeFlag::HoleAmongClosed));
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST(PathTreeTest, OpenContainerTogglesTheClosedHoleBit)
{
    auto open = treeSquare(-10, -10, 40, false);
    auto outer = treeSquare(0, 0, 10);
    auto inner = treeSquare(2, 2, 6);
    PathTree tree;
    tree.markHoles = true;
    tree.openContainers = true;
    tree.BuildFrom({ open.get(), outer.get(), inner.get() }, false, false, false, nullptr, 0, 0);
    ASSERT_EQ(tree.Find(outer.get())->parent, tree.Find(open.get()));
    EXPECT_EQ(tree.Find(outer.get())->depth, 1);
    EXPECT_EQ(tree.Find(inner.get())->depth, 2);
    EXPECT_NE(outer->treeFlags & PathTreeFlag::Hole, 0u);
    EXPECT_EQ(outer->treeFlags & PathTreeFlag::HoleAmongClosed, 0u);
    EXPECT_EQ(inner->treeFlags & PathTreeFlag::Hole, 0u);
    EXPECT_NE(inner->treeFlags & PathTreeFlag::HoleAmongClosed, 0u);
}

TEST(PathTreeTest, EqualSquaresDoNotNest)
{
    auto a = treeSquare(0, 0, 10);
    auto b = treeSquare(0, 0, 10);
    PathTree tree;
    tree.BuildFrom({ a.get(), b.get() }, false, false, false, nullptr, 0, 0);
    EXPECT_EQ(tree.entries[0]->parent, nullptr);
    EXPECT_EQ(tree.entries[1]->parent, nullptr);
}

// Many squares on a grid, each holding one smaller square: the grid of
// candidates must find every parent.
TEST(PathTreeTest, ManyNestedPairsAllFound)
{
    std::vector<std::unique_ptr<PathShape>> paths;
    QList<Shape *> list;
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 30; ++j) {
            paths.push_back(treeSquare(i * 12.0f, j * 12.0f, 10));
            paths.push_back(treeSquare(i * 12.0f + 3, j * 12.0f + 3, 4));
            list.append(paths[paths.size() - 2].get());
            list.append(paths.back().get());
        }
    }
    PathTree tree;
    tree.BuildFrom(list, false, false, false, nullptr, 0, 0);
    for (qsizetype i = 0; i < list.size(); i += 2) {
        ASSERT_EQ(tree.entries[i]->depth, 0) << i;
        ASSERT_EQ(tree.entries[i + 1]->parent, tree.entries[i]) << i;
    }
}

TEST(PathTreeTest, RemoveReplaceAndCopy)
{
    TreeScene scene;
    PathTree tree;
    tree.BuildFrom(scene.List(), false, false, false, nullptr, 0, 0);

    PathTree copy(tree);
    ASSERT_EQ(copy.entries.size(), tree.entries.size());
    const PathTree::INFO *copiedIsland = copy.Find(scene.island.get());
    ASSERT_NE(copiedIsland, tree.Find(scene.island.get()));
    EXPECT_EQ(copiedIsland->parent, copy.Find(scene.hole.get()));
    EXPECT_EQ(copy.Find(scene.outer.get())->children.size(), 2);

    // Taking out the middle entry re-parents its child; depths stay.
    ASSERT_TRUE(tree.RemoveEntry(scene.hole.get()));
    const PathTree::INFO *island = tree.Find(scene.island.get());
    EXPECT_EQ(island->parent, tree.Find(scene.outer.get()));
    EXPECT_EQ(island->depth, 2);
    EXPECT_TRUE(tree.Find(scene.outer.get())->children.contains(island));
    EXPECT_EQ(tree.entries.size(), 5);
    EXPECT_FALSE(tree.RemoveEntry(scene.hole.get()));
    // The copy is untouched.
    EXPECT_EQ(copy.Find(scene.island.get())->parent->path, scene.hole.get());

    auto replacement = treeSquare(20, 20, 10);
    EXPECT_TRUE(tree.ReplaceEntry(scene.island.get(), replacement.get()));
    EXPECT_EQ(tree.Find(scene.island.get()), nullptr);
    EXPECT_EQ(tree.Find(replacement.get())->path, replacement.get());
    EXPECT_FALSE(tree.ReplaceEntry(scene.island.get(), replacement.get()));
}

// Rings within rings, each ring's parent the next larger one, with squares
// side by side inside the innermost ring and one beside them all.
TEST(PathTreeTest, RingsWithinRingsFindTheNextLargerRing)
{
    std::vector<std::unique_ptr<PathShape>> paths;
    const int rings = 60;
    for (int i = 0; i < rings; ++i)
        paths.push_back(treeSquare(float(i), float(i), float(2 * (rings - i) + 40)));
    for (int i = 0; i < 5; ++i)
        paths.push_back(treeSquare(float(rings + 2 + 7 * i), float(rings + 2), 5.0f));
    paths.push_back(treeSquare(1000.0f, 0.0f, 5.0f));
    QList<Shape *> shapes;
    for (const auto &path : paths)
        shapes.append(path.get());
    PathTree tree;
    tree.BuildFrom(shapes, true, false, false, nullptr, 0, 0);
    ASSERT_EQ(tree.entries.size(), shapes.size());
    EXPECT_EQ(tree.entries[0]->parent, nullptr);
    for (int i = 1; i < rings; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(tree.entries[i]->parent, nullptr);
        EXPECT_EQ(tree.entries[i]->parent->index, i - 1);
        EXPECT_EQ(tree.entries[i]->depth, i);
    }
    for (int i = rings; i < rings + 5; ++i) {
        ASSERT_NE(tree.entries[i]->parent, nullptr);
        EXPECT_EQ(tree.entries[i]->parent->index, rings - 1);
    }
    EXPECT_EQ(tree.entries.last()->parent, nullptr);
}
