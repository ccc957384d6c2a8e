#include "Node.h"

#include <cstring>

uint32_t CalculateHash(const char *text)
{
    uint32_t hash = 0xFFFFFFFFu;
    if (!text)
        return hash;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c)
        hash = hash * 33u + *c;
    return hash;
}

Node::Node(const char *nodeName) { SetName(nodeName); }

Node::Node(const Node &other)
    : MinNode(other)
{
    SetName(other.name);
}

Node &Node::operator=(const Node &other)
{
    if (this != &other)
        SetName(other.name);
    return *this;
}

Node::~Node() { delete[] name; }

void Node::SetName(const char *nodeName)
{
    SetName(nodeName, nodeName ? long(std::strlen(nodeName)) : 0);
}

void Node::SetName(const char *text, long length)
{
    // Copy before freeing: the text may be our own name.
    char *copy = nullptr;
    if (text) {
        const size_t size = length > 0 ? size_t(length) : 0;
        copy = new char[size + 1];
        std::memcpy(copy, text, size);
        copy[size] = '\0';
    }
    delete[] name;
    name = copy;
    hash = CalculateHash(name);
}
