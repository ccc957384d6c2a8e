#pragma once

// What a correct streamer puts on the wire for a job text: every line with
// its leading white space removed (trailing white space stays), blank lines
// and ";" comments dropped.

#include <QByteArray>
#include <QChar>
#include <QList>

namespace OstraneTest {

inline QList<QByteArray> WireLines(const QByteArray &job)
{
    QList<QByteArray> lines;
    for (QByteArray line : job.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        qsizetype start = 0;
        while (start < line.size() && QChar::isSpace(uchar(line[start])))
            ++start;
        line.remove(0, start);
        if (!line.isEmpty() && !line.startsWith(';'))
            lines.append(line);
    }
    return lines;
}

} // namespace OstraneTest
