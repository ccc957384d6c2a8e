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
// MakeBezierArc widens each piece's sweep by this, so rounding never leaves
// a sliver piece at the end (radians).
inline constexpr double ArcPieceSweepSlackRadians = 1e-10;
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
// ... and a step count this little above a whole number is that number.
inline constexpr double LengthStepCountSlackUnitless = 1e-9;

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
// Flattened paths, set and profile offsets, chamfers and inlay outlines
// lose primitives shorter than this (mm).
inline constexpr float DegeneratePrimToleranceMm = 0.0025f;
// Subpaths whose ends lie closer than this are closed by merging them (mm).
inline constexpr float SubpathCloseToleranceMm = 1e-4f;
// The offset engine's arc tolerance for sets, in its units (about 0.002 mm).
inline constexpr double EasyOffsetArcToleranceUnits = 4.0;
// Bent text: segments narrower than this keep unstretched handles (mm).
inline constexpr float BendStretchMinDxMm = 1e-6f;
// Bitmap cropping flattens no finer than this (pixels), whatever the
// preference says.
inline constexpr float CropperMinTolerancePx = 0.01f;
// Project thumbnails flatten Béziers within this (raster pixels).
inline constexpr float ThumbnailBezierTolerancePx = 0.5f;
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

// === Geometry kernels ==========================================================

// --- Medial axis and its walks -------------------------------------------------

// The medial-axis code's zero: lengths, radii and squared lengths below this
// are nothing (mm, absolute).
inline constexpr double MedialZeroMm = 1e-10;
// A parameter span no wider than this is empty (curve parameter).
inline constexpr double MedialZeroT = 1e-10;
// Roots of the crossing equations count within this window around [0, 1]
// (curve parameter).
inline constexpr double MedialRootLowT = -1e-10;
inline constexpr double MedialRootHighT = 1.0000000001;
// A split point must lie this far inside its edge (curve parameter) ...
inline constexpr double MedialSplitMarginT = 1e-9;
// ... and, for a straight edge, below this parameter.
inline constexpr double MedialSplitHighT = 0.999999999;
// A parabola whose focus lies this close to its directrix is a line (mm).
inline constexpr double MedialFocusOnDirectrixMm = 1e-4;
// Chord tolerances at or below this would split arcs and parabolas without
// end (mm).
inline constexpr double MedialMinChordToleranceMm = 1e-4;
// Parabolas of whole steps become chords within this (mm) ...
inline constexpr double MedialWholeStepParabolaToleranceMm = 0.005;
// ... and those of raw walks and V-carve centre lines within this (mm).
inline constexpr double MedialParabolaToleranceMm = 0.01;
// Two contact points whose squared distance is below this are one (mm²).
inline constexpr float MedialSameContactSquaredMm2 = 0.001f;
// An offset point this close (squared) to the previous one is dropped (mm²).
inline constexpr float MedialSameOffsetPointSquaredMm2 = 1e-8f;
// A two-point island shorter than this (squared) is no island (mm²).
inline constexpr float MedialTinyIslandSquaredMm2 = 1e-4f;
// Large stepovers: a radius span this little above a whole number of
// stepovers counts as that number, so no level lands on the widest radius (mm).
inline constexpr double StepoverLevelToleranceMm = 1e-6;
// Paths lose primitives shorter than this before a medial axis is built from
// them, as shorter ones confuse it (mm).
inline constexpr float MedialDegeneratePrimMm = 0.01f;
// A walked offset whose ends lie this close (squared) is closed (mm²).
inline constexpr float MedialOffsetCloseSquaredMm2 = 1e-6f;

// --- Centre lines --------------------------------------------------------------

// Points closer than this are one, and shorter segments have no direction (mm).
inline constexpr double CentreLineShortSegmentMm = 1e-5;
// Points closer (squared) than this are one; a path whose ends are is closed (mm²).
inline constexpr double CentreLineSameVertexSquaredMm2 = 1e-10;
// Corner arms no longer than this have no direction (mm).
inline constexpr double CentreLineShortArmMm = 1e-6;
// A junction's normal equations with a smaller determinant have no solution
// (unitless, of unit directions).
inline constexpr double CentreLineJunctionMinDeterminant = 1e-12;

// --- Offsets -----------------------------------------------------------------------

// Flattening of the offset input (mm): coarse for quick previews, else fine,
// or the output tolerance when that is finer still.
inline constexpr float OffsetFastFlattenToleranceMm = 0.125f;
inline constexpr float OffsetFineFlattenToleranceMm = 0.03125f;
// Automatic arc tolerance (engine units) below and from the small offset
// distance.
inline constexpr double OffsetSmallArcToleranceUnits = 0.8;
inline constexpr double OffsetLargeArcToleranceUnits = 2.0;
// Tags: distances within this many engine units count as equal, and a
// nearest point this close (share of the segment) to a segment end is at
// that end.
inline constexpr double OffsetTagSlackUnits = 2.0;
inline constexpr double OffsetTagEndShare = 1e-6;
// Open-path offsets: points and lengths closer than this are one (mm) ...
inline constexpr double OpenOffsetSameMm = 1e-9;
// ... directions whose cross product is within this are parallel (unitless) ...
inline constexpr double OpenOffsetParallelUnitless = 1e-9;
// ... and segment pairs whose determinant is below this are parallel (mm²).
inline constexpr double OpenOffsetMinDeterminantMm2 = 1e-18;

// --- Curve fitting, booleans and checks -------------------------------------------

// Crossing axes: directions whose cross product is below this are parallel
// (unitless).
inline constexpr float CurveFitLineParallelUnitless = 1e-6f;
// Fitted arcs sweep at least this much (radians).
inline constexpr float CurveFitMinSweepRadians = 0.001f;
// Boolean operations flatten their input within these (mm): fine, or coarse
// when the caller asks.
inline constexpr float BooleanFineFlattenToleranceMm = 0.025f;
inline constexpr float BooleanCoarseFlattenToleranceMm = 0.15f;
// Boolean result vertices closer than this on both axes merge (mm).
inline constexpr double BooleanMergeDistanceMm = 0.0125;
// The geometry check flattens within this (mm).
inline constexpr float GeometryCheckFlattenToleranceMm = 0.02f;

// === Toolpaths ==================================================================

// V-carve and inlay walks follow the medial axis within this (mm).
inline constexpr float VCarveWalkToleranceMm = 0.05f;
// V-carve output drops points this close (squared) to the last one ((0.025 mm)²).
inline constexpr float VCarveSamePointSquaredMm2 = 0.000625f;
// Pocket output drops points this close (squared) to the last one ((0.02 mm)²).
inline constexpr float PocketSamePointSquaredMm2 = 0.0004f;
// The tool counts as already in place within this (mm, and mm in Z).
inline constexpr float InPlaceToleranceMm = 1e-4f;
// Offset groups are matched by their bounds within this (mm).
inline constexpr float GroupBoundsToleranceMm = 0.01f;
// Areas of neighbouring pocket levels are matched by their bounds within this (mm).
inline constexpr float RegionBoundsToleranceMm = 0.125f;
// The raster link test takes lines with a smaller cross product as parallel (mm²).
inline constexpr double RasterLinkMinDeterminantMm2 = 1e-10;
// Open profiles: the round corners' chords sag at most this (mm).
inline constexpr double ProfileOpenArcToleranceMm = 0.002;
// A closed profile's new start must lie within its reach plus this squared
// slack of the old start (mm²).
inline constexpr float ProfileStartReachSlackMm2 = 0.02f;
// A shape vanished from an inside offset when no result lies within the
// offset distance plus this of its bounds (mm).
inline constexpr float VanishedBoundsSlackMm = 0.01f;
// Tab ramps: lines whose cross product is below this are parallel (mm²).
inline constexpr double TabLinesMinDeterminantMm2 = 1e-12;
// An inlay outline touches the shape it was made from within the allowance
// plus this, the rounding of its three offsets (mm, absolute).
inline constexpr float InlayTouchSlackMm = 0.02f;
// Thread milling: lengths and clearances up to this are zero (mm) ...
inline constexpr double ThreadZeroMm = 1e-6;
// ... and heights and turns closer than this are equal (mm).
inline constexpr double ThreadStepToleranceMm = 0.001;
// Flutes: a step this little past the primitive's end stays on it (mm) ...
inline constexpr float FluteStepSlackMm = 1e-5f;
// ... and the walk has reached the path's end within this (mm).
inline constexpr float FluteEndToleranceMm = 0.001f;
// Tab relocation: a hit this close (squared) is exact (mm²) ...
inline constexpr float RelocateExactSquaredMm2 = 1e-12f;
// ... a hit this close to the offset distance lies straight across from its tab (mm) ...
inline constexpr float RelocateAcrossToleranceMm = 0.01f;
// ... an offset primitive's start may sit this far off the offset distance (mm) ...
inline constexpr float RelocateStartToleranceMm = 0.01f;
// ... stretches shorter than this (path position: primitive plus parameter)
// hold no tab ...
inline constexpr float RelocateMinStretchT = 0.01f;
// ... a hit this close to a primitive's end stands at its corner (curve parameter) ...
inline constexpr float RelocateNearEndT = 0.01f;
// ... and a tab position (primitive plus parameter) above minus this is known.
inline constexpr float TabPositionSlackT = 1e-6f;
// Nearest points on segments (trochoids and tab relocation): chords shorter
// (squared) than this are points (mm²) ...
inline constexpr double NearestMinSquaredChordMm2 = 1e-10;
// ... a foot this close to an end is at that end (segment parameter) ...
inline constexpr double NearestEndSnapT = 1e-6;
// ... a foot this close (squared) to the excluded point is that point (mm²) ...
inline constexpr double NearestExcludedSquaredMm2 = 1e-6;
// ... and a point this close (squared) lies on the segment (mm²).
inline constexpr double NearestExactSquaredMm2 = 1e-10;
// Dog-bone slots: opposite sides may differ in length by this (mm).
inline constexpr double SlotSideToleranceMm = 0.001;
// The cut optimiser takes a vector shorter (squared) than this as no
// direction (mm²).
inline constexpr float OptimizerMinDirectionSquaredMm2 = 0.01f;

// === Operations and tools =========================================================

// A size in inches this close to a whole number or a 64th fraction is shown
// as one (inches).
inline constexpr double InchFractionToleranceIn = 1e-6;
// A V-bit's length is recomputed from its cone only when they differ by more (mm).
inline constexpr float VBitLengthToleranceMm = 0.01f;
// The height table: a height this little below a whole number of sampling
// steps counts as that many (steps).
inline constexpr double HeightLookupStepCountSlack = 1e-6;
// Depths from stock percentages change only when they move by more (mm).
inline constexpr float StockDepthToleranceMm = 0.001f;
// A step ramp is still at its start below this (ramp parameter).
inline constexpr double RampStepStartT = 0.0001;
