#pragma once

// Pictures of the dialogs under test, saved under the build folder
// (screens/dialogs) for a reviewer to look at.

#include "ScreensFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QWidget>

namespace OstraneTest {

inline void SaveDialogShot(QWidget &widget, const QString &name)
{
    const QString file = ScreensFolder(QStringLiteral("dialogs")) + QLatin1Char('/') + name
        + QStringLiteral(".png");
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace OstraneTest
