#pragma once

#include "rest/RestServer.h"

#include <QList>
#include <QString>

// The authorisations one REST API has granted, as the user reviews them:
// listed, a secret revealed on request, revoked. The application API, the
// pendant API and the per-device application API each keep one.
class RestApiManagerBase {
public:
    virtual ~RestApiManagerBase();

    QList<RestServer::AuthRecord> Authorizations() const { return m_authorizations; }
    void SetAuthorizations(const QList<RestServer::AuthRecord> &records);
    // Removes the authorisation of that application; false when none.
    bool Revoke(const QString &appName);

private:
    QList<RestServer::AuthRecord> m_authorizations;
};

class AppApiManager : public RestApiManagerBase { };
class PendantApiManager : public RestApiManagerBase { };
class PerDeviceAppApiManager : public RestApiManagerBase { };
