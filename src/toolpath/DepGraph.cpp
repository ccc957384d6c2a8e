#include "toolpath/DepGraph.h"

DepGraph::DepGraph() = default;

DepGraph::~DepGraph() { Reset(); }

void DepGraph::Reset()
{
    qDeleteAll(nodes);
    nodes.clear();
    sources.clear();
}

DepNode *DepGraph::AddObject(void *object, DepNode::TYPE type)
{
    if (DepNode *existing = nodes.value(object))
        return existing;
    auto *node = new DepNode;
    node->object = object;
    node->type = type;
    nodes.insert(object, node);
    return node;
}

void DepGraph::AddDependency(void *a, DepNode::TYPE typeA, void *b, DepNode::TYPE typeB)
{
    DepNode *nodeA = AddObject(a, typeA);
    DepNode *nodeB = AddObject(b, typeB);
    if (nodeA == nodeB)
        return;
    nodeA->dependsOn.insert(nodeB);
    nodeB->dependents.insert(nodeA);
}

void DepGraph::FindSources()
{
    sources.clear();
    for (DepNode *node : std::as_const(nodes)) {
        if (node->dependsOn.isEmpty())
            sources.insert(node);
    }
}

void DepGraph::RemoveSource(void *object, QSet<DepNode *> &freed)
{
    DepNode *node = nodes.take(object);
    if (!node)
        return;
    for (DepNode *dependent : std::as_const(node->dependents)) {
        dependent->dependsOn.remove(node);
        if (dependent->dependsOn.isEmpty()) {
            sources.insert(dependent);
            freed.insert(dependent);
        }
    }
    // A caller that removes a node which still had dependencies must not
    // leave dangling links behind.
    for (DepNode *upstream : std::as_const(node->dependsOn))
        upstream->dependents.remove(node);
    sources.remove(node);
    freed.remove(node);
    delete node;
}

void DepGraph::RemoveObject(void *object)
{
    DepNode *node = nodes.take(object);
    if (!node)
        return;
    for (DepNode *upstream : std::as_const(node->dependsOn))
        upstream->dependents.remove(node);
    for (DepNode *dependent : std::as_const(node->dependents))
        dependent->dependsOn.remove(node);
    sources.remove(node);
    delete node;
}

DepNode *DepGraph::FindNode(void *object) const { return nodes.value(object); }

void DepGraph::ReplaceObject(void *oldObject, void *newObject)
{
    if (oldObject == newObject || !nodes.contains(oldObject))
        return;
    DepNode *node = nodes.take(oldObject);
    // The new object's own node, if any, gives way to the replacement.
    RemoveObject(newObject);
    node->object = newObject;
    nodes.insert(newObject, node);
}

void DepGraph::MergeObject(void *a, void *b)
{
    DepNode *nodeA = nodes.value(a);
    DepNode *nodeB = nodes.value(b);
    if (!nodeA || !nodeB || nodeA == nodeB)
        return;
    nodeB->dependsOn.remove(nodeA);
    nodeA->dependents.remove(nodeB);
    nodeA->dependsOn.remove(nodeB);
    nodeB->dependents.remove(nodeA);
    for (DepNode *upstream : std::as_const(nodeA->dependsOn)) {
        nodeB->dependsOn.insert(upstream);
        upstream->dependents.insert(nodeB);
    }
    for (DepNode *dependent : std::as_const(nodeA->dependents)) {
        dependent->dependsOn.insert(nodeB);
        nodeB->dependents.insert(dependent);
    }
    RemoveObject(a);
}

DepNode *DepGraph::GetMostUpstream(void *object) const
{
    DepNode *node = nodes.value(object);
    if (!node)
        return nullptr;
    QSet<DepNode *> seen;
    while (!node->dependsOn.isEmpty() && !seen.contains(node)) {
        seen.insert(node);
        node = *node->dependsOn.cbegin();
    }
    return node;
}
