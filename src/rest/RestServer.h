#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

// The REST server's record of one authorised application,
// which the preferences keep.
class RestServer {
public:
    struct AuthRecord {
        QString secret; // pairing secret; kept in the keyring, never in a settings file
        QString appName;
        QDateTime authorizedAt;
        QSet<QString> capabilities;
    };
};
