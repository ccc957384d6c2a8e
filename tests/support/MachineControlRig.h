#pragma once

// The machine control service on the real protocol: a GRBL-flavoured
// "Custom GCode" protocol with its stream thread talking over a socat
// pseudo-terminal to the scripted FakeGrbl, made the current protocol and
// device, with a fresh Core_MachineControl published and the jog settings at
// 10 mm and 20 mm/s (XY), 1 mm and 5 mm/s (Z). Held keyboard modifiers come
// from held(). Lines are counted from the end of SetUp (fake().Arm()).
//
//   TEST_F(MachineControlRigTest, ...) { control().JogXPos_clicked(); ... }

#include "GrblRig.h"
#include "MessageResponder.h"
#include "TestSupport.h"

#include "core/Core_Keys.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/protocol/Protocol_GCode_Thread.h"

#include <QCoreApplication>

#include <memory>

namespace OstraneTest {

class MachineControlRig : public TempFolderTest {
protected:
    // The fake's settings; a fixture may change them before SetUp.
    virtual FakeGrbl::Options grblOptions() const { return FakeGrbl::Options(); }
    virtual void prepareDevice(UserDeviceDef &device)
    {
        device.Width = 300;
        device.Height = 200;
        device.Depth = 80;
        device.XYOrigin = 0; // bottom left: X and Y run positive
        device.ZOrigin = 0;
        device.ZDir = 1; // Z runs negative from the top
    }

    void SetUp() override
    {
        TempFolderTest::SetUp();
        s_held = Qt::NoModifier;
        Core_Keys::SetKeyboardModifiersSource(&held);
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        ENG.controlUnits.SetUnits(UNITS_MM_SEC);
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        Globs::Tool()->Reset();
        m_rig = std::make_unique<GrblRig>(FakeGrbl::Link::Pty, path(), grblOptions());
        prepareDevice(m_rig->device);
        ASSERT_TRUE(m_rig->Start());
        ENG.protocol = m_rig->protocol.get();
        ENG.userDevice = &m_rig->device;
        m_control = std::make_unique<Core_MachineControl>();
        GUI.machineControl = m_control.get();
        ToolSettings *settings = Globs::Tool()->settings();
        settings->setXYDistance(10, nullptr);
        settings->setXYSpeed(20, nullptr);
        settings->setZDistance(1, nullptr);
        settings->setZSpeed(5, nullptr);
        fake().Arm();
    }

    // Publishes the rig's protocol, device and control again, after a main
    // window (which starts with no device and its own control) was built.
    void PublishRig()
    {
        ENG.protocol = m_rig->protocol.get();
        ENG.userDevice = &m_rig->device;
        GUI.machineControl = m_control.get();
    }
    // Takes them back, so a main window releasing its device leaves the
    // rig's own alone.
    void WithdrawRig()
    {
        GUI.machineControl = nullptr;
        ENG.protocol = nullptr;
        ENG.userDevice = nullptr;
    }

    void TearDown() override
    {
        GUI.machineControl = nullptr;
        ENG.protocol = nullptr;
        ENG.userDevice = nullptr;
        m_control.reset();
        m_rig.reset();
        Globs::Tool()->Reset();
        Core_Keys::SetKeyboardModifiersSource(nullptr);
        ENG.controlUnits.SetUnits(UNITS_MM_SEC);
        ENG.designUnits.SetUnits(UNITS_MM_SEC);
        TempFolderTest::TearDown();
    }

    static Qt::KeyboardModifiers held() { return s_held; }
    static void hold(Qt::KeyboardModifiers modifiers) { s_held = modifiers; }

    GrblRig &rig() { return *m_rig; }
    FakeGrbl &fake() { return m_rig->fake; }
    Core_MachineControl &control() { return *m_control; }

    // The lines the controller took since Arm() once the thread is idle:
    // a marker line goes round first, so everything before it has arrived.
    QList<QByteArray> linesAfterIdle()
    {
        EXPECT_TRUE(m_rig->WaitIdle());
        EXPECT_TRUE(m_rig->RoundTrip("G4 P0\n"));
        QList<QByteArray> lines = fake().armedLines();
        if (!lines.isEmpty() && lines.constLast() == "G4 P0")
            lines.removeLast();
        return lines;
    }

    // Waits for the machine position the fake reports to reach the tool
    // state, by asking for positions until it does.
    bool waitForMachineX(float x)
    {
        return waitUntil([&] {
            m_control->QueryPosition();
            const ToolPosition p = Globs::Tool()->state()->getPosition(OriginMachine);
            return p.x && std::fabs(*p.x - x) < 0.001f;
        });
    }

    MessageResponder m_responder;

private:
    static inline Qt::KeyboardModifiers s_held = Qt::NoModifier;
    std::unique_ptr<GrblRig> m_rig;
    std::unique_ptr<Core_MachineControl> m_control;
};

} // namespace OstraneTest
