#include "document/AutoFeedPrefs.h"
#include "document/CylinderCorrectionPrefs.h"
#include "document/GalvoRotaryPrefs.h"
#include "document/UIPrefs.h"

#include "ProjectTestKit.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using ProjectTestKit::ProjectFixture;

namespace {

template<typename Record> QString writeRecord(const Record &record, const char *element)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QLatin1StringView(element));
    record.WriteTo(writer);
    writer.writeEndElement();
    return text;
}

// Reads the record from xml; the reader must stand after the record's end.
template<typename Record> bool readRecord(Record &record, const QString &xml)
{
    QXmlStreamReader reader(QStringLiteral("<Root>%1<After/></Root>").arg(xml));
    reader.readNextStartElement();
    reader.readNextStartElement();
    const bool ok = record.ReadFrom(reader);
    EXPECT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), u"After");
    return ok;
}

class PreferenceRecordsTest : public ProjectFixture { };

} // namespace

TEST_F(PreferenceRecordsTest, DefaultUIPrefsWriteTheFourteenOptimizeElements)
{
    UIPrefs prefsRecord;
    const QString xml = writeRecord(prefsRecord, "UIPrefs");
    EXPECT_EQ(xml.count(QStringLiteral("<Optimize_")), 14);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<UIPrefs><Optimize_ByLayer Value=")));
    EXPECT_FALSE(xml.contains(QStringLiteral("CutOrigin")));

    prefs().SaveJobOriginPrefsToProject = true;
    prefs().SaveSelectionPrefsToProject = true;
    const QString all = writeRecord(prefsRecord, "UIPrefs");
    EXPECT_TRUE(all.startsWith(QStringLiteral("<UIPrefs><Optimize_CutSelected")));
    EXPECT_TRUE(all.contains(QStringLiteral("<AlignV Value=")));
}

TEST_F(PreferenceRecordsTest, FloatValuesUseSixSignificantDigits)
{
    UIPrefs record;
    struct Case {
        float value;
        const char *text;
    };
    const Case cases[] = { { 0.1f, "0.1" }, { 1234567.0f, "1.23457e+06" }, { 2.5f, "2.5" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        record.Optimize_OverlapDist = c.value;
        const QString xml = writeRecord(record, "UIPrefs");
        EXPECT_TRUE(xml.contains(
            QStringLiteral("<Optimize_OverlapDist Value=\"%1\"/>").arg(QLatin1String(c.text))));
    }
}

TEST_F(PreferenceRecordsTest, ValueElementReadingAndWarnings)
{
    struct Case {
        const char *name;
        const char *xml;
        int expectedByLayer;
        const char *warning; // empty: none
    };
    const Case cases[] = {
        { "attribute form", "<Optimize_ByLayer Value=\"3\"/>", 3, "" },
        { "older text form", "<Optimize_ByLayer>2</Optimize_ByLayer>", 2,
          "Line 1 : Unsupported XML tag format for 'Optimize_ByLayer'" },
        { "unreadable text form", "<Optimize_ByLayer>x</Optimize_ByLayer>", 0,
          "Line 1 : Unsupported XML format and value for 'Optimize_ByLayer' = 'x'" },
        { "unreadable attribute", "<Optimize_ByLayer Value=\"y\"/>", 0,
          "Line 1 : Could not convert XML Attrib 'Optimize_ByLayer' = 'y' to Int" },
        { "other first attribute", "<Optimize_ByLayer Other=\"5\" Value=\"4\"/>", 0, "" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_LoadingErrors.clear();
        UIPrefs record;
        record.Optimize_ByLayer = 0;
        readRecord(record, QStringLiteral("<UIPrefs>%1</UIPrefs>").arg(QLatin1String(c.xml)));
        EXPECT_EQ(record.Optimize_ByLayer, c.expectedByLayer);
        if (*c.warning)
            EXPECT_EQ(g_LoadingErrors, QStringList { QString::fromLatin1(c.warning) });
        else
            EXPECT_TRUE(g_LoadingErrors.isEmpty());
        ++ran;
    }
    EXPECT_EQ(ran, 5);

    g_LoadingErrors.clear();
    UIPrefs record;
    record.Optimize_InnerToOuter = true;
    readRecord(record,
               QStringLiteral("<UIPrefs><Optimize_InnerToOuter Value=\"true\"/>"
                              "<Optimize_OverlapDist Value=\"nan\"/></UIPrefs>"));
    EXPECT_TRUE(record.Optimize_InnerToOuter);
    EXPECT_EQ(g_LoadingErrors.size(), 2);
    EXPECT_EQ(g_LoadingErrors.value(0),
              QStringLiteral("Line 1 : Could not convert XML Attrib 'Optimize_InnerToOuter' = "
                             "'true' to Bool"));
}

TEST_F(PreferenceRecordsTest, JobOriginReachesTheApplication)
{
    UIPrefs record;
    readRecord(record,
               QStringLiteral("<UIPrefs><CutOrigin Value=\"2\"/>"
                              "<AlignH Value=\"z\"/></UIPrefs>"));
    EXPECT_EQ(record.CutOrigin(), CUT_ORIGIN(2));
    EXPECT_EQ(prefs().CutOrigin(), CUT_ORIGIN(2));
    EXPECT_EQ(int(record.AlignH()), 0);
}

TEST_F(PreferenceRecordsTest, AutoFeedDistanceTypes)
{
    struct Case {
        const char *text;
        int type;
        bool ok;
    };
    const Case cases[] = { { "MANUAL_EXTRA", 2, true },
                           { "JOB_HEIGHT", 0, true },
                           { "xY_LENGTH", 1, true },
                           { "FOO", 2, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        AutoFeedPrefs::FeederDistanceType type = AutoFeedPrefs::JOB_HEIGHT;
        EXPECT_EQ(AutoFeedPrefs::ParseDistanceType(QString::fromLatin1(c.text), type), c.ok);
        EXPECT_EQ(int(type), c.type);
    }

    AutoFeedPrefs record;
    record.Feeder_Enable = true;
    record.Feeder_DistanceType = AutoFeedPrefs::Y_LENGTH;
    record.Feeder_RepeatCount = 4;
    AutoFeedPrefs back;
    EXPECT_TRUE(readRecord(back, writeRecord(record, "AutoFeedPrefs")));
    EXPECT_EQ(back, record);

    AutoFeedPrefs failed;
    EXPECT_FALSE(readRecord(
        failed,
        QStringLiteral(
            "<AutoFeedPrefs><Feeder_Enable Value=\"1\"/><Feeder_DistanceType Value=\"FOO\"/>"
            "<Feeder_RepeatCount Value=\"9\"/></AutoFeedPrefs>")));
    EXPECT_TRUE(failed.Feeder_Enable);
    EXPECT_EQ(failed.Feeder_RepeatCount, 1);
    EXPECT_EQ(failed.Feeder_DistanceType, AutoFeedPrefs::MANUAL);

    record.Feeder_DistanceType = AutoFeedPrefs::FeederDistanceType(7);
    EXPECT_FALSE(writeRecord(record, "A").contains(QStringLiteral("Feeder_DistanceType")));
}

TEST_F(PreferenceRecordsTest, RotaryRecordsRoundTrip)
{
    GalvoRotaryPrefs galvo;
    galvo.enabled = true;
    galvo.splitSize = 7.5f;
    galvo.homeTimeout = 3;
    galvo.stepsExtra = 9.0f; // not written, not compared
    const QString xml = writeRecord(galvo, "GalvoRotaryConfig");
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<GalvoRotaryConfig><Enabled Value=\"1\"/>"
                                              "<diameter Value=\"50\"/>")));
    GalvoRotaryPrefs back;
    EXPECT_TRUE(readRecord(back, xml));
    EXPECT_EQ(back, galvo);

    CylinderCorrectionPrefs cylinder;
    cylinder.Focus = 80.0f;
    CylinderCorrectionPrefs cylinderBack;
    readRecord(cylinderBack, writeRecord(cylinder, "CylinderCorrection"));
    EXPECT_EQ(cylinderBack, cylinder);
}
