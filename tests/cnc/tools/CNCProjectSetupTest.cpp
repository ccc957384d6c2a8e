#include "cnc/tools/CNCProjectSetup.h"

#include "machine/device/UserDeviceDef.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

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
