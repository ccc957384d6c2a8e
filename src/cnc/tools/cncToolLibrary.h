#pragma once

#include "operations/cncToolDef.h"

#include <QByteArray>
#include <QMap>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>

#include <cstdint>

// One named group of library tools, by GUID.
struct cncToolCategory {
    QString name;
    QMap<QString, cncToolDef> tools;
};

// The tool types an operation kind (a CutSetting::CutType code) cannot use:
// bit t set excludes cncToolDef::TYPE t. Codes outside 0 to 20 give 0.
uint32_t GetExcludedToolsMask(int32_t cutType);

// A tool library: categories of tools by GUID, read from and written to one
// ".tools" JSON file, with lookup indexes by GUID and by content hash. The
// current library also keeps the open project's own tools (one per distinct
// content, and by GUID) and pushes edited project tools back into the
// operations. Maps are copy-on-write, so an editor's working copy is cheap.
// GUI thread, except IsGuidUsed: tool copies made by workers ask it too, so
// the indexes sit behind one lock.
class cncToolLibrary {
public:
    cncToolLibrary() = default;
    // Copies the library half; the project tools stay with the target.
    cncToolLibrary(const cncToolLibrary &other);
    cncToolLibrary &operator=(const cncToolLibrary &other);

    // The library in use for the whole run.
    static cncToolLibrary &Current();

    // Empties the categories, the path and both flags; project tools stay.
    void Reset();

    bool AddCategory(const QString &name);
    // Fails when oldName is absent or newName exists (so also for equal names).
    bool RenameCategory(const QString &oldName, const QString &newName);
    bool DeleteCategory(const QString &name);
    // The copies get new GUIDs.
    bool DuplicateCategory(const QString &source, const QString &newName);
    // Files a copy under the tool's GUID (drawn when empty) and re-indexes
    // it; the tool's category, hash and GUID are set in the caller's tool too.
    bool AddTool(const QString &category, cncToolDef &tool);
    // The moved tool gets a new GUID.
    bool MoveTool(const QString &from, const QString &to, const QString &guid);
    bool DeleteTool(const QString &category, const QString &guid);
    // With an empty category searches all in name order and reports where
    // the tool was found.
    bool FindTool(QString &category, const QString &guid, cncToolDef &out) const;
    bool FindTool(const QByteArray &hash, QString &guid) const;
    // Records the tool's content hash and a copy under its GUID.
    void UpdateToolMaps(cncToolDef &tool);
    void RebuildToolMaps();
    // Current: the filed tools' hashes were just computed and are trusted.
    enum class HashCheck { Recompute, Current };
    void RebuildToolMaps(HashCheck check);

    // Reads a ".tools" file. A missing or unreadable file, or one that does
    // not hold a JSON object, changes nothing and returns false (the reason
    // in errorMessage when given). Records nothing about the last library.
    bool LoadFrom(const QString &path, QString *errorMessage = nullptr);
    // The same for the bytes of a file; path becomes the library path.
    bool LoadFromJson(const QByteArray &bytes, const QString &path,
                      QString *errorMessage = nullptr);
    // Writes the library to its path, replacing the file only once the whole
    // text is written. False keeps the modified flag.
    bool Save(QString *errorMessage = nullptr);
    // The library text as Save writes it.
    QByteArray ToJson() const;
    // Makes path the current device's last library and adds it to the
    // preferences' list; true when the list did not hold it yet.
    static bool SetLastLibPath(const QString &path);

    // The first tool, categories by name and tools by GUID, whose type the
    // mask allows.
    bool FindFirstCompatibleTool(uint32_t excludedMask, cncToolDef &out) const;

    // Project tools.
    void ClearProjectTools();
    void RebuildProjectToolGuids();
    // Rebuilds the project tools from the operations; the first refresh
    // after ClearProjectTools gives a tool whose GUID an earlier operation's
    // tool of other content holds a GUID of its own.
    void RefreshProjectTools();
    QMap<QByteArray, cncToolDef> GetProjectOnlyTools();
    bool _inProjectList(const QString &guid) const;
    bool FindProjectTool(const QString &guid, cncToolDef &out) const;
    // False, changing nothing, when the tool's GUID is already a project tool.
    bool AddProjectTool(cncToolDef &tool);
    bool UpdateProjectTool(const QString &guid, cncToolDef &tool, bool unused = false);
    // Copies changed project tools into the operations that use them.
    void UpdateOperationTools();
    uint32_t GetProjectToolExcludeMask(const QString &guid) const;
    // A tool read from a project file enters the project tools by hash.
    void RecordReadProjectTool(const cncToolDef &tool);

    // Whether a library or project tool is stored under guid. Any thread.
    bool IsGuidUsed(const QString &guid) const;

    QMap<QByteArray, cncToolDef> projectToolsByHash() const;
    QMap<QString, cncToolDef> projectToolsByGuid() const;
    int projectToolCount() const;

    const QMap<QString, cncToolCategory> &categories() const { return m_categories; }
    QString libraryPath() const { return m_path; }
    void setLibraryPath(const QString &path) { m_path = path; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    bool isLoaded() const { return m_loaded; }
    int toolCount() const;
    QString guidForHash(const QByteArray &hash) const { return m_guidByHash.value(hash); }
    QByteArray hashForGuid(const QString &guid) const { return m_hashByGuid.value(guid); }

    // The categories the library editor shows expanded; neither saved nor copied.
    QSet<QString> expandedCategories;

private:
    // Recursive: copying a tool inside may ask IsGuidUsed.
    mutable QRecursiveMutex m_mutex;
    bool m_modified = false;
    bool m_loaded = false;
    QString m_path;
    QMap<QString, cncToolCategory> m_categories;
    QMap<QString, cncToolDef> m_libraryToolsByGuid;
    QMap<QString, QByteArray> m_hashByGuid;
    QMap<QByteArray, QString> m_guidByHash;
    QMap<QByteArray, cncToolDef> m_projectToolsByHash;
    QMap<QString, cncToolDef> m_projectToolsByGuid;
    bool m_projectGuidsChecked = false;
};
