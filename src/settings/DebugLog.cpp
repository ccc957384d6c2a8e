#include "DebugLog.h"

#include "PlatformHelpers.h"

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QThread>
#include <QTime>

#include <cstdio>
#include <cstdlib>
#include <mutex>

QString NameString = QStringLiteral("Ostrane");
QString VersionString = QStringLiteral(OSTRANE_VERSION);
QString NameVersionString;

namespace {

// The log stream is only replaced or closed under the mutex, so a writer
// that passed the DoLogging check never touches a closed stream.
std::mutex s_debugLogMutex;
FILE *pLogFile = nullptr;
QtMessageHandler s_debugLogPreviousHandler = nullptr;
std::once_flag s_debugLogInstallOnce;

QString &debugLogFolderOverride()
{
    static QString folder;
    return folder;
}

char debugLogTypeLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    default:
        return 'I';
    }
}

void debugLogChain(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_debugLogPreviousHandler)
        s_debugLogPreviousHandler(type, context, message);
}

} // namespace

void myMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray text = message.toLocal8Bit();
    const char letter = debugLogTypeLetter(type);

    if (DoLogging) {
        const QTime now = QTime::currentTime();
        char timeText[32];
        std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d.%03d", now.hour(), now.minute(),
                      now.second(), now.msec());
        const std::lock_guard<std::mutex> lock(s_debugLogMutex);
        if (pLogFile) {
            if (context.function)
                std::fprintf(pLogFile, "%s  %c: %s (%s:%u)\n", timeText, letter, text.constData(),
                             context.function, unsigned(context.line));
            else
                std::fprintf(pLogFile, "%s  %c: %s\n", timeText, letter, text.constData());
        }
    }

    if (type == QtFatalMsg) {
        {
            const std::lock_guard<std::mutex> lock(s_debugLogMutex);
            if (pLogFile && DoLogging)
                std::fflush(pLogFile);
        }
        debugLogChain(type, context, message);
        std::abort();
    }
    debugLogChain(type, context, message);
}

void CZ_InstallMessageHandler()
{
    std::call_once(s_debugLogInstallOnce,
                   [] { s_debugLogPreviousHandler = qInstallMessageHandler(myMessageHandler); });
}

QString CZ_LogFilePath()
{
    const QString folder
        = debugLogFolderOverride().isEmpty() ? CZ_GetDocumentsFolder() : debugLogFolderOverride();
    return folder + QStringLiteral("/%1Log.txt").arg(NameString);
}

void CZ_SetLogFolderOverride(const QString &folder) { debugLogFolderOverride() = folder; }

void CZ_EnableDebugLogging(bool on)
{
    if (on) {
        {
            const std::lock_guard<std::mutex> lock(s_debugLogMutex);
            if (!pLogFile) {
                pLogFile = std::fopen(QFile::encodeName(CZ_LogFilePath()).constData(), "a");
                if (!pLogFile)
                    return;
            }
        }
        DoLogging = true;
        // "-d" switches logging on before start-up has built the full name.
        const QString nameVersion = NameVersionString.isEmpty()
            ? NameString + QLatin1Char(' ') + VersionString
            : NameVersionString;
        qDebug() << nameVersion << ' ' << QDate::currentDate().toString(Qt::TextDate);
        return;
    }

    DoLogging = false;
    // Writers that already passed the check finish their line meanwhile.
    QThread::msleep(200);
    const std::lock_guard<std::mutex> lock(s_debugLogMutex);
    if (pLogFile) {
        std::fclose(pLogFile);
        pLogFile = nullptr;
    }
}
