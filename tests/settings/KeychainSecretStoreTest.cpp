// The keyring store must never fall back to a plaintext file.

#include "PlatformFolderTest.h"

#include "settings/KeychainSecretStore.h"

#include <QDirIterator>
#include <QElapsedTimer>

namespace {

class KeychainSecretStoreTest : public OstraneTest::PlatformFolderTest { };

TEST_F(KeychainSecretStoreTest, WithoutAKeyringNothingIsStored)
{
    // No session bus: neither a secret service nor a wallet can answer.
    m_env.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ostrane-test-bus");
    m_env.unset("DISPLAY");
    m_env.unset("WAYLAND_DISPLAY");

    KeychainSecretStore store(QStringLiteral("OstraneTest"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(
        store.Write(QStringLiteral("RestAppAuth/phone/x"), QStringLiteral("Zq3secretValue9x")),
        SecretStore::Result::Unavailable);
    QString secret = QStringLiteral("unchanged");
    EXPECT_NE(store.Read(QStringLiteral("RestAppAuth/phone/x"), secret), SecretStore::Result::Ok);
    EXPECT_EQ(secret, QStringLiteral("unchanged"));
    EXPECT_LT(timer.elapsed(), 20000);

    QDirIterator files(homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(readFile(file).contains("Zq3secretValue9x"));
    }
}

} // namespace
