#pragma once

class MinList;

// The base of every object that lives in an intrusive list (MinList): the
// object carries its own links and the list it is in, so membership is
// known without a walk. Only the list's operations change them, so a copy of
// a node starts unlinked and assignment leaves the links alone.
class MinNode {
public:
    MinNode *next = nullptr;
    MinNode *prev = nullptr;

    MinNode() = default;
    MinNode(const MinNode &) { }
    MinNode &operator=(const MinNode &) { return *this; }
    virtual ~MinNode() = default;

private:
    friend class MinList;
    const MinList *list = nullptr; // the list that linked it; null when unlinked
};
