#pragma once

#include "MinNode.h"

#include <cstdint>

// An intrusive doubly linked list of MinNodes. It either owns its nodes
// (ownsNodes, the default) and deletes them through their virtual
// destructors when destroyed, or only links them. No locking: one thread at a
// time. Insertion, removal and IsInList are O(1); positions walk from head.
class MinList {
public:
    bool ownsNodes = true;
    int32_t count = 0;
    MinNode *head = nullptr;
    MinNode *tail = nullptr;

    MinList() = default;
    // A copy would delete the same nodes twice.
    MinList(const MinList &) = delete;
    MinList &operator=(const MinList &) = delete;
    virtual ~MinList();

    // The node at 0-based position n; null past the end.
    MinNode *GetNode(unsigned n) const;
    // Unlinks the node (not deleted) and returns it; null for null. The node
    // must be in this list; one whose links show it cannot be (no predecessor
    // yet not the head, no successor yet not the tail) is refused with a warning.
    MinNode *RemNode(MinNode *node);
    // The 0-based position of the node, −1 when it is not in the list.
    int Index(const MinNode *node) const;
    // Inserts node after `after` (at the head when `after` is null) and returns
    // the node that now follows it, null when it is the new tail.
    // Appending is AddNode(tail, node). A node that is still linked is refused.
    MinNode *AddNode(MinNode *after, MinNode *node);
    // Whether this list linked the node (and has not unlinked it since).
    bool IsInList(const MinNode *node) const;

protected:
    // Unlinks and deletes every node.
    void DeleteNodes();
};
