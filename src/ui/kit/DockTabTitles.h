#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QSet>
#include <QStyleOptionTab>
#include <QTabBar>

class QDockWidget;
class QLayout;
class QMainWindow;
class QToolButton;

// Restyles the main window's dock widgets after the style's dock features:
// where tabified docks' tab bars sit, whether a tab bar replaces the docks'
// title bars (with a close button on the current tab), whether tabs show
// icons instead of titles, whether tabs drag out to float, and whether
// floating docks get a themed title. It works through the public API of
// QMainWindow, QDockWidget and QTabBar only, and saves each tab-bar setting
// it changes, as first found, in a dynamic property, so switching a feature
// off restores the bar. Refreshes are coalesced into one per event-loop turn.
//
//     auto *titles = new DockTabTitles(mainWindow);
//     titles->setTabIcons({ { "dockLayers", layersIcon } }, panelIcon);
class DockTabTitles : public QObject {
    Q_OBJECT

public:
    // Parented to the window; lives as long as it.
    explicit DockTabTitles(QMainWindow *window);
    ~DockTabTitles() override;

    // Icons by a dock's object name or class name, and the one for the rest.
    void setTabIcons(const QHash<QString, QIcon> &icons, const QIcon &fallback);
    void scheduleRefresh();
    void refresh();
    void watch(QObject *object);

    void updateDockOptions(bool dragTabsToFloat);
    void updateTabBar(QTabBar *bar, const QSet<QDockWidget *> &docks);
    void restoreTabBar(QTabBar *bar);
    void updateTabIcons(QTabBar *bar, const QSet<QDockWidget *> &docks, bool icons);
    void updateTabSheet(QTabBar *bar, const QSet<QDockWidget *> &docks, bool replaced, bool icons);
    void updateTitleBar(QDockWidget *dock, bool tabbed, bool themedFloating, bool replaceTitles);
    void updateSingleTitle(QDockWidget *dock, const QSet<QDockWidget *> &docks, bool icons);
    void resyncHover(QTabBar *bar);

    // The dock a tab stands for: the tab data holds its address. Null
    // outside the bar or for an address that is not one of docks.
    static QDockWidget *dockForTab(const QTabBar *bar, int index, const QSet<QDockWidget *> &docks);
    QIcon iconFor(const QDockWidget *dock) const;
    QWidget *createTabButtons(QDockWidget *dock, QTabBar::Shape shape);
    QToolButton *createTabButton(const QString &iconPath, const QString &toolTip, QWidget *parent,
                                 QLayout *layout);
    static bool isSideTabBar(const QTabBar *bar);
    static QStyleOptionTab tabBarStyleOption(const QTabBar *bar, int index);
    static int tabWidthWithoutText(const QTabBar *bar, int index);
    QString hoverRule(const QTabBar *bar, const QSet<QDockWidget *> &docks,
                      const QString &dimension) const;

    // How many refreshes ran, for tests and benchmarks.
    quint64 refreshCount() const { return m_refreshCount; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *m_window = nullptr;
    bool m_queued = false;
    bool m_running = false;
    bool m_hoverResync = false;
    QHash<QString, QIcon> m_tabIcons;
    QIcon m_fallbackIcon;
    QHash<QString, QIcon> m_buttonIcons; // by path
    quint64 m_refreshCount = 0;
};
