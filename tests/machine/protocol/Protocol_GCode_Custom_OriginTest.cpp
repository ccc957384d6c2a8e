#include "machine/protocol/Protocol_GCode_Custom.h"

#include "core/ToolState.h"
#include "machine/protocol/ProtocolCutSettings.h"

#include "MachineCommandFixture.h"
#include "MessageResponder.h"
#include "TestSupport.h"

#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <string>

namespace {

using OstraneTest::MachineCommandTest;

QLatin1StringView originTestKey(const char *key) { return QLatin1StringView(key); }

TEST_F(MachineCommandTest, ZeroingWritesTheAxisBlock)
{
    Make("grbl");
    struct Zero {
        int axis;
        bool swap;
        QByteArray text;
    };
    const Zero zeros[] = {
        { -1, false, "G10 L20 P1 X0Y0Z0\n" }, { 0, false, "G10 L20 P1 X0\n" },
        { 0, true, "G10 L20 P1 Y0\n" }, // the output swaps X and Y
        { 1, true, "G10 L20 P1 X0\n" },       { 2, true, "G10 L20 P1 Z0\n" },
    };
    int checked = 0;
    for (const Zero &z : zeros) {
        SCOPED_TRACE(testing::Message() << z.axis << (z.swap ? " swapped" : ""));
        protocol->SetOutputTransform(z.swap, false);
        ASSERT_TRUE(protocol->ZeroAxis(z.axis));
        EXPECT_EQ(LastSent(), z.text);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(zeros)));
    ASSERT_TRUE(protocol->ZeroAllAxes());
    EXPECT_EQ(LastSent(), "G10 L20 P1 X0Y0Z0\n");
    const int before = int(Sent().size());
    EXPECT_FALSE(protocol->ZeroAxis(3));
    EXPECT_FALSE(protocol->ZeroAxis(-2));
    EXPECT_EQ(Sent().size(), before);

    Make("marlin");
    ASSERT_TRUE(protocol->ZeroAxis(2));
    EXPECT_EQ(LastSent(), "G54\nG92 Z0\n");
}

TEST_F(MachineCommandTest, WhichFlavoursCanZero)
{
    struct Row {
        const char *flavor;
        bool can;
    };
    const Row rows[] = { { "grbl", true },      { "grbl_m3", true },    { "grblhal", true },
                         { "fluidnc", true },   { "gerbil_stm", true }, { "marlin", true },
                         { "rrf", true },       { "rrf_http", true },   { "smoothie", false },
                         { "linuxcnc", false }, { "masso", false } };
    int checked = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.flavor);
        Make(row.flavor);
        for (int axis : { -1, 0, 1, 2 })
            EXPECT_EQ(protocol->CanZeroAxis(axis), row.can) << axis;
        EXPECT_FALSE(protocol->CanZeroAxis(3));
        EXPECT_FALSE(protocol->CanZeroAxis(-2));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(rows)));
}

TEST_F(MachineCommandTest, WorkpieceZeroOverridePrintsPlainNumbers)
{
    Make("grbl");
    protocol->SetOutputTransform(true, false); // no effect on this command
    struct Override {
        int axis;
        float value;
        QByteArray text;
    };
    const Override overrides[] = {
        { 2, 1.5f, "G10 L2 P0 Z1.5\n" },
        { 0, 0.00001f, "G10 L2 P0 X0.00001\n" }, // "%g" would write 1e-05
        { 1, -123456.5f, "G10 L2 P0 Y-123456.5\n" }, // "%g" would write -123456
    };
    int checked = 0;
    for (const Override &o : overrides) {
        SCOPED_TRACE(o.text.toStdString());
        ASSERT_TRUE(protocol->OverrideWorkpieceZero(o.axis, o.value));
        EXPECT_EQ(LastSent(), o.text);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(overrides)));
    EXPECT_FALSE(protocol->OverrideWorkpieceZero(3, 1));
}

TEST_F(MachineCommandTest, UserOriginFromEitherFrame)
{
    Make("grbl");
    ToolState *state = Globs::Tool()->state();
    state->updatePosition(ToolPosition(100, 50, -3, 0), OriginMachine, nullptr);
    state->updatePosition(ToolPosition(10, 5, 1, 0), OriginWorkpiece, nullptr);
    ASSERT_TRUE(protocol->SetOriginToCurrentPosition(OriginWorkpiece));
    Point2 origin;
    ASSERT_TRUE(protocol->GetOrigin(origin));
    EXPECT_EQ(origin, Point2(10, 5));
    ASSERT_TRUE(protocol->SetOriginToCurrentPosition(OriginMachine));
    protocol->GetOrigin(origin);
    EXPECT_EQ(origin, Point2(100, 50));
    const QJsonObject stored = device->GetJsonObject();
    EXPECT_EQ(stored.value(originTestKey("UserOriginX")).toDouble(), 100);
    EXPECT_EQ(stored.value(originTestKey("UserOriginY")).toDouble(), 50);
    EXPECT_FALSE(protocol->SetOriginToCurrentPosition(OriginRelative));
    ASSERT_TRUE(protocol->SetOriginToAbsoluteZero());
    protocol->GetOrigin(origin);
    EXPECT_EQ(origin, Point2(0, 0));
    EXPECT_EQ(device->GetJsonObject().value(originTestKey("UserOriginX")).toDouble(), 0);
}

TEST_F(MachineCommandTest, FinishOutsideTheWorkAreaAsksFirst)
{
    OstraneTest::MessageResponder responder;
    Make("grbl");
    ToolState *state = Globs::Tool()->state();
    state->updatePosition(ToolPosition(20, 30, 0, 0), OriginMachine, nullptr);
    ASSERT_TRUE(protocol->SetFinishToCurrentPosition()) << "inside: no question";
    EXPECT_TRUE(responder.Shown().isEmpty());

    const QString title = QStringLiteral("Coordinate out of bounds");
    state->updatePosition(ToolPosition(-1, 5, 0, 0), OriginMachine, nullptr);
    responder.Answer(title, QStringLiteral("No"));
    EXPECT_FALSE(protocol->SetFinishToCurrentPosition());
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().text,
              "The current position (-1 x, 5 y) is outside the workspace.  Are you sure?");
    EXPECT_EQ(protocol->userFinish, Point2(20, 30)) << "No keeps the old finish";
    EXPECT_EQ(device->GetJsonObject().value(originTestKey("UserFinishX")).toDouble(), 20);

    responder.Answer(title, QStringLiteral("Yes"));
    ASSERT_TRUE(protocol->SetFinishToCurrentPosition());
    EXPECT_EQ(protocol->userFinish, Point2(-1, 5));
    EXPECT_TRUE(protocol->userFinishEnabled);
    const QJsonObject stored = device->GetJsonObject();
    EXPECT_TRUE(stored.value(originTestKey("EnableUserFinish")).toBool());
    EXPECT_EQ(stored.value(originTestKey("UserFinishX")).toDouble(), -1);
    EXPECT_TRUE(responder.Unexpected().isEmpty());
}

TEST_F(MachineCommandTest, RotarySettingsKeepTheirDefaults)
{
    Make("grbl");
    bool enabled = true;
    int axis = 0;
    float steps = 0;
    float diameter = 0;
    ASSERT_TRUE(protocol->GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 1);
    EXPECT_EQ(steps, 360);
    EXPECT_EQ(diameter, 50);
    ASSERT_TRUE(protocol->EnableRotaryMode(true, 2, 400, 80));
    ASSERT_TRUE(protocol->SetRotaryEnabled(false));
    ASSERT_TRUE(protocol->GetRotarySettings(enabled, axis, steps, diameter));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(axis, 2);
    EXPECT_EQ(steps, 400);
    EXPECT_EQ(diameter, 80);

    Protocol_GCode_Custom deviceless(GCodeFlavor_Grbl);
    EXPECT_FALSE(deviceless.GetRotaryEnabled(enabled));
    EXPECT_FALSE(deviceless.SetRotaryEnabled(true));
}

TEST_F(MachineCommandTest, OriginCornerFromTheHomingDirections)
{
    Make("grbl");
    struct Corner {
        bool x, y;
        int code;
    };
    const Corner corners[]
        = { { true, true, 0 }, { true, false, 2 }, { false, true, 1 }, { false, false, 3 } };
    for (const Corner &c : corners) {
        device->XYOrigin = -1;
        protocol->UpdateOriginPoint(c.x, c.y);
        EXPECT_EQ(device->XYOrigin, c.code) << c.x << c.y;
    }
    EXPECT_TRUE(device->GetJsonObject().value(originTestKey("DeviceOriginDetected")).toBool());
}

TEST_F(MachineCommandTest, OnConnectBlockGoesThroughTheConsole)
{
    Make("grbl");
    protocol->OnConnected();
    EXPECT_TRUE(Sent().isEmpty()) << "the default block is empty";
    protocol->UpdateGCodeBlocks(QStringLiteral("on_connect"), QStringLiteral("!G21"));
    protocol->OnConnected();
    EXPECT_EQ(LastSent(), "G21");
    EXPECT_EQ(thread->sentRealtime(), "!") << "the real-time byte goes out at once";
}

// --- Frame trace ------------------------------------------------------------------------

struct FrameMove {
    bool cut;
    std::optional<double> x, y;
};

QList<FrameMove> frameMoves(const QByteArray &text)
{
    static const QRegularExpression move(
        QStringLiteral(R"(^(G[01]) (?:X(-?[\d.]+))?(?:Y(-?[\d.]+))?)"),
        QRegularExpression::MultilineOption);
    QList<FrameMove> moves;
    for (auto it = move.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2).isEmpty() && m.captured(3).isEmpty())
            continue;
        FrameMove f { m.captured(1) == "G1", {}, {} };
        if (!m.captured(2).isEmpty())
            f.x = m.captured(2).toDouble();
        if (!m.captured(3).isEmpty())
            f.y = m.captured(3).toDouble();
        moves.append(f);
    }
    return moves;
}

const QList<Point2> kSquare = { { 20, 20 }, { 30, 20 }, { 30, 30 }, { 20, 30 }, { 20, 20 } };

TEST_F(MachineCommandTest, AbsoluteFrameCutsFourSidesBackToItsStart)
{
    Make("grbl");
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    QList<Point2> outline = kSquare;
    Globs::Tool()->state()->updatePosition(ToolPosition(0, 0, 0, 0), OriginMachine, nullptr);
    ASSERT_TRUE(protocol->ShowTightFrame(outline, settings, 20, 0, false, false));
    const QByteArray text = LastSent();
    EXPECT_TRUE(text.startsWith("G00 G17 G40\n")) << text.toStdString();
    const QList<FrameMove> moves = frameMoves(text);
    ASSERT_EQ(moves.size(), 5) << text.toStdString();
    EXPECT_FALSE(moves[0].cut) << "approach to the corner nearest the head";
    EXPECT_EQ(moves[0].x, 20);
    EXPECT_EQ(moves[0].y, 20);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(moves[i].cut) << i;
    // The last cut ends where the trace began; unchanged words are left out.
    EXPECT_EQ(moves[4].y, 20);
    EXPECT_EQ(moves[3].x, 20);
    EXPECT_FALSE(text.contains("M3")) << "power 0 fires nothing";
    EXPECT_FALSE(text.contains("\nG0\n"));
    EXPECT_TRUE(text.endsWith("G90;Restore absolute mode\nM2\n")) << text.toStdString();
}

TEST_F(MachineCommandTest, FrameFromACornerNeedsNoApproachOrReturn)
{
    Make("grbl");
    PROTOCOL_CUTSETTINGS settings;
    settings.originType = CUT_ORIGIN_ABSOLUTE;
    const QByteArray text = protocol->BuildFrameText(kSquare, settings, 20, 0, Point2(30, 30));
    const QList<FrameMove> moves = frameMoves(text);
    ASSERT_EQ(moves.size(), 4) << text.toStdString();
    for (const FrameMove &m : moves)
        EXPECT_TRUE(m.cut);
    EXPECT_EQ(moves.first().x, 20) << "from (30, 30) on to the next corner";
    EXPECT_EQ(moves.last().y, 30) << "and back to (30, 30)";
}

TEST_F(MachineCommandTest, RelativeFrameReturnsToWhereItBegan)
{
    for (int mode : { CUT_ORIGIN_CURRENT, CUT_ORIGIN_USER }) {
        SCOPED_TRACE(mode);
        Make("grbl");
        PROTOCOL_CUTSETTINGS settings;
        settings.originType = CUT_ORIGIN(mode);
        settings.origin = Point2(5, 5);
        // An open outline: the trace closes it.
        const QList<Point2> open = { { 20, 20 }, { 30, 20 }, { 30, 30 } };
        const QByteArray text = protocol->BuildFrameText(open, settings, 20, 60, Point2(0, 0));
        EXPECT_TRUE(text.contains("G91;Restore relative mode")) << text.toStdString();
        const QList<FrameMove> moves = frameMoves(text);
        ASSERT_EQ(moves.size(), 5) << text.toStdString();
        double x = 0;
        double y = 0;
        int cuts = 0;
        for (const FrameMove &m : moves) {
            x += m.x.value_or(0);
            y += m.y.value_or(0);
            cuts += m.cut;
            if (&m == &moves[0]) {
                EXPECT_NEAR(x, 15, 1e-9);
                EXPECT_NEAR(y, 15, 1e-9);
            }
        }
        EXPECT_EQ(cuts, 3);
        EXPECT_NEAR(x, 0, 1e-9) << "the last rapid returns to the start";
        EXPECT_NEAR(y, 0, 1e-9);
        const qsizetype fireOn = text.indexOf("M3\nG1 F100 S600");
        const qsizetype fireOff = text.indexOf("S0\nG0\nM5\n");
        EXPECT_GT(fireOn, text.indexOf("G0 X15Y15")) << "fire after the approach";
        EXPECT_GT(fireOff, fireOn);
        EXPECT_TRUE(text.contains("M5\nG0 X-15Y-15\nG0\n")) << text.toStdString();
    }
}

TEST_F(MachineCommandTest, FrameHeaderPerFlavourAndRefusals)
{
    PROTOCOL_CUTSETTINGS settings;
    Make("rrf");
    EXPECT_TRUE(
        protocol->BuildFrameText(kSquare, settings, 10, 0, Point2()).startsWith("G00 G17\n"));
    QList<Point2> single = { { 1, 1 } };
    EXPECT_FALSE(protocol->ShowTightFrame(single, settings, 10, 0, false, false));
    EXPECT_TRUE(Sent().isEmpty());

    // A rotary frame with an axis index past the letters still restores
    // the protocol afterwards.
    Make("grbl");
    settings.rotaryEnabled = true;
    settings.rotaryAxis = 9;
    settings.rotaryDiameter = 50;
    protocol->BuildFrameText(kSquare, settings, 10, 0, Point2());
    EXPECT_FALSE(protocol->rotaryEnabled);
    EXPECT_EQ(protocol->rotaryAxisLetter, 'Y');
    EXPECT_EQ(protocol->rotaryScale, 1);
}

} // namespace
