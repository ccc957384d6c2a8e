#include "ModelMeshGeometry.h"

ModelMeshGeometry::ModelMeshGeometry(QQuick3DObject *parent)
    : QQuick3DGeometry(parent)
{
}
