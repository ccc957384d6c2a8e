#pragma once

#include <QList>

#include <cstdint>
#include <memory>

class Cut_Cnc;
class Shape;

// One operation's share of a generation: its shapes, the flat copies the
// generators work on, the toolpaths they made and the heights they were made
// for. Shared by the builder's cut list and, once promoted, by the operation
// as its cache. Owns flatShapes, ownedShapes, paths and the settings copy;
// never the source shapes.
struct OP_INFO {
    OP_INFO();
    ~OP_INFO();
    OP_INFO(const OP_INFO &) = delete;
    OP_INFO &operator=(const OP_INFO &) = delete;

    Cut_Cnc *op = nullptr; // not owned; messages and the cache go here
    QList<Shape *> shapes; // not owned
    QList<Shape *> flatShapes;
    QList<Shape *> ownedShapes;
    QList<Shape *> paths; // toolpaths in cutting order
    int32_t opIndex = -1;
    int32_t opType = -1;
    // Absolute Z (mm).
    float stockTopZ = 0.0f;
    float stockBottomZ = 0.0f;
    float retractZ = 0.0f;
    float safeZ = 0.0f;
    // Height above a cut's start where the rapid descent becomes a plunge.
    float plungeClearance = 0.0f;
    bool cached = false;

    // The generators read their settings from this private copy of the
    // operation, made just before generation, so a generator that adjusts a
    // value for its own use never changes what the user set, even when it
    // is cancelled or fails half-way. Null until then.
    std::unique_ptr<Cut_Cnc> settings;

    // The settings copy (made on first use), as the operation's kind.
    Cut_Cnc *Settings();
    template<class K> K *SettingsAs() { return dynamic_cast<K *>(Settings()); }
};
