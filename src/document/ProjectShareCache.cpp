#include "ProjectShareCache.h"

#include "shapes/PathElements.h"

#include <QCryptographicHash>
#include <QDebug>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The bytes a list's digest covers, gathered first: hashing element by
// element costs a call per float.
char *projectDigestWrite(char *out, const VERT &v)
{
    const float values[6] = { v.vx, v.vy, v.c0x, v.c0y, v.c1x, v.c1y };
    for (float f : values) {
        f += 0.0f; // -0 and +0 are the same vertex
        std::memcpy(out, &f, sizeof f);
        out += sizeof f;
    }
    std::memcpy(out, &v.sm, sizeof v.sm);
    return out + sizeof v.sm;
}

char *projectDigestWrite(char *out, const PRIM &p)
{
    const int32_t values[3] = { int32_t(p.T), p.p0, p.p1 };
    std::memcpy(out, values, sizeof values);
    return out + sizeof values;
}

constexpr qsizetype projectDigestSize(const VERT *) { return 6 * sizeof(float) + sizeof(VERT::sm); }
constexpr qsizetype projectDigestSize(const PRIM *) { return 3 * sizeof(int32_t); }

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

template<typename T>
typename ProjectShareCache<T>::DigestBytes ProjectShareCache<T>::DigestOf(const QList<T> &list)
{
    thread_local std::vector<char> bytes;
    thread_local QCryptographicHash hash(QCryptographicHash::Md5);
    bytes.resize(size_t(list.size() * projectDigestSize(static_cast<const T *>(nullptr))));
    char *out = bytes.data();
    for (const T &element : list)
        out = projectDigestWrite(out, element);
    hash.reset();
    hash.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    DigestBytes digest {};
    const QByteArrayView result = hash.resultView();
    std::memcpy(digest.data(), result.data(), std::min(size_t(result.size()), digest.size()));
    return digest;
}

template<typename T> QByteArray ProjectShareCache<T>::Digest(const QList<T> &list)
{
    const DigestBytes digest = DigestOf(list);
    return QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size()));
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
