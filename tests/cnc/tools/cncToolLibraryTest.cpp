#include "cnc/tools/cncToolLibrary.h"

#include "TestSupport.h"
#include "ToolEventRecorder.h"

#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/LaserEvent.h"
#include "document/OperationsManager.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/Cut_Profile.h"
#include "operations/Cut_VCarve.h"
#include "settings/Preferences.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace {

const QString kBuiltIn = QStringLiteral(":/res/default.tools");

cncToolDef makeTool(cncToolDef::TYPE type, float diameter, const QString &name)
{
    cncToolDef tool;
    tool.type = type;
    tool.diameterMm = diameter;
    tool.name = name;
    tool.guid.clear();
    return tool;
}

class cncToolLibraryTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        ENG.operations->Reset();
        cncToolLibrary::Current().ClearProjectTools();
        OstraneTest::TempFolderTest::TearDown();
    }

    // A library of the built-in tools, saved to a file of the test folder.
    cncToolLibrary builtIn(const QString &name = QStringLiteral("good.tools"))
    {
        cncToolLibrary library;
        EXPECT_TRUE(library.LoadFrom(kBuiltIn));
        library.setLibraryPath(path(name));
        EXPECT_TRUE(library.Save());
        return library;
    }

    template<typename Op> Op *addOperation(const cncToolDef &tool)
    {
        auto *op = new Op;
        op->tool = tool;
        ENG.operations->AddOperation(op);
        return op;
    }
};

TEST_F(cncToolLibraryTest, BuiltInLibrarySavesInItsFileForm)
{
    cncToolLibrary library;
    ASSERT_TRUE(library.LoadFrom(kBuiltIn));
    ASSERT_EQ(library.categories().keys(), QStringList { "Baltic Birch" });
    EXPECT_EQ(library.toolCount(), 16);
    EXPECT_TRUE(library.isLoaded());
    EXPECT_FALSE(library.isModified());

    // The V-bit rule on read keeps a length within its tolerance of the cone.
    cncToolDef vbit;
    bool sawVBit = false;
    for (const cncToolDef &tool : library.categories().first().tools) {
        if (tool.name == QStringLiteral("60° 2 Flute V-Bit")) {
            vbit = tool;
            sawVBit = true;
        }
        EXPECT_EQ(tool.category, "Baltic Birch");
        EXPECT_FALSE(tool.projectTool);
    }
    ASSERT_TRUE(sawVBit);
    EXPECT_EQ(vbit.lengthMm, 10.999f);

    library.setLibraryPath(path("saved.tools"));
    ASSERT_TRUE(library.Save());
    const QString text = QString::fromUtf8(readFile(path("saved.tools")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Diameter\": 3.174999952316284,")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"SpindleSpeed\": 18000,")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n    \"Baltic Birch\": {\n        \"{")));
    for (const char *member : { "\"MinorDiameter\": 2,", "\"ThreadPitch\": 2,",
                                "\"TeethNumber\": 1,", "\"RampAngle\": 22.5," })
        EXPECT_EQ(text.count(QLatin1String(member)), 16) << member;
}

TEST_F(cncToolLibraryTest, EditedLibraryRoundTripsByteForByte)
{
    cncToolLibrary library = builtIn();
    ASSERT_TRUE(library.AddCategory(QStringLiteral("aluminium")));
    ASSERT_TRUE(library.AddCategory(QStringLiteral("Empty")));
    cncToolDef mill = makeTool(cncToolDef::EndMill, 4, QStringLiteral("4 mm"));
    ASSERT_TRUE(library.AddTool(QStringLiteral("aluminium"), mill));
    EXPECT_EQ(mill.category, "aluminium");
    EXPECT_EQ(mill.guid.size(), 38);
    ASSERT_TRUE(library.RenameCategory(QStringLiteral("aluminium"), QStringLiteral("Aluminium")));
    const QString someGuid = library.categories().value("Baltic Birch").tools.firstKey();
    ASSERT_TRUE(
        library.MoveTool(QStringLiteral("Baltic Birch"), QStringLiteral("Aluminium"), someGuid));
    ASSERT_TRUE(library.DeleteTool(QStringLiteral("Aluminium"), mill.guid));
    EXPECT_TRUE(library.isModified());
    ASSERT_TRUE(library.Save());
    EXPECT_FALSE(library.isModified());
    const QByteArray first = readFile(library.libraryPath());

    cncToolLibrary again;
    ASSERT_TRUE(again.LoadFrom(library.libraryPath()));
    EXPECT_EQ(again.categories().keys(), (QStringList { "Aluminium", "Baltic Birch", "Empty" }));
    EXPECT_EQ(again.categories().value("Aluminium").tools.size(), 1);
    EXPECT_FALSE(again.categories().value("Aluminium").tools.contains(someGuid));
    EXPECT_EQ(again.toolCount(), 16);
    EXPECT_EQ(again.ToJson(), library.ToJson());
    again.setLibraryPath(path("second.tools"));
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(readFile(path("second.tools")), first);
}

// Python's own JSON reader and writer, with float32 checks through numpy.
TEST_F(cncToolLibraryTest, OutsideJsonReaderAgreesWithTheFile)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        GTEST_SKIP() << "no python3";
    cncToolLibrary library = builtIn();
    library.AddCategory(QStringLiteral("Empty"));
    ASSERT_TRUE(library.Save());
    const char *script = R"(
import json, re, sys
import numpy as np
text = open(sys.argv[1], encoding='utf-8').read()
data = json.loads(text)
floats = []
def walk(v):
    if isinstance(v, dict):
        for x in v.values(): walk(x)
    elif isinstance(v, float):
        floats.append(v)
walk(data)
bad = [v for v in floats if float(np.float32(v)) != v]
ours = re.sub(r'\{\n\s*\}', '{}', text.rstrip('\n'))
theirs = json.dumps(data, indent=4, sort_keys=True, ensure_ascii=False)
print(len(floats), len(bad), ours == theirs)
)";
    QProcess process;
    process.start(python,
                  { QStringLiteral("-c"), QString::fromLatin1(script), library.libraryPath() });
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    if (process.exitCode() != 0
        && process.readAllStandardError().contains("No module named 'numpy'"))
        GTEST_SKIP() << "python3-numpy is missing";
    const QStringList fields = out.split(QLatin1Char(' '));
    ASSERT_EQ(fields.size(), 3) << out.toStdString();
    EXPECT_GT(fields[0].toInt(), 16 * 5);
    EXPECT_EQ(fields[1], "0") << "floats that are not float32 values";
    EXPECT_EQ(fields[2], "True") << "differs from json.dumps(indent=4, sort_keys=True)";
}

TEST_F(cncToolLibraryTest, BadFilesAreRefusedOrReadLeniently)
{
    QByteArray deep;
    for (int i = 0; i < 5000; ++i)
        deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 5000; ++i)
        deep += "}";
    struct Case {
        const char *name;
        QByteArray bytes;
        bool loads; // read leniently; otherwise refused
        int categories;
        int tools;
    };
    const Case cases[] = {
        { "not JSON", "this is no library", false, 0, 0 },
        { "empty file", "", false, 0, 0 },
        { "array top level", "[{\"A\": {}}]", false, 0, 0 },
        { "NaN", "{\"A\": {\"{g}\": {\"Diameter\": NaN}}}", false, 0, 0 },
        { "deep nesting", deep, false, 0, 0 },
        { "category is a number", "{\"A\": 5, \"B\": {}}", true, 2, 0 },
        { "tool is a string", "{\"A\": {\"{x}\": \"mill\"}}", true, 1, 1 },
        { "1e39 diameter", "{\"A\": {\"{x}\": {\"Diameter\": 1e39, \"Name\": \"n\"}}}", true, 1,
          1 },
        { "empty tool name", "{\"A\": {\"\": {\"Name\": \"n\"}}}", true, 1, 1 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolLibrary library = builtIn();
        const QString goodPath = library.libraryPath();
        const QByteArray goodBytes = readFile(goodPath);
        const QByteArray before = library.ToJson();
        const QString badPath = writeFile(QStringLiteral("bad.tools"), c.bytes);
        QString error;
        const bool loaded = library.LoadFrom(badPath, &error);
        EXPECT_EQ(loaded, c.loads) << error.toStdString();
        if (c.loads) {
            EXPECT_EQ(library.categories().size(), c.categories);
            EXPECT_EQ(library.toolCount(), c.tools);
            for (const cncToolCategory &category : library.categories())
                for (const cncToolDef &tool : category.tools) {
                    EXPECT_EQ(tool.guid.size() >= 3, true);
                    EXPECT_EQ(tool.diameterMm, 3.0f) << "defaults for what is unreadable";
                }
            EXPECT_EQ(library.libraryPath(), badPath);
        } else {
            EXPECT_TRUE(error.startsWith(
                QStringLiteral("Cannot read the tool library \"%1\": ").arg(badPath)))
                << error.toStdString();
            EXPECT_TRUE(error.endsWith(QLatin1Char('.')));
            EXPECT_EQ(library.ToJson(), before);
            EXPECT_EQ(library.libraryPath(), goodPath);
            EXPECT_TRUE(library.isLoaded());
            // A later save goes to the good file, never over the refused one.
            library.setModified(true);
            ASSERT_TRUE(library.Save());
            EXPECT_EQ(readFile(badPath), c.bytes);
        }
        EXPECT_EQ(readFile(goodPath), goodBytes);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));

    cncToolLibrary library = builtIn();
    EXPECT_FALSE(library.LoadFrom(path("missing.tools")));
    EXPECT_EQ(library.toolCount(), 16);
}

TEST_F(cncToolLibraryTest, FailedSavesKeepTheModifiedFlag)
{
    cncToolLibrary library;
    ASSERT_TRUE(library.AddCategory(QStringLiteral("A")));
    EXPECT_FALSE(library.Save());
    EXPECT_TRUE(library.isModified());
    library.setLibraryPath(path("no/such/folder/x.tools"));
    QString error;
    EXPECT_FALSE(library.Save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.tools"))) << error.toStdString();
    EXPECT_TRUE(library.isModified());
    EXPECT_FALSE(QFileInfo::exists(library.libraryPath()));

    cncToolLibrary empty;
    empty.setLibraryPath(path("empty.tools"));
    ASSERT_TRUE(empty.Save());
    EXPECT_EQ(readFile(path("empty.tools")), "{\n}\n");
}

TEST_F(cncToolLibraryTest, CategoryAndToolOperations)
{
    cncToolLibrary library;
    EXPECT_FALSE(library.RenameCategory(QStringLiteral("A"), QStringLiteral("B")));
    ASSERT_TRUE(library.AddCategory(QStringLiteral("wood")));
    EXPECT_FALSE(library.AddCategory(QStringLiteral("wood")));
    ASSERT_TRUE(library.AddCategory(QStringLiteral("Wood2")));
    EXPECT_FALSE(library.RenameCategory(QStringLiteral("wood"), QStringLiteral("wood")));
    ASSERT_TRUE(library.RenameCategory(QStringLiteral("wood"), QStringLiteral("Wood")));

    cncToolDef a = makeTool(cncToolDef::EndMill, 3, QStringLiteral("a"));
    ASSERT_TRUE(library.AddTool(QStringLiteral("Wood2"), a));
    ASSERT_TRUE(library.AddTool(QStringLiteral("Wood"), a)); // one GUID in two categories
    QString where;
    cncToolDef found;
    ASSERT_TRUE(library.FindTool(where, a.guid, found));
    EXPECT_EQ(where, "Wood");
    EXPECT_FALSE(library.AddTool(QStringLiteral("missing"), a));

    EXPECT_FALSE(library.MoveTool(QStringLiteral("Wood"), QStringLiteral("Wood"), a.guid));
    ASSERT_TRUE(library.MoveTool(QStringLiteral("Wood"), QStringLiteral("Wood2"), a.guid));
    EXPECT_EQ(library.categories().value("Wood").tools.size(), 0);
    EXPECT_EQ(library.categories().value("Wood2").tools.size(), 2) << "moved under a new GUID";

    EXPECT_FALSE(library.DuplicateCategory(QStringLiteral("Wood2"), QStringLiteral("Wood")));
    ASSERT_TRUE(library.DuplicateCategory(QStringLiteral("Wood2"), QStringLiteral("Copy")));
    const auto copies = library.categories().value("Copy").tools;
    ASSERT_EQ(copies.size(), 2);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
        EXPECT_FALSE(library.categories().value("Wood2").tools.contains(it.key()));
        EXPECT_EQ(it.value().category, "Copy");
    }
}

// The hash index names a tool that is still there after every edit.
TEST_F(cncToolLibraryTest, HashIndexFollowsAddsAndDeletes)
{
    cncToolLibrary library;
    library.AddCategory(QStringLiteral("A"));
    library.AddCategory(QStringLiteral("B"));
    cncToolDef first = makeTool(cncToolDef::BallMill, 6, QStringLiteral("twin"));
    cncToolDef second = makeTool(cncToolDef::BallMill, 6, QStringLiteral("twin"));
    ASSERT_TRUE(library.AddTool(QStringLiteral("A"), first));
    ASSERT_TRUE(library.AddTool(QStringLiteral("B"), second));
    ASSERT_EQ(first.hash, second.hash);
    ASSERT_NE(first.guid, second.guid);
    QString guid;
    ASSERT_TRUE(library.FindTool(first.hash, guid));
    EXPECT_EQ(guid, second.guid);

    // Deleting the tool the entry does not name keeps the entry.
    ASSERT_TRUE(library.DeleteTool(QStringLiteral("A"), first.guid));
    ASSERT_TRUE(library.FindTool(first.hash, guid));
    EXPECT_EQ(guid, second.guid);

    // Replacing a tool re-indexes it at once.
    cncToolDef changed = second;
    changed.diameterMm = 8;
    ASSERT_TRUE(library.AddTool(QStringLiteral("B"), changed));
    EXPECT_FALSE(library.FindTool(first.hash, guid));
    ASSERT_TRUE(library.FindTool(changed.hash, guid));
    EXPECT_EQ(guid, second.guid);

    // A twin left behind takes the entry over.
    cncToolDef third = changed;
    third.guid.clear();
    ASSERT_TRUE(library.AddTool(QStringLiteral("A"), third));
    ASSERT_TRUE(library.FindTool(changed.hash, guid));
    ASSERT_EQ(guid, third.guid);
    ASSERT_TRUE(library.DeleteTool(QStringLiteral("A"), third.guid));
    ASSERT_TRUE(library.FindTool(changed.hash, guid));
    EXPECT_EQ(guid, changed.guid);
}

TEST_F(cncToolLibraryTest, OnlySetLastLibPathRecordsTheLibrary)
{
    Preferences prefs;
    UserDeviceDef device;
    device.LastDevLibraryPath = QStringLiteral("/before.tools");
    Preferences *savedPrefs = std::exchange(ENG.prefs, &prefs);
    UserDeviceDef *savedDevice = std::exchange(ENG.userDevice, &device);

    cncToolLibrary library = builtIn();
    ASSERT_TRUE(library.LoadFrom(library.libraryPath()));
    EXPECT_EQ(device.LastDevLibraryPath, "/before.tools");
    EXPECT_TRUE(prefs.ToolLibraries.isEmpty());

    EXPECT_TRUE(cncToolLibrary::SetLastLibPath(library.libraryPath()));
    EXPECT_EQ(device.LastDevLibraryPath, Preferences::LibraryPath(library.libraryPath()));
    EXPECT_FALSE(cncToolLibrary::SetLastLibPath(library.libraryPath())) << "already listed";
    EXPECT_EQ(prefs.ToolLibraries.size(), 1);

    ENG.userDevice = nullptr;
    EXPECT_FALSE(cncToolLibrary::SetLastLibPath(path("other.tools")));
    EXPECT_EQ(prefs.ToolLibraries.size(), 1);
    ENG.prefs = savedPrefs;
    ENG.userDevice = savedDevice;
}

TEST_F(cncToolLibraryTest, AssignmentSharesCategoriesAndKeepsProjectTools)
{
    cncToolLibrary library = builtIn();
    cncToolLibrary copy;
    cncToolDef own = makeTool(cncToolDef::Drill, 5, QStringLiteral("own"));
    ASSERT_TRUE(copy.AddProjectTool(own));
    copy = library;
    EXPECT_EQ(copy.ToJson(), library.ToJson());
    EXPECT_EQ(copy.libraryPath(), library.libraryPath());
    EXPECT_TRUE(copy._inProjectList(own.guid));
    copy.Reset();
    EXPECT_TRUE(copy.categories().isEmpty());
    EXPECT_TRUE(copy._inProjectList(own.guid));
    EXPECT_EQ(library.toolCount(), 16);
}

TEST_F(cncToolLibraryTest, ExcludedToolMasks)
{
    struct Case {
        int code;
        uint32_t mask;
    };
    const Case cases[] = {
        { CutSetting::Profile, 0x120 },
        { CutSetting::Drill, 0x1C0 },
        { CutSetting::DogBoneSlot, 0x17C },
        { CutSetting::Chamfer, ~0x1Cu },
        { CutSetting::FemalePocket, ~0x1u },
        { CutSetting::Relief, 0x160 },
        { CutSetting::VCarveInlayPlug, ~0x4u },
        { CutSetting::Image, 0 },
        { CutSetting::ThreadMilling, ~0x100u },
        { 21, 0 },
        { -1, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetExcludedToolsMask(c.code), c.mask) << c.code;

    cncToolLibrary library = builtIn();
    cncToolDef untouched = makeTool(cncToolDef::Scribe, 1, QStringLiteral("untouched"));
    EXPECT_FALSE(library.FindFirstCompatibleTool(~0u, untouched));
    EXPECT_EQ(untouched.name, "untouched");
    cncToolDef vbit;
    ASSERT_TRUE(
        library.FindFirstCompatibleTool(GetExcludedToolsMask(CutSetting::VCarveInlayPlug), vbit));
    EXPECT_EQ(vbit.type, cncToolDef::VBit);
    // Categories by name, tools by GUID: the first V-bit in that order.
    cncToolDef first;
    for (const cncToolDef &tool : library.categories().first().tools)
        if (tool.type == cncToolDef::VBit) {
            first = tool;
            break;
        }
    EXPECT_EQ(vbit.guid, first.guid);
}

TEST_F(cncToolLibraryTest, ProjectToolsFromOperations)
{
    cncToolLibrary &library = cncToolLibrary::Current();
    library.ClearProjectTools();
    cncToolDef shared = makeTool(cncToolDef::EndMill, 6, QStringLiteral("shared"));
    shared.Guid();
    cncToolDef other = shared;
    other.diameterMm = 4;
    auto *a = addOperation<Cut_Profile>(shared);
    auto *b = addOperation<Cut_VCarve>(other);
    ASSERT_EQ(a->tool.guid, b->tool.guid);

    // The first refresh separates one GUID with two contents.
    library.RefreshProjectTools();
    EXPECT_NE(a->tool.guid, b->tool.guid);
    EXPECT_EQ(a->tool.guid, shared.guid);
    EXPECT_TRUE(library._inProjectList(a->tool.guid));
    EXPECT_TRUE(library._inProjectList(b->tool.guid));

    // Later refreshes leave GUIDs alone.
    b->tool = other;
    library.RefreshProjectTools();
    EXPECT_EQ(b->tool.guid, shared.guid);

    // Equal content under two GUIDs: one entry by hash, two by GUID.
    library.ClearProjectTools();
    ENG.operations->Reset();
    cncToolDef twin = shared;
    twin.guid.clear();
    twin.Guid();
    a = addOperation<Cut_Profile>(shared);
    b = addOperation<Cut_VCarve>(twin);
    const QMap<QByteArray, cncToolDef> byHash = library.GetProjectOnlyTools();
    EXPECT_EQ(byHash.size(), 1);
    EXPECT_EQ(byHash.first().guid, twin.guid) << "the later operation's copy";
    EXPECT_EQ(library.projectToolsByGuid().size(), 2);
    EXPECT_TRUE(library._inProjectList(shared.guid));
    EXPECT_TRUE(library._inProjectList(twin.guid));

    EXPECT_EQ(library.GetProjectToolExcludeMask(shared.guid), 0x120u);
    b->tool.guid = shared.guid;
    EXPECT_EQ(library.GetProjectToolExcludeMask(shared.guid), ~0x1Cu) << "profile and V-carve";
    EXPECT_EQ(library.GetProjectToolExcludeMask(QStringLiteral("{none}")), 0u);
}

TEST_F(cncToolLibraryTest, EditedProjectToolReachesItsOperations)
{
    QObject *savedTarget = GUI.notifyTarget;
    ToolEventRecorder log;
    cncToolLibrary &library = cncToolLibrary::Current();
    library.ClearProjectTools();

    library.UpdateOperationTools();
    EXPECT_TRUE(log.received().empty()) << "no operations, nothing sent";

    cncToolDef tool = makeTool(cncToolDef::EndMill, 6, QStringLiteral("mill"));
    tool.Guid();
    auto *a = addOperation<Cut_Profile>(tool);
    auto *b = addOperation<Cut_Profile>(tool);
    auto *c = addOperation<Cut_Profile>(makeTool(cncToolDef::EndMill, 2, QStringLiteral("x")));
    library.RefreshProjectTools();

    cncToolDef same = tool;
    ASSERT_TRUE(library.UpdateProjectTool(tool.guid, same));
    cncToolDef edited = tool;
    edited.diameterMm = 5;
    ASSERT_TRUE(library.UpdateProjectTool(tool.guid, edited));
    EXPECT_EQ(edited.guid, tool.guid);
    library.UpdateOperationTools();
    EXPECT_EQ(a->tool.diameterMm, 5.0f);
    EXPECT_EQ(b->tool.diameterMm, 5.0f);
    EXPECT_EQ(c->tool.diameterMm, 2.0f);
    EXPECT_EQ(log.count(LE_OPERATION_UPDATED), 2);
    EXPECT_EQ(log.count(LE_DOCUMENT_CHANGED), 1);
    QList<void *> updated;
    for (const ToolEventRecorder::Received &e : log.received())
        if (e.code == LE_OPERATION_UPDATED)
            updated.append(e.pointer);
    EXPECT_EQ(updated, (QList<void *> { a, b }));

    // An operation whose tool is no project tool asks for a refresh.
    log.clear();
    c->tool.guid = QStringLiteral("{00000000-0000-0000-0000-00000000000c}");
    library.UpdateOperationTools();
    EXPECT_EQ(log.count(LE_OPERATION_UPDATED), 0);
    EXPECT_EQ(log.count(LE_DOCUMENT_CHANGED), 1);
    EXPECT_TRUE(library._inProjectList(c->tool.guid));

    // Adding a project tool twice is refused and leaves the caller's tool.
    cncToolDef again = a->tool;
    again.name = QStringLiteral("renamed");
    EXPECT_FALSE(library.AddProjectTool(again));
    EXPECT_EQ(again.name, "renamed");
    GUI.notifyTarget = savedTarget;
}

// Every copy of a tool (operations, project maps) shares one height table.
TEST_F(cncToolLibraryTest, ToolCopiesShareTheirHeightTable)
{
    cncToolDef tool = makeTool(cncToolDef::BallMill, 20, QStringLiteral("big"));
    tool.BuildHeightLUT(10.0f);
    ASSERT_GT(tool.heightLUT.size(), 100000);
    cncToolLibrary &library = cncToolLibrary::Current();
    library.ClearProjectTools();
    auto *op = addOperation<Cut_Profile>(tool);
    library.RefreshProjectTools();
    const cncToolDef stored = library.projectToolsByGuid().value(op->tool.guid);
    EXPECT_EQ(stored.heightLUT.constData(), tool.heightLUT.constData());
    EXPECT_EQ(op->tool.heightLUT.constData(), tool.heightLUT.constData());
}

} // namespace

namespace {

// The library as the toolkit writes it, object by object.
QByteArray toolkitJson(const cncToolLibrary &library)
{
    QJsonObject top;
    for (const cncToolCategory &category : library.categories()) {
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

} // namespace

// The library's text is written directly; it equals the toolkit's own
// writing byte for byte, also for texts the direct writer hands back.
TEST_F(cncToolLibraryTest, DirectTextEqualsToolkitWriting)
{
    cncToolLibrary empty;
    EXPECT_EQ(empty.ToJson(), toolkitJson(empty));

    cncToolLibrary library;
    ASSERT_TRUE(library.LoadFrom(kBuiltIn));
    EXPECT_EQ(library.ToJson(), toolkitJson(library));

    library.AddCategory(QStringLiteral("Empty"));
    library.AddCategory(QStringLiteral("Quotes \"and\" back\\slashes / é 中"));
    cncToolDef odd = makeTool(cncToolDef::ThreadMill, 1e30f, QStringLiteral("odd \"name\" \\ é"));
    odd.radiusMm = 1e-7f;
    odd.tipLengthMm = -0.0f;
    odd.feedRateMmPerSec = 0.1f;
    odd.tipDiameterMm = std::nanf("");
    odd.index = -7;
    odd.metric = false;
    library.AddTool(QStringLiteral("Quotes \"and\" back\\slashes / é 中"), odd);
    EXPECT_EQ(library.ToJson(), toolkitJson(library));

    struct Case {
        const char *name;
        QString notes;
    };
    const Case handedBack[] = { { "tab", QStringLiteral("a\tb") },
                                { "delete", QStringLiteral("a") + QChar(0x7f) },
                                { "emoji", QString::fromUtf8("tool \xF0\x9F\x94\xA7") },
                                { "loneSurrogate", QString(QChar(0xD800)) } };
    for (const Case &c : handedBack) {
        SCOPED_TRACE(c.name);
        cncToolLibrary copy;
        ASSERT_TRUE(copy.LoadFrom(kBuiltIn));
        cncToolDef tool = makeTool(cncToolDef::EndMill, 3.0f, QStringLiteral("x"));
        tool.notes = c.notes;
        copy.AddTool(QStringLiteral("Baltic Birch"), tool);
        EXPECT_EQ(copy.ToJson(), toolkitJson(copy));
    }
}
