#pragma once

// Named tolerances of the geometry code. Every value is absolute unless its
// comment says otherwise; lengths are millimetres of the design frame.
// Later subsystems add theirs here, so one header answers "how close is equal".

// The shared constant π; equal to 2·acos(0) in double precision.
inline constexpr double PI = 3.14159265358979323846;

// --- Points and vectors -----------------------------------------------------

// A squared length (mm²) below this counts as zero length in single precision
// (Point2::Length, Point3::Length and every distance of the line and curve code).
inline constexpr double ZeroLengthSquaredFloatMm2 = 1e-11;
// The same rule in double precision (DPoint2 and the double overloads).
inline constexpr double ZeroLengthSquaredDoubleMm2 = 1e-21;
// Point2::Normalize and ToLength leave vectors no longer than this alone (mm).
inline constexpr float NormalizeMinLengthFloatMm = 1e-9f;
// DPoint2::Normalize divides only above this length (mm).
inline constexpr double NormalizeMinLengthDoubleMm = 1e-21;
// DPoint2::Normalized scales only above this length (mm).
inline constexpr double NormalizedMinLengthDoubleMm = 1e-13;
// Point2::EpsilonCompare: coordinates closer than this (mm, strict) are equal.
inline constexpr float PointEqualToleranceMm = 1e-4f;

// --- Matrices ----------------------------------------------------------------

// A 2×2 determinant smaller in magnitude is replaced by ±this, so Inverse
// never divides by zero (unitless: mm²/mm²).
inline constexpr double MinDeterminant = 1e-10;
// π/180 in single precision, as the degree forms of the matrices use it.
inline constexpr float RadiansPerDegreeFloat = 0.017453292f;

// --- Lines, segments, circles -------------------------------------------------

// Signed gaps between segments smaller than this are 0 (mm).
inline constexpr float DistanceThreshold = 1e-5f;
// SegmentIntersectsRect treats a segment as horizontal or vertical when its
// extent along the other axis is not above this (mm).
inline constexpr float AxisAlignedExtentMm = 1e-5f;
// AngleBetween: vectors whose sum is within this per axis are opposite (mm).
inline constexpr float OppositeVectorsToleranceMm = 1e-6f;
// fEpsilonCompare: numbers closer than this are equal (absolute).
inline constexpr float ScalarEqualTolerance = 1e-6f;
// CircleFit: points closer to the centre than this are skipped, and the
// iteration stops once the centre moves less than this per axis (mm).
inline constexpr double CircleFitStepMm = 1e-6;
inline constexpr int CircleFitMaxIterations = 512;
// ArcFit's "no arc" deviation (mm).
inline constexpr float ArcFitFailedDeviationMm = 1e23f;

// --- Cubic Béziers ------------------------------------------------------------

// Flattening and the curve-against-curve searches never use a tolerance
// below this (mm), the point-equality tolerance: a zero, negative or NaN
// tolerance would split every piece to the depth limit, and finer steps lie
// below what any machine resolves.
inline constexpr float MinFlattenToleranceMm = 1e-4f;
// Depth at which flattening gives up on a piece (each level halves it).
inline constexpr int FlattenMaxDepth = 10;
// Depth at which PointIntersectsCurve tests a piece as its chord.
inline constexpr int PointOnCurveMaxDepth = 10;
// Depth past which the curve-against-curve search stops.
inline constexpr int CurveIntersectMaxDepth = 24;
// The nearest-point search stops once its interval is narrower (curve parameter).
inline constexpr float ClosestPointMinIntervalT = 2.5e-7f;
// Two curves whose control points all lie within this squared distance (mm²)
// are one curve and have no intersections.
inline constexpr float SameCurveDistanceSquaredMm2 = 1e-6f;
// Chord intersections of the curve search are kept within this margin of a's
// parameter range (curve parameter).
inline constexpr float CurveIntersectParameterMarginT = 1e-5f;
// LineIntersectsBezier: an end within this of the other element is a hit (mm).
inline constexpr float LineBezierEndToleranceMm = 1e-4f;
// LineIntersectsBezier: root points are dropped more than this outside the
// segment's extent (mm) ...
inline constexpr float LineBezierExtentMarginMm = 4e-4f;
// ... and kept within this distance of the segment (mm).
inline constexpr float LineBezierHitToleranceMm = 8e-4f;
// SegmentIntersectsBezier: a point within this of the segment counts (mm).
inline constexpr float SegmentBezierHitToleranceMm = 1e-5f;
// BezierCubicRoots: below this |leading coefficient| the cubic is first solved
// as a quadratic (absolute, in the units of the coefficients).
inline constexpr double CubicLeadingCoefficientMin = 0.0464;
// ... and below this |quadratic coefficient| as a linear equation.
inline constexpr double QuadraticCoefficientMin = 1e-4f;
// Newton refinement of roots: window, derivative floor, step floor, steps.
inline constexpr double CubicRootRefineLowT = -0.001;
inline constexpr double CubicRootRefineHighT = 1.001;
inline constexpr double CubicRootMinDerivative = 1e-12;
inline constexpr double CubicRootMinStepT = 1e-9;
inline constexpr int CubicRootMaxNewtonSteps = 6;
// MakeBezierArc: sweeps not above this make no arc, and a remainder not above
// it ends the arc (radians).
inline constexpr float ArcMinSweepRadians = 1e-5f;
// IsBezierArc: the end radii may differ by this much (mm); the mid-curve
// tolerance is the larger of this and a relative share of the radius.
inline constexpr float BezierArcRadiusToleranceMm = 0.025f;
inline constexpr float BezierArcRelativeTolerance = 1e-4f;
