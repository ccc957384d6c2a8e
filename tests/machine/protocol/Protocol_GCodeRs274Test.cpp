// Jobs of the fixed-firmware writers run through LinuxCNC's stand-alone
// interpreter: it must accept them, in millimetres and inches, absolute and
// relative, and its canonical moves must reach the cut list's vertices in
// order; a relative job ends back where it started.
#include "machine/protocol/Protocol_GRBL.h"
#include "machine/protocol/Protocol_Marlin.h"

#include "FixedJobKit.h"
#include "Rs274Runner.h"
#include "TestSupport.h"

namespace {

using OstraneTest::FixedJob;

struct FixedRs274Case {
    const char *name;
    Protocol *(*factory)();
    CUT_ORIGIN origin;
    bool inch;
    bool checksZ; // the Marlin family's moves carry no Z
};

const FixedRs274Case kFixedRs274Cases[] = {
    { "GrblAbsoluteMetric", &Protocol_GRBL::CreateGRBL, CUT_ORIGIN_ABSOLUTE, false, true },
    { "GrblRelativeMetric", &Protocol_GRBL::CreateGRBL, CUT_ORIGIN_CURRENT, false, true },
    { "GrblAbsoluteInch", &Protocol_GRBL::CreateGRBL, CUT_ORIGIN_ABSOLUTE, true, true },
    { "GrblRelativeInch", &Protocol_GRBL::CreateGRBL, CUT_ORIGIN_CURRENT, true, true },
    { "GrblM3RelativeMetric", &Protocol_GRBL_M3::CreateGRBL_M3, CUT_ORIGIN_CURRENT, false, true },
    { "LinuxCncAbsoluteMetric", &Protocol_LinuxCNC::CreateLinuxCNC, CUT_ORIGIN_ABSOLUTE, false,
      false },
    { "LinuxCncRelativeMetric", &Protocol_LinuxCNC::CreateLinuxCNC, CUT_ORIGIN_CURRENT, false,
      false },
    { "LinuxCncAbsoluteInch", &Protocol_LinuxCNC::CreateLinuxCNC, CUT_ORIGIN_ABSOLUTE, true,
      false },
    { "LinuxCncRelativeInch", &Protocol_LinuxCNC::CreateLinuxCNC, CUT_ORIGIN_CURRENT, true, false },
};

class FixedRs274Test : public OstraneTest::TempFolderTest,
                       public testing::WithParamInterface<FixedRs274Case> {
protected:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        TempFolderTest::TearDown();
    }
};

TEST_P(FixedRs274Test, InterpreterMovesMatchTheCutList)
{
    const FixedRs274Case &c = GetParam();
    ENG.deviceUnits.SetUnits(c.inch ? UNITS_IN_MIN : UNITS_MM_MIN);
    UserDeviceDef device;
    std::unique_ptr<Protocol_GCode> protocol(static_cast<Protocol_GCode *>(c.factory()));
    protocol->SetDevicePointer(&device);
    protocol->CacheSettings();
    FixedJob job;
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = c.origin;
    settings.origin = c.origin == CUT_ORIGIN_ABSOLUTE ? Point2(0, 0) : Point2(5, 5);
    QByteArray program = job.Generate(*protocol, settings);
    ASSERT_FALSE(program.isEmpty());
    // The interpreter refuses controller settings lines and wants a program end.
    QByteArray accepted;
    for (const QByteArray &line : program.split('\n'))
        if (!line.startsWith('$'))
            accepted += line + '\n';
    if (!protocol->EndsWithM2())
        accepted += "M2\n";
    const QString file = writeFile("job.ngc", accepted);
    const QString tools = writeFile("tool.tbl", "T1 P1 D1 Z0 ;\n");
    const QString output = OstraneTest::RunRs274(path(), file, tools);
    ASSERT_FALSE(output.isEmpty()) << accepted.toStdString();

    const double tolerance = c.inch ? 0.00005 * 25.4 + 1e-6 : 0.001;
    const QList<OstraneTest::JobPoint> want = job.Expected();
    double lastX = 0;
    double lastY = 0;
    int index = 0;
    for (const OstraneTest::Rs274Canon::Move &move : OstraneTest::ReadRs274Canon(output).moves) {
        if (move.arc)
            continue;
        const double x = move.x;
        const double y = move.y;
        const double z = move.z;
        lastX = x;
        lastY = y;
        while (index < want.size()) {
            const OstraneTest::JobPoint &p = want[index];
            const bool hit = std::fabs(x - (p.x - settings.origin.x)) < tolerance
                && std::fabs(y - (p.y - settings.origin.y)) < tolerance
                && (!c.checksZ || std::fabs(z - p.z) < tolerance);
            if (hit) {
                SCOPED_TRACE(move.line.toStdString());
                EXPECT_EQ(move.feed, p.feed != 0);
                if (p.feed != 0) {
                    EXPECT_NEAR(move.feedMmPerMin, p.feed * 60, c.inch ? 0.05 * 25.4 : 0.05);
                }
                ++index;
                break;
            }
            // A vertex at the previous place (in the compared axes) is no move.
            if (index > 0 && want[index - 1].x == p.x && want[index - 1].y == p.y
                && (!c.checksZ || want[index - 1].z == p.z)) {
                ++index;
                continue;
            }
            break;
        }
    }
    EXPECT_EQ(index, want.size()) << output.toStdString() << "\n" << accepted.toStdString();
    if (c.origin == CUT_ORIGIN_CURRENT) {
        // Minus the sum of the written steps brings the head home.
        EXPECT_NEAR(lastX, 0, tolerance) << output.toStdString();
        EXPECT_NEAR(lastY, 0, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FixedRs274Test, testing::ValuesIn(kFixedRs274Cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
