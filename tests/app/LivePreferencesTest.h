#pragma once

// A live Preferences object in a settings folder of the test's own (and a
// temporary home), an in-memory keyring, fast open retries, and a responder
// for the modal boxes and file dialogs the code under test opens.

#include "PlatformFolderTest.h"

#include "settings/MemorySecretStore.h"
#include "settings/Preferences.h"
#include "MessageResponder.h"
#include "core/Engine.h"
#include "ui/kit/Core_Message.h"
#include "machine/device/UserDeviceDef.h"

#include <QJsonDocument>

#include <functional>
#include <memory>

namespace OstraneTest {

class LivePreferencesTest : public PlatformFolderTest {
protected:
    void SetUp() override
    {
        PlatformFolderTest::SetUp();
        m_savedLive = ENG.prefs;
        m_savedDevice = ENG.userDevice;
        m_savedProtocol = ENG.protocol;
        m_savedProject = ENG.project;
        m_savedDesignUnits = ENG.designUnits.type;
        ENG.userDevice = nullptr;
        ENG.protocol = nullptr;
        ENG.project = nullptr;
        m_live = std::make_unique<Preferences>();
        ENG.prefs = m_live.get();
        m_savedRetries = Preferences::OpenRetries();
        Preferences::SetOpenRetries({ 2, 1 });
        auto store = std::make_unique<MemorySecretStore>();
        m_secrets = store.get();
        m_savedStore = SecretStore::SetInstance(std::move(store));
    }

    void TearDown() override
    {
        SecretStore::SetInstance(std::move(m_savedStore));
        Preferences::SetOpenRetries(m_savedRetries);
        ENG.prefs = m_savedLive;
        m_live.reset();
        ENG.userDevice = m_savedDevice;
        ENG.protocol = m_savedProtocol;
        ENG.project = m_savedProject;
        ENG.designUnits.SetUnits(m_savedDesignUnits);
        PlatformFolderTest::TearDown();
    }

    Preferences &live() { return *m_live; }
    QString prefsPath() const { return path(QStringLiteral("prefs.ini")); }
    QString backupFolder() const { return path(QStringLiteral("backup/prefs")); }

    static QByteArray jsonBytes(const QJsonObject &doc)
    {
        return QJsonDocument(doc).toJson(QJsonDocument::Indented);
    }
    static QJsonObject jsonObject(const QByteArray &bytes)
    {
        return QJsonDocument::fromJson(bytes).object();
    }

    MemorySecretStore *m_secrets = nullptr;

private:
    std::unique_ptr<Preferences> m_live;
    Preferences *m_savedLive = nullptr;
    UserDeviceDef *m_savedDevice = nullptr;
    Protocol *m_savedProtocol = nullptr;
    Project *m_savedProject = nullptr;
    UNITS m_savedDesignUnits = UNITS_MM_SEC;
    Preferences::OpenRetryPolicy m_savedRetries;
    std::unique_ptr<SecretStore> m_savedStore;
};

} // namespace OstraneTest
