#include "TestSupport.h"

#include "core/Engine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os) { *os << '"' << value.toStdString() << '"'; }

void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

void PrintTo(const QPointF &value, std::ostream *os)
{
    *os << '(' << value.x() << ", " << value.y() << ')';
}

void PrintTo(const QRectF &value, std::ostream *os)
{
    *os << '(' << value.x() << ", " << value.y() << ' ' << value.width() << 'x' << value.height()
        << ')';
}
QT_END_NAMESPACE

namespace OstraneTest {

void TempFolderTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_hadSettingsFolder = qEnvironmentVariableIsSet("CZ_SETTINGSFOLDER");
    m_oldSettingsFolder = qgetenv("CZ_SETTINGSFOLDER");
    qputenv("CZ_SETTINGSFOLDER", QFile::encodeName(m_dir.path()));
    m_oldSettingsFolderCache = ENG.settingsFolder;
    ENG.settingsFolder.clear();
}

void TempFolderTest::TearDown()
{
    ENG.settingsFolder = m_oldSettingsFolderCache;
    if (m_hadSettingsFolder)
        qputenv("CZ_SETTINGSFOLDER", m_oldSettingsFolder);
    else
        qunsetenv("CZ_SETTINGSFOLDER");
}

QString TempFolderTest::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
}

QString TempFolderTest::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << full.toStdString();
    return full;
}

QByteArray TempFolderTest::readFile(const QString &absolutePath)
{
    QFile file(absolutePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace OstraneTest
