#pragma once

#include "toolpath/DepGraph.h"
#include "toolpath/OP_INFO.h"
#include "toolpath/TabRelocator.h"

#include "machine/device/DeviceCapabilities.h"
#include "shapeops/FindNestedShapes.h"

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class ArrayShape;
class Cut_Profile;
class Cut_VCarve;
class Cut_VCarveClear;
class Cut_VCarveInlayPlug;
class EasyShape;
class FindNestedShapes;
class MedialOffsetter;
class MedialWalker;
class cncToolDef;
class PathOutputHelper;
class PathWalker;
struct PRIM;
class CNCProjectSetup;
class CutSetting;
class Cut_Cnc;
class GroupShape;
class Layer;
class PathTree;
class cncToolDef;
class OperationsManager;
class PathShape;
class ProgressReporter;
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
//   builder.Generate(Globs::Operations(), start, project->cncSetup,
//                    Protocol::CapabilitiesOf(protocol));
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
                  const DeviceCapabilities &device);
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
    // counts them and the tabs that found no offset path at all. allowed,
    // when given, lists per source the offset paths its tabs may land on.
    static TabRelocator::Outcome
    RelocateTabsToOffsets(QStringList &warnings, const QList<Shape *> &sources,
                          QList<Shape *> &offsets, QList<QList<int>> &tags,
                          TabAssignment *assignmentOut, std::optional<PathRTreeMap> &sourceTrees,
                          float offset, float tolerance, std::optional<PathRTreeMap> &offsetTrees,
                          const QList<QList<int>> *allowed = nullptr);

    // Orders shapes with the cut order optimizer's score criterion from
    // start, through graph (reset first); innerFirst makes each path wait
    // for the paths nested directly inside it. nearestIndex off scores every
    // path at every step (the reference the benchmarks compare against).
    static void OrderShapes(QList<Shape *> &shapes, DepGraph &graph, const Point2 &start,
                            uint32_t options, bool innerFirst, bool nearestIndex = true);
    // OrderShapes over the record's flat paths from the tool position.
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

    // --- Area clearing: depth regions, offset groups and their emission -----------
    using AREA = FindNestedShapes::RESULT;

    // In which order the areas of several levels are cut (the "depthOrder" key).
    enum DepthOrder : int { AreaByArea = 0, DepthByDepth = 1 };

    // The areas that exist at each level of a clearing that goes down in
    // levels, with the cut Z (absolute) of every area. Owns its sets.
    struct DEPTH_REGIONS {
        DEPTH_REGIONS() = default;
        ~DEPTH_REGIONS();
        DEPTH_REGIONS(const DEPTH_REGIONS &) = delete;
        DEPTH_REGIONS &operator=(const DEPTH_REGIONS &) = delete;

        // Takes set over; every area of it is cut at z.
        void AddRegion(FindNestedShapes *set, float z);

        QList<FindNestedShapes *> levels; // shallow first; owned
        QHash<AREA *, float> depthOf;
        QHash<AREA *, int> levelOf;
        bool rasterLinks = false; // links use the raster crossing test
    };

    // How one set of offset groups becomes moves. Z values are absolute,
    // lengths in mm.
    struct OFFSET_EMIT {
        float rapidZ = 0.0f; // rapid down to here before a plunge
        float cutZ = 0.0f;
        float rampTopZ = 0.0f; // where a zig-zag ramp starts
        float linkBaseZ = 0.0f; // a rising link lifts above this
        double maxDirectLink = 0.0; // longest link that stays down when it crosses nothing
        float linkLift = 0.0f; // the project's pocket lift wins when larger
        DEPTH_REGIONS *regions = nullptr; // optional: link heights from the levels
        AREA *region = nullptr; // the area emitted (with regions)
        float noLiftLinkHalf = 0.0f; // region links up to twice this stay at the level
        bool retractAtEnd = false;
        float endRetractZ = 0.0f;
        bool useEndRetractZ = false;
        bool reverseForConventional = false;
        float firstLoopFeedScale = 1.0f; // feed factor of innermost loops
        float dupPointDistSq = 0.0f; // points this close (squared) to the last are dropped
        bool rasterLinks = false;
        QList<Shape *> *restDescentAreas = nullptr; // cleared space to drop into
        QList<Shape *> *restBoundary = nullptr; // the move after a drop stays inside
    };

    // One depth pass of offset groups.
    struct OFFSET_PASS {
        QList<Shape *> areas; // outer paths and holes cut in this pass; not owned
        QList<GroupShape *> groups; // owned
        QList<Shape *> ownedShapes; // owned
        // Settings of the pass (Qt reserves the word emit); cutZ is also
        // the pass's depth.
        OFFSET_EMIT emission;
        float finalDepth = 0.0f; // the operation's finalDepth while emitting
    };

    // What a rest pocket knows about the pocket cleared before it; closed
    // paths owned by the structure.
    struct REST_POCKET_AREAS {
        REST_POCKET_AREAS() = default;
        ~REST_POCKET_AREAS();
        REST_POCKET_AREAS(const REST_POCKET_AREAS &) = delete;
        REST_POCKET_AREAS &operator=(const REST_POCKET_AREAS &) = delete;

        QList<Shape *> sourceShapes; // the pocket as drawn
        QList<Shape *> clearedInterior; // where the rest tool drops without cutting
        QList<Shape *> toolBoundary; // the pocket outline less the rest tool's radius
    };

    static DepthOrder DepthOrderOf(const Cut_Cnc *op);
    // Every area with shapes of every level, in cutting order.
    void OrderDepthRegions(DEPTH_REGIONS &regions, DepthOrder order, const Point2 &start,
                           QList<AREA *> &out);
    // Appends the areas of set inside area's bounds, in travel order.
    static void FindSubNested(AREA *area, FindNestedShapes *set, QList<AREA *> &out);
    // The outer path of the smallest area of set whose bounds hold path's.
    static Shape *SearchNestedShapes(PathShape *path, FindNestedShapes *set);
    static void CB_OptimizeRasterResults(QList<Shape *> &shapes, Point2 &start);
    // Height above the tip at which the tool is as wide as the stepover.
    static float DepthRegionCuspHeight(const cncToolDef &tool, float stepOver);
    // Absolute Z of the link fromPt -> toPt; *detour may receive a via point.
    float GetDepthRegionRetractHeight(AREA *from, const Point2 &fromPt, AREA *to,
                                      const Point2 &toPt, float noLiftHalf, DEPTH_REGIONS &regions,
                                      float lift, std::optional<Point2> *detour);
    static bool FindTangentRetract(const Point2 &a, const Point2 &b, const QList<Shape *> &shapes,
                                   bool raster, Point2 &via);
    // True when the straight link a -> b may not be travelled at depth.
    static bool LineCrossesPath_Pocket(const Point2 &a, const Point2 &b,
                                       const QList<Shape *> &shapes);
    static bool LineCrossesPath_Pocket(const Point2 &a, const Point2 &b, PathShape *path);
    static bool LineCrossesPath_Raster(const Point2 &a, const Point2 &b,
                                       const QList<Shape *> &shapes);

    // Consumes tree into groups of loops cut without lifting.
    void SortOffsets(PathTree *tree, QList<GroupShape *> &groups, float linkLimit,
                     const QList<Shape *> &boundary, bool insideOut);
    void BuildOffsetGroupsFor(const std::shared_ptr<OP_INFO> &record, QList<Shape *> &areas,
                              QList<Shape *> &boundary, double startOffset, double step,
                              bool includeStart, int progressBase, int progressSpan,
                              QList<QList<GroupShape *>> &out);
    void EmitOffsetGroups(const std::shared_ptr<OP_INFO> &record, PathOutputHelper &out,
                          QList<GroupShape *> &groups, const QList<Shape *> &boundary,
                          const OFFSET_EMIT &emission);
    bool FindRestDescent(const Point2 &target, const OFFSET_EMIT &emission, Point2 &descent) const;
    void EmitOffsetPasses(const std::shared_ptr<OP_INFO> &record, QList<OFFSET_PASS> &passes,
                          DepthOrder order);
    static void FreeOffsetPasses(QList<OFFSET_PASS> &passes);
    // Ramps from rampTopZ (the stock top with fromMaterialTop) down to
    // targetZ along the start of path; currentZ ends at targetZ.
    void GenerateExactZigZagRampMove(PathShape *path, const std::shared_ptr<OP_INFO> &record,
                                     Cut_Cnc *operation, PathOutputHelper &out, float &currentZ,
                                     float rampTopZ, float targetZ, bool fromMaterialTop);

    // --- V-carving ----------------------------------------------------------------
    // The carving tool's geometry, read once per generation. Depths are below
    // the cut surface (mm) for an inscribed radius r of the design.
    struct VCarveToolInfo {
        double tanHalfAngle = 0.0;
        double depthPerRadius = 0.0; // a V-bit's depth for r is r * depthPerRadius
        float toolRadius = 0.0f;
        float tipRadius = 0.0f; // ball or flat tip of a tapered tool
        double toolLength = 0.0;
        double tipDepthOffset = 0.0; // subtracted from r * depthPerRadius
    };
    void GenerateVCarveOp(const std::shared_ptr<OP_INFO> &record);
    // Drops the open shapes (with a warning), orders the nested areas when
    // a finder is given and fills info. False for a tool without an angle.
    bool VCarve_CommonSetup(const std::shared_ptr<OP_INFO> &record, cncToolDef &tool,
                            VCarveToolInfo &info, FindNestedShapes *nested);
    // The carve proper: depth passes, the clearing's rest and the finishing
    // walk along the medial axis of every area. clear may be null.
    void GenerateVCarveCommon(const std::shared_ptr<OP_INFO> &record, Cut_VCarve *carve,
                              const Cut_VCarveClear *clear, float maxDepth, bool useMaxDepth);
    // The finishing walk: the tool centre on the medial axis, as deep as the
    // inscribed radius asks, radii capped at maxRadius (> 0) for a flat
    // bottom. deepest grows to the largest depth cut below the start depth.
    void OutputVCarve(const std::shared_ptr<OP_INFO> &record, MedialWalker &walker, float tolerance,
                      double maxRadius, float &deepest, bool first, bool last,
                      const VCarveToolInfo &info);
    // The flat bottom's rest: where the clearing tool could not reach, the
    // carving tool clears the flat bottom with offsets at the finish stepover.
    void OutputVCarveRestOffsets(const std::shared_ptr<OP_INFO> &record, Cut_VCarve *carve,
                                 const Cut_VCarveClear *clear, MedialOffsetter &offsetter,
                                 double flatOffset, double flatDepth, int progressBase,
                                 int progressSpan);
    // Offset toolpaths of areas in one call: their offset groups (from
    // startOffset by step, inside boundary) emitted through one writer at
    // depth below startDepth, then freed. progressBase below 0: no progress;
    // a cancel seen with progress leaves the record without them.
    void OutputOffsetPathsFor(const std::shared_ptr<OP_INFO> &record, QList<Shape *> &areas,
                              QList<Shape *> &boundary, double startOffset, double step,
                              double startDepth, double depth, bool includeStart, int progressBase,
                              int progressSpan);
    // Emits one area's offset groups at depth below startDepth.
    void outputGeneratedOffsetPaths(const std::shared_ptr<OP_INFO> &record, PathOutputHelper &out,
                                    QList<GroupShape *> &groups, QList<Shape *> &boundary,
                                    double startDepth, double depth, double step);
    // Appends one area's depth passes to passes (record k - 1 is level k):
    // each pass the contour the carving tool reaches at k * passDepth, and,
    // unless clearLinked, offsets clearing inside it. maxOffset > 0: the flat
    // bottom's offset, where the passes end. extraOffset widens every contour
    // (the clearing tool's radius). flatDepth > 0 caps the depth.
    void BuildVCarveOffsetPasses(const std::shared_ptr<OP_INFO> &record, Cut_VCarve *carve,
                                 MedialOffsetter &offsetter, double maxOffset, double extraOffset,
                                 double passDepth, float flatDepth, bool clearLinked,
                                 bool &produced, int progressBase, int progressSpan,
                                 QList<OFFSET_PASS> &passes);
    // Grows the list to count records with the default emission settings.
    static void ResizeOffsetPassList(QList<OFFSET_PASS> &passes, int count);
    void GenerateVCarveClearOp(const std::shared_ptr<OP_INFO> &record);
    // Clears for a V-carve or an inlay pocket: depth passes of the carve's
    // contours widened by the clearing tool's radius, down to the flat bottom.
    void GenerateVCarveClearCommon(const std::shared_ptr<OP_INFO> &record, Cut_VCarveClear *clear,
                                   Cut_VCarve *carve, float maxDepth, bool useMaxDepth);
    // Clears round an inlay plug, level by level.
    void GenerateVCarvePlugClear(const std::shared_ptr<OP_INFO> &record, Cut_VCarveClear *clear,
                                 Cut_VCarveInlayPlug *plug);
    // The levels in which an inlay plug is cleared round: fitDepth below the
    // start the plug is as wide as the design, height is cleared in all, in
    // steps of step (the pass depth, within the tool's cone).
    struct VCarvePlugLevels {
        double fitDepth = 0.0;
        double height = 0.0;
        double step = 0.0;
        int count = 1;
        double DepthOf(int level) const
        {
            return step > 0.0 ? std::min(height, level * step) : height;
        }
        bool IsLast(int level) const { return step <= 0.0 || height <= level * step; }
    };
    static VCarvePlugLevels VCarvePlugLevelsFor(const Cut_VCarveInlayPlug &plug, cncToolDef &tool,
                                                float passDepth);
    // One level of an inlay plug, top down: its depth below the plug's start,
    // that of the last level that had paths, how far out of the design the
    // plug's outline lies there, and the progress its offsets may use.
    struct VCarvePlugLevel {
        double depth = 0.0;
        double previousDepth = 0.0;
        double outOffset = 0.0;
        bool last = false;
        int progressSpan = 0;
    };
    // Walks the plug's levels while it still widens: outer0 is the tool's
    // offset where the plug is as wide as the design; region makes a level's
    // area from its outOffset; onLevel turns the area's paths into a pass,
    // kept in passes when it has groups (the paths are freed otherwise).
    // firstReport is where in a level its first progress report falls.
    // False when the user cancelled.
    bool WalkVCarvePlugLevels(
        const std::shared_ptr<OP_INFO> &record, cncToolDef &tool, const VCarvePlugLevels &levels,
        double outer0, double firstReport, const std::function<EasyShape(double)> &region,
        const std::function<OFFSET_PASS(const VCarvePlugLevel &, QList<Shape *> &)> &onLevel,
        QList<OFFSET_PASS> &passes);
    // A pass of one plug level cut depth below the start, ramping from the
    // previous level; owns the level's paths.
    static OFFSET_PASS VCarveLevelPass(const OP_INFO &record, const QList<Shape *> &paths,
                                       double start, double depth, double previousDepth,
                                       double maxDirectLink);
    // The primitives of the shapes' paths: the weight of their work.
    static int VCarvePrimCount(const QList<Shape *> &shapes);
    void GenerateVCarveInlayPocketOp(const std::shared_ptr<OP_INFO> &record);
    void GenerateVCarveInlayPlugOp(const std::shared_ptr<OP_INFO> &record);
    // Processes pending events and answers whether the user cancelled.
    bool PumpAndCheckCancel() const;
    // Sets the reporter's value and remembers it (progressValue).
    void SetProgressValue(int value);

    // The area emitted last with depth regions; null between operations.
    AREA *prevRegion = nullptr;

    // --- Pocketing ------------------------------------------------------------------
    // Pocket, surfacing, face and (through the rest pocket) rest pocket
    // clearing of the record's closed shapes, level by level. noOutline
    // leaves out the raster outline pass; rest may be null.
    void GeneratePocketOp(const std::shared_ptr<OP_INFO> &record, bool noOutline,
                          REST_POCKET_AREAS *rest);
    void GenerateSurfacingOp(const std::shared_ptr<OP_INFO> &record);
    void GenerateFaceOp(const std::shared_ptr<OP_INFO> &record);
    void GenerateRestPocketOp(const std::shared_ptr<OP_INFO> &record);
    // Cuts every path of outline through all levels; first starts at the
    // safe height, last ends there.
    void GeneratePocketProfilePass(const std::shared_ptr<OP_INFO> &record, bool first, bool last,
                                   QList<Shape *> &outline);
    void CutPocketOffsetRegions(const std::shared_ptr<OP_INFO> &record, FindNestedShapes &areas,
                                REST_POCKET_AREAS *rest);
    void CutPocketRasterRegions(const std::shared_ptr<OP_INFO> &record, FindNestedShapes &areas,
                                bool noOutline, REST_POCKET_AREAS *rest);
    // Orders outline paths inner first and orients them for the cut direction.
    void GeneratePocketProfileShapes(const std::shared_ptr<OP_INFO> &record,
                                     QList<Shape *> &shapes);
    // Replaces the record's shapes by what the tool can reproduce, grown by
    // allowance; false when nothing is left.
    bool GenerateInlayShapes(const std::shared_ptr<OP_INFO> &record, float allowance);
    void GenerateFemalePocketOp(const std::shared_ptr<OP_INFO> &record);
    void GenerateMaleInlayOp(const std::shared_ptr<OP_INFO> &record);
    // Takes result over: a path, or a group's path children, go to out.
    static bool CB_OpResultToList(Shape *result, QList<Shape *> &out);
    static void CB_EmptyGroupContents(GroupShape *group, bool deleteChildren);
    // Depth levels from startDepth to finalDepth by passDepth; -1 when
    // there would be unreasonably many.
    static int PocketLevelCount(const Cut_Cnc *op);
    // Absolute Z of level (from 1), never below the final depth.
    static float PocketLevelZ(const OP_INFO &record, const Cut_Cnc *op, int level);
    // The rest pocket's drawn level (when rest has one), then one level of
    // copies of areas per depth pass, each copy mapped to its area and level.
    // Emission settings every pocket level shares: links, the final retract
    // and the rest pocket's descents.
    static OFFSET_EMIT PocketEmission(const OP_INFO &record, DEPTH_REGIONS &regions,
                                      REST_POCKET_AREAS *rest, float linkLift);
    // Points emission at a level entry: its cut Z, the top of its level
    // (from 1; 0 for the drawn level) and the entry itself.
    static void SetPocketLevel(OFFSET_EMIT &emission, const OP_INFO &record, const Cut_Cnc *op,
                               const DEPTH_REGIONS &regions, AREA *entry, int level);
    static void BuildPocketLevels(const OP_INFO &record, const Cut_Cnc *op,
                                  const QList<AREA *> &areas, REST_POCKET_AREAS *rest,
                                  DEPTH_REGIONS &regions, QHash<AREA *, AREA *> &sourceOf,
                                  QHash<AREA *, int> &levelNumber);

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
    // The progress value at the start of the operation being generated;
    // each operation has 2000 steps from there.
    int opProgressBase = 0;
    int progressValue = 0; // the reporter's value, as last set through SetProgressValue

    // How many records the last Generate computed (the rest came from caches).
    int computedCount = 0;

private:
    void GenerateRecord(const std::shared_ptr<OP_INFO> &record);
    bool Validate(const std::shared_ptr<OP_INFO> &record, const CNCProjectSetup &setup);
    void ShowSummary(bool errorsThisRun);
    QList<Shape *> GatherShapes(OperationsManager *operations, Cut_Cnc *op) const;

    ProgressReporter *m_externalProgress = nullptr;
};
