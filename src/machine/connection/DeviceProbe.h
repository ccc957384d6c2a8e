#pragma once

#include "Connection_Serial.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// Finds G-code controllers on serial ports: guesses the board from the USB
// ids, opens the port with a matching baud rate, DTR and flow control,
// listens for the start-up banner, interrogates the controller and records
// what it is. Blocks the calling thread; every wait is bounded.
//
//   DeviceProbe probe;
//   probe.progress = [&](int step) { bar->setValue(step); };
//   int step = 1;
//   for (const auto &port : Connection_Serial::AvailablePorts())
//       if (Connection_Serial::IsCandidatePort(port, {})) probe.ProbeSerialPort(port, step++);
//   const auto found = std::move(probe.devices);
class DeviceProbe {
public:
    enum GCodeType : qint32 {
        Generic = 0,
        Grbl = 1,
        Smoothie = 2,
        Gerbil = 3,
        ILaser = 4,
        XTool = 5
    };

    struct DeviceFound {
        QString controllerName;
        QString portName;
        float width = 0; // mm
        float height = 0; // mm
        QString deviceName;
        qint32 maxSpindleSpeed = 0; // $30
        qint32 statusReportMask = 0; // $10
        qint32 laserMode = -1; // $32; -1 when not reported
        qint32 connectionType = 0; // serial
        bool minuteUnitsHint = false;
        qint32 baudRate = 115200; // 0 leaves the device's setting unset
        bool homingEnabled = true; // $22 != 0
        bool enableDTR = true;
        bool isDSP = false;
        bool isGalvo = false;
        bool supported = true;
        bool workAreaReported = false;
        qint32 probeBaudRate = 0;
        QJsonObject settings; // a device-definition fragment
        // Simulation motion limits by their device-profile keys
        // ("Sim_MaxSpeedX", "Sim_MaxAccelX", ...); only what the controller told.
        QMap<QString, double> motion;
    };

    QList<DeviceFound> devices;
    std::function<void(int)> progress;

    bool ProbeCDMPorts() { return false; }
    bool ProbeSerialPort(const Connection_Serial::PortInfo &port, int step);
    bool ConnectGCodeDevice(const QString &portName, GCodeType type, int step);
    bool ProbeLibUSBDevices(quint16 vendorId, quint16 productId);
    void ParseGRBLSettings(Connection_Serial *connection, int major, int minor,
                           const QString &portName, GCodeType type, bool dtr, bool &found);
    void ParseSmoothieSettings(Connection_Serial *connection, const QString &portName, bool &found);
    static bool StringIsAscii(const QByteArray &line);

    // The machine-type token by which the Varnoset Pro names itself in the
    // "MTYP:" part of its status reply.
    static const char *VarnosetProMachineType();

    // Test seam: the fixed pauses and the phase and read limits are
    // multiplied by these (1 normally), and no read waits less than the
    // floor. A fake device answers at once, so pauses and phases can shrink;
    // a loaded machine holds an answer back by a time of its own, whatever
    // the limit, so the floor keeps short reads from missing it.
    static void SetTimeScaleForTest(double pauseScale, double limitScale, int readFloorMs = 0);

private:
    void AppendGrblRecord(int state, bool dtr, bool &found);
};
