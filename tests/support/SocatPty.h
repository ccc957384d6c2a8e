#pragma once

// A pseudo-terminal pair made by socat, playing a serial device: the
// connection opens devicePath(), the test talks on the peer side.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include "TestSupport.h"

class SocatPty {
public:
    explicit SocatPty(const QString &folder)
        : m_device(folder + QStringLiteral("/ttyFAKE"))
        , m_peer(folder + QStringLiteral("/ttyPEER"))
    {
    }
    ~SocatPty() { stop(); }

    QString devicePath() const { return m_device; }
    // The peer side, non-blocking; -1 while stopped.
    int peerFd() const { return m_fd; }

    // Fails the test naming the package when socat is missing.
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
            ADD_FAILURE() << "socat is missing: install the Debian package socat";
            return false;
        }
        m_process.start(QStringLiteral("socat"),
                        { QStringLiteral("pty,raw,echo=0,link=") + m_device,
                          QStringLiteral("pty,raw,echo=0,link=") + m_peer });
        if (!m_process.waitForStarted(5000))
            return false;
        if (!OstraneTest::waitUntil(
                [this] { return QFile::exists(m_device) && QFile::exists(m_peer); }, 5000))
            return false;
        m_fd = ::open(QFile::encodeName(m_peer).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return m_fd >= 0;
    }

    void stop()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000)) {
                m_process.kill();
                m_process.waitForFinished(3000);
            }
        }
        OstraneTest::waitUntil([this] { return !QFile::exists(m_device); }, 3000);
    }

    bool write(const QByteArray &bytes) const
    {
        return m_fd >= 0 && ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Everything the device side sent so far.
    QByteArray readAll()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = m_fd >= 0 ? ::read(m_fd, buffer, sizeof(buffer)) : -1;
            if (n <= 0)
                break;
            m_received.append(buffer, qsizetype(n));
        }
        return m_received;
    }
    void clearReceived() { m_received.clear(); }

private:
    QString m_device;
    QString m_peer;
    QProcess m_process;
    int m_fd = -1;
    QByteArray m_received;
};
