#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

namespace ProtocolSettings {

// One option a protocol declares for its devices; the settings form turns
// it into a control and stores its value under key.
struct SettingEntry {
    int32_t appType = 255; // 1 laser edition, 2 milling edition, 255 both
    QLatin1StringView key;
    int32_t valueType = 0; // choices stored as 0 bool, 1 float, 2 int, 3 string
    QStringList enabledBy; // check-box keys that switch this control on
    QString label;
    QString description;
    int32_t controlType = 0; // 0 check box, 1 combo, 2 line edit, 3 radio, 4 number, 5 group
    QStringList optionLabels;
    QList<QVariant> optionValues;
    int32_t extraValue = 0;
    QString allowedChars; // empty: any
    int32_t maxLength = 1024;
    QLatin1StringView parentKey;
    float minimum = 0;
    float maximum = 100;
    float step = 1;
    int32_t decimals = 2;
    int32_t unit = 0; // 0 mm, 1 inches, 3 plain number
};

} // namespace ProtocolSettings
