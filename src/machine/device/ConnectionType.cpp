#include "ConnectionType.h"

#include <QList>

#include <utility>

namespace {

QList<std::pair<QString, ConnectionType>> &configNames()
{
    static QList<std::pair<QString, ConnectionType>> s_names;
    return s_names;
}

} // namespace

bool ConnectionTypes::IsNetwork(ConnectionType type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 12:
        return true;
    default:
        return false;
    }
}

void ConnectionTypes::RegisterConfigName(const QString &configName, ConnectionType type)
{
    configNames().append({ configName, type });
}

std::optional<ConnectionType> ConnectionTypes::FromConfigName(const QString &configName)
{
    for (const auto &[name, type] : std::as_const(configNames())) {
        if (name == configName)
            return type;
    }
    return std::nullopt;
}

std::optional<QString> ConnectionTypes::ConfigName(ConnectionType type)
{
    for (const auto &[name, rowType] : std::as_const(configNames())) {
        if (rowType == type)
            return name;
    }
    return std::nullopt;
}
