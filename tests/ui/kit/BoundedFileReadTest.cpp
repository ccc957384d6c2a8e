#include "ui/kit/BoundedFileRead.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QProcess>

namespace {

// Files at, below and past the limit, from a seekable buffer and from a pipe
// (which tells no size): a caller sees limit + 1 bytes only past the limit.
TEST(BoundedFileReadTest, ReadsWholeFilesAndOneByteMorePastTheLimit)
{
    struct Case {
        const char *name;
        qsizetype size;
        qint64 limit;
        qsizetype expected;
    };
    const Case cases[] = {
        { "empty", 0, 10, 0 },
        { "small", 400, 1000, 400 },
        { "atLimit", 1000, 1000, 1000 },
        { "pastLimit", 1001, 1000, 1001 },
        { "farPast", 300000, 100000, 100001 },
        { "manyPieces", 200000, 1 << 20, 200000 },
        { "zeroLimit", 5, 0, 1 },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray content(c.size, '\0');
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 26);
        QBuffer buffer(&content);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const QByteArray read = ReadAtMost(buffer, c.limit);
        EXPECT_EQ(read.size(), c.expected);
        EXPECT_EQ(read, content.left(c.expected));

        QProcess pipe;
        pipe.start(QStringLiteral("head"),
                   { QStringLiteral("-c"), QString::number(c.size), QStringLiteral("/dev/zero") });
        ASSERT_TRUE(pipe.waitForStarted());
        ASSERT_TRUE(pipe.waitForFinished());
        EXPECT_EQ(ReadAtMost(pipe, c.limit).size(), c.expected);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

} // namespace
