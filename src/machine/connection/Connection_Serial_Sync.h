#pragma once

#include "Connection_Serial.h"

#include <memory>

class QSerialPort;

// The direct serial transport: no thread and no rings; the port lives on
// the thread that uses the connection and every call works on it at once.
class Connection_Serial_Sync : public Connection_Serial {
    Q_OBJECT

public:
    Connection_Serial_Sync();
    ~Connection_Serial_Sync() override;

    void Release() override;
    bool IsConnected() override;
    void Connect() override;
    bool Connect(int timeoutMs) override;
    void Disconnect() override;
    void DisconnectWait() override;
    void FlushReceiver() override;
    void WaitForSend(int timeoutMs) override;
    qint64 Send(const char *data, int length) override;
    bool Receive(QByteArray &out) override;
    bool ReadLine(QByteArray &out) override;
    bool ReadLine(QByteArray &out, int timeoutMs) override;

private:
    // Takes one line (with its CR/LF run) from the bytes read so far.
    bool takeLine(QByteArray &out);

    std::unique_ptr<QSerialPort> m_port;
    QByteArray m_pending; // read from the port, not yet handed out
};
