#pragma once

#include <QStackedWidget>

// A stacked widget with a fixed height-to-width ratio (height / width).
class AspectQStackedWidget : public QStackedWidget {
public:
    explicit AspectQStackedWidget(QWidget *parent);

    void SetAspect(QSize size);
    void SetAspect(double aspect);
    double GetAspect() const { return m_aspect; }

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    double m_aspect = 0.5;
};
