#include "MemorySecretStore.h"

SecretStore::Result MemorySecretStore::Write(const QString &key, const QString &secret)
{
    if (!m_available)
        return Result::Unavailable;
    m_items.insert(key, secret);
    return Result::Ok;
}

SecretStore::Result MemorySecretStore::Read(const QString &key, QString &secret)
{
    if (!m_available)
        return Result::Unavailable;
    const auto it = m_items.constFind(key);
    if (it == m_items.constEnd())
        return Result::NotFound;
    secret = it.value();
    return Result::Ok;
}

SecretStore::Result MemorySecretStore::Remove(const QString &key)
{
    if (!m_available)
        return Result::Unavailable;
    return m_items.remove(key) ? Result::Ok : Result::NotFound;
}
