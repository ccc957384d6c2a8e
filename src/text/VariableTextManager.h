#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

// The variable-text data of the open project: the CSV file and its records
// and the sequence counters (current record, start, end, increment,
// auto-advance). One per process (TextMgr), GUI thread only; saved inside
// the project's "VariableText" element.
class VariableTextManager {
public:
    // Results of LoadCSV.
    enum LoadResult : int { Loaded = 0, CannotOpen = 1, UnevenLines = 2 };
    // A CSV file larger than this is not read.
    static constexpr qint64 MaxFileBytes = 64ll * 1024 * 1024;

    // Column of a record, counted from 0; empty for a record or column that
    // does not exist.
    QString GetString(int record, int column) const;
    void SetRows(const QList<QStringList> &rows) { m_rows = rows; }
    const QList<QStringList> &Rows() const { return m_rows; }

    // Empties the file and records and sets the counters to their defaults.
    void Reset();
    // Empties the file and records; the counters stay.
    void Release();
    int ImportCSV(const QString &path, bool reset);
    // Reads fileName (or, when it is gone, the file of that name in
    // projectFolder); with reset the sequence starts over on all records,
    // else the counters are brought into the records' range.
    int LoadCSV(bool reset);
    // The lines of a CSV text; line breaks inside quotes stay in the line.
    static QStringList SplitFileContent(const QString &text);
    static QStringList SplitLineFields(const QString &line);

    void FirstPage();
    void NextPage();
    void PrevPage();

    // The children of the "VariableText" element the caller opened.
    bool WriteTo(QXmlStreamWriter &writer) const;
    // Reads the children up to the element's end, then loads the named CSV
    // file; false only when a file was named and could not be loaded.
    bool ReadFrom(QXmlStreamReader &reader);

    QString fileName;
    // Where a CSV file that moved with its project is looked for: the open
    // project's folder.
    QString projectFolder;
    int validRecordCount = 0;
    int Current = 0; // the current record / running number
    int start = 0;
    int end = 999;
    int increment = 1;
    bool autoAdvance = false;

private:
    QList<QStringList> m_rows;
};

extern VariableTextManager TextMgr;
