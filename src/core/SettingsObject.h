#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>

class Point2;
class QPoint;
class QPointF;
class QSize;

// Typed view over one JSON object of settings. Get writes its out value only
// when the key holds a value of the expected JSON kind, so the caller's preset
// value is the default; two forms differ (see below).
class SettingsObject {
public:
    // Replaces every setting by the members of source.
    void SetJsonObject(const QJsonObject &source);
    const QJsonObject &GetJsonObject() const { return m_json; }

    bool Get(QLatin1StringView key, bool &out) const;
    // Numbers must be finite and fit the out type; anything else is refused.
    bool Get(QLatin1StringView key, int &out) const; // truncated toward zero
    bool Get(QLatin1StringView key, float &out) const;
    bool Get(QLatin1StringView key, double &out) const;
    // Always writes out: absent unless the value is a number.
    bool Get(QLatin1StringView key, std::optional<float> &out) const;
    bool Get(QLatin1StringView key, QString &out) const;
    // Whenever the value is an array, out is emptied and refilled up to the
    // first element that is no number; true only when all were numbers.
    bool Get(QLatin1StringView key, QList<double> &out) const;
    bool Get(QLatin1StringView key, QSize &out) const; // [width, height], truncated
    bool Get(QLatin1StringView key, QPoint &out) const; // [x, y], truncated
    bool Get(QLatin1StringView key, QPointF &out) const;
    bool Get(QLatin1StringView key, Point2 &out) const;
    bool Get(QLatin1StringView key, QMap<QString, QVariant> &out) const;
    bool Get(QLatin1StringView key, QMap<QString, QString> &out) const;

    void Set(QLatin1StringView key, bool value);
    void Set(QLatin1StringView key, int value);
    void Set(QLatin1StringView key, float value);
    void Set(QLatin1StringView key, double value);
    // An absent value removes the key.
    void Set(QLatin1StringView key, const std::optional<float> &value);
    void Set(QLatin1StringView key, const QString &value);
    // Without this a string literal would pick the bool overload.
    void Set(QLatin1StringView key, const char *value);
    void Set(QLatin1StringView key, const QList<double> &value);
    void Set(QLatin1StringView key, const QSize &value);
    void Set(QLatin1StringView key, const QPoint &value);
    void Set(QLatin1StringView key, const QPointF &value);
    void Set(QLatin1StringView key, const Point2 &value);
    void Set(QLatin1StringView key, const QMap<QString, QVariant> &value);
    void Set(QLatin1StringView key, const QMap<QString, QString> &value);

    void Clear(QLatin1StringView key);

private:
    // Two finite numbers, as stored for sizes and points.
    bool getPair(QLatin1StringView key, double &first, double &second) const;
    void setPair(QLatin1StringView key, double first, double second);

    QJsonObject m_json;
};
