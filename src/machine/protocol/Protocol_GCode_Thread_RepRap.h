#pragma once

#include "Protocol_GCode_Thread.h"

// The stream thread of RepRapFirmware controllers: the M114 answer carries
// the user position and, after "Machine", the machine position.
class Protocol_GCode_Thread_RepRap : public Protocol_GCode_Thread {
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_RepRap(Protocol_GCode_Base *protocol);

    void ParseStatus(QByteArray &line) override;
};
