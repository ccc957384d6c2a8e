#pragma once

// A "Custom GCode" protocol of a chosen flavour on the fake stream thread,
// for the machine commands: its device, millimetre units, a clean tool state
// and the text of every command handed over. Waits are stepped by the fake
// thread, never by the wall clock.

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"

#include "FakeStreamThread.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QVariant>

#include <memory>

namespace OstraneTest {

class MachineCommandTest : public testing::Test {
protected:
    void TearDown() override
    {
        Release();
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        Globs::Tool()->state()->Reset();
    }

    // Settings are set on the device before the protocol reads them.
    void Make(const char *flavor, const QVariantMap &deviceSettings = {})
    {
        Release();
        Globs::Tool()->state()->Reset();
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        device = std::make_unique<UserDeviceDef>();
        device->Width = 400;
        device->Height = 300;
        device->Set(QLatin1StringView("GCodeFlavor"), QString::fromLatin1(flavor));
        for (auto it = deviceSettings.cbegin(); it != deviceSettings.cend(); ++it) {
            const QByteArray key = it.key().toLatin1();
            const QLatin1StringView k(key);
            if (it.value().typeId() == QMetaType::Bool)
                device->Set(k, it.value().toBool());
            else
                device->Set(k, it.value().toFloat());
        }
        protocol = std::make_unique<Protocol_GCode_Custom>(
            UserGCodeBlockManager::StringToFlavor(QString::fromLatin1(flavor)));
        protocol->SetDevicePointer(device.get());
        protocol->CacheSettings();
        thread = new FakeStreamThread(protocol.get());
        protocol->streamThread = thread;
        FakeStreamThread *stepped = thread;
        Protocol_GCode_Base::SetPollSleepForTest([stepped](int) { stepped->StepSleep(); });
        thread->start();
    }

    void Release()
    {
        if (protocol)
            protocol->Release();
        Protocol_GCode_Base::SetPollSleepForTest(nullptr);
        protocol.reset();
        thread = nullptr;
    }

    // Every hand-over so far, one text each (pieces joined). Waits (a few
    // fake-thread cycles) until the last one was taken.
    QList<QByteArray> Sent() const
    {
        for (int i = 0; i < 1000 && protocol->commandQueued.load(); ++i)
            thread->StepSleep();
        QList<QByteArray> texts;
        for (const FakeStreamThread::Taken &taken : thread->taken())
            texts.append(taken.command + taken.pieces.join());
        return texts;
    }
    QByteArray LastSent() const
    {
        const QList<QByteArray> texts = Sent();
        return texts.isEmpty() ? QByteArray() : texts.last();
    }

    // The controller reported a work offset (machine = work + offset).
    void KnowWorkOffset(const ToolPosition &offset)
    {
        Globs::Tool()->state()->updateWCO(offset, nullptr);
        protocol->wcoKnown = true;
    }

    std::unique_ptr<UserDeviceDef> device;
    std::unique_ptr<Protocol_GCode_Custom> protocol;
    FakeStreamThread *thread = nullptr; // owned by the protocol
};

} // namespace OstraneTest
