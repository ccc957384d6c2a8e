// Path shape costs at realistic sizes: outlines of 2 k to 20 k primitives
// (traced artwork, imported text outlines), inside a rotated, scaled group.
//   build/bench/bench_pathshape --benchmark_filter=Bounds

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/UISnap.h"

#include "core/GeometryTolerances.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

enum class OutlineKind { Lines, Curves, Mixed };

// A closed wavy ring of `count` primitives around a circle of radius 500.
// Curves bulge outward and inward alternately by a third of their chord, as
// traced artwork does, so control points keep falling outside the bounds
// found so far.
PathShape *makeOutline(int count, OutlineKind kind)
{
    auto *path = new PathShape;
    path->verts.reserve(count);
    path->prims.reserve(count);
    const double radius = 500.0;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * PI * i / count;
        const double r = radius + 3.0 * std::sin(37.0 * a);
        path->verts.append(VERT(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        const bool curve
            = kind == OutlineKind::Curves || (kind == OutlineKind::Mixed && i % 2 == 0);
        if (curve) {
            VERT &a = path->verts[i];
            VERT &b = path->verts[j];
            const Point2 chord = b.Pos() - a.Pos();
            const Point2 normal = Point2(chord.y, -chord.x) * ((i % 4 < 2) ? 0.33f : -0.33f);
            a.SetOut(a.Pos() + chord / 3.0f + normal);
            b.SetIn(b.Pos() - chord / 3.0f + normal);
        }
        path->prims.append(PRIM(curve ? PRIM_BEZIER : PRIM_LINE, i, j));
    }
    return path;
}

// A small circle of `count` Bézier arcs of one centre and radius. Arc runs
// stay short in practice: the run tolerance (1 µm) does not hold between
// the float centres of much finer arcs.
PathShape *makeArcRing(int count)
{
    auto *path = new PathShape;
    const double radius = 5.0;
    const double step = 2.0 * PI / count;
    const double k = 4.0 / 3.0 * std::tan(step / 4.0);
    for (int i = 0; i < count; ++i) {
        const double a = step * i;
        const double x = radius * std::cos(a);
        const double y = radius * std::sin(a);
        const double tx = -std::sin(a) * k * radius;
        const double ty = std::cos(a) * k * radius;
        path->verts.append(VERT(Point2(float(x), float(y)), Point2(float(x + tx), float(y + ty)),
                                Point2(float(x - tx), float(y - ty))));
    }
    for (int i = 0; i < count; ++i)
        path->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % count));
    return path;
}

// The outline placed in a rotated, scaled group, as imported artwork sits.
struct GroupedOutline {
    explicit GroupedOutline(PathShape *path)
        : group(std::make_unique<GroupShape>())
        , outline(path)
    {
        Matrix2 form;
        form.Rotate(0.4f);
        form.Scale(1.7f, 0.9f);
        form.Translate(Point2(1200.0f, 800.0f));
        group->SetXForm(form);
        group->AddShape(outline, true);
        outline->UpdateBounds();
    }
    std::unique_ptr<GroupShape> group;
    PathShape *outline;
};

OutlineKind kindOf(const benchmark::State &state) { return OutlineKind(state.range(1)); }

void BM_Bounds(benchmark::State &state)
{
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    for (auto _ : state) {
        shape.outline->SetFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
        benchmark::DoNotOptimize(shape.outline->GetBounds());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PointHitMiss(benchmark::State &state)
{
    // Inside the bounds but away from the outline: every primitive is tested.
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    const Point2 centre = shape.outline->GetBounds()->GetCenter();
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.outline->PathCrosses(centre, 0.5f, nullptr, false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PointHitLast(benchmark::State &state)
{
    // On the start of the last primitive (the end of the one before): the
    // test runs through the whole list.
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    const Matrix2 world = shape.outline->XForm * shape.group->XForm;
    const PRIM &last = shape.outline->prims.last();
    const Point2 target = world.Map(shape.outline->verts[last.p0].Pos());
    // Finer than the primitives, so the first ones do not answer already.
    if (!shape.outline->PathCrosses(target, 0.02f, nullptr, false))
        state.SkipWithError("the target does not hit the outline");
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.outline->PathCrosses(target, 0.02f, nullptr, false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RectHitMiss(benchmark::State &state)
{
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    const Point2 centre = shape.outline->GetBounds()->GetCenter();
    const Rect2 rect(centre - Point2(20, 20), centre + Point2(20, 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.outline->PathCrosses(rect, false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Snaps(benchmark::State &state)
{
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    const Matrix2 world = shape.outline->XForm * shape.group->XForm;
    const Point2 target = world.Map(shape.outline->verts[int(state.range(0)) / 3].Pos());
    QList<UISnap> snaps;
    for (auto _ : state) {
        snaps.clear();
        shape.outline->GetSnapsNear(target, 2.0f, snaps, 0);
        benchmark::DoNotOptimize(snaps.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Length(benchmark::State &state)
{
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.outline->Length());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Area(benchmark::State &state)
{
    GroupedOutline shape(makeOutline(int(state.range(0)), kindOf(state)));
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.outline->ComputeArea());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReindexVerts(benchmark::State &state)
{
    std::unique_ptr<PathShape> source(makeOutline(int(state.range(0)), OutlineKind::Mixed));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PathShape> path(source->CopyPath());
        state.ResumeTiming();
        path->ReindexVerts();
        benchmark::DoNotOptimize(path->verts.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortShuffled(benchmark::State &state)
{
    std::unique_ptr<PathShape> source(makeOutline(int(state.range(0)), OutlineKind::Lines));
    std::mt19937 random(12345);
    std::shuffle(source->prims.begin(), source->prims.end(), random);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PathShape> path(source->CopyPath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(path->SortPrimsIntoSequence());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArcRun(benchmark::State &state)
{
    std::unique_ptr<PathShape> ring(makeArcRing(int(state.range(0))));
    int first = 0;
    int count = 0;
    Point2 centre;
    float radius = 0.0f;
    if (!ring->GetBezierArcInfo(0, first, count, centre, radius) || count != state.range(0))
        state.SkipWithError("the ring is not one run of arcs");
    for (auto _ : state)
        benchmark::DoNotOptimize(ring->GetBezierArcInfo(0, first, count, centre, radius));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_IsCircle(benchmark::State &state)
{
    std::unique_ptr<PathShape> ring(makeArcRing(int(state.range(0))));
    if (!ring->IsCircle())
        state.SkipWithError("the ring is not a circle");
    for (auto _ : state)
        benchmark::DoNotOptimize(ring->IsCircle());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void outlineArgs(benchmark::internal::Benchmark *b)
{
    for (int kind : { int(OutlineKind::Lines), int(OutlineKind::Curves), int(OutlineKind::Mixed) })
        for (int size : { 2000, 20000 })
            b->Args({ size, kind });
}

} // namespace

BENCHMARK(BM_Bounds)->Apply(outlineArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointHitMiss)->Apply(outlineArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointHitLast)->Apply(outlineArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectHitMiss)->Apply(outlineArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snaps)->Apply(outlineArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Length)->Args({ 20000, int(OutlineKind::Mixed) })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Area)->Args({ 20000, int(OutlineKind::Mixed) })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReindexVerts)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortShuffled)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArcRun)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IsCircle)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
