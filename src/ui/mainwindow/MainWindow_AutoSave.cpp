// The main window's timers: the tick that shows the protocol's messages, and
// the auto-save of a modified project with its restore file.
#include "MainWindow.h"

#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/SafeFileWriter.h"
#include "document/Project.h"
#include "machine/protocol/Protocol.h"
#include "settings/DebugLog.h"
#include "settings/PlatformHelpers.h"
#include "settings/Preferences.h"
#include "ui/kit/Core_Message.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

namespace {

constexpr int AutoSaveCheckMs = 10000;
// A modal dialog postpones the auto-save by one check.
constexpr qint64 ModalPostponeSeconds = 10;
const QString autoSaveUntitled = QStringLiteral("<untitled>");

qint64 nowSeconds() { return Core_Clock::EpochMs() / 1000; }

int autoSaveSeconds()
{
    const Preferences *prefs = Globs::Prefs();
    return prefs ? prefs->AutoSaveSeconds : 0;
}

bool startsWithNoCase(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

QString MainWindow::RestoreFilePath()
{
    return Globs::GetSettingsFolder() + QStringLiteral("/restore.oz");
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (busyProcessing)
        return;
    if (autoSaveTimerId && event->timerId() == autoSaveTimerId)
        HandleAutoSaveCheck();
    else if (tickTimerId && event->timerId() == tickTimerId)
        HandleTick();
    else
        QMainWindow::timerEvent(event);
}

void MainWindow::HandleAutoSaveCheck()
{
    if (busyProcessing)
        return;
    if (!Globs::Prefs() || !ENG.project || !ENG.project->modified)
        return;
    if (QApplication::activeModalWidget()) {
        autoSaveStartedAt += ModalPostponeSeconds;
        return;
    }
    const int interval = autoSaveSeconds();
    if (interval == 0)
        return;
    // The low 32 bits, as the interval is short and the stamp may wrap.
    const auto elapsed = int32_t(uint32_t(nowSeconds()) - uint32_t(autoSaveStartedAt));
    if (elapsed >= interval)
        DoAutoSave();
}

void MainWindow::StartAutoSaveTimer()
{
    if (autoSaveTimerId != 0 || autoSaveSeconds() <= 0)
        return;
    autoSaveTimerId = startTimer(AutoSaveCheckMs, Qt::CoarseTimer);
    autoSaveStartedAt = nowSeconds();
}

void MainWindow::StopAutoSaveTimer()
{
    if (autoSaveTimerId)
        killTimer(autoSaveTimerId);
    autoSaveTimerId = 0;
}

void MainWindow::DoAutoSave()
{
    Project *project = ENG.project;
    if (!project)
        return;
    if (!project->modified) {
        autoSaveStartedAt = nowSeconds();
        return;
    }
    StopAutoSaveTimer();
    // From now on a restore file may name this run's own copy.
    m_autoSavedThisRun = true;

    const bool named = !project->filePath.isEmpty() && project->filePath != autoSaveUntitled;
    if (named) {
        const QFileInfo info(project->filePath);
        lastAutoSavePath = info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
            + QStringLiteral("_backup.rane");
    } else if (lastAutoSavePath.isEmpty()) {
        const QString documents = CZ_GetDocumentsFolder();
        QDir().mkpath(documents);
        lastAutoSavePath = documents + QStringLiteral("/AutoSave_")
            + QString::number(QCoreApplication::applicationPid(), 16) + QStringLiteral(".rane");
    }
    if (DoLogging)
        qDebug() << "DoAutoSave:" << lastAutoSavePath;
    ShowHighlitMessage(tr("Auto-save in progress..."), false);
    QCoreApplication::processEvents();

    // The document stays as it was: the writer stamps the version and the
    // device name it was given into the project.
    const uint32_t formatVersion = project->formatVersion;
    const QString deviceName = project->deviceName;
    QByteArray bytes;
    bool written = false;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        written = project->WriteTo(&buffer, 1, QString());
    }
    project->formatVersion = formatVersion;
    project->deviceName = deviceName;

    // Both files are replaced crash-safe, copy first: a restore file never
    // names a copy that is not whole, and a failed write keeps the last pair.
    QString reason;
    if (written && SafeFileWriter::Write(lastAutoSavePath, bytes, &reason)) {
        autoSaveStartedAt = nowSeconds();
        const QString restore = (named ? project->filePath : autoSaveUntitled) + QLatin1Char('\n')
            + lastAutoSavePath + QLatin1Char('\n');
        if (!SafeFileWriter::Write(RestoreFilePath(), restore.toUtf8(), &reason))
            qDebug() << "Restore file not written:" << reason;
    } else if (DoLogging) {
        qDebug() << "Auto-save failed:" << reason;
    }

    ClearHighlitMessage();
    if (autoSaveTimerId == 0 && autoSaveSeconds() > 0) {
        autoSaveTimerId = startTimer(AutoSaveCheckMs, Qt::CoarseTimer);
        autoSaveStartedAt = nowSeconds();
    }
}

void MainWindow::ClearRestoreFile()
{
    const QString path = RestoreFilePath();
    for (const QString &file :
         { path, SafeFileWriter::OldPath(path), SafeFileWriter::NewPath(path) }) {
        QFile restore(file);
        if (restore.exists() && !restore.remove())
            qDebug() << "Failed to remove restore file!" << restore.errorString();
    }
}

void MainWindow::CleanupAutoSave()
{
    ClearRestoreFile();
    if (!lastAutoSavePath.isEmpty()) {
        for (const QString &file : { lastAutoSavePath, SafeFileWriter::OldPath(lastAutoSavePath),
                                     SafeFileWriter::NewPath(lastAutoSavePath) })
            QFile::remove(file);
    }
    lastAutoSavePath.clear();
}

void MainWindow::runStartupChecks()
{
    if (m_autoSavedThisRun)
        return; // never offer this run's own copy
    const QString path = RestoreFilePath();
    SafeFileWriter::RecoverInterrupted(path);
    QFile restore(path);
    if (!restore.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(restore.read(64 * 1024)).split(QLatin1Char('\n'));
    restore.close();
    const QString name = lines.value(0);
    const QString copy = lines.value(1);
    if (!name.isEmpty() && !copy.isEmpty() && QFileInfo::exists(copy)) {
        const QString shown = name == autoSaveUntitled ? tr("an untitled project") : name;
        const bool recover = Core_Message::ShowQuestion(
            tr("Recover Project?"),
            tr("%1 did not close normally. An auto-saved copy of %2 was found.\n\nWould you "
               "like to open it?")
                .arg(QStringLiteral("Ostrane"), Core_Message::Escaped(shown)),
            true, true, this);
        if (recover) {
            OpenProject(copy, false, false);
            if (m_lastOpenSucceeded && ENG.project) {
                ENG.project->filePath = name;
                ENG.project->modified = true;
                // The copy is this project's until it is saved or closed.
                lastAutoSavePath = copy;
                StartAutoSaveTimer();
            }
        }
    }
    ClearRestoreFile();
}

void MainWindow::ProtocolMessage(int kind, const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    const QMutexLocker lock(&protocolMessageMutex);
    protocolMessages.append({ text.left(end), kind });
}

void MainWindow::HandleTick()
{
    if (busyProcessing)
        return;
    if (!ENG.protocol)
        return;
    drainProtocolMessages();
}

void MainWindow::drainProtocolMessages()
{
    Protocol *protocol = ENG.protocol;
    for (;;) {
        QueuedMessage message;
        {
            const QMutexLocker lock(&protocolMessageMutex);
            if (protocolMessages.isEmpty())
                break;
            message = protocolMessages.takeFirst();
        }
        QString &text = message.text;
        const int kind = message.kind;
        if (!protocol->SupportsConsole()) {
            ShowHighlitMessage(text, true);
            continue;
        }
        if (kind == -1)
            ShowHighlitMessage(text, true);
        if (kind == 2 && (startsWithNoCase(text, "ALARM:") || startsWithNoCase(text, "error:"))) {
            pendingAlarmLine = text;
            emit alarmShown(text, tr("Device reported an error."),
                            startsWithNoCase(text, "ALARM:"));
        } else if (kind == 1 && !pendingAlarmLine.isEmpty()) {
            emit alarmShown(pendingAlarmLine, text, startsWithNoCase(pendingAlarmLine, "ALARM:"));
            pendingAlarmLine.clear();
        }
        emit consoleLineAppended(text, kind);
    }
}
