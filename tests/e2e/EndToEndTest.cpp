// A user's job from file to program: the kept sample projects are opened by
// the project reader, their operations generated, the job written for three
// controller flavours and read back by LinuxCNC's interpreter, whose moves
// must stay on the stock and reach the depths the operations set.
#include "EndToEndKit.h"

#include "GrblRig.h"
#include "HighlightChecks.h"
#include "ToolSetterKit.h"
#include "WireLines.h"

#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"

#include "operations/Cut_Drill.h"
#include "operations/Cut_Pocket.h"
#include "operations/Cut_Profile.h"
#include "operations/Cut_VCarve.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>

#include <algorithm>

namespace {

using namespace EndToEnd;

struct Sample {
    const char *name;
    void (*build)(class EndToEndTest &);
};

class EndToEndTest : public ToolpathFixture {
public:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        Globs::Tool()->state()->Reset();
        ToolpathFixture::TearDown();
    }

    // --- Building the samples (only when they are rewritten) -------------

    void stock(float width, float height, float thickness, int units = UNITS_MM_MIN)
    {
        CNCProjectSetup s;
        s.stockWidth = width;
        s.stockHeight = height;
        s.maxDepth = thickness;
        s.projUnits = units;
        s.safeZ = 10.0f;
        s.retractZ = 3.0f;
        s.useRetractZ = true;
        s.zZero = 0;
        s.projectOrigin = 0;
        project->SetCNCProjectSetup(s);
    }

    template<class K>
    K *op(const QList<Shape *> &shapes, const char *name, int tool, float diameter, float depth,
          float pass)
    {
        auto *k = addOp<K>(shapes);
        k->name = QString::fromLatin1(name);
        k->tool.index = tool;
        k->tool.name = QStringLiteral("T%1 %2 mm").arg(tool).arg(double(diameter));
        k->tool.diameterMm = diameter;
        k->finalDepth = depth;
        k->passDepth = pass;
        k->feedRate = 20.0f;
        k->plungeRate = 5.0f;
        return k;
    }

    TextShape *text(const QString &string, float x, float y, float height)
    {
        auto *t = new TextShape;
        t->font = CZFont::FromFamily(QStringLiteral("DejaVu Serif"));
        t->height = height;
        t->SetString(string);
        add(t);
        // Placed by its outline's lower left corner, wherever the font puts
        // the baseline.
        const Rect2 box = *t->GetBounds();
        t->SetXForm(Matrix2(Point2(x - box.x, y - box.y)) * t->XForm);
        return t;
    }

    // Saved, opened and saved again: the reader derives some values (a
    // V-bit's length from its angle), and the kept file is the settled one.
    void save(const char *name)
    {
        QString error;
        ASSERT_TRUE(project->SaveToFile(SamplePath(name), &error)) << error.toStdString();
        ASSERT_TRUE(open(SamplePath(name), &error)) << error.toStdString();
        ASSERT_TRUE(project->SaveToFile(SamplePath(name), &error)) << error.toStdString();
    }

    // --- The path of a job ----------------------------------------------

    // Opens a kept file as a user would; false, with the reader's messages,
    // when it does not open cleanly.
    bool open(const QString &path, QString *message)
    {
        g_LoadingErrors.clear();
        QString error;
        const bool opened = project->OpenFile(path, &error);
        *message = error;
        if (!g_LoadingErrors.isEmpty())
            *message += g_LoadingErrors.join(QLatin1Char('\n'));
        return opened && g_LoadingErrors.isEmpty();
    }

    void generateProject()
    {
        builder = std::make_unique<CutBuilder>();
        Point2 start(0.0f, 0.0f);
        builder->Generate(ENG.operations.get(), start, project->cncSetup, {});
    }

    // The job for a flavour, or empty when generation left a problem: a
    // job is never written over a warning or an error.
    QByteArray job(const char *flavor)
    {
        for (const auto &record : builder->opInfos) {
            if (!record->op->errors.isEmpty() || !record->op->warnings.isEmpty())
                return {};
        }
        if (builder->aborted)
            return {};
        ENG.deviceUnits.SetUnits(UNITS(project->cncSetup.projUnits));
        return WriteJob(*builder, flavor);
    }

    QString problems() const
    {
        QStringList all;
        for (const auto &record : builder->opInfos) {
            all += record->op->errors;
            all += record->op->warnings;
        }
        return all.join(QLatin1Char('|'));
    }

    Canon interpret(const QByteArray &program)
    {
        const QString file = writeFile("job.ngc", program);
        QString tools;
        for (int t = 1; t <= 9; ++t)
            tools += QStringLiteral("T%1 P%1 D3 Z0 ;\n").arg(t);
        return ReadRs274Canon(
            OstraneTest::RunRs274(path(), file, writeFile("tool.tbl", tools.toUtf8())));
    }
};

// The samples, each built by the project's own writer (OSTRANE_UPDATE_GOLDEN=1
// rewrites them) and then kept.
const Sample kSamples[] = {
    { "sign",
      [](EndToEndTest &t) {
          t.stock(200, 80, 12);
          PathShape *border = t.add(Rect(10, 10, 180, 60));
          t.op<Cut_Profile>({ border }, "Border", 1, 6.0f, 12.0f, 3.0f)->whichSide
              = CutSide_Outside;
          auto *outline = t.op<Cut_Profile>({ t.text(QStringLiteral("OSTRANE"), 25, 30, 20) },
                                            "Letters", 2, 1.5f, 1.0f, 0.5f);
          outline->whichSide = CutSide_On;
          t.save("sign");
      } },
    { "profile-tabs",
      [](EndToEndTest &t) {
          t.stock(100, 80, 9);
          PathShape *part = t.add(Rect(20, 20, 60, 40));
          part->SetTabs({ Point2(50, 20), Point2(80, 40), Point2(50, 60), Point2(20, 40) }, true);
          part->SetTabsClean();
          auto *cut = t.op<Cut_Profile>({ part }, "Part", 1, 6.0f, 9.0f, 3.0f);
          cut->whichSide = CutSide_Outside;
          cut->Tabs.enabled = true;
          cut->Tabs.size = 5.0f;
          cut->Tabs.thickness = 2.0f;
          t.save("profile-tabs");
      } },
    { "pocket-island",
      [](EndToEndTest &t) {
          t.stock(120, 100, 15);
          PathShape *outer = t.add(Rect(20, 20, 80, 60));
          Shape *island = t.addCircle(60, 50, 10);
          auto *pocket = t.op<Cut_Pocket>({ outer, island }, "Pocket", 1, 6.0f, 5.0f, 2.5f);
          pocket->stepOver = 2.4f;
          t.save("pocket-island");
      } },
    { "vcarve",
      [](EndToEndTest &t) {
          t.stock(160, 80, 12);
          auto *carve = t.op<Cut_VCarve>({ t.text(QStringLiteral("Oak"), 20, 25, 35) }, "Carve", 4,
                                         12.0f, 2.0f, 1.0f);
          carve->tool.type = cncToolDef::VBit;
          carve->tool.includedAngleDegrees = 60.0f;
          carve->useMaxDepth = true;
          carve->maxDepth = 2.0f;
          t.save("vcarve");
      } },
    { "drill-pattern",
      [](EndToEndTest &t) {
          t.stock(120, 90, 18);
          QList<Shape *> holes;
          for (int row = 0; row < 3; ++row)
              for (int col = 0; col < 4; ++col)
                  holes.append(t.addCircle(20 + 25 * col, 20 + 25 * row, 2.5f));
          auto *drill = t.op<Cut_Drill>(holes, "Holes", 3, 5.0f, 8.0f, 2.0f);
          drill->drillEntryType = 1; // peck
          drill->tool.type = cncToolDef::Drill;
          drill->tool.includedAngleDegrees = 118.0f;
          t.save("drill-pattern");
      } },
    { "two-tools",
      [](EndToEndTest &t) {
          t.stock(150, 100, 12);
          PathShape *outer = t.add(Rect(20, 20, 110, 60));
          PathShape *slot = t.add(Rect(40, 40, 70, 20));
          t.op<Cut_Profile>({ slot }, "Slot", 2, 3.0f, 4.0f, 2.0f)->whichSide = CutSide_Inside;
          t.op<Cut_Profile>({ outer }, "Outline", 1, 6.0f, 12.0f, 4.0f)->whichSide
              = CutSide_Outside;
          t.save("two-tools");
      } },
    { "page-depth",
      [](EndToEndTest &t) {
          t.stock(100, 100, 18);
          // The second page is a thinner sheet: a cut through the stock
          // follows it.
          const int second = t.project->AddPage();
          Project::PageSettings thin = t.project->GetBaseSettings();
          thin.thickness = 6.0f;
          t.project->SetPageOverrides(second, thin);
          t.project->SetCurrentPage(second);
          PathShape *part = t.add(Rect(25, 25, 50, 50));
          auto *cut = t.op<Cut_Profile>({ part }, "Through", 1, 6.0f, 18.0f, 3.0f);
          cut->whichSide = CutSide_Outside;
          cut->finalDepth_pcnt = 100.0f;
          t.project->ApplyActivePageSettings();
          t.save("page-depth");
      } },
    { "inches",
      [](EndToEndTest &t) {
          t.stock(152.4f, 101.6f, 12.7f, UNITS_IN_MIN);
          PathShape *part = t.add(Rect(25.4f, 25.4f, 101.6f, 50.8f));
          t.op<Cut_Profile>({ part }, "Part", 1, 6.35f, 6.35f, 3.175f)->whichSide = CutSide_Outside;
          t.save("inches");
      } },
};

TEST_F(EndToEndTest, SamplesAreKeptAsTheWriterWritesThem)
{
    if (qEnvironmentVariableIntValue("OSTRANE_UPDATE_GOLDEN") != 1)
        GTEST_SKIP() << "OSTRANE_UPDATE_GOLDEN=1 rewrites the kept samples";
    for (const Sample &s : kSamples) {
        SCOPED_TRACE(s.name);
        project = std::make_unique<Project>();
        ENG.project = project.get();
        ENG.operations->Reset();
        s.build(*this);
    }
}

class EndToEndSampleTest : public EndToEndTest, public testing::WithParamInterface<Sample> { };

TEST_P(EndToEndSampleTest, OpensGeneratesAndReadsInTheInterpreter)
{
    const Sample &s = GetParam();
    QString message;
    ASSERT_TRUE(open(SamplePath(s.name), &message)) << message.toStdString();
    ASSERT_FALSE(ENG.operations->GetOperations().isEmpty());

    // Saving the opened project again gives the kept file.
    QFile kept(SamplePath(s.name));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QString resaved = path(QStringLiteral("resaved.rane"));
    ASSERT_TRUE(project->SaveToFile(resaved));
    QFile again(resaved);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const QList<QByteArray> keptLines = kept.readAll().split('\n');
    const QList<QByteArray> savedLines = again.readAll().split('\n');
    for (int i = 0; i < std::max(keptLines.size(), savedLines.size()); ++i) {
        if (keptLines.value(i) != savedLines.value(i)) {
            ADD_FAILURE() << "the resaved file differs at line " << i + 1 << ":\n"
                          << keptLines.value(i).left(300).toStdString() << "\n"
                          << savedLines.value(i).left(300).toStdString();
            break;
        }
    }

    generateProject();
    ASSERT_FALSE(builder->aborted) << problems().toStdString();
    ASSERT_TRUE(problems().isEmpty()) << problems().toStdString();
    EXPECT_EQ(builder->computedCount, int(ENG.operations->GetOperations().size()));

    // What the operations ask: per run of one tool, the depth to reach.
    struct Run {
        int tool;
        float depth;
    };
    QList<Run> runs;
    for (CutSetting *setting : ENG.operations->GetOperations()) {
        auto *cnc = dynamic_cast<Cut_Cnc *>(setting);
        ASSERT_TRUE(cnc);
        // A V-carve goes as deep as its shapes are wide, down to its limit.
        const auto *carve = dynamic_cast<Cut_VCarve *>(cnc);
        const float depth = carve && carve->useMaxDepth ? carve->maxDepth : cnc->finalDepth;
        if (!runs.isEmpty() && runs.last().tool == cnc->tool.index)
            runs.last().depth = std::max(runs.last().depth, depth);
        else
            runs.append({ cnc->tool.index, depth });
    }
    const CNCProjectSetup &setup = project->cncSetup;

    QByteArray first;
    QStringList programs;
    for (const char *flavor : { "grbl", "linuxcnc", "generic" }) {
        SCOPED_TRACE(flavor);
        const QByteArray program = job(flavor);
        ASSERT_FALSE(program.isEmpty());
        if (first.isEmpty())
            first = program;
        programs.append(QString::fromUtf8(program));
        const Canon canon = interpret(program);
        ASSERT_FALSE(canon.moves.isEmpty()) << program.toStdString();

        QList<int> wantTools;
        for (const Run &r : runs)
            wantTools.append(r.tool);
        EXPECT_EQ(canon.toolChanges, wantTools) << canon.text.toStdString();

        const double tolerance = setup.projUnits >= UNITS_IN_SEC ? 0.00005 * 25.4 + 0.01 : 0.01;
        QMap<int, double> deepest;
        for (const Canon::Move &m : canon.moves) {
            EXPECT_GE(m.x, -tolerance);
            EXPECT_LE(m.x, setup.stockWidth + tolerance);
            EXPECT_GE(m.y, -tolerance);
            EXPECT_LE(m.y, setup.stockHeight + tolerance);
            EXPECT_GE(m.z, -setup.maxDepth - tolerance);
            if (m.feed)
                deepest[m.tool] = std::min(deepest.value(m.tool, 0.0), m.z);
        }
        for (const Run &r : runs)
            EXPECT_NEAR(deepest.value(r.tool, 0.0), -r.depth, tolerance) << "tool " << r.tool;
    }
    // The console and the preview's G-code list show the jobs coloured.
    OstraneTest::ExpectHighlightRoundTrip(programs);

    // Generating again computes nothing and writes the same program.
    generateProject();
    EXPECT_EQ(builder->computedCount, 0);
    EXPECT_EQ(job("grbl"), first);
}

INSTANTIATE_TEST_SUITE_P(Samples, EndToEndSampleTest, testing::ValuesIn(kSamples),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The grbl job reaches a controller on a serial line whole: every line in
// order, nothing but blank lines and comments left out, the controller's
// buffer never overrun.
TEST_F(EndToEndTest, GrblJobStreamsWholeToTheController)
{
    QString message;
    ASSERT_TRUE(open(SamplePath("two-tools"), &message)) << message.toStdString();
    generateProject();
    ASSERT_TRUE(problems().isEmpty()) << problems().toStdString();
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    QByteArray program = WriteJob(*builder, "grbl", ";");
    ASSERT_FALSE(program.isEmpty());
    const QList<QByteArray> expected = OstraneTest::WireLines(program);

    OstraneTest::GrblRig rig(OstraneTest::FakeGrbl::Link::Pty, path());
    ASSERT_TRUE(rig.Start());
    rig.fake.Arm();
    ASSERT_EQ(rig.protocol->SendCutData(program, false, Protocol::JobData), 0);
    ASSERT_TRUE(
        rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= expected.size(); }, 120000));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.fake.armedLines(), expected);
    EXPECT_EQ(rig.fake.overflows(), 0);
    EXPECT_LE(rig.fake.maxLevel(), 127);
    EXPECT_TRUE(rig.protocol->commandOk.load());
}

// The tool changes of a job carry tool length probe points ("@T"). At each
// the stream stops, waits until the machine rests, measures the new tool on
// the setter and sets its offset, waits for rest again and goes on: the job
// still reaches the controller whole, the probe cycles and offsets between
// its pieces.
TEST_F(EndToEndTest, ToolProbePointsPauseMeasureAndResumeAStreamedJob)
{
    QString message;
    ASSERT_TRUE(open(SamplePath("two-tools"), &message)) << message.toStdString();
    generateProject();
    ASSERT_TRUE(problems().isEmpty()) << problems().toStdString();
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    QByteArray program = GenerateJob(*builder, "grbl", JobToolChange::Probed, ";");
    // What must reach the wire of each piece between the probe points.
    QList<QList<QByteArray>> pieces(1);
    for (const QByteArray &line : program.split('\n')) {
        if (line.trimmed() == "@T")
            pieces.append(QList<QByteArray>());
        else
            pieces.last() += OstraneTest::WireLines(line);
    }
    ASSERT_EQ(pieces.size(), 3) << "a probe point after each of the two tool changes";

    OstraneTest::GrblRig rig(OstraneTest::FakeGrbl::Link::Pty, path());
    ASSERT_TRUE(rig.Start());
    OstraneTest::InstallToolSetter(rig);
    ToolState *state = Globs::Tool()->state();
    state->resetProbe(nullptr);
    // The slot's tool goes first and becomes the reference (touching at
    // -31.5); the outline's tool is 2.5 shorter. Each cycle reports a fast
    // then a precise touch.
    rig.fake.setScript(OstraneTest::ToolSetterReports({ -31.2f, -31.5f, -28.8f, -29.0f }));
    constexpr int kMovingReports = 3;
    rig.fake.MoveAfterEachLine(kMovingReports);
    rig.fake.Arm();
    ASSERT_EQ(rig.protocol->SendCutData(program, false, Protocol::JobData), 0);
    const qsizetype total = pieces[0].size() + pieces[1].size() + pieces[2].size();
    ASSERT_TRUE(rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= total; }, 120000));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_TRUE(rig.protocol->commandOk.load());
    EXPECT_TRUE(rig.messages.texts(2).isEmpty()) << rig.messages.texts(2).join('|').toStdString();

    const QList<QByteArray> cycle = OstraneTest::WireLines(rig.protocol->TLOMoveData());
    ASSERT_FALSE(cycle.isEmpty());
    const QList<QByteArray> lines = rig.fake.armedLines();
    const QList<QByteArray> firstOffset = OstraneTest::WireLines(rig.protocol->GetTLOCommand(0));
    const QList<QByteArray> secondOffset
        = OstraneTest::WireLines(rig.protocol->GetTLOCommand(2.5f));
    EXPECT_EQ(firstOffset.constLast(), "G43.1 Z0");
    EXPECT_EQ(secondOffset.constLast(), "G43.1 Z2.5");
    const QList<QByteArray> expected
        = pieces[0] + cycle + firstOffset + pieces[1] + cycle + secondOffset + pieces[2];
    EXPECT_EQ(lines, expected) << lines.join('|').toStdString();
    EXPECT_EQ(rig.fake.overflows(), 0);
    EXPECT_LE(rig.fake.maxLevel(), 127);
    EXPECT_NEAR(state->getTLO(), 2.5f, 1e-4f);

    // The stream held at each step: the machine, still moving after its
    // last line, answered Run to the status queries until it came to rest,
    // and only then did the next line go out.
    const QList<qint64> taken = rig.fake.armedArrivals();
    ASSERT_EQ(taken.size(), lines.size());
    const QByteArray realtime = rig.fake.realtimeBytes();
    const QList<qint64> realtimeAt = rig.fake.realtimeArrivals();
    auto queriesBefore = [&](qsizetype line) {
        int n = 0;
        for (qsizetype i = 0; i < realtime.size() && i < realtimeAt.size(); ++i)
            n += realtime[i] == '?' && realtimeAt[i] > taken[line - 1]
                && realtimeAt[i] < taken[line];
        return n;
    };
    // Before each probe cycle, before each offset and before the next piece.
    const QList<QByteArray> *offsets[] = { &firstOffset, &secondOffset };
    QList<qsizetype> holds;
    qsizetype at = pieces[0].size();
    for (int point = 0; point < 2; ++point) {
        const qsizetype offset = at + cycle.size();
        const qsizetype next = offset + offsets[point]->size();
        holds << at << offset << next;
        at = next + pieces[point + 1].size();
    }
    for (qsizetype line : std::as_const(holds)) {
        SCOPED_TRACE(lines.value(line).toStdString());
        EXPECT_GE(queriesBefore(line), kMovingReports + 1);
    }
    // Within a piece the stream does not wait for the machine.
    EXPECT_EQ(queriesBefore(1), 0);
}

// A damaged file opens with a clear message or not at all, and never
// becomes a program.
TEST_F(EndToEndTest, DamagedFilesNeverBecomeAProgram)
{
    QFile kept(SamplePath("two-tools"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    QList<QByteArray> damaged;
    for (int i = 1; i <= 10; ++i)
        damaged.append(bytes.left(bytes.size() * i / 11));
    // One number in the operations replaced by "nan".
    QByteArray nan = bytes;
    const int at = int(nan.indexOf("<finalDepth Value=\""));
    ASSERT_GE(at, 0);
    const int from = at + int(qstrlen("<finalDepth Value=\""));
    nan.replace(from, nan.indexOf('"', from) - from, "nan");
    damaged.append(nan);

    int checked = 0;
    for (const QByteArray &d : damaged) {
        SCOPED_TRACE(checked);
        const QString file = writeFile("damaged.rane", d);
        QString message;
        const bool opened = open(file, &message);
        if (!opened) {
            EXPECT_FALSE(message.trimmed().isEmpty()) << "a failure without a message";
        } else {
            generateProject();
            EXPECT_TRUE(job("grbl").isEmpty() || d == bytes) << "a damaged file became a program";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 11);
}

} // namespace
