#pragma once

#include "toolpath/DepGraph.h"
#include "toolpath/OP_INFO.h"
#include "toolpath/TabRelocator.h"

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ArrayShape;
class Cut_Profile;
class PathOutputHelper;
class PathWalker;
struct PRIM;
class CNCProjectSetup;
class CutSetting;
class Cut_Cnc;
class Layer;
class OperationsManager;
class PathShape;
class ProgressReporter;
class Protocol;
class Shape;

// One cut path's tab state, reused for every pass over it. Distances are
// along the path from its start; corners are (distance, Z).
struct TabVars {
    int state = 0; // -1 none left, 0 before, 1 rising, 2 on top, 3 falling, 4 past
    float topStart = -1.0f;
    float topEnd = -1.0f;
    float rampStart = -1.0f;
    float rampEnd = -1.0f;
    int index = -1;
    int preparedIndex = -1;
    float topZ = 0.0f;
    float baseZ = 0.0f;
    float halfWidth = 0.0f;
    Point2 upFoot;
    Point2 upTop;
    Point2 downTop;
    Point2 downFoot;
    float pathLength = 0.0f;
};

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
    // Crossings among the flat paths of the list (self and mutual together);
    // shapes that are not flattened paths are not checked.
    static int CountIntersections(const QList<Shape *> &shapes);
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
    void GenerateProfileOp(const std::shared_ptr<OP_INFO> &record, bool isBore);
    void GenerateChamferOp(const std::shared_ptr<OP_INFO> &record);
    void GenerateFluteOp(const std::shared_ptr<OP_INFO> &record);

    // --- Helpers of the profile family ----------------------------------------
    static void RemoveDegenerates(QList<Shape *> &shapes, QList<QList<int>> *tags);
    static void UpdateStartPoints(QList<Shape *> &sources, QList<Shape *> &offsets, float reach,
                                  QList<QList<int>> *tags);
    void CheckForOpenShapes(const std::shared_ptr<OP_INFO> &record, const QString &message);
    static QList<Shape *> TakeOpenShapes(QList<Shape *> &shapes);
    // Warns (troubleshoot mark) when a source shape left no offset path.
    static void ReportVanishedShapes(Cut_Cnc *owner, const QList<Shape *> &sources,
                                     const QList<Shape *> &offsets, double distance);
    void OffsetOpenShapesToSide(const std::shared_ptr<OP_INFO> &record, Cut_Cnc *operation,
                                double distance, bool inside, bool tabsEnabled,
                                const QList<Shape *> &openShapes,
                                QHash<Shape *, Point2> &startPoints);
    static void RestoreOpenShapeDirection(Shape *shape, const QHash<Shape *, Point2> &startPoints);
    void GeneratePassZigZagRampMove(PathShape *path, const std::shared_ptr<OP_INFO> &record,
                                    Cut_Cnc *operation, int pass, PathOutputHelper &out,
                                    float &currentZ, float targetZ, float topOffset,
                                    bool fromMaterialTop);
    // Moves the source paths' tab points onto the offset paths made from
    // them (see TabRelocator): sources in the order of the tags' source
    // indices, tags one per offset primitive. Tabs dropped because they
    // belong to no offset path add their warning to warnings; the outcome
    // counts them and the tabs that found no offset path at all.
    static TabRelocator::Outcome
    RelocateTabsToOffsets(QStringList &warnings, const QList<Shape *> &sources,
                          QList<Shape *> &offsets, QList<QList<int>> &tags,
                          TabAssignment *assignmentOut, std::optional<PathRTreeMap> &sourceTrees,
                          float offset, float tolerance, std::optional<PathRTreeMap> &offsetTrees);

    // Orders the record's flat paths with the cut order optimizer's score
    // criterion; innerFirst makes each path wait for the paths inside it.
    void OrderFlatShapes(const std::shared_ptr<OP_INFO> &record, uint32_t options, bool innerFirst);
    // Inner first, nearest next, open paths reversed when that is nearer.
    void OrderInnerFirst(const std::shared_ptr<OP_INFO> &record);
    // Cuts the record's flat paths in depth passes with the settings' entry.
    // areaSign: 0 keeps each closed path's direction, 1 orients it by its
    // signed area and the cut direction, -1 by the negated area (outside).
    // tabSettings null: no tabs.
    void CutOffsetPaths(const std::shared_ptr<OP_INFO> &record, Cut_Cnc *settings,
                        Cut_Profile *tabSettings, float areaSign,
                        const QHash<Shape *, Point2> &startPoints,
                        const QHash<Shape *, QList<float>> &tabTable);

    // --- Tabs -----------------------------------------------------------------------
    void FilterTabs(Cut_Profile *operation, QList<Shape *> &paths,
                    QHash<Shape *, QList<float>> &table);
    void InitTabVar(TabVars &vars, QList<float> &positions, const std::shared_ptr<OP_INFO> &record,
                    Cut_Profile *operation, PathShape *path, float cutZ, float &startZ,
                    bool &extended, float lapLength, float lapDescent, float lapStartZ);
    void SetupTab(TabVars &vars, QList<float> &positions, Cut_Profile *operation, float cutZ,
                  float lapLength, float lapDescent, float lapStartZ);
    void GenerateTabPrims(TabVars &vars, QList<float> &positions, Cut_Profile *operation,
                          Cut_Cnc *owner, float cutZ, float endDistance, double &walked,
                          float &remaining, int &lastVertex, const PRIM &prim,
                          PathOutputHelper &out, PathShape *path, PathWalker &walker,
                          float lapLength, float lapDescent, float lapStartZ);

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
