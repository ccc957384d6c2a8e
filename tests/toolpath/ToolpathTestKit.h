#pragma once

// A world for toolpath tests: the document tests' project world, a CNC
// setup, a message responder, and helpers that read toolpaths back.

#include "../document/ProjectTestKit.h"
#include "../support/MessageResponder.h"

#include "settings/Preferences.h"
#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "operations/Cut_Kinds.h"
#include "operations/cncToolDef.h"
#include "shapes/EllipseShape.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/PathOutputHelper.h"

#include <memory>
#include <vector>

namespace ToolpathTestKit {

inline PathShape *Polygon(const QList<Point2> &points)
{
    auto *path = new PathShape;
    for (const Point2 &p : points)
        path->verts.append(VERT(p.x, p.y));
    const int n = int(points.size());
    for (int i = 0; i < n; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % n));
    return path;
}

inline PathShape *Line(const Point2 &a, const Point2 &b)
{
    auto *path = new PathShape;
    path->verts.append(VERT(a.x, a.y));
    path->verts.append(VERT(b.x, b.y));
    path->prims.append(PRIM(PRIM_LINE, 0, 1));
    return path;
}

inline PathShape *Rect(float x, float y, float w, float h)
{
    return Polygon({ Point2(x, y), Point2(x + w, y), Point2(x + w, y + h), Point2(x, y + h) });
}

// Every vertex of a record's toolpaths after the first safe move, in order.
inline QList<VERT> Moves(const OP_INFO &record)
{
    QList<VERT> moves;
    for (Shape *shape : record.paths) {
        auto *path = static_cast<PathShape *>(shape);
        if (path->verts.size() == 2 && path->verts.at(0).vx == ToolpathNoXY)
            continue;
        moves.append(path->verts);
    }
    return moves;
}

// Makes tool a V-bit of the included angle and diameter; its cutting length
// follows from them.
inline void MakeVBit(cncToolDef &tool, float includedAngleDegrees, float diameterMm)
{
    tool.type = cncToolDef::VBit;
    tool.includedAngleDegrees = includedAngleDegrees;
    tool.diameterMm = diameterMm;
    tool.RecomputeToolLength();
}

// The button of the troubleshooting box that generates in spite of the
// warnings (the box pads its buttons' texts).
inline QString IgnoreWarningsButton()
{
    return QString(8, u' ') + QStringLiteral("Ignore Warnings and Continue") + QString(8, u' ');
}

// The project world of the document tests, plus a CNC setup, a builder and
// a message responder.
class ToolpathFixture : public ProjectTestKit::ProjectFixture {
public:
    void SetUp() override
    {
        ProjectTestKit::ProjectFixture::SetUp();
        setup.maxDepth = 20.0f;
        setup.safeZ = 10.0f;
        // Generation warnings end in this question; tests that care queue
        // their answer, the rest cancel it.
        messages.AnswerAlways(QStringLiteral("Troubleshooting"), QString());
        messages.AnswerAlways(QStringLiteral("Error while generating cuts"), QString());
        setup.retractZ = 3.0f;
        setup.useRetractZ = true;
        setup.zZero = 0;
    }

    void TearDown() override
    {
        // The builder's baked copies and records go before the shapes.
        builder.reset();
        ProjectTestKit::ProjectFixture::TearDown();
    }

    template<class Shape_> Shape_ *add(Shape_ *shape, int layerIndex = 0)
    {
        shape->SetLayer(layer(layerIndex));
        project->AddShape(shape, true);
        return shape;
    }

    EllipseShape *addCircle(float cx, float cy, float radius)
    {
        auto *circle = new EllipseShape;
        circle->Rx = radius;
        circle->Ry = radius;
        circle->SetXForm(Matrix2(Point2(cx, cy)));
        return add(circle);
    }

    // A ready operation of the kind: a 3 mm end mill, depths 0 to 6 by 2.
    template<class K> K *addOp(const QList<Shape *> &shapes)
    {
        auto *op = new K;
        op->name = QStringLiteral("Op %1").arg(ENG.operations->GetOperations().size() + 1);
        op->tool.diameterMm = 3.0f;
        op->tool.lengthMm = 20.0f;
        op->startDepth = 0.0f;
        op->finalDepth = 6.0f;
        op->passDepth = 2.0f;
        op->spindleSpeed = 10000.0f;
        ENG.operations->AddOperation(op);
        ENG.operations->Link(shapes, op);
        return op;
    }

    // A new builder runs Generate; the records stay readable until the next run.
    void generate(const DeviceCapabilities &device = {})
    {
        builder = std::make_unique<CutBuilder>();
        if (reporter)
            builder->SetProgressReporter(reporter);
        Point2 start(0.0f, 0.0f);
        builder->Generate(ENG.operations.get(), start, setup, device);
    }

    // Answers the troubleshooting box of the next run: generate anyway.
    void ignoreWarnings()
    {
        messages.Answer(QStringLiteral("Troubleshooting"), IgnoreWarningsButton());
    }

    std::shared_ptr<OP_INFO> recordOf(const Cut_Cnc *op) const
    {
        for (const auto &record : builder->opInfos) {
            if (record->op == op)
                return record;
        }
        return nullptr;
    }

    CNCProjectSetup setup;
    std::unique_ptr<CutBuilder> builder;
    ProgressReporter *reporter = nullptr;
    OstraneTest::MessageResponder messages;
};

} // namespace ToolpathTestKit
