#pragma once

#include "core/Point2.h"

#include <cstdint>

class PathShape;
class Shape;

// A cursor that moves along the primitives of one path by arc length and
// reports the point (and the direction of travel) under it. Lengths, points
// and directions are in the path's transformed coordinates (its own XForm).
// The walker reads the path and never changes it; the path must stay alive
// and unchanged while it is walked.
class PathWalker {
public:
    PathWalker() = default;

    // Starts a walk at the beginning of the shape's outline; wrap is kept.
    void SetShape(Shape *shape);

    // The point at the cursor. Logs and leaves pos alone when the cursor or
    // its primitive is invalid.
    void GetPoint(Point2 &pos) const;
    // The point and the direction of travel there (not normalised).
    void GetPoint(Point2 &pos, Point2 &dir) const;

    // Moves forward by dist along the path. A negative dist moves nothing:
    // false unless allowBackwards. 0 steps over primitives without length.
    // Past the end of the last primitive the walk goes on at the first when
    // wrap is set; otherwise the cursor returns to the path's start and the
    // call answers false.
    bool AdvanceBy(float dist, bool allowBackwards);
    // Moves the cursor to the start of the next primitive (walkedDist takes
    // the rest of the current one); sets jumped across a gap. False exactly
    // when it wrapped to the first primitive, whatever wrap says.
    bool AdvanceToNextPrim();

    // The chord-measuring twins: every primitive counts as the straight
    // line between its end vertices, untransformed. Past the end of an
    // open walk the cursor stays at the end of the last primitive; the
    // answer is false whenever the walk passed the path's end.
    bool AdvanceBy_fast(float dist, bool allowBackwards);
    bool AdvanceToNextPrim_fast();

    // The transformed end of the path's last primitive, with the direction
    // of travel there; independent of the cursor.
    void GetEndPoint(Point2 &pos) const;
    void GetEndPoint(Point2 &pos, Point2 &dir) const;

    // The length of the primitive at the cursor.
    float NextPrimLength() const;
    // Approximate arc length of a cubic: chords at a step fixed by the
    // flatness near its start.
    static float BezierLength(const Point2 &p0, const Point2 &p1, const Point2 &p2,
                              const Point2 &p3);

    PathShape *path = nullptr; // not owned
    float walkedDist = 0.0f; // distance walked since SetShape
    float primDist = 0.0f; // distance walked inside the current primitive
    float primT = 0.0f; // curve parameter of the cursor, 0 to 1
    int32_t primIndex = 0; // the current primitive
    bool jumped = true; // the cursor reached its primitive across a gap
    bool wrap = false; // walking past the end goes on at the start

private:
    // The transformed control points of primitive index; false for a bad
    // index or a kind other than line and Bézier.
    bool ControlPoints(int index, Point2 out[4], bool &isBezier) const;
    // Moves the cursor to the start of the next primitive; false when that
    // wrapped to the first.
    bool StepToNextPrim();
    // The untransformed chord length of primitive index.
    float ChordLength(int index) const;
    // Whether the step from primitive `from` to primitive `to` crosses a gap.
    bool GapBetween(int from, int to) const;
    // Point and direction at parameter t of a primitive's control points.
    static void PointAndDirection(const Point2 c[4], bool isBezier, float t, Point2 &pos,
                                  Point2 &dir);
};

// Named tolerances of the walker.
// Advances shorter than this change nothing (mm).
inline constexpr float WalkerMinAdvanceMm = 1e-9f;
// The Bézier step halves until the curve bends away from its chord by less than this (mm).
inline constexpr float WalkerFlatnessMm = 0.001f;
// ... at most this many times (a step of at least 1/3 / 2^14).
inline constexpr int WalkerMaxHalvings = 14;
// Near a collapsed end handle the direction is taken at this parameter ...
inline constexpr float WalkerEndDirectionT = 0.98f;
// ... when the handle is shorter than this squared length (mm²).
inline constexpr float WalkerCollapsedHandleMm2 = 0.01f;
