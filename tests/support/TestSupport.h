#pragma once

// Helpers shared by every test executable: printing of Qt values in failures,
// a temporary folder per test, and event-loop waiting.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QPointF &value, std::ostream *os);
void PrintTo(const QRectF &value, std::ostream *os);
QT_END_NAMESPACE

namespace OstraneTest {

// A fresh temporary folder that is also the settings folder of the test:
// CZ_SETTINGSFOLDER points into it and the process-wide cache of the settings
// folder is cleared, so no test touches the real home folder or inherits the
// folder of an earlier test.
class TempFolderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString &relative = QString()) const;
    // Writes bytes to a file below the folder, creating folders on the way.
    QString writeFile(const QString &relative, const QByteArray &bytes) const;
    static QByteArray readFile(const QString &absolutePath);

    QTemporaryDir m_dir;

private:
    QByteArray m_oldSettingsFolder;
    QString m_oldSettingsFolderCache;
    bool m_hadSettingsFolder = false;
};

// Runs the event loop until the predicate holds or the time is up.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs = 5000);

} // namespace OstraneTest
