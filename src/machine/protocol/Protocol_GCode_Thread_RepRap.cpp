#include "Protocol_GCode_Thread_RepRap.h"

#include "Protocol_GCode_Base.h"

Protocol_GCode_Thread_RepRap::Protocol_GCode_Thread_RepRap(Protocol_GCode_Base *protocol)
    : Protocol_GCode_Thread(protocol)
{
}

void Protocol_GCode_Thread_RepRap::ParseStatus(QByteArray &line)
{
    if (!line.startsWith("X:"))
        return;
    enum class Section { User, Count, Machine, Done };
    Section section = Section::User;
    ToolPosition work;
    ToolPosition machine;
    int machineIndex = 0;
    bool machineSeen = false;
    for (const QByteArray &token : line.split(' ')) {
        if (token.isEmpty())
            continue;
        switch (section) {
        case Section::User:
            if (token.size() >= 3 && token[1] == ':') {
                float value = 0;
                if (!ReadReplyNumber(token.mid(2), value))
                    break;
                switch (token[0]) {
                case 'X':
                    SetReportedXY(work, true, value);
                    break;
                case 'Y':
                    SetReportedXY(work, false, value);
                    break;
                case 'Z':
                    work.z = value;
                    break;
                case 'E':
                    work.u = value;
                    break;
                default:
                    break;
                }
            } else if (token == "Bed") {
                section = Section::Done;
            } else if (token == "Machine") {
                machineIndex = 0;
                section = Section::Machine;
            } else if (token == "Count") {
                section = Section::Count;
            }
            break;
        case Section::Count:
            if (token == "Bed") {
                section = Section::Done;
            } else if (token == "Machine") {
                machineIndex = 0;
                section = Section::Machine;
            }
            break;
        case Section::Machine: {
            if (token == "Bed") {
                section = Section::Done;
                break;
            }
            float value = 0;
            if (machineIndex <= 3 && ReadReplyNumber(token, value)) {
                switch (machineIndex) {
                case 0:
                    SetReportedXY(machine, true, value);
                    break;
                case 1:
                    SetReportedXY(machine, false, value);
                    break;
                case 2:
                    machine.z = value;
                    break;
                default:
                    machine.u = value;
                    break;
                }
            }
            if (machineIndex >= 2)
                machineSeen = true;
            ++machineIndex;
            break;
        }
        case Section::Done:
            break;
        }
    }
    if (machineSeen)
        publishStatus(machine, work, ToolPosition());
    else
        publishStatus(work, work, ToolPosition());
}
