#pragma once

#include <QMutex>
#include <QString>

#include <memory>

// Keeps the display awake while a job streams. At most one hold exists per
// process: asking to stay awake while holding, or to allow sleep while not
// holding, does nothing. On Linux the hold is a screen-saver inhibit over the
// D-Bus session bus; without one, nothing is held (said once in the log).
class SleepInhibitor {
public:
    // The platform service that holds the display awake.
    class Backend {
    public:
        virtual ~Backend() = default;
        // Takes a hold and stores its id; false when none could be taken.
        virtual bool inhibit(const QString &reason, quint32 *cookie) = 0;
        virtual void uninhibit(quint32 cookie) = 0;
    };

    static SleepInhibitor &instance();

    void allowSleeping(bool allow);
    bool isHeld() const;

    // Replaces the platform service; a hold taken through the previous one is
    // released first. Null goes back to the platform's own on the next use.
    void setBackend(std::unique_ptr<Backend> backend);

    // The service of this platform: the session bus when D-Bus is built in.
    static std::unique_ptr<Backend> createPlatformBackend();
    // A screen-saver service reached through the bus at busAddress (empty:
    // the session bus); null when this build has no D-Bus support.
    static std::unique_ptr<Backend> createDBusBackend(const QString &busAddress);

private:
    SleepInhibitor() = default;

    mutable QMutex m_mutex;
    std::unique_ptr<Backend> m_backend;
    quint32 m_cookie = 0;
    bool m_held = false;
};
