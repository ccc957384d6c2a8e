#include "toolpath/DepGraph.h"

#include <gtest/gtest.h>

namespace {

int a, b, c, d; // objects are opaque addresses

QSet<void *> Objects(const QSet<DepNode *> &nodes)
{
    QSet<void *> objects;
    for (DepNode *node : nodes)
        objects.insert(node->object);
    return objects;
}

TEST(DepGraphTest, NestedPathsFreeFromTheInside)
{
    DepGraph graph;
    graph.AddDependency(&a, DepNode::Default, &b, DepNode::Default); // outer on middle
    graph.AddDependency(&b, DepNode::Default, &c, DepNode::Default); // middle on inner
    graph.FindSources();
    EXPECT_EQ(Objects(graph.sources), QSet<void *>({ &c }));

    QSet<DepNode *> freed;
    graph.RemoveSource(&c, freed);
    EXPECT_EQ(Objects(freed), QSet<void *>({ &b }));
    freed.clear();
    graph.RemoveSource(&b, freed);
    EXPECT_EQ(Objects(freed), QSet<void *>({ &a }));
    EXPECT_EQ(Objects(graph.sources), QSet<void *>({ &a }));

    freed.clear();
    graph.RemoveSource(&d, freed); // no node: nothing happens
    EXPECT_TRUE(freed.isEmpty());
    EXPECT_EQ(graph.nodes.size(), 1);
}

TEST(DepGraphTest, AnOutlineWaitsForAllItsHoles)
{
    DepGraph graph;
    graph.AddDependency(&a, DepNode::Default, &b, DepNode::Default);
    graph.AddDependency(&a, DepNode::Default, &c, DepNode::Default);
    graph.AddDependency(&a, DepNode::Default, &c, DepNode::Default); // repeated: no change
    graph.FindSources();
    EXPECT_EQ(Objects(graph.sources), QSet<void *>({ &b, &c }));
    QSet<DepNode *> freed;
    graph.RemoveSource(&b, freed);
    EXPECT_TRUE(freed.isEmpty());
    graph.RemoveSource(&c, freed);
    EXPECT_EQ(Objects(freed), QSet<void *>({ &a }));
}

TEST(DepGraphTest, SourcesOfGraphsWithoutLinks)
{
    DepGraph graph;
    graph.FindSources();
    EXPECT_TRUE(graph.sources.isEmpty());
    graph.AddObject(&a, DepNode::Default);
    graph.AddObject(&b, DepNode::Default);
    graph.FindSources();
    EXPECT_EQ(Objects(graph.sources), QSet<void *>({ &a, &b }));
}

TEST(DepGraphTest, MergeMovesLinksAndDropsTheDirectOne)
{
    DepGraph graph;
    graph.AddDependency(&b, DepNode::Default, &a, DepNode::Default); // b depended on a
    graph.AddDependency(&a, DepNode::Default, &c, DepNode::Default); // a on c
    graph.AddDependency(&d, DepNode::Default, &a, DepNode::Default); // d on a
    graph.MergeObject(&a, &b);
    EXPECT_EQ(graph.FindNode(&a), nullptr);
    DepNode *nodeB = graph.FindNode(&b);
    ASSERT_NE(nodeB, nullptr);
    EXPECT_EQ(Objects(nodeB->dependsOn), QSet<void *>({ &c }));
    EXPECT_EQ(Objects(nodeB->dependents), QSet<void *>({ &d }));
    EXPECT_EQ(Objects(graph.FindNode(&c)->dependents), QSet<void *>({ &b }));
    EXPECT_EQ(graph.GetMostUpstream(&d)->object, &c);

    graph.ReplaceObject(&c, &a);
    EXPECT_EQ(graph.FindNode(&c), nullptr);
    EXPECT_EQ(graph.GetMostUpstream(&d)->object, &a);
}

TEST(DepGraphTest, MostUpstreamStopsOnACycle)
{
    DepGraph graph;
    graph.AddDependency(&a, DepNode::Default, &b, DepNode::Default);
    graph.AddDependency(&b, DepNode::Default, &a, DepNode::Default);
    EXPECT_NE(graph.GetMostUpstream(&a), nullptr);
    graph.RemoveObject(&a);
    EXPECT_TRUE(graph.FindNode(&b)->dependsOn.isEmpty());
    EXPECT_TRUE(graph.FindNode(&b)->dependents.isEmpty());
}

} // namespace
