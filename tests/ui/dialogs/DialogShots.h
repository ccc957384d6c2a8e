#pragma once

// Pictures of the dialogs under test, saved under the build folder
// (screens/dialogs) for a reviewer to look at.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace OstraneTest {

inline void SaveDialogShot(QWidget &widget, const QString &name)
{
    QString build = qEnvironmentVariable("OSTRANE_BUILD_DIR");
    if (build.isEmpty())
        build = QCoreApplication::applicationDirPath();
    const QString folder = build + QStringLiteral("/screens/dialogs");
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace OstraneTest
