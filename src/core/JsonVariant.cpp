#include "JsonVariant.h"

#include "SafeFileWriter.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QMetaType>

#include <optional>

namespace {

QVariant jsonVariantFromJsonValue(const QJsonValue &json);

QVariantMap jsonVariantFromObject(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        map.insert(it.key(), jsonVariantFromJsonValue(it.value()));
    return map;
}

QVariantList jsonVariantFromArray(const QJsonArray &array)
{
    QVariantList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array)
        list.append(jsonVariantFromJsonValue(element));
    return list;
}

QVariant jsonVariantFromJsonValue(const QJsonValue &json)
{
    if (json.isObject())
        return jsonVariantFromObject(json.toObject());
    if (json.isArray())
        return jsonVariantFromArray(json.toArray());
    return json.toVariant();
}

std::optional<QJsonValue> jsonValueFromVariant(const QVariant &variant);

QJsonObject jsonObjectFromVariantMap(const QVariantMap &map)
{
    QJsonObject object; // QJsonObject keeps its keys sorted ascending
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (const std::optional<QJsonValue> json = jsonValueFromVariant(it.value()))
            object.insert(it.key(), *json);
    }
    return object;
}

QJsonArray jsonArrayFromVariantList(const QVariantList &list)
{
    QJsonArray array;
    for (const QVariant &element : list) {
        if (const std::optional<QJsonValue> json = jsonValueFromVariant(element))
            array.append(*json);
    }
    return array;
}

// Nothing for a value JSON cannot hold as it is; such values are left out.
std::optional<QJsonValue> jsonValueFromVariant(const QVariant &variant)
{
    switch (variant.metaType().id()) {
    case QMetaType::Bool:
        return QJsonValue(variant.toBool());
    case QMetaType::Int:
        return QJsonValue(variant.toInt());
    case QMetaType::Long: // 64 bits here: narrowing to int would corrupt large values
    case QMetaType::LongLong:
        return QJsonValue(variant.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(variant.toDouble());
    case QMetaType::QString:
        return QJsonValue(variant.toString());
    case QMetaType::QVariantMap:
        return QJsonValue(jsonObjectFromVariantMap(variant.toMap()));
    case QMetaType::QVariantList:
        return QJsonValue(jsonArrayFromVariantList(variant.toList()));
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    default:
        return std::nullopt;
    }
}

} // namespace

JsonVariant::JsonVariant(const QMap<QString, QVariant> &map)
    : value(map)
{
}

JsonVariant::JsonVariant(const QList<QVariant> &list)
    : value(list)
{
}

JsonVariant::JsonVariant(const QString &fileName) { LoadFile(fileName); }

bool JsonVariant::LoadFile(const QString &name)
{
    fileOpened = false;
    errorText.clear();
    if (!name.isEmpty())
        fileName = name;

    SafeFileWriter::RecoverInterrupted(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("Unable to open file: %1\n%2").arg(fileName, file.errorString());
        return false;
    }
    fileOpened = true;
    // The round trip turns malformed UTF-8 into replacement characters
    // before the parser sees it.
    return FromJson(QString::fromUtf8(file.readAll()).toUtf8());
}

bool JsonVariant::SaveFile(const QString &name)
{
    errorText.clear();
    if (!name.isEmpty())
        fileName = name;
    if (fileName.isEmpty()) {
        // Never write a nameless ".new" into the working folder.
        errorText = QStringLiteral("Unable to open file: %1").arg(fileName);
        return false;
    }

    QString writeError;
    switch (SafeFileWriter::WriteFile(fileName, ToJson(true).toUtf8(), &writeError)) {
    case SafeFileWriter::Status::Written:
    case SafeFileWriter::Status::WrittenStaleBackupMoved:
    case SafeFileWriter::Status::WrittenWithoutBackup:
        return true;
    case SafeFileWriter::Status::OpenFailed:
        errorText = QStringLiteral("Unable to open file: %1").arg(fileName);
        return false;
    case SafeFileWriter::Status::WriteFailed:
    case SafeFileWriter::Status::ReplaceFailed:
        break;
    }
    errorText = QStringLiteral("Unable to write file: %1\n%2").arg(fileName, writeError);
    return false;
}

bool JsonVariant::FromJson(const QByteArray &bytes)
{
    // Qt's parser refuses NaN, infinities and numbers beyond double range
    // ("illegal number"), so every number in the tree is finite.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    errorText.clear();
    if (parseError.error != QJsonParseError::NoError) {
        errorText = parseError.errorString();
        qDebug() << "JsonVariant:" << errorText << "at offset" << parseError.offset;
        return false;
    }
    value = QVariant();
    if (document.isObject())
        value = jsonVariantFromObject(document.object());
    else if (document.isArray())
        value = jsonVariantFromArray(document.array());
    return true;
}

bool JsonVariant::FromJson(const QString &text) { return FromJson(text.toUtf8()); }

QString JsonVariant::ToJson(bool indented) const
{
    QJsonDocument document;
    const int type = value.metaType().id();
    if (type == QMetaType::QVariantMap)
        document.setObject(jsonObjectFromVariantMap(value.toMap()));
    else if (type == QMetaType::QVariantList)
        document.setArray(jsonArrayFromVariantList(value.toList()));
    else
        return QString();
    return QString::fromUtf8(
        document.toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact));
}
