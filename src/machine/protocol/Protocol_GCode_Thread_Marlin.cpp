#include "Protocol_GCode_Thread_Marlin.h"

#include "Protocol_GCode_Base.h"

Protocol_GCode_Thread_Marlin::Protocol_GCode_Thread_Marlin(Protocol_GCode_Base *protocol)
    : Protocol_GCode_Thread(protocol)
{
}

void Protocol_GCode_Thread_Marlin::ParseStatus(QByteArray &line)
{
    if (!line.startsWith("X:"))
        return;
    ToolPosition position;
    for (const QByteArray &token : line.split(' ')) {
        if (token.isEmpty())
            continue;
        if (token.size() == 5 && token.toUpper() == "COUNT")
            break;
        const char axis = token[0];
        if (axis != 'A' && axis != 'X' && axis != 'Y' && axis != 'Z')
            continue;
        float value = 0;
        if (!ReadReplyNumber(token.mid(2), value))
            continue;
        if (axis == 'Z') {
            position.z = value;
        } else if (axis == 'A') {
            position.u = value;
        } else {
            SetReportedXY(position, axis == 'X', value);
        }
    }
    // The controller reports one frame: both show it.
    publishStatus(position, position, ToolPosition());
}
