#include "SettingsObject.h"

#include "Point2.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <cmath>
#include <limits>

namespace {

// Non-finite numbers never come from a parsed file, but a value set in code
// could hold one; it is refused like a value of the wrong kind.
bool settingsFiniteNumber(const QJsonValue &value, double &out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return false;
    out = number;
    return true;
}

// Truncation toward zero; a value outside int would be undefined behaviour.
bool settingsTruncateToInt(double number, int &out)
{
    const double truncated = std::trunc(number);
    if (truncated < double(std::numeric_limits<int>::min())
        || truncated > double(std::numeric_limits<int>::max()))
        return false;
    out = int(truncated);
    return true;
}

// Narrowing a number beyond float's range would give an infinity.
bool settingsNarrowToFloat(double number, float &out)
{
    const float narrowed = float(number);
    if (!std::isfinite(narrowed))
        return false;
    out = narrowed;
    return true;
}

} // namespace

void SettingsObject::SetJsonObject(const QJsonObject &source)
{
    m_json = QJsonObject();
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        m_json.insert(it.key(), it.value());
}

bool SettingsObject::Get(QLatin1StringView key, bool &out) const
{
    const QJsonValue value = m_json.value(key);
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, int &out) const
{
    double number = 0.0;
    return settingsFiniteNumber(m_json.value(key), number) && settingsTruncateToInt(number, out);
}

bool SettingsObject::Get(QLatin1StringView key, float &out) const
{
    double number = 0.0;
    return settingsFiniteNumber(m_json.value(key), number) && settingsNarrowToFloat(number, out);
}

bool SettingsObject::Get(QLatin1StringView key, double &out) const
{
    return settingsFiniteNumber(m_json.value(key), out);
}

bool SettingsObject::Get(QLatin1StringView key, std::optional<float> &out) const
{
    float number = 0.0f;
    if (Get(key, number)) {
        out = number;
        return true;
    }
    out.reset();
    return false;
}

bool SettingsObject::Get(QLatin1StringView key, QString &out) const
{
    const QJsonValue value = m_json.value(key);
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, QList<double> &out) const
{
    const QJsonValue value = m_json.value(key);
    if (!value.isArray())
        return false;
    out.clear();
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        double number = 0.0;
        if (!settingsFiniteNumber(element, number))
            return false;
        out.append(number);
    }
    return true;
}

bool SettingsObject::getPair(QLatin1StringView key, double &first, double &second) const
{
    QList<double> numbers;
    if (!Get(key, numbers) || numbers.size() != 2)
        return false;
    first = numbers[0];
    second = numbers[1];
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, QSize &out) const
{
    double width = 0.0;
    double height = 0.0;
    int w = 0;
    int h = 0;
    if (!getPair(key, width, height) || !settingsTruncateToInt(width, w)
        || !settingsTruncateToInt(height, h))
        return false;
    out = QSize(w, h);
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, QPoint &out) const
{
    double xValue = 0.0;
    double yValue = 0.0;
    int x = 0;
    int y = 0;
    if (!getPair(key, xValue, yValue) || !settingsTruncateToInt(xValue, x)
        || !settingsTruncateToInt(yValue, y))
        return false;
    out = QPoint(x, y);
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, QPointF &out) const
{
    double x = 0.0;
    double y = 0.0;
    if (!getPair(key, x, y))
        return false;
    out = QPointF(x, y);
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, Point2 &out) const
{
    double xValue = 0.0;
    double yValue = 0.0;
    float x = 0.0f;
    float y = 0.0f;
    if (!getPair(key, xValue, yValue) || !settingsNarrowToFloat(xValue, x)
        || !settingsNarrowToFloat(yValue, y))
        return false;
    out = Point2(x, y);
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, QMap<QString, QVariant> &out) const
{
    const QJsonValue value = m_json.value(key);
    if (!value.isObject())
        return false;
    out = value.toObject().toVariantMap();
    return true;
}

bool SettingsObject::Get(QLatin1StringView key, QMap<QString, QString> &out) const
{
    QMap<QString, QVariant> variants;
    if (!Get(key, variants))
        return false;
    out.clear();
    for (auto it = variants.constBegin(); it != variants.constEnd(); ++it)
        out.insert(it.key(), it.value().toString());
    return true;
}

void SettingsObject::Set(QLatin1StringView key, bool value) { m_json.insert(key, value); }

void SettingsObject::Set(QLatin1StringView key, int value) { m_json.insert(key, double(value)); }

void SettingsObject::Set(QLatin1StringView key, float value) { m_json.insert(key, double(value)); }

void SettingsObject::Set(QLatin1StringView key, double value) { m_json.insert(key, value); }

void SettingsObject::Set(QLatin1StringView key, const std::optional<float> &value)
{
    if (value)
        Set(key, *value);
    else
        Clear(key);
}

void SettingsObject::Set(QLatin1StringView key, const QString &value) { m_json.insert(key, value); }

void SettingsObject::Set(QLatin1StringView key, const char *value)
{
    Set(key, QString::fromUtf8(value));
}

void SettingsObject::Set(QLatin1StringView key, const QList<double> &value)
{
    QJsonArray array;
    for (const double number : value)
        array.append(number);
    m_json.insert(key, array);
}

void SettingsObject::setPair(QLatin1StringView key, double first, double second)
{
    m_json.insert(key, QJsonArray { first, second });
}

void SettingsObject::Set(QLatin1StringView key, const QSize &value)
{
    setPair(key, value.width(), value.height());
}

void SettingsObject::Set(QLatin1StringView key, const QPoint &value)
{
    setPair(key, value.x(), value.y());
}

void SettingsObject::Set(QLatin1StringView key, const QPointF &value)
{
    setPair(key, value.x(), value.y());
}

void SettingsObject::Set(QLatin1StringView key, const Point2 &value)
{
    setPair(key, value.x, value.y);
}

void SettingsObject::Set(QLatin1StringView key, const QMap<QString, QVariant> &value)
{
    m_json.insert(key, QJsonObject::fromVariantMap(value));
}

void SettingsObject::Set(QLatin1StringView key, const QMap<QString, QString> &value)
{
    QMap<QString, QVariant> variants;
    for (auto it = value.constBegin(); it != value.constEnd(); ++it)
        variants.insert(it.key(), QVariant(it.value()));
    Set(key, variants);
}

void SettingsObject::Clear(QLatin1StringView key) { m_json.remove(key); }
