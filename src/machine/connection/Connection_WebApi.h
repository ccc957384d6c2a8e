#pragma once

#include "Connection.h"

// The transport of machines driven through a declarative web API. The API
// client that gives it its requests arrives with the network device
// flavours; until then it answers like an unconnected link.
class Connection_WebApi : public Connection {
    Q_OBJECT

public:
    ConnectionType GetType() override { return ConnectionTypes::WebApi; }
    bool IsConnected() override { return false; }
    void Connect() override { }
    bool Connect(int) override { return false; }
    void Disconnect() override { }
    qint64 Send(const char *, int) override { return 0; }
    bool Receive(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }
};
