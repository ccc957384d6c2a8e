#pragma once

// A temporary home for tests of the folder helpers: HOME and the XDG
// folders point into the test's own temporary folder, the cached settings
// folder and release mode are cleared, and all of it is restored afterwards.

#include "TestSupport.h"

#include "core/Engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>

namespace OstraneTest {

// Sets or unsets environment variables and puts the old values back.
class PlatformEnvGuard {
public:
    PlatformEnvGuard() = default;
    PlatformEnvGuard(const PlatformEnvGuard &) = delete;
    PlatformEnvGuard &operator=(const PlatformEnvGuard &) = delete;
    ~PlatformEnvGuard() { restore(); }

    void set(const char *name, const QByteArray &value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    void restore()
    {
        // Newest first, so a variable changed twice ends at its first value.
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name.constData(), it->value);
            else
                qunsetenv(it->name.constData());
        }
        m_saved.clear();
    }

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    void remember(const char *name)
    {
        m_saved.append({ QByteArray(name), qgetenv(name), qEnvironmentVariableIsSet(name) });
    }
    QList<Saved> m_saved;
};

class PlatformFolderTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        QDir().mkpath(homePath());
        m_env.set("HOME", QFile::encodeName(homePath()));
        m_env.set("XDG_CONFIG_HOME", QFile::encodeName(homePath() + QStringLiteral("/.config")));
        m_env.set("XDG_DATA_HOME", QFile::encodeName(homePath() + QStringLiteral("/.local/share")));
        m_env.set("XDG_CACHE_HOME", QFile::encodeName(homePath() + QStringLiteral("/.cache")));
        m_env.set("XDG_STATE_HOME",
                  QFile::encodeName(homePath() + QStringLiteral("/.local/state")));
        m_savedSettingsFolder = ENG.settingsFolder;
        m_savedReleaseMode = ENG.releaseMode;
        ENG.settingsFolder.clear();
        ENG.releaseMode = false;
    }

    void TearDown() override
    {
        ENG.settingsFolder = m_savedSettingsFolder;
        ENG.releaseMode = m_savedReleaseMode;
        m_env.restore();
        TempFolderTest::TearDown();
    }

    QString homePath() const { return path(QStringLiteral("home")); }
    // The platform configuration folder of the test program.
    QString configLocation() const
    {
        QString folder = homePath() + QStringLiteral("/.config/");
        if (!QCoreApplication::organizationName().isEmpty())
            folder += QCoreApplication::organizationName() + QLatin1Char('/');
        return folder + QCoreApplication::applicationName();
    }

    PlatformEnvGuard m_env;

private:
    QString m_savedSettingsFolder;
    bool m_savedReleaseMode = false;
};

} // namespace OstraneTest
