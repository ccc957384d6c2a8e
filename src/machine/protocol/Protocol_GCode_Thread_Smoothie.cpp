#include "Protocol_GCode_Thread_Smoothie.h"

#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread_Grbl.h"

#include <QStringList>

Protocol_GCode_Thread_Smoothie::Protocol_GCode_Thread_Smoothie(Protocol_GCode_Base *protocol)
    : Protocol_GCode_Thread(protocol)
{
}

void Protocol_GCode_Thread_Smoothie::ParseStatus(QByteArray &line)
{
    const QStringList fields = Protocol_GCode_Thread_Grbl::StatusFields(line);
    ToolPosition position; // reused across fields, as the controller's frames share axes
    ToolPosition machine;
    ToolPosition work;
    for (const QString &field : std::as_const(fields)) {
        OriginType frame;
        if (field.startsWith(QLatin1String("mpos:"), Qt::CaseInsensitive))
            frame = OriginMachine;
        else if (field.startsWith(QLatin1String("wpos:"), Qt::CaseInsensitive))
            frame = OriginWorkpiece;
        else
            continue;
        QStringList items = field.mid(5).split(QLatin1Char(','));
        for (QString &item : items)
            item = Protocol_GCode_Thread_Grbl::CleanItem(item);
        if (items.size() < 2) {
            // A broken report: nothing after it is trusted.
            publishStatus(machine, work, ToolPosition());
            return;
        }
        float value = 0;
        if (ReadReplyNumber(items[0].toLatin1(), value))
            SetReportedXY(position, true, value);
        if (ReadReplyNumber(items[1].toLatin1(), value))
            SetReportedXY(position, false, value);
        if (items.size() > 2 && ReadReplyNumber(items[2].toLatin1(), value))
            position.z = value;
        if (items.size() > 3 && ReadReplyNumber(items[3].toLatin1(), value))
            position.u = value;
        (frame == OriginMachine ? machine : work).update(position);
    }
    publishStatus(machine, work, ToolPosition());
    bool configurationCurrent = true;
    checkDeviceOriginFromHomePos(configurationCurrent);
}
