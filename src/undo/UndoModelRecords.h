#pragma once

#include "undo/UndoNode.h"

#include "core/Matrix3.h"
#include "core/Point3.h"

class ModelShape;

// Rotates a 3D model's own transform (degrees about x, y, z).
class UndoRotateModel : public UndoNode {
public:
    UndoRotateModel(ModelShape *model, const Point3 &degrees);
    QString GetName() const override { return QStringLiteral("Rotate Model"); }
    void Undo() override;
    void Redo() override;

private:
    Point3 m_degrees;
    ModelShape *m_model;
    Matrix3 m_saved;
};

// Scales a 3D model's own transform.
class UndoScaleModel : public UndoNode {
public:
    UndoScaleModel(ModelShape *model, const Point3 &factors);
    QString GetName() const override { return QStringLiteral("Scale Model"); }
    void Undo() override;
    void Redo() override;

private:
    Point3 m_factors;
    ModelShape *m_model;
    Matrix3 m_saved;
};
