#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// The panel of an animated tool tip: an animation above a short wrapped
// text, with a drop shadow, sized to the animation's frames. A child of the
// host window; closing it deletes it, with its movie.
class AnimToolTip : public QWidget {
    Q_OBJECT

public:
    AnimToolTip(QWidget *parent, const QString &animationPath, const QString &text);

    QMovie *movie() const { return m_movie; }

public slots:
    void onMovieResize(const QSize &size);

private:
    QLabel *m_animationLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QMovie *m_movie = nullptr;
};
