#pragma once

#include "Connection.h"

// The transport of machines driven through a declarative web API. The API
// client that gives it its requests arrives with the network device
// flavours; until then it answers like an unconnected link.
class Connection_WebApi : public Connection_None {
    Q_OBJECT

public:
    ConnectionType GetType() override { return ConnectionTypes::WebApi; }
};
