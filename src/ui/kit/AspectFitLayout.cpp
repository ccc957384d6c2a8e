#include "AspectFitLayout.h"

#include "ui/kit/AspectQLabel.h"

#include <cmath>

AspectFitLayout::AspectFitLayout(AspectQLabel *label)
    : m_label(label)
{
    setContentsMargins(0, 0, 0, 0);
    addWidget(label);
}

void AspectFitLayout::setGeometry(const QRect &rect)
{
    const double aspect = m_label ? m_label->GetAspect() : 0.0;
    int width = rect.width();
    int height = rect.height();
    if (aspect > 0.0) {
        const int fittedHeight = int(std::lround(width * aspect));
        if (height < fittedHeight)
            width = int(std::lround(height / aspect));
        else
            height = fittedHeight;
    }
    QRect fitted(0, 0, width, height);
    fitted.moveCenter(rect.center());
    QVBoxLayout::setGeometry(fitted);
}
