#pragma once

#include "model3d/ModelDepthSettings.h"

#include <QImage>
#include <QtGlobal>

#include <functional>

class ModelShape;

// A depth image holds at most this many samples; a larger render fails
// rather than take gigabytes for its image and height buffer.
inline constexpr qint64 MaxModelDepthSamples = qint64(1) << 26;

// Renders the model's depth map seen from above (along -z) over its
// footprint, one sample per 1/DepthDpmm mm: a height buffer over the faces
// mapped by the model's full 3D transform, the highest face winning. The
// heights of the model's 3D bounds map to black (bottom) through white (top);
// samples where no face lies are 0, or transparent with DepthTransparent.
// The cut-off (DepthAutoCutoff: the lowest height seen from above; else
// DepthCutoff when between 0 and 1) drops that share of the range and
// stretches the rest, then DepthEqualize spreads the heights evenly over the
// grey levels, then DepthInvert turns them over. The first row is the
// largest y. Progress goes from 0 to 100.
//
// samplesPerMm becomes DepthDpmm, or 0 with a null image when there is no
// model or DepthDpmm is not a positive number. A render that fails (too many
// samples, no memory) returns a null image.
QImage RenderModelDepth(ModelShape *model, const ModelDepthSettings &settings, float &samplesPerMm,
                        const std::function<void(int)> &progress = {});
