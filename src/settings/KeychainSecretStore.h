#pragma once

#include "SecretStore.h"

// Secrets in the platform keyring through QtKeychain. Each call waits for
// its job in a local event loop. The plaintext fall-back of QtKeychain is
// never enabled: without a keyring nothing is stored.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Ostrane"));

    Result Write(const QString &key, const QString &secret) override;
    Result Read(const QString &key, QString &secret) override;
    Result Remove(const QString &key) override;

private:
    QString m_service;
};
