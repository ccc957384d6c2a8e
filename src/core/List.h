#pragma once

#include "MinList.h"
#include "Node.h"

// A MinList of named Nodes with lookup by name.
class List : public MinList {
public:
    List() = default;
    ~List() override = default;

    // The first node from `start` on (inclusive) whose name equals `name`;
    // pass head for the whole list, a found node's next for the next match.
    // The nodes from start on must be Nodes.
    Node *Find(const char *name, Node *start) const;
};
