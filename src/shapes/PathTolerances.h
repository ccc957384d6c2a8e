#pragma once

// Named tolerances of the path shape's topology and measurement code. All are
// absolute, in millimetres of the world frame, unless the name says otherwise.

// JoinWith: the two paths' bounds must meet within the join tolerance plus this.
inline constexpr float JoinBoundsMarginMm = 1e-6f;
// JoinWith: the nearest-pairing search starts from this distance.
inline constexpr float JoinSearchStartDistanceMm = 1e23f;
// JoinAt: user tabs farther than this from the joined outline are dropped.
inline constexpr float JoinTabToleranceMm = 0.01f;

// Close: gaps narrower than this are merged into one vertex even when the
// caller asked for a closing line (a line that short is noise).
inline constexpr float CloseMergeDistanceMm = 0.00025f;

// Length: the parameter step halves until the curve's start bends away from
// its chord by less than this.
inline constexpr double LengthFlatnessMm = 0.001;
// ... and halves at most this many times, so the walk always advances
// (1/3 / 2^14: at most 49152 steps per curve).
inline constexpr int LengthMaxHalvings = 14;

// IsCircle: Bézier arcs must share the bounds' centre within this per axis.
inline constexpr float CircleCentreToleranceMm = 0.01f;
// IsCircle: a polygon's side may turn at most this about the centre (24°) ...
inline constexpr float CircleMaxSideAngleRadians = 0.41887903f;
// ... and its corners' distances from the centre may differ by less than this.
inline constexpr float CircleRadiusToleranceMm = 0.01f;

// IsRectangle: the diagonals bisect each other when the sums of opposite
// corners differ by at most this squared length (mm²) ...
inline constexpr double RectangleBisectToleranceMm2 = 9.999999e-9;
// ... and are equal when their squared lengths differ by at most this share
// of their sum (relative).
inline constexpr double RectangleDiagonalRelativeTolerance = 0.0001;
// IsAxisAlignedRectangle: the first edge's extent in x or y may be this much.
inline constexpr float AxisAlignedToleranceMm = 0.0001f;

// GetBezierArcInfo: neighbouring arcs belong to the run when their radius and
// centre match the first arc's within these.
inline constexpr double ArcRunRadiusToleranceMm = 0.001;
inline constexpr double ArcRunCentreToleranceMm = 0.001;

// Start value of nearest-element searches (mm).
inline constexpr float NearestSearchStartDistanceMm = 1e26f;
