#include "app/SettingRow.h"

#include "app/SettingsBrowser.h"
#include "core/Globs.h"
#include "core/HotkeyManager.h"
#include "core/UnitConv.h"
#include "ui/widgets/QCZFontComboBox.h"
#include "ui/widgets/QNumEntry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int ControlWidth = 240;

float distanceFactor()
{
    const UnitConv *units = Globs::DesignUnits();
    return units ? units->distFactor : 1.0f;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString plainText(const QString &text)
{
    if (Qt::mightBeRichText(text))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

SettingRow::SettingRow(const SettingEntry &entry, SettingsBrowser *browser, QWidget *parent)
    : QFrame(parent)
    , m_entry(entry)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("SettingRow"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_Hover);
    setProperty("modified", false);

    m_title = new QLabel(HotkeyManager::FillModifierTokens(m_entry.label), this);
    m_title->setObjectName(QStringLiteral("SettingTitle"));
    m_title->setWordWrap(true);

    m_description = new QLabel(HotkeyManager::FillModifierTokens(m_entry.description), this);
    m_description->setObjectName(QStringLiteral("SettingDescription"));
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::NoTextInteraction);
    m_description->setVisible(!m_entry.description.isEmpty());

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_description);

    buildControl();

    m_resetButton = new QToolButton(this);
    m_resetButton->setObjectName(QStringLiteral("SettingReset"));
    m_resetButton->setAutoRaise(true);
    m_resetButton->setIcon(QIcon(QStringLiteral(":/res/icons/ccw-2-128.vsv")));
    m_resetButton->setIconSize(QSize(16, 16));
    m_resetButton->setToolTip(SettingsTable::Tr("Reset to default"));
    m_resetButton->setCursor(Qt::PointingHandCursor);
    m_resetButton->setFixedSize(24, 24);
    QSizePolicy keepSpace = m_resetButton->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_resetButton->setSizePolicy(keepSpace);
    m_resetButton->setVisible(false);
    connect(m_resetButton, &QToolButton::clicked, this, [this] { setValue(defaultValue()); });

    if (m_entry.fullWidth) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 12);
        layout->setSpacing(8);
        layout->addLayout(texts);
        if (m_control)
            layout->addWidget(m_control);
    } else {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(16);
        layout->addLayout(texts, 1);
        if (m_control) {
            if (m_entry.kind != SettingKind::Check)
                m_control->setFixedWidth(ControlWidth);
            layout->addWidget(m_control, 0, Qt::AlignVCenter);
        }
        layout->addWidget(m_resetButton, 0, Qt::AlignVCenter);
    }

    if (m_control) {
        m_control->setEnabled(m_entry.enabled);
        m_control->installEventFilter(this);
    }
    routeWheelToList();
    buildSearchText();

    if (m_entry.binding.get) {
        m_initialValue = m_entry.binding.get();
        m_updating = true;
        setValue(m_initialValue);
        m_updating = false;
    }
    updateModified();
}

bool SettingRow::isInches() const
{
    const UnitConv *units = Globs::DesignUnits();
    return units && int(units->type) >= 2;
}

void SettingRow::buildControl()
{
    switch (m_entry.kind) {
    case SettingKind::Check: {
        auto *box = new QCheckBox(this);
        connect(box, &QCheckBox::toggled, this, [this] { onControlChanged(); });
        m_control = box;
        break;
    }
    case SettingKind::Slider: {
        auto *container = new QWidget(this);
        auto *layout = new QHBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        m_slider = new QSlider(Qt::Horizontal, container);
        m_slider->setObjectName(QStringLiteral("SettingSlider"));
        m_slider->setRange(int(m_entry.minimum), int(m_entry.maximum));
        m_slider->setPageStep(1);
        m_slider->setTickPosition(QSlider::NoTicks);
        layout->addWidget(m_slider, 1);
        m_sliderValue = new QLabel(container);
        m_sliderValue->setObjectName(QStringLiteral("SettingSliderValue"));
        m_sliderValue->setMinimumWidth(70);
        m_sliderValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(m_sliderValue);
        connect(m_slider, &QSlider::valueChanged, this, [this] {
            updateSliderLabel();
            onControlChanged();
        });
        if (m_entry.liveOnRelease && m_entry.live) {
            connect(m_slider, &QSlider::sliderReleased, this, [this] { m_entry.live(value()); });
        }
        updateSliderLabel();
        m_control = container;
        break;
    }
    case SettingKind::Spin: {
        auto *box = new QSpinBox(this);
        box->setRange(int(m_entry.minimum), int(m_entry.maximum));
        const int step = int(m_entry.step);
        box->setSingleStep(step >= 2 ? step : 1);
        if (!m_entry.suffix.isEmpty())
            box->setSuffix(m_entry.suffix);
        connect(box, &QSpinBox::valueChanged, this, [this] { onControlChanged(); });
        m_control = box;
        break;
    }
    case SettingKind::DoubleSpin: {
        auto *box = new QDoubleSpinBox(this);
        box->setDecimals(m_entry.decimals);
        box->setRange(m_entry.minimum, m_entry.maximum);
        box->setSingleStep(m_entry.step);
        if (!m_entry.suffix.isEmpty())
            box->setSuffix(m_entry.suffix);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { onControlChanged(); });
        m_control = box;
        break;
    }
    case SettingKind::Distance: {
        auto *box = new QDoubleSpinBox(this);
        if (const UnitConv *units = Globs::DesignUnits())
            units->ConfigureDist(box, float(m_entry.minimum), float(m_entry.maximum),
                                 float(m_entry.step), m_entry.decimals);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this](double shown) {
            if (!m_updating)
                m_distanceMm = float(shown) / distanceFactor();
            onControlChanged();
        });
        m_control = box;
        break;
    }
    case SettingKind::FontHeight: {
        auto *entry = new QNumEntry(this);
        entry->setWidthHintDeferred(true);
        entry->setMinMax(0.01f, 2000.0f, 2.5f, 2, QNumEntry::Millimetres);
        entry->setMinMax(0.001f, 75.0f, 0.0625f, 4, QNumEntry::Inches);
        const QNumEntry::Unit unit = isInches() ? QNumEntry::Inches : QNumEntry::Millimetres;
        entry->setUnits(unit);
        entry->setWidthHintDeferred(false);
        entry->updateWidthHint(unit);
        connect(entry, &QNumEntry::textChanged, this, [this] { onControlChanged(); });
        m_control = entry;
        break;
    }
    case SettingKind::Choice: {
        auto *box = new QComboBox(this);
        for (const SettingOption &option : std::as_const(m_entry.options))
            box->addItem(QIcon(), option.text, option.value);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { onControlChanged(); });
        m_control = box;
        break;
    }
    case SettingKind::Font: {
        auto *box = new QCZFontComboBox(this);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { onControlChanged(); });
        m_control = box;
        break;
    }
    case SettingKind::Text: {
        auto *edit = new QLineEdit(this);
        if (m_entry.maxLength > 0)
            edit->setMaxLength(m_entry.maxLength);
        if (!m_entry.validChars.isEmpty()) {
            const QRegularExpression pattern(QLatin1Char('[')
                                             + QRegularExpression::escape(m_entry.validChars)
                                             + QStringLiteral("]*"));
            edit->setValidator(new QRegularExpressionValidator(pattern, edit));
        }
        connect(edit, &QLineEdit::textChanged, this, [this] { onControlChanged(); });
        m_control = edit;
        break;
    }
    case SettingKind::Action: {
        auto *button = new QPushButton(m_entry.actionText, this);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_entry.action)
                m_entry.action(*this);
        });
        m_control = button;
        break;
    }
    case SettingKind::Custom:
        if (m_entry.customFactory) {
            m_control = m_entry.customFactory(*this);
            if (m_control)
                m_control->setParent(this);
        }
        break;
    }
}

void SettingRow::routeWheelToList()
{
    if (!m_control)
        return;
    QList<QWidget *> widgets { m_control };
    widgets += m_control->findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(this);
    }
}

void SettingRow::buildSearchText()
{
    QStringList pieces;
    pieces << HotkeyManager::FillModifierTokens(m_entry.label);
    pieces << plainText(HotkeyManager::FillModifierTokens(m_entry.description));
    pieces << m_entry.actionText;
    for (const SettingOption &option : std::as_const(m_entry.options))
        pieces << option.text;
    if (m_entry.kind == SettingKind::Custom && m_control) {
        QList<QWidget *> widgets { m_control };
        widgets += m_control->findChildren<QWidget *>();
        for (QWidget *widget : std::as_const(widgets)) {
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                pieces << plainText(label->text());
            } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
                pieces << plainText(button->text()) << plainText(button->toolTip());
            } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
                pieces << group->title();
            } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
                for (int i = 0; i < combo->count(); ++i)
                    pieces << combo->itemText(i);
            }
        }
    }
    pieces.removeAll(QString());
    m_searchText = pieces.join(QLatin1Char(' ')).toLower();
}

QVariant SettingRow::value() const
{
    switch (m_entry.kind) {
    case SettingKind::Check:
        return static_cast<QCheckBox *>(m_control)->isChecked();
    case SettingKind::Slider:
        return m_slider->value();
    case SettingKind::Spin:
        return static_cast<QSpinBox *>(m_control)->value();
    case SettingKind::DoubleSpin:
        return static_cast<QDoubleSpinBox *>(m_control)->value();
    case SettingKind::Distance:
        return double(m_distanceMm);
    case SettingKind::FontHeight:
        return double(static_cast<QNumEntry *>(m_control)->value(QNumEntry::Millimetres));
    case SettingKind::Choice:
        return static_cast<QComboBox *>(m_control)->currentData(Qt::UserRole);
    case SettingKind::Font:
        return static_cast<QCZFontComboBox *>(m_control)->currentFont().name;
    case SettingKind::Text:
        return static_cast<QLineEdit *>(m_control)->text();
    case SettingKind::Action:
    case SettingKind::Custom:
        break;
    }
    return QVariant();
}

void SettingRow::setValue(const QVariant &value)
{
    if (!m_control || !value.isValid())
        return;
    const bool wasUpdating = m_updating;
    m_updating = true;
    switch (m_entry.kind) {
    case SettingKind::Check:
        static_cast<QCheckBox *>(m_control)->setChecked(value.toBool());
        break;
    case SettingKind::Slider:
        m_slider->setValue(value.toInt());
        updateSliderLabel();
        break;
    case SettingKind::Spin:
        static_cast<QSpinBox *>(m_control)->setValue(value.toInt());
        break;
    case SettingKind::DoubleSpin:
        static_cast<QDoubleSpinBox *>(m_control)->setValue(value.toDouble());
        break;
    case SettingKind::Distance:
        m_distanceMm = float(value.toDouble());
        static_cast<QDoubleSpinBox *>(m_control)->setValue(double(m_distanceMm * distanceFactor()));
        break;
    case SettingKind::FontHeight:
        static_cast<QNumEntry *>(m_control)->setValue(float(value.toDouble()),
                                                      QNumEntry::Millimetres);
        break;
    case SettingKind::Choice: {
        auto *box = static_cast<QComboBox *>(m_control);
        for (int i = 0; i < box->count(); ++i) {
            if (valuesEqual(box->itemData(i, Qt::UserRole), value)) {
                box->setCurrentIndex(i);
                break;
            }
        }
        break;
    }
    case SettingKind::Font:
        static_cast<QCZFontComboBox *>(m_control)->setCurrentFont(value.toString());
        break;
    case SettingKind::Text:
        static_cast<QLineEdit *>(m_control)->setText(value.toString());
        break;
    case SettingKind::Action:
    case SettingKind::Custom:
        break;
    }
    m_updating = wasUpdating;
    if (!wasUpdating)
        onControlChanged();
}

QVariant SettingRow::defaultValue() const
{
    if (m_entry.defaultValue.isValid())
        return m_entry.defaultValue;
    if (m_entry.binding.getDefault)
        return m_entry.binding.getDefault();
    return QVariant();
}

bool SettingRow::valuesEqual(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (isNumber(a) && isNumber(b))
        return float(a.toDouble()) == float(b.toDouble());
    return a == b;
}

bool SettingRow::isModified() const
{
    const QVariant defaults = defaultValue();
    if (!defaults.isValid())
        return false;
    return !valuesEqual(defaults, value());
}

bool SettingRow::isChanged() const
{
    if (!m_initialValue.isValid())
        return false;
    return !valuesEqual(m_initialValue, value());
}

void SettingRow::commit()
{
    if (onCommit) {
        onCommit();
        return;
    }
    if (m_entry.binding.set && isChanged()) {
        m_entry.binding.set(value());
        if (m_entry.restart)
            requestRestart();
    }
}

void SettingRow::revertLive()
{
    if (m_entry.live && isChanged())
        m_entry.live(m_initialValue);
}

void SettingRow::refreshUnits()
{
    if (m_entry.kind == SettingKind::FontHeight) {
        auto *entry = static_cast<QNumEntry *>(m_control);
        const float millimetres = entry->value(QNumEntry::Millimetres);
        const bool wasUpdating = m_updating;
        m_updating = true;
        entry->setUnits(isInches() ? QNumEntry::Inches : QNumEntry::Millimetres);
        entry->setValue(millimetres, QNumEntry::Millimetres);
        m_updating = wasUpdating;
    } else if (m_entry.kind == SettingKind::Distance) {
        auto *box = static_cast<QDoubleSpinBox *>(m_control);
        const bool wasUpdating = m_updating;
        m_updating = true;
        if (const UnitConv *units = Globs::DesignUnits())
            units->ConfigureDist(box, float(m_entry.minimum), float(m_entry.maximum),
                                 float(m_entry.step), m_entry.decimals);
        box->setValue(double(m_distanceMm * distanceFactor()));
        m_updating = wasUpdating;
    }
}

void SettingRow::requestRestart()
{
    if (m_browser)
        m_browser->setRestartRequested();
}

void SettingRow::setControlEnabled(bool enabled)
{
    if (m_control)
        m_control->setEnabled(enabled);
}

void SettingRow::setDescription(const QString &text)
{
    m_description->setText(HotkeyManager::FillModifierTokens(text));
    m_description->setVisible(!text.isEmpty());
}

void SettingRow::addSearchText(const QString &text)
{
    m_searchText += QLatin1Char(' ') + text.toLower();
}

bool SettingRow::matches(const QStringList &terms) const
{
    for (const QString &term : terms) {
        if (!m_searchText.contains(term))
            return false;
    }
    return true;
}

void SettingRow::onControlChanged()
{
    if (m_updating)
        return;
    const bool dragging = m_entry.kind == SettingKind::Slider && m_entry.liveOnRelease && m_slider
        && m_slider->isSliderDown();
    if (m_entry.live && !dragging)
        m_entry.live(value());
    updateModified();
    emit changed(this);
}

void SettingRow::updateModified()
{
    const bool countsAsValue
        = m_entry.kind != SettingKind::Action && m_entry.kind != SettingKind::Custom;
    const bool modified = countsAsValue && (!m_control || m_control->isEnabled()) && isModified();
    m_resetButton->setVisible(modified && !m_entry.fullWidth);
    if (property("modified").toBool() != modified) {
        setProperty("modified", modified);
        repolish(this);
    }
}

void SettingRow::updateSliderLabel()
{
    if (!m_sliderValue)
        return;
    const int position = m_slider->value();
    const int index = position - int(m_entry.minimum);
    if (index >= 0 && index < m_entry.ticks.size())
        m_sliderValue->setText(m_entry.ticks.at(index));
    else
        m_sliderValue->setText(QString::number(position));
}

bool SettingRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && event->type() == QEvent::EnabledChange)
        updateModified();
    if (event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && !widget->hasFocus()) {
            if (m_browser)
                m_browser->scrollListByWheel(event);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
