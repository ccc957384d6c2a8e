#pragma once

#include "core/SettingsObject.h"

#include <QByteArray>
#include <QString>

// A small record of settings kept as one compact JSON object in a file, for
// the history of preference upgrades. It defines no keys of its own: callers
// read and write values through the settings object.
class Core_PreferenceUpgradeHistory {
public:
    SettingsObject &Settings() { return m_settings; }
    const SettingsObject &Settings() const { return m_settings; }

    // False when the file is missing, unreadable or not JSON; the record then
    // keeps what it held.
    bool ReadFrom(const QString &path);
    // An array document reads as an empty record.
    bool ReadFrom(const QByteArray &bytes);

    // False, leaving bytes alone, for an empty record.
    bool WriteTo(QByteArray &bytes) const;
    // Crash-safe: the previous file becomes "<path>.old" only once the new
    // content is on disk. False for an empty record (no file is made), a
    // missing folder or a failed write, which keeps the previous file.
    bool WriteTo(const QString &path) const;

private:
    SettingsObject m_settings;
};
