#include "CZApplication.h"

#include "core/CoreGUI.h"
#include "ui/mainwindow/MainWindow.h"

#include <QFileOpenEvent>

CZApplication::CZApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

// Owns nothing of its own yet.
CZApplication::~CZApplication() = default;

bool CZApplication::HandleFileOpenEvent(QEvent *event)
{
    if (!event || event->type() != QEvent::FileOpen)
        return false;
    const QString path = static_cast<QFileOpenEvent *>(event)->file();
    MainWindow::deferredOpenFilename = path;
    if (GUI.mainWindow)
        GUI.mainWindow->OpenProject(
            path, MainWindow::OpenProject_AddToRecentFiles | MainWindow::OpenProject_ShowNotes);
    return true;
}

bool CZApplication::event(QEvent *event)
{
    if (HandleFileOpenEvent(event))
        return true;
    return QApplication::event(event);
}
