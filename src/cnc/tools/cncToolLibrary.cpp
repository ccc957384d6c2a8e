#include "cncToolLibrary.h"

#include <QMutexLocker>

cncToolLibrary &cncToolLibrary::Current()
{
    static cncToolLibrary library;
    return library;
}

void cncToolLibrary::AddProjectTool(const cncToolDef &tool)
{
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    m_projectToolsByHash.insert(tool.hash, tool);
}

void cncToolLibrary::ClearProjectTools()
{
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    m_projectToolsByHash.clear();
    m_projectToolsByGuid.clear();
}

void cncToolLibrary::RebuildProjectToolGuids()
{
    QMap<QByteArray, cncToolDef> tools;
    {
        QMutexLocker<QRecursiveMutex> lock(&m_mutex);
        m_projectToolsByGuid.clear();
        tools = m_projectToolsByHash;
    }
    // Guid may ask IsGuidUsed, so it runs without the lock held.
    QMap<QString, cncToolDef> byGuid;
    for (auto it = tools.begin(); it != tools.end(); ++it)
        byGuid.insert(it.value().Guid(), it.value());
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    m_projectToolsByHash = tools;
    m_projectToolsByGuid = byGuid;
}

void cncToolLibrary::AddLibraryTool(const cncToolDef &tool)
{
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    if (!tool.guid.isEmpty())
        m_libraryToolsByGuid.insert(tool.guid, tool);
}

bool cncToolLibrary::IsGuidUsed(const QString &guid) const
{
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    return m_libraryToolsByGuid.contains(guid) || m_projectToolsByGuid.contains(guid);
}

QMap<QByteArray, cncToolDef> cncToolLibrary::projectToolsByHash() const
{
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    return m_projectToolsByHash;
}

int cncToolLibrary::projectToolCount() const
{
    QMutexLocker<QRecursiveMutex> lock(&m_mutex);
    return int(m_projectToolsByHash.size());
}
