#pragma once

#include <cstdint>

// Result of the probing and tool-length operations, shared with the
// machine-control service, whose probing wizard words each one.
enum MachineOpResult : int32_t {
    MachineOp_Done = 0,
    MachineOp_Cancelled = 2, // the caller's callback said stop
    MachineOp_CommsError = 3, // unavailable, refused or connection lost
    MachineOp_TLORefused = 4, // the controller did not take the offset
    MachineOp_Invalid = 5, // the request cannot be served
    MachineOp_TimedOut = 6, // no probe result in time
};
