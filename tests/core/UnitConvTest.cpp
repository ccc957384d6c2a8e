#include "core/UnitConv.h"

#include "TestSupport.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>

#include <cmath>

namespace {

struct UnitConvCase {
    const char *name;
    UNITS code;
    float distFactor;
    float speedFactor;
    const char *distAbbrev;
    const char *distName;
    const char *speedName;
    const char *speedShort;
    const char *choiceName;
};

const UnitConvCase kUnitConvCases[] = {
    { "MmPerSec", UNITS_MM_SEC, 1.0f, 1.0f, "mm", "millimeters", "mm/sec", "mm/s", "mm/sec" },
    { "MmPerMin", UNITS_MM_MIN, 1.0f, 60.0f, "mm", "millimeters", "mm/min", "mm/m", "mm/min" },
    { "InPerSec", UNITS_IN_SEC, 0.039370079f, 0.039370079f, "in", "inches", "in/sec", "in/s",
      "in/sec" },
    { "InPerMin", UNITS_IN_MIN, 0.039370079f, 2.3622048f, "in", "inches", "in/min", "in/m",
      "in/min" },
    { "InMmPerSec", UNITS_IN_MM_SEC, 0.039370079f, 1.0f, "in", "inches", "mm/sec", "mm/s",
      "in / mm/sec" },
    { "InMmPerMin", UNITS_IN_MM_MIN, 0.039370079f, 60.0f, "in", "inches", "mm/min", "mm/m",
      "in / mm/min" },
};

class UnitConvTableTest : public testing::TestWithParam<UnitConvCase> { };

TEST_P(UnitConvTableTest, FactorsAndLabels)
{
    const UnitConvCase &c = GetParam();
    UnitConv units;
    // Start from another system so every field must really be set.
    units.SetUnits(c.code == UNITS_IN_MIN ? UNITS_MM_SEC : UNITS_IN_MIN);
    units.SetUnits(c.code);
    EXPECT_EQ(units.type, c.code);
    EXPECT_FLOAT_EQ(units.distFactor, c.distFactor);
    EXPECT_FLOAT_EQ(units.speedFactor, c.speedFactor);
    EXPECT_EQ(units.distAbbrev, QString::fromLatin1(c.distAbbrev));
    EXPECT_EQ(units.distName, QString::fromLatin1(c.distName));
    EXPECT_EQ(units.speedName, QString::fromLatin1(c.speedName));
    EXPECT_EQ(units.speedShort, QString::fromLatin1(c.speedShort));
    EXPECT_EQ(units.ChoiceName(), QString::fromLatin1(c.choiceName));
}

TEST_P(UnitConvTableTest, ConvertsBothWays)
{
    const UnitConvCase &c = GetParam();
    UnitConv units;
    units.SetUnits(c.code);
    const float storedMm = 254.0f;
    const float storedMmPerSec = 25.4f;
    const float shownDistance = storedMm * units.distFactor;
    const float shownSpeed = storedMmPerSec * units.speedFactor;
    EXPECT_NEAR(shownDistance / units.distFactor, storedMm, 1e-4);
    EXPECT_NEAR(shownSpeed / units.speedFactor, storedMmPerSec, 1e-5);
    if (c.code >= UNITS_IN_SEC)
        EXPECT_NEAR(shownDistance, 10.0f, 1e-5); // 254 mm are 10 in
    else
        EXPECT_FLOAT_EQ(shownDistance, storedMm);
}

INSTANTIATE_TEST_SUITE_P(AllSystems, UnitConvTableTest, testing::ValuesIn(kUnitConvCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(UnitConvTest, UnknownCodeKeepsPreviousSystem)
{
    UnitConv units;
    units.SetUnits(UNITS_IN_MM_SEC);
    units.SetUnits(UNITS(9));
    EXPECT_EQ(int(units.type), 9);
    EXPECT_FLOAT_EQ(units.distFactor, 0.039370079f);
    EXPECT_FLOAT_EQ(units.speedFactor, 1.0f);
    EXPECT_EQ(units.distAbbrev, QStringLiteral("in"));
    EXPECT_EQ(units.speedName, QStringLiteral("mm/sec"));
    EXPECT_EQ(units.ChoiceName(), QStringLiteral("mm/sec"));
}

TEST(UnitConvTest, DefaultIsMillimetresPerSecond)
{
    const UnitConv units;
    EXPECT_EQ(units.type, UNITS_MM_SEC);
    EXPECT_EQ(units.distAbbrev, QStringLiteral("mm"));
    EXPECT_EQ(units.speedShort, QStringLiteral("mm/s"));
}

struct UnitConvDecimalsCase {
    const char *name;
    UNITS code;
    bool speed;
    int wantedDecimals;
    int shownDecimals;
};

const UnitConvDecimalsCase kUnitConvDecimalsCases[] = {
    { "DistMm", UNITS_MM_SEC, false, 2, 2 },         { "DistIn", UNITS_IN_SEC, false, 2, 4 },
    { "DistMmThree", UNITS_MM_MIN, false, 3, 3 },    { "DistMmZero", UNITS_MM_SEC, false, 0, 0 },
    { "VelMmPerSec", UNITS_MM_SEC, true, 2, 2 },     { "VelMmPerMin", UNITS_MM_MIN, true, 2, 1 },
    { "VelInPerMin", UNITS_IN_MIN, true, 2, 2 },     { "VelInPerSec", UNITS_IN_SEC, true, 2, 4 },
    { "VelMmPerMinZero", UNITS_MM_MIN, true, 0, 0 }, // ceil(-1.78) clamped by the box
};

TEST(UnitConvTest, ConfigureShowsWantedPrecisionInDisplayUnits)
{
    int checked = 0;
    for (const UnitConvDecimalsCase &c : kUnitConvDecimalsCases) {
        SCOPED_TRACE(c.name);
        UnitConv units;
        units.SetUnits(c.code);
        QDoubleSpinBox box;
        if (c.speed)
            units.ConfigureVel(&box, 0.0f, 100.0f, 1.0f, c.wantedDecimals);
        else
            units.ConfigureDist(&box, 0.0f, 100.0f, 1.0f, c.wantedDecimals);
        EXPECT_EQ(box.decimals(), c.shownDecimals);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kUnitConvDecimalsCases)));
}

TEST(UnitConvTest, ConfigureDistScalesLimitsWithoutLosingSmallInchValues)
{
    UnitConv units;
    units.SetUnits(UNITS_IN_MIN);
    QDoubleSpinBox box;
    box.setDecimals(2); // a coarse earlier set-up must not round the new range
    units.ConfigureDist(&box, 0.0f, 1.0f, 0.1f, 2);
    EXPECT_EQ(box.decimals(), 4);
    EXPECT_NEAR(box.maximum(), 0.0394, 1e-9);
    EXPECT_NEAR(box.singleStep(), 0.1 / 25.4, 1e-6);

    units.ConfigureVel(&box, 0.0f, 100.0f, 1.0f, 2);
    EXPECT_NEAR(box.maximum(), 236.22, 1e-9);
}

TEST(UnitConvTest, ConfigureClampsSilentlyAndKeepsBlockingState)
{
    UnitConv units;
    QDoubleSpinBox box;
    box.setRange(0.0, 1000.0);
    box.setValue(500.0);
    QSignalSpy spy(&box, &QDoubleSpinBox::valueChanged);

    units.Configure(&box, 0.0f, 100.0f, 1.0f, 1);
    EXPECT_DOUBLE_EQ(box.value(), 100.0);
    EXPECT_DOUBLE_EQ(box.maximum(), 100.0);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(box.signalsBlocked());

    box.blockSignals(true);
    UnitConv::configure(&box, -5.0f, 10.0f, 20.0f, 0.5f, 2);
    EXPECT_TRUE(box.signalsBlocked());
    box.blockSignals(false);
    EXPECT_DOUBLE_EQ(box.value(), 10.0);
    EXPECT_DOUBLE_EQ(box.minimum(), 10.0);
    EXPECT_DOUBLE_EQ(box.singleStep(), 0.5);
    EXPECT_EQ(spy.count(), 0);

    UnitConv::configure(&box, 15.0f, 10.0f, 20.0f, 0.5f, 2);
    EXPECT_DOUBLE_EQ(box.value(), 15.0);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace
