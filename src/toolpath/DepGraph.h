#pragma once

#include <QHash>
#include <QSet>

#include <cstdint>

// One object of a dependency graph and its links in both directions: B is
// in A's dependsOn exactly when A is in B's dependents.
struct DepNode {
    enum TYPE : int32_t { Default = 0 };

    void *object = nullptr;
    TYPE type = Default;
    QSet<DepNode *> dependsOn; // handled before this one
    QSet<DepNode *> dependents; // waiting for this one
};

// Which objects must be handled before which; the generators use it to cut
// inner contours before the contours around them. Objects are opaque; the
// graph owns its nodes. Not synchronised.
class DepGraph {
public:
    DepGraph();
    ~DepGraph();
    DepGraph(const DepGraph &) = delete;
    DepGraph &operator=(const DepGraph &) = delete;

    void Reset();
    // An object that already has a node keeps it (with its links).
    DepNode *AddObject(void *object, DepNode::TYPE type);
    // a depends on b.
    void AddDependency(void *a, DepNode::TYPE typeA, void *b, DepNode::TYPE typeB);
    void FindSources();
    // Removes a handled source; freed receives the nodes that just lost their
    // last dependency (they also join sources).
    void RemoveSource(void *object, QSet<DepNode *> &freed);
    void RemoveObject(void *object);
    DepNode *FindNode(void *object) const;
    void ReplaceObject(void *oldObject, void *newObject);
    void MergeObject(void *a, void *b);
    // Follows the first dependency until a node without one; stops on a cycle.
    DepNode *GetMostUpstream(void *object) const;

    QSet<DepNode *> sources;
    QHash<void *, DepNode *> nodes;
};
