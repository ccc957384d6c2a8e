#include "KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>

namespace {

// Runs one keyring job to its end. The error text names the key at most,
// never the secret.
SecretStore::Result runKeychainJob(QKeychain::Job &job, const QString &key, const char *what)
{
    if (!QCoreApplication::instance()) {
        qWarning() << "Keyring unavailable without an application object; cannot" << what << key;
        return SecretStore::Result::Unavailable;
    }
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Result::NotFound;
    default:
        qWarning() << "Keyring could not" << what << key << ":" << job.errorString();
        return SecretStore::Result::Unavailable;
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service)
    : m_service(service)
{
}

SecretStore::Result KeychainSecretStore::Write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setTextData(secret);
    return runKeychainJob(job, key, "store");
}

SecretStore::Result KeychainSecretStore::Read(const QString &key, QString &secret)
{
    QKeychain::ReadPasswordJob job(m_service);
    const Result result = runKeychainJob(job, key, "read");
    if (result == Result::Ok)
        secret = job.textData();
    return result;
}

SecretStore::Result KeychainSecretStore::Remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    return runKeychainJob(job, key, "remove");
}
