#pragma once

#include <QEvent>

#include <cstdint>

// Notification codes sent to the main window. They sit just above
// QEvent::User (1000); values of the range 1001..1052 without a name are
// reserved and neither sent nor handled.
enum LE_Type : int {
    LE_REDRAW = 1001,
    LE_VIEW_OPTIONS = 1002,
    LE_PREFERENCES_CHANGED = 1003,
    LE_DRAG_TOOL_UPDATE = 1005,
    LE_TOOL_SELECTION_UPDATE = 1006,
    LE_UNDO_STATE = 1007,
    LE_UNDO_REDO_DONE = 1008,
    LE_PROJECT_RELOAD = 1009,
    LE_DOCUMENT_CHANGED = 1010,
    LE_MATERIAL_HEIGHT_CHANGED = 1011,
    LE_SHAPES_EDITED = 1012,
    LE_SELECTION_CHANGED = 1013,
    LE_SHAPE_PROPERTIES_CHANGED = 1014,
    LE_LAYERS_CHANGED = 1015,
    LE_CUT_INDEX_CHANGED = 1016,
    LE_OPERATION_UPDATED = 1017,
    LE_LAYER_PANEL_REBUILT = 1018,
    LE_DEVICES_CHANGED = 1019,
    LE_FOCUS_DESIGN_VIEW = 1020,
    LE_NOP = 1021,
    LE_TABS_CHANGED = 1023,
    LE_SELECTION_TOOL = 1024,
    LE_JOB_COMPLETED = 1025,
    LE_SAVE_PREFERENCES = 1026,
    LE_RESET_MODE_TIMER = 1027,
    LE_LAYER_ENTRY_CHANGED = 1028,
    LE_WORKSPACE_CHANGED = 1029,
    LE_ZOOM_TO_PAGE = 1030,
    LE_RELOAD_PREFERENCES = 1031,
    LE_TRANSFER_FAILED = 1032,
    LE_AUTO_FEED_STATE = 1033,
    LE_APP_SETTINGS_ACCEPTED = 1035,
    LE_SELECT_LAYER_SHAPES = 1036,
    LE_DEVICE_RECONNECT = 1039,
    LE_DEVICE_CLASS_APPLIED = 1042,
    LE_TOOL_UPDATE = 1043,
    LE_SHOW_TROUBLESHOOTER = 1044,
    LE_OPERATIONS_RELOAD = 1045,
    LE_OPERATION_ADDED = 1046,
    LE_OPERATION_REMOVED = 1047,
    LE_ACTIVE_DEVICE_CHANGED = 1048,
    LE_LAYER_SELECTION_CHANGED = 1049,
    LE_TOOL_SETTINGS_CHANGED = 1050,
    LE_TOOL_STATE_CHANGED = 1051,
    LE_CONTROL_UNITS_CHANGED = 1052,
};

constexpr int LE_FirstCode = 1001;
constexpr int LE_LastCode = 1052;

// True for a Qt event type inside the notification range.
constexpr bool IsLaserEventType(int type) { return type >= LE_FirstCode && type <= LE_LastCode; }

// A change notification for the main window; its event type is the code.
class LaserEvent : public QEvent {
public:
    explicit LaserEvent(LE_Type code);
    ~LaserEvent() override;

    LE_Type code() const { return static_cast<LE_Type>(type()); }

    // Qt re-posts copies (and so do we, for senders off the GUI thread).
    LaserEvent *clone() const override;

protected:
    LaserEvent(const LaserEvent &) = default;
};

// A notification with one 8-byte argument: a pointer or an int in the low half.
class LaserEvent_Arg : public LaserEvent {
public:
    LaserEvent_Arg(LE_Type code, int value);
    LaserEvent_Arg(LE_Type code, void *pointer);
    ~LaserEvent_Arg() override;

    int intArg() const { return static_cast<int32_t>(static_cast<uint32_t>(arg & 0xFFFFFFFFu)); }
    void *pointerArg() const { return reinterpret_cast<void *>(static_cast<uintptr_t>(arg)); }

    LaserEvent_Arg *clone() const override;

    uint64_t arg = 0;

protected:
    LaserEvent_Arg(const LaserEvent_Arg &) = default;
};

// Delivers at once to the notification target in GUI and returns its result;
// false when no target is registered. Called from a thread other than the
// target's, a copy is queued to the target instead and the result is true
// when it was queued.
bool SendLaserEvent(LaserEvent *event);
bool SendLaserEvent(LE_Type code);
bool SendLaserEvent(LE_Type code, int value);
bool SendLaserEvent(LE_Type code, void *pointer);

// Queues a heap-allocated event to the target, which takes ownership; with no
// target the event is deleted at once.
void PostLaserEvent(LaserEvent *event);
void PostLaserEvent(LE_Type code);
