#pragma once

// Stands in for the process launcher of Core_Instance while it lives: every
// start request is recorded and reported as started; nothing runs.

#include "services/Core_Instance.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OstraneTest {

class RecordingLauncher : public Core_Instance::Launcher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };

    RecordingLauncher()
        : m_previous(Core_Instance::SetLauncher(this))
    {
    }
    ~RecordingLauncher() override { Core_Instance::SetLauncher(m_previous); }

    RecordingLauncher(const RecordingLauncher &) = delete;
    RecordingLauncher &operator=(const RecordingLauncher &) = delete;

    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        starts.append({ program, arguments });
        return true;
    }

    QList<Start> starts;

private:
    Core_Instance::Launcher *m_previous = nullptr;
};

} // namespace OstraneTest
