#pragma once

#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class Connection_Serial_Async;
class QSerialPort;
class RingBuffer;

// The I/O thread of a serial connection: the only code that touches the
// port. It finds and opens the port, moves bytes between the rings and the
// port, and reopens the device when it comes back after being unplugged.
class SerialThread : public QThread {
    Q_OBJECT

public:
    SerialThread(Connection_Serial_Async *connection, RingBuffer *receiveRing,
                 RingBuffer *transmitRing);
    ~SerialThread() override;

    std::atomic<bool> stopRequested { false };
    std::atomic<bool> drainRequested { false };
    std::atomic<bool> sendWaitRequested { false };
    std::atomic<bool> resetRequested { false };
    std::atomic<bool> flushRequested { false }; // push the port's output out
    std::atomic<bool> connected { false };
    std::atomic<bool> attemptFinished { false };

    // Ends the thread's idle wait at once: output was queued.
    void Wake();

signals:
    // The port the thread opened, by name: the owner tries it first next time.
    void portOpened(const QString &portName);

protected:
    void run() override;

private:
    bool attemptConnect();
    void preparePort();
    void closePort();
    // The link an owner relied on is gone: queued output is for the old
    // session, so it is dropped instead of reaching whatever comes back.
    void dropLink(const char *reason, const QString &detail);
    bool writeChunk(int amount);
    void serviceReads(int waitMs);
    bool portVanished();
    // Blocks until the port has input, Wake is called or waitMs pass.
    void idleWait(int waitMs);
    QString dump(const char *data, int length) const;

    Connection_Serial_Async *m_connection;
    RingBuffer *m_receiveRing;
    RingBuffer *m_transmitRing;
    std::unique_ptr<QSerialPort> m_port;
    QString m_portLocation;
    QString m_portName; // tried first; the owner's last port when made
    int m_writeChunk;
    std::vector<char> m_scratch;
    qint64 m_lastPresenceCheckMs = 0;
    // Read errors in a row since the last clean read: a port that keeps
    // failing is dropped instead of logging every failed read.
    int m_readErrorStreak = 0;
    int m_wakeFd = -1; // an eventfd; -1 when the system gave none
};
