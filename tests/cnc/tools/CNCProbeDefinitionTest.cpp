#include "cnc/tools/CNCProbeDefinition.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <string>

namespace {

QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(CNCProbeDefinitionTest, NewDefinitionAndItsJson)
{
    CNCProbeDefinition probe;
    EXPECT_EQ(probe.GetProbeId(), ":NONE");
    EXPECT_EQ(probe.GetType(), PROBE_NONE);
    EXPECT_EQ(probe.GetZ_SearchDistance(), 30.0f);
    EXPECT_EQ(probe.GetTLOZLiftOffset(), 0.0f);
    EXPECT_FALSE(probe.GetBackoffDistance());
    EXPECT_FALSE(probe.IsValid());
    QJsonObject json;
    probe.WriteTo(json);
    EXPECT_EQ(
        sortedKeys(json),
        QStringList({ "GoToSpeed", "Name", "PreciseProbeSpeed", "ProbeType", "RapidProbeSpeed",
                      "TLOZLiftOffset", "XSearch", "YSearch", "ZSearch", "id" }));
    EXPECT_EQ(json.value(QLatin1StringView("ProbeType")).toInt(), -1);
    EXPECT_EQ(json.value(QLatin1StringView("RapidProbeSpeed")).toDouble(), 2.5);

    probe.SetType(PROBE_BLOCK);
    probe.SetName(QStringLiteral("Block/Puck"));
    EXPECT_EQ(probe.GetProbeId(), "Block/Puck:Block");
    probe.SetType(PROBE_TOOL);
    EXPECT_EQ(probe.GetProbeId(), "Block/Puck:Block") << "the type alone keeps the id";

    probe.SetSelectedAxes([] {
        ToolPosition axes;
        axes.x = -1;
        return axes;
    }());
    EXPECT_EQ(probe.GetSelectedAxes(), ToolPosition(-1, 0, 0));
    probe.SetToolDiameter(6);
    QJsonObject selected;
    probe.WriteTo(selected);
    EXPECT_TRUE(selected.contains(QLatin1StringView("AxesSelection")));
    EXPECT_FALSE(selected.contains(QLatin1StringView("ToolDiameter"))) << "set per run only";
}

TEST(CNCProbeDefinitionTest, ReadingTakesOnlyWhatIsThere)
{
    CNCProbeDefinition probe(PROBE_TOOL, ToolPosition(1, 2, 3), ToolPosition(), 30.0f, 30.0f, 30.0f,
                             {}, {}, {}, 40, 2.5f, 0.5f, {}, {}, 0.0f, ToolPosition(),
                             QStringLiteral("Setter"));
    const QJsonObject object {
        { "ProbeType", 5 }, // out of range: kept
        { "FixedPosition", QJsonObject { { "z", -7 } } },
        { "YSearch", "far" }, // not a number: absent
        { "GoToSpeed", "fast" }, // not a number: unchanged
        { "RapidProbeSpeed", 4 },
        { "PlateThickness", 12.7 }, // a member we do not know
    };
    EXPECT_TRUE(probe.ReadFrom(object)) << "a tool setter with its place is valid";
    EXPECT_EQ(probe.GetType(), PROBE_TOOL);
    EXPECT_EQ(probe.GetFixedPosition(), ToolPosition(1, 2, -7));
    EXPECT_FALSE(probe.GetX_SearchDistance()) << "missing: the default 30 goes";
    EXPECT_FALSE(probe.GetY_SearchDistance());
    EXPECT_FALSE(probe.GetTLOZLiftOffset());
    EXPECT_EQ(probe.GetGoToSpeed(), 40);
    EXPECT_EQ(probe.GetFastProbeSpeed(), 4);
    EXPECT_EQ(probe.GetName(), "Setter");

    probe.ReadFrom(QJsonObject { { "ProbeType", 2.9 } });
    EXPECT_EQ(probe.GetType(), PROBE_TOOL);
    probe.ReadFrom(QJsonObject { { "ProbeType", -1 } });
    EXPECT_EQ(probe.GetType(), PROBE_TOOL) << "-1 is never read back";
    probe.ReadFrom(QJsonObject { { "ProbeType", 3 } });
    EXPECT_EQ(probe.GetType(), PROBE_ZBLOCK);

    QJsonObject written;
    probe.WriteTo(written);
    EXPECT_EQ(written.value(QLatin1StringView("PlateThickness")).toDouble(), 12.7)
        << "unknown members survive a round trip";
    CNCProbeDefinition again;
    again.ReadFrom(written);
    EXPECT_EQ(again, probe);
}

TEST(CNCProbeDefinitionTest, ValidityLooksAtWhatIsPresent)
{
    struct Case {
        const char *name;
        PROBE_TYPE type;
        ToolPosition fixed, offset;
        bool searches, thresholds, diameter;
        bool valid;
    };
    const ToolPosition none;
    const ToolPosition fixedX = [] {
        ToolPosition p;
        p.x = 1;
        return p;
    }();
    const ToolPosition offsetXY(1, 2);
    const Case cases[] = {
        { "NoType", PROBE_NONE, none, none, true, false, false, false },
        { "ZBlockWithNothing", PROBE_ZBLOCK, none, none, false, false, false, true },
        { "ThreeDWithoutFixedAxis", PROBE_3D, none, none, false, false, false, true },
        { "ThreeDWithFixedXOnly", PROBE_3D, fixedX, none, false, false, false, false },
        { "ThreeDWithFixedXAndSearches", PROBE_3D, fixedX, none, true, false, false, true },
        { "BlockWithFixedXThresholdsAndDiameter", PROBE_BLOCK, fixedX, none, false, true, true,
          false },
        { "BlockWithFixedXAndSearches", PROBE_BLOCK, fixedX, none, true, true, true, true },
        { "ToolPlaced", PROBE_TOOL, ToolPosition(1, 2, 3), offsetXY, true, true, false, true },
        { "ToolUnplacedNarrowCase", PROBE_TOOL, none, offsetXY, true, true, false, false },
        { "ToolUnplacedWithDiameter", PROBE_TOOL, none, offsetXY, true, true, true, true },
        { "ToolUnplacedWithOffsetZ", PROBE_TOOL, none, ToolPosition(1, 2, 3), true, true, false,
          true },
        { "ThreeDWithFixedXAndAllOffsets", PROBE_3D, fixedX, ToolPosition(1, 2, 3), false, false,
          false, true },
        { "ThreeDWithFixedXAndThresholds", PROBE_3D, fixedX, none, false, true, false, true },
        { "ThreeDWithFixedXAndDiameter", PROBE_3D, fixedX, none, false, false, true, true },
        { "BlockWithoutFixedAxis", PROBE_BLOCK, none, none, false, true, true, true },
        { "BlockWithFixedXAndOffset", PROBE_BLOCK, fixedX, offsetXY, false, true, true, true },
        { "OutOfRangeType", PROBE_TYPE(7), none, none, true, true, true, false },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The narrow tool case has X and Y searches without Z.
        const bool narrowSearch = c.type == PROBE_TOOL;
        std::optional<float> sx, sy, sz;
        if (c.searches) {
            sx = 30;
            sy = 30;
            if (!narrowSearch)
                sz = 30;
        }
        std::optional<float> threshold;
        if (c.thresholds)
            threshold = 0.1f;
        CNCProbeDefinition probe(c.type, c.fixed, c.offset, sx, sy, sz, threshold, threshold, {},
                                 40, 2.5f, 0.5f, {}, {}, 0.0f, ToolPosition(), QStringLiteral("P"));
        if (c.diameter)
            probe.SetToolDiameter(3);
        EXPECT_EQ(probe.IsValid(), c.valid);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST(CNCProbeDefinitionTest, HostileValuesChangeNothingTheyShouldNot)
{
    CNCProbeDefinition probe;
    probe.SetBackoffDistance(2);
    const CNCProbeDefinition before = probe;
    EXPECT_FALSE(probe.ReadFrom(static_cast<const QJsonObject *>(nullptr)));
    EXPECT_EQ(probe, before);

    const QJsonObject object {
        { "XSearch", 1e39 },
        { "GoToSpeed", 1e39 },
        { "FixedPosition", QJsonObject { { "x", 1e39 }, { "z", 5 } } },
        { "ProbeOffset", "not an object" },
        { "ProbeType", 1e300 },
        { "Name", 7 },
    };
    probe.ReadFrom(&object);
    EXPECT_FALSE(probe.GetX_SearchDistance()) << "beyond float range: absent";
    EXPECT_EQ(probe.GetGoToSpeed(), 40.0f);
    EXPECT_FALSE(probe.GetFixedPosition().x);
    EXPECT_EQ(probe.GetFixedPosition().z, 5.0f);
    EXPECT_EQ(probe.GetType(), PROBE_NONE);
    EXPECT_EQ(probe.GetName(), "");
    EXPECT_FALSE(probe.GetBackoffDistance());
}

// Python's JSON reader, with numpy, finds the written numbers to be the
// float values themselves.
TEST(CNCProbeDefinitionTest, OutsideJsonReaderSeesFloat32Values)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        GTEST_SKIP() << "no python3";
    CNCProbeDefinition probe(PROBE_BLOCK, ToolPosition(), ToolPosition(2.1f, 3.3f, 10.7f), 30.1f,
                             30.2f, 12.7f, 0.1f, 0.05f, 3.3f, 40, 2.5f, 0.3f, 1.1f, 0.7f, 0.2f,
                             ToolPosition(), QStringLiteral("Plate 0.1"));
    QJsonObject json;
    probe.WriteTo(json);
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    const char *script = R"(
import json, sys
import numpy as np
data = json.loads(sys.stdin.read())
floats = []
def walk(v):
    if isinstance(v, dict):
        for x in v.values(): walk(x)
    elif isinstance(v, (int, float)) and not isinstance(v, bool):
        floats.append(float(v))
walk(data)
print(len(floats), sum(1 for v in floats if float(np.float32(v)) != v), data['id'])
)";
    QProcess process;
    process.start(python, { QStringLiteral("-c"), QString::fromLatin1(script) });
    process.write(text);
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    if (process.readAllStandardError().contains("No module named 'numpy'"))
        GTEST_SKIP() << "python3-numpy is missing";
    const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    EXPECT_EQ(out, QStringLiteral("16 0 Plate 0.1:Block")) << text.toStdString();
}

} // namespace
