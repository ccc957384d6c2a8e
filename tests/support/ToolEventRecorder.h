#pragma once

// Stands in for the main window as the notification target: records every
// notification event with its pointer argument and the thread it arrived on,
// and unregisters itself when it goes.

#include "core/CoreGUI.h"
#include "core/LaserEvent.h"

#include <QEvent>
#include <QObject>
#include <QThread>

#include <vector>

class ToolEventRecorder : public QObject {
public:
    struct Received {
        int code;
        void *pointer;
        QThread *thread;
    };

    ToolEventRecorder() { GUI.notifyTarget = this; }
    ~ToolEventRecorder() override
    {
        if (GUI.notifyTarget == this)
            GUI.notifyTarget = nullptr;
    }

    bool event(QEvent *event) override
    {
        if (!IsLaserEventType(event->type()))
            return QObject::event(event);
        auto *withArg = dynamic_cast<LaserEvent_Arg *>(event);
        m_received.push_back({ int(event->type()), withArg ? withArg->pointerArg() : nullptr,
                               QThread::currentThread() });
        return true;
    }

    int count(int code) const
    {
        int n = 0;
        for (const Received &r : m_received)
            n += r.code == code ? 1 : 0;
        return n;
    }
    std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const Received &r : m_received)
            result.push_back(r.code);
        return result;
    }
    const std::vector<Received> &received() const { return m_received; }
    void clear() { m_received.clear(); }

private:
    std::vector<Received> m_received;
};
