#include "Protocol_GCode_Thread.h"

#include <QMutexLocker>

Protocol_GCode_Thread::Protocol_GCode_Thread(Protocol_GCode_Base *protocol)
    : protocol(protocol)
{
    // Reset, feed hold and resume: every G-code controller family we drive
    // takes these three as real-time bytes.
    m_realtime = { { char(0x18), 32 }, { '!', 8 }, { '~', 16 } };
}

Protocol_GCode_Thread::~Protocol_GCode_Thread() = default;

bool Protocol_GCode_Thread::IsRealtimeByte(char byte) const
{
    QMutexLocker lock(&m_mutex);
    return m_realtime.contains(byte);
}

bool Protocol_GCode_Thread::IsImmediateCommand(const QByteArray &command) const
{
    if (command.size() == 2 && command[1] == '\n')
        return IsRealtimeByte(command[0]);
    return command.size() == 1 && IsRealtimeByte(command[0]);
}

void Protocol_GCode_Thread::AddImmediateCommand(char byte)
{
    QMutexLocker lock(&m_mutex);
    m_immediate.append(byte);
}

QByteArray Protocol_GCode_Thread::TakeQueuedImmediateCommands()
{
    QMutexLocker lock(&m_mutex);
    QByteArray taken;
    taken.swap(m_immediate);
    return taken;
}

void Protocol_GCode_Thread::SetImmediateCommands(const RealtimeTable &table)
{
    QMutexLocker lock(&m_mutex);
    m_realtime = table;
}

void Protocol_GCode_Thread::ExtendImmediateCommands(const RealtimeTable &table)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        m_realtime.insert(it.key(), it.value());
}

Protocol_GCode_Thread::RealtimeTable Protocol_GCode_Thread::ImmediateCommands() const
{
    QMutexLocker lock(&m_mutex);
    return m_realtime;
}

QByteArray Protocol_GCode_Thread::TakeCaptureBuffer()
{
    QMutexLocker lock(&m_mutex);
    QByteArray taken;
    taken.swap(m_capture);
    return taken;
}

void Protocol_GCode_Thread::AppendCapture(const QByteArray &line)
{
    QMutexLocker lock(&m_mutex);
    m_capture.append(line);
}

void Protocol_GCode_Thread::ClearCaptureBuffer()
{
    QMutexLocker lock(&m_mutex);
    m_capture.clear();
}

QMap<int, float> Protocol_GCode_Thread::ControllerSettings() const
{
    QMutexLocker lock(&m_mutex);
    return m_controllerSettings;
}

void Protocol_GCode_Thread::SetControllerSetting(int number, float value)
{
    QMutexLocker lock(&m_mutex);
    m_controllerSettings.insert(number, value);
}

void Protocol_GCode_Thread::PushToolPos(const ToolPosition &position)
{
    QMutexLocker lock(&m_mutex);
    m_toolPositions.append(position);
}

bool Protocol_GCode_Thread::PopToolPos(ToolPosition &position)
{
    QMutexLocker lock(&m_mutex);
    if (m_toolPositions.isEmpty())
        return false;
    position = m_toolPositions.takeFirst();
    return true;
}
