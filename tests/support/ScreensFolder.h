#pragma once

// Pictures that tests save for a reviewer to look at go under the build
// folder, in screens/<name>.

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace OstraneTest {

inline QString ScreensFolder(const QString &name)
{
    QString build = qEnvironmentVariable("OSTRANE_BUILD_DIR");
    if (build.isEmpty())
        build = QCoreApplication::applicationDirPath();
    const QString folder = build + QStringLiteral("/screens/") + name;
    QDir().mkpath(folder);
    return folder;
}

} // namespace OstraneTest
