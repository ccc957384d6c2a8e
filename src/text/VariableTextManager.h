#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The variable-text data of the open project: the current record (running
// number or CSV row) and the merge rows. One per process (TextMgr), GUI
// thread only.
class VariableTextManager
{
public:
    // Column of a merge record, counted from 0; empty for a record or column
    // that does not exist.
    QString GetString(int record, int column) const;
    void SetRows(const QList<QStringList> &rows) { m_rows = rows; }
    const QList<QStringList> &Rows() const { return m_rows; }

    int Current = 0; // "Current": the current record / running number

private:
    QList<QStringList> m_rows;
};

extern VariableTextManager TextMgr;
