#pragma once

#include <QString>

#include <cstdint>

class Shape;

// Type codes that Shape::GetType returns; the project file stores their
// names ("Path", "Group", ...). Plain ints, because files and switch
// statements use the numbers.
struct ShapeType {
    enum : int {
        Path = 0,
        Ellipse = 1,
        Rect = 2,
        Text = 3,
        Polygon = 4,
        Star = 5,
        DualStar = 6,
        Bitmap = 7,
        BarCode = 8,
        Braille = 9,
        Model = 10,
        Group = 11,
        VirtualArray = 12,
    };
};

// Bits of Shape::flags. Bits 0 to 18 describe document shapes; the "Dirty"
// bits mark caches that the next query recomputes. Bits 19 and 20 only mark
// the clearing loops of toolpath generation.
struct ShapeFlag {
    enum : uint32_t {
        closed = 1u << 0, // cached IsClosed answer, valid while closedDirty is clear
        closedDirty = 1u << 1,
        sealed = 1u << 2, // cached IsSealed answer, valid while sealedDirty is clear
        sealedDirty = 1u << 3,
        pathDirty = 1u << 4, // a generated outline must be rebuilt
        boundsDirty = 1u << 5, // bounds and controlBounds are stale
        controlBoundsDirty = 1u << 6, // recomputed and cleared together with boundsDirty
        invXFormDirty = 1u << 7,
        selected = 1u << 8, // member of the main selection
        locked = 1u << 9,
        isUsed = 1u << 10, // usedBy is valid
        usesOther = 1u << 11, // the shape uses another (text path, crop shape)
        customTabs = 1u << 12, // tabs were placed by the user
        tabsDirty = 1u << 13,
        tabsPreview = 1u << 14, // tab edits go to previewTabs
        previewCustomTabs = 1u << 15,
        arrayMark = 1u << 16, // held by a virtual array only because a source uses it
        flattened = 1u << 17, // temporary flat copy, counted in g_FlatShapeCount
        toolpathDirty = 1u << 18, // the cached toolpath of the shape's operation is stale
        innermostLoop = 1u << 19, // a clearing loop with no loop inside it (the full-width cut)
        outermostLoop = 1u << 20, // a clearing loop that no loop encloses

        // Set on whatever can move the outline: a new transform, a new parent.
        ChangedMask = closedDirty | sealedDirty | boundsDirty | controlBoundsDirty | invXFormDirty
            | toolpathDirty, // 0x400EA
        // Set on an edit of the shape's own content (undo records, controls).
        ContentChangedMask = closedDirty | sealedDirty | pathDirty, // 0x1A
        // A new shape: every cache stale, user tabs in both lists, tabs stale.
        InitialMask = closedDirty | sealedDirty | pathDirty | boundsDirty | controlBoundsDirty
            | invXFormDirty | customTabs | tabsDirty | previewCustomTabs | toolpathDirty, // 0x4B0FA
    };
};

// Bits of the mask argument of GetSnapsNear; a set bit switches a kind of
// snap point off. The remaining bits belong to the caller.
struct SnapMask {
    enum : int {
        NoCenter = 0x2,
        NoNodes = 0x4,
        NoControlPoints = 0x8,
        NoPointsOnPath = 0x40,
        NoMidpoints = 0x80,
        NoGroups = 0x2000, // groups add nothing
        SkipLocked = 0x4000, // locked shapes add nothing
    };
};

// Kinds of a shape control (ShapeControlInfo::kind, ShapeControlValue::kind).
struct ShapeControlKind {
    enum : int {
        Boolean = 0,
        Integer = 1,
        Number = 2,
        Distance = 3, // millimetres, shown in design units
    };
};

// One property control of a shape, as the properties panel shows it. The
// range is given in ints for the boolean and integer kinds and in floats for
// the others; the fields of the other type stay 0.
struct ShapeControlInfo {
    int index = 0;
    QString name; // translated label
    QString description; // translated tooltip
    int kind = ShapeControlKind::Boolean;
    int intMinimum = 0;
    int intMaximum = 0;
    int intStep = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    int flag = 0; // left 0 by every shape
};

// One control value: an int for the boolean and integer kinds, a float for
// the others.
struct ShapeControlValue {
    int kind = ShapeControlKind::Integer;
    int intValue = 0;
    float floatValue = 0.0f;
};

// Called by Copy with each new shape and its source once the copy is complete
// (groups call it for their children first).
class ShapeCopyCallback {
public:
    virtual ~ShapeCopyCallback() = default;
    virtual void Callback(Shape *copy, const Shape *source) = 0;
};
