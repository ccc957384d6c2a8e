#pragma once

#include "MinNode.h"

#include <cstdint>

// The name hash of Node and List: 0xFFFFFFFF, then hash × 33 + byte for every
// byte (unsigned) up to the NUL; null and empty texts give 0xFFFFFFFF.
uint32_t CalculateHash(const char *text);

// A list node with an owned, NUL-terminated name and its hash, for lookup by
// name (List::Find).
class Node : public MinNode {
public:
    char *name = nullptr;
    uint32_t hash = 0xFFFFFFFFu;

    explicit Node(const char *nodeName = nullptr);
    // A copy has its own copy of the name and starts unlinked.
    Node(const Node &other);
    Node &operator=(const Node &other);
    ~Node() override;

    void SetName(const char *nodeName);
    // Copies exactly `length` bytes and adds a NUL; the hash stops at the first NUL.
    void SetName(const char *text, long length);
};
