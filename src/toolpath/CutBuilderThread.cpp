// Thread milling: a lead-in arc, a helix and a lead-out arc per circle and
// radial pass, with the positions the simulation needs recorded per circle.
#include "toolpath/CutBuilder.h"

#include "core/GeometryTolerances.h"
#include "operations/Cut_ThreadMilling.h"
#include "shapes/EllipseShape.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double ThreadPi = 3.14159265358979323846;
constexpr double ThreadDegree = 0.017453292;

QString ThreadText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

bool IsThreadCircle(Shape *shape)
{
    if (shape->GetType() == ShapeType::Ellipse)
        return static_cast<EllipseShape *>(shape)->IsCircle();
    PathShape *path = shape->GetPath();
    return !path || path->IsCircle();
}

// The plan shared by every circle and pass.
struct ThreadPlan {
    bool internal = true;
    bool bottomUp = false;
    bool clearanceMode = false;
    double clearance = 0.0;
    double halfPitch = 0.0;
    double pitch = 0.0;
    double cutLength = 0.0;
    int teeth = 1;
    double engageR = 0.0;
    double leadOffset = 0.0;
    double rotation = 1.0;
    double approachZ = 0.0;
    double travelZ = 0.0;
    double helixStartZ = 0.0;
    int turns = 0;
    double rest = 0.0;
    double extraAngle = 0.0;
    int extraShift = -2;
    int helixSteps = 0;
    double angleStep = 0.0;
    double stepRise = 0.0;
    int leadSteps = 0;
    double leadAngleStep = 0.0;
    double leadRise = 0.0;
    int extraSteps = 0;
    float feed = 0.0f;
    float plunge = 0.0f;
};

// Writes the moves of one circle into the helper's current path.
class ThreadWriter {
public:
    ThreadWriter(PathOutputHelper &out, const ThreadPlan &plan, double cx, double cy,
                 ThreadMillRecord &info)
        : m_out(out)
        , m_plan(plan)
        , m_cx(cx)
        , m_cy(cy)
        , m_info(info)
    {
    }

    int PrimCount() const { return int(m_out.path->prims.size()); }
    int VertCount() const { return int(m_out.path->verts.size()); }

    void Move(double x, double y, double z, float feed)
    {
        m_out.SetXY(float(x), float(y));
        m_out.SetZ(float(z));
        m_out.SetFeed(feed);
        m_out.AppendMove(false);
    }
    void MoveZ(double z, float feed) { Move(m_out.cur.vx, m_out.cur.vy, z, feed); }

    void Pass(double r)
    {
        const ThreadPlan &p = m_plan;
        if (p.teeth <= 1) {
            LeadIn(r, true);
            Helix(r, p.helixSteps);
            LeadOut(r, true);
            return;
        }
        for (int t = 0; t < p.turns; ++t) {
            const bool lastTurn = t == p.turns - 1;
            LeadIn(r, t == 0);
            Helix(r, p.helixSteps);
            LeadOut(r, lastTurn && p.extraSteps == 0);
            if (!lastTurn || p.extraSteps > 0) {
                const double shift = (lastTurn && p.extraSteps > 0) ? p.pitch * p.extraShift
                                                                    : p.cutLength - 2.0 * p.pitch;
                MoveZ(m_out.Z() + (p.bottomUp ? shift : -shift), p.plunge);
                m_out.SetFeed(p.feed);
            }
        }
        if (p.extraSteps > 0) {
            LeadIn(r, p.turns == 0);
            Helix(r, p.extraSteps);
            LeadOut(r, true);
        }
    }

private:
    void LeadIn(double r, bool record)
    {
        const ThreadPlan &p = m_plan;
        if (p.clearanceMode) {
            m_angle = p.rotation > 0.0 ? -ThreadPi : ThreadPi;
            if (record) {
                const double rise = std::fabs(p.stepRise);
                m_info.startCut.append(PrimCount()
                                       + (rise <= ThreadZeroMm ? 0 : int(p.clearance / rise)));
            }
            return;
        }
        const int primsAtStart = PrimCount();
        bool recorded = !record;
        const double arcR = p.internal ? r * 0.5 : (p.leadOffset + r) * 0.5;
        const double arcCx = p.internal ? m_cx + r * 0.5 : m_cx - p.leadOffset + arcR;
        double z = m_out.Z();
        for (int k = 1; k <= p.leadSteps; ++k) {
            m_angle = ThreadPi + k * p.leadAngleStep;
            z += p.leadRise;
            const double x = arcCx + arcR * std::cos(m_angle);
            const double y = m_cy + arcR * std::sin(m_angle);
            Move(x, y, z, p.feed);
            if (!recorded) {
                const double dist = std::hypot(x - m_cx, y - m_cy);
                if (p.internal ? dist > p.engageR : dist < p.engageR) {
                    m_info.startCut.append(primsAtStart + k - 1);
                    recorded = true;
                }
            }
        }
    }

    void Helix(double r, int steps)
    {
        double z = m_out.Z();
        for (int k = 0; k < steps; ++k) {
            m_angle += m_plan.angleStep;
            z += m_plan.stepRise;
            Move(m_cx + r * std::cos(m_angle), m_cy + r * std::sin(m_angle), z, m_plan.feed);
        }
    }

    void LeadOut(double r, bool record)
    {
        const ThreadPlan &p = m_plan;
        if (record)
            m_info.startLeadOut.append(VertCount());
        const double dirX = std::cos(m_angle);
        const double dirY = std::sin(m_angle);
        double arcR;
        double arcCx;
        double arcCy;
        if (p.internal) {
            arcR = r * 0.5;
            arcCx = m_cx + dirX * r * 0.5;
            arcCy = m_cy + dirY * r * 0.5;
        } else {
            arcR = (p.leadOffset + r) * 0.5;
            arcCx = m_cx - dirX * (p.leadOffset - arcR);
            arcCy = m_cy - dirY * (p.leadOffset - arcR);
        }
        double z = m_out.Z();
        for (int k = 1; k <= p.leadSteps; ++k) {
            m_angle += p.leadAngleStep;
            z += p.leadRise;
            Move(arcCx + arcR * std::cos(m_angle), arcCy + arcR * std::sin(m_angle), z, p.feed);
        }
    }

    PathOutputHelper &m_out;
    const ThreadPlan &m_plan;
    double m_cx;
    double m_cy;
    ThreadMillRecord &m_info;
    double m_angle = 0.0;
};

} // namespace

void CutBuilder::GenerateThreadMillingOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *thread = record->SettingsAs<Cut_ThreadMilling>();
    if (!thread)
        return;
    Cut_Cnc *op = record->op;
    const cncToolDef &tool = thread->tool;

    if (thread->pitch < 0.001f) {
        AddOpWarning(op, ThreadText("Operation aborted due to incompatible thread pitch."), false);
        return;
    }
    bool removed = false;
    for (qsizetype i = record->flatShapes.size() - 1; i >= 0; --i) {
        Shape *shape = record->flatShapes.at(i);
        if (!IsThreadCircle(shape)) {
            record->flatShapes.removeAt(i);
            flatSources.remove(shape);
            delete shape;
            removed = true;
        }
    }
    if (removed)
        AddOpWarning(op, ThreadText("contains one or more non-circle shapes that will be skipped."),
                     false);
    if (record->flatShapes.isEmpty()) {
        AddOpWarning(op, ThreadText("contains no circle shapes and will be skipped"), false);
        return;
    }
    const QList<float> &engagements = thread->passEngagements;
    const long f = engagements.isEmpty() ? 0 : std::lround(double(engagements.last()));
    if (engagements.isEmpty() || f < 1) {
        AddOpWarning(op, ThreadText("no valid passEngagements and will be skipped"), false);
        return;
    }

    ThreadPlan plan;
    plan.internal = thread->threadType == Cut_ThreadMilling::Internal;
    plan.bottomUp = thread->helixDirection == 1;
    plan.pitch = thread->pitch;
    plan.halfPitch = plan.pitch * 0.5;
    plan.teeth = tool.teethNumber;
    plan.cutLength = std::max(plan.teeth, 1) * double(tool.threadPitchMm);
    plan.feed = thread->feedRate;
    plan.plunge = thread->plungeRate;
    const double majorR = thread->majorDiameter * 0.5;
    const double minorR = thread->minorDiameter * 0.5;
    const double depthR = majorR - minorR;
    const double toolR = tool.GetToolRadiusMm();
    const double halfToolPitch = tool.threadPitchMm * 0.5;
    const double startDepth = thread->startDepth;
    const double threadDepth = thread->threadDepth;
    const double comp = thread->compensationOffset;

    const double R = plan.internal ? (minorR + f / 100.0 * depthR) - toolR + comp
                                   : (majorR - f / 100.0 * depthR) + toolR - comp;
    const int passes = std::min(thread->millingPasses, int(engagements.size()));
    QList<double> radii;
    for (int j = 0; j < passes; ++j) {
        if (j == passes - 1) {
            radii.append(R);
            continue;
        }
        const double back = (1.0 - engagements.at(j) / 100.0) * depthR;
        radii.append(plan.internal ? R - back : R + back);
    }
    plan.engageR = plan.internal ? minorR - toolR : toolR + majorR;
    plan.leadOffset = plan.engageR + 2.0;
    plan.rotation = (thread->handedness == (thread->helixDirection != 1 ? 1 : 0)) ? 1.0 : -1.0;
    plan.clearanceMode = thread->topClearance > ThreadZeroMm && startDepth < ThreadZeroMm
        && thread->helixDirection == 0;
    plan.clearance = plan.bottomUp ? thread->bottomClearance : thread->topClearance;
    if (plan.clearanceMode)
        plan.clearance = std::max(plan.clearance, plan.halfPitch);

    // Z rise of the lead-in from where the cutter meets the material.
    double leadAngle;
    if (plan.internal) {
        leadAngle = 2.0 * std::asin(std::clamp(plan.engageR / R, -1.0, 1.0));
    } else {
        const double a = (minorR - majorR - 2.0) * 0.5;
        const double b = (2.0 * toolR + majorR + minorR + 2.0) * 0.5;
        leadAngle = ThreadPi
            - std::acos(std::clamp((plan.engageR * plan.engageR - a * a - b * b) / (2.0 * a * b),
                                   -1.0, 1.0));
    }
    const double I = leadAngle * plan.halfPitch / ThreadPi;

    if (plan.teeth > 1 && startDepth > 0.0 && threadDepth < plan.pitch - 2.0 * I + plan.cutLength) {
        AddOpWarning(op,
                     ThreadText("thread length is too short! If you want to keep thread Length, "
                                "set start depth to 0."),
                     false);
        return;
    }

    const double top = record->stockTopZ;
    double L;
    if (!plan.bottomUp) {
        plan.approachZ = top - startDepth
            + (plan.clearanceMode ? plan.clearance : std::max(plan.clearance, I)) - halfToolPitch;
        L = plan.clearanceMode ? I + plan.clearance + threadDepth - plan.halfPitch
                               : 2.0 * I + threadDepth - plan.pitch;
    } else {
        plan.approachZ = top;
        L = (thread->topClearance > ThreadZeroMm && startDepth < ThreadZeroMm)
            ? I + threadDepth - plan.halfPitch
            : 2.0 * I + threadDepth - plan.pitch;
    }
    if (plan.teeth <= 1 && L <= ThreadStepToleranceMm) {
        AddOpWarning(op,
                     ThreadText("Pitch is too large for the configured thread length. Reduce pitch "
                                "or increase thread length."),
                     false);
        return;
    }

    double lowering = 0.0;
    if (plan.teeth > 1) {
        plan.turns = int((L + ThreadStepToleranceMm) / plan.cutLength);
        plan.rest = L - plan.turns * plan.cutLength;
        if (plan.rest < ThreadStepToleranceMm)
            plan.rest = 0.0;
        if (startDepth < ThreadZeroMm) {
            plan.turns += 1;
            lowering = (std::max(plan.teeth, 1) - 1) * plan.pitch - plan.rest;
            plan.rest = 0.0;
        } else if (plan.turns > 0) {
            lowering = (std::max(plan.teeth, 1) - 1) * plan.pitch;
            if (plan.rest > ThreadStepToleranceMm) {
                const int u = int(plan.rest / plan.pitch);
                if (u > 0) {
                    const double left = plan.rest - u * plan.pitch;
                    plan.extraAngle = left < ThreadStepToleranceMm
                        ? 2.0 * ThreadPi
                        : (left / plan.pitch + 1.0) * 2.0 * ThreadPi;
                    plan.extraShift = u - 2;
                } else {
                    plan.extraAngle = 2.0 * ThreadPi * plan.rest / plan.pitch;
                    plan.extraShift = -1;
                }
            }
        } else {
            plan.turns = 1;
            plan.rest = 0.0;
        }
    }

    // Bottom up starts the thread's length below the start depth, measured
    // from the stock top like every other depth, so a blind hole's thread
    // never starts below the hole.
    plan.helixStartZ = plan.bottomUp ? top - startDepth - threadDepth - I - halfToolPitch
                                     : I + top - startDepth - halfToolPitch - lowering;
    plan.travelZ = std::max(plan.approachZ, double(record->retractZ));

    double angleStep = std::max(double(thread->angularResolution) * ThreadDegree, ThreadDegree);
    const double totalAngle = plan.teeth <= 1 ? L / plan.pitch * 2.0 * ThreadPi : 2.0 * ThreadPi;
    plan.helixSteps = std::max(1, int(std::ceil(totalAngle / angleStep)));
    angleStep = totalAngle / plan.helixSteps;
    plan.angleStep = angleStep * plan.rotation;
    const double riseSign = plan.bottomUp ? 1.0 : -1.0;
    plan.stepRise = riseSign * (plan.teeth <= 1 ? L : plan.pitch) / plan.helixSteps;
    plan.leadSteps = int(std::ceil(ThreadPi / std::fabs(angleStep * (plan.internal ? 2.0 : 1.0))));
    plan.leadAngleStep = plan.rotation * ThreadPi / plan.leadSteps;
    plan.leadRise = riseSign * plan.halfPitch / plan.leadSteps;
    if (plan.rest > ThreadStepToleranceMm) {
        const int extra = int(std::ceil(plan.extraAngle / angleStep));
        plan.extraSteps = std::max(extra, 0);
    }

    // Results for the simulation live on the user's operation: output, not settings.
    auto *target = dynamic_cast<Cut_ThreadMilling *>(op);
    QList<ThreadMillRecord> infos(record->flatShapes.size());

    PathOutputHelper out;
    out.SetOperation(record);
    out.SetSpindle(thread->spindleSpeed);
    out.SetZ(record->safeZ);
    for (qsizetype s = 0; s < record->flatShapes.size(); ++s) {
        const Point2 centre = record->flatShapes.at(s)->GetBounds()->GetCenter();
        ThreadMillRecord &info = infos[s];
        info.center = centre;
        info.startLeadOut.reserve(passes);
        info.startCut.reserve(passes);
        out.NewPath();
        ThreadWriter writer(out, plan, centre.x, centre.y, info);
        for (int pass = 0; pass < passes; ++pass) {
            const double r = radii.at(pass);
            if (pass == passes - 1)
                info.finalPassStart = writer.PrimCount();
            double startX = centre.x;
            if (plan.clearanceMode)
                startX = centre.x - r;
            else if (!plan.internal)
                startX = centre.x - plan.leadOffset;
            writer.Move(startX, centre.y, out.Z(), 0.0f);
            if (plan.travelZ < out.Z() + ThreadStepToleranceMm)
                writer.MoveZ(plan.travelZ, 0.0f);
            if (out.Z() + ThreadStepToleranceMm > plan.approachZ)
                writer.MoveZ(plan.approachZ, 0.0f);
            if (!plan.clearanceMode && out.Z() > plan.helixStartZ)
                writer.MoveZ(plan.helixStartZ, plan.plunge);
            out.SetFeed(plan.feed);
            writer.Pass(r);
            writer.MoveZ(plan.travelZ, 0.0f);
        }
        info.passesEnd = writer.PrimCount();
        // Spring passes repeat the last pass's moves. Its vertices are
        // appended again, so the path keeps one vertex per move.
        const int firstPrim = info.finalPassStart;
        const int endPrim = info.passesEnd;
        for (int spring = 0; spring < thread->springPasses; ++spring) {
            for (int k = firstPrim; k < endPrim; ++k) {
                out.cur = out.path->verts.at(out.path->prims.at(k).p1);
                out.AppendMove(true);
            }
        }
        toolPos = Point2(out.cur.vx, out.cur.vy);
    }
    out.SetZ(record->safeZ);
    out.AppendRapid();
    out.EndPath();
    if (target)
        target->threadInfo = infos;
}
