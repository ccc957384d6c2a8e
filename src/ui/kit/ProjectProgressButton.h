#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class QToolButton;

// Turns a tool button into a progress bar while a project is saved or
// opened: the project reader and writer report through
// Project::progressListener and the filled part shrinks from the full width
// to nothing. Lives on the caller's stack for one operation; a hidden or
// missing button is left alone.
//
//   {
//       ProjectProgressButton progress(saveButton, QColor());
//       project->WriteTo(&file, version, deviceName);
//   } // the button looks as before
class ProjectProgressButton : public QObject {
    Q_OBJECT

public:
    // An invalid colour means the theme's Mid colour.
    ProjectProgressButton(QToolButton *button, const QColor &colour);
    ~ProjectProgressButton() override;

    // The fraction still to do, 0 to 1.
    void SetRemaining(double remaining);
    int fillWidth() const { return m_fillWidth; }
    QColor colour() const { return m_colour; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Listener;

    QPointer<QToolButton> m_button;
    QColor m_colour;
    int m_fillWidth = -1;
    std::unique_ptr<Listener> m_listener;
};
