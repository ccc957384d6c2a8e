#pragma once

#include "ProjectShareCache.h"
#include "shapes/PathElements.h"

#include <QString>

class PathShape;

// The open document. This holds what the shapes need of it so far: the file
// name and the share caches of path data; pages, layers and the file format
// arrive with the document subsystem.
class Project {
public:
    Project();
    ~Project();
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    // The path of the project file; empty until saved or opened.
    QString filename;

    // Sharing of identical path lists is off until enabled; turning it off
    // leaves lists already registered where they are.
    void EnableVertPrimCache(bool enable) { m_vertPrimCacheEnabled = enable; }
    bool IsVertPrimCacheEnabled() const { return m_vertPrimCacheEnabled; }

    // Registers the path's vertex and primitive lists in the share caches,
    // so identical lists share storage. Nothing happens while disabled.
    void SharePrimVert(PathShape *path);

    const ProjectShareCache<PRIM> &PrimCache() const { return m_primCache; }
    const ProjectShareCache<VERT> &VertCache() const { return m_vertCache; }

private:
    bool m_vertPrimCacheEnabled = false;
    ProjectShareCache<PRIM> m_primCache;
    ProjectShareCache<VERT> m_vertCache;
};
