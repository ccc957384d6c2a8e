#include "geometry/PathTree.h"

#include "shapes/PathShape.h"


#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
struct TreeScene
{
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
