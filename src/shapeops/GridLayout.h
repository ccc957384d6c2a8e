#pragma once

#include "core/Matrix2.h"

#include <QList>

#include <cstdint>

class QXmlStreamAttributes;
class QXmlStreamWriter;
class Shape;
class ShapeCopyCallback;

// The settings of a grid array (rows and columns of copies of source shapes:
// spacing, shifts, directions, mirroring of alternate rows and columns,
// random rotation, variable-text numbering), one transform per grid cell, and
// the copies made from them. Embedded by value in the virtual array and in
// the grid array dialog. Cell (0, 0) stands for the sources themselves.
class GridLayout {
public:
    GridLayout();
    // Shares the settings and the sources, extra and matrix lists. The copies
    // stay with the layout that made them: two owners of one list of copies
    // would delete them twice.
    GridLayout(const GridLayout &other);
    GridLayout &operator=(const GridLayout &other);
    // Deletes the copies it still holds.
    ~GridLayout();

    // The settings only (useCopyHook true), every list empty.
    GridLayout Copy() const;

    // Recomputes `matrices`, one list per row of one transform per column.
    // False, with the table empty, for a 1 × 1 grid (numRows ≤ 1 and
    // numCols < 2), no sources, or more cells than GridMaxCells. Follows the
    // workspace mirroring: when the preferences' mirror flag of an axis
    // differs from the last one seen, that axis' reverse flag flips, so the
    // copies stay where they were on the design.
    bool GenerateMatrices();

    // GenerateMatrices, then a copy of the sources (with selectedOnly only
    // those selected) for every cell but (0, 0), row by row, each placed by
    // its own transform followed by the cell's. The previous copies are
    // deleted first. False, leaving the copies alone, when there are no
    // matrices.
    bool MakeGrid(bool selectedOnly);

    // Deletes the copies and empties the list.
    void Release();

    // The variable-text step of cell (row, column): 0 unless incVariableText.
    int VariableTextIncrement(int row, int column) const;

    // The project file's attributes of the virtual array element. Reading
    // leaves a field alone when its attribute is missing or empty, or holds
    // a length that is not finite.
    void WriteTo(QXmlStreamWriter &writer) const;
    void ReadFrom(const QXmlStreamAttributes &attributes);

    // Cells a layout may make; a file asking for more is refused.
    static constexpr int64_t GridMaxCells = 1000000;

    int32_t numCols = 1;
    int32_t numRows = 1;
    float colSpace = 5.0f; // mm: gap between copies, or centre distance
    float rowSpace = 5.0f;
    float colShift = 0.0f; // mm along y of every odd column
    float rowShift = 0.0f; // mm along x of every odd row
    bool colSpaceFromCenter = false;
    bool rowSpaceFromCenter = false;
    bool colReverseDir = false;
    bool rowReverseDir = false;
    bool colXMirror = false;
    bool rowXMirror = false;
    bool colYMirror = false;
    bool rowYMirror = false;
    bool colShiftByHalf = false;
    bool rowShiftByHalf = false;
    bool randomRotation = false;
    bool useCopyHook = true; // not stored
    bool incVariableText = true;
    bool incHorizontal = true; // numbering runs along rows
    int32_t incAmount = 1;
    int32_t randomSeed = 0;
    // The workspace mirror flags when the directions were last computed.
    bool lastMirrorX = false;
    bool lastMirrorY = false;
    ShapeCopyCallback *copyHook = nullptr; // handed to Shape::Copy; not owned

    QList<Shape *> sources; // repeated shapes; not owned
    QList<Shape *> extra; // kept for the array shape; never read here
    QList<Shape *> copies; // made by the last MakeGrid; owned
    QList<QList<Matrix2>> matrices;

private:
    void AssignSettings(const GridLayout &other);
};
