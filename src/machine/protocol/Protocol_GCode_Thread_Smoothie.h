#pragma once

#include "Protocol_GCode_Thread.h"

// The stream thread of Smoothieware controllers: status reports in angle
// brackets with MPos and WPos fields, in the "|" or the older comma form.
class Protocol_GCode_Thread_Smoothie : public Protocol_GCode_Thread {
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Smoothie(Protocol_GCode_Base *protocol);

    void ParseStatus(QByteArray &line) override;
};
