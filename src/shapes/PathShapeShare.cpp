#include "PathShape.h"

#include "core/Globs.h"
#include "document/Project.h"

void PathShape::Share()
{
    if (Project *project = Globs::Proj())
        project->SharePrimVert(this);
}

void PathShape::ClearPrimsAndVerts()
{
    prims.LeaveCache();
    verts.LeaveCache();
    prims.clear();
    verts.clear();
}
