#pragma once

#include "core/ToolPosition.h"

#include <QMetaType>

#include <optional>

// What a G-code controller has reported so far, as the stream thread hands
// it to the protocol's own thread: the tool position in the machine and the
// workpiece frame and the work offset, with the protocol's output transform
// applied (an axis never reported stays absent), and the last tool length
// reply. Each report is the thread's whole merged view, so a newer report
// replaces an older one and a late older one can be dropped.
struct MachineStatusReport {
    quint64 sequence = 0; // larger is newer; 0: nothing reported yet
    ToolPosition machine;
    ToolPosition work;
    ToolPosition offset;
    bool offsetKnown = false; // the controller gave the offset or both frames
    std::optional<float> toolLengthOffset; // millimetres, from a "[TLO:" reply
};

Q_DECLARE_METATYPE(MachineStatusReport)
