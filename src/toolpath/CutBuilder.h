#pragma once

#include "toolpath/DepGraph.h"
#include "toolpath/OP_INFO.h"

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class ArrayShape;
class CNCProjectSetup;
class CutSetting;
class Cut_Cnc;
class Layer;
class OperationsManager;
class PathShape;
class ProgressReporter;
class Protocol;
class Shape;

// The toolpath generator. Generate turns the enabled CNC operations of the
// project, each with its shapes, into the cut list: one OP_INFO per
// operation, holding its toolpaths in cutting order. Unchanged operations
// reuse the toolpaths cached on them from the last run. Runs on the GUI
// thread only; a second Generate while one runs is refused.
//
//   CutBuilder builder;
//   builder.Generate(Globs::Operations(), start, project->cncSetup, protocol);
//   if (!builder.aborted) protocol->GenerateCuts(builder, ...);
class CutBuilder {
public:
    // Opaque job-output bits; generation itself reads none of them.
    enum FLAG : uint32_t {};

    CutBuilder();
    ~CutBuilder();
    CutBuilder(const CutBuilder &) = delete;
    CutBuilder &operator=(const CutBuilder &) = delete;

    void Release();
    void SetFlag(FLAG flag, bool on);
    void HandleDeleteLater();

    void Generate(OperationsManager *operations, Point2 &start, CNCProjectSetup &setup,
                  const Protocol *protocol);
    // Whether the device behind a protocol has an automatic tool changer.
    static bool HasATC(const Protocol *protocol);
    Rect2 GetOutputBounds() const;

    // Whether a Generate runs in this process. Work that could change the
    // shapes or operations under it (opening a project, an edit from a
    // timer, a datagram or the REST API, another output) asks
    // RefuseWhileGenerating first.
    static bool IsGenerating();
    // When generating: tells the user (or fills *message) and returns true.
    static bool RefuseWhileGenerating(QString *message = nullptr);
    static QString BusyMessage();

    // Where progress and cancel go instead of the modal dialog (tests, a
    // caller with its own reporter); not owned. Null: the modal reporter.
    void SetProgressReporter(ProgressReporter *reporter) { m_externalProgress = reporter; }

    // --- Records and cache -------------------------------------------------------
    static void SetOpInfoZValues(const std::shared_ptr<OP_INFO> &record,
                                 const CNCProjectSetup &setup);
    std::shared_ptr<OP_INFO> ValidateCachedOp(const std::shared_ptr<OP_INFO> &record);
    void PromoteToCachedOp(const std::shared_ptr<OP_INFO> &record);
    static QString GetOperationDescription(const CutSetting *op);
    static void AddOpWarning(Cut_Cnc *op, const QString &text, bool troubleshoot);
    static void AddOpError(Cut_Cnc *op, const QString &text);
    static void PrependFirstSafeZ(const CNCProjectSetup &setup,
                                  const std::shared_ptr<OP_INFO> &record);

    // --- Shape gathering -----------------------------------------------------------
    bool IsShapeAllowedForCurrentPage(Shape *shape) const;
    void AddAutoLayerShapesFor(QList<Shape *> &shapes, const Cut_Cnc *op) const;
    static void RecursivelyFindUsedArrays(Shape *shape, QSet<ArrayShape *> &arrays,
                                          bool includeParents);
    void BakeArrayShapes(ArrayShape *array, OperationsManager *operations);
    void RecursivelyFlattenShapes(Shape *shape, QList<Shape *> &out);
    void AddFlattenedPath(Shape *flat, Shape *source, QList<Shape *> &out);
    static void OrderFromStartPoints(QList<Shape *> &shapes);
    // Who turns a 3D model into the depth bitmap its operation cuts (the
    // model subsystem installs it); without one a model adds nothing.
    static void SetModelDepthBitmapMaker(
        std::function<Shape *(Shape *model, Layer *layer, CutSetting *cut)> maker);
    static void UpdateStartPoint(PathShape *, PathShape *) { }

    // --- Generators --------------------------------------------------------------
    void GenerateDrillOp(const std::shared_ptr<OP_INFO> &record);
    bool BuildDogboneSlotFor(const std::shared_ptr<OP_INFO> &record, Shape *shape);
    void GenerateDogBoneSlotOp(const std::shared_ptr<OP_INFO> &record);
    void GenerateThreadMillingOp(const std::shared_ptr<OP_INFO> &record);

    // Whether the progress reporter says the user cancelled.
    bool WasCancelled() const;

    double offsetArcTolerance = 4.0;
    uint32_t flags = 0;
    bool offerTroubleshooter = true;
    bool aborted = false;
    bool runTroubleshooter = false;
    float fastPauseValue = 0.0f;
    DepGraph depGraph;
    QList<std::shared_ptr<OP_INFO>> opInfos;
    QList<Shape *> usedShapes;
    bool currentPageOnly = false;
    QSet<Shape *> pageShapes;
    QSet<Shape *> bakedShapes;
    CNCProjectSetup *projectSetup = nullptr;
    QString descIndent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    QHash<Shape *, Shape *> flatSources;
    QList<Shape *> deleteLater;
    Point2 toolPos;
    ProgressReporter *progress = nullptr;

    // How many records the last Generate computed (the rest came from caches).
    int computedCount = 0;

private:
    void GenerateRecord(const std::shared_ptr<OP_INFO> &record);
    bool Validate(const std::shared_ptr<OP_INFO> &record, const CNCProjectSetup &setup);
    void ShowSummary(bool errorsThisRun);
    QList<Shape *> GatherShapes(OperationsManager *operations, Cut_Cnc *op) const;

    ProgressReporter *m_externalProgress = nullptr;
};
