#include "VariableTextManager.h"

VariableTextManager TextMgr;

QString VariableTextManager::GetString(int record, int column) const
{
    if (record < 0 || record >= m_rows.size() || column < 0)
        return QString();
    const QStringList &row = m_rows.at(record);
    return column < row.size() ? row.at(column) : QString();
}
