#pragma once

#include <QApplication>

class QEvent;

// The application object: holds desktop file-open requests until the main
// window can open them, and carries the style's change signals.
class CZApplication : public QApplication {
    Q_OBJECT

public:
    CZApplication(int &argc, char **argv);
    ~CZApplication() override;

    // The handling of a file-open event, apart from the object so it can be
    // exercised where another application object exists: stores the path in
    // MainWindow::deferredOpenFilename and opens it at once when the main
    // window exists. Returns false for any other event.
    static bool HandleFileOpenEvent(QEvent *event);

signals:
    void iconSizesChanged();
    void fontsChanged();

protected:
    bool event(QEvent *event) override;
};
