#pragma once

// A "Custom GCode" protocol of a GRBL flavour talking through a real
// transport (serial on a socat pty, or TCP on loopback) to the scripted
// FakeGrbl, with its stream thread running and every protocol message
// recorded. Tests of the protocol thread, of machine commands and of the
// fixed-firmware protocols build on it:
//
//   GrblRig rig(FakeGrbl::Link::Tcp, path());
//   ASSERT_TRUE(rig.Start());          // handshake done
//   rig.protocol->SendCommand("G0 X1\n", true);
//
// Waits are bounded event waits (FakeGrbl::waitFor), never fixed sleeps.

#include "FakeGrbl.h"
#include "RecordingMessages.h"

#include "machine/connection/Connection.h"
#include "machine/connection/Connection_Serial.h"
#include "machine/connection/Connection_Serial_Async.h"
#include "machine/connection/Connection_TCP.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/Protocol_GCode_Thread.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace OstraneTest {

// A session's lines with a leading run of wake-up lines ("G0") folded into
// one: the thread repeats the wake-up until the controller answers, which on
// a loaded machine can take more than one try.
inline QList<QByteArray> FoldWakeUps(QList<QByteArray> session)
{
    while (session.size() > 1 && session.at(0) == "G0" && session.at(1) == "G0")
        session.removeFirst();
    return session;
}

class GrblRig {
public:
    GrblRig(FakeGrbl::Link link, const QString &folder,
            FakeGrbl::Options options = FakeGrbl::Options(), const char *flavor = "grbl")
        : fake(link, folder, std::move(options))
        , m_link(link)
    {
        device.Name = QStringLiteral("Custom GCode");
        device.Set(QLatin1StringView("GCodeFlavor"), QString::fromLatin1(flavor));
        // Position polling off unless a test wants the '?' traffic.
        device.PositionTimerEnable = false;
        device.HomeOnStartup = false;
        std::unique_ptr<Protocol> created(
            Protocol::Create(QStringLiteral("Custom GCode"), QString::fromLatin1(flavor)));
        protocol.reset(dynamic_cast<Protocol_GCode_Custom *>(created.release()));
    }

    ~GrblRig() { Stop(); }

    // Starts the fake, connects the transport and the protocol and waits
    // for the handshake; false (with a test failure) when any step fails.
    bool Start(bool waitReady = true)
    {
        if (!protocol || !fake.start())
            return false;
        protocol->SetDevicePointer(&device);
        protocol->msgCallback = &messages;
        if (m_link == FakeGrbl::Link::Pty) {
            Connection_Serial::AddTestPort(fake.devicePath());
            auto *serial = new Connection_Serial_Async;
            serial->enableDTR = true; // no settling second after the open
            connection.reset(serial);
            device.Set(QLatin1StringView("TargetPort"), fake.devicePath());
            device.Set(QLatin1StringView("EnableDTR"), true);
        } else {
            auto *tcp = new Connection_TCP;
            tcp->SetTargetPorts(fake.port(), fake.port());
            tcp->SetTargetAddress(QStringLiteral("127.0.0.1"));
            connection.reset(tcp);
        }
        protocol->SetConnection(connection.get()); // connects
        if (!protocol->Init() || !protocol->streamThread) {
            ADD_FAILURE() << "the protocol made no stream thread";
            return false;
        }
        if (waitReady && !WaitReady()) {
            ADD_FAILURE() << "the handshake did not finish";
            return false;
        }
        return true;
    }

    bool WaitReady(int timeoutMs = 10000)
    {
        return fake.waitFor([this] { return protocol->IsReady(); }, timeoutMs);
    }

    // Waits until the stream thread has nothing in hand.
    bool WaitIdle(int timeoutMs = 20000)
    {
        return fake.waitFor(
            [this] {
                return !protocol->IsBusy() && protocol->commandDone.load(std::memory_order_acquire);
            },
            timeoutMs);
    }

    // Sends one command and waits (bounded, by events) until the controller
    // has taken it and the thread is idle again: what came before it on
    // the wire is then complete.
    bool RoundTrip(const QByteArray &command)
    {
        const QByteArray line = command.trimmed();
        if (!protocol->SendCommand(command, false))
            return false;
        return fake.waitFor([&] {
            const QList<QList<QByteArray>> sessions = fake.sessionLines();
            return !sessions.isEmpty() && !sessions.constLast().isEmpty()
                && sessions.constLast().constLast() == line;
        }) && WaitIdle();
    }

    Protocol_GCode_Thread *thread() const { return protocol->streamThread; }

    void Stop()
    {
        if (protocol) {
            protocol->Release();
            protocol->msgCallback = nullptr;
        }
        if (connection)
            connection->Release();
        connection.reset();
        if (m_link == FakeGrbl::Link::Pty)
            Connection_Serial::ClearTestPorts();
    }

    FakeGrbl fake;
    UserDeviceDef device;
    RecordingMessages messages;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
    std::unique_ptr<Connection> connection;

private:
    FakeGrbl::Link m_link;
};

} // namespace OstraneTest
