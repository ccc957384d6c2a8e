#include "MultiAxisSizeWidget.h"

#include "ui/kit/Core_Style.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>

const QString MultiAxisSizeWidget::ICON_PATH_LINK_OFF
    = QStringLiteral(":/res/icons/padlock-4-128.png");
const QString MultiAxisSizeWidget::ICON_PATH_LINK_ON
    = QStringLiteral(":/res/icons/padlock-3-128.png");
const QString MultiAxisSizeWidget::ICON_PATH_RESET = QStringLiteral(":/res/icons/ccw-2-128.png");
const QString MultiAxisSizeWidget::ICON_PATH_SCALE_MODE
    = QStringLiteral(":/res/icons/icoScale_Perc_128.png");
const QString MultiAxisSizeWidget::DEFAULT_TITLE_STYLESHEET
    = QStringLiteral("QLabel { font-weight: bold; }");
const QString MultiAxisSizeWidget::DEFAULT_AXIS_LABEL_STYLESHEET;
const QString MultiAxisSizeWidget::DEFAULT_AXIS_SPIN_STYLESHEET;
const QString MultiAxisSizeWidget::DEFAULT_BUTTON_STYLESHEET
    = QStringLiteral("QToolButton { padding: 4px; }");

namespace {

// a / b, or 0 where the reference is 0 (an axis without a default size).
float ratioOrZero(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

} // namespace

MultiAxisSizeWidget::MultiAxisSizeWidget(QWidget *parent, int axisCount)
    : QWidget(parent)
    , m_axisCount(std::max(axisCount, 0))
    , m_axisTitles(m_axisCount)
    , m_sizes(m_axisCount, 100.0f)
    , m_defaults(m_axisCount, 100.0f)
    , m_minimums(m_axisCount, 0.001f)
    , m_maximums(m_axisCount, 100000.0f)
    , m_steps(m_axisCount, 1.0f)
    , m_decimals(m_axisCount, 2)
    , m_sizeSuffix(QStringLiteral(" mm"))
    , m_scaleSuffix(QStringLiteral(" %"))
{
    m_grid = new QGridLayout();
    m_titleLabel = new QLabel(this);
    m_linkButton = new QToolButton(this);
    m_linkButton->setObjectName(QStringLiteral("SizeWidgetLink"));
    m_resetButton = new QToolButton(this);
    m_resetButton->setObjectName(QStringLiteral("SizeWidgetReset"));
    m_scaleModeButton = new QToolButton(this);
    m_scaleModeButton->setObjectName(QStringLiteral("SizeWidgetScaleMode"));
}

MultiAxisSizeWidget::~MultiAxisSizeWidget()
{
    // The grid is owned by the widget only once initUi installed it.
    if (!m_uiBuilt)
        delete m_grid;
}

// --- Queries -----------------------------------------------------------------

float MultiAxisSizeWidget::valueAt(const QList<float> &list, int axis) const
{
    if (!m_uiBuilt || !isValidAxis(axis) || axis >= list.size())
        return 0.0f;
    return list.at(axis);
}

QList<float> MultiAxisSizeWidget::listOnceBuilt(const QList<float> &list) const
{
    return m_uiBuilt ? list : QList<float>();
}

QString MultiAxisSizeWidget::Title() const { return m_titleLabel->text(); }

QString MultiAxisSizeWidget::AxisTitle(int axis) const
{
    if (!m_uiBuilt || axis < 0 || axis >= m_axisLabels.size())
        return QString();
    return m_axisLabels.at(axis)->text();
}

QList<QString> MultiAxisSizeWidget::AxisTitles() const
{
    QList<QString> titles;
    for (const QLabel *label : m_axisLabels)
        titles.append(label->text());
    return titles;
}

int MultiAxisSizeWidget::Decimal(int axis) const
{
    if (!m_uiBuilt || !isValidAxis(axis) || axis >= m_decimals.size())
        return 0;
    return m_decimals.at(axis);
}

QList<int> MultiAxisSizeWidget::Decimals() const { return m_uiBuilt ? m_decimals : QList<int>(); }

float MultiAxisSizeWidget::Scale(int axis) const
{
    if (!m_uiBuilt || !isValidAxis(axis))
        return 0.0f;
    return ratioOrZero(m_sizes.at(axis), m_defaults.at(axis));
}

QList<float> MultiAxisSizeWidget::Scales() const
{
    QList<float> scales;
    if (!m_uiBuilt)
        return scales;
    for (int i = 0; i < m_axisCount; ++i)
        scales.append(Scale(i));
    return scales;
}

QList<QWidget *> MultiAxisSizeWidget::GetTabOrderedList() const
{
    QList<QWidget *> list;
    if (!m_uiBuilt)
        return list;
    for (QDoubleSpinBox *field : m_axisFields)
        list.append(field);
    list << m_linkButton << m_resetButton << m_scaleModeButton;
    return list;
}

// --- Conversions and clamping ---------------------------------------------------

float MultiAxisSizeWidget::getScaleFromSize(int axis, float size) const
{
    if (!isValidAxis(axis))
        return 0.0f;
    return ratioOrZero(size, m_defaults.at(axis));
}

float MultiAxisSizeWidget::getSizeFromScale(int axis, float scale) const
{
    if (!isValidAxis(axis))
        return 0.0f;
    return scale * m_defaults.at(axis);
}

float MultiAxisSizeWidget::getClampedSize(int axis, float size) const
{
    if (!isValidAxis(axis))
        return size;
    const float minimum = m_minimums.at(axis);
    const float maximum = m_maximums.at(axis);
    if (minimum <= size && size <= maximum)
        return size;
    // A minimum above its maximum wins.
    const float capped = std::min(size, maximum);
    return capped <= minimum ? minimum : capped;
}

float MultiAxisSizeWidget::getClampedScale(int axis, float scale) const
{
    if (!isValidAxis(axis))
        return 0.0f;
    const float size = m_defaults.at(axis) * scale;
    if (m_minimums.at(axis) <= size && size <= m_maximums.at(axis))
        return scale;
    return ratioOrZero(getClampedSize(axis, size), m_defaults.at(axis));
}

float MultiAxisSizeWidget::getClampedUniformScale(float scale) const
{
    if (m_axisCount == 0)
        return scale;
    float uniform = getClampedScale(0, scale);
    for (int i = 1; i < m_axisCount; ++i)
        uniform = std::max(uniform, getClampedScale(i, scale));
    return uniform;
}

// --- Setters ----------------------------------------------------------------------

template<typename Setter> void MultiAxisSizeWidget::batchValues(int count, Setter setter)
{
    if (count <= 0)
        return;
    m_updating = true;
    for (int i = 0; i < std::min(count, m_axisCount); ++i)
        setter(i);
    m_updating = false;
    updateValues();
}

template<typename Setter> void MultiAxisSizeWidget::batchRanges(int count, Setter setter)
{
    if (count <= 0)
        return;
    m_updating = true;
    for (int i = 0; i < std::min(count, m_axisCount); ++i)
        setter(i);
    m_updating = false;
    updateRanges();
}

void MultiAxisSizeWidget::SetSize(float size)
{
    for (int i = 0; i < m_axisCount; ++i)
        m_sizes[i] = getClampedSize(i, size);
    if (!m_updating)
        updateValues();
}

void MultiAxisSizeWidget::SetSize(int axis, float size)
{
    if (!isValidAxis(axis))
        return;
    m_sizes[axis] = getClampedSize(axis, size);
    if (!m_updating)
        updateValues();
}

void MultiAxisSizeWidget::SetSizes(const QList<float> &sizes)
{
    batchValues(sizes.size(), [&](int i) { m_sizes[i] = getClampedSize(i, sizes.at(i)); });
}

void MultiAxisSizeWidget::SetScale(float scale)
{
    const float uniform = getClampedUniformScale(scale);
    for (int i = 0; i < m_axisCount; ++i)
        m_sizes[i] = m_defaults.at(i) * uniform;
    if (!m_updating)
        updateValues();
}

void MultiAxisSizeWidget::SetScale(int axis, float scale)
{
    if (!isValidAxis(axis))
        return;
    m_sizes[axis] = m_defaults.at(axis) * getClampedScale(axis, scale);
    if (!m_updating)
        updateValues();
}

void MultiAxisSizeWidget::SetScales(const QList<float> &scales)
{
    batchValues(scales.size(), [&](int i) { SetScale(i, scales.at(i)); });
}

void MultiAxisSizeWidget::SetDefault(float size)
{
    for (int i = 0; i < m_axisCount; ++i)
        m_defaults[i] = size;
    if (!m_updating)
        updateValues();
}

void MultiAxisSizeWidget::SetDefault(int axis, float size)
{
    if (!isValidAxis(axis))
        return;
    m_defaults[axis] = size;
    if (!m_updating)
        updateValues();
}

void MultiAxisSizeWidget::SetDefaults(const QList<float> &defaults)
{
    batchValues(defaults.size(), [&](int i) { m_defaults[i] = defaults.at(i); });
}

void MultiAxisSizeWidget::SetMinimum(float minimum)
{
    for (int i = 0; i < m_axisCount; ++i)
        m_minimums[i] = minimum;
    updateRanges();
}

void MultiAxisSizeWidget::SetMinimum(int axis, float minimum)
{
    if (!isValidAxis(axis))
        return;
    m_minimums[axis] = minimum;
    if (!m_updating)
        updateRanges();
}

void MultiAxisSizeWidget::SetMinimums(const QList<float> &minimums)
{
    batchRanges(minimums.size(), [&](int i) { m_minimums[i] = minimums.at(i); });
}

void MultiAxisSizeWidget::SetMaximum(float maximum)
{
    for (int i = 0; i < m_axisCount; ++i)
        m_maximums[i] = maximum;
    updateRanges();
}

void MultiAxisSizeWidget::SetMaximum(int axis, float maximum)
{
    if (!isValidAxis(axis))
        return;
    m_maximums[axis] = maximum;
    if (!m_updating)
        updateRanges();
}

void MultiAxisSizeWidget::SetMaximums(const QList<float> &maximums)
{
    batchRanges(maximums.size(), [&](int i) { m_maximums[i] = maximums.at(i); });
}

void MultiAxisSizeWidget::SetStep(float step)
{
    for (int i = 0; i < m_axisCount; ++i)
        m_steps[i] = step;
    updateRanges();
}

void MultiAxisSizeWidget::SetStep(int axis, float step)
{
    if (!isValidAxis(axis))
        return;
    m_steps[axis] = step;
    if (!m_updating)
        updateRanges();
}

void MultiAxisSizeWidget::SetSteps(const QList<float> &steps)
{
    batchRanges(steps.size(), [&](int i) { m_steps[i] = steps.at(i); });
}

void MultiAxisSizeWidget::SetDecimal(int decimals)
{
    if (decimals < 0)
        return;
    for (int i = 0; i < m_axisCount; ++i)
        m_decimals[i] = decimals;
    updateRanges();
}

void MultiAxisSizeWidget::SetDecimal(int axis, int decimals)
{
    if (!isValidAxis(axis) || decimals < 0)
        return;
    m_decimals[axis] = decimals;
    if (!m_updating)
        updateRanges();
}

void MultiAxisSizeWidget::SetDecimals(const QList<int> &decimals)
{
    batchRanges(decimals.size(), [&](int i) {
        if (decimals.at(i) >= 0)
            m_decimals[i] = decimals.at(i);
    });
}

void MultiAxisSizeWidget::SetTitle(const QString &title)
{
    const bool changed = title != m_titleLabel->text();
    m_titleLabel->setText(title);
    if (changed)
        updateLayout();
}

void MultiAxisSizeWidget::SetAxisTitle(int axis, const QString &title)
{
    if (!isValidAxis(axis))
        return;
    m_axisTitles[axis] = title;
    if (!m_updating)
        updateTitles();
}

void MultiAxisSizeWidget::SetAxisTitles(const QList<QString> &titles)
{
    if (titles.isEmpty())
        return;
    m_updating = true;
    for (int i = 0; i < std::min<int>(titles.size(), m_axisCount); ++i)
        m_axisTitles[i] = titles.at(i);
    m_updating = false;
    updateTitles();
}

void MultiAxisSizeWidget::SetSizeSuffix(const QString &suffix)
{
    if (suffix == m_sizeSuffix)
        return;
    m_sizeSuffix = suffix;
    if (m_sizeMode)
        updateRanges();
}

void MultiAxisSizeWidget::SetScaleSuffix(const QString &suffix)
{
    if (suffix == m_scaleSuffix)
        return;
    m_scaleSuffix = suffix;
    if (!m_sizeMode)
        updateRanges();
}

void MultiAxisSizeWidget::SetSizeMode()
{
    if (m_sizeMode)
        return;
    m_sizeMode = true;
    m_scaleModeButton->setChecked(false);
    updateRanges();
}

void MultiAxisSizeWidget::SetScaleMode()
{
    if (!m_sizeMode)
        return;
    m_sizeMode = false;
    m_scaleModeButton->setChecked(true);
    updateRanges();
}

void MultiAxisSizeWidget::SetUniformSizingEnabled(bool enabled) { m_uniformSizing = enabled; }

void MultiAxisSizeWidget::SetCompactModeEnabled(bool enabled)
{
    if (enabled == m_compactMode)
        return;
    m_compactMode = enabled;
    updateLayout();
}

void MultiAxisSizeWidget::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    updateEnabled();
}

void MultiAxisSizeWidget::SetButtonTooltips(const QString &link, const QString &scaleMode,
                                            const QString &reset)
{
    if (m_uiBuilt)
        return;
    m_linkButton->setToolTip(link);
    m_scaleModeButton->setToolTip(scaleMode);
    m_resetButton->setToolTip(reset);
}

void MultiAxisSizeWidget::SetStyle(Core_Style *style)
{
    m_style = style;
    updateStyle();
}

void MultiAxisSizeWidget::SetTheme(Core_Theme *theme)
{
    m_theme = theme;
    updateStyle();
}

void MultiAxisSizeWidget::SetupAllSizes(const QList<float> &minimums, const QList<float> &maximums,
                                        const QList<float> &steps, const QList<int> &decimals,
                                        const QList<float> &defaults)
{
    if (m_uiBuilt)
        return;
    m_minimums = minimums;
    m_maximums = maximums;
    m_steps = steps;
    m_decimals = decimals;
    m_defaults = defaults;
    m_minimums.resize(m_axisCount, 0.0f);
    m_maximums.resize(m_axisCount, 0.0f);
    m_steps.resize(m_axisCount, 0.0f);
    m_decimals.resize(m_axisCount, 0);
    // Every per-axis list keeps one entry per axis, so indexing by a valid
    // axis never runs past a short defaults list.
    m_defaults.resize(m_axisCount, 0.0f);
    m_sizes = m_defaults;
    m_axisTitles.resize(m_axisCount);
}

void MultiAxisSizeWidget::SetupAllSizes(float minimum, float maximum, float step, int decimals,
                                        const QList<float> &defaults)
{
    SetupAllSizes(QList<float>(m_axisCount, minimum), QList<float>(m_axisCount, maximum),
                  QList<float>(m_axisCount, step), QList<int>(m_axisCount, std::max(decimals, 0)),
                  defaults);
}

void MultiAxisSizeWidget::Reset() { SetSizes(m_defaults); }

// --- Refreshes ---------------------------------------------------------------------

float MultiAxisSizeWidget::displayedScalePercent(int axis, float size) const
{
    return ratioOrZero(size, m_defaults.at(axis)) * 100.0f;
}

void MultiAxisSizeWidget::updateEnabled()
{
    if (!m_uiBuilt)
        return;
    for (QDoubleSpinBox *field : std::as_const(m_axisFields))
        field->setEnabled(m_enabled);
    m_linkButton->setEnabled(m_enabled);
    m_resetButton->setEnabled(m_enabled);
}

void MultiAxisSizeWidget::updateValues()
{
    if (!m_uiBuilt)
        return;
    m_updating = true;
    for (int i = 0; i < m_axisCount; ++i) {
        const float shown = m_sizeMode ? m_sizes.at(i) : displayedScalePercent(i, m_sizes.at(i));
        m_axisFields.at(i)->setValue(shown);
    }
    for (QDoubleSpinBox *field : std::as_const(m_axisFields))
        field->setEnabled(m_enabled);
    m_linkButton->setEnabled(m_enabled);
    m_resetButton->setEnabled(m_enabled);
    m_updating = false;
    emit ValuesChanged();
}

void MultiAxisSizeWidget::updateRanges()
{
    if (!m_uiBuilt)
        return;
    m_updating = true;
    for (int i = 0; i < m_axisCount; ++i) {
        if (m_minimums.at(i) > m_maximums.at(i))
            std::swap(m_minimums[i], m_maximums[i]);
        QDoubleSpinBox *field = m_axisFields.at(i);
        if (m_sizeMode) {
            field->setMaximum(m_maximums.at(i));
            field->setMinimum(m_minimums.at(i));
            field->setSingleStep(m_steps.at(i));
            field->setDecimals(m_decimals.at(i));
            field->setSuffix(m_sizeSuffix);
            field->setValue(m_sizes.at(i));
        } else {
            field->setMaximum(displayedScalePercent(i, m_maximums.at(i)));
            field->setMinimum(displayedScalePercent(i, m_minimums.at(i)));
            field->setSingleStep(SCALE_STEP);
            field->setDecimals(SCALE_DECIMAL);
            field->setSuffix(m_scaleSuffix);
            field->setValue(displayedScalePercent(i, m_sizes.at(i)));
        }
        m_axisLabels.at(i)->setText(m_axisTitles.at(i));
    }
    m_updating = false;
}

void MultiAxisSizeWidget::updateTitles()
{
    if (!m_uiBuilt)
        return;
    for (int i = 0; i < m_axisCount; ++i)
        m_axisLabels.at(i)->setText(m_axisTitles.at(i));
}

void MultiAxisSizeWidget::updateLayout()
{
    if (!m_uiBuilt)
        return;
    // Taking every widget out first keeps any of them from sitting twice in
    // the grid after a mode change.
    m_grid->removeWidget(m_titleLabel);
    for (int i = 0; i < m_axisCount; ++i) {
        m_grid->removeWidget(m_axisLabels.at(i));
        m_grid->removeWidget(m_axisFields.at(i));
    }
    m_grid->removeWidget(m_linkButton);
    m_grid->removeWidget(m_resetButton);
    m_grid->removeWidget(m_scaleModeButton);

    const bool hasTitle = !m_titleLabel->text().isEmpty();
    m_titleLabel->setVisible(hasTitle);
    int firstRow = 0;
    if (hasTitle) {
        m_titleLabel->setMaximumHeight(30);
        m_grid->addWidget(m_titleLabel, 0, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
        firstRow = 1;
    }
    for (int i = 0; i < m_axisCount; ++i) {
        if (m_compactMode) {
            m_grid->addWidget(m_axisLabels.at(i), firstRow, 2 * i);
            m_grid->addWidget(m_axisFields.at(i), firstRow, 2 * i + 1);
        } else {
            m_grid->addWidget(m_axisLabels.at(i), firstRow + i, 0);
            m_grid->addWidget(m_axisFields.at(i), firstRow + i, 1);
        }
    }
    if (m_compactMode) {
        const int n = m_axisCount;
        m_grid->addWidget(m_linkButton, firstRow, 2 * n);
        m_grid->addWidget(m_resetButton, firstRow, 2 * n + 1);
        m_grid->addWidget(m_scaleModeButton, firstRow, 2 * n + 2);
    } else {
        m_grid->addWidget(m_linkButton, firstRow, 2);
        m_grid->addWidget(m_resetButton, firstRow + 1, 2);
        m_grid->addWidget(m_scaleModeButton, firstRow + 2, 2);
    }
}

void MultiAxisSizeWidget::updateStyle()
{
    if (!m_uiBuilt)
        return;
    const auto sheet = [this](const char *name, const QString &fallback) {
        return m_style ? m_style->getStyleSheet(QLatin1String(name)) : fallback;
    };
    m_titleLabel->setStyleSheet(sheet("SizeWidgetTitleLabel", DEFAULT_TITLE_STYLESHEET));
    const QString labelSheet = sheet("SizeWidgetAxisLabel", DEFAULT_AXIS_LABEL_STYLESHEET);
    for (QLabel *label : std::as_const(m_axisLabels))
        label->setStyleSheet(labelSheet);
    const QString fieldSheet = sheet("SizeWidgetSpinBox", DEFAULT_AXIS_SPIN_STYLESHEET);
    for (QDoubleSpinBox *field : std::as_const(m_axisFields))
        field->setStyleSheet(fieldSheet);
    const QString buttonSheet = sheet("SizeWidgetToolButton", DEFAULT_BUTTON_STYLESHEET);
    const QSize iconSize = m_style ? m_style->iconSize(true) : DEFAULT_ICON_SIZE;
    for (QToolButton *button : { m_linkButton, m_resetButton, m_scaleModeButton }) {
        button->setStyleSheet(buttonSheet);
        button->setIconSize(iconSize);
    }
}

// --- Edits and buttons ---------------------------------------------------------------

void MultiAxisSizeWidget::onAxisSpinBoxValueChanged(double value, int axis)
{
    if (m_updating || !isValidAxis(axis))
        return;
    const float newSize = m_sizeMode ? static_cast<float>(value)
                                     : static_cast<float>(value * 0.01) * m_defaults.at(axis);
    if (m_uniformSizing) {
        m_updating = true;
        changeSizesUniform(axis, newSize);
        return;
    }
    // The field's range is the only bound of a typed size.
    m_sizes[axis] = newSize;
    updateValues();
}

void MultiAxisSizeWidget::changeSizesUniform(int axis, float newSize)
{
    if (!isValidAxis(axis)) {
        m_updating = false;
        return;
    }
    const float oldScale = ratioOrZero(m_sizes.at(axis), m_defaults.at(axis));
    const float newScale = ratioOrZero(newSize, m_defaults.at(axis));
    const float delta = newScale - oldScale;
    m_sizes[axis] = newSize;
    // Equal changes of scale (percentage points), so an axis held at its
    // limit keeps its distance to the others in later linked edits.
    for (int i = 0; i < m_axisCount; ++i) {
        if (i == axis)
            continue;
        const float target
            = ratioOrZero(m_sizes.at(i) + m_defaults.at(i) * delta, m_defaults.at(i));
        SetScale(i, target);
    }
    updateValues();
    m_updating = false;
}

void MultiAxisSizeWidget::onButtonLinkClicked() { m_uniformSizing = m_linkButton->isChecked(); }

void MultiAxisSizeWidget::onButtonResetClicked() { Reset(); }

void MultiAxisSizeWidget::onButtonScaleModeClicked()
{
    m_sizeMode = !m_sizeMode;
    m_scaleModeButton->setChecked(!m_sizeMode);
    updateRanges();
}

// --- Building ----------------------------------------------------------------------------

void MultiAxisSizeWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_uiBuilt)
        initUi();
}

void MultiAxisSizeWidget::initUi()
{
    setLayout(m_grid);
    m_grid->setContentsMargins(DEFAULT_WIDGET_MARGINS);
    m_grid->setSpacing(4);

    for (int i = 0; i < m_axisCount; ++i) {
        auto *label = new QLabel(this);
        auto *field = new QDoubleSpinBox(this);
        field->setObjectName(QStringLiteral("SizeWidgetAxis%1").arg(i));
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A value counts once typed in full: the digits on the way ("1",
        // "15" of "150") would clamp linked axes at their limits for good.
        field->setKeyboardTracking(false);
        if (!m_axisFields.isEmpty())
            setTabOrder(m_axisFields.last(), field);
        m_axisLabels.append(label);
        m_axisFields.append(field);
        connect(field, &QDoubleSpinBox::valueChanged, this,
                [this, i](double value) { onAxisSpinBoxValueChanged(value, i); });
    }

    QIcon linkIcon(ICON_PATH_LINK_OFF);
    linkIcon.addFile(ICON_PATH_LINK_ON, QSize(128, 128), QIcon::Normal, QIcon::On);
    m_linkButton->setIcon(linkIcon);
    m_linkButton->setCheckable(true);
    m_linkButton->setChecked(m_uniformSizing);
    m_linkButton->setIconSize(DEFAULT_ICON_SIZE);
    connect(m_linkButton, &QToolButton::clicked, this, &MultiAxisSizeWidget::onButtonLinkClicked);

    m_resetButton->setIcon(QIcon(ICON_PATH_RESET));
    m_resetButton->setIconSize(DEFAULT_ICON_SIZE);
    connect(m_resetButton, &QToolButton::clicked, this, &MultiAxisSizeWidget::onButtonResetClicked);

    m_scaleModeButton->setIcon(QIcon(ICON_PATH_SCALE_MODE));
    m_scaleModeButton->setCheckable(true);
    m_scaleModeButton->setChecked(!m_sizeMode);
    m_scaleModeButton->setIconSize(DEFAULT_ICON_SIZE);
    connect(m_scaleModeButton, &QToolButton::clicked, this,
            &MultiAxisSizeWidget::onButtonScaleModeClicked);

    // Without axes there is no field to chain the buttons after: the widget
    // stays empty rather than failing.
    if (m_axisCount == 0) {
        m_linkButton->hide();
        m_resetButton->hide();
        m_scaleModeButton->hide();
    } else {
        setTabOrder(m_axisFields.last(), m_linkButton);
        setTabOrder(m_linkButton, m_resetButton);
        setTabOrder(m_resetButton, m_scaleModeButton);
    }

    m_uiBuilt = true;
    updateLayout();
    updateRanges();
    updateStyle();
}
