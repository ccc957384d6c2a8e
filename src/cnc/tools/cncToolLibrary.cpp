#include "cncToolLibrary.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMutexLocker>
#include <QSaveFile>

#include <array>
#include <initializer_list>
#include <map>
#include <utility>

namespace {

using Locker = QMutexLocker<QRecursiveMutex>;

constexpr uint32_t allBut(std::initializer_list<int> allowed)
{
    uint32_t mask = ~0u;
    for (int bit : allowed)
        mask &= ~(1u << bit);
    return mask;
}

constexpr uint32_t bits(std::initializer_list<int> set)
{
    uint32_t mask = 0;
    for (int bit : set)
        mask |= 1u << bit;
    return mask;
}

// By operation kind code, 0 to 20.
constexpr std::array<uint32_t, 21> kExcludedTools = {
    bits({ 5, 8 }), // profile
    bits({ 5, 8 }), // pocket
    bits({ 5, 8 }), // rest pocket
    bits({ 6, 7, 8 }), // drill
    bits({ 2, 3, 4, 5, 6, 8 }), // dog-bone slot
    allBut({ 2, 3, 4 }), // chamfer
    allBut({ 0 }), // female pocket
    allBut({ 0 }), // male inlay
    bits({ 5, 8 }), // flute
    allBut({ 0 }), // surfacing
    allBut({ 0 }), // face
    allBut({ 0 }), // bore
    bits({ 5, 6, 8 }), // relief
    bits({ 5, 6, 8 }), // roughing
    bits({ 5, 8 }), // texturing
    allBut({ 2, 3, 4 }), // V-carve
    allBut({ 0 }), // V-carve clearing
    allBut({ 2 }), // inlay plug
    allBut({ 2 }), // inlay pocket
    0, // image
    allBut({ 8 }), // thread milling
};

bool toolTypeAllowed(const cncToolDef &tool, uint32_t excludedMask)
{
    return (excludedMask & (1u << (uint32_t(tool.type) % 32u))) == 0;
}

QString cannotRead(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("cncToolLibrary", "Cannot read the tool library \"%1\": %2.")
        .arg(path, reason);
}

} // namespace

uint32_t GetExcludedToolsMask(int32_t cutType)
{
    if (cutType < 0 || size_t(cutType) >= kExcludedTools.size())
        return 0;
    return kExcludedTools[size_t(cutType)];
}

cncToolLibrary::cncToolLibrary(const cncToolLibrary &other) { *this = other; }

cncToolLibrary &cncToolLibrary::operator=(const cncToolLibrary &other)
{
    if (this == &other)
        return *this;
    QString path;
    bool modified, loaded;
    QMap<QString, cncToolCategory> categories;
    {
        Locker lock(&other.m_mutex);
        path = other.m_path;
        modified = other.m_modified;
        loaded = other.m_loaded;
        categories = other.m_categories;
    }
    Locker lock(&m_mutex);
    Reset();
    m_path = path;
    m_modified = modified;
    m_loaded = loaded;
    m_categories = categories;
    RebuildToolMaps();
    return *this;
}

cncToolLibrary &cncToolLibrary::Current()
{
    static cncToolLibrary library;
    return library;
}

void cncToolLibrary::Reset()
{
    Locker lock(&m_mutex);
    m_categories.clear();
    m_path.clear();
    m_modified = false;
    m_loaded = false;
}

bool cncToolLibrary::AddCategory(const QString &name)
{
    Locker lock(&m_mutex);
    if (m_categories.contains(name))
        return false;
    m_categories.insert(name, cncToolCategory { name, {} });
    m_modified = true;
    return true;
}

bool cncToolLibrary::RenameCategory(const QString &oldName, const QString &newName)
{
    Locker lock(&m_mutex);
    if (m_categories.isEmpty() || !m_categories.contains(oldName) || m_categories.contains(newName))
        return false;
    cncToolCategory category = m_categories.take(oldName);
    category.name = newName;
    for (auto it = category.tools.begin(); it != category.tools.end(); ++it)
        it.value().category = newName;
    m_categories.insert(newName, category);
    m_modified = true;
    return true;
}

bool cncToolLibrary::DeleteCategory(const QString &name)
{
    Locker lock(&m_mutex);
    if (m_categories.remove(name) == 0)
        return false;
    m_modified = true;
    return true;
}

bool cncToolLibrary::DuplicateCategory(const QString &source, const QString &newName)
{
    Locker lock(&m_mutex);
    if (m_categories.isEmpty() || !m_categories.contains(source) || m_categories.contains(newName))
        return false;
    const QMap<QString, cncToolDef> tools = m_categories.value(source).tools;
    m_categories.insert(newName, cncToolCategory { newName, {} });
    for (const cncToolDef &tool : tools) {
        cncToolDef copy = tool;
        copy.guid.clear();
        AddTool(newName, copy);
    }
    m_modified = true;
    return true;
}

bool cncToolLibrary::AddTool(const QString &category, cncToolDef &tool)
{
    Locker lock(&m_mutex);
    auto it = m_categories.find(category);
    if (it == m_categories.end())
        return false;
    tool.category = category;
    UpdateToolMaps(tool);
    it.value().tools.insert(tool.guid, tool);
    m_modified = true;
    return true;
}

bool cncToolLibrary::MoveTool(const QString &from, const QString &to, const QString &guid)
{
    Locker lock(&m_mutex);
    if (from == to || m_categories.isEmpty() || !m_categories.contains(from)
        || !m_categories.contains(to))
        return false;
    QString source = from;
    cncToolDef tool;
    if (!FindTool(source, guid, tool) || !DeleteTool(from, guid))
        return false;
    tool.category.clear();
    tool.guid.clear();
    return AddTool(to, tool);
}

bool cncToolLibrary::DeleteTool(const QString &category, const QString &guid)
{
    Locker lock(&m_mutex);
    auto it = m_categories.find(category);
    if (it == m_categories.end() || !it.value().tools.contains(guid))
        return false;
    it.value().tools.remove(guid);
    m_libraryToolsByGuid.remove(guid);
    const QByteArray hash = m_hashByGuid.take(guid);
    // Another tool of equal content may own the entry; only ours goes, and
    // a twin left behind takes it over so FindTool(hash) stays right.
    if (!hash.isEmpty() && m_guidByHash.value(hash) == guid) {
        m_guidByHash.remove(hash);
        for (auto h = m_hashByGuid.cbegin(); h != m_hashByGuid.cend(); ++h) {
            if (h.value() == hash) {
                m_guidByHash.insert(hash, h.key());
                break;
            }
        }
    }
    m_modified = true;
    return true;
}

bool cncToolLibrary::FindTool(QString &category, const QString &guid, cncToolDef &out) const
{
    Locker lock(&m_mutex);
    if (!category.isEmpty()) {
        const auto it = m_categories.constFind(category);
        if (it == m_categories.cend())
            return false;
        const auto tool = it.value().tools.constFind(guid);
        if (tool == it.value().tools.cend())
            return false;
        out = tool.value();
        return true;
    }
    for (auto it = m_categories.cbegin(); it != m_categories.cend(); ++it) {
        const auto tool = it.value().tools.constFind(guid);
        if (tool != it.value().tools.cend()) {
            category = it.key();
            out = tool.value();
            return true;
        }
    }
    return false;
}

bool cncToolLibrary::FindTool(const QByteArray &hash, QString &guid) const
{
    Locker lock(&m_mutex);
    const auto it = m_guidByHash.constFind(hash);
    if (it == m_guidByHash.cend())
        return false;
    guid = it.value();
    return true;
}

void cncToolLibrary::UpdateToolMaps(cncToolDef &tool)
{
    Locker lock(&m_mutex);
    tool.CalculateHash();
    const QString guid = tool.Guid();
    m_libraryToolsByGuid.insert(guid, tool);
    const auto old = m_hashByGuid.constFind(guid);
    if (old != m_hashByGuid.cend() && m_guidByHash.value(old.value()) == guid)
        m_guidByHash.remove(old.value());
    m_hashByGuid.insert(guid, tool.hash);
    m_guidByHash.insert(tool.hash, guid);
}

void cncToolLibrary::RebuildToolMaps() { RebuildToolMaps(HashCheck::Recompute); }

void cncToolLibrary::RebuildToolMaps(HashCheck check)
{
    Locker lock(&m_mutex);
    m_hashByGuid.clear();
    m_guidByHash.clear();
    // Built in a standard map and handed over whole: QMap's insertions copy
    // the tool, and every copy hashes it again.
    std::map<QString, cncToolDef> byGuid;
    for (const cncToolCategory &category : std::as_const(m_categories)) {
        for (const cncToolDef &tool : category.tools) {
            // Filed copies always carry a GUID; the index's copy has its
            // hash recomputed on the way in unless it was just read.
            const QString guid = tool.guid;
            if (guid.isEmpty())
                continue;
            cncToolDef &slot = byGuid.try_emplace(guid).first->second;
            if (check == HashCheck::Recompute)
                slot = tool;
            else
                slot.CopyWithCurrentHash(tool);
            const QByteArray hash = slot.hash;
            const auto old = m_hashByGuid.constFind(guid);
            if (old != m_hashByGuid.cend() && m_guidByHash.value(old.value()) == guid)
                m_guidByHash.remove(old.value());
            m_hashByGuid.insert(guid, hash);
            m_guidByHash.insert(hash, guid);
        }
    }
    m_libraryToolsByGuid = QMap<QString, cncToolDef>(std::move(byGuid));
}

bool cncToolLibrary::LoadFrom(const QString &path, QString *errorMessage)
{
    QFile file(path);
    if (!file.exists()) {
        if (errorMessage)
            *errorMessage
                = cannotRead(path, QCoreApplication::translate("cncToolLibrary", "no such file"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = cannotRead(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    return LoadFromJson(bytes, path, errorMessage);
}

bool cncToolLibrary::LoadFromJson(const QByteArray &bytes, const QString &path,
                                  QString *errorMessage)
{
    // A damaged file is refused rather than read as an empty library, which
    // the next save would write over the user's tools.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (errorMessage)
            *errorMessage = cannotRead(path,
                                       error.error != QJsonParseError::NoError
                                           ? error.errorString()
                                           : QCoreApplication::translate(
                                               "cncToolLibrary", "the file holds no JSON object"));
        return false;
    }
    const QJsonObject top = document.object();

    QMap<QString, cncToolCategory> categories;
    for (auto it = top.constBegin(); it != top.constEnd(); ++it) {
        cncToolCategory category { it.key(), {} };
        const QJsonObject tools = it.value().toObject();
        // Read in place in a standard map, handed whole to the toolkit's:
        // every copy of a tool hashes it again, and QMap's insertions copy.
        std::map<QString, cncToolDef> read;
        for (auto t = tools.constBegin(); t != tools.constEnd(); ++t) {
            QString guid = t.key();
            if (guid.isEmpty())
                guid = cncToolDef().Guid();
            cncToolDef &tool = read.try_emplace(guid).first->second;
            tool.ReadFrom(t.value().toObject());
            tool.guid = guid;
            tool.category = category.name;
            tool.projectTool = false;
        }
        category.tools = QMap<QString, cncToolDef>(std::move(read));
        categories.insert(category.name, category);
    }

    Locker lock(&m_mutex);
    Reset();
    m_categories = categories;
    RebuildToolMaps(HashCheck::Current);
    m_path = path;
    m_modified = false;
    m_loaded = true;
    return true;
}

namespace {

// The library in QJsonDocument's indented form, written directly: building
// thousands of tool objects first costs more than the writing itself.
// Categories and tools come in key order, as the toolkit's objects keep them.
bool AppendLibraryText(QByteArray &out, const QMap<QString, cncToolCategory> &categories)
{
    out += "{\n";
    bool firstCategory = true;
    for (auto c = categories.cbegin(); c != categories.cend(); ++c) {
        if (!firstCategory)
            out += ",\n";
        firstCategory = false;
        out += "    ";
        if (!cncToolDef::AppendJsonString(out, c.key()))
            return false;
        out += ": {\n";
        bool firstTool = true;
        for (auto t = c->tools.cbegin(); t != c->tools.cend(); ++t) {
            if (!firstTool)
                out += ",\n";
            firstTool = false;
            out += "        ";
            if (!cncToolDef::AppendJsonString(out, t.key()))
                return false;
            out += ": ";
            if (!t.value().AppendJsonText(out, 2))
                return false;
        }
        if (!firstTool)
            out += '\n';
        out += "    }";
    }
    if (!firstCategory)
        out += '\n';
    out += "}\n";
    return true;
}

} // namespace

QByteArray cncToolLibrary::ToJson() const
{
    Locker lock(&m_mutex);
    QByteArray text;
    text.reserve(qsizetype(m_categories.size()) * 64 + qsizetype(toolCount()) * 900);
    if (AppendLibraryText(text, m_categories))
        return text;
    // A name with control characters or lone surrogates: the toolkit's way.
    QJsonObject top;
    for (const cncToolCategory &category : m_categories) {
        QJsonObject tools;
        for (auto it = category.tools.cbegin(); it != category.tools.cend(); ++it) {
            QJsonObject tool;
            it.value().WriteTo(tool);
            tools.insert(it.key(), tool);
        }
        top.insert(category.name, tools);
    }
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

bool cncToolLibrary::Save(QString *errorMessage)
{
    Locker lock(&m_mutex);
    RebuildToolMaps();
    const QByteArray text = ToJson();
    auto fail = [&](const QString &reason) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate("cncToolLibrary",
                                                        "Cannot write the tool library \"%1\": %2.")
                                .arg(m_path, reason);
        return false;
    };
    if (m_path.isEmpty())
        return fail(QCoreApplication::translate("cncToolLibrary", "no file name"));
    // Written beside and renamed over the old file, so a crash or a full
    // disk never leaves half a library.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    m_modified = false;
    return true;
}

bool cncToolLibrary::SetLastLibPath(const QString &path)
{
    UserDeviceDef *device = Globs::UserDevice();
    if (!device)
        return false;
    device->LastDevLibraryPath = Preferences::LibraryPath(path);
    Preferences *prefs = Globs::Prefs();
    return prefs && Preferences::AddLibrary(prefs->ToolLibraries, path);
}

int cncToolLibrary::toolCount() const
{
    Locker lock(&m_mutex);
    int count = 0;
    for (const cncToolCategory &category : m_categories)
        count += int(category.tools.size());
    return count;
}

bool cncToolLibrary::FindFirstCompatibleTool(uint32_t excludedMask, cncToolDef &out) const
{
    Locker lock(&m_mutex);
    for (const cncToolCategory &category : m_categories) {
        for (const cncToolDef &tool : category.tools) {
            if (toolTypeAllowed(tool, excludedMask)) {
                out = tool;
                return true;
            }
        }
    }
    return false;
}

// Project tools ---------------------------------------------------------------

void cncToolLibrary::ClearProjectTools()
{
    Locker lock(&m_mutex);
    m_projectToolsByHash.clear();
    m_projectToolsByGuid.clear();
    m_projectGuidsChecked = false;
}

void cncToolLibrary::RecordReadProjectTool(const cncToolDef &tool)
{
    Locker lock(&m_mutex);
    m_projectToolsByHash.insert(tool.hash, tool);
}

void cncToolLibrary::RebuildProjectToolGuids()
{
    Locker lock(&m_mutex);
    m_projectToolsByGuid.clear();
    for (const cncToolDef &tool : std::as_const(m_projectToolsByHash)) {
        cncToolDef copy = tool;
        m_projectToolsByGuid.insert(copy.Guid(), copy);
    }
}

void cncToolLibrary::RefreshProjectTools()
{
    Locker lock(&m_mutex);
    m_projectToolsByHash.clear();
    m_projectToolsByGuid.clear();
    OperationsManager *operations = Globs::Operations();
    const QList<CutSetting *> ops
        = operations ? operations->GetOperations() : QList<CutSetting *>();
    for (CutSetting *op : ops) {
        cncToolDef copy = op->tool;
        copy.CalculateHash();
        if (!m_projectGuidsChecked) {
            const auto earlier = m_projectToolsByGuid.constFind(copy.guid);
            if (earlier != m_projectToolsByGuid.cend() && earlier.value().hash != copy.hash) {
                copy.guid.clear();
                copy.Guid();
                op->tool = copy;
            }
        }
        m_projectToolsByHash.insert(copy.hash, copy);
        m_projectToolsByGuid.insert(copy.guid, copy);
    }
    m_projectGuidsChecked = true;
}

QMap<QByteArray, cncToolDef> cncToolLibrary::GetProjectOnlyTools()
{
    Locker lock(&m_mutex);
    RebuildToolMaps();
    RefreshProjectTools();
    return m_projectToolsByHash;
}

bool cncToolLibrary::_inProjectList(const QString &guid) const
{
    Locker lock(&m_mutex);
    if (guid.isEmpty() || m_projectToolsByHash.isEmpty() || m_projectToolsByGuid.isEmpty())
        return false;
    const auto it = m_projectToolsByGuid.constFind(guid);
    return it != m_projectToolsByGuid.cend() && m_projectToolsByHash.contains(it.value().hash);
}

bool cncToolLibrary::FindProjectTool(const QString &guid, cncToolDef &out) const
{
    Locker lock(&m_mutex);
    if (!_inProjectList(guid))
        return false;
    out = m_projectToolsByGuid.value(guid);
    return true;
}

bool cncToolLibrary::AddProjectTool(cncToolDef &tool)
{
    Locker lock(&m_mutex);
    cncToolDef copy = tool;
    copy.projectTool = true;
    copy.CalculateHash();
    copy.Guid();
    if (_inProjectList(copy.guid))
        return false;
    m_projectToolsByHash.insert(copy.hash, copy);
    m_projectToolsByGuid.insert(copy.guid, copy);
    tool = copy;
    return true;
}

bool cncToolLibrary::UpdateProjectTool(const QString &guid, cncToolDef &tool, bool)
{
    Locker lock(&m_mutex);
    cncToolDef copy = tool;
    copy.CalculateHash();
    copy.Guid();
    if (_inProjectList(guid)) {
        const QByteArray oldHash = m_projectToolsByGuid.value(guid).hash;
        if (oldHash == copy.hash)
            return true;
        if (m_projectToolsByHash.remove(oldHash) > 0) {
            m_projectToolsByHash.insert(copy.hash, copy);
            m_projectToolsByGuid.insert(guid, copy);
        }
        tool = copy;
        return true;
    }
    if (!AddProjectTool(copy))
        return false;
    tool = copy;
    return true;
}

void cncToolLibrary::UpdateOperationTools()
{
    OperationsManager *operations = Globs::Operations();
    const QList<CutSetting *> ops
        = operations ? operations->GetOperations() : QList<CutSetting *>();
    if (ops.isEmpty())
        return;
    bool refresh = false;
    for (CutSetting *op : ops) {
        cncToolDef copy = op->tool;
        copy.CalculateHash();
        cncToolDef project;
        bool known = false;
        {
            Locker lock(&m_mutex);
            const auto it = m_projectToolsByGuid.constFind(copy.guid);
            known = it != m_projectToolsByGuid.cend();
            if (known)
                project = it.value();
        }
        if (!known) {
            refresh = true;
        } else if (project.hash != copy.hash) {
            op->tool = project;
            refresh = true;
            // Sent without the lock: the receivers may read the library.
            SendLaserEvent(LE_OPERATION_UPDATED, static_cast<void *>(op));
        }
    }
    if (refresh) {
        SendLaserEvent(LE_DOCUMENT_CHANGED);
        RefreshProjectTools();
    }
}

uint32_t cncToolLibrary::GetProjectToolExcludeMask(const QString &guid) const
{
    if (!_inProjectList(guid))
        return 0;
    uint32_t mask = 0;
    OperationsManager *operations = Globs::Operations();
    if (!operations)
        return 0;
    for (const CutSetting *op : operations->GetOperations()) {
        if (op->tool.guid == guid)
            mask |= GetExcludedToolsMask(op->GetCutType());
    }
    return mask;
}

bool cncToolLibrary::IsGuidUsed(const QString &guid) const
{
    Locker lock(&m_mutex);
    return m_libraryToolsByGuid.contains(guid) || m_projectToolsByGuid.contains(guid);
}

QMap<QByteArray, cncToolDef> cncToolLibrary::projectToolsByHash() const
{
    Locker lock(&m_mutex);
    return m_projectToolsByHash;
}

QMap<QString, cncToolDef> cncToolLibrary::projectToolsByGuid() const
{
    Locker lock(&m_mutex);
    return m_projectToolsByGuid;
}

int cncToolLibrary::projectToolCount() const
{
    Locker lock(&m_mutex);
    return int(m_projectToolsByHash.size());
}
