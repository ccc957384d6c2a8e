#pragma once

#include <QString>

#include <memory>

// Where secrets (REST pairing secrets and the like) are kept: the platform's
// keyring, never a settings file. One process-wide instance; tests put an
// in-memory store in its place.
class SecretStore {
public:
    enum class Result {
        Ok,
        NotFound,
        Unavailable, // no keyring, or it refused; nothing was stored or read
    };

    virtual ~SecretStore();

    virtual Result Write(const QString &key, const QString &secret) = 0;
    virtual Result Read(const QString &key, QString &secret) = 0;
    virtual Result Remove(const QString &key) = 0;

    // The keyring store unless another was set.
    static SecretStore *Instance();
    // Replaces the instance and returns the previous one (null when none was
    // made yet); a null store brings back the keyring store.
    static std::unique_ptr<SecretStore> SetInstance(std::unique_ptr<SecretStore> store);
};
