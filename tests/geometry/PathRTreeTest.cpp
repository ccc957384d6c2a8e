#include "geometry/PathRTree.h"

#include "CapturedLog.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <random>

namespace {

Rect2 rtreeBox(float x, float y, float w, float h)
{
    return Rect2(Point2(x, y), Point2(x + w, y + h));
}

} // namespace

TEST(PathRTreeTest, NinthInsertSplitsTheRootLeaf)
{
    PathRTree tree(8);
    for (int i = 0; i < 8; ++i)
        tree.insert(Point2(float(i), 0), Point2(float(i) + 0.5f, 1), i + 1);
    EXPECT_TRUE(tree.root->isLeaf);
    EXPECT_EQ(tree.root->entries.size(), 8);

    tree.insert(Point2(8, 0), Point2(8.5f, 1), 9);
    ASSERT_FALSE(tree.root->isLeaf);
    ASSERT_EQ(tree.root->entries.size(), 2);
    ASSERT_EQ(tree.root->children.size(), 2);
    EXPECT_EQ(tree.root->children[0]->entries.size(), 4);
    EXPECT_EQ(tree.root->children[1]->entries.size(), 5);
    EXPECT_TRUE(tree.root->children[0]->isLeaf);
    EXPECT_EQ(tree.root->entries[0].id, 0);
    // Each inner entry's box covers its child.
    EXPECT_FLOAT_EQ(tree.root->entries[0].box.x, 0.0f);
    EXPECT_FLOAT_EQ(tree.root->entries[0].box.x + tree.root->entries[0].box.w, 3.5f);
    EXPECT_FLOAT_EQ(tree.root->entries[1].box.x, 4.0f);
}

// Random boxes, many splits deep: every query answers exactly the boxes a
// scan finds.
TEST(PathRTreeTest, QueriesAgreeWithBruteForce)
{
    std::mt19937 random(4242);
    std::uniform_real_distribution<float> position(0.0f, 1000.0f);
    std::uniform_real_distribution<float> size(0.0f, 30.0f);
    PathRTree tree(8);
    QList<Rect2> boxes;
    for (int i = 0; i < 3000; ++i) {
        const Point2 a(position(random), position(random));
        const Point2 b = a + Point2(size(random), size(random));
        tree.insert(a, b, i);
        boxes.append(Rect2(a, b));
    }
    int compared = 0;
    for (int q = 0; q < 300; ++q) {
        const Rect2 query
            = rtreeBox(position(random), position(random), 60.0f * (q % 5), 40.0f * (q % 3));
        QList<int> ids;
        tree.query(query, ids);
        std::sort(ids.begin(), ids.end());
        QList<int> expected;
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i].Intersects(query))
                expected.append(i);
        }
        ASSERT_EQ(ids, expected) << "query " << q;
        compared += int(expected.size());
    }
    EXPECT_GT(compared, 300);
}

TEST(PathRTreeTest, PathPrimitivesBoundariesAndCurves)
{
    PathShape path;
    // A horizontal line (a zero-height box), a vertical line and a Bézier.
    path.verts = QSVector<VERT> { VERT(0, 0), VERT(10, 0), VERT(10, 10),
                                  VERT(Point2(20, 10), Point2(1, 0), Point2(15, 20)) };
    path.verts[2].SetOut(Point2(12, 20));
    path.prims.append(PRIM(PRIM_LINE, 0, 1));
    path.prims.append(PRIM(PRIM_LINE, 1, 2));
    path.prims.append(PRIM(PRIM_BEZIER, 2, 3));
    PathRTree tree(&path, 8);

    QList<int> ids;
    tree.query(rtreeBox(4, -1, 1, 2), ids); // crosses the flat box
    EXPECT_EQ(ids, QList<int>({ 0 }));
    ids.clear();
    tree.query(rtreeBox(10, 4, 3, 1), ids); // touches the vertical line's box at its edge
    EXPECT_TRUE(ids.contains(1));
    ids.clear();
    tree.query(rtreeBox(11, 11, 6, 9), ids); // near the curve: its control polygon's boxes
    EXPECT_EQ(ids.count(2), 3);

    CapturedLog log;
    tree.checkRTree();
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("Error")) << line.toStdString();
}
