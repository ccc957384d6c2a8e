#include "ui/mainwindow/MainWindow.h"

#include "TestSupport.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "ui/control/JobControlWidget.h"
#include "ui/kit/Core_Style.h"
#include "ui/operations/OperationsView.h"
#include "settings/Preferences.h"

#include <QFontInfo>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolBar>

#include <memory>

namespace {

class MainWindowSizesTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
    }
    // The style is the application's one: leave it as the other tests expect.
    void TearDown() override
    {
        Globs::Style()->setHighDPIScaling(false);
        Globs::Style()->setIconSizeFromIndex(2);
        m_window.reset();
        TempFolderTest::TearDown();
    }

    QSize barIcons(const char *name) const
    {
        return m_window->findChild<QToolBar *>(QString::fromLatin1(name))->iconSize();
    }
    QSize dockIcons(const char *name) const
    {
        if (auto *job = m_window->findChild<JobControlWidget *>(QString::fromLatin1(name)))
            return job->iconSize();
        return m_window->findChild<OperationsView *>(QString::fromLatin1(name))->iconSize();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowSizesTest, AnIndexSizesEveryToolBarAndDock)
{
    struct Case {
        const char *name;
        bool highDpi;
        int index;
        int toolbar;
        int dock;
    };
    const Case cases[] = {
        { "largest", false, 6, 64, 40 },
        { "past the largest", false, 9, 64, 40 },
        { "below the smallest", false, -1, 12, 12 },
        { "middle", false, 3, 32, 24 },
        { "high-DPI offset past its limit", true, -7, 19, 13 },
        { "high-DPI offset", true, 2, 26, 20 },
    };
    const char *const bars[]
        = { "tbMain", "tbArrangement", "tbArrangeLong", "tbCutPalette", "tbNumericEdits",
            "tbText", "tbBoolTools",   "tbTools",       "tbDocking" };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Globs::Style()->setHighDPIScaling(c.highDpi);
        m_window->SetToolbarSizes(c.index, false);
        EXPECT_EQ(Globs::Style()->iconSizeToolbars(), QSize(c.toolbar, c.toolbar));
        EXPECT_EQ(Globs::Style()->iconSizeDockWidgets(), QSize(c.dock, c.dock));
        for (const char *bar : bars)
            EXPECT_EQ(barIcons(bar), QSize(c.toolbar, c.toolbar)) << bar;
        EXPECT_EQ(dockIcons("dwTop"), QSize(c.dock, c.dock));
        EXPECT_EQ(dockIcons("dwBottom"), QSize(c.dock, c.dock));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST_F(MainWindowSizesTest, TheActiveToolOnlyLeavesTheMainToolBars)
{
    m_window->SetToolbarSizes(2, false);
    m_window->SetToolbarSizes(6, true);
    EXPECT_EQ(Globs::Style()->iconSizeToolbars(), QSize(64, 64));
    EXPECT_EQ(barIcons("tbMain"), QSize(24, 24));
    EXPECT_EQ(barIcons("tbCutPalette"), QSize(24, 24));
    EXPECT_EQ(dockIcons("dwTop"), QSize(18, 18));
}

TEST_F(MainWindowSizesTest, AFontHeightIsAHeightOrAnOffsetFromTheBase)
{
    // Preferences of the test's own, put back as they were.
    Preferences own;
    Preferences *const saved = ENG.prefs;
    ENG.prefs = &own;
    Preferences *prefs = &own;
    const float before = Globs::Style()->fontHeight();
    // The base is the interface font as the window first measures it.
    const float base = float(
        QFontInfo(m_window->findChild<QRadioButton *>(QStringLiteral("unitsMmButton"))->font())
            .pixelSize());
    ASSERT_GT(base, 6.0f + 4.0f);
    struct Case {
        const char *name;
        int density;
        float height;
        float expected;
    };
    const Case cases[] = {
        { "standard, the default height", 0, 7.0f, base },
        { "standard, zero", 0, 0.0f, base },
        { "standard, a height", 0, 12.0f, 12.0f },
        { "high-DPI, an offset", 1, 2.0f, base + 2.0f },
        { "high-DPI, past the largest offset", 1, 10.0f, base + 4.0f },
        { "high-DPI, past the smallest offset", 1, -10.0f, base - 4.0f },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs->DisplayDensityIndex = c.density;
        m_window->SetDisplayFontHeight(c.height);
        EXPECT_FLOAT_EQ(Globs::Style()->fontHeight(), c.expected);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
    ENG.prefs = saved;
    Globs::Style()->setFontHeight(before);
}

TEST_F(MainWindowSizesTest, TheUnitSwitchShowsTheDesignUnitsSilently)
{
    auto *mm = m_window->findChild<QRadioButton *>(QStringLiteral("unitsMmButton"));
    auto *in = m_window->findChild<QRadioButton *>(QStringLiteral("unitsInButton"));
    ASSERT_TRUE(mm && in);
    EXPECT_EQ(mm->text(), QStringLiteral("mm"));
    EXPECT_EQ(in->text(), QStringLiteral("in"));
    EXPECT_TRUE(mm->isChecked());
    QSignalSpy mmToggled(mm, &QRadioButton::toggled);
    QSignalSpy inToggled(in, &QRadioButton::toggled);

    const UNITS before = Globs::DesignUnits()->type;
    struct Case {
        UNITS code;
        bool inches;
    };
    const Case cases[] = { { UNITS_IN_SEC, true },
                           { UNITS_MM_MIN, false },
                           { UNITS_IN_MIN, true },
                           { UNITS_IN_MM_MIN, true },
                           { UNITS_MM_SEC, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        Globs::DesignUnits()->type = c.code;
        m_window->UpdateUIUnits();
        EXPECT_EQ(in->isChecked(), c.inches);
        EXPECT_EQ(mm->isChecked(), !c.inches);
    }
    Globs::DesignUnits()->type = before;
    EXPECT_EQ(mmToggled.count(), 0);
    EXPECT_EQ(inToggled.count(), 0);
}

} // namespace
