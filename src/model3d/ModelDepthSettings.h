#pragma once

#include <cstdint>

// The depth options of a mesh model shape: stored with the model (project
// keys of the same names) and handed to the depth renderer.
struct ModelDepthSettings {
    int32_t DepthBitDepth = 16; // 8 gives 8-bit depth samples, any other value 16-bit
    float DepthDpmm = 10.0f; // depth samples per millimetre
    bool DepthInvert = false; // deep is bright
    bool DepthEqualize = false; // spread the heights evenly over the grey levels
    bool DepthTransparent = false; // samples where no face lies are transparent
    bool DepthAutoCutoff = false; // cut off below the lowest height seen from above
    float DepthCutoff = 0.0f; // share of the height range cut off, used when between 0 and 1
    bool DepthOutline = false; // make outline shapes with the depth map (not drawn in it)

    bool operator==(const ModelDepthSettings &other) const = default;
};

// The margin (mm) around a model's footprint and depth image: one depth
// sample, or nothing when the resolution is not positive.
inline float ModelDepthBorderMM(const ModelDepthSettings &settings)
{
    return settings.DepthDpmm > 0.0f ? 1.0f / settings.DepthDpmm : 0.0f;
}
