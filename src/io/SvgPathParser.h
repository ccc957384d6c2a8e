#pragma once

#include "core/Matrix2.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class PathShape;

// Reads the path data of an SVG "d" attribute into the vertices and
// primitives of a path. Moves start subpaths, lines and curves become line
// and cubic primitives (quadratics raised to cubics, elliptical arcs split
// into cubics of at most a quarter turn), "Z" closes a subpath back onto its
// first vertex. Arcs with radii too small to reach their end are scaled up;
// radii of zero or far larger than the chord make a line.
class SvgPathParser {
public:
    // Appends the path data to path, every point mapped by transform (the
    // document's y-down coordinates to ours). False, with path untouched and
    // the reason in errorMessage, when the data is malformed or uses an
    // unsupported command.
    static bool Parse(QStringView data, const Matrix2 &transform, PathShape &path,
                      QString *errorMessage = nullptr);

    // Reads as files from other programs need: everything up to the first
    // error is kept (so "L 10 20 30" keeps its first line) and every move
    // starts a new path. Subpaths that end within 0.001 mm of their start
    // after mapping are closed. Empty when the data does not start with a move.
    static std::vector<std::unique_ptr<PathShape>> ReadSubpaths(QStringView data,
                                                                const Matrix2 &transform);
};
