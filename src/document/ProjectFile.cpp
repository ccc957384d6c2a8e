#include "Project.h"

#include "CylinderCorrectionPrefs.h"
#include "Core_ProjectXml.h"
#include "GalvoRotaryPrefs.h"
#include "GantryRotaryPrefs.h"
#include "LoadingErrors.h"
#include "ProjectFileState.h"

#include "settings/DebugLog.h"
#include "cnc/tools/cncToolLibrary.h"
#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/MinList.h"
#include "document/OperationsManager.h"
#include "core/ProgressReporter.h"
#include "core/SafeFileWriter.h"
#include "machine/device/CurrentMachine.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "text/VariableTextManager.h"
#include "shapes/Shape.h"
#include "core/Layer.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Core_ProjectXml;

namespace {

// Marks documents of this application line, so rules meant for the older
// line's documents are not applied to ours.
const char *const FileWriterLineAttribute = "WriterLine";
const char *const FileWriterLine = "Ostrane";

QString fileFlag(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

int fileShapeTotal(const MinList *list)
{
    int total = 0;
    for (MinNode *n = list ? list->head : nullptr; n; n = n->next) {
        ++total;
        auto *s = static_cast<Shape *>(n);
        if (s->GetType() == ShapeType::Group)
            total += fileShapeTotal(&static_cast<GroupShape *>(s)->children);
    }
    return total;
}

void fileWritePageOverrides(QXmlStreamWriter &w, const Project::PageSettings &s,
                            const QString &prefix)
{
    auto name = [&](const char *n) { return prefix + QLatin1String(n); };
    w.writeAttribute(name("WpW"), RealG8(s.stockWidth));
    w.writeAttribute(name("WpH"), RealG8(s.stockHeight));
    w.writeAttribute(name("WpT"), RealG8(s.thickness));
    w.writeAttribute(name("WpOrigin"), QString::number(s.origin));
    w.writeAttribute(name("WpZZero"), QString::number(s.zZero));
    w.writeAttribute(name("WpUnits"), QString::number(s.units));
    if (!s.device.isEmpty())
        w.writeAttribute(name("WpDevice"), s.device);
    w.writeAttribute(name("WpSafeZ"), RealG8(s.safeZ));
    w.writeAttribute(name("WpRetractZ"), RealG8(s.retractZ));
    w.writeAttribute(name("WpPocketLift"), RealG8(s.pocketLift));
    w.writeAttribute(name("WpUseRetract"), QString::number(s.useRetract ? 1 : 0));
}

// Page overrides from attributes named prefix + "WpW" and so on; false
// when the page has none (width and height must both be there).
bool fileReadPageOverrides(const QXmlStreamAttributes &a, const QString &prefix, int setupUnits,
                           Project::PageSettings &s, const QXmlStreamReader &r)
{
    auto key = [&](const char *n) { return (prefix + QLatin1String(n)).toLatin1(); };
    const QByteArray w = key("WpW"), h = key("WpH");
    if (!Present(a, w.constData()) || !Present(a, h.constData()))
        return false;
    s.stockWidth = Float(a, w.constData(), 0.0f, &r);
    s.stockHeight = Float(a, h.constData(), 0.0f, &r);
    s.thickness = Float(a, key("WpT").constData(), 0.0f, &r);
    s.origin = Int(a, key("WpOrigin").constData(), 0);
    s.zZero = Int(a, key("WpZZero").constData(), 0);
    s.units = Int(a, key("WpUnits").constData(), setupUnits);
    s.device = a.value(QLatin1StringView(key("WpDevice"))).toString();
    s.safeZ = Float(a, key("WpSafeZ").constData(), 0.0f, &r);
    s.retractZ = Float(a, key("WpRetractZ").constData(), 0.0f, &r);
    s.pocketLift = Float(a, key("WpPocketLift").constData(), 0.0f, &r);
    s.useRetract = Int(a, key("WpUseRetract").constData(), 0) != 0;
    return true;
}

void fileWriteLayer(QXmlStreamWriter &w, const Layer *layer)
{
    w.writeStartElement(QStringLiteral("Layer"));
    WriteValue(w, "index", int32_t(layer->index));
    w.writeStartElement(QStringLiteral("color"));
    w.writeAttribute(QStringLiteral("r"), QString::number(layer->color.red()));
    w.writeAttribute(QStringLiteral("g"), QString::number(layer->color.green()));
    w.writeAttribute(QStringLiteral("b"), QString::number(layer->color.blue()));
    w.writeEndElement();
    WriteValue(w, "name", layer->name);
    WriteValue(w, "hide", layer->hidden);
    WriteValue(w, "fade", layer->fade);
    WriteValue(w, "type", int32_t(layer->kind));
    w.writeEndElement();
}

} // namespace

ProjectFileState &Project::fileState() const
{
    if (!m_fileState)
        m_fileState = std::make_unique<ProjectFileState>();
    return *m_fileState;
}

void Project::reportWriteProgress() { UpdateProgress(outputIndex); }

void Project::reportReadProgress(QXmlStreamReader &r)
{
    const ProjectFileState &st = fileState();
    if (progressListener && st.readScale > 0.0 && r.device())
        ProgressReporter::Report(progressListener, double(r.device()->pos()) * st.readScale, 0,
                                 100);
}

// --- Writing ---------------------------------------------------------------------------

bool Project::WriteTo(QIODevice *device, int version, const QString &device_name)
{
    ReShare();
    QList<Shape *> roots;
    for (const czPage &page : std::as_const(pages)) {
        for (MinNode *n = page.shapes ? page.shapes->head : nullptr; n; n = n->next)
            roots.append(static_cast<Shape *>(n));
    }
    prepareWriteTables(roots);
    ClearAssociationLists();
    GenerateAssociationIndices();
    BuildArrayIndexMap();
    formatVersion = uint32_t(version);
    deviceName = device_name;
    s_saveShapeTotal = 0;
    if (progressListener) {
        for (const czPage &page : std::as_const(pages))
            s_saveShapeTotal += fileShapeTotal(page.shapes);
    }
    const bool ok = WriteToXML(device);
    s_saveShapeTotal = 0;
    fileState().meshIds.clear();
    // Shapes may be freed after the write: their addresses must not name
    // share numbers for a later one.
    fileState().pathShareIds.clear();
    return ok;
}

bool Project::WriteToXML(QIODevice *device)
{
    QXmlStreamWriter w(device);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    if (w.hasError())
        return false;
    const Preferences *prefs = Globs::Prefs();
    w.writeStartElement(QStringLiteral("OstraneProject"));
    w.writeAttribute(QStringLiteral("AppVersion"), VersionString);
    w.writeAttribute(QStringLiteral("DeviceName"), deviceName);
    if (!baseSettings.device.isEmpty())
        w.writeAttribute(QStringLiteral("WpBaseDevice"), baseSettings.device);
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(formatVersion));
    w.writeAttribute(QStringLiteral("MaterialHeight"), RealG8(materialHeight));
    w.writeAttribute(QStringLiteral("MirrorX"), fileFlag(prefs && prefs->MirrorX));
    w.writeAttribute(QStringLiteral("MirrorY"), fileFlag(prefs && prefs->MirrorY));
    w.writeAttribute(QStringLiteral("AskForSendName"), fileFlag(askForSendName));
    w.writeAttribute(QStringLiteral("CurrentPage"), QString::number(currentPage));
    if (!pages.isEmpty()) {
        if (!pages.at(0).name.isEmpty())
            w.writeAttribute(QStringLiteral("Page0Name"), pages.at(0).name);
        if (pages.at(0).hasOverrides)
            fileWritePageOverrides(w, pages.at(0).overrides, QStringLiteral("Page0"));
    }
    w.writeAttribute(QLatin1StringView(FileWriterLineAttribute), QLatin1StringView(FileWriterLine));

    if (!thumbnail.isEmpty()) {
        w.writeStartElement(QStringLiteral("Thumbnail"));
        w.writeAttribute(QStringLiteral("Source"), QString::fromLatin1(thumbnail.toBase64()));
        w.writeEndElement();
    }
    // The element carries the project's base stock, not the current page's.
    CNCProjectSetup setup = cncSetup;
    setup.stockWidth = baseSettings.stockWidth;
    setup.stockHeight = baseSettings.stockHeight;
    setup.maxDepth = baseSettings.thickness;
    setup.projectOrigin = baseSettings.origin;
    setup.zZero = baseSettings.zZero;
    setup.projUnits = baseSettings.units;
    w.writeStartElement(QStringLiteral("CNCProjectSetup"));
    setup.WriteTo(w);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("VariableText"));
    TextMgr.WriteTo(w);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("UIPrefs"));
    uiPrefs.WriteTo(w);
    w.writeEndElement();
    if (autoFeedPrefs != AutoFeedPrefs()) {
        w.writeStartElement(QStringLiteral("AutoFeedPrefs"));
        autoFeedPrefs.WriteTo(w);
        w.writeEndElement();
    }
    if (w.hasError())
        return false;

    const bool pageEmpty = FirstShape() == nullptr;
    for (const Layer *layer : std::as_const(ENG.layers)) {
        if (!layer || layer->index < 0 || layer->index > 31)
            continue;
        if (savingAsTemplate || layer->useCount >= 1 || pageEmpty)
            fileWriteLayer(w, layer);
    }

    outputIndex = 0;
    ProjectFileState &st = fileState();
    st.opIndex.clear();
    st.opCounter = 0;
    const int savedPage = currentPage;
    for (int i = 0; i < pages.size(); ++i) {
        MinList *list = pages.at(i).shapes;
        if (!list)
            continue;
        currentPage = i;
        if (i > 0) {
            w.writeStartElement(QStringLiteral("Shape"));
            w.writeAttribute(QStringLiteral("Type"), QStringLiteral("Group"));
            w.writeAttribute(QStringLiteral("SubType"), QStringLiteral("Page"));
            if (!pages.at(i).name.isEmpty())
                w.writeAttribute(QStringLiteral("Name"), pages.at(i).name);
            if (pages.at(i).hasOverrides)
                fileWritePageOverrides(w, pages.at(i).overrides, QString());
            w.writeTextElement(QStringLiteral("XForm"), QStringLiteral("1 0 0 1 0 0"));
            w.writeStartElement(QStringLiteral("Children"));
        }
        WriteShapeListTo(*list, int(formatVersion), w);
        if (i > 0) {
            w.writeEndElement();
            w.writeEndElement();
        }
    }
    currentPage = savedPage;
    if (w.hasError())
        return false;

    associationIndices.clear();
    loadedShapeIds.clear();
    loadedShapeLinks.clear();
    ClearAssociationLists();
    const QList<CutSetting *> &ops = ENG.operations->GetOperations();
    for (const CutSetting *op : ops) {
        w.writeStartElement(QStringLiteral("Operation"));
        op->WriteTo(w);
        w.writeEndElement();
    }
    for (CutSetting *op : ops) {
        if (!op->isPrimary || !op->IsLinked())
            continue;
        // Previous links nearest first, then next links nearest first.
        QStringList parts { QString::number(ops.indexOf(op)) };
        for (CutSetting *linked : op->GetAllLinked())
            parts.append(QString::number(ops.indexOf(linked)));
        w.writeStartElement(QStringLiteral("LinkedChain"));
        w.writeAttribute(QStringLiteral("ops"), parts.join(QLatin1Char(' ')));
        w.writeEndElement();
    }
    if (w.hasError())
        return false;
    WriteNotesTo(w);
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
}

void Project::WriteNotesTo(QXmlStreamWriter &w)
{
    w.writeStartElement(QStringLiteral("Notes"));
    w.writeAttribute(QStringLiteral("ShowOnLoad"), QString::number(showNotesOnLoad));
    w.writeAttribute(QStringLiteral("Notes"), notes);
    w.writeEndElement();
}

bool Project::SaveToFile(const QString &path, QString *errorMessage)
{
    BuildThumbnail();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WriteTo(&buffer, 1, Globs::UserDevice() ? Globs::UserDevice()->DisplayName : QString())) {
        if (errorMessage)
            *errorMessage = tr("The project could not be written.");
        return false;
    }
    if (!SafeFileWriter::Write(path, bytes, errorMessage))
        return false;
    filePath = path;
    modified = false;
    return true;
}

// --- Reading ---------------------------------------------------------------------------------

bool Project::IsVersionEqualOrNewer(const QString &version, const QString &reference)
{
    const QStringList a = version.split(QLatin1Char('.'));
    const QStringList b = reference.split(QLatin1Char('.'));
    if (a.size() != 3 || b.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const int x = a.at(i).toInt(nullptr, 10);
        const int y = b.at(i).toInt(nullptr, 10);
        if (i < 2 && x != y)
            return x > y;
        if (i == 2)
            return x >= y;
    }
    return false;
}

void Project::GetProjectInfo(QXmlStreamReader &r, QString &version, QString &device)
{
    if (!r.readNextStartElement())
        return;
    if (r.name() != u"OstraneProject") {
        version.clear();
        device.clear();
        return;
    }
    const QXmlStreamAttributes a = r.attributes();
    version = Present(a, "AppVersion") ? a.value(QLatin1StringView("AppVersion")).toString()
                                       : QStringLiteral("0.8.06");
    device = a.value(QLatin1StringView("DeviceName")).toString();
}

void Project::GetProjectInfo(QIODevice *device, QString &version, QString &deviceNameOut)
{
    QXmlStreamReader r(device);
    GetProjectInfo(r, version, deviceNameOut);
}

bool Project::ReadFrom(QIODevice *device)
{
    QXmlStreamReader r(device);
    if (!r.readNextStartElement())
        return true;
    if (r.name() != u"OstraneProject")
        return false;
    ReadFromXML(r);
    return true;
}

bool Project::OpenFile(const QString &path, QString *errorMessage)
{
    // A lone ".new" counts only when it holds the whole document.
    SafeFileWriter::RecoverInterrupted(path, [](const QByteArray &bytes) {
        return bytes.trimmed().endsWith("</OstraneProject>");
    });
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorMessage)
            *errorMessage = tr("Cannot open \"%1\": %2.").arg(path, file.errorString());
        return false;
    }
    ProjectFileState &st = fileState();
    st.readUserFile = true;
    st.readFolder = QFileInfo(path).absolutePath();
    const bool ok = ReadFrom(&file);
    st.readUserFile = false;
    st.readFolder.clear();
    if (st.shapeLimitReached) {
        if (errorMessage)
            *errorMessage = tr("\"%1\" holds more than %2 shapes, the most a project can hold; "
                               "it was not opened.")
                                .arg(path)
                                .arg(ProjectFileState::shapeLimit);
        return false;
    }
    if (!ok) {
        if (errorMessage)
            *errorMessage = tr("\"%1\" is not a project file of this application.").arg(path);
        return false;
    }
    filePath = path;
    return true;
}

void Project::readDocumentRoot(const QXmlStreamAttributes &a, MirrorFromRoot mirror)
{
    ProjectFileState &st = fileState();
    if (a.hasAttribute(QLatin1StringView("FormatVersion")))
        formatVersion = uint32_t(std::max(Int(a, "FormatVersion", 0), 0));
    st.readFormatVersion = int(formatVersion);
    st.readOwnLine
        = a.value(QLatin1StringView(FileWriterLineAttribute)) == QLatin1String(FileWriterLine);
    st.readHasMirror = false;
    if (mirror == MirrorFromRoot::Ignore)
        return;
    if (Present(a, "MirrorX")) {
        mirrorFromFile = st.readHasMirror = true;
        fileMirrorX = Flag(a, "MirrorX", false);
    }
    if (Present(a, "MirrorY")) {
        mirrorFromFile = st.readHasMirror = true;
        fileMirrorY = Flag(a, "MirrorY", false);
    }
}

void Project::ensureOnePage()
{
    if (!pages.isEmpty())
        return;
    czPage page;
    page.shapes = new MinList;
    pages.append(page);
}

void Project::beginRead()
{
    ProjectFileState &st = fileState();
    st.readOpIndex.clear();
    st.loadCounter = 0;
    st.shapeLimitReached = false;
    st.textBackups.clear();
    st.readVertLists.clear();
    st.readPrimLists.clear();
    st.meshCache.clear();
    st.depthImages.clear();
    st.readDepth = 0;
    associationIndices.clear();
    loadedShapeIds.clear();
    loadedShapeLinks.clear();
    arrayIndices.clear();
    loadedArrayMembers.clear();
    bitmapCache.loadedKey.clear();
    Preferences *prefs = Globs::Prefs();
    st.cacheWasOn = prefs && prefs->CacheBitmaps;
    if (prefs)
        prefs->CacheBitmaps = true;
    m_previousCache = BitmapCache::Current();
    BitmapCache::SetCurrent(&bitmapCache);
}

void Project::endRead()
{
    ProjectFileState &st = fileState();
    st.meshCache.clear();
    st.readVertLists.clear();
    st.readPrimLists.clear();
    st.depthImages.clear();
    Preferences *prefs = Globs::Prefs();
    if (prefs)
        prefs->CacheBitmaps = st.cacheWasOn;
    if (!st.cacheWasOn)
        bitmapCache.Clear();
    if (m_previousCache != &bitmapCache)
        BitmapCache::SetCurrent(m_previousCache);
    m_previousCache = nullptr;
}

void Project::linkReadOperations(const QStringList &chains)
{
    ProjectFileState &st = fileState();
    for (CutSetting *op : ENG.operations->GetOperations()) {
        QList<Shape *> shapes;
        for (int number : std::as_const(op->shapeIds)) {
            if (Shape *s = st.readOpIndex.value(number, nullptr))
                shapes.append(s);
        }
        if (!shapes.isEmpty())
            ENG.operations->Link(shapes, op);
        op->shapeIds.clear();
    }
    const QList<CutSetting *> &ops = ENG.operations->GetOperations();
    // No operation joins two chains, so every link stays paired with its
    // partner's and no chain can close on itself, whatever the file says.
    QSet<int> linked;
    for (const QString &value : chains) {
        const QList<QStringView> parts = QStringView(value).split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        bool ok = false;
        const int primaryIndex = parts.at(0).toInt(&ok);
        if (!ok || primaryIndex < 0 || primaryIndex >= ops.size() || linked.contains(primaryIndex))
            continue;
        CutSetting *primary = ops.at(primaryIndex);
        CutSetting *cursor = primary;
        int side = 0; // -1 before the primary, +1 after
        for (int i = 1; i < parts.size(); ++i) {
            const int index = parts.at(i).toInt(&ok);
            if (!ok || index < 0 || index >= ops.size() || index == primaryIndex
                || linked.contains(index))
                continue;
            linked.insert(index);
            const int thisSide = index > primaryIndex ? 1 : -1;
            if (thisSide != side) {
                // Back on a side already grown: continue from its far end.
                side = thisSide;
                cursor = primary;
                while (CutSetting *further
                       = side > 0 ? cursor->GetNextLink() : cursor->GetPrevLink())
                    cursor = further;
            }
            CutSetting *op = ops.at(index);
            CutSetting *before = thisSide > 0 ? cursor : op;
            CutSetting *after = thisSide > 0 ? op : cursor;
            before->SetNextLink(after);
            after->SetPrevLink(before);
            cursor = op;
        }
        if (primary->IsLinked()) {
            primary->isPrimary = true;
            linked.insert(primaryIndex);
        }
    }
}

bool Project::ReadFromXML(QXmlStreamReader &r)
{
    QElapsedTimer timer;
    timer.start();
    ProjectFileState &st = fileState();
    ENG.operations->Reset();
    cncToolLibrary::Current().ClearProjectTools();

    const QXmlStreamAttributes a = r.attributes();
    appVersion = Present(a, "AppVersion") ? a.value(QLatin1StringView("AppVersion")).toString()
                                          : QStringLiteral("0.8.06");
    deviceName = a.value(QLatin1StringView("DeviceName")).toString();
    if (Present(a, "MaterialHeight")) {
        bool ok = false;
        materialHeight = ParseFiniteFloat(a.value(QLatin1StringView("MaterialHeight")), &ok);
        if (!ok)
            Core_LoadingErrors::Add(QStringLiteral("Project MaterialHeight ")
                                    + tr("is non-numeric"));
    }
    readDocumentRoot(a, MirrorFromRoot::Read);
    if (Present(a, "AskForSendName"))
        askForSendName = Flag(a, "AskForSendName", askForSendName);
    const int savedCurrent = currentPage;
    currentPage = 0;
    for (Layer *layer : std::as_const(ENG.layers)) {
        if (!layer)
            continue;
        layer->hidden = false;
        layer->fade = false;
        layer->name.clear();
    }
    Q_UNUSED(savedCurrent);
    beginRead();
    // Older files carry the rotary set-up; only a device that asks for it
    // takes it from the project.
    bool saveRotary = false;
    if (const UserDeviceDef *device = Globs::UserDevice())
        device->Get(QLatin1StringView("SaveRotaryConfig"), saveRotary);
    st.readScale = r.device() && r.device()->size() > 0 ? 1.0 / double(r.device()->size()) : 0.0;

    QStringList chains;
    while (r.readNextStartElement()) {
        reportReadProgress(r);
        const QStringView name = r.name();
        if (name == u"VariableText") {
            // A CSV file that moved with its project is found beside it.
            TextMgr.projectFolder = !st.readFolder.isEmpty() ? st.readFolder
                : filePath.isEmpty()                         ? QString()
                                                             : QFileInfo(filePath).absolutePath();
            if (!TextMgr.ReadFrom(r))
                Core_LoadingErrors::Add(
                    QStringLiteral("Could not load CSV file %1").arg(TextMgr.fileName));
        } else if (name == u"UIPrefs") {
            uiPrefs.ReadFrom(r);
        } else if (name == u"AutoFeedPrefs") {
            autoFeedPrefs.ReadFrom(r);
        } else if (name == u"CylinderCorrection") {
            CylinderCorrectionPrefs record;
            record.ReadFrom(r);
            CurrentMachine::ApplyCylinderCorrection(record);
        } else if (name == u"GantryRotaryConfig") {
            GantryRotaryPrefs record;
            record.ReadFrom(r);
            if (saveRotary) {
                if (const std::optional<bool> mismatch = CurrentMachine::ApplyGantryRotary(record))
                    rotaryMismatch = *mismatch;
            }
        } else if (name == u"GalvoRotaryConfig") {
            GalvoRotaryPrefs record;
            record.ReadFrom(r);
            if (saveRotary) {
                if (const std::optional<bool> mismatch = CurrentMachine::ApplyGalvoRotary(record))
                    rotaryMismatch = *mismatch;
            }
        } else if (name == u"Layer") {
            readLayerElement(r);
        } else if (name == u"Shape" && r.attributes().value(QLatin1StringView("Type")) == u"Group"
                   && r.attributes().value(QLatin1StringView("SubType")) == u"Page") {
            readPageElement(r, true);
        } else if (name == u"Shape") {
            if (Shape *shape = ReadShapeFrom(r, nullptr))
                AddShape(shape, true);
        } else if (name == u"Operation") {
            // Registers the operation with the manager; its shape numbers
            // are linked once every shape is read.
            CutSetting::ReadFrom(r, nullptr);
        } else if (name == u"CNCProjectSetup") {
            cncSetup.ReadFrom(r);
        } else if (name == u"LinkedChain") {
            chains.append(r.attributes().value(QLatin1StringView("ops")).toString());
            r.skipCurrentElement();
        } else if (name == u"Notes") {
            ReadNotesFrom(r);
            // The notes end the document: nothing after them is read.
            break;
        } else {
            r.skipCurrentElement();
        }
        if (r.hasError())
            break;
    }
    // A file cut short ends the loop as quietly as a finished one does.
    if (r.hasError()) {
        const QString message = QStringLiteral("%0 (line %1?)")
                                    .replace(QLatin1String("%0"), r.errorString())
                                    .arg(r.lineNumber());
        // A shape that met the error first has said so already.
        if (!g_LoadingErrors.contains(message))
            Core_LoadingErrors::Add(message);
    }

    FinalizeShapeAssociations();
    st.readScale = 0.0;
    linkReadOperations(chains);
    SendLaserEvent(LE_OPERATIONS_RELOAD);
    endRead();
    ReconcileTextBackupPaths();
    for (const czPage &page : std::as_const(pages)) {
        if (page.shapes)
            FinalizeAssociations(*page.shapes);
    }
    ClearAssociationLists();
    FinalizeVArrays();
    if (!IsVersionEqualOrNewer(appVersion, QStringLiteral("0.9.17"))) {
        for (const czPage &page : std::as_const(pages)) {
            if (page.shapes)
                CheckForOldTabs(*page.shapes);
        }
    }
    cncToolLibrary::Current().RebuildProjectToolGuids();

    bool ok = false;
    const int wanted = a.value(QLatin1StringView("CurrentPage")).toInt(&ok, 10);
    currentPage = ok ? wanted : 0;
    ensureOnePage();
    currentPage = std::clamp(currentPage, 0, int(pages.size()) - 1);
    if (Present(a, "Page0Name"))
        pages[0].name = a.value(QLatin1StringView("Page0Name")).toString();
    PageSettings page0 = pages.at(0).overrides;
    if (fileReadPageOverrides(a, QStringLiteral("Page0"), cncSetup.projUnits, page0, r)) {
        pages[0].hasOverrides = true;
        pages[0].overrides = page0;
    }
    const QString device = baseSettings.device;
    baseSettings.safeZ = cncSetup.safeZ;
    baseSettings.retractZ = cncSetup.retractZ;
    baseSettings.pocketLift = cncSetup.pocketLift;
    baseSettings.thickness = cncSetup.maxDepth;
    baseSettings.stockWidth = cncSetup.stockWidth;
    baseSettings.stockHeight = cncSetup.stockHeight;
    baseSettings.origin = cncSetup.projectOrigin;
    baseSettings.useRetract = cncSetup.useRetractZ;
    baseSettings.units = cncSetup.projUnits;
    baseSettings.zZero = cncSetup.zZero;
    baseSettings.device = !deviceName.isEmpty()
        ? deviceName
        : a.value(QLatin1StringView("WpBaseDevice")).toString();
    Q_UNUSED(device);
    NormalizePageDeviceSettings();
    ApplyActivePageSettings();
    qDebug() << "ReadProject:" << timer.elapsed() << "ms";
    return true;
}

void Project::readPageElement(QXmlStreamReader &r, bool withOverrides)
{
    const QXmlStreamAttributes a = r.attributes();
    czPage page;
    page.name = a.value(QLatin1StringView("Name")).toString();
    page.shapes = new MinList;
    PageSettings overrides = page.overrides;
    if (withOverrides && fileReadPageOverrides(a, QString(), cncSetup.projUnits, overrides, r)) {
        page.hasOverrides = true;
        page.overrides = overrides;
    }
    pages.append(page);
    const int saved = currentPage;
    currentPage = int(pages.size()) - 1;
    const bool updateRefs = withOverrides;
    while (r.readNextStartElement()) {
        if (r.name() == u"Shape") {
            if (Shape *shape = ReadShapeFrom(r, nullptr))
                AddShape(shape, updateRefs);
        } else if (r.name() == u"Children") {
            while (r.readNextStartElement()) {
                if (r.name() != u"Shape") {
                    r.skipCurrentElement();
                    continue;
                }
                if (Shape *shape = ReadShapeFrom(r, nullptr))
                    AddShape(shape, updateRefs);
            }
        } else {
            r.skipCurrentElement();
        }
    }
    currentPage = saved;
}

void Project::readLayerElement(QXmlStreamReader &r)
{
    int32_t index = -1;
    QColor color;
    bool colorSet = false;
    QString name;
    bool hide = false;
    bool fade = false;
    int32_t kind = 0;
    bool kindSet = false;
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        if (n == u"index") {
            ReadValue(r, index);
        } else if (n == u"color") {
            const QXmlStreamAttributes a = r.attributes();
            const qint64 line = r.lineNumber();
            r.skipCurrentElement();
            int rgb[3] = { 255, 255, 255 };
            bool ok = true;
            const char *names[3] = { "r", "g", "b" };
            for (int i = 0; i < 3; ++i) {
                if (!a.hasAttribute(QLatin1StringView(names[i])))
                    continue;
                bool converted = false;
                rgb[i] = a.value(QLatin1StringView(names[i])).toInt(&converted);
                ok = ok && converted;
            }
            if (ok) {
                color = QColor::fromRgb(std::clamp(rgb[0], 0, 255), std::clamp(rgb[1], 0, 255),
                                        std::clamp(rgb[2], 0, 255));
                colorSet = true;
            } else {
                Core_LoadingErrors::Add(
                    QStringLiteral("Line %0 : Could not convert XML tag '%1' to rgb color")
                        .replace(QLatin1String("%0"), QString::number(line))
                        .arg(QStringLiteral("color")));
            }
        } else if (n == u"name") {
            ReadValue(r, name);
        } else if (n == u"hide") {
            ReadValue(r, hide);
        } else if (n == u"fade") {
            ReadValue(r, fade);
        } else if (n == u"type") {
            const QXmlStreamAttributes a = r.attributes();
            const qint64 line = r.lineNumber();
            r.skipCurrentElement();
            if (a.isEmpty()) {
                Core_LoadingErrors::Add(
                    QStringLiteral("Line %0 : Unsupported XML tag format for '%1'")
                        .replace(QLatin1String("%0"), QString::number(line))
                        .arg(QStringLiteral("type")));
            } else if (a.first().name() == u"Value") {
                bool ok = false;
                const int value = a.first().value().toInt(&ok);
                if (ok) {
                    kind = value;
                    kindSet = true;
                } else {
                    Core_LoadingErrors::Add(
                        QStringLiteral("Line %0 : Could not convert XML Attrib '%1' = '%2'")
                            .replace(QLatin1String("%0"), QString::number(line))
                            .arg(QStringLiteral("type"), a.first().value().toString()));
                }
            }
        } else {
            r.skipCurrentElement();
        }
    }
    if (index < 0 || index >= ENG.layers.size() || !ENG.layers.at(index))
        return;
    Layer *layer = ENG.layers.at(index);
    layer->index = index;
    if (colorSet)
        layer->color = color;
    if (kindSet)
        layer->kind = kind;
    layer->hidden = hide;
    layer->fade = fade;
    layer->name = name;
    layer->useCount = 0;
}

void Project::ReadNotesFrom(QXmlStreamReader &r)
{
    const QXmlStreamAttributes a = r.attributes();
    showNotesOnLoad = Int(a, "ShowOnLoad", 0);
    notes = a.value(QLatin1StringView("Notes")).toString();
}

void Project::CheckForOldTabs(MinList &shapes)
{
    OperationsManager *manager = Globs::Operations();
    if (!manager)
        return;
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->GetType() == ShapeType::Group) {
            CheckForOldTabs(static_cast<GroupShape *>(shape)->children);
            continue;
        }
        if (shape->HasFlag(ShapeFlag::customTabs) && shape->tabs.isEmpty())
            continue;
        for (CutSetting *op : manager->GetOperationsForShape(shape, false)) {
            if (op->CanHaveTabs() && !op->tabsEnabled())
                op->ForceTabState(true);
        }
    }
}
