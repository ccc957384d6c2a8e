#pragma once

#include <QList>

class CutSetting;
class PathShape;

// One operation of a finished toolpath generation, as job output reads it:
// its settings (may be null) and its toolpaths in order. In a toolpath
// vertex the generator keeps the spindle speed (or power) in c0x, z in c0y
// and the feed (mm/s, 0 for a rapid) in c1x.
struct GCodeJobOperation {
    CutSetting *cut = nullptr; // not owned
    QList<const PathShape *> toolpaths; // not owned
};
