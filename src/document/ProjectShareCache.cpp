#include "ProjectShareCache.h"

#include "shapes/PathElements.h"

#include <QCryptographicHash>
#include <QDebug>

namespace {

void projectDigestAdd(QCryptographicHash &hash, const VERT &v)
{
    const float values[6] = { v.vx, v.vy, v.c0x, v.c0y, v.c1x, v.c1y };
    for (float f : values) {
        f += 0.0f; // -0 and +0 are the same vertex
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&f), sizeof f));
    }
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&v.sm), sizeof v.sm));
}

void projectDigestAdd(QCryptographicHash &hash, const PRIM &p)
{
    const int32_t values[3] = { int32_t(p.T), p.p0, p.p1 };
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(values), sizeof values));
}

} // namespace

template<typename T> ProjectShareCache<T>::~ProjectShareCache()
{
    // Shapes leave the caches before their project goes; a list still
    // registered here would call a dead cache.
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!it.value().isDetached()) {
            qWarning() << "ProjectShareCache: a shared path list outlives its project";
            break;
        }
    }
}

template<typename T> QByteArray ProjectShareCache<T>::Digest(const QList<T> &list)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const T &element : list)
        projectDigestAdd(hash, element);
    return hash.result();
}

template<typename T> void ProjectShareCache<T>::Register(QSVector<T> &list)
{
    if (list.ShareCache() == this)
        return;
    list.LeaveCache();
    const QByteArray digest = Digest(list);
    auto found = m_entries.constFind(digest);
    if (found != m_entries.cend() && found.value() == static_cast<const QList<T> &>(list))
        static_cast<QList<T> &>(list) = found.value();
    else
        m_entries.insert(digest, list);
    list.SetShareCache(this);
}

template<typename T> void ProjectShareCache<T>::Release(QList<T> &list)
{
    const QByteArray digest = Digest(list);
    auto found = m_entries.find(digest);
    list.clear();
    // The holder may have changed its copy since it registered; only an
    // entry nobody else holds any more is dropped.
    if (found != m_entries.end() && found.value().isDetached())
        m_entries.erase(found);
}

template class ProjectShareCache<VERT>;
template class ProjectShareCache<PRIM>;
