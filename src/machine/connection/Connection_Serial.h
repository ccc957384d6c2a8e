#pragma once

#include "Connection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QSerialPort;

// The serial transports' common part: the line settings and what decides
// which port to open. Linux ports: "ttyUSB*", "ttyACM*", "rfcomm*" and
// "ttyS*" ports that carry a USB id; tests add pseudo-terminals through
// AddTestPort, since the system does not list them.
class Connection_Serial : public Connection {
    Q_OBJECT

public:
    // USB ids of a port filter; 0 in either means any value.
    struct PortID {
        quint16 productId = 0;
        quint16 vendorId = 0;
        bool operator==(const PortID &) const = default;
    };

    // One port the system offers.
    struct PortInfo {
        QString portName; // "ttyUSB0"; the full path for a test port
        QString systemLocation; // what is opened
        QString manufacturer;
        QString description;
        quint16 vendorId = 0;
        quint16 productId = 0;
        bool hasIds = false;
        bool testPort = false;
    };

    Connection_Serial() = default;

    ConnectionType GetType() override { return ConnectionTypes::Serial; }
    // True when a port that may belong to a machine is present.
    bool ConnectionPossible() override;
    // Waits up to timeoutMs for a complete line; a partial line stays queued.
    virtual bool ReadLine(QByteArray &out, int timeoutMs) = 0;
    using Connection::ReadLine;

    // A port name, or comma-separated "product:vendor" id pairs (decimal, or
    // hexadecimal after "0x"); an id list keeps the port name as it was.
    void SetTargetPort(const QString &text);
    void SetIsTextBased(bool textBased) { m_textBased = textBased; }

    // The system's ports minus the user's exclusions (which the first call
    // of a run imports from "/PortExclude.txt" in the settings folder).
    static QList<PortInfo> AvailablePorts();
    // Whether the port passes the id filter and may belong to a machine.
    static bool IsCandidatePort(const PortInfo &info, const PortID &id);

    // Test seam: a pseudo-terminal (by path) listed as a candidate port while
    // its path exists.
    static void AddTestPort(const QString &path);
    static void ClearTestPorts();
    // Test seam: forget that the exclusion file was imported.
    static void ResetExcludeImport();
    // How long a port opened without DTR settles before it counts as
    // connected (1000 ms); tests of a fake device shorten it.
    static int OpenSettleMs();
    static void SetOpenSettleMsForTest(int ms);

    // Finds and opens the port to use: portName (the one opened last) first,
    // then each id filter over the candidates, taking a port that the target
    // name or a maker name accepts (any when both are empty); portName then
    // names the port opened. Sets the busy flag when the named port exists
    // but does not open. Null when nothing opened.
    std::unique_ptr<QSerialPort> OpenPort(QString &location, QString &portName,
                                          const std::function<bool()> &stop,
                                          const std::function<bool()> &stopFilters);

    static bool ShowAllPorts; // the user's exclusions are not applied

    // Line settings, written by the owner before Connect.
    bool hardwareFlow = false;
    bool enableDTR = false;
    int baudRate = 115200;
    int writeChunk = 3968; // most bytes handed to the port at once
    QList<PortID> allowedIds; // tried in order; empty allows any id
    QString targetPortName;
    QStringList manufacturerNames; // accepted port makers; nothing fills it
    QString lastPortName; // opened last; tried first next time (owner's thread)
    // Set when the named port exists but cannot be opened (held elsewhere).
    std::atomic<bool> busy { false };
    bool textBased() const { return m_textBased; }

private:
    bool m_textBased = false;
};
