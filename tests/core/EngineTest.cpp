#include "core/Engine.h"

#include "TestSupport.h"
#include "core/CoreGUI.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"

namespace {

TEST(EngineTest, StartsWithNothingSelectedAndMillimetres)
{
    const Engine engine;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(engine.model.flagsA[i], 0) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(engine.model.counters[i], 0) << i;
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(engine.model.flagsB[i], i == 4 ? 1 : 0) << i;
    EXPECT_EQ(engine.model.paletteIndex, -1);

    EXPECT_EQ(engine.project, nullptr);
    EXPECT_EQ(engine.prefs, nullptr);
    EXPECT_EQ(engine.userDevice, nullptr);
    EXPECT_EQ(engine.connection, nullptr);
    EXPECT_EQ(engine.protocol, nullptr);
    EXPECT_EQ(engine.restBridge, nullptr);
    EXPECT_TRUE(engine.settingsFolder.isEmpty());
    EXPECT_FLOAT_EQ(engine.outputProgressPercent, -1.0f);
    EXPECT_FALSE(engine.releaseMode);
    EXPECT_FALSE(engine.closeRequested);
    for (const UnitConv *units : { &engine.deviceUnits, &engine.controlUnits, &engine.designUnits })
        EXPECT_EQ(units->type, UNITS_MM_SEC);
}

TEST(EngineTest, OwnsAnEmptyOperationsManagerOfItsOwn)
{
    const Engine engine;
    ASSERT_NE(engine.operations, nullptr);
    EXPECT_NE(engine.operations.get(), Globs::Operations());
    EXPECT_TRUE(engine.operations->GetOperations().isEmpty());
}

TEST(CoreGUITest, StartsWithNoWindowsPublished)
{
    const CoreGUI gui;
    EXPECT_EQ(gui.mainWindow, nullptr);
    EXPECT_EQ(gui.centralWidget, nullptr);
    EXPECT_EQ(gui.notifyTarget, nullptr);
    EXPECT_EQ(gui.editWindow, nullptr);
    EXPECT_EQ(gui.machineControl, nullptr);
    EXPECT_FALSE(gui.isDefaultProfile);
    EXPECT_FALSE(gui.operationEditorOpen);
}

} // namespace
