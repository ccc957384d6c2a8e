#include "RestApiManagerBase.h"

RestApiManagerBase::~RestApiManagerBase() = default;

void RestApiManagerBase::SetAuthorizations(const QList<RestServer::AuthRecord> &records)
{
    m_authorizations = records;
}

bool RestApiManagerBase::Revoke(const QString &appName)
{
    for (qsizetype i = 0; i < m_authorizations.size(); ++i) {
        if (m_authorizations.at(i).appName == appName) {
            m_authorizations.removeAt(i);
            return true;
        }
    }
    return false;
}
