#include "app/SettingsBrowser.h"
#include "ScreensFolder.h"

#include "app/SettingRow.h"
#include "core/Engine.h"
#include "ui/widgets/QCZFontComboBox.h"
#include "ui/widgets/QNumEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <memory>

namespace {

QString settingsScreens() { return OstraneTest::ScreensFolder(QStringLiteral("app")); }

// Stored values by key, with a count of writes and of live calls per key.
struct Store {
    QMap<QString, QVariant> values;
    QMap<QString, int> writes;
    QMap<QString, int> lives;
    QMap<QString, QVariant> lastLive;

    SettingBinding bind(const QString &key, const QVariant &initial, const QVariant &defaults)
    {
        values[key] = initial;
        SettingBinding binding;
        binding.get = [this, key] { return values.value(key); };
        binding.set = [this, key](const QVariant &value) {
            values[key] = value;
            ++writes[key];
        };
        binding.getDefault = [defaults] { return defaults; };
        return binding;
    }
    std::function<void(const QVariant &)> live(const QString &key)
    {
        return [this, key](const QVariant &value) {
            ++lives[key];
            lastLive[key] = value;
        };
    }
};

class SettingsBrowserTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedUnits = ENG.designUnits.type;
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
    }
    void TearDown() override { ENG.designUnits.SetUnits(m_savedUnits); }

    // Two pages over every kind of row.
    QList<SettingsSection> everyKind()
    {
        SettingsSection display { QStringLiteral("Display"), QString(), {} };
        display.entries << SettingsTable::Check(QStringLiteral("CrossKey"))
                               .Label(QStringLiteral("Show centre cross"))
                               .Bind(m_store.bind(QStringLiteral("CrossKey"), false, false))
                               .Live(m_store.live(QStringLiteral("CrossKey")));
        display.entries << SettingsTable::Slider(QStringLiteral("Zoom"), 1, 5)
                               .Label(QStringLiteral("Zoom speed"))
                               .Ticks({ QStringLiteral("Slow"), QStringLiteral("Medium"),
                                        QStringLiteral("Fast") })
                               .LiveOnRelease()
                               .Live(m_store.live(QStringLiteral("Zoom")))
                               .Bind(m_store.bind(QStringLiteral("Zoom"), 1, 1));
        display.entries << SettingsTable::Spin(QStringLiteral("Shade"), 0, 255)
                               .Label(QStringLiteral("Grid shade"))
                               .Description(QStringLiteral("How <b>dark</b> the grid lines are"))
                               .Suffix(QStringLiteral(" %"))
                               .EnabledWhen(QStringLiteral("CrossKey"), nullptr)
                               .Bind(m_store.bind(QStringLiteral("Shade"), 10, 10));
        display.entries << SettingsTable::DoubleSpin(QStringLiteral("Opacity"), 0, 1, 0.05, 2)
                               .Label(QStringLiteral("Preview opacity"))
                               .Bind(m_store.bind(QStringLiteral("Opacity"), 0.1, 0.1));
        display.entries << SettingsTable::Font(QStringLiteral("UiFont"))
                               .Label(QStringLiteral("Interface font"));
        display.entries << SettingsTable::Check(QStringLiteral("Hidden"))
                               .Label(QStringLiteral("Never shown"))
                               .Visible([] { return false; });

        SettingsSection machine { QStringLiteral("Machine"), QString(), {} };
        machine.entries << SettingsTable::Distance(QStringLiteral("Clearance"), 0, 500, 0.5, 2)
                               .Label(QStringLiteral("Safe height"))
                               .Restart()
                               .Bind(m_store.bind(QStringLiteral("Clearance"), 25.4, 10.0));
        machine.entries << SettingsTable::FontHeight(QStringLiteral("TextHeight"))
                               .Label(QStringLiteral("Label height"))
                               .Bind(m_store.bind(QStringLiteral("TextHeight"), 5.0, 5.0));
        machine.entries << SettingsTable::Choice(QStringLiteral("Origin"))
                               .Label(QStringLiteral("Job origin"))
                               .Option(QStringLiteral("Front left"), 0)
                               .Option(QStringLiteral("Centre"), 4)
                               .Bind(m_store.bind(QStringLiteral("Origin"), 4, 0));
        machine.entries << SettingsTable::Text(QStringLiteral("Port"))
                               .Label(QStringLiteral("Pendant port"))
                               .ValidChars(QStringLiteral("0123456789."))
                               .MaxLength(3)
                               .FullWidth()
                               .Bind(m_store.bind(QStringLiteral("Port"), QString(), QString()));
        machine.entries << SettingsTable::Action(QStringLiteral("Clear"),
                                                 QStringLiteral("Clear history"),
                                                 [this](SettingRow &) { ++m_actions; })
                               .Label(QStringLiteral("Recent files"));
        machine.entries << SettingsTable::Custom(QStringLiteral("Extra"), [this](SettingRow &row) {
            auto *button = new QPushButton(QStringLiteral("Calibrate camera"));
            button->setToolTip(QStringLiteral("Opens the lens wizard"));
            row.onCommit = [this] { ++m_customCommits; };
            return button;
        });
        return { display, machine };
    }

    template<class Control> Control *controlOf(SettingsBrowser &browser, const char *key)
    {
        SettingRow *row = browser.row(QString::fromLatin1(key));
        EXPECT_NE(row, nullptr) << key;
        return row ? qobject_cast<Control *>(row->control()) : nullptr;
    }

    static QStringList shownKeys(const SettingsBrowser &browser)
    {
        QStringList keys;
        for (const SettingsBrowser::Section &section : browser.sections()) {
            for (SettingRow *row : section.rows) {
                if (!row->isHidden())
                    keys << row->entry().key;
            }
        }
        return keys;
    }

    Store m_store;
    int m_actions = 0;
    int m_customCommits = 0;
    UNITS m_savedUnits = UNITS_MM_SEC;
};

TEST_F(SettingsBrowserTest, BuildsEveryKindAndSavesAPicture)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    browser.resize(900, 700);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));

    ASSERT_EQ(browser.sections().size(), 2);
    EXPECT_EQ(browser.sections().at(0).rows.size(), 5); // the invisible row has none
    EXPECT_EQ(browser.row(QStringLiteral("Hidden")), nullptr);
    EXPECT_EQ(browser.row(QString()), nullptr);
    EXPECT_EQ(browser.sidebar()->count(), 2);
    EXPECT_EQ(browser.sidebar()->currentRow(), 0);

    EXPECT_FALSE(controlOf<QCheckBox>(browser, "CrossKey")->isChecked());
    EXPECT_EQ(controlOf<QSpinBox>(browser, "Shade")->value(), 10);
    EXPECT_EQ(controlOf<QSpinBox>(browser, "Shade")->suffix(), QStringLiteral(" %"));
    EXPECT_EQ(controlOf<QComboBox>(browser, "Origin")->currentText(), QStringLiteral("Centre"));
    EXPECT_NE(controlOf<QCZFontComboBox>(browser, "UiFont"), nullptr);
    EXPECT_NE(controlOf<QNumEntry>(browser, "TextHeight"), nullptr);
    EXPECT_EQ(browser.row(QStringLiteral("TextHeight"))->value().toDouble(), 5.0);

    // The slider shows tick texts from its minimum, then numbers.
    auto *slider = browser.row(QStringLiteral("Zoom"))->findChild<QSlider *>();
    auto *sliderText = browser.row(QStringLiteral("Zoom"))
                           ->findChild<QLabel *>(QStringLiteral("SettingSliderValue"));
    slider->setValue(2);
    EXPECT_EQ(sliderText->text(), QStringLiteral("Medium"));
    slider->setValue(4);
    EXPECT_EQ(sliderText->text(), QStringLiteral("4"));

    // Rows without a value, and the last row of each card.
    EXPECT_FALSE(browser.row(QStringLiteral("Clear"))->value().isValid());
    QTest::mouseClick(controlOf<QPushButton>(browser, "Clear"), Qt::LeftButton);
    EXPECT_EQ(m_actions, 1);
    EXPECT_TRUE(browser.row(QStringLiteral("Extra"))->property("last").toBool());
    EXPECT_FALSE(browser.row(QStringLiteral("Clear"))->property("last").toBool());

    const QImage image = browser.grab().toImage();
    EXPECT_TRUE(image.save(settingsScreens() + QStringLiteral("/settings-browser.png")));
}

TEST_F(SettingsBrowserTest, FilterIsALowerCaseAndOverTextsAndPageTitlesNeverKeys)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    browser.resize(900, 400);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    const QStringList all = shownKeys(browser);

    struct Case {
        const char *typed;
        QStringList shown;
    };
    const QList<Case> cases {
        { "  GRID   Shade ", { QStringLiteral("Shade") } },
        { "grid height", {} },
        // A description in markup is searched as its plain text.
        { "dark grid", { QStringLiteral("Shade") } },
        { "centre", { QStringLiteral("CrossKey"), QStringLiteral("Origin") } },
        // A page title shows every row of its page.
        { "MACHINE",
          { QStringLiteral("Clearance"), QStringLiteral("TextHeight"), QStringLiteral("Origin"),
            QStringLiteral("Port"), QStringLiteral("Clear"), QStringLiteral("Extra") } },
        { "history", { QStringLiteral("Clear") } },
        { "lens wizard", { QStringLiteral("Extra") } },
        // Keys are never searched.
        { "crosskey", {} },
        { "clearance", {} },
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        browser.searchField()->clear();
        QTest::keyClicks(browser.searchField(), QString::fromLatin1(c.typed));
        EXPECT_EQ(shownKeys(browser), c.shown);
        EXPECT_EQ(browser.emptyLabel()->isHidden(), !c.shown.isEmpty());
        for (const SettingsBrowser::Section &section : browser.sections()) {
            bool any = false;
            for (SettingRow *row : section.rows)
                any = any || !row->isHidden();
            EXPECT_EQ(section.header->isHidden(), !any);
            EXPECT_EQ(section.card->isHidden(), !any);
            EXPECT_EQ(section.item->isHidden(), !any);
        }
        ++run;
    }
    EXPECT_EQ(run, cases.size());

    // What the user sees when nothing matches.
    browser.searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(browser.emptyLabel()->isVisible());
    EXPECT_EQ(browser.emptyLabel()->text(), QStringLiteral("No matching settings"));
    browser.grab().save(settingsScreens() + QStringLiteral("/settings-browser-empty.png"));

    // Hiding the last row of a card moves "last" up.
    browser.searchField()->setText(QStringLiteral("pendant"));
    EXPECT_TRUE(browser.row(QStringLiteral("Port"))->property("last").toBool());
    EXPECT_FALSE(browser.row(QStringLiteral("Extra"))->property("last").toBool());

    browser.scrollArea()->verticalScrollBar()->setValue(
        browser.scrollArea()->verticalScrollBar()->maximum());
    browser.searchField()->clear();
    EXPECT_EQ(shownKeys(browser), all);
    EXPECT_TRUE(browser.emptyLabel()->isHidden());
    EXPECT_EQ(browser.scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(browser.sidebar()->currentRow(), 0);
    EXPECT_TRUE(browser.row(QStringLiteral("Extra"))->property("last").toBool());
}

TEST_F(SettingsBrowserTest, DistanceFollowsTheDesignUnitsWithoutAnEdit)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    SettingRow *row = browser.row(QStringLiteral("Clearance"));
    auto *box = qobject_cast<QDoubleSpinBox *>(row->control());
    ASSERT_NE(box, nullptr);
    QSignalSpy edits(&browser, &SettingsBrowser::valueChanged);

    EXPECT_DOUBLE_EQ(box->value(), 25.4);
    ENG.designUnits.SetUnits(UNITS_IN_MIN);
    browser.refreshUnits();
    EXPECT_DOUBLE_EQ(box->value(), 1.0);
    ENG.designUnits.SetUnits(UNITS_MM_SEC);
    browser.refreshUnits();
    EXPECT_DOUBLE_EQ(box->value(), 25.4);
    EXPECT_EQ(row->value().toDouble(), double(25.4f)); // kept exactly
    EXPECT_EQ(edits.count(), 0);
    EXPECT_FALSE(row->isChanged());

    // 2 typed in inches stores 2 inches in millimetres, to float precision.
    ENG.designUnits.SetUnits(UNITS_IN_SEC);
    browser.refreshUnits();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_GE(edits.count(), 1);
    EXPECT_FALSE(browser.commit() == false) << "a committed restart row asks for a restart";
    EXPECT_NEAR(m_store.values.value(QStringLiteral("Clearance")).toDouble(), 50.8, 1e-5);
    EXPECT_EQ(float(m_store.values.value(QStringLiteral("Clearance")).toDouble()), 50.8f);
}

TEST_F(SettingsBrowserTest, SpinStepsByTheWholePartOfItsStep)
{
    struct Case {
        double step;
        int expected;
    };
    const Case cases[] { { 0.5, 1 }, { 1.0, 1 }, { 2.9, 2 }, { 5.0, 5 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        SettingsBrowser browser;
        SettingsSection page { QStringLiteral("Page"), QString(), {} };
        page.entries << SettingsTable::Spin(QStringLiteral("S"), 0, 100).Step(c.step);
        browser.setSections({ page });
        auto *box = qobject_cast<QSpinBox *>(browser.row(QStringLiteral("S"))->control());
        ASSERT_NE(box, nullptr);
        box->stepUp();
        EXPECT_EQ(box->value(), c.expected);
    }
}

TEST_F(SettingsBrowserTest, LiveOnReleaseCallsLiveOncePerDrag)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    SettingRow *row = browser.row(QStringLiteral("Zoom"));
    auto *slider = row->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    QSignalSpy changes(row, &SettingRow::changed);

    slider->setSliderDown(true);
    for (int position : { 2, 3, 4, 5 })
        slider->setSliderPosition(position);
    EXPECT_EQ(m_store.lives.value(QStringLiteral("Zoom")), 0);
    slider->setSliderDown(false);
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(m_store.lives.value(QStringLiteral("Zoom")), 1);
    EXPECT_EQ(m_store.lastLive.value(QStringLiteral("Zoom")).toInt(), 5);

    // A keyboard step goes to live at once.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(m_store.lives.value(QStringLiteral("Zoom")), 2);
    EXPECT_EQ(m_store.lastLive.value(QStringLiteral("Zoom")).toInt(), 4);
}

TEST_F(SettingsBrowserTest, CommitWritesOnlyChangedRowsAndTheRestartFlagSticks)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    auto *cross = controlOf<QCheckBox>(browser, "CrossKey");
    auto *opacity = controlOf<QDoubleSpinBox>(browser, "Opacity");
    auto *origin = controlOf<QComboBox>(browser, "Origin");

    // A float stored as 0.1 is not a change against the box's 0.1.
    EXPECT_FALSE(browser.row(QStringLiteral("Opacity"))->isChanged());
    cross->click();
    origin->setCurrentIndex(0);
    origin->setCurrentIndex(1); // edited and edited back
    opacity->setValue(0.5);

    EXPECT_FALSE(browser.commit());
    EXPECT_EQ(m_store.writes.value(QStringLiteral("CrossKey")), 1);
    EXPECT_EQ(m_store.writes.value(QStringLiteral("Opacity")), 1);
    EXPECT_EQ(m_store.writes.value(QStringLiteral("Origin")), 0);
    EXPECT_EQ(m_store.writes.value(QStringLiteral("Shade")), 0);
    EXPECT_EQ(m_store.values.value(QStringLiteral("Opacity")).toDouble(), 0.5);
    EXPECT_EQ(m_customCommits, 1); // a hook always runs

    browser.row(QStringLiteral("Clearance"))->setValue(30.0);
    EXPECT_TRUE(browser.commit());
    EXPECT_TRUE(browser.commit()); // nothing new, still asks for the restart
    EXPECT_EQ(m_customCommits, 3);

    // Cancel hands the first value back to live rows that changed.
    const int crossLives = m_store.lives.value(QStringLiteral("CrossKey"));
    browser.revertLive();
    EXPECT_EQ(m_store.lives.value(QStringLiteral("CrossKey")), crossLives + 1);
    EXPECT_EQ(m_store.lastLive.value(QStringLiteral("CrossKey")).toBool(), false);
    EXPECT_EQ(m_store.lives.value(QStringLiteral("Zoom")), 0);
}

TEST_F(SettingsBrowserTest, DependentRowFollowsItsCheckRow)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    auto *cross = controlOf<QCheckBox>(browser, "CrossKey");
    SettingRow *shade = browser.row(QStringLiteral("Shade"));
    EXPECT_FALSE(shade->control()->isEnabled());

    cross->click();
    EXPECT_TRUE(shade->control()->isEnabled());
    shade->setValue(40);
    EXPECT_FALSE(shade->resetButton()->isHidden());
    EXPECT_TRUE(shade->property("modified").toBool());

    // Disabled: the value stays off its default but shows no marker.
    cross->click();
    EXPECT_FALSE(shade->control()->isEnabled());
    EXPECT_TRUE(shade->resetButton()->isHidden());
    EXPECT_FALSE(shade->property("modified").toBool());
}

TEST_F(SettingsBrowserTest, ResetButtonAndAccentShowExactlyOffTheDefault)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    SettingRow *opacity = browser.row(QStringLiteral("Opacity"));
    SettingRow *origin = browser.row(QStringLiteral("Origin"));
    SettingRow *port = browser.row(QStringLiteral("Port"));
    SettingRow *check = browser.row(QStringLiteral("CrossKey"));

    // Stored off the default from the start.
    EXPECT_FALSE(origin->resetButton()->isHidden());
    EXPECT_TRUE(origin->property("modified").toBool());
    // At the default.
    EXPECT_TRUE(opacity->resetButton()->isHidden());
    EXPECT_FALSE(opacity->property("modified").toBool());
    EXPECT_TRUE(check->resetButton()->isHidden());

    qobject_cast<QCheckBox *>(check->control())->click();
    EXPECT_FALSE(check->resetButton()->isHidden());
    EXPECT_TRUE(check->property("modified").toBool());

    QSignalSpy changes(check, &SettingRow::changed);
    const int lives = m_store.lives.value(QStringLiteral("CrossKey"));
    check->resetButton()->click();
    EXPECT_FALSE(qobject_cast<QCheckBox *>(check->control())->isChecked());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(m_store.lives.value(QStringLiteral("CrossKey")), lives + 1);
    EXPECT_TRUE(check->resetButton()->isHidden());
    EXPECT_FALSE(check->property("modified").toBool());

    // A full-width row shows the accent only.
    port->setValue(QStringLiteral("12"));
    EXPECT_TRUE(port->property("modified").toBool());
    EXPECT_TRUE(port->resetButton()->isHidden());
}

TEST_F(SettingsBrowserTest, TextRowTakesOnlyItsCharactersAndLength)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    auto *edit = controlOf<QLineEdit>(browser, "Port");
    QTest::keyClicks(edit, QStringLiteral("1a.b23"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.2"));
}

TEST_F(SettingsBrowserTest, ValuesCompareAsFloatsAndVariants)
{
    EXPECT_TRUE(SettingRow::valuesEqual(QVariant(0.1f), QVariant(0.1)));
    EXPECT_TRUE(SettingRow::valuesEqual(QVariant(true), QVariant(1)));
    EXPECT_TRUE(SettingRow::valuesEqual(QVariant(), QVariant()));
    EXPECT_FALSE(SettingRow::valuesEqual(QVariant(), QVariant(0)));
    EXPECT_FALSE(
        SettingRow::valuesEqual(QVariant(QStringLiteral("a")), QVariant(QStringLiteral("b"))));
    EXPECT_TRUE(
        SettingRow::valuesEqual(QVariant(QStringLiteral("a")), QVariant(QStringLiteral("a"))));
}

TEST_F(SettingsBrowserTest, WheelScrollsThePageUntilTheSpinBoxHasFocus)
{
    SettingsBrowser browser;
    browser.setSections(everyKind());
    browser.resize(900, 250);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    auto *box = controlOf<QDoubleSpinBox>(browser, "Opacity");
    QScrollBar *bar = browser.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    auto wheel = [&] {
        QWheelEvent event(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    };
    wheel();
    EXPECT_GT(bar->value(), 0);
    EXPECT_DOUBLE_EQ(box->value(), 0.1);

    box->activateWindow();
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    const int scrolled = bar->value();
    wheel();
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_NE(box->value(), 0.1);
}

} // namespace
