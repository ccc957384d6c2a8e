#include "toolpath/PathOutputHelper.h"

#include "shapes/PathShape.h"
#include "toolpath/OP_INFO.h"

int32_t PathOutputHelper::liftCounter = 0;
int32_t PathOutputHelper::rapidCounter = 0;

namespace {
VERT ZeroToolpathVert()
{
    VERT v;
    v.c0x = 0.0f;
    v.c0y = 0.0f;
    v.c1x = 0.0f;
    v.c1y = 0.0f;
    return v;
}
} // namespace

PathOutputHelper::PathOutputHelper()
    : cur(ZeroToolpathVert())
{
}

PathOutputHelper::~PathOutputHelper() { EndPath(); }

void PathOutputHelper::SetOperation(const std::shared_ptr<OP_INFO> &record)
{
    EndPath();
    info = record.get();
}

void PathOutputHelper::NewPath()
{
    EndPath();
    path = new PathShape;
    info->paths.append(path);
}

void PathOutputHelper::AppendMove(bool force)
{
    const int count = path->verts.size();
    if (!force && count > 0 && path->verts.at(count - 1) == cur)
        return;
    path->verts.append(cur);
    if (count > 0)
        path->prims.append(PRIM(PRIM_LINE, count - 1, count));
}

void PathOutputHelper::AppendRapid()
{
    cur.c1x = 0.0f;
    AppendMove(false);
}

bool PathOutputHelper::SameXYZ() const
{
    if (path->verts.isEmpty())
        return false;
    const VERT &last = path->verts.last();
    return last.vx == cur.vx && last.vy == cur.vy && last.c0y == cur.c0y;
}

bool PathOutputHelper::SameXY(float maxSquaredDistance) const
{
    if (path->verts.isEmpty())
        return false;
    const VERT &last = path->verts.last();
    const float dx = last.vx - cur.vx;
    const float dy = last.vy - cur.vy;
    return dx * dx + dy * dy <= maxSquaredDistance;
}

void PathOutputHelper::ReplaceLastVert()
{
    // Between paths there is nothing to replace.
    if (path && !path->verts.isEmpty())
        path->verts[path->verts.size() - 1] = cur;
}

void PathOutputHelper::EndPath()
{
    if (path && info && path->prims.isEmpty()) {
        if (!info->paths.isEmpty() && info->paths.last() == path)
            info->paths.removeLast();
        else
            info->paths.removeOne(path);
        delete path;
    }
    path = nullptr;
}

void PathOutputHelper::ResetStats()
{
    liftCounter = 0;
    rapidCounter = 0;
}
