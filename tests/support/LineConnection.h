#pragma once

// An in-memory transport: the test queues reply lines, the code under test
// sends bytes that the test reads back. Always connected unless told not
// to be. Safe between one test thread and one worker.

#include "machine/connection/Connection.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace OstraneTest {

class LineConnection : public Connection {
public:
    ConnectionType GetType() override { return ConnectionTypes::TCP; }
    bool IsConnected() override { return up.load(); }
    void Connect() override { up = true; }
    bool Connect(int) override { return up = true; }
    void Disconnect() override { up = false; }
    qint64 Send(const char *data, int length) override
    {
        QMutexLocker lock(&m_mutex);
        m_sent.append(data, length);
        return length;
    }
    bool Receive(QByteArray &out) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_lines.isEmpty())
            return false;
        while (!m_lines.isEmpty())
            out += m_lines.takeFirst();
        return true;
    }
    bool ReadLine(QByteArray &out) override
    {
        QMutexLocker lock(&m_mutex);
        if (m_lines.isEmpty())
            return false;
        out = m_lines.takeFirst();
        return true;
    }

    // Queues reply lines; each gets "\r\n".
    void Reply(const QList<QByteArray> &lines)
    {
        QMutexLocker lock(&m_mutex);
        for (const QByteArray &line : lines)
            m_lines.append(line + "\r\n");
    }
    QByteArray TakeSent()
    {
        QMutexLocker lock(&m_mutex);
        QByteArray sent;
        sent.swap(m_sent);
        return sent;
    }

    std::atomic<bool> up { true };

private:
    QMutex m_mutex;
    QList<QByteArray> m_lines;
    QByteArray m_sent;
};

} // namespace OstraneTest
