#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// A JSON document held as a tree of variants (QVariantMap for objects,
// QVariantList for arrays), loaded from and saved to a JSON file. Callers
// read and replace the tree directly and look at errorText after a failure.
class JsonVariant {
public:
    JsonVariant() = default;
    explicit JsonVariant(const QMap<QString, QVariant> &map);
    explicit JsonVariant(const QList<QVariant> &list);
    // Loads the file; look at value, fileOpened or errorText for the outcome.
    explicit JsonVariant(const QString &fileName);

    // An empty name reloads the remembered file. A failed load keeps value.
    bool LoadFile(const QString &fileName);
    // An empty name saves to the remembered file. The file is replaced
    // crash-safe; on failure the previous file keeps its content.
    bool SaveFile(const QString &fileName);

    bool FromJson(const QByteArray &bytes);
    bool FromJson(const QString &text);
    // Empty when the value is neither a map nor a list.
    QString ToJson(bool indented) const;

    QVariant value; // invalid when empty
    QString fileName; // the file last named to LoadFile or SaveFile
    QString errorText; // empty after a successful operation
    bool fileOpened = false; // whether the last LoadFile could open its file
};
