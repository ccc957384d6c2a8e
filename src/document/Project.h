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
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class ArrayShape;
class BitmapShape;
class GroupModelShape;
class GroupShape;
class ModelShape;
class QIODevice;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;
class TextShape;
class UserDeviceDef;
struct Face;
class Point3;
struct ProjectFileState;
class CutSetting;
class Layer;
class MinList;
class PathShape;
class ProgressReporter;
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
    // A device of the preferences' list by its GUID, so a record that keeps
    // the GUID never holds a device that was removed; empty: none.
    static QString DeviceGuidOf(const UserDeviceDef *device);
    // Stores the setup as that device's project defaults; false when no
    // device has the GUID.
    static bool StoreDeviceProjectDefaults(const QString &deviceGuid, const CNCProjectSetup &setup);
    void LoadCNCProjectSetupFromCurDevice();
    void ApplyActivePageSettings();
    // Switches the application to the page's device (the project's base
    // device) when another one is current.
    void ApplyActivePageDevice();
    // Saves the current device's dock layout before such a switch; set by
    // the cut palette, which keeps a layout per device.
    static std::function<void()> s_saveDeviceDockState;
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
    // Drops legacy pairs that name any of the shapes (shapes a reader dropped).
    static void ForgetLegacyPairsOf(const QList<Shape *> &shapes);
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

    // --- Project file -----------------------------------------------------------------
    // Forces tabs on for the operations of shapes (groups entered) whose
    // tabs are off although the shape has automatic tabs or a tab list: files
    // older than 0.9.17 kept that state on the shape only.
    static void CheckForOldTabs(MinList &shapes);

    // Counts that size memory are capped at read.
    static constexpr int MaxMeshVertices = 16 * 1024 * 1024;
    static constexpr int MaxMeshFaces = 32 * 1024 * 1024;
    static constexpr int MaxGroupMeshes = 4096;

    bool WriteTo(QIODevice *device, int formatVersion, const QString &deviceName);
    bool WriteToXML(QIODevice *device);
    void WriteShapeListTo(MinList &shapes, int formatVersion, QXmlStreamWriter &writer);
    void WriteNotesTo(QXmlStreamWriter &writer);
    void WriteShapeTo(Shape *shape, int formatVersion, QXmlStreamWriter &writer,
                      const QString &elementName, bool sharingAllowed);
    // Builds the thumbnail and writes the file crash-safe (".new", then the
    // rotation); false with the reason when any step failed.
    bool SaveToFile(const QString &path, QString *errorMessage = nullptr);

    bool ReadFrom(QIODevice *device);
    bool ReadFromXML(QXmlStreamReader &reader);
    // Reads a file the user chose: only such a file may name image files
    // (in its own folder) for bitmaps without data.
    bool OpenFile(const QString &path, QString *errorMessage = nullptr);
    static void GetProjectInfo(QIODevice *device, QString &appVersion, QString &deviceName);
    static void GetProjectInfo(QXmlStreamReader &reader, QString &appVersion, QString &deviceName);
    static bool IsVersionEqualOrNewer(const QString &version, const QString &reference);
    void ReadNotesFrom(QXmlStreamReader &reader);
    Shape *ReadShapeFrom(QXmlStreamReader &reader, GroupShape *parentGroup);
    void ReadGroupChildrenFrom(QXmlStreamReader &reader, GroupShape *group);
    void ReadBackupPathFrom(QXmlStreamReader &reader, Shape *shape);
    void ReadLogoPathFrom(QXmlStreamReader &reader, Shape *shape);
    void ReconcileTextBackupPaths();

    // Shape-list documents (clipboard, drag and drop) and page import.
    void WriteShapesTo(QIODevice *device, const QList<Shape *> &shapes);
    bool ReadShapesFrom(QIODevice *device, bool updateRefs);
    bool ReadImportPages(QIODevice *device);

    // Adds the images of the current element's "Image" children (Base64 in
    // "Value") to the bitmap cache; an image that does not decode is
    // skipped. False once the list ended.
    bool ReadImageCacheFrom(QXmlStreamReader &reader);

    // Mesh data of model shapes.
    static QByteArray MeshBlock(const QList<Point3> &vertices, const QList<Face> &faces);
    void WriteMeshDataTo(QXmlStreamWriter &writer, const ModelShape *shape);
    void ReadMeshDataFor(QXmlStreamReader &reader, ModelShape *shape);
    void Read3dVertListFor(QXmlStreamReader &reader, ModelShape *shape);
    void ReadFaceListFor(QXmlStreamReader &reader, ModelShape *shape);
    void ReadGroupMeshFrom(QXmlStreamReader &reader, GroupModelShape *group);

    // --- Thumbnails --------------------------------------------------------------------
    const QByteArray &PageThumbnail(int i) const;
    bool IsPageThumbnailDirty(int i) const;
    void MarkPageThumbnailDirty(int i);
    void MarkAllPageThumbnailsDirty();
    int FindNextDirtyThumbnail(int from) const;
    bool RenderPageThumbnail(int i, int size);
    void BuildThumbnail();
    void ClearThumbnail() { thumbnail.clear(); }

    // --- Progress --------------------------------------------------------------------
    // One modal progress box for long work on the GUI thread, made by the
    // modal reporter the UI installs (nothing without one). A second start
    // replaces the first.
    static void StartProgress(int maximum, const QString &label);
    // Sets the box's value, and reports value / the save's shape total to
    // the listener while a save runs.
    static void UpdateProgress(int value);
    // Sets the box's value again, so it repaints during long work.
    static void UpdateProgress();
    static void UpdateProgressMessage(const QString &label);
    static void EndProgress();
    static int ProgressMax;
    // Installed by the open and save commands for their duration: a save
    // or a read reports its share done on it as 0 to 100. Not owned.
    static ProgressReporter *progressListener;
    // The shape being written, and the shapes of the save under way (0
    // unless a listener is installed).
    static int outputIndex;
    static int s_saveShapeTotal;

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
    // File reading and writing (ProjectFile.cpp, ProjectShapes.cpp and the kinds).
    ProjectFileState &fileState() const;
    void prepareWriteTables(const QList<Shape *> &roots);
    int writeNumberOf(const Shape *shape);
    static bool skippedOnWrite(Shape *shape);
    void reportWriteProgress();
    void reportReadProgress(QXmlStreamReader &reader);
    void writeKindAttributes(Shape *shape, int version, QXmlStreamWriter &writer);
    void writeTextAttributes(TextShape *text, int version, QXmlStreamWriter &writer);
    void writeBitmapAttributes(BitmapShape *bitmap, int version, QXmlStreamWriter &writer);
    void writeModelAttributes(ModelShape *model, QXmlStreamWriter &writer);
    void writeModelContent(ModelShape *model, QXmlStreamWriter &writer);
    void readKindAttributes(Shape *shape, const QXmlStreamAttributes &attributes,
                            QXmlStreamReader &reader);
    void readTextAttributes(TextShape *text, const QXmlStreamAttributes &attributes,
                            QXmlStreamReader &reader);
    void readBitmapAttributes(BitmapShape *bitmap, const QXmlStreamAttributes &attributes,
                              QXmlStreamReader &reader);
    void readModelAttributes(ModelShape *model, const QXmlStreamAttributes &attributes,
                             QXmlStreamReader &reader);
    void readShapeChildren(Shape *shape, QXmlStreamReader &reader, int vertId, int primId);
    void readVersion0Vertex(PathShape *path, QXmlStreamReader &reader);
    void readVersion0Primitive(PathShape *path, QXmlStreamReader &reader);
    void readModelChild(ModelShape *model, QXmlStreamReader &reader);
    void finishKind(Shape *shape, const QXmlStreamAttributes &attributes, QXmlStreamReader &reader);
    void finishReadText(TextShape *text, const QXmlStreamAttributes &attributes,
                        QXmlStreamReader &reader);
    void finishReadModel(ModelShape *model, const QXmlStreamAttributes &attributes,
                         QXmlStreamReader &reader);
    bool checkReadBitmap(BitmapShape *bitmap, const QXmlStreamReader &reader);
    QString projectFileForImage(const QString &file) const;
    void applyReadLayer(Shape *shape, int layerIndex, int opIndex);
    void forgetReadShape(Shape *shape);
    enum class MirrorFromRoot { Read, Ignore };
    // FormatVersion, the writer's line mark and (unless ignored) the mirror flags.
    void readDocumentRoot(const QXmlStreamAttributes &attributes, MirrorFromRoot mirror);
    void ensureOnePage();
    void beginRead();
    void endRead();
    void readPageElement(QXmlStreamReader &reader, bool withOverrides);
    void readLayerElement(QXmlStreamReader &reader);
    void linkReadOperations(const QStringList &chains);

    mutable std::unique_ptr<ProjectFileState> m_fileState;
    BitmapCache *m_previousCache = nullptr;

    void deletePageShapes(MinList *list);
    int pageIndexOfList(const MinList *list) const;
    void afterShapeEdit(Shape *s, int page, bool updateRefs, int delta);
    QString duplicateName(const QString &source) const;
    template<typename Test>
    QList<Shape *> collectMatchingShapes(const Test &matches, QList<Shape *> *inGroups);

    BitmapCache bitmapCache;
    // One count per image an image list put in the cache: no shape holds
    // it, so the project lets it go when it ends.
    QStringList m_imageListKeys;
    bool m_vertPrimCacheEnabled = false;
    ProjectShareCache<PRIM> m_primCache;
    ProjectShareCache<VERT> m_vertCache;
};
