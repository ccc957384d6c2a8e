#pragma once

#include <QString>

#include <optional>

// Type code of a transport, as stored in device definitions through the
// table's configuration names. Codes 1, 7, 8, 10 and 11 have no transport.
using ConnectionType = int;

namespace ConnectionTypes {
constexpr ConnectionType Serial = 0;
constexpr ConnectionType UDP = 2;
constexpr ConnectionType TCP = 3;
constexpr ConnectionType TCPRelay = 4;
constexpr ConnectionType TCPPacket = 5;
constexpr ConnectionType LibUSB = 6;
constexpr ConnectionType HTTP = 9;
constexpr ConnectionType WebApi = 12;
constexpr ConnectionType None = 13;

// True for the network types 2, 3, 4, 5, 7, 9 and 12.
bool IsNetwork(ConnectionType type);

// The configuration names device files store for the types. The connection
// type table registers a name with each of its rows, so device records read
// and write types without knowing the transports; until then no name is known.
void RegisterConfigName(const QString &configName, ConnectionType type);
// The type of the first row registered under the name, matched
// case-sensitively; nothing when no row has it.
std::optional<ConnectionType> FromConfigName(const QString &configName);
// The name of the first row registered for the type; nothing when none is.
std::optional<QString> ConfigName(ConnectionType type);
} // namespace ConnectionTypes
