#pragma once

#include <QLabel>

// A label that reports a left-button press as clicked(), so a caption or a
// unit beside a field can start editing the field.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
