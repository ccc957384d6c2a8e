#pragma once

#include "core/DPoint2.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QVector>

#include <vector>

class QThreadPool;
class cncToolDef;

// The shading images of the flute drawing: one byte per pixel, 0 where the
// tool does not reach. The top gradient holds the deepest cut at each point
// of the groove seen from above (a share of the stock thickness); the side
// gradient the groove's half-width at each depth along the flute (a share of
// the tool radius). Columns follow a non-uniform sampling of the flute, two
// samples per drawing pixel; rows are spread over a thread pool in bands of
// 32 and the call blocks until all are done. Lengths are millimetres.
namespace FluteGradient {

// Columns of the first and last band that are always evaluated one by one.
constexpr int EdgeColumns = 10;
constexpr int RowsPerTask = 32;
// Image samples per drawing pixel.
constexpr float Oversampling = 2.0f;
// Height look-up table index units per square millimetre.
constexpr float TableIndexScale = 1000.0f;
// Samples this shallow (mm) never cut.
constexpr float MinimumCutDepthMm = 0.001f;

// The columns of one image: position along the flute (0 at its start,
// negative before it) and the tool tip's depth there.
struct Sampling {
    std::vector<float> positions;
    std::vector<float> depths;
    float density = 0.0f; // samples per millimetre of the densest stretch
    int count() const { return int(positions.size()); }
};

// The flute's key positions in drawing pixels and its scale (pixels per mm).
struct FluteLayout {
    float scale = 1.0f;
    float start = 0.0f;
    float entryEnd = 0.0f;
    float exitStart = 0.0f;
    float end = 0.0f;
};

// The tip depth along the profile (x along the flute, y depth), linear
// between points, held beyond both ends; 0 for an empty profile.
float SampleDepthAtX(const QList<DPoint2> &profile, float x);

// Columns for an image over bounds (drawing pixels): denser on short ramps,
// end columns out to the bounds' edges.
Sampling ComputeNonUniformSampling(const FluteLayout &layout, const QList<DPoint2> &profile,
                                   const QRectF &bounds);

// The run-time kernel choice; Auto takes the fastest the processor runs.
enum class Kernel { Auto, Scalar, Avx2 };
// Every kernel this processor can run, Scalar first.
QVector<Kernel> AvailableKernels();
const char *KernelName(Kernel kernel);

struct TopInputs {
    const Sampling *sampling = nullptr;
    int rows = 1;
    float drawingScale = 1.0f; // drawing pixels per mm
    float toolDiameterMm = 0.0f;
    float stockThicknessMm = 0.0f;
    const QList<float> *heightTable = nullptr; // cncToolDef::heightLUT
};

struct SideInputs {
    const Sampling *sampling = nullptr;
    int rows = 1;
    const cncToolDef *tool = nullptr;
    float fluteDepthMm = 0.0f; // the depth of the last row
};

// Pool null: the global pool.
QImage BuildTopGradient(const TopInputs &in, Kernel kernel = Kernel::Auto,
                        QThreadPool *pool = nullptr);
QImage BuildSideGradient(const SideInputs &in, Kernel kernel = Kernel::Auto,
                         QThreadPool *pool = nullptr);

// The same images computed the plain way, one pixel at a time on the calling
// thread: every pixel visits its whole window and calls the tool's radius
// function per sample. The yardstick the kernels must equal byte for byte.
QImage ReferenceTopGradient(const TopInputs &in);
QImage ReferenceSideGradient(const SideInputs &in);

// The 256-entry ramp both images share: high, base, then the low brand
// colour darkened, all opaque.
QVector<QRgb> ColourTable(const QColor &high, const QColor &base, const QColor &low);

} // namespace FluteGradient
