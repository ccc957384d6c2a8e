#include "operations/CutSetting.h"
#include "operations/cncToolDef.h"
#include "operations/ToolMap.h"

#include "cnc/tools/cncToolLibrary.h"
#include "document/LoadingErrors.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

TEST(cncToolDefTest, HashFollowsTheDefiningFieldsOnly)
{
    const cncToolDef standard;
    // The digest of the byte stream the hash is defined over, computed
    // independently for these two tools.
    EXPECT_EQ(standard.hash, QByteArray("735b37cbf11cf859bf1df5ec39fc453c"));

    cncToolDef threadMill;
    threadMill.type = cncToolDef::ThreadMill;
    threadMill.name = QStringLiteral("T");
    threadMill.metric = false;
    threadMill.index = 7;
    threadMill.minorDiameterMm = 2.0f;
    threadMill.threadPitchMm = 1.5f;
    threadMill.teethNumber = 3;
    threadMill.CalculateHash();
    EXPECT_EQ(threadMill.hash, QByteArray("28e28d2633da87bb7a57dc10632e87d8"));

    const struct {
        const char *name;
        cncToolDef::TYPE type;
        std::function<void(cncToolDef &)> edit;
        bool changes;
    } cases[] = {
        { "category", cncToolDef::EndMill, [](cncToolDef &t) { t.category = "x"; }, false },
        { "guid", cncToolDef::EndMill, [](cncToolDef &t) { t.guid = "{x}"; }, false },
        { "diameter", cncToolDef::EndMill, [](cncToolDef &t) { t.diameterMm = 6; }, true },
        { "notes", cncToolDef::EndMill, [](cncToolDef &t) { t.notes = "n"; }, true },
        { "tip of an end mill", cncToolDef::EndMill, [](cncToolDef &t) { t.tipDiameterMm = 1; },
          false },
        { "tip of a tapered end mill", cncToolDef::TaperedEndMill,
          [](cncToolDef &t) { t.tipDiameterMm = 1; }, true },
        { "teeth of an end mill", cncToolDef::EndMill, [](cncToolDef &t) { t.teethNumber = 4; },
          false },
        { "teeth of a thread mill", cncToolDef::ThreadMill,
          [](cncToolDef &t) { t.teethNumber = 4; }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool;
        tool.type = c.type;
        tool.CalculateHash();
        const QByteArray before = tool.hash;
        c.edit(tool);
        tool.CalculateHash();
        EXPECT_EQ(tool.hash != before, c.changes);
        EXPECT_EQ(tool.hash.size(), 32);
    }
}

TEST(cncToolDefTest, CopiesCarryTheValuesAndTheHash)
{
    cncToolDef tool;
    tool.type = cncToolDef::VBit;
    tool.includedAngleDegrees = 90;
    tool.name = QStringLiteral("V");
    tool.guid = QStringLiteral("{0}");
    const cncToolDef copy(tool);
    EXPECT_EQ(copy.hash, cncToolDef(copy).hash);
    EXPECT_EQ(copy.includedAngleDegrees, 90.0f);
    EXPECT_EQ(copy.guid, tool.guid);
    EXPECT_FALSE(copy.profileChanged);
    // The copy's hash is recomputed, so it reflects the copied fields.
    cncToolDef stale;
    stale.diameterMm = 9;
    const cncToolDef fresh = stale;
    EXPECT_NE(fresh.hash, cncToolDef().hash);

    EXPECT_EQ(cncToolDef::GetTypeName(cncToolDef::TaperedBallMill),
              QStringLiteral("Tapered Ball Mill"));
    EXPECT_TRUE(cncToolDef::GetTypeName(cncToolDef::TYPE(9)).isEmpty());
    EXPECT_EQ(tool.GetProfilePitch(), 0.0f);
}

TEST(CutSettingTest, NewSettingHasTheDefaults)
{
    CutSetting setting;
    EXPECT_EQ(setting.GetCutType(), CutSetting::NoKind);
    EXPECT_TRUE(setting.GetTypeAsText().isEmpty());
    EXPECT_TRUE(setting.doOutput);
    EXPECT_TRUE(setting.toolOutput);
    EXPECT_FALSE(setting.tabsDirty);
    EXPECT_FALSE(setting.doAutoUseLayer);
    EXPECT_EQ(setting.paintColor, QColor(255, 255, 255));
    EXPECT_EQ(setting.priority, 0);
    EXPECT_EQ(setting.tool.type, cncToolDef::EndMill);

    EXPECT_EQ(CutSetting::TypeToText(15), QStringLiteral("V-Carving"));
    EXPECT_EQ(CutSetting::TypeToText(0), QStringLiteral("Profile"));
    EXPECT_EQ(CutSetting::TypeToText(20), QStringLiteral("ThreadMilling"));
    EXPECT_TRUE(CutSetting::TypeToText(-1).isEmpty());
    EXPECT_TRUE(CutSetting::TypeToText(21).isEmpty());
}

namespace {

// The content hash recomputed outside the program: python3's hashlib over
// the byte feed the hash is defined by, built here from the fields.
QByteArray Md5ByPython(const QByteArray &feed)
{
    QProcess python;
    python.start(
        QStringLiteral("python3"),
        { QStringLiteral("-c"),
          QStringLiteral(
              "import hashlib,sys;print(hashlib.md5(sys.stdin.buffer.read()).hexdigest())") });
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 is missing: install the python3 package";
        return QByteArray();
    }
    python.write(feed);
    python.closeWriteChannel();
    python.waitForFinished();
    return python.readAllStandardOutput().trimmed();
}

QByteArray Fixed5(float v) { return QByteArray::number(double(v), 'f', 5); }

QByteArray Le32(int32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray HashFeed(const cncToolDef &t)
{
    QByteArray feed = cncToolDef::GetTypeName(t.type).toUtf8() + t.name.toUtf8() + t.vendor.toUtf8()
        + t.specUrl.toUtf8() + t.notes.toUtf8();
    feed += char(t.metric ? 1 : 0);
    feed += Fixed5(t.diameterMm) + Fixed5(t.lengthMm) + Le32(t.fluteCount) + Le32(t.index);
    for (float v :
         { t.feedRateMmPerSec, t.plungeRateMmPerSec, t.rampRateMmPerSec, t.rampAngleDegrees,
           t.spindleSpeedRpm, t.includedAngleDegrees, t.radiusMm, t.tipLengthMm })
        feed += Fixed5(v);
    if (t.type == cncToolDef::TaperedEndMill)
        feed += Fixed5(t.tipDiameterMm);
    if (t.type == cncToolDef::ThreadMill)
        feed += Fixed5(t.minorDiameterMm) + Fixed5(t.threadPitchMm) + Le32(t.teethNumber);
    return feed + Fixed5(t.passDepthMm) + Fixed5(t.stepoverMm);
}

QByteArray ToolXml(const cncToolDef &tool)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    tool.WriteTo(writer);
    return bytes;
}

cncToolDef ReadToolXml(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    cncToolDef tool;
    tool.ReadFrom(reader);
    return tool;
}

} // namespace

TEST(cncToolDefTest, HashIsTheMd5OfTheDocumentedFeed)
{
    cncToolDef thread;
    thread.type = cncToolDef::ThreadMill;
    thread.name = QStringLiteral("Gewinde ü");
    thread.vendor = QStringLiteral("V");
    thread.index = -3;
    thread.diameterMm = 6.35f;
    thread.teethNumber = 300;
    thread.CalculateHash();
    cncToolDef tapered;
    tapered.type = cncToolDef::TaperedEndMill;
    tapered.tipDiameterMm = 0.25f;
    tapered.metric = false;
    tapered.CalculateHash();
    for (const cncToolDef *tool :
         { static_cast<const cncToolDef *>(&thread), static_cast<const cncToolDef *>(&tapered) }) {
        const QByteArray expected = Md5ByPython(HashFeed(*tool));
        EXPECT_EQ(tool->hash, expected);
    }
}

TEST(cncToolDefTest, DisplayTexts)
{
    const struct {
        float diameter;
        bool metric;
        bool force;
        const char *text;
    } cases[] = {
        { 6.35f, false, false, "1/4 in" }, { 6.35f, false, true, "6.35 mm" },
        { 25.4f, false, false, "1 in" },   { 10.0f, false, false, "0.3937 in" },
        { 3.0f, true, false, "3 mm" },     { 7.9375f, false, false, "5/16 in" },
        { 38.1f, false, false, "1.5 in" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        cncToolDef tool;
        tool.diameterMm = c.diameter;
        tool.metric = c.metric;
        EXPECT_EQ(tool.GetDiameterAsString(c.force), QString::fromUtf8(c.text));
    }
    cncToolDef vbit;
    vbit.type = cncToolDef::VBit;
    vbit.diameterMm = 6.35f;
    vbit.includedAngleDegrees = 90;
    vbit.metric = false;
    EXPECT_EQ(vbit.GetDisplayName(), QString::fromUtf8("1/4 in V-Bit 90.0°"));
    vbit.name = QStringLiteral("Mine");
    EXPECT_EQ(vbit.GetDisplayName(), QStringLiteral("Mine"));
    EXPECT_EQ(cncToolDef::GetTypeFromName(QStringLiteral("V-Bit")), cncToolDef::VBit);
    EXPECT_EQ(cncToolDef::GetTypeFromName(QStringLiteral("v-bit")), cncToolDef::EndMill);

    // Only web links open.
    const struct {
        const char *url;
        bool opens;
    } links[] = { { "https://example.com/t.pdf", true },
                  { "http://example.com", true },
                  { "file:///etc/passwd", false },
                  { "javascript:alert(1)", false },
                  { "", false },
                  { "ftp://example.com/x", false } };
    for (const auto &l : links) {
        cncToolDef tool;
        tool.specUrl = QString::fromLatin1(l.url);
        EXPECT_EQ(tool.HasOpenableSpecUrl(), l.opens) << l.url;
    }
}

TEST(cncToolDefTest, ElementRoundTripAndReaderRules)
{
    cncToolLibrary::Current().ClearProjectTools();
    cncToolDef tool;
    tool.type = cncToolDef::RoundOver;
    tool.name = QStringLiteral("R & <d>");
    tool.diameterMm = 6.35f;
    tool.radiusMm = 1.5f;
    tool.teethNumber = 4;
    tool.metric = false;
    tool.category = QStringLiteral("Cat");
    tool.specUrl = QStringLiteral("https://example.com");
    tool.Guid();
    tool.CalculateHash();
    const QByteArray xml = ToolXml(tool);
    EXPECT_TRUE(xml.contains("<diameter Value=\"6.3499999046325684\"/>"));
    const cncToolDef read = ReadToolXml(xml);
    EXPECT_EQ(read.hash, tool.hash);
    EXPECT_EQ(read.guid, tool.guid);
    EXPECT_EQ(read.category, tool.category);
    EXPECT_EQ(read.diameterMm, tool.diameterMm);
    EXPECT_EQ(cncToolLibrary::Current().projectToolCount(), 1);
    // The same tool again registers nothing new; JSON registers nothing.
    ReadToolXml(xml);
    QJsonObject json;
    tool.WriteTo(json);
    EXPECT_EQ(json.size(), 25);
    cncToolDef fromJson;
    fromJson.ReadFrom(json);
    EXPECT_EQ(fromJson.hash, tool.hash);
    EXPECT_EQ(cncToolLibrary::Current().projectToolCount(), 1);

    // A written empty GUID gets a fresh one, 38 characters in braces.
    cncToolDef noGuid;
    QByteArray anonymous = ToolXml(noGuid);
    const cncToolDef withGuid = ReadToolXml(anonymous);
    EXPECT_EQ(withGuid.guid.size(), 38);
    EXPECT_TRUE(withGuid.guid.startsWith(u'{') && withGuid.guid.endsWith(u'}'));
    EXPECT_EQ(withGuid.guid, withGuid.guid.toLower());

    g_LoadingErrors.clear();
    const cncToolDef odd
        = ReadToolXml("<ToolDef>\n<fluteCount Value=\"2.5\"/>\n<diameter>6.35</diameter>\n"
                      "<name Other=\"x\" Value=\"y\"/><junk><deep/></junk>\n"
                      "<type Value=\"V-Bit\"/><includedAngle Value=\"60\"/><diameter2 Value=\"1\"/>"
                      "<length Value=\"20\"/><diameter Value=\"6\"/></ToolDef>");
    EXPECT_EQ(g_LoadingErrors,
              QStringList({ "Line 2 : Could not convert XML Attrib 'fluteCount' = '2.5' to Int",
                            "Line 3 : Unsupported XML tag format for 'diameter'" }));
    EXPECT_EQ(odd.fluteCount, 2);
    EXPECT_TRUE(odd.name.isEmpty());
    EXPECT_EQ(odd.type, cncToolDef::VBit);
    EXPECT_NEAR(odd.lengthMm, 5.196152f, 1e-5);

    const cncToolDef tapered
        = ReadToolXml("<ToolDef><type Value=\"V-Bit\"/><radius Value=\"0.5\"/></ToolDef>");
    EXPECT_EQ(tapered.type, cncToolDef::TaperedBallMill);
    // A crafted size is refused with the warning and the default.
    g_LoadingErrors.clear();
    const cncToolDef huge
        = ReadToolXml("<ToolDef><diameter Value=\"1e9\"/><feedRate Value=\"nan\"/></ToolDef>");
    EXPECT_EQ(huge.diameterMm, 3.0f);
    EXPECT_EQ(huge.feedRateMmPerSec, 10.0f);
    EXPECT_EQ(g_LoadingErrors.size(), 2);
    g_LoadingErrors.clear();
    cncToolLibrary::Current().ClearProjectTools();
}

TEST(cncToolDefTest, JsonReaderRules)
{
    cncToolDef tool;
    tool.type = cncToolDef::VBit;
    tool.fluteCount = 5;
    tool.ReadFrom(QJsonObject { { "Type", "Ball Mill" }, { "FluteCount", 3.9 } });
    EXPECT_EQ(tool.type, cncToolDef::BallMill);
    EXPECT_EQ(tool.fluteCount, 3);
    tool.ReadFrom(QJsonObject { { "Type", "Ball Mill" }, { "FluteCount", "7" } });
    EXPECT_EQ(tool.fluteCount, 3);
    tool.type = cncToolDef::VBit;
    tool.ReadFrom(QJsonObject {});
    EXPECT_EQ(tool.type, cncToolDef::EndMill);
    tool.ReadFrom(QJsonObject { { "DisplayUnits", false } });
    EXPECT_FALSE(tool.metric);
    tool.ReadFrom(QJsonObject { { "DisplayUnits", false }, { "MetricTool", true } });
    EXPECT_TRUE(tool.metric);
}

TEST(cncToolDefTest, RadiusAtHeightByType)
{
    const auto make
        = [](cncToolDef::TYPE type, float diameter, float length, float angle, float radius) {
              cncToolDef t;
              t.type = type;
              t.diameterMm = diameter;
              t.lengthMm = length;
              t.includedAngleDegrees = angle;
              t.radiusMm = radius;
              return t;
          };
    cncToolDef thread = make(cncToolDef::ThreadMill, 6, 12, 0, 0);
    thread.minorDiameterMm = 4;
    thread.threadPitchMm = 2;
    thread.teethNumber = 3;
    const struct {
        const char *name;
        cncToolDef tool;
        float height;
        float radius;
    } cases[] = {
        { "end mill", make(cncToolDef::EndMill, 6, 12, 0, 0), 0.0f, 3.0f },
        { "corner radius at the tip", make(cncToolDef::EndMill, 6, 12, 0, 1), 0.0f, 2.0f },
        { "corner radius above", make(cncToolDef::EndMill, 6, 12, 0, 1), 1.0f, 3.0f },
        { "ball at the tip", make(cncToolDef::BallMill, 6, 12, 0, 0), 0.0f, 0.0f },
        { "ball at its radius", make(cncToolDef::BallMill, 6, 12, 0, 0), 3.0f, 3.0f },
        { "v-bit", make(cncToolDef::VBit, 6, 3, 90, 0), 1.0f, 1.0f },
        { "v-bit above its cone", make(cncToolDef::VBit, 6, 3, 90, 0), 5.0f, 3.0f },
        { "thread root 0", thread, 0.0f, 2.0f },
        { "thread crest 1", thread, 1.0f, 3.0f },
        { "thread root 2", thread, 2.0f, 2.0f },
        { "thread crest 3", thread, 3.0f, 3.0f },
        { "thread root 4", thread, 4.0f, 2.0f },
        { "thread crest 5", thread, 5.0f, 3.0f },
        { "above the teeth", thread, 6.0f, 2.0f },
        { "well above", thread, 9.0f, 2.0f },
        { "drill body", make(cncToolDef::Drill, 6, 20, 118, 0), 10.0f, 3.0f },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.tool.GetRadiusAtHeight(c.height), c.radius, 1e-4);
    }
    EXPECT_NEAR(make(cncToolDef::VBit, 6, 3, 90, 0).GetVOffsetAtHeight(5.0f), 5.0f, 1e-4);
    EXPECT_EQ(thread.GetVOffsetAtHeight(1.0f), 3.0f);

    cncToolDef vbit = make(cncToolDef::VBit, 6, 3, 90, 0);
    vbit.RecomputeToolLength();
    EXPECT_NEAR(vbit.lengthMm, 3.0f, 1e-4);
    cncToolDef flat = make(cncToolDef::VBit, 6, 7, 180, 0);
    flat.RecomputeToolLength();
    EXPECT_EQ(flat.lengthMm, 7.0f);
}

TEST(cncToolDefTest, HeightTableAndToolMap)
{
    cncToolDef endMill;
    endMill.diameterMm = 6;
    EXPECT_EQ(endMill.FindClosestHeightForRadius(1.0f), -1.0f);
    endMill.BuildHeightLUT(0.0f);
    EXPECT_EQ(endMill.heightLUT.size(), qsizetype(9000 + 100));
    EXPECT_EQ(endMill.heightLUT.front(), 0.0f);
    EXPECT_EQ(endMill.heightLUT.back(), 0.0f);
    EXPECT_EQ(endMill.FindClosestHeightForRadius(4.0f), -1.0f);

    cncToolDef vbit;
    vbit.type = cncToolDef::VBit;
    vbit.diameterMm = 6;
    vbit.lengthMm = 3;
    vbit.includedAngleDegrees = 90;
    vbit.BuildHeightLUT(0.0f);
    EXPECT_NEAR(vbit.FindClosestHeightForRadius(1.0f), 1.0f, 0.011);

    // A crafted tool is clamped: bounded table, bounded sampling.
    cncToolDef crafted;
    crafted.diameterMm = 1.0e6f;
    crafted.BuildHeightLUT(1.0e9f);
    EXPECT_LE(crafted.heightLUT.size(),
              qsizetype(cncToolDef::MaxLookupDiameterMm * cncToolDef::MaxLookupDiameterMm / 4 * 1000
                        + 101));

    ToolMap *map = vbit.toolMap();
    EXPECT_NEAR(map->tAt(1.0f), 1.0f, 1e-4);
    EXPECT_EQ(vbit.toolMap(), map);
    vbit.profileChanged = true;
    ToolMap *rebuilt = vbit.toolMap();
    EXPECT_NEAR(rebuilt->tAt(0.5f), 0.5f, 1e-4);

    cncToolDef ball;
    ball.type = cncToolDef::BallMill;
    ball.diameterMm = 6;
    ball.lengthMm = 12;
    EXPECT_NEAR(ball.toolMap()->tAt(1.0f), 3.0f / 12.0f, 1e-5);
    cncToolDef corner;
    corner.diameterMm = 6;
    corner.radiusMm = 1;
    EXPECT_EQ(corner.toolMap()->tAt(0.6f), 0.0f);
    cncToolDef unknown;
    unknown.type = cncToolDef::TYPE(12);
    EXPECT_EQ(unknown.toolMap()->shapeCount(), 0);
    EXPECT_EQ(unknown.toolMap()->tAt(0.3f), 1.0f);
}

TEST(cncToolDefTest, CopiesGetAGuidOnce)
{
    cncToolDef source;
    EXPECT_TRUE(source.guid.isEmpty());
    cncToolDef copy(source);
    EXPECT_EQ(copy.guid.size(), 38);
    EXPECT_TRUE(source.guid.isEmpty());
    const QString first = copy.Guid();
    EXPECT_EQ(copy.Guid(), first);
    cncToolDef again(copy);
    EXPECT_EQ(again.guid, first);
}
