#pragma once

#include "machine/protocol/ProtocolSettings.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class Core_Style;
class Protocol;
class QWidget;
class UserDeviceDef;

namespace ProtocolSettings {

// Turns a protocol's declared options into controls on a settings page,
// keeps the enabling rules between them, reports every user change and
// writes the values into the device's settings on Save. It owns no widget:
// the page lays out the rows it returns, and keeps the form no longer than
// those controls.
class ProtocolSettingsUI : public QObject {
    Q_OBJECT

public:
    ProtocolSettingsUI(Protocol *protocol, UserDeviceDef *device);

    // The row to add to the page's layout, or null when nothing was built.
    QWidget *CreateSettingControl(const SettingEntry &entry, QWidget *parent);
    void DoPostLoad();
    QWidget *GetSettingControl(const QString &key) const { return controls.value(key); }
    void Save();
    void DoSettingChanged(const QString &key, bool report);
    // The style whose sheets group boxes take; null keeps the previous one.
    // Set it before building controls.
    void setStyleLibrary(Core_Style *style);

    int _getSelectedIndex(const SettingEntry &entry) const;
    bool _setSelectedValue(const SettingEntry &entry, const QVariant &value);

    const QList<SettingEntry> &declared() const { return settings; }

signals:
    void SettingChanged(QString key);

public slots:
    void onProtocolCheckClicked(bool checked);
    void onProtocolComboChanged(int index);
    void onProtocolStringChanged(const QString &text);
    void onProtocolRadioClicked();
    void onProtocolSpinTextChanged(const QString &text);

private:
    QWidget *_createControlCheckbox(const SettingEntry &entry, QWidget *container);
    QWidget *_createControlCombo(const SettingEntry &entry, QWidget *container);
    QWidget *_createControlLineEdit(const SettingEntry &entry, QWidget *container);
    QWidget *_createControlRadioButton(const SettingEntry &entry, QWidget *container);
    QWidget *_createControlSpinBox(const SettingEntry &entry, QWidget *container);
    QWidget *_createContainerGroupBox(const SettingEntry &entry, QWidget *container);
    QString keyOf(QObject *sender) const;

    UserDeviceDef *device; // not owned
    Core_Style *styleLibrary = nullptr; // not owned
    Protocol *protocol; // not owned
    QMap<QObject *, QString> controlKeys;
    QMap<QString, QWidget *> controls;
    QList<SettingEntry> settings;
    QMap<QString, SettingEntry> entries;
};

} // namespace ProtocolSettings
