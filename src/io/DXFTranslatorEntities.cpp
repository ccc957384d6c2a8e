#include "DXFTranslator.h"

#include "io/DXFSpline.h"

#include "core/BezierGeometry.h"
#include "core/Logging.h"
#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QtDebug>

#include <cmath>

namespace {

constexpr float entityRadiansPerDegree = 0.017453292f;
constexpr float entityTwoPi = 6.2831855f;
constexpr double entityMinLineLengthMm = 1e-4;
constexpr float entityMinCircleRadiusMm = 1e-5f;
constexpr float entityCloseVertexMm = 1e-4f;
constexpr float entityMinBulge = 1e-7f;
// Numbers beyond this magnitude are no drawing coordinates.
constexpr double entityMaxFileNumber = 1e15;

// A number of the file; non-finite or absurd values read as 0.
double entityNumber(const QByteArray &value)
{
    const double v = value.toDouble();
    if (!std::isfinite(v) || std::fabs(v) > entityMaxFileNumber) {
        qDebug() << "DXF number refused:" << value.left(32);
        return 0.0;
    }
    return v;
}

float entityNumberF(const QByteArray &value) { return float(entityNumber(value)); }

// Appends cubic pieces (four points each) to path, whose last vertex is at
// the first piece's start; it creates that vertex when the path is empty.
void entityAppendBezierPieces(PathShape *path, const QList<Point2> &points)
{
    for (qsizetype i = 0; i + 3 < points.size(); i += 4) {
        if (path->verts.isEmpty())
            path->verts.append(VERT(points[i]));
        path->verts.last().SetOut(points[i + 1]);
        VERT end(points[i + 3]);
        end.SetIn(points[i + 2]);
        path->verts.append(end);
        const int n = int(path->verts.size());
        path->prims.append(PRIM(PRIM_BEZIER, n - 2, n - 1));
    }
}

void entityAppendLineTo(PathShape *path, const Point2 &p)
{
    path->verts.append(VERT(p));
    const int n = int(path->verts.size());
    path->prims.append(PRIM(PRIM_LINE, n - 2, n - 1));
}

bool entityNear(const Point2 &a, const Point2 &b, float tolerance)
{
    const Point2 d = a - b;
    return d.x * d.x + d.y * d.y <= tolerance * tolerance;
}

// The path ends on its first vertex: the first takes the last's incoming
// control point and the last primitive ends there instead.
void entityMergeClosingVertex(PathShape *path)
{
    if (path->verts.size() < 2 || path->prims.isEmpty())
        return;
    path->verts.first().SetIn(path->verts.last().In());
    const int last = int(path->verts.size()) - 1;
    for (PRIM &prim : path->prims)
        if (prim.p1 == last)
            prim.p1 = 0;
    path->verts.removeLast();
}

} // namespace

void DXFTranslator::HandleVertexBulge(const Point2 &from, const Point2 &to, float bulge,
                                      PathShape *path, bool mirrored)
{
    const Point2 chord = from - to;
    const float h = std::sqrt(chord.x * chord.x + chord.y * chord.y) / 2.0f;
    const float sagitta = std::fabs(bulge) * h;
    const Point2 middle((from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f);
    QList<Point2> points;
    if (h > 0.0f && sagitta > 0.0f && std::isfinite(sagitta)) {
        const float radius = (h * h + sagitta * sagitta) / (2.0f * sagitta);
        const Point2 u = Point2(from.x - middle.x, from.y - middle.y) * (1.0f / h);
        const bool flip = mirrored != (bulge < 0.0f);
        const Point2 normal = flip ? Point2(u.y, -u.x) : Point2(-u.y, u.x);
        const Point2 centre = middle - normal * (radius - sagitta);
        const float a0 = std::atan2(from.y - centre.y, from.x - centre.x);
        const float a1 = std::atan2(to.y - centre.y, to.x - centre.x);
        float sweep = a1 - a0;
        if (!flip && sweep <= 0.0f)
            sweep += entityTwoPi;
        else if (flip && sweep >= 0.0f)
            sweep -= entityTwoPi;
        if (std::isfinite(radius))
            MakeBezierArc(centre, radius, a0, a0 + sweep, points);
    }
    if (points.size() >= 4) {
        points.first() = from;
        points.last() = to;
        entityAppendBezierPieces(path, points);
    } else {
        entityAppendLineTo(path, to);
    }
}

// --- LINE -----------------------------------------------------------------------------

void DXFTranslator::ParseLine()
{
    QString lineTypeName;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int read = 0;
    double lineTypeScale = 1.0;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        switch (code) {
        case 6:
            lineTypeName = QString::fromUtf8(value);
            break;
        case 10:
            x1 = entityNumber(value);
            read |= 1;
            break;
        case 20:
            y1 = entityNumber(value);
            read |= 2;
            break;
        case 11:
            x2 = entityNumber(value);
            read |= 4;
            break;
        case 21:
            y2 = entityNumber(value);
            read |= 8;
            break;
        case 30:
        case 31:
            break;
        case 48:
            lineTypeScale = entityNumber(value);
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    if (read != 15 || (!entityVisible && skipInvisible))
        return;
    const double sx = unitScale * (x1 - extMinX), sy = unitScale * (y1 - extMinY);
    const double ex = unitScale * (x2 - extMinX), ey = unitScale * (y2 - extMinY);
    double dx = ex - sx, dy = ey - sy;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < entityMinLineLengthMm)
        return;
    auto *path = new PathShape();
    Register(path);
    const auto lineType = lineTypeName.isEmpty() ? lineTypes.constEnd()
                                                 : lineTypes.constFind(lineTypeName.toUpper());
    bool dashed = false;
    if (lineType != lineTypes.constEnd())
        for (float dash : lineType->dashes)
            dashed = dashed || dash > 0.01f;
    if (!dashed) {
        path->verts.append(VERT(Point2(float(sx), float(sy))));
        entityAppendLineTo(path, Point2(float(ex), float(ey)));
        Place(path);
        return;
    }
    const QList<float> &dashes = lineType->dashes;
    const double step = double(unitScale) * lineType->patternLength * lineTypeScale;
    dx /= length;
    dy /= length;
    double cx = sx, cy = sy;
    auto drawTo = [&](double nx, double ny) {
        path->verts.append(VERT(Point2(float(cx), float(cy))));
        entityAppendLineTo(path, Point2(float(nx), float(ny)));
    };
    if (step > 0.0 && std::isfinite(step)) {
        const double reps = length / step;
        // Every repetition draws up to one piece per element; refuse before drawing.
        if (!std::isfinite(reps)
            || !Spend(qint64(std::min(reps * double(dashes.size()) * 2.0, 1e18)), 0)) {
            Discard(path);
            return;
        }
        const qint64 n = qint64(reps);
        const double scale = double(unitScale) * lineTypeScale;
        for (qint64 r = 0; r < n; ++r) {
            for (float e : dashes) {
                const double d = double(e) * scale;
                if (e < 0) {
                    cx -= dx * d;
                    cy -= dy * d;
                } else {
                    const double nx = cx + dx * d, ny = cy + dy * d;
                    drawTo(nx, ny);
                    cx = nx;
                    cy = ny;
                }
            }
        }
        if (reps > double(n)) {
            double walked = double(n) * step;
            double sumSteps = 0.0;
            for (float e : dashes)
                sumSteps += std::fabs(double(e)) * scale;
            // Elements that do not advance would cycle for ever.
            qint64 guard
                = sumSteps > 0.0 ? qint64(dashes.size()) * (qint64(step / sumSteps) + 2) : 0;
            for (qsizetype k = 0; length > walked && guard > 0; ++k, --guard) {
                const float e = dashes[k % dashes.size()];
                const double d = std::fabs(double(e)) * scale;
                walked += d;
                if (walked >= length) {
                    if (e > 0)
                        drawTo(ex, ey);
                } else if (e > 0) {
                    drawTo(cx + dx * d, cy + dy * d);
                }
                cx += dx * d;
                cy += dy * d;
            }
        }
    }
    path->MarkContentChanged();
    Place(path);
}

// --- CIRCLE, ARC, ELLIPSE, DIMENSION ----------------------------------------------

void DXFTranslator::ParseCircle()
{
    double cx = 0, cy = 0;
    float radius = 0, extrusion = 1;
    int read = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        geometry = geometry || code == 10;
        if (!geometry) {
            HandleGlobalCode(code, value);
            continue;
        }
        switch (code) {
        case 10:
            cx = entityNumber(value);
            read |= 1;
            break;
        case 20:
            cy = entityNumber(value);
            read |= 2;
            break;
        case 40:
            radius = float(entityNumber(value)) * unitScale;
            read |= 4;
            break;
        case 230:
            extrusion = entityNumberF(value);
            break;
        case 210:
        case 220:
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    if (read != 7 || !(radius >= entityMinCircleRadiusMm) || (!entityVisible && skipInvisible))
        return;
    if (extrusion < 0)
        cx = -cx;
    auto *ellipse = new EllipseShape();
    Register(ellipse);
    ellipse->Translate(Convert(cx, cy));
    ellipse->Rx = radius;
    ellipse->Ry = radius;
    ellipse->MarkContentChanged();
    Place(ellipse);
}

void DXFTranslator::ParseArc()
{
    double cx = 0, cy = 0;
    float radius = 0, start = 0, end = 0, extrusion = 1;
    int read = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        geometry = geometry || code == 10;
        if (!geometry) {
            HandleGlobalCode(code, value);
            continue;
        }
        switch (code) {
        case 10:
            cx = entityNumber(value);
            read |= 1;
            break;
        case 20:
            cy = entityNumber(value);
            read |= 2;
            break;
        case 40:
            radius = float(entityNumber(value)) * unitScale;
            read |= 4;
            break;
        case 50:
            start = entityNumberF(value);
            read |= 8;
            break;
        case 51:
            end = entityNumberF(value);
            read |= 16;
            break;
        case 230:
            extrusion = entityNumberF(value);
            break;
        case 210:
        case 220:
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    if (DoLogging)
        qDebug() << "ARC fields:" << read << "point:" << cx << cy << "rad:" << radius
                 << "ext:" << extrusion;
    if (read != 31 || (!entityVisible && skipInvisible))
        return;
    float a0 = start, a1 = end;
    if (extrusion < 0) {
        cx = -cx;
        a0 = 180.0f - end;
        a1 = 180.0f - start;
    }
    if (a1 < a0)
        a1 += 360.0f;
    auto *path = new PathShape();
    Register(path);
    QList<Point2> points;
    MakeBezierArc(Convert(cx, cy), radius, a0 * entityRadiansPerDegree, a1 * entityRadiansPerDegree,
                  points);
    entityAppendBezierPieces(path, points);
    if (path->verts.size() > 1)
        Place(path);
    else
        Discard(path);
}

void DXFTranslator::ParseEllipse()
{
    Point2 centre;
    float mx = 0, my = 0, ratio = 1, start = 0, end = 0, extrusion = 1;
    int read = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    double rawX = 0;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        geometry = geometry || code == 10;
        if (!geometry) {
            HandleGlobalCode(code, value);
            continue;
        }
        switch (code) {
        case 10:
            rawX = entityNumber(value);
            read |= 1;
            break;
        case 20:
            centre = Convert(rawX, entityNumber(value));
            read |= 2;
            break;
        case 11:
            mx = entityNumberF(value) * unitScale;
            read |= 4;
            break;
        case 21:
            my = entityNumberF(value) * unitScale;
            break;
        case 40:
            ratio = entityNumberF(value);
            read |= 8;
            break;
        case 41:
            start = entityNumberF(value);
            break;
        case 42:
            end = entityNumberF(value);
            break;
        case 230:
            extrusion = entityNumberF(value);
            break;
        case 210:
        case 220:
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    if (read != 15 || (!entityVisible && skipInvisible))
        return;
    if ((read & 2) == 0)
        centre = Convert(rawX, 0);
    const bool full = std::fabs(end - start) < 1e-12f
        || (std::fabs(start) < 1e-12f && std::fabs(end - entityTwoPi) < 1e-12f);
    if (extrusion < 0)
        my = -my;
    Matrix2 xform;
    xform.Rotate(std::atan2(-my, mx));
    if (extrusion < 0)
        xform.Scale(1.0f, -1.0f);
    const float a = std::sqrt(mx * mx + my * my);
    if (full) {
        auto *ellipse = new EllipseShape();
        Register(ellipse);
        ellipse->SetXForm(xform);
        ellipse->Rx = a;
        ellipse->Ry = ratio * a;
        ellipse->Translate(centre);
        ellipse->MarkContentChanged();
        if (!(a > 0.0f) || !std::isfinite(ellipse->Ry))
            Discard(ellipse);
        else
            Place(ellipse);
        return;
    }
    auto *path = new PathShape();
    Register(path);
    path->SetXForm(xform);
    path->Translate(centre);
    QList<Point2> points;
    MakeBezierArc(Point2(0, 0), a, start, end < start ? end + entityTwoPi : end, points);
    for (Point2 &p : points)
        p.y *= ratio;
    entityAppendBezierPieces(path, points);
    path->MarkContentChanged();
    if (path->verts.size() > 1)
        Place(path);
    else
        Discard(path);
}

void DXFTranslator::ParseDimension()
{
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        switch (code) {
        case 1:
        case 3:
        case 42:
        case 10:
        case 11:
        case 20:
        case 21:
        case 70:
        case 71:
        case 72:
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
}

// --- LWPOLYLINE, POLYLINE ------------------------------------------------------------

void DXFTranslator::ParseLWPolyline()
{
    int flags = 0;
    float extrusion = 1;
    QList<DPoint2> points;
    QList<float> bulges;
    bool vertices = false;
    double x = 0, y = 0;
    float bulge = 0;
    int readMask = 0;
    int code = 0;
    QByteArray value;
    bool ended = false;
    for (;;) {
        int next = 0;
        if (!PeekCode(next)) {
            ended = true;
            break;
        }
        if (next == 0 || !ReadPair(code, value))
            break;
        if (!vertices && code != 10) {
            switch (code) {
            case 70:
                flags = value.toInt();
                break;
            case 230:
                extrusion = entityNumberF(value);
                break;
            case 38:
            case 210:
            case 220:
                break;
            default:
                HandleGlobalCode(code, value);
                break;
            }
            continue;
        }
        vertices = true;
        switch (code) {
        case 10:
            x = entityNumber(value);
            readMask |= 1;
            break;
        case 20:
            y = entityNumber(value);
            readMask |= 2;
            break;
        case 42:
            bulge = entityNumberF(value);
            readMask |= 4;
            break;
        case 230:
            extrusion = entityNumberF(value);
            break;
        default:
            break;
        }
        int after = 0;
        if (PeekCode(after) && after <= 10 && readMask) {
            if (!Spend(1, 0))
                return;
            points.append(DPoint2(x, y));
            bulges.append(bulge);
            bulge = 0;
            readMask = 0;
        }
    }
    Q_UNUSED(ended);
    if (points.size() < 2 || (!entityVisible && skipInvisible))
        return;
    const bool mirrored = extrusion < 0;
    QList<Point2> converted;
    converted.reserve(points.size());
    for (const DPoint2 &p : std::as_const(points))
        converted.append(Convert(mirrored ? -p.x : p.x, p.y));
    auto *path = new PathShape();
    Register(path);
    path->verts.reserve(converted.size());
    path->verts.append(VERT(converted.first()));
    for (qsizetype i = 1; i < converted.size(); ++i) {
        if (std::fabs(bulges[i - 1]) > entityMinBulge)
            HandleVertexBulge(converted[i - 1], converted[i], bulges[i - 1], path, mirrored);
        else
            entityAppendLineTo(path, converted[i]);
    }
    if ((flags & 1) != 0) {
        if (std::fabs(bulges.last()) > entityMinBulge) {
            HandleVertexBulge(path->verts.last().Pos(), path->verts.first().Pos(), bulges.last(),
                              path, mirrored);
        } else if (!entityNear(path->verts.last().Pos(), path->verts.first().Pos(),
                               entityCloseVertexMm)) {
            path->prims.append(PRIM(PRIM_LINE, int(path->verts.size()) - 1, 0));
        }
    }
    if (path->verts.size() > 1
        && entityNear(path->verts.last().Pos(), path->verts.first().Pos(), entityCloseVertexMm))
        entityMergeClosingVertex(path);
    path->MarkContentChanged();
    if (path->verts.size() <= 1)
        Discard(path);
    else
        Place(path);
}

void DXFTranslator::ParsePolyline()
{
    int flags = 0;
    float extrusion = 1;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        switch (code) {
        case 70:
            flags = value.toInt();
            break;
        case 230:
            extrusion = entityNumberF(value);
            break;
        case 210:
        case 220:
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    const bool mirrored = extrusion < 0;
    const bool polyface = (flags & 0x40) != 0;
    QList<DXF_POLY_VERT> records;
    DXF_POLY_VERT vertex;
    auto finish = [&]() {
        if (vertex.readMask == 0 && vertex.faceMask == 0)
            return;
        const Point2 p = Convert(mirrored ? -vertex.x : vertex.x, vertex.y);
        vertex.x = p.x;
        vertex.y = p.y;
        if (std::fabs(vertex.bulge) < 1e-5)
            vertex.bulge = 0;
        records.append(vertex);
    };
    while (!m_budgetSpent && ReadPair(code, value)) {
        if (code == 0) {
            finish();
            vertex = DXF_POLY_VERT();
            if (value == "SEQEND")
                break;
            if (!Spend(1, 0))
                return;
            continue;
        }
        switch (code) {
        case 10:
            vertex.x = entityNumber(value);
            vertex.readMask |= 1;
            break;
        case 20:
            vertex.y = entityNumber(value);
            vertex.readMask |= 2;
            break;
        case 42:
            vertex.bulge = entityNumber(value);
            vertex.readMask |= 4;
            break;
        case 70:
            vertex.flags = value.toInt();
            break;
        case 71:
        case 72:
        case 73:
        case 74: {
            const int k = code - 71;
            // A repeated code replaces its index instead of overrunning the four.
            if ((vertex.faceMask & (1 << k)) == 0)
                ++vertex.faceCount;
            vertex.faceMask |= 1 << k;
            vertex.faceIndex[k] = value.toInt();
            break;
        }
        default:
            break;
        }
    }
    if (m_budgetSpent)
        return;
    if (DoLogging)
        qDebug() << (polyface ? "POLYFACE MESH" : "POLYLINE");
    if (!entityVisible && skipInvisible)
        return;
    auto *path = new PathShape();
    Register(path);
    QList<int> recordVertex; // path vertex of each record, -1 when skipped
    int previous = -1; // the last record drawn
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DXF_POLY_VERT &r = records[i];
        if ((r.flags & 16) != 0) {
            recordVertex.append(-1);
            continue;
        }
        const Point2 p(float(r.x), float(r.y));
        path->verts.append(VERT(p));
        recordVertex.append(int(path->verts.size()) - 1);
        if (polyface && r.faceMask != 0) {
            const int edges = r.faceMask == 3 ? 1 : r.faceMask == 7 ? 3 : r.faceMask == 15 ? 4 : 0;
            const int vertexCount = int(path->verts.size());
            for (int j = 0; j < edges; ++j) {
                const int f = r.faceIndex[j];
                const int g = r.faceIndex[(j + 1) % std::max(1, r.faceCount)];
                // Indices count the mesh records from 1; faces naming a
                // vertex that was not read are skipped.
                if (f <= 0 || f > vertexCount || std::abs(g) > vertexCount || g == 0)
                    continue;
                path->prims.append(PRIM(PRIM_LINE, f - 1, std::abs(g) - 1));
            }
        } else if (polyface) {
        } else if (path->verts.size() >= 2 && previous >= 0) {
            const DXF_POLY_VERT &before = records[previous];
            if (before.bulge != 0) {
                path->verts.removeLast();
                HandleVertexBulge(Point2(float(before.x), float(before.y)), p, float(before.bulge),
                                  path, mirrored);
            } else {
                const int n = int(path->verts.size());
                path->prims.append(PRIM(PRIM_LINE, n - 2, n - 1));
            }
        }
        previous = int(i);
    }
    if (!polyface && (flags & 1) != 0 && path->verts.size() >= 2 && previous >= 0) {
        const double bulge = records[previous].bulge;
        if (bulge != 0) {
            HandleVertexBulge(path->verts.last().Pos(), path->verts.first().Pos(), float(bulge),
                              path, mirrored);
        } else if (!entityNear(path->verts.last().Pos(), path->verts.first().Pos(),
                               entityCloseVertexMm)) {
            path->prims.append(PRIM(PRIM_LINE, int(path->verts.size()) - 1, 0));
        }
    }
    if (!polyface && !path->prims.isEmpty()
        && entityNear(path->verts.last().Pos(), path->verts.first().Pos(), entityCloseVertexMm))
        entityMergeClosingVertex(path);
    if (path->verts.size() < 2 || path->prims.isEmpty()) {
        Discard(path);
        return;
    }
    if (polyface)
        path->ReindexVerts();
    path->MarkContentChanged();
    Place(path);
}

// --- SPLINE --------------------------------------------------------------------------

void DXFTranslator::ParseSpline()
{
    DXFSpline spline;
    int flags = 0;
    int knotCount = 0;
    int pointCount = 0;
    double x = 0;
    int have = 0;
    Point2 boxMin, boxMax;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        switch (code) {
        case 10:
            x = entityNumber(value);
            have |= 1;
            break;
        case 20: {
            have |= 2;
            const double y = entityNumber(value);
            if (have == 3) {
                if (!Spend(1, 0))
                    return;
                const Point2 p = Convert(x, y);
                spline.controlPoints.append(DPoint2(p.x, p.y));
                if (spline.controlPoints.size() == 1) {
                    boxMin = boxMax = p;
                } else {
                    boxMin = Point2(std::min(boxMin.x, p.x), std::min(boxMin.y, p.y));
                    boxMax = Point2(std::max(boxMax.x, p.x), std::max(boxMax.y, p.y));
                }
                have = 0;
            }
            break;
        }
        case 40:
            if (!Spend(1, 0))
                return;
            spline.knots.append(entityNumber(value));
            break;
        case 41:
            spline.weights.append(entityNumber(value));
            break;
        case 70:
            flags = value.toInt();
            break;
        case 71:
            spline.degree = value.toInt();
            break;
        case 72:
            knotCount = value.toInt();
            break;
        case 73:
            pointCount = value.toInt();
            break;
        case 74:
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    if (knotCount == 0 || pointCount == 0 || (!entityVisible && skipInvisible))
        return;
    if (!spline.IsUsable()) {
        qDebug() << "DXF spline refused: degree" << spline.degree << "with"
                 << spline.controlPoints.size() << "control points and" << spline.knots.size()
                 << "knots";
        return;
    }
    auto *path = new PathShape();
    Register(path);
    const bool periodic = (flags & 2) != 0;
    bool closed = (flags & 1) != 0;
    spline.Init(periodic);
    float tolerance = outputTolerance * 0.25f;
    const Point2 box = boxMax - boxMin;
    const float diagonal = std::sqrt(box.x * box.x + box.y * box.y);
    if (diagonal < 1.0f)
        tolerance *= 0.0625f;
    else if (diagonal < 5.0f)
        tolerance *= 0.25f;
    const bool converted = spline.ConvertToBezier();
    if (converted) {
        const QList<Point2> &b = spline.bezierPoints;
        for (qsizetype i = 0; i + 3 < b.size(); i += 4) {
            if (path->verts.isEmpty())
                path->verts.append(VERT(b[i]));
            path->verts.last().SetOut(b[i + 1]);
            VERT end(b[i + 3]);
            end.SetIn(b[i + 2]);
            path->verts.append(end);
            const int n = int(path->verts.size());
            if (b[i + 1] != b[i] || b[i + 2] != b[i + 3])
                path->prims.append(PRIM(PRIM_BEZIER, n - 2, n - 1));
            else if (entityNear(b[i], b[i + 3], tolerance))
                path->verts.removeLast();
            else
                path->prims.append(PRIM(PRIM_LINE, n - 2, n - 1));
        }
        if (!path->prims.isEmpty() && path->verts.last().Pos() == path->verts.first().Pos()) {
            entityMergeClosingVertex(path);
            closed = false;
        }
    } else {
        if (DoLogging)
            qDebug() << "Didn't direct convert";
        // The flattening is bounded by what is left of the import budget.
        spline.maxPoints = std::max<qint64>(0, MaxImportPoints - m_points);
        spline.Subdiv(tolerance, periodic);
        const QList<Point2> &points = spline.polyline;
        path->verts.reserve(points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            path->verts.append(VERT(points[i]));
            if (i > 0)
                path->prims.append(PRIM(PRIM_LINE, int(i) - 1, int(i)));
        }
        if (!path->prims.isEmpty() && points.last() == points.first()) {
            path->prims.last().p1 = 0;
            path->verts.removeLast();
            closed = false;
        }
    }
    if (path->verts.size() <= 1) {
        Discard(path);
        return;
    }
    if (closed)
        path->prims.append(PRIM(PRIM_LINE, int(path->verts.size()) - 1, 0));
    if (box.x > 1.0f || box.y > 1.0f)
        path->LineFit(0.0001f);
    if (!converted) {
        // The fit follows the output tolerance (these values at its default of
        // 0.05 mm), so a finer setting keeps the flattened curve as close.
        const float fit = diagonal < 1.0f ? 0.003125f : diagonal < 5.0f ? 0.00625f : 0.0125f;
        path->ArcFit(fit * outputTolerance / 0.05f);
    }
    path->MarkContentChanged();
    Place(path);
}
