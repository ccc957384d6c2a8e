#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

// Short messages as framed panels ("toasts") floating over a host widget:
// they stack down from the host's top edge, fade in, expire after a time
// that grows with the text, and fly into the status label as they leave.
// Hints are toasts shown once until the next tool change, which leave early
// when the pointer moves over the host.
//
// One instance for the process, made by setHost() as a child of the host and
// gone with it. Without it, or when the style lacks "ToastNotifications",
// messages go to the main window's status line in the style of their kind.
//
//     Toasts::show(tr("Nothing to cut."), Toasts::Warning);
//
// Toast texts are plain text unless the caller asks for rich text. GUI thread only.
class Toasts : public QObject {
    Q_OBJECT

public:
    enum Kind {
        Info = 0,
        Success = 1,
        Warning = 2,
        Error = 3,
    };

    // Makes the instance on the first non-null host while none exists.
    static void setHost(QWidget *host);
    static Toasts *instance();
    static void setStatusLabel(QLabel *label);
    static bool active();
    static void show(const QString &text, Kind kind = Info, bool persistent = false,
                     Qt::TextFormat format = Qt::PlainText);
    static void showHint(const QString &text);
    static void status(const QString &text);
    // Lets every hint show again.
    static void toolChanged();
    // The "kind" property of a toast of this kind.
    static QString kindName(Kind kind);
    // How long a toast with a text of this many UTF-16 units stays.
    static int automaticDurationMs(qsizetype length);

    void addToast(const QString &text, Kind kind, bool persistent, bool hint,
                  Qt::TextFormat format = Qt::PlainText);
    QFrame *createToast(const QString &text, Kind kind, bool persistent,
                        Qt::TextFormat format = Qt::PlainText);
    // 0 or less: the automatic duration for the toast's text.
    void startTimer(QFrame *toast, int ms);
    void layoutToasts();
    void leave(QFrame *toast);
    void leaveHints();
    void setStatusText(const QString &text);
    QRect hostArea() const;
    // The listed toasts, newest first.
    const QList<QFrame *> &toasts() const { return m_toasts; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Toasts(QWidget *host);
    ~Toasts() override;

    QPointer<QWidget> m_host;
    QPointer<QLabel> m_statusLabel;
    QList<QFrame *> m_toasts;
    QSet<QString> m_hintsShown;

    static Toasts *s_instance;
};
