#include "ui/mainwindow/Core_CutPalette.h"

#include "ShapeTestKit.h"
#include "TestSupport.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "settings/Preferences.h"
#include "ui/mainwindow/MainWindow.h"
#include "undo/UndoSystem.h"

#include <QAction>
#include <QColor>
#include <QTest>

#include <memory>

namespace {

class CutPaletteTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Globs::Undo()->Purge();
    }
    void TearDown() override
    {
        if (m_window)
            m_window->ReplaceSelection({});
        Globs::Undo()->Purge();
        m_shapes.clear(); // before the layers they point to
        m_window.reset();
        TempFolderTest::TearDown();
    }
    void start(const QByteArray &prefs = "{\"UseThemeLayerPalette\": false}")
    {
        writeFile(QStringLiteral("prefs.ini"), prefs);
        m_window = std::make_unique<MainWindow>();
    }
    QAction *button(int slot) const { return Core_CutPalette::PaletteAction(slot); }

    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<PathShape>> m_shapes;
};

TEST_F(CutPaletteTest, TheNearestSlotWithinTheLimit)
{
    start();
    ASSERT_EQ(ENG.layers.size(), 32);
    // A palette of white with two greys, so the distances are the test's.
    for (Layer *layer : std::as_const(ENG.layers))
        layer->color = QColor(255, 255, 255);
    ENG.layers[5]->color = QColor(100, 100, 100);
    ENG.layers[3]->color = QColor(20, 20, 20);
    ENG.layers[7]->color = QColor(20, 20, 20);
    ENG.layers[31]->color = QColor(0, 200, 0);
    struct Case {
        const char *name;
        QColor colour;
        bool loose;
        bool tools;
        int slot;
    };
    // Squared distances are never 2559 or 15359 (no sum of three squares),
    // so 2558 and 15358 are the nearest below the limits.
    const Case cases[] = {
        { "exact", QColor(100, 100, 100), false, false, 5 },
        { "2558 strict", QColor(150, 107, 103), false, false, 5 },
        { "2560 strict", QColor(148, 116, 100), false, false, -1 },
        { "15358 loose", QColor(223, 115, 102), true, false, 5 },
        { "15361 loose", QColor(223, 114, 106), true, false, -1 },
        { "2560 loose", QColor(148, 116, 100), true, false, 5 },
        { "a tie takes the lower slot", QColor(21, 20, 20), false, false, 3 },
        { "tool colours without the flag", QColor(0, 200, 0), false, false, -1 },
        { "tool colours with the flag", QColor(0, 200, 0), false, true, 31 },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Globs::Prefs()->LooseColorMatch = c.loose;
        EXPECT_EQ(CZ_GetColorIndex(c.colour, c.tools), c.slot);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
    Globs::Prefs()->LooseColorMatch = false;
    EXPECT_EQ(CZ_GetColorIndex(QColor(20, 20, 20), ~uint64_t(0)), -1);
    EXPECT_EQ(CZ_GetColorIndex(QColor(20, 20, 20), uint64_t(1) << 3), 7);
}

TEST_F(CutPaletteTest, APaletteFileSetsTheSlotsItNames)
{
    struct Case {
        const char *name;
        QByteArray file;
        int slot;
        QColor expected;
    };
    const QColor before(1, 2, 3);
    const Case cases[] = {
        { "one red", R"(["ff0000"])", 0, QColor(255, 0, 0) },
        { "one red, the rest built in", R"(["ff0000"])", 1, QColor(0, 0, 255) },
        { "alpha ignored", R"(["80102030"])", 0, QColor(0x10, 0x20, 0x30) },
        { "a number keeps the slot", R"(["ff0000", 12])", 1, before },
        { "a number sign keeps the slot", R"(["ff0000", "#00ff00"])", 1, before },
        { "not an array: all built in", R"({"0": "ff0000"})", 0, QColor(0, 0, 0) },
        { "not JSON: all built in", "ff0000", 2, QColor(255, 0, 0) },
        { "33 entries change nothing", "[" + QByteArray("\"ffffff\",").repeated(32) + "\"ffffff\"]",
          0, before },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QColor> colours(32, before);
        Core_CutPalette::ApplyPaletteFile(c.file, colours);
        ASSERT_EQ(colours.size(), 32);
        EXPECT_EQ(colours.at(c.slot), c.expected);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST_F(CutPaletteTest, TheWindowTakesThePaletteFileIntoItsLayers)
{
    writeFile(QStringLiteral("palette.json"), R"(["ff0000"])");
    start();
    ASSERT_EQ(ENG.layers.size(), 32);
    EXPECT_EQ(ENG.layers.at(0)->color, QColor(255, 0, 0));
    EXPECT_EQ(ENG.layers.at(1)->color, QColor(0, 0, 255));
    EXPECT_EQ(ENG.layers.at(30)->kind, 2);
    EXPECT_EQ(ENG.layers.at(29)->kind, 1);
    const QImage icon = button(0)->icon().pixmap(18, 18).toImage();
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(255, 0, 0));
    EXPECT_EQ(Core_CutPalette::ActiveCutButton(), 0);
    EXPECT_TRUE(button(0)->isChecked());
}

TEST_F(CutPaletteTest, APressIsOneUndoStepEvenWithNothingSelected)
{
    start();
    button(4)->trigger();
    EXPECT_EQ(Core_CutPalette::ActiveCutButton(), 4);
    EXPECT_TRUE(button(4)->isChecked());
    EXPECT_FALSE(button(0)->isChecked());
    EXPECT_EQ(Globs::Undo()->UndoList().count, 1);
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Select new cut index"));

    // Pressing the current button keeps it checked.
    button(4)->trigger();
    EXPECT_TRUE(button(4)->isChecked());

    Globs::Undo()->Undo();
    Globs::Undo()->Undo();
    EXPECT_EQ(Core_CutPalette::ActiveCutButton(), 0);
    EXPECT_TRUE(button(0)->isChecked());
    EXPECT_FALSE(button(4)->isChecked());
}

TEST_F(CutPaletteTest, APressMovesTheUnlockedSelectedShapes)
{
    start();
    m_shapes.push_back(ShapeTestKit::RectPath(0, 0, 10, 10));
    m_shapes.push_back(ShapeTestKit::RectPath(20, 0, 10, 10));
    PathShape *free = m_shapes.at(0).get();
    PathShape *locked = m_shapes.at(1).get();
    free->SetLayer(ENG.layers.at(0));
    locked->SetLayer(ENG.layers.at(0));
    locked->flags |= ShapeFlag::locked;
    m_window->ReplaceSelection({ free, locked });
    button(2)->trigger();
    EXPECT_EQ(free->GetLayer(), ENG.layers.at(2));
    EXPECT_EQ(locked->GetLayer(), ENG.layers.at(0));
    Globs::Undo()->Undo();
    EXPECT_EQ(free->GetLayer(), ENG.layers.at(0));
}

} // namespace
