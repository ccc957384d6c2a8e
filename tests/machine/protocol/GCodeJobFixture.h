#pragma once

// Toolpaths for job output tests, and a small cut list of a router: a 10 mm
// square profile cut at Z -1 with tool 1 (spindle 12000) and a single line
// with tool 2 and no spindle, each toolpath starting with a rapid at Z 5.

#include "machine/protocol/Protocol_GCode_Custom.h"
#include "operations/Cut_Profile.h"
#include "shapes/PathShape.h"

#include <memory>
#include <vector>

namespace OstraneTest {

// One vertex of a toolpath: the tool's output is the spindle speed (rpm) of
// a router or the power (percent) of a laser.
struct JobPoint {
    float x, y, z, feed, spindle;
};

// Toolpaths of a job, grouped into operations, as the toolpath generator
// stores them: the tool's output in c0x, z in c0y and the feed (mm/s, 0 a
// travel) in c1x.
struct JobPaths {
    std::vector<std::unique_ptr<PathShape>> paths;
    QList<GCodeJobOperation> operations;
    Rect2 bounds;

    const PathShape *AddPath(const QList<JobPoint> &points)
    {
        auto path = std::make_unique<PathShape>();
        for (const JobPoint &p : points) {
            VERT v(p.x, p.y);
            v.c0x = p.spindle;
            v.c0y = p.z;
            v.c1x = p.feed;
            path->verts.append(v);
        }
        for (int i = 0; i + 1 < int(points.size()); ++i)
            path->prims.append(PRIM(PRIM_LINE, i, i + 1));
        paths.push_back(std::move(path));
        return paths.back().get();
    }

    // Every vertex the job should reach, in order, in job coordinates.
    QList<JobPoint> Expected() const
    {
        QList<JobPoint> all;
        for (const GCodeJobOperation &op : operations)
            for (const PathShape *path : op.toolpaths)
                for (const VERT &v : path->verts)
                    all.append({ v.vx, v.vy, v.c0y, v.c1x, v.c0x });
        return all;
    }
};

struct GCodeJobFixture : JobPaths {
    std::vector<std::unique_ptr<Cut_Profile>> cuts;

    Cut_Profile *AddCut(const QString &name, int tool, float spindle, float feed)
    {
        auto cut = std::make_unique<Cut_Profile>();
        cut->name = name;
        cut->tool.index = tool;
        cut->tool.name = QStringLiteral("Tool %1").arg(tool);
        cut->tool.diameterMm = 3.0f + tool;
        cut->spindleSpeed = spindle;
        cut->feedRate = feed;
        cuts.push_back(std::move(cut));
        return cuts.back().get();
    }

    // The default job: two operations with different tools.
    GCodeJobFixture()
    {
        const float s = 12000;
        const PathShape *square = AddPath({ { 5, 5, 5, 0, s },
                                            { 5, 5, -1, 5, s },
                                            { 15, 5, -1, 10, s },
                                            { 15, 15, -1, 10, s },
                                            { 5, 15, -1, 10, s },
                                            { 5, 5, -1, 10, s },
                                            { 5, 5, 5, 0, s } });
        const PathShape *line = AddPath({ { 20, 2, 5, 0, 0 },
                                          { 20, 2, -0.5f, 4, 0 },
                                          { 30, 8, -0.5f, 8, 0 },
                                          { 30, 8, 5, 0, 0 } });
        operations.append({ AddCut(QStringLiteral("Outline"), 1, s, 10), { square } });
        operations.append({ AddCut(QStringLiteral("Groove"), 2, 0, 8), { line } });
        bounds = Rect2(Point2(5, 2), Point2(30, 15));
    }
};

} // namespace OstraneTest
