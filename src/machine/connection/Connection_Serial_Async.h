#pragma once

#include "Connection_Serial.h"
#include "RingBuffer.h"

#include <memory>

class SerialThread;

// The buffered serial transport: callers queue bytes and read lines while
// its I/O thread (SerialThread) alone works the port, so no caller ever
// blocks on the device.
class Connection_Serial_Async : public Connection_Serial {
    Q_OBJECT

public:
    static constexpr int ReceiveCapacity = 2048;
    static constexpr int TransmitCapacity = 8192;

    Connection_Serial_Async();
    ~Connection_Serial_Async() override;

    void Release() override;
    int GetSendBufferSize() override { return TransmitCapacity; }
    int GetReceiveBufferSize() override { return ReceiveCapacity; }
    bool IsConnected() override;
    void Connect() override;
    bool Connect(int timeoutMs) override;
    void Disconnect() override;
    void DisconnectWait() override;
    void Reset() override;
    void Flush(int bytes) override;
    void FlushReceiver() override;
    void WaitForSend(int timeoutMs) override;
    qint64 Send(const char *data, int length) override;
    bool Receive(QByteArray &out) override;
    bool ReadLine(QByteArray &out) override;
    bool ReadLine(QByteArray &out, int timeoutMs) override;
    bool WaitForLine(QByteArray &out, int timeoutMs) override;
    void InterruptWait() override;

private:
    void stopThread(bool drain);

    std::unique_ptr<SerialThread> m_thread;
    RingBuffer m_receiveRing { ReceiveCapacity };
    RingBuffer m_transmitRing { TransmitCapacity };
};
