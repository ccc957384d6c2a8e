#include "AspectQStackedWidget.h"

AspectQStackedWidget::AspectQStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AspectQStackedWidget::SetAspect(QSize size)
{
    if (size.width() == 0)
        return;
    SetAspect(double(size.height()) / double(size.width()));
}

void AspectQStackedWidget::SetAspect(double aspect)
{
    m_aspect = aspect;
    updateGeometry();
}

int AspectQStackedWidget::heightForWidth(int width) const { return int(width * m_aspect); }

QSize AspectQStackedWidget::sizeHint() const { return QSize(100, int(100 * m_aspect)); }
