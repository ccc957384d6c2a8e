#pragma once

// A small laser job for the fixed-firmware writers: toolpaths whose
// vertices carry power (percent) in c0x, z in c0y and the speed (mm/s,
// 0 for a travel) in c1x, as the toolpath generator stores them; and a
// protocol built by a factory, with a device and millimetre units.

#include "machine/protocol/Protocol_GCode.h"
#include "machine/protocol/UserDeviceDef.h"
#include "shapes/PathShape.h"

#include "core/Engine.h"
#include "core/UnitConv.h"

#include <memory>
#include <vector>

namespace OstraneTest {

struct FixedPoint {
    float x, y, z, speed, power;
};

struct FixedJob {
    std::vector<std::unique_ptr<PathShape>> paths;
    QList<GCodeJobOperation> operations;
    Rect2 bounds;

    const PathShape *AddPath(const QList<FixedPoint> &points)
    {
        auto path = std::make_unique<PathShape>();
        for (const FixedPoint &p : points) {
            VERT v(p.x, p.y);
            v.c0x = p.power;
            v.c0y = p.z;
            v.c1x = p.speed;
            path->verts.append(v);
        }
        for (int i = 0; i + 1 < int(points.size()); ++i)
            path->prims.append(PRIM(PRIM_LINE, i, i + 1));
        paths.push_back(std::move(path));
        return paths.back().get();
    }

    // A 10 mm square at 40 % and a diagonal at 80 %, with a Z step.
    FixedJob()
    {
        const PathShape *square = AddPath({ { 5, 5, 0, 0, 0 },
                                            { 15, 5, 0, 20, 40 },
                                            { 15, 15, 0, 20, 40 },
                                            { 5, 15, 0, 20, 40 },
                                            { 5, 5, 0, 20, 40 } });
        const PathShape *line
            = AddPath({ { 20, 2, 0, 0, 0 }, { 20, 2, -1, 10, 80 }, { 32.5f, 8.25f, -1, 10, 80 } });
        operations.append({ nullptr, { square } });
        operations.append({ nullptr, { line } });
        bounds = Rect2(Point2(5, 2), Point2(32.5f, 15));
    }

    QByteArray Generate(Protocol_GCode &protocol, const PROTOCOL_CUTSETTINGS &settings) const
    {
        QByteArray out;
        protocol.GenerateJob(operations, bounds, {}, settings, out);
        return out;
    }
};

// Owns a protocol made by a factory and the device it serves.
template<typename T> struct FixedProtocol {
    UserDeviceDef device;
    std::unique_ptr<T> protocol;

    explicit FixedProtocol(Protocol *(*factory)())
        : protocol(static_cast<T *>(factory()))
    {
        device.Width = 400;
        device.Height = 300;
        protocol->SetDevicePointer(&device);
        protocol->CacheSettings();
    }
    T *operator->() const { return protocol.get(); }
};

// Sets the device units for one test.
struct DeviceUnits {
    explicit DeviceUnits(UNITS code) { ENG.deviceUnits.SetUnits(code); }
    ~DeviceUnits() { ENG.deviceUnits.SetUnits(UNITS_MM_SEC); }
};

} // namespace OstraneTest
