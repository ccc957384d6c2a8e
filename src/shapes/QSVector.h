#pragma once

#include <QList>

#include <utility>

template<typename T> class QSVector;

// A project's table of shared element lists. A registered QSVector calls
// Release when it goes away, so the table can drop an entry nobody else holds.
template<typename T> class QSVectorShareCache {
public:
    virtual ~QSVectorShareCache() = default;
    // One holder of `list` is about to let its storage go. The cache may
    // release the storage itself; the list must be empty or released after.
    virtual void Release(QList<T> &list) = 0;
};

// The list type of path data: a QList (implicitly shared, copied on write)
// that may also be registered in a project's share cache, so identical
// vertex or primitive lists across a project keep one storage.
template<typename T> class QSVector : public QList<T> {
public:
    QSVector() = default;
    QSVector(std::initializer_list<T> items)
        : QList<T>(items)
    {
    }
    // A plain list is never registered.
    QSVector(const QList<T> &list)
        : QList<T>(list)
    {
    }
    QSVector(QList<T> &&list)
        : QList<T>(std::move(list))
    {
    }
    // Copies share the storage and the cache link.
    QSVector(const QSVector &other)
        : QList<T>(other)
        , m_cache(other.m_cache)
    {
    }
    QSVector(QSVector &&other) noexcept
        : QList<T>(std::move(static_cast<QList<T> &>(other)))
        , m_cache(std::exchange(other.m_cache, nullptr))
    {
    }
    ~QSVector() { LeaveCache(); }

    QSVector &operator=(const QSVector &other)
    {
        if (this != &other) {
            LeaveCache();
            QList<T>::operator=(other);
            m_cache = other.m_cache;
        }
        return *this;
    }
    QSVector &operator=(QSVector &&other) noexcept
    {
        if (this != &other) {
            LeaveCache();
            QList<T>::operator=(std::move(static_cast<QList<T> &>(other)));
            m_cache = std::exchange(other.m_cache, nullptr);
        }
        return *this;
    }
    // Replacing the content with a plain list leaves the cache.
    QSVector &operator=(const QList<T> &list)
    {
        LeaveCache();
        QList<T>::operator=(list);
        return *this;
    }
    QSVector &operator=(QList<T> &&list)
    {
        LeaveCache();
        QList<T>::operator=(std::move(list));
        return *this;
    }

    QSVectorShareCache<T> *ShareCache() const { return m_cache; }
    // Used by the project's cache when it registers the list.
    void SetShareCache(QSVectorShareCache<T> *cache) { m_cache = cache; }

    // Tells the cache that this holder is gone and releases the storage.
    void LeaveCache()
    {
        if (QSVectorShareCache<T> *cache = std::exchange(m_cache, nullptr)) {
            cache->Release(*this);
            QList<T>::clear();
        }
    }

private:
    QSVectorShareCache<T> *m_cache = nullptr;
};
