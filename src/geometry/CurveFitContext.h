#pragma once

#include "geometry/CurveFit.h"

#include <QList>

#include <optional>

// The state of one CurveFit call and the helpers its strategies share.
// Internal to the curve fitter.
struct CurveFitContext {
    const QList<Point2> *points = nullptr; // the caller's samples or privateCopy
    QList<Point2> privateCopy; // line detection moves samples
    QList<float> arcLength; // from base; entry k is the length to base + k
    int base = 0;
    int last = 0; // end index of the run
    float tolerance = 0.0f;
    float cornerReach = 0.0f; // in mm
    float chordDeviation = 0.0f;
    bool onlyLonger = false;
    std::optional<Point2> endTangent; // applies at `last`
    QList<float> params; // scratch
    QList<Point2> thinned; // scratch

    const Point2 &P(int i) const { return (*points)[i]; }
    float Arc(int i) const { return arcLength[i - base]; }
    void BuildArcLengths(int from);
};

// A straight run of samples found by line detection.
struct FitLine {
    int firstIndex = 0;
    int lastIndex = 0;
    Point2 origin; // centroid of the run's samples
    Point2 direction; // unit principal axis, from the first towards the last sample
};

// Vectors shorter than this are zero in the fitter (mm).
inline constexpr float CurveFitZeroLength = 1e-7f;
// cos 2°: directions closer than this continue each other.
inline constexpr float CurveFitSameDirection = 0.99939084f;

// Unit vector, or zero when shorter than CurveFitZeroLength.
Point2 CurveFitUnit(const Point2 &v);
// The tangent estimate at sample i looking in direction (+1 or -1) within [lo, hi].
Point2 CurveFitTangentEstimate(const CurveFitContext &context, int i, int direction, int lo,
                               int hi);

// Pieces.
bool CurveFitTryPiece(CurveFitContext &context, uint32_t typeBit, int b, int n,
                      const std::optional<Point2> &knownTangent, FitSegment &out);
bool CurveFitBezier(CurveFitContext &context, int b, int n, const Point2 &startTangent,
                    const Point2 &endTangent, FitSegment &out, int &splitIndex,
                    float &totalTurning);
void CurveFitGenerateBezier(CurveFitContext &context, int b, int n, const Point2 &startTangent,
                            const Point2 &endTangent, FitSegment &out);
bool CurveFitCheckTolerance(const CurveFitContext &context, int b, int n, const FitSegment &piece);
bool CurveFitLoops(const FitSegment &piece, float tolerance);
void CurveFitReparameterize(CurveFitContext &context, int b, int n, const FitSegment &piece);

// Line detection.
QList<FitLine> CurveFitFindLines(const QList<Point2> &points, int s, int e, bool strict,
                                 float maxDeviation, float bowLimit, float minLength);
bool CurveFitLineTest(const QList<Point2> &points, int i, int j, bool strict, float maxDeviation,
                      float bowLimit, FitLine &out);
// Extends the span's first and last lines to its ends where they fit, and
// moves the lines' end samples onto them (span ends are never moved).
void CurveFitExtendAndSnap(QList<Point2> &points, int s, int e, float tolerance,
                           QList<FitLine> &lines);
