#include "List.h"

#include <cstring>

Node *List::Find(const char *name, Node *start) const
{
    if (!name || !start)
        return nullptr;
    const uint32_t wanted = CalculateHash(name);
    for (MinNode *n = start; n; n = n->next) {
        Node *node = static_cast<Node *>(n);
        if (node->name && node->hash == wanted && std::strcmp(node->name, name) == 0)
            return node;
    }
    return nullptr;
}
