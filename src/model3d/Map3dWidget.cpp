#include "model3d/Map3dWidget.h"

#include <QPainter>

Map3dWidget::Map3dWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("map3dwidget"));
}

void Map3dWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, map.RenderTopView(size()));
}
