#include "ui/preview/SimulationWidget.h"

#include "model3d/Map3dWidget.h"
#include "operations/Cut_ThreadMilling.h"
#include "settings/Preferences.h"
#include "shapes/PathShape.h"

#include "core/Globs.h"

#include <QDebug>

#include <cmath>

namespace {

bool ThreadMirrorX()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->MirrorX;
}

bool ThreadMirrorY()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs && prefs->MirrorY;
}

Point3 ThreadUnit(const Point3 &v)
{
    const float length = std::sqrt(v.LengthSquared());
    return length > 0.0f ? v / length : Point3();
}

} // namespace

void SimulationWidget::PreCalculateThreadQuads(CutSetting *setting, const PathShape *path,
                                               const cncToolDef &tool, int recordIndex,
                                               int shapeIndex)
{
    auto *op = dynamic_cast<Cut_ThreadMilling *>(setting);
    if (!op || !path || !view3d)
        return;
    if (recordIndex < 0 || recordIndex >= op->threadInfo.size()) {
        qDebug() << "In PreCalculateThreadQuads outputId doesn't match the size of threadInfo!";
        return;
    }
    ThreadMillRecord &record = op->threadInfo[recordIndex];
    const int passes = op->millingPasses;
    if (passes < 1 || passes != record.startLeadOut.size()) {
        qDebug() << "In PreCalculateThreadQuads milling passes doesn't match the size of "
                    "startLeadOut!";
        return;
    }
    const float rt = tool.diameterMm / 2;
    const float toothDepth = rt - tool.minorDiameterMm / 2;
    // A pass without its engagement, or a tooth without depth, has no profile
    // to draw (the cutter height would divide by zero).
    if (op->passEngagements.size() != passes || !(toothDepth > 0.0f))
        return;
    const bool external = op->threadType == Cut_ThreadMilling::External;
    const float engagement = std::round(op->passEngagements.last());
    float rMaj = op->majorDiameter / 2, rMin = op->minorDiameter / 2;
    const float depth = rMaj - rMin;
    if (engagement != 100.0f) {
        if (external)
            rMin = rMaj - depth * engagement / 100;
        else
            rMaj = rMin + depth * engagement / 100;
    }
    const float pitch = tool.threadPitchMm;
    const float radius = external ? rMin + rt : rMaj - rt;
    const float span = (rMaj - rMin) + op->compensationOffset;
    const float height = pitch / (2 * toothDepth) * span;
    if (!(radius >= 0.000001f) || !(span > 0.0f))
        return;

    const float width = stock.size.x, length = stock.size.y, thickness = stock.size.z;
    const auto mirror = [&](float x, float y) {
        return Point2(ThreadMirrorX() ? width - x : x, ThreadMirrorY() ? y : length - y);
    };
    const Point2 axis = mirror(record.center.x, record.center.y);
    const float bottom = stock.position.z, top = bottom + thickness;
    const Point2 gridCentre(stock.position.x + width / 2, stock.position.y + length / 2);
    const auto toView = [&](const Point2 &p, float z) {
        return Point3(p.x - gridCentre.x, gridCentre.y - p.y, (bottom + thickness / 2) - z);
    };

    QList<Point3> points, normals;
    const int first = std::max(0, record.finalPassStart);
    const int end = std::min(int(path->prims.size()), record.passesEnd);
    points.reserve(3 * std::max(0, end - first));
    const int leadOutVertex = record.startLeadOut.last();
    bool leadIn = true, leadOut = false, aboveTop = false, belowBottom = false;
    bool accepted = false;
    for (int k = first; k < end; ++k) {
        const int vi = path->prims.at(k).p0;
        if (vi < 0 || vi >= path->verts.size())
            continue;
        const VERT &v = path->verts.at(vi);
        if (vi == leadOutVertex)
            leadOut = true;
        const float z = v.c0y;
        const float zc = z + pitch / 2;
        aboveTop = belowBottom = false;
        if (zc < bottom) {
            if (!(op->bottomClearance >= 0.000001f && z + pitch >= bottom))
                continue;
            belowBottom = true;
        } else if (zc > top) {
            if (op->topClearance < 0.000001f || z > top)
                continue;
            aboveTop = true;
        }
        const Point2 p = mirror(v.vx, v.vy);
        const Point2 c
            = external ? Point2(axis.x - p.x, axis.y - p.y) : Point2(p.x - axis.x, p.y - axis.y);
        const float d = std::hypot(c.x, c.y);
        float s = span, h = height, dPrime = radius;
        if (leadIn || leadOut) {
            if (leadIn && (external ? d - radius < 0.0001f : d - radius > -0.0001f))
                leadIn = false; // this vertex still leads in
            s = external ? rMaj - (d - rt) : rt + d - rMin;
            h = height * s / span;
            dPrime = d;
        }
        const bool negative = s < -0.0001f;
        if (negative) {
            if (leadOut)
                break; // the lead-out has left the wall
            continue;
        }
        Point3 p0, p1, p2;
        if (dPrime < 0.0001f) {
            p0 = p1 = p2 = Point3(p.x, p.y, zc);
        } else {
            const Point2 u(c.x / dPrime, c.y / dPrime);
            p0 = Point3(p.x + (rt - s) * u.x, p.y + (rt - s) * u.y, zc - h);
            p1 = Point3(p.x + rt * u.x, p.y + rt * u.y, zc);
            p2 = Point3(p.x + (rt - s) * u.x, p.y + (rt - s) * u.y, zc + h);
        }
        if (aboveTop && p0.z > top) {
            if (!accepted)
                continue;
            break;
        }
        if (belowBottom && p2.z < bottom) {
            if (!accepted)
                continue;
            break;
        }
        accepted = true;
        const Point3 v0 = toView(Point2(p0.x, p0.y), p0.z);
        const Point3 v1 = toView(Point2(p1.x, p1.y), p1.z);
        const Point3 v2 = toView(Point2(p2.x, p2.y), p2.z);
        points << v0 << v1 << v2;
        const Point3 a = v0 - v1, b = v2 - v1, n = a.Cross(b);
        normals << ThreadUnit(n.Cross(a)) << ThreadUnit(toView(p, zc) - v1)
                << ThreadUnit(b.Cross(n));
    }
    if (points.size() < 6)
        return;

    Map3d::ThreadSurface surface;
    surface.points = points;
    surface.normals = normals;
    for (int k = 0; k + 3 < points.size(); k += 3) {
        surface.quads.append({ k + 1, k, k + 3, k + 4 });
        surface.quads.append({ k + 2, k + 1, k + 4, k + 5 });
    }
    surface.firstQuad = 0;
    surface.endQuad = int(surface.quads.size());

    ThreadReveal reveal;
    reveal.viewIndex = int(view3d->map.threads.size());
    reveal.passStarts = QList<int>(passes, -1);
    reveal.op = op;
    reveal.recordIndex = recordIndex;
    reveal.shapeIndex = shapeIndex;
    // Earlier passes are not drawn: the surface grows with the last pass.
    reveal.passOffsets = QList<int>(passes, 0);
    reveal.passProfiles = QList<int>(passes, 0);
    reveal.passProfiles.last() = int(points.size() / 3);
    reveal.shownSteps = int(points.size());
    reveal.shownPass = passes - 1;
    surface.firstPassOffset = reveal.passOffsets.first();
    surface.firstPassProfiles = reveal.passProfiles.first();
    threadReveals.append(reveal);
    view3d->map.threads.append(surface);
}

void SimulationWidget::NoteThreadPassStart(int segment)
{
    if (threadReveals.isEmpty())
        return;
    const SimParams &record = segments.at(segment);
    if (!record.op || record.op->GetCutType() != CutSetting::ThreadMilling)
        return;
    int shape = 0, pass = 0, primitive = 0;
    if (!planner.GetBlockInfo(shape, pass, primitive))
        return;
    for (ThreadReveal &reveal : threadReveals) {
        if (reveal.op != record.op || reveal.shapeIndex != shape)
            continue;
        auto *op = static_cast<Cut_ThreadMilling *>(reveal.op);
        const QList<int32_t> &helix = op->threadInfo.at(reveal.recordIndex).startCut;
        const int count = int(std::min(helix.size(), reveal.passStarts.size()));
        for (int i = 0; i < count; ++i) {
            if (reveal.passStarts.at(i) != -1 || helix.at(i) != primitive)
                continue;
            for (int j = 0; j < count; ++j)
                reveal.passStarts[j] = helix.at(j) - helix.at(i) + segment;
            break;
        }
        break;
    }
}

bool SimulationWidget::BuildThreadQuads(int c, QList<int> &)
{
    if (!view3d || !builder || c >= segments.size() || threadReveals.isEmpty())
        return false;
    QList<Map3d::ThreadSurface> &threads = view3d->map.threads;
    bool changed = false;
    const auto started = [c](const ThreadReveal &reveal) {
        return !reveal.passStarts.isEmpty() && reveal.passStarts.first() >= 0
            && reveal.passStarts.first() < c;
    };
    int firstWaiting = int(threadReveals.size());
    int candidate = -1;
    bool allComplete = true;
    for (int r = 0; r < threadReveals.size(); ++r) {
        ThreadReveal &reveal = threadReveals[r];
        if (!started(reveal)) {
            firstWaiting = r;
            allComplete = false;
            break;
        }
        Map3d::ThreadSurface &surface = threads[reveal.viewIndex];
        const int steps = int(surface.points.size() / 3) - 1;
        const int last = int(reveal.passStarts.size()) - 1;
        const int lastStart = reveal.passStarts.at(last);
        // The end of the job completes every thread that has started.
        const bool jobEnd = c >= segments.size() - 1;
        if (lastStart >= 0 && (c >= lastStart + steps || jobEnd)) {
            surface.firstQuad = 0;
            surface.endQuad = int(surface.quads.size());
            changed |= reveal.shownSteps != steps || reveal.shownPass != last;
            reveal.shownSteps = steps;
            reveal.shownPass = last;
            continue;
        }
        allComplete = false;
        candidate = r + 1;
        surface.firstQuad = 0;
        if (lastStart < 0 || c < lastStart) {
            // An earlier pass: its surface is not drawn.
            surface.endQuad = 0;
            changed |= reveal.shownSteps != -1 || reveal.shownPass != -1;
            reveal.shownSteps = reveal.shownPass = -1;
            continue;
        }
        const int shown = std::min(steps, c - lastStart);
        surface.endQuad = 2 * shown; // two quads join each pair of profiles
        reveal.shownSteps = shown;
        reveal.shownPass = last;
        changed = true; // a pass being cut changes at every call
    }
    for (int r = firstWaiting; r < threadReveals.size(); ++r) {
        ThreadReveal &reveal = threadReveals[r];
        threads[reveal.viewIndex].endQuad = 0;
        changed |= reveal.shownSteps != -1 || reveal.shownPass != -1;
        reveal.shownSteps = reveal.shownPass = -1;
    }
    if (firstWaiting < threadReveals.size())
        view3d->map.startedThreads = firstWaiting;
    else
        view3d->map.startedThreads = allComplete ? int(threadReveals.size()) : candidate;
    return changed;
}
