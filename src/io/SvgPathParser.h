#pragma once

#include "core/Matrix2.h"

#include <QString>
#include <QStringView>

class PathShape;

// Reads the path data of an SVG "d" attribute into the vertices and
// primitives of a path. Moves start subpaths, lines and curves become line
// and cubic primitives (quadratics raised to cubics), "Z" closes a subpath
// back onto its first vertex. Elliptical arcs are not read: the symbols and
// markers we generate have none, and the full importer handles them.
class SvgPathParser {
public:
    // Appends the path data to path, every point mapped by transform (the
    // document's y-down coordinates to ours). False, with path untouched and
    // the reason in errorMessage, when the data is malformed or uses an
    // unsupported command.
    static bool Parse(QStringView data, const Matrix2 &transform, PathShape &path,
                      QString *errorMessage = nullptr);
};
