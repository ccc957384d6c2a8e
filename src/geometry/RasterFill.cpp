#include "RasterFill.h"

#include "shapes/ShapeWorldTransform.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <QDebug>

#include <cmath>
#include <limits>

namespace {

constexpr float RasterRadiansPerDegree = 0.017453292f;

// Whether a primitive with end heights e and f meets the line at y
// (half-open, so a line through a vertex meets one of its two primitives).
bool rasterMeets(float e, float f, float y) { return (y >= e && f > y) || (y >= f && e > y); }

// A raster output vertex: position and row parity, no control data.
VERT rasterVertex(float x, float y, uint8_t flag)
{
    VERT v(Point2(x, y), Point2(0, 0), Point2(0, 0), flag);
    return v;
}

void rasterAppend(PathShape *path, float x, float y, uint8_t flag, bool withLine)
{
    path->verts.append(rasterVertex(x, y, flag));
    const int last = int(path->verts.size()) - 1;
    if (withLine && last > 0)
        path->prims.append(PRIM(PRIM_LINE, last - 1, last));
}

} // namespace

RasterFill::~RasterFill() { Release(); }

void RasterFill::Release()
{
    qDeleteAll(working);
    working.clear();
    qDeleteAll(outputs);
    outputs.clear();
    rows.clear();
}

bool RasterFill::Execute(float lineSpacing, float lineAngle)
{
    spacing = lineSpacing;
    angle = lineAngle;
    if (!Init())
        return false;
    FindCrossings();
    GenerateOutputs();
    if (angle != 0.0f)
        UnrotateOutputs();
    return true;
}

bool RasterFill::ExecuteSimple(float lineSpacing, float lineAngle, bool unrotate)
{
    spacing = lineSpacing;
    angle = lineAngle;
    if (!Init())
        return false;
    FindCrossings();
    GenerateOutputs_Medium();
    if (unrotate && angle != 0.0f)
        UnrotateOutputs();
    return true;
}

bool RasterFill::Init()
{
    Release();
    rotation = Matrix2::ident;
    rotation.Rotate(angle * RasterRadiansPerDegree);
    unrotation = Matrix2::ident;
    unrotation.Rotate(-angle * RasterRadiansPerDegree);
    if (!(spacing > 0.0f) || !std::isfinite(spacing)) {
        qWarning("RasterFill: the line spacing %g is not positive.", double(spacing));
        return false;
    }

    float low = std::numeric_limits<float>::max();
    float high = -std::numeric_limits<float>::max();
    for (Shape *input : std::as_const(inputs)) {
        PathShape *source = input ? input->GetPath() : nullptr;
        if (!source)
            continue;
        // Work in design coordinates: the shape's transform is folded in
        // with the rotation, so the copy's own transform is the identity.
        Matrix2 map = GetShapeWorldTransform(input);
        if (angle != 0.0f)
            map = map * rotation;
        PathShape *copy = source->CopyPath();
        copy->SetXForm(Matrix2::ident);
        for (VERT &v : copy->verts) {
            v.SetPos(map.Map(v.Pos()));
            low = std::min(low, v.vy);
            high = std::max(high, v.vy);
        }
        copy->MarkShapeDirty();
        working.append(copy);
    }
    if (working.isEmpty() || !(low <= high))
        return true;
    minY = low;
    maxY = high;
    const float count = std::ceil((maxY - minY) / spacing);
    if (!(count <= float(MaxRows))) {
        qWarning("RasterFill: %g rows are too many for one fill.", double(count));
        qDeleteAll(working);
        working.clear();
        return false;
    }
    rows.resize(qsizetype(count));
    return true;
}

void RasterFill::FindCrossings()
{
    for (int i = 0; i < working.size(); ++i)
        FindCrossings(i, working[i]);
}

void RasterFill::FindCrossings(int shapeIndex, PathShape *path)
{
    const qsizetype vertexCount = path->verts.size();
    for (int j = 0; j < path->prims.size(); ++j) {
        const PRIM &prim = path->prims[j];
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= vertexCount || prim.p1 >= vertexCount)
            continue;
        const Point2 a = path->verts[prim.p0].Pos();
        const Point2 b = path->verts[prim.p1].Pos();
        if (a.y == b.y)
            continue;
        const bool upward = a.y < b.y;
        const Point2 lower = upward ? a : b;
        const Point2 upper = upward ? b : a;
        const float lo = lower.y;
        const float hi = upper.y;
        const int first = int(std::ceil((lo - minY) / spacing));
        const int last = int(std::floor((hi - minY) / spacing));
        for (int i = first; i <= last; ++i) {
            const double y = double(minY) + double(i) * double(spacing);
            if (!(lo <= y && y <= hi))
                continue;
            const float t = float((y - lo) / (double(hi) - lo));
            if (t < 0.0f || t > 1.0f)
                continue;
            const float x = lower.x + (upper.x - lower.x) * t;
            InsertIntersection(x, t, i, shapeIndex, j, upward);
        }
    }
}

int RasterFill::FindInsertionPoint(float x, const QList<CROSS> &row)
{
    int lo = 0;
    int hi = int(row.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (row[mid].x == x)
            return mid;
        if (row[mid].x < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void RasterFill::InsertIntersection(float x, float t, int row, int shapeIndex, int prim,
                                    bool upward)
{
    if (row < 0 || row >= rows.size()) {
        qDebug() << "boom:" << row << rows.size();
        return;
    }
    QList<CROSS> &line = rows[row];
    const int at = FindInsertionPoint(x, line);
    if (at < line.size() && line[at].x == x) {
        // The same boundary passing through a vertex on the line counts once;
        // a boundary that only touches the line there counts not at all.
        if (line[at].Upward() != upward)
            line.removeAt(at);
        return;
    }
    CROSS cross;
    cross.x = x;
    cross.shape = shapeIndex;
    cross.prim = (uint32_t(prim) & PrimMask) | (upward ? UpwardBit : 0u);
    cross.t = t;
    line.insert(at, cross);
}

void RasterFill::RepairOddRows()
{
    for (QList<CROSS> &row : rows) {
        if (row.size() % 2 == 0)
            continue;
        int drop = -1;
        for (int i = 0; i < row.size() && drop < 0; ++i) {
            bool alone = true;
            for (int k = 0; k < row.size() && alone; ++k)
                alone = k == i || row[k].shape != row[i].shape;
            if (alone)
                drop = i;
        }
        if (drop < 0) {
            float best = 1e25f;
            for (int i = 0; i < row.size(); ++i) {
                const float nearEnd = std::min(std::fabs(row[i].t), std::fabs(1.0f - row[i].t));
                if (nearEnd < best) {
                    best = nearEnd;
                    drop = i;
                }
            }
        }
        if (drop >= 0)
            row.removeAt(drop);
    }
}

int RasterFill::RemainingCrossings() const
{
    int total = 0;
    for (const QList<CROSS> &row : rows)
        total += int(row.size());
    return total;
}

int RasterFill::FindNextPrimCrossing(PathShape *path, int row, int prim, float y, int &targetRow,
                                     int &newDirection)
{
    const int count = int(path->prims.size());
    const qsizetype vertexCount = path->verts.size();
    targetRow = row + rowDirection;
    newDirection = rowDirection;
    const float yNext = y + float(rowDirection) * spacing;
    float sought = yNext;
    const auto heights = [&](int index, float &e, float &f) {
        const PRIM &p = path->prims[index];
        if (p.p0 < 0 || p.p1 < 0 || p.p0 >= vertexCount || p.p1 >= vertexCount) {
            e = f = std::numeric_limits<float>::quiet_NaN();
            return;
        }
        e = path->verts[p.p0].vy;
        f = path->verts[p.p1].vy;
    };
    if (targetRow < 0 || targetRow >= rows.size())
        return -1;
    int current = prim;
    float e = 0.0f, f = 0.0f;
    heights(current, e, f);
    // One full turn round the path at most: a closed boundary that never
    // reaches the sought line again ends the walk.
    for (int steps = 0; !rasterMeets(e, f, sought); ++steps) {
        if (steps >= count)
            return -1;
        current = (current + walkDirection + count) % count;
        heights(current, e, f);
        if (f > e)
            newDirection = walkDirection;
        else if (f < e)
            newDirection = -walkDirection;
        if (newDirection == rowDirection) {
            targetRow = row + rowDirection;
            sought = yNext;
        } else {
            targetRow = row;
            sought = y;
        }
        if (targetRow < 0 || targetRow >= rows.size())
            return -1;
    }
    return current;
}

void RasterFill::GenerateOutputs()
{
    RepairOddRows();
    Traverse(true);
}

void RasterFill::GenerateOutputs_Medium()
{
    RepairOddRows();
    Traverse(false);
}

void RasterFill::Traverse(bool withLinks)
{
    int remaining = RemainingCrossings();
    while (remaining > 0) {
        int c = 0;
        while (c < rows.size() && rows[c].isEmpty())
            ++c;
        if (c >= rows.size())
            break;
        auto *path = new PathShape;
        outputs.append(path);
        const int before = remaining;
        rowDirection = 1;
        int step = 1;
        int d = 0;
        uint8_t flag = 0;
        for (;;) {
            QList<CROSS> &row = rows[c];
            // A step past the row's crossings ends the path here.
            if (d < 0 || d >= row.size() || d + step < 0 || d + step >= row.size())
                break;
            const float y = float(c) * spacing + minY;
            const CROSS a = row[d];
            const CROSS b = row[d + step];
            row.remove(step > 0 ? d : d - 1, 2);
            remaining -= 2;
            const uint8_t rowFlag = withLinks ? flag : uint8_t(c & 1);
            if (path->verts.isEmpty())
                rasterAppend(path, a.x, y, rowFlag, false);
            rasterAppend(path, b.x, y, rowFlag, true);
            if (remaining <= 0)
                break;

            PathShape *boundary = working[b.shape];
            const int primCount = int(boundary->prims.size());
            const int e = b.Prim();
            if (e < 0 || e >= primCount)
                break;
            const PRIM &ePrim = boundary->prims[e];
            const bool eUpward = boundary->verts[ePrim.p1].vy > boundary->verts[ePrim.p0].vy;
            walkDirection = eUpward ? rowDirection : -rowDirection;
            int target = 0;
            int newDirection = rowDirection;
            const int found = FindNextPrimCrossing(boundary, c, e, y, target, newDirection);
            if (found < 0)
                break;
            QList<CROSS> &targetRow = rows[target];
            int j = -1;
            for (int k = 0; k < targetRow.size() && j < 0; ++k) {
                if (targetRow[k].shape == b.shape && targetRow[k].Prim() == found)
                    j = k;
            }
            if (j < 0)
                break;
            flag = uint8_t(c & 1);
            const float landingY = float(target) * spacing + minY;
            if (withLinks) {
                for (int prim = e; prim != found;) {
                    prim = (prim + walkDirection + primCount) % primCount;
                    const PRIM &reached = boundary->prims[prim];
                    const Point2 corner
                        = boundary->verts[walkDirection > 0 ? reached.p0 : reached.p1].Pos();
                    rasterAppend(path, corner.x, corner.y, flag, true);
                }
                rasterAppend(path, targetRow[j].x, landingY, flag, true);
            } else {
                rasterAppend(path, targetRow[j].x, landingY, uint8_t(target & 1), false);
            }
            if (newDirection == rowDirection)
                step = -step;
            rowDirection = newDirection;
            d = j;
            if (step == -1 && d == 0) {
                qDebug("oops");
                step = 1;
            }
            c = target;
        }
        if (remaining == before) {
            // Nothing could be taken (cannot happen with even rows): drop the
            // row, so the fill always ends.
            remaining -= int(rows[c].size());
            rows[c].clear();
            outputs.removeOne(path);
            delete path;
        }
    }
}

void RasterFill::GenerateOutputs_Simple()
{
    RepairOddRows();
    auto *path = new PathShape;
    outputs.append(path);
    bool fromLeft = true;
    for (int c = 0; c < rows.size(); ++c) {
        QList<CROSS> &row = rows[c];
        if (row.isEmpty())
            continue;
        const float y = float(c) * spacing + minY;
        const uint8_t parity = uint8_t(c & 1);
        while (row.size() >= 2) {
            CROSS a, b;
            if (fromLeft) {
                a = row.takeFirst();
                b = row.takeFirst();
            } else {
                a = row.takeLast();
                b = row.takeLast();
            }
            rasterAppend(path, a.x, y, parity, false);
            rasterAppend(path, b.x, y, parity, true);
        }
        row.clear();
        fromLeft = !fromLeft;
    }
}

void RasterFill::UnrotateOutputs()
{
    for (PathShape *path : std::as_const(outputs)) {
        for (VERT &v : path->verts)
            v.SetPos(unrotation.Map(v.Pos()));
        path->MarkShapeDirty();
    }
}
