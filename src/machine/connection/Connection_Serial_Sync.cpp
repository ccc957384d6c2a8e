#include "Connection_Serial_Sync.h"

#include "core/Core_Clock.h"

#include <QSerialPort>
#include <QThread>

Connection_Serial_Sync::Connection_Serial_Sync() = default;

Connection_Serial_Sync::~Connection_Serial_Sync() { Release(); }

void Connection_Serial_Sync::Release()
{
    m_port.reset();
    m_pending.clear();
}

bool Connection_Serial_Sync::IsConnected() { return m_port && m_port->isOpen(); }

void Connection_Serial_Sync::Connect()
{
    if (m_port)
        return;
    QString location;
    m_port = OpenPort(
        location, lastPortName, [] { return false; }, [] { return false; });
    if (!m_port)
        return;
    if (enableDTR && !m_port->setDataTerminalReady(true))
        m_port->clearError();
    if (!hardwareFlow && !m_port->setRequestToSend(true))
        m_port->clearError();
    m_port->clearError();
}

bool Connection_Serial_Sync::Connect(int timeoutMs)
{
    const qint64 start = Core_Clock::MonotonicMs();
    Connect();
    while (!IsConnected() && Core_Clock::MonotonicMs() - start < timeoutMs) {
        QThread::msleep(15);
        Connect();
    }
    return IsConnected();
}

void Connection_Serial_Sync::Disconnect() { Release(); }

void Connection_Serial_Sync::DisconnectWait()
{
    if (m_port && m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(2000);
    Release();
}

void Connection_Serial_Sync::FlushReceiver()
{
    m_pending.clear();
    if (m_port) {
        m_port->readAll();
        m_port->clearError();
    }
}

void Connection_Serial_Sync::WaitForSend(int timeoutMs)
{
    if (m_port && m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(std::abs(timeoutMs));
}

qint64 Connection_Serial_Sync::Send(const char *data, int length)
{
    if (!m_port || length <= 0)
        return 0;
    const qint64 written = m_port->write(data, length);
    m_port->waitForBytesWritten(15);
    if (m_port->error() == QSerialPort::TimeoutError)
        m_port->clearError();
    return std::max<qint64>(written, 0);
}

bool Connection_Serial_Sync::Receive(QByteArray &out)
{
    if (m_port) {
        m_port->waitForReadyRead(1);
        m_pending += m_port->readAll();
        m_port->clearError();
    }
    if (m_pending.isEmpty())
        return false;
    out += m_pending;
    m_pending.clear();
    return true;
}

bool Connection_Serial_Sync::takeLine(QByteArray &out)
{
    qsizetype i = 0;
    while (i < m_pending.size() && m_pending.at(i) != '\r' && m_pending.at(i) != '\n')
        ++i;
    if (i == m_pending.size())
        return false;
    while (i < m_pending.size() && (m_pending.at(i) == '\r' || m_pending.at(i) == '\n'))
        ++i;
    out = m_pending.left(i);
    m_pending.remove(0, i);
    return true;
}

bool Connection_Serial_Sync::ReadLine(QByteArray &out)
{
    out.clear();
    if (m_port) {
        m_port->waitForReadyRead(1);
        m_pending += m_port->readAll();
        m_port->clearError();
    }
    return takeLine(out);
}

bool Connection_Serial_Sync::ReadLine(QByteArray &out, int timeoutMs)
{
    const qint64 start = Core_Clock::MonotonicMs();
    do {
        if (ReadLine(out))
            return true;
    } while (Core_Clock::MonotonicMs() - start < timeoutMs);
    out.clear();
    return false;
}
