#pragma once

#include "core/Point2.h"
#include "core/Point3.h"

#include <QImage>
#include <QList>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class Cuboid3;
class cncToolDef;

// A height field: 16-bit heights on a regular grid over a box, with one flag
// byte per grid point. It is the stock the simulation cuts, the relief
// surface that finishing probes, and a tool's shape (a tool buffer built from
// its profile functions).
//
// Grid point (i, j) lies at position + (i, j) / dpu; row 0 is the smallest y.
// A value v is the height position.z + v / 65535 × size.z: 65535 uncut, 0 the
// bottom. Flag bits 0-6 hold the colour code of the last removal that
// lowered the point, bit 7 "cut through" (stock) or "outside the tool's disc"
// (tool buffer). Millimetres throughout.
//
//   DepthBuffer stock(Point3(0, 0, 0), Point3(100, 50, 20), 10);
//   DepthBuffer *tool = def.toolMap()->getDepthBuffer(stock.getDpu());
//   stock.removeLine(*tool, from, to, colour, &def);
//
// Not copyable; not locked: one thread changes a buffer at a time. Probing
// only reads once the derived tables are current for the tool.
class DepthBuffer {
public:
    using ProfileFunction = std::function<float(float)>;
    using Profiles = QList<ProfileFunction>;

    static constexpr int RadiusTableSize = 1025;
    static constexpr int SqRadiusTableSize = 4097;
    static constexpr quint8 StateBit = 0x80;
    // Coarser grids are used beyond this many points (three bytes each).
    static constexpr qint64 MaxGridPoints = qint64(1) << 30;

    // One row of a stamp: the stock's values and flags from the first paired
    // point, the tool's pre-scaled heights and flags, the count, colour and
    // the tip's height above the stock bottom in height steps.
    struct SubtractRowArgs {
        quint16 *depths;
        quint8 *flags;
        const int32_t *tool;
        const quint8 *toolFlags;
        int count;
        quint8 colour;
        int32_t zOff;
    };
    using SubtractRowFn = void (*)(const SubtractRowArgs &);

    // The grid a box gets: counts and the resolution after halving.
    struct GridPlan {
        int32_t cellsX = 0;
        int32_t cellsY = 0;
        float dpu = 0.0f;
    };
    static GridPlan PlanGrid(float sizeX, float sizeY, float dpu);

    DepthBuffer();
    DepthBuffer(Point2 corner, Point2 size, float dpu);
    DepthBuffer(Point3 corner, Point3 size, float dpu);
    DepthBuffer(Point2 corner, Point2 size, const Profiles &profiles, float dpu);
    DepthBuffer(Point3 corner, Point3 size, const Profiles &profiles, float dpu);
    ~DepthBuffer();
    DepthBuffer(const DepthBuffer &) = delete;
    DepthBuffer &operator=(const DepthBuffer &) = delete;

    bool Setup(Point3 corner, Point3 size, float dpu);
    bool init(bool empty);
    bool init(const Profiles &profiles);
    void Release();

    void moveTo(const Point3 &p) { position = p; }
    void moveTo(float x, float y, float z) { position = Point3(x, y, z); }
    void moveRelative(const Point3 &d) { position += d; }
    void moveRelative(float dx, float dy, float dz) { position += Point3(dx, dy, dz); }

    float getDpu() const { return dpu; }
    int getDpuZ() const { return dpuZ; }
    Point2 getCellSize() const { return Point2(float(cellsX), float(cellsY)); }
    bool isAllocated() const { return depths && cellFlags; }
    void cellOf(Point2 p, int &i, int &j) const;

    bool centerOf(int i, int j, Point2 &p) const;
    bool centerOf(int i, int j, Point3 &p) const;
    bool depthOf(int i, int j, float &z) const;
    bool dOf(int i, int j, quint16 &v) const;
    bool setDOf(int i, int j, quint16 v, quint8 colour);
    bool setDepthOf(int i, int j, float z, quint8 colour);
    bool colorOf(int i, int j, quint8 &c) const;
    bool setColorOf(int i, int j, quint8 c);
    bool stateOf(int i, int j, bool &s) const;
    bool setStateOf(int i, int j, bool s);

    void full();
    void empty();
    void gradient();

    QImage getGreyQImage() const;
    QImage getQImage() const;

    float ProfileMinAt(float r) const;
    void ensureBitScaled(const DepthBuffer &tool);

    // --- Removal ----------------------------------------------------------------
    void removeLine(DepthBuffer &tool, const Point3 &from, const Point3 &to, int colour,
                    const cncToolDef *def);
    void slowRemoveLine(DepthBuffer &tool, const Point3 &from, const Point3 &to, int colour,
                        const cncToolDef *def);
    void SimpleSubtract(const DepthBuffer &tool, int colour, const cncToolDef *def);
    void midRemoveLine(DepthBuffer &tool, const Point3 &from, const Point3 &to, int colour);
    void SlowSubtract(const DepthBuffer &tool, int colour);
    static bool IntersectBoxes(const Point3 &a1, const Point3 &a2, const Point3 &b1,
                               const Point3 &b2, Cuboid3 &out);

    // The row kernel for this processor (AVX2, else SSE4.1, else scalar),
    // chosen once; every kernel gives the scalar rule's bytes.
    static SubtractRowFn PickSubtractRow();
    static void SubtractRowScalar(const SubtractRowArgs &args);
    static void SubtractRow128(const SubtractRowArgs &args);
    static void SubtractRow256(const SubtractRowArgs &args);
    // The kernels this machine can run, scalar first; tests compare them.
    static QList<SubtractRowFn> AvailableSubtractRows();
    // Stamps use this kernel instead of the chosen one (null: the chosen
    // one), so benchmarks can time each; not for use while stamping.
    static void ForceSubtractRow(SubtractRowFn kernel);

    // --- Probing ----------------------------------------------------------------
    float probeDepthAnalytic(const DepthBuffer &tool, const Point2 &p);
    float probeTipOffset(const DepthBuffer &tool, bool &centreIsLowest);
    float probeDepth(const DepthBuffer &tool, const Point2 &p) const;

    int32_t cellsX = 0;
    int32_t cellsY = 0;
    Point3 size;
    Point3 anchor;
    float dpu = 10.0f;
    float topZ = 0.0f;
    int32_t dpuZ = 0;
    Point3 position;
    Point3 homePosition;
    Profiles profiles;
    qint64 removeNanos = 0;
    float tipLevel = 1.0f;
    float rimLevel = 1.0f;
    std::unique_ptr<int32_t[]> scaledTool;
    const DepthBuffer *scaledToolFor = nullptr;
    int32_t scaledToolCapacity = 0;
    std::unique_ptr<int32_t[]> radiusTable;
    std::unique_ptr<float[]> sqRadiusHeights;
    std::unique_ptr<int32_t[]> sqRadiusUnits;
    std::unique_ptr<quint16[]> depths;
    std::unique_ptr<quint8[]> cellFlags;

private:
    void SetGeometry(Point3 corner, Point3 sizeMm, float resolution);
    bool SmartAllocateBuffer();
    void PlaceTip(const Point3 &tip);
    static SubtractRowFn ChosenSubtractRow();
    int32_t ZOffsetOf(const DepthBuffer &tool) const;
    qsizetype IndexOf(int i, int j) const { return qsizetype(j) * cellsX + i; }
    bool Holds(int i, int j) const { return i >= 0 && i < cellsX && j >= 0 && j < cellsY; }
};
