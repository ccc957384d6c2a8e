#include "SecretStore.h"

#include "KeychainSecretStore.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &secretStoreMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<SecretStore> &secretStoreInstance()
{
    static std::unique_ptr<SecretStore> instance;
    return instance;
}

} // namespace

SecretStore::~SecretStore() = default;

SecretStore *SecretStore::Instance()
{
    QMutexLocker lock(&secretStoreMutex());
    std::unique_ptr<SecretStore> &instance = secretStoreInstance();
    if (!instance)
        instance = std::make_unique<KeychainSecretStore>();
    return instance.get();
}

std::unique_ptr<SecretStore> SecretStore::SetInstance(std::unique_ptr<SecretStore> store)
{
    QMutexLocker lock(&secretStoreMutex());
    std::unique_ptr<SecretStore> previous = std::move(secretStoreInstance());
    secretStoreInstance() = std::move(store);
    return previous;
}
