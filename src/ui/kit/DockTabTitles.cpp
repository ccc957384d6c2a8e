#include "DockTabTitles.h"

#include "app/CZApplication.h"
#include "core/Globs.h"
#include "settings/Preferences.h"
#include "ui/design/SingleDockTitle.h"
#include "ui/kit/Core_Style.h"
#include "ui/kit/FloatingDockTitle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPointingDevice>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

const QString SheetMarker = QStringLiteral("/* DockTabTitles */ ");
const QString ButtonsName = QStringLiteral("DockTabButtons");
const QString SingleTitleName = QStringLiteral("SingleDockTitle");
const QString FloatingTitleName = QStringLiteral("FloatingDockTitle");
const QString HiddenTitleName = QStringLiteral("DockTabHiddenTitle");
const QString CloseIconPath = QStringLiteral(":/res/icons/Widgets/clean-dock-close.vsv");

// Title bars are never swapped during a drag; look again this much later.
constexpr int HeldButtonRetryMs = 150;

// DockTabPosition: 0 as the style chooses, 1 along the top, 2 down the side.
constexpr int DockTabPositionStyle = 0;
constexpr int DockTabPositionSide = 2;

bool hasFeature(const char *name)
{
    const Core_Style *style = Globs::Style();
    return style && style->hasFeature(name);
}

QSize dockIconSize()
{
    const Core_Style *style = Globs::Style();
    return style ? style->iconSizeDockWidgets() : QSize(18, 18);
}

// Reaches the option the bar builds for its own painting.
struct TabBarAccess : QTabBar {
    using QTabBar::initStyleOption;
};

void takeButtons(QTabBar *bar, int index, QTabBar::ButtonPosition side)
{
    QWidget *widget = bar->tabButton(index, side);
    if (!widget || widget->objectName() != ButtonsName)
        return;
    bar->setTabButton(index, side, nullptr);
    widget->deleteLater();
}

} // namespace

DockTabTitles::DockTabTitles(QMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    if (!m_window)
        return;
    connect(m_window, &QMainWindow::tabifiedDockWidgetActivated, this,
            &DockTabTitles::scheduleRefresh);
    if (auto *app = qobject_cast<CZApplication *>(QCoreApplication::instance()))
        connect(app, &CZApplication::iconSizesChanged, this, &DockTabTitles::scheduleRefresh);
    m_window->installEventFilter(this);
    scheduleRefresh();
}

DockTabTitles::~DockTabTitles() = default;

void DockTabTitles::setTabIcons(const QHash<QString, QIcon> &icons, const QIcon &fallback)
{
    m_tabIcons = icons;
    m_fallbackIcon = fallback;
    scheduleRefresh();
}

void DockTabTitles::scheduleRefresh()
{
    if (m_running || m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        refresh();
    });
}

void DockTabTitles::refresh()
{
    if (!m_window || m_running)
        return;
    m_running = true;
    ++m_refreshCount;

    const bool onTop = hasFeature(Core_Style::FeatureDockTabsOnTop);
    const bool replace = hasFeature(Core_Style::FeatureTabsReplaceDockTitles);
    const bool icons = hasFeature(Core_Style::FeatureDockTabIcons);
    const bool dragToFloat = hasFeature(Core_Style::FeatureDragTabsToFloat);
    const bool themedFloating = hasFeature(Core_Style::FeatureThemedFloatingDockTitles);
    const bool onSide = hasFeature(Core_Style::FeatureDockTabsOnSide);
    const int preference = Globs::Prefs() ? Globs::Prefs()->DockTabPosition : DockTabPositionStyle;

    const QTabWidget::TabPosition along = onTop ? QTabWidget::North : QTabWidget::South;
    const bool sideways = (replace || onTop)
        && (preference == DockTabPositionSide || (preference == DockTabPositionStyle && onSide));
    const std::pair<Qt::DockWidgetArea, QTabWidget::TabPosition> positions[] = {
        { Qt::TopDockWidgetArea, along },
        { Qt::BottomDockWidgetArea, along },
        { Qt::LeftDockWidgetArea, sideways ? QTabWidget::West : along },
        { Qt::RightDockWidgetArea, sideways ? QTabWidget::East : along },
    };
    for (const auto &[area, position] : positions)
        if (m_window->tabPosition(area) != position)
            m_window->setTabPosition(area, position);

    updateDockOptions(dragToFloat);

    QList<QDockWidget *> dockList;
    for (QObject *child : m_window->children())
        if (auto *dock = qobject_cast<QDockWidget *>(child))
            dockList.append(dock);
    const QSet<QDockWidget *> docks(dockList.cbegin(), dockList.cend());

    QSet<QDockWidget *> tabbed;
    // The window's own tab bars may change while the loop adds buttons.
    const QObjectList children = m_window->children();
    for (QObject *child : children) {
        auto *bar = qobject_cast<QTabBar *>(child);
        if (!bar)
            continue;
        watch(bar);
        const bool replaced = bar->isVisible() && bar->count() >= 2 && replace;
        if (replaced) {
            for (int i = 0; i < bar->count(); ++i)
                if (QDockWidget *dock = dockForTab(bar, i, docks))
                    tabbed.insert(dock);
            updateTabBar(bar, docks);
        } else if (!replace) {
            restoreTabBar(bar);
        }
        updateTabIcons(bar, docks, icons);
        updateTabSheet(bar, docks, replaced, icons);

        if (!bar->property("dockTabOrigMovable").isValid())
            bar->setProperty("dockTabOrigMovable", bar->isMovable());
        const bool movable = dragToFloat || bar->property("dockTabOrigMovable").toBool();
        if (bar->isMovable() != movable)
            bar->setMovable(movable);
    }

    for (QDockWidget *dock : std::as_const(dockList)) {
        watch(dock);
        updateTitleBar(dock, tabbed.contains(dock), themedFloating, replace);
        updateSingleTitle(dock, docks, icons);
    }
    m_running = false;
}

void DockTabTitles::watch(QObject *object)
{
    if (auto *dock = qobject_cast<QDockWidget *>(object)) {
        connect(dock, &QDockWidget::topLevelChanged, this, &DockTabTitles::scheduleRefresh,
                Qt::UniqueConnection);
        connect(dock, &QDockWidget::featuresChanged, this, &DockTabTitles::scheduleRefresh,
                Qt::UniqueConnection);
        connect(dock, &QWidget::windowTitleChanged, this, &DockTabTitles::scheduleRefresh,
                Qt::UniqueConnection);
        return;
    }
    auto *bar = qobject_cast<QTabBar *>(object);
    if (!bar)
        return;
    bar->installEventFilter(this);
    if (!bar->testAttribute(Qt::WA_Hover))
        bar->setAttribute(Qt::WA_Hover);
    if (!bar->property("dockTabHoverIndex").isValid())
        bar->setProperty("dockTabHoverIndex", -1);
    connect(bar, &QTabBar::currentChanged, this, &DockTabTitles::scheduleRefresh,
            Qt::UniqueConnection);
}

void DockTabTitles::updateDockOptions(bool dragTabsToFloat)
{
    if (!m_window->property("dockTabOrigDockOptions").isValid())
        m_window->setProperty("dockTabOrigDockOptions", int(m_window->dockOptions()));
    const QMainWindow::DockOptions saved(m_window->property("dockTabOrigDockOptions").toInt());
    const QMainWindow::DockOptions wanted
        = dragTabsToFloat ? saved | QMainWindow::GroupedDragging : saved;
    if (m_window->dockOptions() != wanted)
        m_window->setDockOptions(wanted);
}

void DockTabTitles::updateTabBar(QTabBar *bar, const QSet<QDockWidget *> &docks)
{
    if (!bar->property("dockTabOrigElideMode").isValid()) {
        bar->setProperty("dockTabOrigElideMode", int(bar->elideMode()));
        bar->setProperty("dockTabOrigScrollButtons", bar->usesScrollButtons());
    }
    if (bar->elideMode() != Qt::ElideRight)
        bar->setElideMode(Qt::ElideRight);
    if (bar->usesScrollButtons())
        bar->setUsesScrollButtons(false);

    const bool closeFirst = hasFeature(Core_Style::FeatureTabCloseFirst);
    const QTabBar::ButtonPosition side = closeFirst ? QTabBar::LeftSide : QTabBar::RightSide;
    const QTabBar::ButtonPosition other = closeFirst ? QTabBar::RightSide : QTabBar::LeftSide;
    const QSize iconSize = dockIconSize();
    for (int i = 0; i < bar->count(); ++i) {
        takeButtons(bar, i, other);
        QDockWidget *dock = dockForTab(bar, i, docks);
        const bool wanted = dock && i == bar->currentIndex();
        QWidget *existing = bar->tabButton(i, side);
        if (existing && existing->objectName() == ButtonsName) {
            const bool valid = wanted
                && existing->property("dock").value<QObject *>() == static_cast<QObject *>(dock)
                && existing->property("tabShape").toInt() == int(bar->shape())
                && existing->property("iconSize").toSize() == iconSize;
            if (valid)
                continue;
            bar->setTabButton(i, side, nullptr);
            existing->deleteLater();
        }
        if (wanted)
            bar->setTabButton(i, side, createTabButtons(dock, bar->shape()));
    }
}

void DockTabTitles::restoreTabBar(QTabBar *bar)
{
    for (int i = 0; i < bar->count(); ++i) {
        takeButtons(bar, i, QTabBar::LeftSide);
        takeButtons(bar, i, QTabBar::RightSide);
    }
    if (!bar->property("dockTabOrigElideMode").isValid())
        return;
    const auto elide = Qt::TextElideMode(bar->property("dockTabOrigElideMode").toInt());
    if (bar->elideMode() != elide)
        bar->setElideMode(elide);
    const bool scroll = bar->property("dockTabOrigScrollButtons").toBool();
    if (bar->usesScrollButtons() != scroll)
        bar->setUsesScrollButtons(scroll);
}

void DockTabTitles::updateTabIcons(QTabBar *bar, const QSet<QDockWidget *> &docks, bool icons)
{
    if (icons) {
        if (!bar->property("dockTabOrigExpanding").isValid())
            bar->setProperty("dockTabOrigExpanding", bar->expanding());
        if (bar->expanding())
            bar->setExpanding(false);
        const QSize iconSize = dockIconSize();
        if (bar->iconSize() != iconSize)
            bar->setIconSize(iconSize);
        for (int i = 0; i < bar->count(); ++i) {
            QDockWidget *dock = dockForTab(bar, i, docks);
            if (!dock)
                continue;
            const QIcon icon = iconFor(dock);
            if (bar->tabIcon(i).cacheKey() != icon.cacheKey())
                bar->setTabIcon(i, icon);
            if (bar->tabToolTip(i) != dock->windowTitle())
                bar->setTabToolTip(i, dock->windowTitle());
        }
        bar->setProperty("dockTabIconsApplied", true);
        return;
    }
    if (!bar->property("dockTabIconsApplied").toBool())
        return;
    for (int i = 0; i < bar->count(); ++i)
        bar->setTabIcon(i, QIcon());
    const bool expanding = bar->property("dockTabOrigExpanding").toBool();
    if (bar->expanding() != expanding)
        bar->setExpanding(expanding);
    bar->setProperty("dockTabIconsApplied", false);
}

void DockTabTitles::updateTabSheet(QTabBar *bar, const QSet<QDockWidget *> &docks, bool replaced,
                                   bool icons)
{
    const int current = bar->currentIndex();
    QDockWidget *currentDock = dockForTab(bar, current, docks);
    const bool side = isSideTabBar(bar);
    const QFontMetrics metrics(bar->font());
    QString rules;
    if (replaced && !icons && !side && currentDock) {
        const int width = metrics.horizontalAdvance(currentDock->windowTitle())
            + tabWidthWithoutText(bar, current) + 2;
        rules += QStringLiteral("QTabBar::tab:selected { min-width: %1px; } ").arg(width);
    }
    if (icons && !side) {
        rules += QStringLiteral("QTabBar::tab:!selected { color: transparent; width: %1px; } ")
                     .arg(bar->iconSize().width());
        rules += hoverRule(bar, docks, QStringLiteral("width"));
        if (currentDock) {
            const int title = metrics.horizontalAdvance(currentDock->windowTitle());
            const QStyleOptionTab option = tabBarStyleOption(bar, current);
            const int text
                = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar).width();
            bool ok = false;
            const int stored = bar->property("dockTabSelectedWidth").toInt(&ok);
            const int base = ok && stored > 0 ? stored : bar->tabRect(current).width();
            const int width = std::max(1, base - text + title + 2);
            bar->setProperty("dockTabSelectedWidth", width);
            const bool closeFirst = hasFeature(Core_Style::FeatureTabCloseFirst);
            rules += QStringLiteral("QTabBar::tab:selected { width: %1px; %2: 0px; } ")
                         .arg(width)
                         .arg(closeFirst ? QStringLiteral("padding-left")
                                         : QStringLiteral("padding-right"));
        }
    }
    if (icons && side) {
        rules += QStringLiteral("QTabBar::tab:!selected { color: transparent; height: %1px; } ")
                     .arg(bar->iconSize().width());
        rules += hoverRule(bar, docks, QStringLiteral("height"));
    }

    const QString sheet = rules.isEmpty() ? QString() : SheetMarker + rules;
    const QString present = bar->styleSheet();
    // A sheet someone else set is theirs.
    if (!present.isEmpty() && !present.startsWith(SheetMarker))
        return;
    if (present == sheet)
        return;
    bar->setStyleSheet(sheet);
    if (bar->testAttribute(Qt::WA_UnderMouse)) {
        QPointer<DockTabTitles> self(this);
        QTimer::singleShot(0, bar, [self, bar] {
            if (self)
                self->resyncHover(bar);
        });
    }
}

void DockTabTitles::updateTitleBar(QDockWidget *dock, bool tabbed, bool themedFloating,
                                   bool replaceTitles)
{
    QWidget *current = dock->titleBarWidget();
    const QString currentName = current ? current->objectName() : QString();
    if (current && currentName != SingleTitleName && currentName != FloatingTitleName
        && currentName != HiddenTitleName)
        return;
    QString wanted;
    if (dock->isFloating())
        wanted = themedFloating ? FloatingTitleName : QString();
    else if (tabbed)
        wanted = HiddenTitleName;
    else if (replaceTitles)
        wanted = SingleTitleName;
    if (wanted == currentName)
        return;
    if ((dock->isFloating() || currentName == FloatingTitleName)
        && QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(HeldButtonRetryMs, this, &DockTabTitles::scheduleRefresh);
        return;
    }
    QWidget *next = nullptr;
    if (wanted == SingleTitleName) {
        next = new SingleDockTitle(dock);
    } else if (wanted == HiddenTitleName) {
        next = new QWidget(dock);
        next->setObjectName(HiddenTitleName);
    } else if (wanted == FloatingTitleName) {
        next = new FloatingDockTitle(dock);
    }
    dock->setTitleBarWidget(next);
    if (current)
        current->deleteLater();
}

void DockTabTitles::updateSingleTitle(QDockWidget *dock, const QSet<QDockWidget *> &docks,
                                      bool icons)
{
    auto *title = qobject_cast<SingleDockTitle *>(dock->titleBarWidget());
    if (!title)
        return;
    QTabBar *bar = title->tabBar();
    if (bar->tabText(0) != dock->windowTitle())
        bar->setTabText(0, dock->windowTitle());
    const QSize iconSize = dockIconSize();
    if (bar->iconSize() != iconSize)
        bar->setIconSize(iconSize);
    const QIcon icon = icons ? iconFor(dock) : QIcon();
    if (bar->tabIcon(0).cacheKey() != icon.cacheKey())
        bar->setTabIcon(0, icon);
    updateTabBar(bar, docks);
    updateTabSheet(bar, docks, true, icons);
}

void DockTabTitles::resyncHover(QTabBar *bar)
{
    if (!bar || !bar->testAttribute(Qt::WA_UnderMouse))
        return;
    m_hoverResync = true;
    const QPointF global = QCursor::pos();
    const QPointF local = bar->mapFromGlobal(global);
    const QPointingDevice *device = QPointingDevice::primaryPointingDevice();
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), global, local, Qt::NoModifier, device);
    QApplication::sendEvent(bar, &leave);
    QHoverEvent move(QEvent::HoverMove, local, global, QPointF(-1, -1), Qt::NoModifier, device);
    QApplication::sendEvent(bar, &move);
    m_hoverResync = false;
    bar->update();
}

QDockWidget *DockTabTitles::dockForTab(const QTabBar *bar, int index,
                                       const QSet<QDockWidget *> &docks)
{
    if (!bar || index < 0 || index >= bar->count())
        return nullptr;
    auto *dock = reinterpret_cast<QDockWidget *>(quintptr(bar->tabData(index).toULongLong()));
    return docks.contains(dock) ? dock : nullptr;
}

QIcon DockTabTitles::iconFor(const QDockWidget *dock) const
{
    const auto byName = m_tabIcons.constFind(dock->objectName());
    if (byName != m_tabIcons.cend())
        return *byName;
    const auto byClass = m_tabIcons.constFind(QLatin1String(dock->metaObject()->className()));
    if (byClass != m_tabIcons.cend())
        return *byClass;
    return m_fallbackIcon;
}

QWidget *DockTabTitles::createTabButtons(QDockWidget *dock, QTabBar::Shape shape)
{
    auto *container = new QWidget;
    container->setObjectName(ButtonsName);
    container->setProperty("dock", QVariant::fromValue(static_cast<QObject *>(dock)));
    container->setProperty("tabShape", int(shape));
    container->setProperty("iconSize", dockIconSize());

    QBoxLayout::Direction direction = QBoxLayout::LeftToRight;
    QMargins margins(0, 0, 10, 0);
    if (shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest) {
        direction = QBoxLayout::BottomToTop;
        margins = QMargins(0, 10, 0, 0);
    } else if (shape == QTabBar::RoundedEast || shape == QTabBar::TriangularEast) {
        direction = QBoxLayout::TopToBottom;
        margins = QMargins(0, 0, 0, 10);
    } else if (hasFeature(Core_Style::FeatureTabCloseFirst)) {
        margins = QMargins(6, 0, 0, 4);
    }
    auto *layout = new QBoxLayout(direction, container);
    layout->setSpacing(2);
    layout->setContentsMargins(margins);

    if (dock && dock->features().testFlag(QDockWidget::DockWidgetClosable)) {
        QToolButton *close = createTabButton(CloseIconPath, tr("Close"), container, layout);
        connect(close, &QToolButton::clicked, dock, &QWidget::close);
    }
    return container;
}

QToolButton *DockTabTitles::createTabButton(const QString &iconPath, const QString &toolTip,
                                            QWidget *parent, QLayout *layout)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("DockTabButton"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Reading the file probes every image format: once per path is enough.
    auto icon = m_buttonIcons.constFind(iconPath);
    if (icon == m_buttonIcons.cend())
        icon = m_buttonIcons.insert(iconPath, QIcon(iconPath));
    button->setIcon(*icon);
    const QSize iconSize = dockIconSize();
    button->setIconSize(iconSize);
    if (hasFeature(Core_Style::FeatureTabCloseFirst))
        button->setFixedSize(iconSize.width(), iconSize.height() + 2);
    else
        button->setFixedSize(iconSize.width() + 2, iconSize.height() + 2);
    button->setToolTip(toolTip);
    if (layout)
        layout->addWidget(button);
    return button;
}

bool DockTabTitles::isSideTabBar(const QTabBar *bar)
{
    switch (bar->shape()) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        return true;
    default:
        return false;
    }
}

QStyleOptionTab DockTabTitles::tabBarStyleOption(const QTabBar *bar, int index)
{
    QStyleOptionTab option;
    void (QTabBar::*init)(QStyleOptionTab *, int) const = &TabBarAccess::initStyleOption;
    (bar->*init)(&option, index);
    return option;
}

int DockTabTitles::tabWidthWithoutText(const QTabBar *bar, int index)
{
    const QStyleOptionTab option = tabBarStyleOption(bar, index);
    const int text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar).width();
    return bar->tabRect(index).width() - std::max(0, text);
}

QString DockTabTitles::hoverRule(const QTabBar *bar, const QSet<QDockWidget *> &docks,
                                 const QString &dimension) const
{
    bool ok = false;
    const int hovered = bar->property("dockTabHoverIndex").toInt(&ok);
    if (!ok || hovered == bar->currentIndex())
        return QString();
    QDockWidget *dock = dockForTab(bar, hovered, docks);
    if (!dock)
        return QString();
    const int size = QFontMetrics(bar->font()).horizontalAdvance(dock->windowTitle())
        + bar->iconSize().width() + 10;
    return QStringLiteral(
               "/* hover %1 */ QTabBar::tab:!selected:hover { color: palette(window-text); "
               "%2: %3px; } ")
        .arg(hovered)
        .arg(dimension)
        .arg(size);
}

bool DockTabTitles::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window) {
        if (type == QEvent::ChildPolished || type == QEvent::LayoutRequest
            || type == QEvent::StyleChange)
            scheduleRefresh();
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::Resize)
        scheduleRefresh();
    auto *bar = qobject_cast<QTabBar *>(watched);
    if (bar && !m_hoverResync
        && (type == QEvent::HoverMove || type == QEvent::HoverLeave || type == QEvent::Leave)) {
        int hovered = -1;
        if (type == QEvent::HoverMove)
            hovered = bar->tabAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        if (hovered == bar->currentIndex())
            hovered = -1;
        if (bar->property("dockTabHoverIndex").toInt() != hovered) {
            bar->setProperty("dockTabHoverIndex", hovered);
            scheduleRefresh();
        }
    }
    return QObject::eventFilter(watched, event);
}
