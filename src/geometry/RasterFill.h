#pragma once

#include "core/Matrix2.h"

#include <QList>

#include <cstdint>

class PathShape;
class Shape;

// Fills closed polylines with parallel scan lines at a fixed spacing and
// angle and turns the pieces into tool paths: in full mode connected
// zig-zags (a piece along one line, a move along the region's boundary to
// the next line, the next piece the other way), in simple mode the pieces
// alone in the same order. Every primitive counts as its chord. Output
// vertices carry a row parity in their flag byte. One instance per thread.
//
//   RasterFill fill;
//   fill.inputs = closedPaths;            // not owned
//   fill.Execute(0.5f, 45.0f);
//   QList<PathShape *> paths = std::exchange(fill.outputs, {});
class RasterFill {
public:
    struct CROSS {
        float x = 0.0f; // in the rotated frame
        int shape = 0; // index in `working`
        uint32_t prim = 0; // bits 0-27 primitive index, bit 28 upward
        float t = 0.0f; // 0 at the primitive's lower end, 1 at its upper end

        int Prim() const { return int(prim & PrimMask); }
        bool Upward() const { return (prim & UpwardBit) != 0; }
    };
    static constexpr uint32_t PrimMask = 0x0FFFFFFFu;
    static constexpr uint32_t UpwardBit = 1u << 28;
    // More rows than this are refused (a spacing far too fine for the region).
    static constexpr int MaxRows = 4000000;

    RasterFill() = default;
    ~RasterFill();
    RasterFill(const RasterFill &) = delete;
    RasterFill &operator=(const RasterFill &) = delete;

    // Full mode; results rotated back when angle is not 0. False (no
    // outputs) for a spacing that is not positive or that would need more
    // than MaxRows rows.
    bool Execute(float spacing, float angle);
    // Pieces only; rotated back only with unrotate (and angle not 0).
    bool ExecuteSimple(float spacing, float angle, bool unrotate);

    bool Init();
    void FindCrossings();
    void FindCrossings(int shapeIndex, PathShape *path);
    void InsertIntersection(float x, float t, int row, int shapeIndex, int prim, bool upward);
    // Index of the entry with exactly this x, else the sorted insertion index.
    static int FindInsertionPoint(float x, const QList<CROSS> &row);
    // The boundary walk from primitive prim of path on row's line: the
    // primitive that meets the next line (targetRow, newDirection set), or
    // -1 when the walk leaves the rows or went once round the path.
    int FindNextPrimCrossing(PathShape *path, int row, int prim, float y, int &targetRow,
                             int &newDirection);
    void GenerateOutputs();
    void GenerateOutputs_Medium();
    void GenerateOutputs_Simple();
    void UnrotateOutputs();
    // Deletes the working copies and every path still in outputs.
    void Release();

    QList<Shape *> inputs; // not owned
    QList<PathShape *> working; // owned
    QList<PathShape *> outputs; // owned until taken
    float spacing = 0.0f;
    float angle = 0.0f; // degrees
    float minY = 0.0f;
    float maxY = 0.0f;
    int rowDirection = 1;
    int walkDirection = 1;
    Matrix2 rotation;
    Matrix2 unrotation;
    QList<QList<CROSS>> rows;

private:
    // Drops one crossing of every row with an odd count.
    void RepairOddRows();
    // The zig-zag traversal; links follow the boundary when withLinks.
    void Traverse(bool withLinks);
    int RemainingCrossings() const;
};
