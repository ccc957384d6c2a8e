#pragma once

#include <QQuick3DGeometry>

// Carries a model shape's triangles into a Qt Quick 3D scene; filled by
// ModelShape::BuildGeometry and owned by the scene's object tree.
class ModelMeshGeometry : public QQuick3DGeometry {
    Q_OBJECT

public:
    explicit ModelMeshGeometry(QQuick3DObject *parent = nullptr);
};
