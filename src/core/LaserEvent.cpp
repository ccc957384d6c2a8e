#include "LaserEvent.h"

#include "CoreGUI.h"
#include "core/Logging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

LaserEvent::LaserEvent(LE_Type code)
    : QEvent(static_cast<QEvent::Type>(code))
{
}

LaserEvent::~LaserEvent() = default;

LaserEvent *LaserEvent::clone() const { return new LaserEvent(*this); }

LaserEvent_Arg::LaserEvent_Arg(LE_Type code, int value)
    : LaserEvent(code)
    , arg(static_cast<uint32_t>(value))
{
}

LaserEvent_Arg::LaserEvent_Arg(LE_Type code, void *pointer)
    : LaserEvent(code)
    , arg(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)))
{
}

LaserEvent_Arg::~LaserEvent_Arg() = default;

LaserEvent_Arg *LaserEvent_Arg::clone() const { return new LaserEvent_Arg(*this); }

bool SendLaserEvent(LaserEvent *event)
{
    QObject *target = GUI.notifyTarget;
    if (!target || !event)
        return false;

    // A synchronous send into another thread's object would run the main
    // window's handler on a worker; hand the GUI thread a copy instead.
    if (target->thread() != QThread::currentThread()) {
        QCoreApplication::postEvent(target, event->clone());
        return true;
    }

    if (!DoLogging)
        return QCoreApplication::sendEvent(target, event);

    QElapsedTimer timer;
    timer.start();
    const bool handled = QCoreApplication::sendEvent(target, event);
    const qint64 nanoseconds = timer.nsecsElapsed();
    qDebug() << "EV:" << int(event->type()) << "took" << (nanoseconds + 500) / 1000 << "uS";
    return handled;
}

bool SendLaserEvent(LE_Type code)
{
    LaserEvent event(code);
    return SendLaserEvent(&event);
}

bool SendLaserEvent(LE_Type code, int value)
{
    LaserEvent_Arg event(code, value);
    return SendLaserEvent(&event);
}

bool SendLaserEvent(LE_Type code, void *pointer)
{
    LaserEvent_Arg event(code, pointer);
    return SendLaserEvent(&event);
}

void PostLaserEvent(LaserEvent *event)
{
    if (!event)
        return;
    QObject *target = GUI.notifyTarget;
    if (!target) {
        delete event;
        return;
    }
    QCoreApplication::postEvent(target, event);
}

void PostLaserEvent(LE_Type code) { PostLaserEvent(new LaserEvent(code)); }
