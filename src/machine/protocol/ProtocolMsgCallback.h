#pragma once

#include <QByteArray>
#include <QString>

// Where a protocol sends everything the user should see: console lines,
// controller errors and alarms, status texts. Protocols never touch widgets;
// the main window implements this and only queues, so it may be called from
// any thread (the stream thread in particular).
//
// Kinds: 0 information, 1 error, 2 device error or alarm, 3 error text,
// -1 status line, -2 machine status message, -3 work area mismatch,
// -4 machine state warning, -10 acknowledgement, -11 command sent,
// -12 repeated status reply, -13 transient progress line.
class ProtocolMsgCallback {
public:
    virtual ~ProtocolMsgCallback() = default;

    virtual void ProtocolMessage(int kind, const QString &text) = 0;
    // Raw controller bytes: escaped with EscapeUnprintable, then passed on.
    virtual void ProtocolMessage(int kind, const QByteArray &data);

    // Printable ASCII runs decoded as UTF-8; line feeds and tabs kept; every
    // other byte as "\xNN" (upper-case hex, "\x0D" below 0x10 too).
    static QString EscapeUnprintable(const QByteArray &data);
};
