#pragma once

#include <QtGlobal>

// Named tolerances and limits of the path algorithms: containment, cutting,
// fitting, tabs, perforation, leads and gap searches. Lengths are absolute
// millimetres; curve parameters end in T; squared lengths in Mm2.

// --- Containment --------------------------------------------------------------

// Béziers become polylines this fine for the crossing rule.
inline constexpr float ContainsFlattenToleranceMm = 0.1f;
// A crossing nearer than this along x to the tested point puts it on the outline.
inline constexpr float CrossingOnEdgeToleranceMm = 1e-7f;
// A meeting point this close to a segment's end (squared) is a touch at a
// vertex, not a crossing of the outlines (0.001 mm).
inline constexpr float CrossingEndpointDistanceSquaredMm2 = 1e-6f;
// Curve-against-curve tolerance of Contains(PathShape*).
inline constexpr float ContainsBezierPairToleranceMm = 0.01f;
// Offset of the probe point from a primitive's midpoint in the facing tests.
inline constexpr float FacingProbeNudgeMm = 0.001f;

// --- Cutting a path with another ---------------------------------------------------

// Curve-against-curve tolerance of CutWith.
inline constexpr float CutBezierPairToleranceMm = 1e-4f;
// Two cut parameters this close (inclusive) are one crossing.
inline constexpr float CutParameterMergeT = 5e-5f;
// A Bézier cut only this close to both ends merely touches the cutter there.
inline constexpr float CutEndTouchLowT = 5e-5f;
inline constexpr float CutEndTouchHighT = 0.99995f;
// Cut parameters at or beyond these lie at the primitive's ends and are dropped.
inline constexpr float CutParameterLowT = 1.25e-5f;
inline constexpr float CutParameterHighT = 0.9999875f;

// --- Fitting and simplification -----------------------------------------------------

// Fewer primitives than this: no run search.
inline constexpr int FitMinPrimCount = 3;
// A fitted arc's radius must lie strictly between these.
inline constexpr float ArcFitMinRadiusMm = 0.1f;
inline constexpr float ArcFitMaxRadiusMm = 5000.0f;
// Smallest angle (radians) between the run's first point and the point that
// tells the arc's turning direction.
inline constexpr float ArcFitDirectionMinAngleRadians = 1e-4f;
// A vertex this close to the line through its neighbours (and between them)
// joins two lines into one.
inline constexpr float StraightMergeDistanceMm = 0.001f;
// LimitPrimLength refuses to add more vertices than this in one call.
inline constexpr qsizetype LimitPrimLengthMaxNewVertices = 10000000;

// --- Tabs, perforation and leads ------------------------------------------------------

// Grid of the primitive index that finds the primitive under a tab.
inline constexpr int TabQueryDivisions = 64;
// A tab's foot may lie this far beyond either end of its primitive (parameter).
inline constexpr float TabFootMinT = -0.05f;
inline constexpr float TabFootMaxT = 1.05f;
// A perforation refuses to make more dashes than this.
inline constexpr double PerforationMaxDashes = 1000000.0;
// Leads turned less than this (degrees) are straight.
inline constexpr float LeadStraightMaxAngleDegrees = 0.1f;
