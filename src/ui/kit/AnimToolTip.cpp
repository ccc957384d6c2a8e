#include "AnimToolTip.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

AnimToolTip::AnimToolTip(QWidget *parent, const QString &animationPath, const QString &text)
    : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    m_animationLabel = new QLabel(this);
    m_animationLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_animationLabel);
    m_textLabel = new QLabel(text, this);
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setWordWrap(true);
    layout->addWidget(m_textLabel);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(5);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(0, 0, 11));
    setGraphicsEffect(shadow);

    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    setForegroundRole(QPalette::ToolTipText);

    m_movie = new QMovie(animationPath, QByteArray(), this);
    m_animationLabel->setMovie(m_movie);
    connect(m_movie, &QMovie::resized, this, &AnimToolTip::onMovieResize);
    m_movie->start();
}

void AnimToolTip::onMovieResize(const QSize &size)
{
    m_animationLabel->setMinimumSize(size);
    const QRect textBox = QFontMetrics(font()).boundingRect(QRect(0, 0, size.width() + 10, 20),
                                                            Qt::TextWordWrap, m_textLabel->text());
    setFixedSize(size.width() + 10, size.height() + textBox.height() + 10);
}
