#pragma once

#include "shapes/PathElements.h"

#include <cstdint>
#include <memory>

class PathShape;
struct OP_INFO;

// Coordinates that mark "XY unchanged" in a toolpath vertex (a Z-only move).
inline constexpr float ToolpathNoXY = -1e26f;

// The writer through which generators append toolpaths to a record. A
// toolpath vertex is a VERT whose position is the tool's XY (mm), c0x the
// spindle speed (rpm), c0y the absolute Z (mm), c1x the feed rate (0 for a
// rapid), c1y and the flag 0. Consecutive vertices are joined by lines.
//
//   PathOutputHelper out;
//   out.SetOperation(record);
//   out.NewPath();
//   out.SetXY(x, y); out.SetZ(z); out.cur.c1x = feed; out.AppendMove(false);
//   out.EndPath();
class PathOutputHelper {
public:
    PathOutputHelper();
    ~PathOutputHelper();
    PathOutputHelper(const PathOutputHelper &) = delete;
    PathOutputHelper &operator=(const PathOutputHelper &) = delete;

    void SetOperation(const std::shared_ptr<OP_INFO> &record);
    // Ends the current path and starts a new one at the end of the record's paths.
    void NewPath();
    // Appends cur; without force an exact repeat of the last vertex is skipped.
    void AppendMove(bool force);
    // cur as a rapid (feed 0).
    void AppendRapid();
    bool SameXYZ() const;
    bool SameXY(float maxSquaredDistance) const;
    void ReplaceLastVert();
    // Drops a path without primitives; the helper then has no path.
    void EndPath();
    static void ResetStats();

    // Accessors of cur's toolpath fields.
    void SetXY(float x, float y)
    {
        cur.vx = x;
        cur.vy = y;
    }
    void SetZ(float z) { cur.c0y = z; }
    void SetFeed(float feed) { cur.c1x = feed; }
    void SetSpindle(float rpm) { cur.c0x = rpm; }
    float Z() const { return cur.c0y; }

    PathShape *Path() const { return path; }

    VERT cur;
    PathShape *path = nullptr;
    OP_INFO *info = nullptr;

    static int32_t liftCounter;
    static int32_t rapidCounter;
};

// Field readers of a toolpath vertex.
namespace Toolpath {
inline float Z(const VERT &v) { return v.c0y; }
inline float Feed(const VERT &v) { return v.c1x; }
inline float Spindle(const VERT &v) { return v.c0x; }
inline bool HasXY(const VERT &v) { return v.vx != ToolpathNoXY || v.vy != ToolpathNoXY; }
} // namespace Toolpath
