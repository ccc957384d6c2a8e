#pragma once

#include "SecretStore.h"

#include <QHash>

// A secret store held in memory, for tests; it can play an unavailable keyring.
class MemorySecretStore : public SecretStore {
public:
    Result Write(const QString &key, const QString &secret) override;
    Result Read(const QString &key, QString &secret) override;
    Result Remove(const QString &key) override;

    void SetAvailable(bool available) { m_available = available; }
    const QHash<QString, QString> &Items() const { return m_items; }

private:
    QHash<QString, QString> m_items;
    bool m_available = true;
};
