#pragma once

#include "Protocol_GCode_Thread.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The stream thread's reply parsers for the GRBL family: status reports
// ("<Idle|MPos:...|WCO:...>"), probe replies ("[PRB:x,y,z:1]") and tool
// length replies ("[TLO:z]"). Positions in inch reports ($13=1) are turned
// into millimetres; the machine, work and offset frames complete each
// other and are published through the output transform.
class Protocol_GCode_Thread_Grbl : public Protocol_GCode_Thread {
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Grbl(Protocol_GCode_Base *protocol);

    void ParseStatus(QByteArray &line) override;
    void ParseProbe(QByteArray &line) override;
    void ParseTLO(QByteArray &line) override;
    bool IsProbeResult(QByteArray &line) override { return line.startsWith("[PRB:"); }
    bool IsTLOResult(QByteArray &line) override { return line.startsWith("[TLO:"); }

    // Up to four numbers after the field's ":"; at least three, or nothing
    // is written.
    static bool ParseFloatsInto(const QString &field, float *out);
    // x, y, z, u and the touch flag of a probe reply's body.
    static bool _parseProbeInto(const QString &body, float *out);

    // The fields of a status report: split at "|", or in the older comma
    // form the one field from "MPos:" (or "WPos:") on.
    static QStringList StatusFields(const QByteArray &line);
    // One number item of a field, without a leading "," or a trailing ">".
    static QString CleanItem(QString item);

    // State name -> code, compared case-insensitively by prefix.
    static const QMap<QByteArray, int> &statusStates();

private:
    // The last reported x, y, z, u of each frame in millimetres, before the
    // output transform: a report may give one frame and the offset.
    float m_machine[4] = { 0, 0, 0, 0 };
    float m_work[4] = { 0, 0, 0, 0 };
    float m_offset[4] = { 0, 0, 0, 0 };
};
