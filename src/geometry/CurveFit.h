#pragma once

#include "core/Point2.h"

#include <QList>

#include <cstdint>

// One fitted piece of a curve fit: a line, a circular arc or a cubic Bézier
// from sample firstIndex to sample lastIndex.
struct FitSegment {
    enum Type : uint8_t { Line = 0, Arc = 1, Bezier = 2 };

    Point2 start;
    Point2 end;
    Point2 control1; // Béziers; start for lines and arcs
    Point2 control2; // Béziers; end for lines and arcs
    int32_t firstIndex = 0;
    int32_t lastIndex = 0;
    uint8_t type = Line;
    // The piece does not continue the tangent of the piece before it.
    bool corner = true;
    Point2 center; // arcs
    float radius = 0.0f; // arcs
    float startAngle = 0.0f; // arcs: angle of start seen from center (radians)
    float sweep = 0.0f; // arcs: signed, counter-clockwise positive (radians)

    // Unit directions of travel at the ends (zero when undefined).
    Point2 StartTangent() const;
    Point2 EndTangent() const;
};

// The settings of one fit.
struct CurveFitOptions {
    enum SegmentTypeBits : uint32_t { Lines = 1, Arcs = 2, Beziers = 4 };

    float tolerance = 0.0f; // largest distance of a sample from the fit (> 0)
    uint32_t segmentTypes = Lines; // SegmentTypeBits; none set means lines only
    float cornerAngle = 60.0f; // degrees of turn above which a sample is a corner
    float cornerReach = 3.0f; // arm length of the turn measurement, in tolerances
    // How far the curve may bow away from the chord between neighbouring
    // samples, as a share of the chord, on top of the tolerance.
    float chordDeviation = 0.5f;
    // A later piece type is tried only when it reaches beyond the best end so far.
    bool onlyLonger = false;
    bool detectLines = false; // find long straight runs first, emit them exactly
    float minLineLength = 0.0f; // shortest straight run; <= 0: 30 tolerances
    // Fit spans by recursive splitting into Béziers and merging.
    bool splitAndMerge = false;
};

// Fits the samples first..last of points into pieces appended to out (each
// piece's end is the next one's start). Tangents are optional unit vectors
// (null: none). Nothing is appended for an invalid range or tolerance.
// Re-entrant.
void CurveFit(const QList<Point2> &points, int first, int last, const CurveFitOptions &options,
              QList<FitSegment> &out, const Point2 *startTangent = nullptr,
              const Point2 *endTangent = nullptr);
void CurveFit(const QList<Point2> &points, int first, int last, float tolerance,
              uint32_t segmentTypes, float cornerAngle, QList<FitSegment> &out,
              const Point2 *startTangent = nullptr, const Point2 *endTangent = nullptr);
// Fits a closed loop whose last point repeats its first; true when the loop
// was fitted with one common tangent at its seam.
bool CurveFitClosed(const QList<Point2> &points, const CurveFitOptions &options,
                    QList<FitSegment> &out);
