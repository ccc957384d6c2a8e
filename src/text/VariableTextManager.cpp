#include "VariableTextManager.h"

#include "document/Core_ProjectXml.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

VariableTextManager TextMgr;

namespace {

void variableTextWriteValue(QXmlStreamWriter &w, const char *name, int value)
{
    w.writeStartElement(QLatin1String(name));
    w.writeAttribute(QStringLiteral("Value"), QString::number(value));
    w.writeEndElement();
}

// One integer child ("AutoAdvance" as a flag): the "Value" attribute, or
// the element text of the older form; a bad value keeps the field.
void variableTextReadInt(QXmlStreamReader &r, int &out, bool isFlag)
{
    Core_ProjectXml::ReadValueText(
        r, isFlag ? Core_ProjectXml::ValueKind::Bool : Core_ProjectXml::ValueKind::Int,
        [&](const QString &text) {
            bool ok = false;
            const int value = text.toInt(&ok, 10);
            if (ok)
                out = value;
            return ok;
        });
}

} // namespace

QString VariableTextManager::GetString(int record, int column) const
{
    if (record < 0 || record >= m_rows.size() || column < 0)
        return QString();
    const QStringList &row = m_rows.at(record);
    return column < row.size() ? row.at(column) : QString();
}

void VariableTextManager::Reset()
{
    fileName.clear();
    m_rows.clear();
    Current = 0;
    start = 0;
    end = 999;
    increment = 1;
    autoAdvance = false;
}

void VariableTextManager::Release()
{
    fileName.clear();
    m_rows.clear();
}

int VariableTextManager::ImportCSV(const QString &path, bool reset)
{
    fileName = path;
    return LoadCSV(reset);
}

int VariableTextManager::LoadCSV(bool reset)
{
    if (fileName.isEmpty())
        return Loaded;
    // Only a regular file of bounded size: the name comes from a document.
    const auto openable = [](QFile &file) {
        const QFileInfo info(file.fileName());
        return info.isFile() && info.size() <= MaxFileBytes && file.open(QIODevice::ReadOnly);
    };
    QFile file(fileName);
    if (!openable(file)) {
        qDebug() << "Unable to find " << fileName;
        const QString beside = QDir(projectFolder).filePath(QFileInfo(fileName).fileName());
        qDebug() << "Atempting to open " + beside + " instead.";
        file.setFileName(beside);
        if (projectFolder.isEmpty() || !openable(file))
            return CannotOpen;
        fileName = beside;
    }
    QTextStream stream(&file);
    QString text = stream.readAll();
    file.close();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = SplitFileContent(text);

    QList<QStringList> records;
    validRecordCount = 0;
    qsizetype expected = -1;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        QStringList fields = SplitLineFields(line);
        if (expected < 0)
            expected = fields.size();
        if (fields.size() != expected)
            return UnevenLines;
        ++validRecordCount;
        records.append(fields);
    }
    m_rows = records;
    const int n = int(m_rows.size());
    if (reset) {
        start = 0;
        Current = 0;
        increment = 1;
        end = n - 1;
    } else {
        if (start < 0)
            start = 0;
        else if (start >= n)
            start = n - 1;
        if (end < start || end >= n)
            end = n - 1;
        if (Current < 0 || Current > end)
            Current = 0;
    }
    return Loaded;
}

QStringList VariableTextManager::SplitFileContent(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    qsizetype lineStart = 0;
    bool quoted = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'"') {
            if (i + 1 < n && text.at(i + 1) == u'"') {
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && (c == u'\r' || c == u'\n')) {
            lines.append(text.mid(lineStart, i - lineStart));
            while (i < n && (text.at(i) == u'\r' || text.at(i) == u'\n'))
                ++i;
            lineStart = i;
            continue;
        }
        ++i;
    }
    if (lineStart < n)
        lines.append(text.mid(lineStart));
    return lines;
}

QStringList VariableTextManager::SplitLineFields(const QString &line)
{
    QStringList fields;
    QString field;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == u',') {
            fields.append(field);
            field.clear();
        } else if (c == u'"') {
            if (i + 1 < n && line.at(i + 1) == u'"') {
                field.append(u'"');
                ++i;
                continue;
            }
            // A quoted section runs to a quote that is not doubled.
            for (++i; i < n; ++i) {
                if (line.at(i) != u'"') {
                    field.append(line.at(i));
                } else if (i + 1 < n && line.at(i + 1) == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    break;
                }
            }
        } else {
            field.append(c);
        }
    }
    if (!field.isEmpty() || (n > 0 && line.at(n - 1) == u','))
        fields.append(field);
    return fields;
}

void VariableTextManager::FirstPage() { Current = start; }

void VariableTextManager::NextPage()
{
    Current += std::max(increment, 1);
    if (Current > end)
        Current = start;
}

void VariableTextManager::PrevPage()
{
    // An increment below 1 from a file counts as 1, so the page count is defined.
    const int step = std::max(increment, 1);
    Current -= step;
    if (Current < start)
        Current = start + step * ((end - start + 1) / step - 1);
}

bool VariableTextManager::WriteTo(QXmlStreamWriter &w) const
{
    variableTextWriteValue(w, "Start", start);
    variableTextWriteValue(w, "End", end);
    variableTextWriteValue(w, "Current", Current);
    variableTextWriteValue(w, "Increment", increment);
    variableTextWriteValue(w, "AutoAdvance", autoAdvance ? 1 : 0);
    if (!fileName.isEmpty()) {
        w.writeStartElement(QStringLiteral("Filename"));
        w.writeAttribute(QStringLiteral("Value"), fileName);
        w.writeEndElement();
    }
    return true;
}

bool VariableTextManager::ReadFrom(QXmlStreamReader &r)
{
    QString readName;
    while (r.readNextStartElement()) {
        const QStringView name = r.name();
        if (name == u"Start") {
            variableTextReadInt(r, start, false);
        } else if (name == u"End") {
            variableTextReadInt(r, end, false);
        } else if (name == u"Current") {
            variableTextReadInt(r, Current, false);
        } else if (name == u"Increment") {
            variableTextReadInt(r, increment, false);
        } else if (name == u"AutoAdvance") {
            int value = autoAdvance ? 1 : 0;
            variableTextReadInt(r, value, true);
            autoAdvance = value != 0;
        } else if (name == u"Filename") {
            Core_ProjectXml::ReadValue(r, readName);
        } else {
            r.skipCurrentElement();
        }
    }
    if (readName.isEmpty())
        return true;
    fileName = readName;
    return LoadCSV(false) == Loaded;
}
