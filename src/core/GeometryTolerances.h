#pragma once

#include <QtGlobal>

// Every named tolerance of the geometry and shape code, a section per domain,
// so one header answers "how close is equal". Every value is absolute unless
// its name says Relative; lengths are millimetres of the design frame, and
// each name carries its unit (Mm, Mm2, Radians, T for curve parameters,
// Unitless for pure numbers).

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
inline constexpr double MinDeterminantUnitless = 1e-10;
// π/180 in single precision, as the degree forms of the matrices use it.
inline constexpr float RadiansPerDegreeFloat = 0.017453292f;

// --- Lines, segments, circles -------------------------------------------------

// Signed gaps between segments smaller than this are 0 (mm).
inline constexpr float DistanceThresholdMm = 1e-5f;
// SegmentIntersectsRect treats a segment as horizontal or vertical when its
// extent along the other axis is not above this (mm).
inline constexpr float AxisAlignedExtentMm = 1e-5f;
// AngleBetween: vectors whose sum is within this per axis are opposite (mm).
inline constexpr float OppositeVectorsToleranceMm = 1e-6f;
// fEpsilonCompare: numbers closer than this are equal (absolute, any unit).
inline constexpr float ScalarEqualToleranceUnitless = 1e-6f;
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

// === Path topology and measurement =============================================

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

// === Path algorithms ==========================================================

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

// === Shapes ===================================================================

// The preferences' "OutputTolerance" default (mm): how closely the points that
// stand for a Bézier in bounds, areas and rectangle hit tests follow it.
inline constexpr float DefaultOutputToleranceMm = 0.05f;
// Tab validation (mm, world distance).
inline constexpr float ExactTabToleranceMm = 0.001f;
inline constexpr float DefaultTabToleranceMm = 80.0f;
// Flattened paths lose primitives shorter than this (mm).
inline constexpr float FlattenDegenerateToleranceMm = 0.0025f;
// Folding a scale into the parameters of a parametric shape.
inline constexpr float BakeMinScaleUnitless = 1e-9f; // a smaller axis scale collapses the shape
inline constexpr float BakeMaxShearRadians = 1e-5f; // larger shear cannot be folded
// |sx − sy| below this share of the scale is uniform.
inline constexpr float BakeUniformScaleRelativeTolerance = 1e-4f;
inline constexpr float BakeQuarterTurnToleranceRadians = 1e-5f;
// Radii closer than this are equal (mm); the two axis scales of an ellipse
// use the same number as a unitless difference.
inline constexpr float CircleRadiusEqualToleranceMm = 1e-5f;
// Curves of an imported bar-code symbol become lines within this (mm).
inline constexpr float BarcodeFlattenToleranceMm = 0.05f;
// Gaps between meshes up to this wide stay open (mm).
inline constexpr float MeshGapToleranceMm = 1e-4f;
// HasClosableGaps counts only moves larger than this (mm).
inline constexpr float MeshGapMoveToleranceMm = 1e-3f;
// SetXForm3d ignores a matrix whose elements all lie within this share of
// (|current| + 1) of the current ones.
inline constexpr float MeshTransformRelativeTolerance = 1e-4f;

// --- Planar arrangement ------------------------------------------------------
// In document units unless named otherwise.
// Two points within this distance are one vertex.
inline constexpr double ArrangementWeldDistance = 1.0 / 32.0;
inline constexpr double ArrangementWeldDistanceSquared = 1.0 / 1024.0;
// A piece whose ends weld together is kept as a loop edge only when the width
// plus the height of its control box exceed this.
inline constexpr double ArrangementLoopEdgeMinSize = 0.125;
// Flattening tolerance of edge polylines.
inline constexpr double ArrangementFlattenTolerance = 0.01;
// Loops of no more signed area are outer boundaries, never faces (units²).
inline constexpr double ArrangementMinFaceArea = 1.0 / 1024.0;
// Half-size of the box searched around a point for faces.
inline constexpr double ArrangementFaceSearchMargin = 0.001;
// Chain edges continue each other through a junction below this turn (radians).
inline constexpr double ArrangementChainTurnLimit = 0.26;
// Outgoing half-edges whose tangent angles differ less (radians) leave
// together and are ordered by how they bend.
inline constexpr double ArrangementSameTangentAngle = 1e-6;
// A tangent of no more squared length has no direction.
inline constexpr double ArrangementTangentMinLengthSquared = 1e-24;
// The curve crossing search: boxes further apart are disjoint, control points
// closer to the chord are flat, chords whose squared sine is below
// the parallel limit are parallel, and parameters may overshoot by the margins.
inline constexpr double ArrangementBoxGap = 1e-5;
inline constexpr double ArrangementFlatDistance = 1e-5;
inline constexpr double ArrangementParallelSineSquared = 1e-8;
inline constexpr double ArrangementChordLowMarginT = 1e-9;
inline constexpr double ArrangementChordHighLimitT = 1.000000001;
inline constexpr int ArrangementIntersectMaxDepth = 60;
// The nearest-point search: samples over [0, 1], then Newton steps.
inline constexpr int ArrangementClosestSamples = 32;
inline constexpr int ArrangementClosestNewtonSteps = 8;
// IsSubCurve: parameters closer than this are one point of the curve.
inline constexpr double ArrangementSameParameterT = 1e-9;
