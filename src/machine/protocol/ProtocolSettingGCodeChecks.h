#pragma once

#include "GCodeBlock.h"

#include <QLatin1StringView>
#include <QMap>
#include <QString>
#include <QStringList>

class UserDeviceDef;

// Links device settings to the G-code blocks they need ("HasVacuum" needs
// "vacuum_on" and "vacuum_off") and checks a device against the links: an
// enabled setting whose blocks are missing or empty is reported with the
// display names the dialogs show. Setting keys are string literals that
// outlive the object.
class ProtocolSettingGCodeChecks {
public:
    ProtocolSettingGCodeChecks() = default;

    void setDevice(UserDeviceDef *device) { m_device = device; }
    void addSettingToGCBlockLink(QLatin1StringView setting, const QString &block);
    void addSettingToGCBlockLink(QLatin1StringView setting, const QStringList &blocks);
    void clearSettings() { m_links.clear(); }

    QList<QLatin1StringView> protocolSettingKeys() const { return m_links.keys(); }
    QList<QLatin1StringView> protocolSettingKeys(const QString &block) const;
    QStringList gcodeBlockKeys(QLatin1StringView setting) const;

    // True when every enabled linked setting has all its blocks.
    bool settingsValid();
    QList<QLatin1StringView> getInvalidSettingKeys() const { return m_invalid.keys(); }
    QStringList getInvalidGCBlockKeys(QLatin1StringView setting) const;
    QStringList getInvalidSettingDisplayNames() const;
    QStringList getInvalidGCBlockDisplayNames(QLatin1StringView setting) const;
    QString getProtocolSettingDisplayName(QLatin1StringView setting) const;
    QString getGCodeBlockDisplayName(const QString &block) const;

private:
    UserDeviceDef *m_device = nullptr; // not owned
    QMap<QLatin1StringView, QStringList> m_links;
    QMap<QLatin1StringView, QStringList> m_invalid;
    QMap<QString, GCodeBlock> m_blocks;
    QMap<QString, QString> m_blockTitles;
    QMap<QLatin1StringView, QString> m_displayNames;
};
