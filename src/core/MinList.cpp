#include "MinList.h"

#include "core/Check.h"

#include <QtGlobal>

MinList::~MinList()
{
    if (ownsNodes)
        DeleteNodes();
}

void MinList::DeleteNodes()
{
    while (head) {
        MinNode *node = RemNode(head);
        delete node;
    }
}

MinNode *MinList::GetNode(unsigned n) const
{
    if (n >= unsigned(count < 0 ? 0 : count))
        return nullptr;
    MinNode *node = head;
    while (node && n-- > 0)
        node = node->next;
    return node;
}

MinNode *MinList::RemNode(MinNode *node)
{
    if (!node)
        return nullptr;
    // The links tell cheaply whether the node can be ours: a node without a
    // predecessor must be our head, one without a successor our tail.
    // Unlinking anything else would corrupt both lists' counts.
    CORE_CHECK(node->list == this && !((!node->prev && head != node) || (!node->next && tail != node)),
               qWarning("MinList::RemNode: the node is not in this list");
               return nullptr);
    if (head == node)
        head = node->next;
    if (tail == node)
        tail = node->prev;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
    node->list = nullptr;
    --count;
    return node;
}

int MinList::Index(const MinNode *node) const
{
    if (!node)
        return -1;
    int index = 0;
    for (const MinNode *n = head; n; n = n->next, ++index) {
        if (n == node)
            return index;
    }
    return -1;
}

MinNode *MinList::AddNode(MinNode *after, MinNode *node)
{
    if (!node)
        return nullptr;
    // A node links into one list at a time; inserting a linked node would
    // tear its old neighbours apart.
    CORE_CHECK(!(node->list || node->next || node->prev || node == head),
               qWarning("MinList::AddNode: the node is already in a list");
               return nullptr);
    // Inserting after a node of another list would link into that list's
    // chain while counting here.
    CORE_CHECK(!after || after->list == this,
               qWarning("MinList::AddNode: the node to insert after is not in this list");
               return nullptr);
    MinNode *following = after ? after->next : head;
    node->prev = after;
    node->next = following;
    node->list = this;
    if (after)
        after->next = node;
    else
        head = node;
    if (following)
        following->prev = node;
    else
        tail = node;
    ++count;
    return following;
}

bool MinList::IsInList(const MinNode *node) const { return node && node->list == this; }
