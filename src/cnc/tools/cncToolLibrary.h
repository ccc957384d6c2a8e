#pragma once

#include "operations/cncToolDef.h"

#include <QByteArray>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>

// The current tool library: library tools by GUID, and the project's tools
// by content hash and by GUID. So far only what tool definitions and the
// project reader need; categories and the library file come with the tool
// library itself.
class cncToolLibrary {
public:
    // The library in use for the whole run.
    static cncToolLibrary &Current();

    // Registers a copy under its content hash, replacing a tool with the same hash.
    void AddProjectTool(const cncToolDef &tool);
    // Empties the project tools; called before a project is read.
    void ClearProjectTools();
    // Rebuilds the by-GUID index of the project tools from the by-hash map,
    // giving each its GUID.
    void RebuildProjectToolGuids();
    void AddLibraryTool(const cncToolDef &tool);

    // Whether a library or project tool is stored under guid. Safe from any
    // thread: tool copies made by workers ask it too.
    bool IsGuidUsed(const QString &guid) const;

    QMap<QByteArray, cncToolDef> projectToolsByHash() const;
    int projectToolCount() const;

private:
    // Recursive: copying a tool inside may ask IsGuidUsed.
    mutable QRecursiveMutex m_mutex;
    QMap<QString, cncToolDef> m_libraryToolsByGuid;
    QMap<QByteArray, cncToolDef> m_projectToolsByHash;
    QMap<QString, cncToolDef> m_projectToolsByGuid;
};
