#pragma once

#include "AutoFeedPrefs.h"
#include "ProjectShareCache.h"
#include "UIPrefs.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Point2.h"
#include "core/Rect2.h"
#include "shapes/BitmapCache.h"
#include "shapes/PathElements.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

class ArrayShape;
class CutSetting;
class Layer;
class MinList;
class PathShape;
class Shape;

// A pair of shapes linked in an older project file by "UsedByShape" and
// "UsesShape", both carrying the pair's number.
struct Proj_ShapePair {
    Shape *first = nullptr;
    Shape *second = nullptr;
    int32_t number = 0;
};

// The open document: ordered pages of top-level shapes, the current page,
// the project-wide workpiece settings with per-page overrides, the CNC setup
// of the current page, per-project preference records, the association
// registry of shapes that use other shapes, notes and thumbnails, and the
// working tables of the file reader and writer.
//
// Page and shape edits record no undo information: the undo records call
// these operations to do and undo their work. GUI thread only.
class Project {
    Q_DECLARE_TR_FUNCTIONS(Project)

public:
    // Workpiece settings of the project or of one page. The first five
    // fields are the stock part, which a page override replaces; the rest is
    // the device part, which always comes from the project. Millimetres.
    struct PageSettings {
        float stockWidth = 0.0f;
        float stockHeight = 0.0f;
        float thickness = 0.0f;
        int32_t origin = 0; // project origin code, 0 to 4
        int32_t zZero = 0;
        QString device;
        int32_t units = 1;
        float safeZ = 20.0f;
        float retractZ = 5.0f;
        float pocketLift = 5.0f;
        bool useRetract = false;

        bool operator==(const PageSettings &other) const;
    };

    // One page, held by value. The shape list is owned by the project while
    // the record is in `pages`; TakePageAt hands it to the caller.
    struct czPage {
        QString name; // empty shows the default "Page %1"
        MinList *shapes = nullptr;
        QByteArray thumbnail; // PNG
        bool thumbnailDirty = true;
        Rect2 viewBounds;
        bool hasViewBounds = false;
        bool hasOverrides = false;
        PageSettings overrides;
    };

    Project();
    ~Project();
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    // --- Current page and view --------------------------------------------
    void SetCurrentPage(int n);
    int CurrentPage() const { return currentPage; }
    int PageCount() const { return int(pages.size()); }
    // The view seams: the design view's visible rectangle and how to show
    // one. Unset (no design view), the view is neither saved nor restored.
    static std::function<Rect2()> s_currentViewBounds;
    static std::function<void(const Rect2 &)> s_setViewBounds;
    void SaveCurrentPageView();
    void RestoreCurrentPageView();
    Shape *FirstShape() const;
    Shape *LastShape() const;
    // The list of page i; null for an invalid index.
    MinList *PageShapes(int i) const;

    // --- Pages ----------------------------------------------------------------
    int AddPage();
    int AddPageAt(int i);
    QString MakeUniquePageName(const QString &name) const;
    int DuplicatePageAt(int i);
    void RemovePage(int i);
    czPage TakePageAt(int i);
    void InsertPageAt(int i, const czPage &page);
    void MovePage(int from, int to);
    QString PageName(int i) const;
    QString PageRawName(int i) const;
    void SetPageName(int i, const QString &name);
    bool IsNewAndEmpty() const;

    // --- Shapes -----------------------------------------------------------------
    // Appends to the current page; nothing when there is no current page.
    void AddShape(Shape *s, bool updateRefs);
    void AddShape(Shape *s, bool updateRefs, Shape *after);
    void AddShapeToPage(Shape *s, bool updateRefs, int page, bool atFront, Shape *after);
    // Unlinks s from that page's list; nothing when s is not in it.
    void RemoveShapeFromPage(Shape *s, bool updateRefs, int page);
    void RemoveShape(Shape *s, bool updateRefs);
    bool ContainsShape(Shape *s) const;
    int FindPageOf(Shape *s) const;
    int GetShapeCount() const;
    void EvaluateTextShapes();
    bool EnabledLayersContainVariableText() const;
    void SetAllTabsDirty(Layer *layer);
    // Moves the layer's palette operation behind all others and deletes the
    // layer's shapes on the current page, through the undo hook when one is set.
    void DeleteLayer(Layer *layer);
    // The undo system's part of DeleteLayer (group "Delete Layer", a priority
    // change and a deletion of the shapes); unset, the edit is done directly.
    static std::function<void(Project *, CutSetting *, int priority, const QList<Shape *> &)>
        s_deleteLayerUndo;

    // --- Page settings and CNC setup ------------------------------------------
    int ResolveSetupPage(int i) const;
    PageSettings GetBaseSettings() const { return baseSettings; }
    PageSettings GetPageSettings(int i) const;
    bool PageHasOverrides(int i) const;
    void SetPageOverrides(int i, const PageSettings &s);
    void ClearPageOverrides(int i);
    void SetCNCProjectSetup(const CNCProjectSetup &s);
    void LoadCNCProjectSetupFromCurDevice();
    void ApplyActivePageSettings();
    void ApplyActivePageDevice();
    void NormalizePageDeviceSettings();
    void GetProjectOrigin(Point2 &out) const;
    // Mirrors every page's design when the file was saved under other mirror
    // flags than the machine now uses, then records the flags as corrected.
    void CorrectMirroringForNewOrigin();

    // --- Associations -------------------------------------------------------------
    void SetAssociation(Shape *a, Shape *b);
    void ClearAssociation(Shape *s);
    void SetAssociations(Shape *s);
    void SetAssociations(const QList<Shape *> &list);
    void ClearAssociations(Shape *s);
    void ClearAssociations(const QList<Shape *> &list);
    Shape *GetAssociatedShape(Shape *s) const;
    QMap<Shape *, int32_t> GenerateAssociationIndices();
    void BuildArrayIndexMap();
    static void ClearAssociationLists();
    void FinalizeShapeAssociations();
    void FinalizeAssociations(const MinList &list);
    void FinalizeVArrays();
    static bool FindAssociation(int number, Proj_ShapePair &out);
    // Reader side: legacy "UsedByShape"/"UsesShape" numbers.
    void RegisterLegacyPair(Shape *shape, int number);

    // --- Shape queries -------------------------------------------------------------
    bool GetShapesCrossingNear(const Point2 &pt, float tolerance, QList<Shape *> &out,
                               bool includeHidden, bool stopAtFirst);
    bool GetShapesCrossing(const Rect2 &r, QList<Shape *> &out, bool includeHidden);
    bool GetShapesContainedBy(const Rect2 &r, QList<Shape *> &out, bool includeHidden);
    bool GetShapesCrossingOrContainedBy(const Rect2 &r, QList<Shape *> &out, bool includeHidden);
    Shape *GetTopFilledShapeContaining(const Point2 &pt, int &topLayer, bool includeHidden);
    Shape *GetTopFilledShapeContaining(const Point2 &pt, bool includeHidden);
    QList<Shape *> GetAllLayerShapes(Layer *layer, QList<Shape *> *inGroups);
    QList<Shape *> GetAllOpShapes(CutSetting *op, QList<Shape *> *inGroups);
    QList<Shape *> GetUngroupedLayerShapes(const Layer *layer);
    QList<Shape *> GetUngroupedShapes(bool includeGroups);
    void GetShapesOnCurrentPage(QSet<Shape *> &out) const;
    QList<Shape *> GetAllUngroupedShapesAcrossPages(bool includeGroups);
    // Whether an operation fills the area of its closed shapes; answered by
    // the operation model once it is wired up, until then no operation fills.
    static std::function<bool(const CutSetting *)> s_operationFills;
    // Lets an operation recompute depths given as a share of the stock
    // thickness (mm); wired to the operation model.
    static std::function<void(CutSetting *, float thicknessMm)> s_updateDepthsForStock;

    // --- Sharing of path lists ---------------------------------------------------
    void EnableVertPrimCache(bool enable);
    bool IsVertPrimCacheEnabled() const { return m_vertPrimCacheEnabled; }
    // Registers the path's vertex and primitive lists in the share caches,
    // so identical lists share storage. Nothing happens while disabled.
    void SharePrimVert(PathShape *path);
    // Shares every path and text outline of the current page.
    void ReShare();
    const ProjectShareCache<PRIM> &PrimCache() const { return m_primCache; }
    const ProjectShareCache<VERT> &VertCache() const { return m_vertCache; }

    // --- Path geometry encodings of the file ------------------------------------
    // Counts that size memory are capped at read.
    static constexpr int MaxPathVertices = 4000000;
    static constexpr int MaxPathPrimitives = 4000000;
    // Append the vertices or primitives of a "VertList" or "PrimList" text;
    // line is the reader's line for the warnings.
    static void ReadVertListFor(const QByteArray &text, PathShape *path, qint64 line = 0);
    static void ReadPrimListFor(const QByteArray &text, PathShape *path, qint64 line = 0);
    // Drops primitives whose indices lie outside the vertex list, with one
    // warning; true when any was dropped.
    static bool DropBadPrimitives(PathShape *path, qint64 line);
    static QString VertListText(const QList<VERT> &verts);
    static QString PrimListText(const QList<PRIM> &prims, int vertexCount);

    // --- Progress --------------------------------------------------------------------
    // Reports a fraction from 0 to 1 of a save or open; set by the commands
    // for their duration.
    static std::function<void(double)> progressListener;
    static int outputIndex;

    // The image store of this project's image shapes. The open project makes
    // it the current cache (BitmapCache::Current) for the shapes.
    BitmapCache &GetBitmapCache() { return bitmapCache; }
    // Makes this project's cache the shapes' current cache, or clears it.
    void MakeBitmapCacheCurrent(bool current);

    // --- Notes ---------------------------------------------------------------------------
    void UpdateNotes(int showOnLoad, const QString &text);
    void setShowNotes(int showOnLoad) { showNotesOnLoad = showOnLoad; }
    void setNotes(const QString &text) { notes = text; }

    // --- State ------------------------------------------------------------------------------
    uint32_t formatVersion = 0;
    bool modified = false;
    QString filePath;
    QByteArray sendName;
    bool askForSendName = true;
    bool mirrorFromFile = false;
    bool fileMirrorX = false;
    bool fileMirrorY = false;
    float materialHeight = 0.0f;
    UIPrefs uiPrefs;
    AutoFeedPrefs autoFeedPrefs;
    CNCProjectSetup cncSetup;
    PageSettings baseSettings;

    QList<czPage> pages;
    int32_t currentPage = 0;
    const MinList *viewedPageShapes = nullptr;

    QMap<Shape *, Shape *> associations;
    QMap<Shape *, int32_t> associationIndices;
    QMap<int32_t, Shape *> loadedShapeIds;
    QMap<Shape *, int32_t> loadedShapeLinks;
    QMap<Shape *, int32_t> arrayIndices;
    QMap<int32_t, QList<Shape *>> loadedArrayMembers;

    QByteArray thumbnail; // PNG of the current page, 256 × 256
    QString notes;
    QString appVersion;
    QString deviceName;
    int32_t showNotesOnLoad = 0;
    bool rotaryMismatch = false;
    bool savingAsTemplate = false;

private:
    void deletePageShapes(MinList *list);
    int pageIndexOfList(const MinList *list) const;
    void afterShapeEdit(Shape *s, int page, bool updateRefs, int delta);
    QString duplicateName(const QString &source) const;
    template<typename Test>
    QList<Shape *> collectMatchingShapes(const Test &matches, QList<Shape *> *inGroups);

    BitmapCache bitmapCache;
    bool m_vertPrimCacheEnabled = false;
    ProjectShareCache<PRIM> m_primCache;
    ProjectShareCache<VERT> m_vertCache;
};
