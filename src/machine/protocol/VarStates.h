#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The variables a G-code block template may name. Numeric ids index the
// numeric slots of VarStates; text ids (23 and above) index its text slots
// after subtracting GV_FIRST_TEXT.
enum GCODE_VARS : int32_t {
    GV_X = 0,
    GV_Y = 1,
    GV_Z = 2,
    GV_ROT = 3,
    GV_X_PROBE = 4,
    GV_Y_PROBE = 5,
    GV_Z_PROBE = 6,
    GV_SPEED = 7, // feed, held in mm/s
    GV_POWER = 8, // power or spindle speed in controller units
    GV_DWELL = 9, // seconds
    GV_TOOL = 10,
    GV_DISTANCE_MODE = 11, // 1 absolute, 0 relative; no template name
    GV_MOTION_MODE = 12, // 0 after G0, 1 after G1; no template name
    GV_FREQ = 13,
    GV_QPULSE = 14,
    GV_AIR_POWER = 15,
    GV_ROT_DIAMETER = 16,
    GV_PROGRESS = 17, // percent
    GV_REMAINING = 18, // minutes
    GV_NONE = 20,
    GV_FIRST_TEXT = 23,
    GV_TOOL_NAME = 23,
};

constexpr int GV_NUMERIC_COUNT = 19;
constexpr int GV_TEXT_COUNT = 1;

// Modal words the block engine tracks or writes itself.
enum GCODE_MODALS : int32_t {
    GM_NONE = 0,
    GM_G90 = 1,
    GM_G91 = 2,
    GM_METRIC = 3,
    GM_IMPERIAL = 4,
    GM_G0 = 5,
    GM_G1 = 6,
};

// One numeric variable slot.
struct VarState {
    float value = 0; // current value
    bool isSet = false; // value is meant for the next emission
    float relValue = 0; // one-shot relative value
    bool hasRel = false; // relValue is pending; written once, then cleared
    float lastValue = 0; // the value last written for this slot
    bool hasLast = false;
    // false drops the next piece naming the slot once (an axis without a
    // valid coordinate), then turns true again
    bool emitNext = true;
};

// The variable table of one output stream (job, single commands, machine
// control). The block engine reads it and remembers in it what it wrote, so
// unchanged optional words are left out of later blocks.
class VarStates {
public:
    VarStates();

    // Forgets values and what was written; emitNext flags and the text slots
    // are kept.
    void Reset();
    void SetValue(int slot, bool relative, float value);
    float GetValue(int slot, bool relative) const;
    // The slot holds a value within 0.0025 of v.
    bool IsNear(int slot, float v) const;
    void SetToolName(const QString &name);

    bool modalKnown = false; // a G0 or G1 word was written since the reset
    bool verbose = true; // true writes every G0/G1 word
    QList<VarState> vars; // GV_NUMERIC_COUNT slots
    QList<QString> strings; // GV_TEXT_COUNT slots; 0 is the tool name
    QList<float> powerValues; // written in place of the power variable when not empty
};
