#include "SuperPreferences.h"

#include "settings/PlatformHelpers.h"
#include "core/SafeFileWriter.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The file holds five short strings; anything larger is not ours.
constexpr qint64 SuperPrefsFileMaxBytes = 1024 * 1024;

const char *const SuperPrefsHighDpiScaling = "QT_ENABLE_HIGHDPI_SCALING";
const char *const SuperPrefsScaleRounding = "QT_SCALE_FACTOR_ROUNDING_POLICY";
const char *const SuperPrefsAutoScreenScale = "QT_AUTO_SCREEN_SCALE_FACTOR";
const char *const SuperPrefsScreenScaleFactors = "QT_SCREEN_SCALE_FACTORS";
const char *const SuperPrefsFontDpi = "QT_FONT_DPI";

} // namespace

SuperPreferences::SuperPreferences()
    : SuperPreferences(QMap<QString, QString>())
{
}

SuperPreferences::SuperPreferences(const QMap<QString, QString> &defaults)
    : m_defaults(defaults)
    , m_filePath(CZ_GetHiddenHomeFolder() + QStringLiteral("/env.json"))
{
    m_validValues.insert(QLatin1String(SuperPrefsHighDpiScaling),
                         { QStringLiteral("0"), QStringLiteral("1") });
    m_validValues.insert(QLatin1String(SuperPrefsScaleRounding),
                         { QStringLiteral("Passthrough"), QStringLiteral("Round") });
    m_validValues.insert(QLatin1String(SuperPrefsAutoScreenScale),
                         { QStringLiteral("0"), QStringLiteral("1") });
    m_validValues.insert(QLatin1String(SuperPrefsScreenScaleFactors),
                         { QStringLiteral("1"), QStringLiteral("0") });
    m_validValues.insert(QLatin1String(SuperPrefsFontDpi),
                         { QStringLiteral("96"), QStringLiteral("0") });

    _initEnvFile();
    _readEnv();
    _validateEnv();
}

SuperPreferences::~SuperPreferences() = default;

void SuperPreferences::putEnv()
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        qputenv(it.key().toLatin1().constData(), it.value().toLatin1());
}

void SuperPreferences::writeEnv() { _writeEnv(m_values); }

void SuperPreferences::setHighDpiScaling(bool on)
{
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    m_values.insert(QLatin1String(SuperPrefsHighDpiScaling), on ? one : zero);
    m_values.insert(QLatin1String(SuperPrefsAutoScreenScale), on ? one : zero);
    m_values.insert(QLatin1String(SuperPrefsScreenScaleFactors), on ? zero : one);
    m_values.insert(QLatin1String(SuperPrefsFontDpi), on ? zero : QStringLiteral("96"));
}

bool SuperPreferences::getHighDpiScaling() const
{
    if (!_varExists(QLatin1String(SuperPrefsHighDpiScaling)))
        return false;
    return m_values.value(QLatin1String(SuperPrefsHighDpiScaling)) == QLatin1String("1");
}

void SuperPreferences::setHighDpiRounding(bool round)
{
    m_values.insert(QLatin1String(SuperPrefsScaleRounding),
                    round ? QStringLiteral("Round") : QStringLiteral("Passthrough"));
}

bool SuperPreferences::getHighDpiRounding() const
{
    if (!_varExists(QLatin1String(SuperPrefsScaleRounding)))
        return false;
    return m_values.value(QLatin1String(SuperPrefsScaleRounding)) == QLatin1String("Round");
}

void SuperPreferences::_initEnvFile()
{
    // Defaults only for a file that never was, not one a crash left as
    // ".old" and ".new".
    SafeFileWriter::RecoverInterrupted(m_filePath);
    if (!QFile::exists(m_filePath))
        _writeEnv(m_defaults);
}

void SuperPreferences::_readEnv()
{
    SafeFileWriter::RecoverInterrupted(m_filePath);
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("Unable to open environment variable file for reading.");
        return;
    }
    QJsonObject object;
    if (file.size() <= SuperPrefsFileMaxBytes) {
        const QString text = QString::fromUtf8(file.read(SuperPrefsFileMaxBytes));
        file.close();
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        if (document.isObject())
            object = document.object();
    }

    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (m_defaults.contains(it.key()))
            m_values.insert(it.key(), it.value().toString());
    }
    for (auto it = m_defaults.cbegin(); it != m_defaults.cend(); ++it) {
        if (!m_values.contains(it.key()))
            m_values.insert(it.key(), it.value());
    }
}

void SuperPreferences::_validateEnv()
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (!_varValid(it.key()) && m_defaults.contains(it.key()))
            it.value() = m_defaults.value(it.key());
    }
}

void SuperPreferences::_writeEnv(const QMap<QString, QString> &values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), it.value());
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QString error;
    if (!SafeFileWriter::Write(m_filePath, bytes, &error)) {
        qDebug("Unable to open environment variable file for writing.");
        qDebug() << error;
    }
}

bool SuperPreferences::_varValid(const QString &name) const
{
    if (!_varExists(name))
        return false;
    const auto accepted = m_validValues.constFind(name);
    if (accepted == m_validValues.cend())
        return true;
    return accepted->contains(m_values.value(name));
}

bool SuperPreferences::_varExists(const QString &name) const { return m_values.contains(name); }
