// Dock tab titles on a real main window with tabified docks.
#include "ui/kit/DockTabTitles.h"

#include "../../support/TestSupport.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "settings/Preferences.h"
#include "ui/design/SingleDockTitle.h"
#include "ui/kit/Core_Style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDockWidget>
#include <QHoverEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using OstraneTest::waitUntil;

const char *const Titles = R"("TabsReplaceDockTitles": true)";

// A main window with three docks tabified on the right and one alone on the left.
class DockTabTitlesTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        m_savedPrefs = ENG.prefs;
        ENG.prefs = &prefs;
        loadStyle(Titles);

        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QLabel(QStringLiteral("Design")));
        const char *names[] = { "Layers", "Operations", "Machine" };
        for (const char *name : names) {
            auto *dock = new QDockWidget(QLatin1String(name), window.get());
            dock->setObjectName(QStringLiteral("dock") + QLatin1String(name));
            dock->setWidget(new QLabel(QLatin1String(name)));
            window->addDockWidget(Qt::RightDockWidgetArea, dock);
            tabified.append(dock);
        }
        window->tabifyDockWidget(tabified[0], tabified[1]);
        window->tabifyDockWidget(tabified[0], tabified[2]);
        alone = new QDockWidget(QStringLiteral("Properties"), window.get());
        alone->setObjectName(QStringLiteral("dockProperties"));
        alone->setWidget(new QLabel(QStringLiteral("Properties")));
        window->addDockWidget(Qt::LeftDockWidgetArea, alone);
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        ENG.prefs = m_savedPrefs;
        Globs::Style()->clearStyleSheet();
        OstraneTest::TempFolderTest::TearDown();
    }

    void loadStyle(const char *features)
    {
        const QString file = writeFile(QStringLiteral("docks.vsstyle"),
                                       QByteArray(R"({"Name": "Docks", "Features": {)") + features
                                           + "}}STYLEBEGIN");
        ASSERT_TRUE(Globs::Style()->loadStyleSheet(file));
    }

    void start()
    {
        titles = new DockTabTitles(window.get());
        settle();
    }

    // Runs the event loop until no refresh ran for a while.
    void settle()
    {
        quint64 seen = titles->refreshCount();
        for (int quiet = 0; quiet < 4;) {
            QTest::qWait(25);
            if (titles->refreshCount() == seen) {
                ++quiet;
            } else {
                quiet = 0;
                seen = titles->refreshCount();
            }
        }
    }

    // The restyle after a change of style, as the application sends it.
    void restyle()
    {
        QEvent change(QEvent::StyleChange);
        QApplication::sendEvent(window.get(), &change);
        settle();
    }

    QTabBar *dockBar() const
    {
        for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
            if (bar->isVisible() && bar->count() >= 2)
                return bar;
        return nullptr;
    }

    QSet<QDockWidget *> docks() const
    {
        QSet<QDockWidget *> all(tabified.cbegin(), tabified.cend());
        all.insert(alone);
        return all;
    }

    static QWidget *buttonsOf(QTabBar *bar, int index)
    {
        for (auto side : { QTabBar::LeftSide, QTabBar::RightSide })
            if (QWidget *widget = bar->tabButton(index, side);
                widget && widget->objectName() == "DockTabButtons")
                return widget;
        return nullptr;
    }

    static int containersOn(QTabBar *bar)
    {
        int count = 0;
        for (int i = 0; i < bar->count(); ++i)
            count += buttonsOf(bar, i) ? 1 : 0;
        return count;
    }

    Preferences prefs;
    Preferences *m_savedPrefs = nullptr;
    std::unique_ptr<QMainWindow> window;
    QList<QDockWidget *> tabified;
    QDockWidget *alone = nullptr;
    DockTabTitles *titles = nullptr;
};

TEST_F(DockTabTitlesTest, TheCurrentTabCarriesTheButtonsAndCloseClosesItsDock)
{
    start();
    QTabBar *bar = dockBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    const int current = bar->currentIndex();
    QDockWidget *dock = DockTabTitles::dockForTab(bar, current, docks());
    ASSERT_NE(dock, nullptr);
    QWidget *buttons = buttonsOf(bar, current);
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(bar->tabButton(current, QTabBar::RightSide), buttons);
    EXPECT_EQ(buttons->property("dock").value<QObject *>(), dock);
    EXPECT_EQ(containersOn(bar), 1) << "only the current tab";
    EXPECT_EQ(bar->elideMode(), Qt::ElideRight);
    EXPECT_FALSE(bar->usesScrollButtons());
    EXPECT_TRUE(bar->styleSheet().startsWith("/* DockTabTitles */ QTabBar::tab:selected { "
                                             "min-width: "));
    for (QDockWidget *tab : std::as_const(tabified)) {
        ASSERT_NE(tab->titleBarWidget(), nullptr);
        EXPECT_EQ(tab->titleBarWidget()->objectName(), "DockTabHiddenTitle");
    }

    // The lone dock wears a one-tab title with the same close button.
    auto *single = qobject_cast<SingleDockTitle *>(alone->titleBarWidget());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->tabBar()->tabText(0), "Properties");
    EXPECT_NE(buttonsOf(single->tabBar(), 0), nullptr);

    auto *close = buttons->findChild<QToolButton *>(QStringLiteral("DockTabButton"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close");
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(dock->isVisible());
    settle();
    QTabBar *after = dockBar();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->count(), 2);
    EXPECT_NE(buttonsOf(after, after->currentIndex()), nullptr);
    EXPECT_EQ(containersOn(after), 1);

    // Switching tabs moves the buttons.
    after->setCurrentIndex(after->currentIndex() == 0 ? 1 : 0);
    settle();
    EXPECT_NE(buttonsOf(after, after->currentIndex()), nullptr);
    EXPECT_EQ(containersOn(after), 1);
}

TEST_F(DockTabTitlesTest, TurningTheFeatureOffRestoresTheBar)
{
    QTabBar *bar = dockBar();
    ASSERT_NE(bar, nullptr);
    bar->setElideMode(Qt::ElideMiddle);
    bar->setUsesScrollButtons(true);
    start();
    ASSERT_EQ(containersOn(bar), 1);
    ASSERT_EQ(bar->elideMode(), Qt::ElideRight);

    loadStyle("");
    restyle();
    EXPECT_EQ(bar->elideMode(), Qt::ElideMiddle);
    EXPECT_TRUE(bar->usesScrollButtons());
    EXPECT_EQ(containersOn(bar), 0);
    EXPECT_TRUE(bar->styleSheet().isEmpty());
    for (QDockWidget *dock : std::as_const(tabified))
        EXPECT_EQ(dock->titleBarWidget(), nullptr);
    EXPECT_EQ(alone->titleBarWidget(), nullptr);

    // On again: the first saved values still hold for the next restore.
    loadStyle(Titles);
    restyle();
    EXPECT_EQ(containersOn(bar), 1);
    loadStyle("");
    restyle();
    EXPECT_EQ(bar->elideMode(), Qt::ElideMiddle);
}

TEST_F(DockTabTitlesTest, ASheetSetByAnotherIsLeftAlone)
{
    QTabBar *bar = dockBar();
    ASSERT_NE(bar, nullptr);
    const QString foreign = QStringLiteral("QTabBar::tab { color: red; }");
    bar->setStyleSheet(foreign);
    start();
    EXPECT_EQ(bar->styleSheet(), foreign);
    EXPECT_EQ(containersOn(bar), 1) << "the buttons still come";
}

TEST_F(DockTabTitlesTest, TitleBarsAreNotSwappedWhileAMouseButtonIsHeld)
{
    loadStyle(R"("TabsReplaceDockTitles": true, "ThemedFloatingDockTitles": true)");
    start();
    QDockWidget *floating = tabified[2];
    floating->setFloating(true);
    settle();
    QWidget *title = floating->titleBarWidget();
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->objectName(), "FloatingDockTitle");
    auto *text = title->findChild<QLabel *>(QStringLiteral("FloatingDockTitleText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Machine");
    EXPECT_NE(title->findChild<QToolButton *>(QStringLiteral("FloatingDockTitleFloat")), nullptr);
    EXPECT_NE(title->findChild<QToolButton *>(QStringLiteral("FloatingDockTitleClose")), nullptr);

    loadStyle(Titles);
    QTest::mousePress(window->centralWidget(), Qt::LeftButton);
    ASSERT_NE(QGuiApplication::mouseButtons(), Qt::NoButton);
    const quint64 before = titles->refreshCount();
    restyle();
    QTest::qWait(450);
    EXPECT_EQ(floating->titleBarWidget(), title) << "held: no swap";
    EXPECT_GE(titles->refreshCount(), before + 3) << "the restyle, then a look every 150 ms";

    QTest::mouseRelease(window->centralWidget(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return floating->titleBarWidget() == nullptr; }, 1000));
}

TEST_F(DockTabTitlesTest, OneChangeGivesABoundedNumberOfRefreshes)
{
    struct Case {
        const char *name;
        const char *features;
    };
    const Case cases[] = {
        { "titles", Titles },
        { "icons", R"("TabsReplaceDockTitles": true, "DockTabIcons": true)" },
        { "iconsOnSide",
          R"("TabsReplaceDockTitles": true, "DockTabIcons": true, "DockTabsOnSide": true)" },
    };
    start();
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadStyle(c.features);
        restyle();
        const quint64 settled = titles->refreshCount();
        tabified[1]->setWindowTitle(QStringLiteral("Operations (%1)").arg(c.name));
        settle();
        const quint64 spent = titles->refreshCount() - settled;
        EXPECT_GE(spent, 1u);
        EXPECT_LE(spent, 4u);
        QTest::qWait(200);
        EXPECT_EQ(titles->refreshCount(), settled + spent) << "quiet once settled";
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST_F(DockTabTitlesTest, IconModeShowsIconsAndWidensTheHoveredTab)
{
    loadStyle(R"("TabsReplaceDockTitles": true, "DockTabIcons": true)");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    const QIcon layers(red);
    const QIcon fallback(blue);
    QTabBar *bar = dockBar();
    ASSERT_NE(bar, nullptr);
    const bool expanding = bar->expanding();
    start();
    titles->setTabIcons({ { QStringLiteral("dockLayers"), layers } }, fallback);
    settle();

    EXPECT_FALSE(bar->expanding());
    EXPECT_EQ(bar->iconSize(), Globs::Style()->iconSizeDockWidgets());
    for (int i = 0; i < bar->count(); ++i) {
        QDockWidget *dock = DockTabTitles::dockForTab(bar, i, docks());
        ASSERT_NE(dock, nullptr);
        EXPECT_EQ(bar->tabIcon(i).cacheKey(), (dock == tabified[0] ? layers : fallback).cacheKey());
        EXPECT_EQ(bar->tabToolTip(i), dock->windowTitle());
    }
    const QString sheet = bar->styleSheet();
    EXPECT_TRUE(sheet.contains("QTabBar::tab:!selected { color: transparent; width: "));
    EXPECT_TRUE(sheet.contains("QTabBar::tab:selected { width: "));
    EXPECT_FALSE(sheet.contains("/* hover"));

    // Hovering a tab that is not current widens it to show its title.
    const int other = bar->currentIndex() == 0 ? 1 : 0;
    QHoverEvent hover(QEvent::HoverMove, bar->tabRect(other).center(), QPointF(-1, -1));
    QApplication::sendEvent(bar, &hover);
    EXPECT_EQ(bar->property("dockTabHoverIndex").toInt(), other);
    settle();
    EXPECT_TRUE(bar->styleSheet().contains(
        QStringLiteral("/* hover %1 */ QTabBar::tab:!selected:hover { color: "
                       "palette(window-text); width: ")
            .arg(other)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    settle();
    EXPECT_FALSE(bar->styleSheet().contains("/* hover"));

    // Off again: plain tabs, expanding as before, no icon rules.
    loadStyle(Titles);
    restyle();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->tabIcon(i).isNull()) << i;
    EXPECT_EQ(bar->expanding(), expanding);
    EXPECT_FALSE(bar->styleSheet().contains("transparent"));
}

TEST_F(DockTabTitlesTest, TheDockTabPositionPreferencePlacesTheTabs)
{
    struct Case {
        const char *name;
        const char *features;
        int preference;
        QTabWidget::TabPosition left;
        QTabWidget::TabPosition right;
        QTabWidget::TabPosition top;
        QTabBar::Shape shape; // of the tabified docks' bar, on the right
    };
    const Case cases[] = {
        { "styleChoosesBelow", Titles, 0, QTabWidget::South, QTabWidget::South, QTabWidget::South,
          QTabBar::RoundedSouth },
        { "styleChoosesSide", R"("TabsReplaceDockTitles": true, "DockTabsOnSide": true)", 0,
          QTabWidget::West, QTabWidget::East, QTabWidget::South, QTabBar::RoundedEast },
        { "alongTheTop", R"("TabsReplaceDockTitles": true, "DockTabsOnSide": true)", 1,
          QTabWidget::South, QTabWidget::South, QTabWidget::South, QTabBar::RoundedSouth },
        { "downTheSide", Titles, 2, QTabWidget::West, QTabWidget::East, QTabWidget::South,
          QTabBar::RoundedEast },
        { "onTopDownTheSide", R"("DockTabsOnTop": true)", 2, QTabWidget::West, QTabWidget::East,
          QTabWidget::North, QTabBar::RoundedEast },
        { "onTopAlong", R"("DockTabsOnTop": true)", 1, QTabWidget::North, QTabWidget::North,
          QTabWidget::North, QTabBar::RoundedNorth },
        { "noFeatureNoSide", "", 2, QTabWidget::South, QTabWidget::South, QTabWidget::South,
          QTabBar::RoundedSouth },
    };
    start();
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadStyle(c.features);
        prefs.DockTabPosition = c.preference;
        restyle();
        EXPECT_EQ(window->tabPosition(Qt::LeftDockWidgetArea), c.left);
        EXPECT_EQ(window->tabPosition(Qt::RightDockWidgetArea), c.right);
        EXPECT_EQ(window->tabPosition(Qt::TopDockWidgetArea), c.top);
        EXPECT_EQ(window->tabPosition(Qt::BottomDockWidgetArea), c.top);
        QTabBar *bar = dockBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->shape(), c.shape);
        const bool replaced = QByteArray(c.features).contains("TabsReplaceDockTitles");
        if (DockTabTitles::isSideTabBar(bar) && replaced) {
            // Down an east bar the buttons stack top to bottom.
            QWidget *buttons = buttonsOf(bar, bar->currentIndex());
            ASSERT_NE(buttons, nullptr);
            EXPECT_EQ(buttons->layout()->contentsMargins(), QMargins(0, 0, 0, 10));
        }
        ++ran;
    }
    EXPECT_EQ(ran, 7);
}

TEST_F(DockTabTitlesTest, ButtonContainersFollowTheShapeAndTheCloseSide)
{
    struct Case {
        const char *name;
        const char *features;
        QTabBar::Shape shape;
        QBoxLayout::Direction direction;
        QMargins margins;
        int extraWidth; // of the close button beyond the icon
    };
    const Case cases[] = {
        { "default", Titles, QTabBar::RoundedSouth, QBoxLayout::LeftToRight, QMargins(0, 0, 10, 0),
          2 },
        { "closeFirst", R"("TabsReplaceDockTitles": true, "TabCloseFirst": true)",
          QTabBar::RoundedNorth, QBoxLayout::LeftToRight, QMargins(6, 0, 0, 4), 0 },
        { "west", R"("TabsReplaceDockTitles": true, "TabCloseFirst": true)",
          QTabBar::TriangularWest, QBoxLayout::BottomToTop, QMargins(0, 10, 0, 0), 0 },
        { "east", Titles, QTabBar::RoundedEast, QBoxLayout::TopToBottom, QMargins(0, 0, 0, 10), 2 },
    };
    start();
    const QSize icon = Globs::Style()->iconSizeDockWidgets();
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loadStyle(c.features);
        std::unique_ptr<QWidget> buttons(titles->createTabButtons(tabified[0], c.shape));
        EXPECT_EQ(buttons->objectName(), "DockTabButtons");
        EXPECT_EQ(buttons->property("tabShape").toInt(), int(c.shape));
        EXPECT_EQ(buttons->property("iconSize").toSize(), icon);
        auto *layout = qobject_cast<QBoxLayout *>(buttons->layout());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->direction(), c.direction);
        EXPECT_EQ(layout->contentsMargins(), c.margins);
        auto *close = buttons->findChild<QToolButton *>(QStringLiteral("DockTabButton"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->size(), QSize(icon.width() + c.extraWidth, icon.height() + 2));
        ++ran;
    }
    EXPECT_EQ(ran, 4);

    // A dock that cannot close gets an empty container.
    tabified[1]->setFeatures(QDockWidget::DockWidgetMovable);
    std::unique_ptr<QWidget> none(titles->createTabButtons(tabified[1], QTabBar::RoundedSouth));
    EXPECT_EQ(none->findChild<QToolButton *>(), nullptr);

    // With the close button first, the buttons sit on the tab's left side.
    loadStyle(R"("TabsReplaceDockTitles": true, "TabCloseFirst": true)");
    restyle();
    QTabBar *bar = dockBar();
    ASSERT_NE(bar, nullptr);
    QWidget *left = bar->tabButton(bar->currentIndex(), QTabBar::LeftSide);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->objectName(), "DockTabButtons");
    EXPECT_EQ(containersOn(bar), 1);
}

TEST(DockTabTitlesHelpersTest, ForeignTabDataNamesNoDock)
{
    QTabBar bar;
    bar.addTab(QStringLiteral("A"));
    bar.addTab(QStringLiteral("B"));
    QDockWidget dock(QStringLiteral("Dock"));
    bar.setTabData(0, QVariant::fromValue(quint64(reinterpret_cast<quintptr>(&dock))));
    bar.setTabData(1, QVariant::fromValue(quint64(0x1234)));
    const QSet<QDockWidget *> docks { &dock };
    EXPECT_EQ(DockTabTitles::dockForTab(&bar, 0, docks), &dock);
    EXPECT_EQ(DockTabTitles::dockForTab(&bar, 1, docks), nullptr);
    EXPECT_EQ(DockTabTitles::dockForTab(&bar, 2, docks), nullptr);
    EXPECT_EQ(DockTabTitles::dockForTab(&bar, -1, docks), nullptr);
    EXPECT_EQ(DockTabTitles::dockForTab(&bar, 0, {}), nullptr);
}

} // namespace
