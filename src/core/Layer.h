#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// Properties of a layer that the layer undo record toggles.
enum LAY_PROP : int {
    LAY_PROP_HIDE = 0,
    LAY_PROP_FADE = 1,
};

// One colour layer of the cut palette (index 0 to 31). Shapes point to the
// palette's records; a record marked perShape is a shape's private copy,
// owned by that shape and duplicated when the shape is copied.
class Layer {
public:
    static constexpr int Count = 32;
    // Layers of this kind are tool layers, named "T1", "T2", ...
    static constexpr int ToolKind = 2;

    // An index outside 0 to 31 is taken as 0.
    explicit Layer(int layerIndex = 0, int layerKind = 0);

    // "C00".."C31", or "T%1" with the index minus 29 for a tool layer.
    static QString DefaultName(int layerIndex, int layerKind);

    bool GetProperty(LAY_PROP property) const;
    // Unknown properties change nothing.
    void SetProperty(LAY_PROP property, bool value);

    int32_t index = 0; // compared with an operation's autoUseLayer
    QColor color;
    int32_t kind = 0;
    bool perShape = false; // a shape's private copy
    bool hidden = false;
    bool fade = false;
    QString name;
    int32_t useCount = 0; // document shapes drawn on the layer
    int32_t checkCount = 0; // scratch of the use-count check
};
