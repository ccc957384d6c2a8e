#pragma once

// A temporary home (PlatformFolderTest) with the settings profiles' file and
// folders named as the application keeps them.

#include "PlatformFolderTest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace OstraneTest {

class ProfilesFolderTest : public PlatformFolderTest {
protected:
    QString profilesFile() const { return configLocation() + QStringLiteral("/profiles.json"); }
    QString profileFolder(const QString &key) const
    {
        return configLocation() + QStringLiteral("/profiles/") + key;
    }
    void writeProfiles(const QByteArray &json) const
    {
        QDir().mkpath(configLocation());
        QFile file(profilesFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
};

} // namespace OstraneTest
