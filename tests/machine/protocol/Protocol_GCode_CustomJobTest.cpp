// Job output of the configurable G-code protocol: golden jobs for the grbl
// defaults, split points for tool probes, start from an operation, and
// LinuxCNC's stand-alone interpreter reading jobs of the flavours it speaks,
// its canonical moves checked against the cut list.
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "machine/device/UserDeviceDef.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/OP_INFO.h"

#include "GCodeJobFixture.h"
#include "MessageResponder.h"
#include "Rs274Runner.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

using OstraneTest::GCodeJobFixture;
using OstraneTest::JobPoint;

QLatin1StringView jobKey(const char *k) { return QLatin1StringView(k); }

std::unique_ptr<Protocol_GCode_Custom> makeJobProtocol(UserDeviceDef &device, const char *flavor)
{
    device.Set(jobKey("GCodeFlavor"), QString::fromLatin1(flavor));
    auto protocol = std::make_unique<Protocol_GCode_Custom>(
        UserGCodeBlockManager::StringToFlavor(QString::fromLatin1(flavor)));
    protocol->SetDevicePointer(&device);
    protocol->CacheSettings();
    return protocol;
}

QByteArray generate(Protocol_GCode_Custom &protocol, const GCodeJobFixture &job,
                    const PROTOCOL_CUTSETTINGS &settings)
{
    QByteArray out;
    EXPECT_TRUE(protocol.GenerateJob(job.operations, job.bounds, settings, out));
    return out;
}

struct GoldenCase {
    const char *name;
    CUT_ORIGIN origin;
    const char *commentChars; // nullptr: comments suppressed
};

const GoldenCase kGoldenCases[] = {
    { "CurrentSemicolon", CUT_ORIGIN_CURRENT, ";" },
    { "UserParen", CUT_ORIGIN_USER, "()" },
    { "AbsoluteNoComments", CUT_ORIGIN_ABSOLUTE, nullptr },
};

class GCodeGoldenJobTest : public testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override { ENG.deviceUnits.SetUnits(UNITS_MM_MIN); }
    void TearDown() override { ENG.deviceUnits.SetUnits(UNITS_MM_SEC); }
};

// The golden files are the reviewed jobs; OSTRANE_UPDATE_GOLDEN=1 rewrites
// them from the current output.
TEST_P(GCodeGoldenJobTest, MatchesTheReviewedJob)
{
    const GoldenCase &c = GetParam();
    UserDeviceDef device;
    if (c.commentChars)
        device.Set(jobKey("CommentChars"), QString::fromLatin1(c.commentChars));
    else
        device.Set(jobKey("SuppressComments"), true);
    device.Set(jobKey("UserOriginX"), 100.0f);
    device.Set(jobKey("UserOriginY"), 50.0f);
    device.Set(jobKey("EnableUserFinish"), true);
    device.Set(jobKey("UserFinishX"), 1.0f);
    device.Set(jobKey("UserFinishY"), 2.0f);
    auto protocol = makeJobProtocol(device, "grbl");
    GCodeJobFixture job;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = c.origin;
    settings.origin = c.origin == CUT_ORIGIN_ABSOLUTE ? Point2(0, 0) : Point2(5, 5);
    QByteArray out = generate(*protocol, job, settings);
    // The first line names the build, which changes with every version.
    if (c.commentChars)
        out = out.mid(out.indexOf('\n') + 1);

    const QString golden
        = QDir(QStringLiteral(OSTRANE_TEST_SOURCE_DIR))
              .filePath(QStringLiteral("golden/job_%1.nc").arg(QString::fromLatin1(c.name)));
    if (qEnvironmentVariableIntValue("OSTRANE_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(golden).path());
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(out);
    }
    QFile file(golden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(out, file.readAll());
}

INSTANTIATE_TEST_SUITE_P(Grbl, GCodeGoldenJobTest, testing::ValuesIn(kGoldenCases),
                         [](const auto &info) { return std::string(info.param.name); });

class GCodeJobTest : public testing::Test {
protected:
    void SetUp() override { ENG.deviceUnits.SetUnits(UNITS_MM_MIN); }
    void TearDown() override { ENG.deviceUnits.SetUnits(UNITS_MM_SEC); }
};

// The header names the project's units from its unit-system code.
TEST_F(GCodeJobTest, TheHeaderNamesTheProjectsUnits)
{
    struct Case {
        UNITS units;
        const char *line;
    };
    const Case cases[] = {
        { UNITS_MM_SEC, ";Project Units: Metric" },  { UNITS_MM_MIN, ";Project Units: Metric" },
        { UNITS_IN_SEC, ";Project Units: Inch" },    { UNITS_IN_MIN, ";Project Units: Inch" },
        { UNITS_IN_MM_SEC, ";Project Units: Inch" }, { UNITS_IN_MM_MIN, ";Project Units: Inch" },
    };
    Project project;
    Project *const saved = ENG.project;
    ENG.project = &project;
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.units));
        project.cncSetup.projUnits = c.units;
        UserDeviceDef device;
        device.Set(jobKey("CommentChars"), QStringLiteral(";"));
        auto protocol = makeJobProtocol(device, "grbl");
        GCodeJobFixture job;
        const QList<QByteArray> lines
            = generate(*protocol, job, PROTOCOL_CUTSETTINGS()).split('\n');
        EXPECT_TRUE(lines.contains(QByteArray(c.line))) << lines.mid(0, 6).join('|').toStdString();
        ++ran;
    }
    ENG.project = saved;
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(GCodeJobTest, TheBuildersCutListWritesTheSameJob)
{
    UserDeviceDef device;
    auto protocol = makeJobProtocol(device, "grbl");
    GCodeJobFixture job;
    CutBuilder builder;
    for (const GCodeJobOperation &operation : job.operations) {
        auto info = std::make_shared<OP_INFO>();
        info->op = dynamic_cast<Cut_Cnc *>(operation.cut);
        for (const PathShape *path : operation.toolpaths) {
            auto *copy = new PathShape;
            copy->verts = path->verts;
            copy->prims = path->prims;
            info->paths.append(copy); // owned by the record
        }
        builder.opInfos.append(info);
    }
    PROTOCOL_CUTSETTINGS settings;
    QByteArray fromBuilder;
    ASSERT_TRUE(protocol->GenerateCuts(builder, settings, fromBuilder, false));
    QByteArray direct;
    ASSERT_TRUE(protocol->GenerateJob(job.operations, builder.GetOutputBounds(), settings, direct));
    EXPECT_EQ(fromBuilder, direct);
    EXPECT_TRUE(fromBuilder.contains("X30Y8")) << fromBuilder.constData();
}

TEST_F(GCodeJobTest, ToolChangesWithAProbeBecomeSplitPoints)
{
    UserDeviceDef device;
    device.Set(jobKey("OutputToolChange"), true);
    device.Set(jobKey("HasToolLengthProbe"), true);
    auto protocol = makeJobProtocol(device, "grbl");
    GCodeJobFixture job;
    PROTOCOL_CUTSETTINGS settings;
    const QByteArray out = generate(*protocol, job, settings);
    EXPECT_EQ(out.count("\n@T\n"), 2) << out.constData();
    QList<GCPause> pauses;
    const QList<QByteArray> pieces = Protocol_GCode_Base::SplitCutData(out, pauses);
    ASSERT_EQ(pauses.size(), 2);
    EXPECT_EQ(pauses[0].kind, 1);
    EXPECT_EQ(pieces.size(), 3);
    // Each piece after a probe restates the units before any move.
    EXPECT_TRUE(pieces[1].startsWith("G21")) << pieces[1].constData();

    // The same tool twice gives one tool change.
    job.cuts[1]->tool = job.cuts[0]->tool;
    EXPECT_EQ(generate(*protocol, job, settings).count("\n@T\n"), 1);
}

TEST_F(GCodeJobTest, AFlavourWithoutSplitJobsAsksFirst)
{
    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("Tool Probe Issue"), QStringLiteral("No"));
    UserDeviceDef device;
    device.Set(jobKey("OutputToolChange"), true);
    device.Set(jobKey("HasToolLengthProbe"), true);
    auto protocol = makeJobProtocol(device, "linuxcnc");
    GCodeJobFixture job;
    QByteArray out;
    EXPECT_FALSE(protocol->GenerateJob(job.operations, job.bounds, PROTOCOL_CUTSETTINGS(), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(responder.Shown().size(), 1);
}

TEST_F(GCodeJobTest, StartingFromAnOperationCutsItInFull)
{
    UserDeviceDef device;
    device.Set(jobKey("CommentChars"), QStringLiteral(";"));
    auto protocol = makeJobProtocol(device, "grbl");
    GCodeJobFixture job;
    PROTOCOL_CUTSETTINGS settings;
    settings.startFromEnabled = true;
    settings.startFromOperation = 1;
    const QByteArray out = generate(*protocol, job, settings);
    EXPECT_FALSE(out.contains("Outline")) << out.constData();
    EXPECT_TRUE(out.contains("Groove")) << out.constData();
    EXPECT_TRUE(out.contains("X30Y8")) << out.constData();
    EXPECT_TRUE(out.contains("G0 X20Y2Z5")) << out.constData();
    EXPECT_FALSE(out.contains("X15")) << out.constData();
}

TEST_F(GCodeJobTest, EventsDuringTheWalkWaitForTheJob)
{
    UserDeviceDef device;
    auto protocol = makeJobProtocol(device, "grbl");
    GCodeJobFixture job;
    // A clock that moves 150 ms at every look, so the walk refreshes after
    // each toolpath.
    auto now = std::make_shared<qint64>(0);
    Core_Clock::SetMonotonicSource([now] { return *now += 150; });
    int refreshes = 0;
    bool nestedResult = true;
    Protocol_GCode_Custom::SetRefreshHook([&] {
        ++refreshes;
        QByteArray nested;
        nestedResult
            = protocol->GenerateJob(job.operations, job.bounds, PROTOCOL_CUTSETTINGS(), nested);
        protocol->UpdateGCodeBlocks(QStringLiteral("end_cmd"), QStringLiteral("M30"));
    });
    QByteArray out;
    EXPECT_TRUE(protocol->GenerateJob(job.operations, job.bounds, PROTOCOL_CUTSETTINGS(), out));
    Protocol_GCode_Custom::SetRefreshHook(nullptr);
    Core_Clock::SetMonotonicSource(nullptr);
    EXPECT_GE(refreshes, 1);
    EXPECT_FALSE(nestedResult) << "a second generation is refused";
    EXPECT_FALSE(out.trimmed().endsWith("M30")) << "the edit waited for the job";
    EXPECT_EQ(protocol->userBlockManager->userBlocks.value(QStringLiteral("end_cmd")),
              QStringLiteral("M30"));
}

// --- LinuxCNC's interpreter ----------------------------------------------------

struct Rs274JobCase {
    const char *flavor;
    CUT_ORIGIN origin;
    bool inch;
};

const Rs274JobCase kRs274JobCases[] = {
    { "linuxcnc", CUT_ORIGIN_ABSOLUTE, false },
    { "linuxcnc", CUT_ORIGIN_CURRENT, true },
    { "generic", CUT_ORIGIN_CURRENT, false },
    { "generic", CUT_ORIGIN_ABSOLUTE, true },
};

class GCodeRs274JobTest : public OstraneTest::TempFolderTest,
                          public testing::WithParamInterface<Rs274JobCase> {
protected:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        TempFolderTest::TearDown();
    }

    QString runInterpreter(const QByteArray &program)
    {
        const QString file = writeFile("job.ngc", program);
        const QString tools = writeFile("tool.tbl", "T1 P1 D4 Z0 ;\nT2 P2 D5 Z0 ;\n");
        return OstraneTest::RunRs274(path(), file, tools);
    }
};

TEST_P(GCodeRs274JobTest, InterpreterMovesMatchTheCutList)
{
    const Rs274JobCase &c = GetParam();
    ENG.deviceUnits.SetUnits(c.inch ? UNITS_IN_MIN : UNITS_MM_MIN);
    UserDeviceDef device;
    device.Set(jobKey("CommentChars"), QStringLiteral("()"));
    device.Set(jobKey("OutputToolChange"), true);
    auto protocol = makeJobProtocol(device, c.flavor);
    // A start script, and a cut whose name tries to leave its comment.
    protocol->UpdateGCodeBlocks(QStringLiteral("start_user"), QStringLiteral("G4 P0.1"));
    // The defaults keep the tool change a comment; a machine with a changer
    // writes it.
    protocol->UpdateGCodeBlocks(QStringLiteral("tool_change"), QStringLiteral("T{tool} M6"));
    GCodeJobFixture job;
    job.cuts[0]->name = QStringLiteral("Outline)\nG0 X99 (");
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = c.origin;
    settings.origin = c.origin == CUT_ORIGIN_ABSOLUTE ? Point2(0, 0) : Point2(5, 5);
    const QByteArray program = generate(*protocol, job, settings);
    const QString output = runInterpreter(program);
    ASSERT_FALSE(output.isEmpty());

    // Within 0.001 mm, or half the last written digit of an inch job.
    const double tolerance = c.inch ? 0.00005 * 25.4 + 1e-6 : 0.001;
    // Expected positions: absolute jobs reach the vertices; relative jobs
    // start at the interpreter's origin, which is the job origin with Z at
    // the job's safe Z.
    const bool relative = c.origin == CUT_ORIGIN_CURRENT;
    const double z0 = relative ? protocol->jobSafeZ : 0.0;
    QList<JobPoint> want = job.Expected();
    int index = 0;
    for (const OstraneTest::Rs274Canon::Move &move : OstraneTest::ReadRs274Canon(output).moves) {
        if (move.arc)
            continue;
        // Skip moves the job adds around the cut list (return to start or
        // finish); every cut-list vertex must come in order.
        while (index < want.size()) {
            const JobPoint &p = want[index];
            const double wx = p.x - settings.origin.x;
            const double wy = p.y - settings.origin.y;
            const double wz = p.z - z0;
            if (std::fabs(move.x - wx) < tolerance && std::fabs(move.y - wy) < tolerance
                && std::fabs(move.z - wz) < tolerance) {
                SCOPED_TRACE(move.line.toStdString());
                EXPECT_EQ(move.feed, p.feed != 0);
                if (p.feed != 0) {
                    EXPECT_NEAR(move.feedMmPerMin, p.feed * 60, c.inch ? 0.254 : 0.01);
                }
                ++index;
                break;
            }
            // A vertex equal to the previous position is written as no move.
            if (index > 0 && want[index - 1].x == p.x && want[index - 1].y == p.y
                && want[index - 1].z == p.z) {
                ++index;
                continue;
            }
            break;
        }
    }
    EXPECT_EQ(index, want.size()) << output.toStdString() << "\n" << program.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("99.0000"))) << "a name added a move";
    EXPECT_TRUE(output.contains(QStringLiteral("DWELL(0.1000)"))) << output.toStdString();
    EXPECT_EQ(output.count(QStringLiteral("CHANGE_TOOL(")), 2) << output.toStdString();
}

std::string rs274JobCaseName(const testing::TestParamInfo<Rs274JobCase> &info)
{
    static const char *const origins[] = { "Current", "User", "Absolute" };
    return std::string(info.param.flavor) + origins[info.param.origin]
        + (info.param.inch ? "Inch" : "Metric");
}

INSTANTIATE_TEST_SUITE_P(Flavours, GCodeRs274JobTest, testing::ValuesIn(kRs274JobCases),
                         rs274JobCaseName);

} // namespace
