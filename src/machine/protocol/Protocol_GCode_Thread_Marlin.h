#pragma once

#include "Protocol_GCode_Thread.h"

// The stream thread of Marlin controllers: positions come as the answer to
// M114 ("X:10.00 Y:20.00 Z:5.00 E:0.00 Count X:800 ..."), one frame for
// machine and work position.
class Protocol_GCode_Thread_Marlin : public Protocol_GCode_Thread {
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Marlin(Protocol_GCode_Base *protocol);

    void ParseStatus(QByteArray &line) override;
};
