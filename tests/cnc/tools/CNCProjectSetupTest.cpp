#include "cnc/tools/CNCProjectSetup.h"

#include "document/LoadingErrors.h"
#include "machine/device/UserDeviceDef.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>

TEST(CNCProjectSetupTest, ProjectOriginCorners)
{
    CNCProjectSetup setup;
    setup.stockWidth = 40;
    setup.stockHeight = 30;
    const Point2 expected[] = { { 0, 0 }, { 40, 0 }, { 20, 15 }, { 0, 30 }, { 40, 30 }, { 0, 0 } };
    for (int origin = 0; origin < 6; ++origin) {
        SCOPED_TRACE(origin);
        setup.projectOrigin = origin;
        Point2 out(-1, -1);
        setup.GetCoordForProjectOrigin(out);
        EXPECT_EQ(out.x, expected[origin].x);
        EXPECT_EQ(out.y, expected[origin].y);
    }
}

TEST(CNCProjectSetupTest, ElementRoundTripRefusesNonFiniteValues)
{
    CNCProjectSetup setup;
    setup.maxDepth = 18.5f;
    setup.zZero = 1;
    setup.lastPreviewTexture = QStringLiteral("Oak.jpg");
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("CNCProjectSetup"));
    setup.WriteTo(writer);
    writer.writeEndElement();

    xml.replace(QStringLiteral("<SafeZ Value=\"20\"/>"), QStringLiteral("<SafeZ Value=\"inf\"/>"));
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    CNCProjectSetup back;
    EXPECT_TRUE(back.ReadFrom(reader));
    EXPECT_EQ(back, setup);
    EXPECT_FLOAT_EQ(back.stockTopZ, 18.5f); // Z zero on the bed
}

TEST(CNCProjectSetupTest, DeviceDefaultsRoundTrip)
{
    CNCProjectSetup setup;
    setup.safeZ = 31.5f;
    setup.useRetractZ = false;
    setup.stockWidth = 610;
    setup.projectOrigin = 2;
    setup.zZero = 1;
    setup.lastPreviewTexture = QStringLiteral("Oak.jpg");
    UserDeviceDef device;
    setup.WriteTo(&device);
    CNCProjectSetup back;
    back.ReadFrom(&device);
    back.UpdateComputedValues();
    setup.UpdateComputedValues();
    EXPECT_TRUE(back == setup);
}

namespace {

// Reads one CNCProjectSetup element, collecting the loading warnings.
QStringList readSetup(const QString &xml, CNCProjectSetup &setup, QString *after = nullptr)
{
    g_LoadingErrors.clear();
    QXmlStreamReader reader(xml);
    reader.readNextStartElement(); // the project
    reader.readNextStartElement(); // CNCProjectSetup
    EXPECT_TRUE(setup.ReadFrom(reader));
    EXPECT_TRUE(reader.isEndElement());
    EXPECT_EQ(reader.name(), u"CNCProjectSetup");
    if (after && reader.readNextStartElement())
        *after = reader.name().toString();
    const QStringList warnings = g_LoadingErrors;
    g_LoadingErrors.clear();
    return warnings;
}

} // namespace

TEST(CNCProjectSetupTest, AttributeAndOlderTextFormsWithTheirWarnings)
{
    struct Case {
        const char *name;
        const char *children; // the setup element starts on line 2, its children on line 3
        const char *warning; // empty: none
        std::function<bool(const CNCProjectSetup &)> holds;
    };
    const Case cases[] = {
        { "no other children", "", "",
          [](const CNCProjectSetup &s) {
              CNCProjectSetup unchanged;
              unchanged.stockWidth = 300;
              return s == unchanged;
          } },
        { "float that is not a number", "<SafeZ Value=\"abc\"/>",
          "Line 3 : Could not convert XML Attrib 'SafeZ' = 'abc' to Float",
          [](const CNCProjectSetup &s) { return s.safeZ == 20.0f; } },
        { "first attribute not Value", "<SafeZ Unit=\"in\" Value=\"3\"/>", "",
          [](const CNCProjectSetup &s) { return s.safeZ == 20.0f; } },
        { "older float text", "<SafeZ>12.5</SafeZ>",
          "Line 3 : Unsupported XML tag format for 'SafeZ'",
          [](const CNCProjectSetup &s) { return s.safeZ == 12.5f; } },
        { "older text that is not a number", "<MaxDepth>deep</MaxDepth>",
          "Line 3 : Unsupported XML format and value for 'MaxDepth' = 'deep'",
          [](const CNCProjectSetup &s) { return s.maxDepth == 10.0f; } },
        { "older origin text is not read", "<ProjectOrigin>2</ProjectOrigin>",
          "Line 3 : Unsupported XML tag format for 'ProjectOrigin'",
          [](const CNCProjectSetup &s) { return s.projectOrigin == 0; } },
        { "flag 2 is true", "<UseRetractZ Value=\"2\"/>", "",
          [](const CNCProjectSetup &s) { return s.useRetractZ; } },
        { "flag yes", "<UseRetractZ Value=\"yes\"/>",
          "Line 3 : Could not convert XML Attrib 'UseRetractZ' = 'yes' to Bool",
          [](const CNCProjectSetup &s) { return s.useRetractZ; } },
        { "units beyond 32 bits", "<ProjUnits Value=\"99999999999\"/>",
          "Line 3 : Could not convert XML Attrib 'ProjUnits' = '99999999999'",
          [](const CNCProjectSetup &s) { return s.projUnits == 1; } },
        { "quality that is not a number", "<SimQuality Value=\"hi\"/>",
          "Line 3 : Could not convert XML Attrib 'SimQuality' = 'hi' to Int",
          [](const CNCProjectSetup &s) { return s.simQuality == 1; } },
        { "older texture text", "<LastPreviewTexture>Oak.jpg</LastPreviewTexture>",
          "Line 3 : Unsupported XML tag format for 'LastPreviewTexture'",
          [](const CNCProjectSetup &s) { return s.lastPreviewTexture == "Oak.jpg"; } },
        { "unknown child and a repeat",
          "<Colour Value=\"red\"/><Z_Zero Value=\"1\"/><Z_Zero Value=\"7\"/>", "",
          [](const CNCProjectSetup &s) { return s.zZero == 7; } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString xml
            = QStringLiteral("<Project>\n<CNCProjectSetup>\n%1<StockWidth>300</StockWidth>"
                             "</CNCProjectSetup><Next/></Project>")
                  .arg(QLatin1String(c.children));
        CNCProjectSetup setup;
        QString after;
        QStringList warnings = readSetup(xml, setup, &after);
        EXPECT_EQ(setup.stockWidth, 300.0f) << "the next child is still read";
        EXPECT_TRUE(warnings.removeOne(
            QStringLiteral("Line 3 : Unsupported XML tag format for 'StockWidth'")));
        EXPECT_EQ(warnings,
                  c.warning[0] ? QStringList { QLatin1String(c.warning) } : QStringList());
        EXPECT_TRUE(c.holds(setup));
        EXPECT_EQ(after, "Next");
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST(CNCProjectSetupTest, WrittenElementReadsBackWhole)
{
    CNCProjectSetup setup;
    setup.safeZ = 0.1234567f;
    setup.stockWidth = 1234.567f;
    setup.stockHeight = 1234567.0f;
    setup.useRetractZ = false;
    setup.projectOrigin = 4;
    setup.zZero = 1;
    setup.simQuality = 3;
    setup.lastPreviewTexture = QStringLiteral("Oak & <Ash>.jpg");
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("Project"));
    writer.writeStartElement(QStringLiteral("CNCProjectSetup"));
    setup.WriteTo(writer);
    writer.writeEndElement();
    writer.writeEndElement();
    EXPECT_TRUE(xml.contains(QStringLiteral("<CNCProjectSetup><SafeZ Value=\"0.1234567\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<PocketLift Value=\"5\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<SimQuality Value=\"3\"/></CNCProjectSetup>")));

    CNCProjectSetup back;
    back.safeZ = 99;
    EXPECT_TRUE(readSetup(xml, back).isEmpty());
    EXPECT_EQ(back, setup) << "floats come back exactly";

    // An outside XML reader takes the element as written.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml.toUtf8());
    out.close();
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        GTEST_SKIP() << "xmllint is missing";
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               { QStringLiteral("--xpath"),
                 QStringLiteral("concat(count(/Project/CNCProjectSetup/*),'|',"
                                "/Project/CNCProjectSetup/*[1]/@Value,'|',"
                                "name(/Project/CNCProjectSetup/*[12]),'|',"
                                "/Project/CNCProjectSetup/LastPreviewTexture/@Value)"),
                 file });
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(lint.readAllStandardOutput()).trimmed(),
              QStringLiteral("12|0.1234567|SimQuality|Oak & <Ash>.jpg"));
}

TEST(CNCProjectSetupTest, HeightsFollowZZeroAndTheRetractRule)
{
    struct Case {
        const char *name;
        int zZero;
        float retractZ;
        bool useRetract;
        float top, bottom, retract, safe;
    };
    const Case cases[] = {
        { "top of stock", 0, 5, true, 0, -10, 5, 20 },
        { "bed", 1, 5, true, 10, 0, 15, 30 },
        { "any other code is the bed", 2, 5, true, 10, 0, 15, 30 },
        { "retract above safe", 0, 25, true, 0, -10, 20, 20 },
        { "no fast retraction", 0, 5, false, 0, -10, 20, 20 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CNCProjectSetup setup;
        setup.maxDepth = 10;
        setup.safeZ = 20;
        setup.retractZ = c.retractZ;
        setup.useRetractZ = c.useRetract;
        setup.zZero = c.zZero;
        setup.UpdateComputedValues();
        EXPECT_EQ(setup.stockTopZ, c.top);
        EXPECT_EQ(setup.stockBottomZ, c.bottom);
        EXPECT_EQ(setup.retractHeightZ, c.retract);
        EXPECT_EQ(setup.safeHeightZ, c.safe);
    }

    CNCProjectSetup stock;
    stock.stockWidth = 300;
    stock.stockHeight = 200;
    stock.projectOrigin = 2;
    Point2 origin;
    stock.GetCoordForProjectOrigin(origin);
    EXPECT_EQ(origin.x, 150.0f);
    EXPECT_EQ(origin.y, 100.0f);
    stock.projectOrigin = 7;
    stock.GetCoordForProjectOrigin(origin);
    EXPECT_EQ(origin.x, 0.0f);
    EXPECT_EQ(origin.y, 0.0f);
}

TEST(CNCProjectSetupTest, DeviceKeysOfTheWrongTypeAreIgnored)
{
    UserDeviceDef device;
    device.Set(QLatin1StringView("Project_SafeZ"), QStringLiteral("20"));
    device.Set(QLatin1StringView("Project_UseRetractZ"), 0);
    device.Set(QLatin1StringView("Project_ProjectOrigin"), 2.9);
    device.Set(QLatin1StringView("SimQuality"), 4);
    CNCProjectSetup setup;
    setup.safeZ = 7;
    setup.ReadFrom(&device);
    EXPECT_EQ(setup.safeZ, 7.0f);
    EXPECT_TRUE(setup.useRetractZ);
    EXPECT_EQ(setup.projectOrigin, 2) << "truncated toward zero";
    EXPECT_EQ(setup.simQuality, 4);
}
