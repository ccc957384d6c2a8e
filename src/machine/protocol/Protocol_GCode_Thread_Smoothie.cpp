#include "Protocol_GCode_Thread_Smoothie.h"

#include "Protocol_GCode_Base.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"

#include <QStringList>

#include <cmath>

namespace {

QString smoothieCleanItem(QString item)
{
    if (item.startsWith(QLatin1Char(',')))
        item.remove(0, 1);
    else if (item.endsWith(QLatin1Char('>')))
        item.chop(1);
    return item;
}

bool smoothieNumber(const QString &text, float &out)
{
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

} // namespace

Protocol_GCode_Thread_Smoothie::Protocol_GCode_Thread_Smoothie(Protocol_GCode_Base *protocol)
    : Protocol_GCode_Thread(protocol)
{
}

void Protocol_GCode_Thread_Smoothie::ParseStatus(QByteArray &line)
{
    QString text = QString::fromUtf8(line).trimmed();
    if (text.startsWith(QLatin1Char('<')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('>')))
        text.chop(1);
    QStringList fields;
    if (text.contains(QLatin1Char('|'))) {
        fields = text.split(QLatin1Char('|'));
    } else {
        qsizetype at = text.indexOf(QLatin1String("mpos:"), 0, Qt::CaseInsensitive);
        if (at < 0)
            at = text.indexOf(QLatin1String("wpos:"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            fields << text.mid(at);
    }
    ToolState *state = Globs::Tool()->state();
    ToolPosition position; // reused across fields, as the controller's frames share axes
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
            item = smoothieCleanItem(item);
        if (items.size() < 2)
            return; // a broken report: nothing after it is trusted
        float value = 0;
        const bool toX = !protocol->swapXY;
        if (smoothieNumber(items[0], value))
            (toX ? position.x : position.y) = protocol->xSign * value;
        if (smoothieNumber(items[1], value))
            (toX ? position.y : position.x) = protocol->xSign * value;
        if (items.size() > 2 && smoothieNumber(items[2], value))
            position.z = value;
        if (items.size() > 3 && smoothieNumber(items[3], value))
            position.u = value;
        state->updatePosition(position, frame, this);
    }
    bool configurationCurrent = true;
    checkDeviceOriginFromHomePos(configurationCurrent);
}
