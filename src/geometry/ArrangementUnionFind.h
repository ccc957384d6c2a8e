#pragma once

#include <QList>

#include <algorithm>
#include <numeric>

// Disjoint sets over 0 .. size-1 with path halving. The smaller root survives
// a union, so the numbering does not depend on the order of unions.
class ArrangementUnionFind {
public:
    explicit ArrangementUnionFind(qsizetype size)
        : m_parent(size)
    {
        std::iota(m_parent.begin(), m_parent.end(), 0);
    }
    int Find(int x)
    {
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }
    void Unite(int a, int b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b)
            m_parent[std::max(a, b)] = std::min(a, b);
    }

private:
    QList<int> m_parent;
};
