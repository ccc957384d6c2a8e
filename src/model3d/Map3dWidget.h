#pragma once

#include "model3d/Map3d.h"

#include <QWidget>

class IMap3dViewSync;

// The software 3D view beside the simulation view, found by the object name
// "map3dwidget". Today it shows the stock from above; its camera fields are
// kept so a partner view can follow it.
class Map3dWidget : public QWidget {
    Q_OBJECT

public:
    explicit Map3dWidget(QWidget *parent = nullptr);

    void BuildViewMatrices() { }
    Point3 OriginOffset() const { return originOffset; }

    Map3d map;
    float zoom = 1.0f;
    float rotationX = -30.0f;
    float rotationZ = -30.0f;
    Point3 cameraPosition;
    int projection = 1;
    IMap3dViewSync *syncPartner = nullptr;
    bool touched = false;
    Point3 originOffset;

protected:
    void paintEvent(QPaintEvent *event) override;
};
