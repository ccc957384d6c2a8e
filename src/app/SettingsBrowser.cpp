#include "app/SettingsBrowser.h"

#include "app/SettingRow.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

struct Rule {
    const char *selector;
    const char *declarations;
};

QString joinRules(std::initializer_list<Rule> rules)
{
    QString qss;
    for (const Rule &rule : rules) {
        qss += QLatin1String(rule.selector) + QStringLiteral(" { ")
            + QLatin1String(rule.declarations) + QStringLiteral(" }");
    }
    return qss;
}

QString themed(const QString &qss)
{
    Core_Style *style = Globs::Style();
    return style ? style->applyThemeToQss(qss, false) : QString();
}

} // namespace

SettingsBrowser::SettingsBrowser(QWidget *parent)
    : QWidget(parent)
{
    qRegisterMetaType<SettingRow *>("SettingRow*");
    setObjectName(QStringLiteral("SettingsBrowser"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SettingsSearch"));
    m_search->setPlaceholderText(SettingsTable::Tr("Search settings"));
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, &SettingsBrowser::applyFilter);

    m_sidebar = new QListWidget(this);
    m_sidebar->setObjectName(QStringLiteral("SettingsSidebar"));
    m_sidebar->setFixedWidth(200);
    m_sidebar->setIconSize(QSize(18, 18));
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setFocusPolicy(Qt::NoFocus);
    m_sidebar->setMouseTracking(true);
    m_sidebar->viewport()->setAttribute(Qt::WA_Hover);
    connect(m_sidebar, &QListWidget::currentRowChanged, this, &SettingsBrowser::scrollToSection);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("SettingsContent"));
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 12, 24);
    m_contentLayout->setSpacing(0);

    m_empty = new QLabel(SettingsTable::Tr("No matching settings"), m_content);
    m_empty->setObjectName(QStringLiteral("SettingsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setVisible(false);
    m_contentLayout->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("SettingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(m_content);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SettingsBrowser::syncSidebarToScroll);

    auto *columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    columns->addWidget(m_sidebar);
    columns->addWidget(m_scroll, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 0);
    layout->setSpacing(12);
    layout->addWidget(m_search);
    layout->addLayout(columns, 1);
}

SettingsBrowser::~SettingsBrowser() = default;

void SettingsBrowser::setSections(const QList<SettingsSection> &sections)
{
    for (const SettingsSection &page : sections) {
        Section section;
        for (const SettingEntry &entry : page.entries) {
            if (entry.visible && !entry.visible())
                continue;
            if (!section.card) {
                section.header = new QWidget(m_content);
                auto *headerLayout = new QHBoxLayout(section.header);
                headerLayout->setContentsMargins(2, 28, 2, 8);
                headerLayout->setSpacing(10);
                const QIcon icon = page.icon.isEmpty() ? QIcon() : QIcon(page.icon);
                if (!icon.isNull()) {
                    auto *iconLabel = new QLabel(section.header);
                    iconLabel->setObjectName(QStringLiteral("SettingsSectionIcon"));
                    iconLabel->setPixmap(icon.pixmap(QSize(24, 24), devicePixelRatioF()));
                    iconLabel->setFixedSize(24, 24);
                    headerLayout->addWidget(iconLabel, 0, Qt::AlignVCenter);
                }
                auto *title = new QLabel(page.title, section.header);
                title->setObjectName(QStringLiteral("SettingsSectionHeader"));
                headerLayout->addWidget(title, 1, Qt::AlignVCenter);
                m_contentLayout->addWidget(section.header);

                section.card = new QFrame(m_content);
                section.card->setObjectName(QStringLiteral("SettingsSectionCard"));
                section.card->setFrameShape(QFrame::NoFrame);
                auto *cardLayout = new QVBoxLayout(section.card);
                cardLayout->setContentsMargins(0, 0, 0, 0);
                cardLayout->setSpacing(0);
                m_contentLayout->addWidget(section.card);

                section.item = new QListWidgetItem(icon, page.title, m_sidebar);
            }
            auto *row = new SettingRow(entry, this, section.card);
            row->addSearchText(page.title);
            connect(row, &SettingRow::changed, this, &SettingsBrowser::valueChanged);
            section.card->layout()->addWidget(row);
            section.rows.append(row);
        }
        if (!section.rows.isEmpty()) {
            updateRowSeparators(section);
            m_sections.append(section);
        }
    }
    m_contentLayout->addStretch();
    wireDependencies();
    setStyleSheet(styleSheetForTheme());
    if (m_sidebar->count() > 0) {
        const QSignalBlocker blocker(m_sidebar);
        m_sidebar->setCurrentRow(0);
    }
}

void SettingsBrowser::applyFilter(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList terms = text.toLower().split(blanks, Qt::SkipEmptyParts);

    setUpdatesEnabled(false);
    // Rows shown while the column is hidden get their show events in one
    // pass when it is shown again, instead of one pass per row.
    const bool contentShown = m_content->isVisible();
    if (contentShown)
        m_content->hide();
    bool anyShown = false;
    for (const Section &section : std::as_const(m_sections)) {
        bool sectionShown = false;
        for (SettingRow *row : section.rows) {
            const bool shown = row->matches(terms);
            row->setVisible(shown);
            sectionShown = sectionShown || shown;
        }
        section.header->setVisible(sectionShown);
        section.card->setVisible(sectionShown);
        section.item->setHidden(!sectionShown);
        updateRowSeparators(section);
        anyShown = anyShown || sectionShown;
    }
    m_empty->setVisible(!anyShown);
    if (contentShown)
        m_content->show();
    setUpdatesEnabled(true);

    m_programmaticScroll = true;
    m_scroll->verticalScrollBar()->setValue(0);
    m_programmaticScroll = false;

    for (int i = 0; i < m_sections.size(); ++i) {
        if (!m_sections.at(i).item->isHidden()) {
            const QSignalBlocker blocker(m_sidebar);
            m_sidebar->setCurrentRow(i);
            break;
        }
    }
}

void SettingsBrowser::scrollToSection(int index)
{
    if (index < 0 || index >= m_sections.size())
        return;
    m_contentLayout->activate();
    m_programmaticScroll = true;
    m_scroll->verticalScrollBar()->setValue(m_sections.at(index).header->y() - 4);
    m_programmaticScroll = false;
}

void SettingsBrowser::syncSidebarToScroll()
{
    if (m_programmaticScroll)
        return;
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    int current = -1;
    if (bar->maximum() < 1 || bar->value() < bar->maximum()) {
        for (int i = 0; i < m_sections.size(); ++i) {
            const Section &section = m_sections.at(i);
            if (!section.item->isHidden() && section.header->y() <= bar->value() + 8)
                current = i;
        }
    } else {
        for (int i = 0; i < m_sections.size(); ++i) {
            if (!m_sections.at(i).item->isHidden())
                current = i;
        }
    }
    if (current < 0)
        return;
    const QSignalBlocker blocker(m_sidebar);
    m_sidebar->setCurrentRow(current);
}

SettingRow *SettingsBrowser::row(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    for (const Section &section : m_sections) {
        for (SettingRow *row : section.rows) {
            if (row->entry().key == key)
                return row;
        }
    }
    return nullptr;
}

bool SettingsBrowser::commit()
{
    for (const Section &section : std::as_const(m_sections)) {
        for (SettingRow *row : section.rows)
            row->commit();
    }
    return m_restartRequested;
}

void SettingsBrowser::revertLive()
{
    for (const Section &section : std::as_const(m_sections)) {
        for (SettingRow *row : section.rows)
            row->revertLive();
    }
}

void SettingsBrowser::refreshUnits()
{
    for (const Section &section : std::as_const(m_sections)) {
        for (SettingRow *row : section.rows)
            row->refreshUnits();
    }
}

void SettingsBrowser::setSearchVisible(bool visible) { m_search->setVisible(visible); }

void SettingsBrowser::setSidebarVisible(bool visible) { m_sidebar->setVisible(visible); }

bool SettingsBrowser::scrollListByWheel(QEvent *event)
{
    return QCoreApplication::sendEvent(m_scroll->verticalScrollBar(), event);
}

void SettingsBrowser::updateRowSeparators(const Section &section)
{
    SettingRow *last = nullptr;
    for (SettingRow *row : section.rows) {
        if (!row->isHidden())
            last = row;
    }
    for (SettingRow *row : section.rows) {
        const bool isLast = row == last;
        if (row->property("last").toBool() != isLast || !row->property("last").isValid()) {
            row->setProperty("last", isLast);
            row->style()->unpolish(row);
            row->style()->polish(row);
        }
    }
}

void SettingsBrowser::wireDependencies()
{
    for (const Section &section : std::as_const(m_sections)) {
        for (SettingRow *dependent : section.rows) {
            const SettingEntry &entry = dependent->entry();
            if (entry.enabledWhenKey.isEmpty() || !entry.enabledWhen)
                continue;
            SettingRow *controlling = row(entry.enabledWhenKey);
            if (!controlling)
                continue;
            auto update = [dependent, controlling] {
                const SettingEntry &own = dependent->entry();
                dependent->setControlEnabled(own.enabled && own.enabledWhen(controlling->value()));
            };
            connect(controlling, &SettingRow::changed, dependent, update);
            update();
        }
    }
}

QString SettingsBrowser::styleSheetForTheme() const
{
    static const QString qss = joinRules({
        { "QWidget#SettingsBrowser", "background: $Window$;" },
        { "QLineEdit#SettingsSearch",
          "border: 1px solid $Mid$; border-radius: 15px; padding: 6px 14px; background: $Base$;" },
        { "QLineEdit#SettingsSearch:focus", "border: 1px solid $BrandColorBase$;" },
        { "QListWidget#SettingsSidebar", "background: transparent; border: none; outline: 0;" },
        { "QListWidget#SettingsSidebar::item",
          "padding: 8px 12px; margin: 1px 4px 1px 0px; border-left: 3px solid transparent;  "
          "border-top-right-radius: 6px; border-bottom-right-radius: 6px;" },
        { "QListWidget#SettingsSidebar::item:hover", "background: $Button$;" },
        { "QListWidget#SettingsSidebar::item:selected",
          "background: $Button$; color: $Text$; border-left: 3px solid $BrandColorBase$;" },
        { "QScrollArea#SettingsScroll", "border: none; background: transparent;" },
        { "QWidget#SettingsContent", "background: transparent;" },
        { "QLabel#SettingsSectionHeader", "$H3$" },
        { "QLabel#SettingsSectionIcon", "background: transparent;" },
        { "QFrame#SettingsSectionCard",
          "background: $Base$; border: 1px solid $Mid$; border-radius: 10px;" },
        { "SettingRow",
          "background: transparent; border: none; border-left: 3px solid transparent; "
          "border-bottom: 1px solid $Mid$;" },
        { "SettingRow:hover", "background: $Button$;" },
        { "SettingRow[last=\"true\"]", "border-bottom: none;" },
        { "SettingRow[modified=\"true\"]", "border-left: 3px solid $BrandColorBase$;" },
        { "QSlider#SettingSlider", "min-height: 22px;" },
        { "QSlider#SettingSlider::groove:horizontal",
          "height: 4px; border-radius: 2px; background: $PlaceholderText$;" },
        { "QSlider#SettingSlider::sub-page:horizontal",
          "height: 4px; border-radius: 2px; background: $BrandColorBase$;" },
        { "QSlider#SettingSlider::add-page:horizontal",
          "height: 4px; border-radius: 2px; background: $PlaceholderText$;" },
        { "QSlider#SettingSlider::handle:horizontal",
          "width: 14px; height: 14px; margin: -6px 0; border-radius: 8px;  background: "
          "$BrandColorBase$; border: 2px solid $Base$;" },
        { "QSlider#SettingSlider::handle:horizontal:hover", "background: $BrandColorHigh$;" },
        { "QSlider#SettingSlider::handle:horizontal:pressed", "background: $BrandColorLow$;" },
        { "QSlider#SettingSlider::sub-page:horizontal:disabled, "
          "QSlider#SettingSlider::handle:horizontal:disabled",
          "background: $Mid$;" },
        { "QLabel#SettingTitle", "$H4$" },
        { "QLabel#SettingDescription", "color: $PlaceholderText$;" },
        { "QLabel#SettingsEmpty", "color: $PlaceholderText$; padding: 40px;" },
        { "QToolButton#SettingReset", "border: none; background: transparent;" },
        { "QToolButton#SettingReset:hover", "background: $Midlight$; border-radius: 4px;" },
    });
    return themed(qss);
}

QString SettingsBrowser::dialogButtonStyleSheet()
{
    static const QString qss = joinRules({
        { "QDialogButtonBox#SettingsButtons QPushButton",
          "background: $Button$; color: $ButtonText$; border: 1px solid $Mid$;  border-radius: "
          "6px; padding: 6px 18px; min-width: 80px;" },
        { "QDialogButtonBox#SettingsButtons QPushButton:hover", "background: $Midlight$;" },
        { "QDialogButtonBox#SettingsButtons QPushButton:pressed", "background: $Mid$;" },
        { "QDialogButtonBox#SettingsButtons QPushButton:focus",
          "border: 1px solid $BrandColorBase$;" },
        { "QDialogButtonBox#SettingsButtons QPushButton:default",
          "background: $BrandColorBase$; color: $HighlightedText$; border: 1px solid "
          "$BrandColorBase$;" },
        { "QDialogButtonBox#SettingsButtons QPushButton:default:hover",
          "background: $BrandColorHigh$; border-color: $BrandColorHigh$;" },
        { "QDialogButtonBox#SettingsButtons QPushButton:default:pressed",
          "background: $BrandColorLow$; border-color: $BrandColorLow$;" },
    });
    return themed(qss);
}

void SettingsBrowser::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        const QString qss = styleSheetForTheme();
        if (qss != styleSheet())
            setStyleSheet(qss);
    }
}
