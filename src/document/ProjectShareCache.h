#pragma once

#include "shapes/QSVector.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <array>

// One of a project's tables of shared path lists: identical vertex or
// primitive lists across the project's shapes keep a single storage. Lists
// are found by an MD5 digest of their exact elements (direction included).
template<typename T> class ProjectShareCache : public QSVectorShareCache<T> {
public:
    ProjectShareCache() = default;
    ProjectShareCache(const ProjectShareCache &) = delete;
    ProjectShareCache &operator=(const ProjectShareCache &) = delete;
    ~ProjectShareCache() override;

    // Points list at this cache; an identical cached list replaces its
    // content (sharing the storage), a new one is stored.
    void Register(QSVector<T> &list);
    void Release(QList<T> &list) override;

    int EntryCount() const { return int(m_entries.size()); }
    // Drops every entry whose only holder is the cache itself.
    void Clear() { m_entries.clear(); }

    using DigestBytes = std::array<unsigned char, 16>;
    static QByteArray Digest(const QList<T> &list);
    // The same digest without an allocation: a write digests every list.
    static DigestBytes DigestOf(const QList<T> &list);

private:
    QHash<QByteArray, QList<T>> m_entries;
};
