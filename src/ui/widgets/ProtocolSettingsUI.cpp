#include "ProtocolSettingsUI.h"

#include "machine/protocol/Protocol.h"
#include "machine/device/UserDeviceDef.h"
#include "QNumEntry.h"
#include "ui/kit/Core_Style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ProtocolSettings {

namespace {

// The value type a control's choice is stored as: 0 bool, 1 float, 2 int,
// 3 string; -1 none.
int settingsUiValueType(const SettingEntry &entry)
{
    switch (entry.controlType) {
    case 2:
        return 3;
    case 4:
        return 1;
    case 0:
        return 0;
    default:
        return entry.valueType >= 0 && entry.valueType <= 3 ? entry.valueType : -1;
    }
}

QVariant settingsUiConverted(const QVariant &value, int type)
{
    switch (type) {
    case 0:
        return QVariant(value.toBool());
    case 1:
        return QVariant(value.toFloat());
    case 2:
        return QVariant(value.toInt());
    case 3:
        return QVariant(value.toString());
    default:
        return {};
    }
}

void settingsUiAddToLayout(QWidget *container, QWidget *widget)
{
    if (QLayout *layout = container->layout())
        layout->addWidget(widget);
}

} // namespace

ProtocolSettingsUI::ProtocolSettingsUI(Protocol *protocol, UserDeviceDef *device)
    : device(device)
    , protocol(protocol)
{
    if (protocol)
        settings = protocol->GetProtocolSettings();
}

QWidget *ProtocolSettingsUI::CreateSettingControl(const SettingEntry &entry, QWidget *parent)
{
    const QString key = QString(entry.key);
    entries.insert(key, entry);
    auto *row = new QWidget(parent);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    if (entry.controlType != 5)
        rowLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QWidget *container = row;
    if (!entry.parentKey.isEmpty()) {
        container = controls.value(QString(entry.parentKey));
        if (!container) {
            delete row;
            return nullptr;
        }
    }
    QWidget *control = nullptr;
    switch (entry.controlType) {
    case 0:
        control = _createControlCheckbox(entry, container);
        break;
    case 1:
        control = _createControlCombo(entry, container);
        break;
    case 2:
        control = _createControlLineEdit(entry, container);
        break;
    case 3:
        control = _createControlRadioButton(entry, container);
        break;
    case 4:
        control = _createControlSpinBox(entry, container);
        break;
    case 5:
        control = _createContainerGroupBox(entry, container);
        break;
    default:
        break;
    }
    if (!control) {
        delete row;
        return nullptr;
    }
    controlKeys.insert(control, key);
    controls.insert(key, control);
    return row;
}

QWidget *ProtocolSettingsUI::_createControlCheckbox(const SettingEntry &entry, QWidget *container)
{
    bool checked = false;
    if (device)
        device->Get(entry.key, checked);
    auto *box = new QCheckBox(entry.label, container);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setToolTip(entry.description);
    box->setChecked(checked);
    settingsUiAddToLayout(container, box);
    connect(box, &QCheckBox::clicked, this, &ProtocolSettingsUI::onProtocolCheckClicked);
    return box;
}

QWidget *ProtocolSettingsUI::_createControlCombo(const SettingEntry &entry, QWidget *container)
{
    const int selected = _getSelectedIndex(entry);
    if (entry.optionLabels.size() != entry.optionValues.size() || selected < 0)
        return nullptr;
    auto *label = new QLabel(entry.label, container);
    settingsUiAddToLayout(container, label);
    auto *combo = new QComboBox(container);
    combo->setToolTip(entry.description);
    for (int i = 0; i < entry.optionLabels.size(); ++i)
        combo->addItem(entry.optionLabels[i], entry.optionValues[i]);
    combo->setCurrentIndex(selected);
    settingsUiAddToLayout(container, combo);
    connect(combo, &QComboBox::currentIndexChanged, this,
            &ProtocolSettingsUI::onProtocolComboChanged);
    return combo;
}

QWidget *ProtocolSettingsUI::_createControlLineEdit(const SettingEntry &entry, QWidget *container)
{
    QString text;
    if (device)
        device->Get(entry.key, text);
    settingsUiAddToLayout(container, new QLabel(entry.label, container));
    auto *edit = new QLineEdit(container);
    edit->setMaxLength(entry.maxLength);
    edit->setToolTip(entry.description);
    edit->setText(text);
    settingsUiAddToLayout(container, edit);
    connect(edit, &QLineEdit::textEdited, this, &ProtocolSettingsUI::onProtocolStringChanged);
    return edit;
}

QWidget *ProtocolSettingsUI::_createControlRadioButton(const SettingEntry &entry,
                                                       QWidget *container)
{
    const int selected = _getSelectedIndex(entry);
    if (entry.optionLabels.size() != entry.optionValues.size() || selected < 0)
        return nullptr;
    auto *group = new QWidget(container);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    if (!entry.label.isEmpty()) {
        auto *label = new QLabel(entry.label, group);
        label->setAlignment(Qt::AlignLeft);
        label->setLayoutDirection(Qt::LeftToRight);
        layout->addWidget(label);
    }
    for (int i = 0; i < entry.optionLabels.size(); ++i) {
        auto *button = new QRadioButton(entry.optionLabels[i], group);
        button->setLayoutDirection(Qt::RightToLeft);
        button->setToolTip(entry.description);
        button->setChecked(i == selected);
        button->setProperty("radIdx", i);
        layout->addWidget(button);
        connect(button, &QRadioButton::clicked, this, &ProtocolSettingsUI::onProtocolRadioClicked);
    }
    group->setProperty("radIdx", selected);
    settingsUiAddToLayout(container, group);
    return group;
}

QWidget *ProtocolSettingsUI::_createControlSpinBox(const SettingEntry &entry, QWidget *container)
{
    float value = entry.minimum;
    if (device)
        device->Get(entry.key, value);
    auto *box = new QWidget(container);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    box->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(new QLabel(entry.label, box));
    auto *entryField = new QNumEntry(box);
    entryField->setToolTip(entry.description);
    const auto unit = QNumEntry::Unit(entry.unit);
    entryField->setMinMax(entry.minimum, entry.maximum, entry.step, entry.decimals, unit);
    entryField->setValue(
        value, unit == QNumEntry::Unitless ? QNumEntry::Unitless : QNumEntry::Millimetres);
    const QString suffix = unit == QNumEntry::Inches ? QStringLiteral("in")
        : unit == QNumEntry::Unitless                ? QString()
                                                     : QStringLiteral("mm");
    entryField->setUnits(unit, &suffix);
    layout->addWidget(entryField);
    settingsUiAddToLayout(container, box);
    connect(entryField, &QNumEntry::textChanged, this,
            &ProtocolSettingsUI::onProtocolSpinTextChanged);
    return entryField;
}

QWidget *ProtocolSettingsUI::_createContainerGroupBox(const SettingEntry &entry, QWidget *container)
{
    if (QLayout *layout = container->layout())
        layout->setContentsMargins(0, 25, 0, 0);
    auto *group = new QGroupBox(entry.label + QLatin1Char(' '), container);
    if (styleLibrary)
        group->setStyleSheet(styleLibrary->getStyleSheet(QStringLiteral("SettingsGrpBox")));
    new QVBoxLayout(group);
    group->setLayoutDirection(Qt::RightToLeft);
    settingsUiAddToLayout(container, group);
    return group;
}

void ProtocolSettingsUI::setStyleLibrary(Core_Style *style)
{
    if (style)
        styleLibrary = style;
}

int ProtocolSettingsUI::_getSelectedIndex(const SettingEntry &entry) const
{
    const int type = settingsUiValueType(entry);
    QVariant stored;
    switch (type) {
    case 0: {
        bool b = false;
        if (device)
            device->Get(entry.key, b);
        stored = b;
        break;
    }
    case 1: {
        float f = 0;
        if (device)
            device->Get(entry.key, f);
        stored = f;
        break;
    }
    case 2: {
        int i = 0;
        if (device)
            device->Get(entry.key, i);
        stored = i;
        break;
    }
    case 3: {
        QString s;
        if (device)
            device->Get(entry.key, s);
        stored = s;
        break;
    }
    default:
        return -1;
    }
    for (int i = 0; i < entry.optionValues.size(); ++i)
        if (settingsUiConverted(entry.optionValues[i], type) == stored)
            return i;
    return -1;
}

bool ProtocolSettingsUI::_setSelectedValue(const SettingEntry &entry, const QVariant &value)
{
    if (!device)
        return false;
    switch (settingsUiValueType(entry)) {
    case 0:
        device->Set(entry.key, value.toBool());
        return true;
    case 1:
        device->Set(entry.key, value.toFloat());
        return true;
    case 2:
        device->Set(entry.key, value.toInt());
        return true;
    case 3:
        device->Set(entry.key, value.toString());
        return true;
    default:
        return false;
    }
}

void ProtocolSettingsUI::DoPostLoad()
{
    for (const SettingEntry &entry : std::as_const(settings))
        DoSettingChanged(QString(entry.key), false);
}

void ProtocolSettingsUI::DoSettingChanged(const QString &key, bool report)
{
    if (report)
        emit SettingChanged(key);
    const auto entry = entries.constFind(key);
    if (entry == entries.cend() || entry->controlType != 0)
        return;
    auto *box = qobject_cast<QCheckBox *>(controls.value(key));
    if (!box)
        return;
    const bool checked = box->isChecked();
    for (const SettingEntry &option : std::as_const(settings)) {
        QWidget *control = controls.value(QString(option.key));
        if (!control)
            continue;
        if (option.enabledBy.isEmpty())
            control->setEnabled(true);
        else if (option.enabledBy.contains(key))
            control->setEnabled(checked);
    }
}

void ProtocolSettingsUI::Save()
{
    if (!protocol || !device)
        return;
    const QList<SettingEntry> options = protocol->GetProtocolSettings();
    for (const SettingEntry &entry : options) {
        QWidget *control = GetSettingControl(QString(entry.key));
        if (!control)
            continue;
        switch (entry.controlType) {
        case 0:
            if (auto *box = qobject_cast<QCheckBox *>(control))
                device->Set(entry.key, box->isChecked());
            break;
        case 1:
            if (auto *combo = qobject_cast<QComboBox *>(control))
                _setSelectedValue(entry, combo->currentData());
            break;
        case 2:
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                device->Set(entry.key, edit->text());
            break;
        case 3: {
            const int index = control->property("radIdx").toInt();
            if (index >= 0 && index < entry.optionValues.size())
                _setSelectedValue(entry, entry.optionValues[index]);
            break;
        }
        case 4:
            if (auto *number = qobject_cast<QNumEntry *>(control))
                device->Set(entry.key,
                            number->value(entry.unit == QNumEntry::Unitless
                                              ? QNumEntry::Unitless
                                              : QNumEntry::Millimetres));
            break;
        default:
            break;
        }
    }
}

QString ProtocolSettingsUI::keyOf(QObject *sender) const { return controlKeys.value(sender); }

void ProtocolSettingsUI::onProtocolCheckClicked(bool)
{
    const QString key = keyOf(sender());
    if (!key.isEmpty())
        DoSettingChanged(key, true);
}

void ProtocolSettingsUI::onProtocolComboChanged(int)
{
    const QString key = keyOf(sender());
    if (!key.isEmpty())
        DoSettingChanged(key, true);
}

void ProtocolSettingsUI::onProtocolStringChanged(const QString &text)
{
    const QString key = keyOf(sender());
    if (key.isEmpty())
        return;
    const auto entry = entries.constFind(key);
    if (entry != entries.cend() && !entry->allowedChars.isEmpty()) {
        QString kept;
        for (const QChar c : text)
            if (entry->allowedChars.contains(c))
                kept.append(c);
        if (auto *edit = qobject_cast<QLineEdit *>(sender()); edit && kept != text)
            edit->setText(kept);
    }
    DoSettingChanged(key, true);
}

void ProtocolSettingsUI::onProtocolRadioClicked()
{
    QObject *button = sender();
    QObject *group = button ? button->parent() : nullptr;
    const QString key = keyOf(group);
    if (key.isEmpty())
        return;
    group->setProperty("radIdx", button->property("radIdx"));
    DoSettingChanged(key, true);
}

void ProtocolSettingsUI::onProtocolSpinTextChanged(const QString &)
{
    const QString key = keyOf(sender());
    if (!key.isEmpty())
        DoSettingChanged(key, true);
}

} // namespace ProtocolSettings
