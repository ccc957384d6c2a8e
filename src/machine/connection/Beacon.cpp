#include "Beacon.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace Beacon {

namespace {

// One pattern literal at p: its character and its length in the pattern
// (2 for a backslash escape, 1 otherwise; a trailing backslash is literal).
std::pair<QChar, int> globLiteralAt(const QString &pattern, qsizetype p)
{
    if (pattern.at(p) == QLatin1Char('\\') && p + 1 < pattern.size())
        return { pattern.at(p + 1), 2 };
    return { pattern.at(p), 1 };
}

bool globSameChar(QChar a, QChar b, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseInsensitive)
        return a.toCaseFolded() == b.toCaseFolded();
    return a == b;
}

} // namespace

bool globMatch(const QString &text, const QString &pattern, Qt::CaseSensitivity cs)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1; // pattern position after the remembered star
    qsizetype starEnd = 0; // text position where the star's match ends
    const qsizetype textSize = text.size();
    const qsizetype patternSize = pattern.size();
    while (t < textSize) {
        if (p < patternSize && pattern.at(p) == QLatin1Char('*')) {
            starPattern = p + 1;
            starEnd = t;
            p = starPattern;
            continue;
        }
        if (p < patternSize && pattern.at(p) == QLatin1Char('?')) {
            ++p;
            ++t;
            continue;
        }
        if (p < patternSize) {
            const auto [literal, length] = globLiteralAt(pattern, p);
            if (globSameChar(literal, text.at(t), cs)) {
                p += length;
                ++t;
                continue;
            }
        }
        if (starPattern < 0)
            return false;
        ++starEnd;
        t = starEnd;
        p = starPattern;
    }
    while (p < patternSize && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == patternSize;
}

QJsonValue jsonPath(const QJsonValue &value, const QString &path)
{
    if (path.isEmpty())
        return value;
    QJsonValue current = value;
    const QStringList parts = path.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        if (current.isObject()) {
            const QJsonObject object = current.toObject();
            const auto it = object.constFind(part);
            if (it == object.constEnd())
                return QJsonValue(QJsonValue::Undefined);
            current = it.value();
        } else if (current.isArray()) {
            bool ok = false;
            const int index = part.toInt(&ok, 10);
            const QJsonArray array = current.toArray();
            // toInt accepts a sign and surrounding blanks; a path index is digits only.
            if (!ok || !detail::isDecimalDigits(part) || index < 0 || index >= array.size())
                return QJsonValue(QJsonValue::Undefined);
            current = array.at(index);
        } else {
            return QJsonValue(QJsonValue::Undefined);
        }
        if (current.isUndefined())
            return current;
    }
    return current;
}

namespace detail {

bool isDecimalDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number) {
            if (std::fabs(number) < 9.0e18)
                return QString::number(qint64(number));
            return QString::number(number, 'f', 0);
        }
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

bool namedAddressAcceptable(const QHostAddress &named, const Packet &packet)
{
    if (named.isNull())
        return false;
    if (named.isEqual(packet.sender, QHostAddress::TolerantConversion))
        return true;
    if (named.protocol() != QAbstractSocket::IPv4Protocol || named.isLoopback()
        || named.isMulticast() || named.isBroadcast())
        return false;
    if (packet.interfaceAddress.isNull() || packet.interfacePrefixLength < 0
        || packet.interfacePrefixLength > 32)
        return false;
    if (!named.isInSubnet(packet.interfaceAddress, packet.interfacePrefixLength))
        return false;
    // Neither the network's own address nor its broadcast address is a host.
    if (packet.interfacePrefixLength <= 30) {
        const quint32 mask = packet.interfacePrefixLength == 0
            ? 0u
            : ~quint32(0) << (32 - packet.interfacePrefixLength);
        const quint32 host = named.toIPv4Address() & ~mask;
        if (host == 0 || host == ~mask)
            return false;
    }
    return true;
}

} // namespace detail

} // namespace Beacon
