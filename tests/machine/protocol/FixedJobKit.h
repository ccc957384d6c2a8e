#pragma once

// A small laser job for the fixed-firmware writers (the power in percent as
// the tool's output), and a protocol built by a factory, with a device and
// millimetre units.

#include "GCodeJobFixture.h"

#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode.h"

#include "core/Engine.h"
#include "core/UnitConv.h"

#include <memory>

namespace OstraneTest {

struct FixedJob : JobPaths {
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

enum class Distances { Absolute, Relative };

// Starts writing moves at the origin with no modal state, at a speed
// (mm/s) and power (percent).
inline void StartMoves(Protocol_GCode &writer, Distances distances, float speed, float power)
{
    writer.relativeMode = distances == Distances::Relative;
    writer.currentX = writer.currentY = writer.currentZ = 0;
    writer.lastMotion = -1;
    writer.lastFeed = -1;
    writer.lastPower = -1;
    writer.cutSpeed = speed;
    writer.cutPower = power;
}

// Sets the device units for one test.
struct DeviceUnits {
    explicit DeviceUnits(UNITS code) { ENG.deviceUnits.SetUnits(code); }
    ~DeviceUnits() { ENG.deviceUnits.SetUnits(UNITS_MM_SEC); }
};

} // namespace OstraneTest
