#pragma once

#include "shapes/ModelShape.h"

#include "core/Matrix3.h"
#include "core/Rect2.h"

#include <QList>

// A model shape made of several meshes, each with its own placement
// transform. The meshes are kept as separate model shapes; the inherited
// vertex and face lists hold one composite built from them, so everything a
// model does works on the composite. It can show all meshes or one, slide
// the meshes together along x and y to close the empty gaps between them,
// report each mesh's footprint and split itself into separate models.
class GroupModelShape : public ModelShape {
public:
    GroupModelShape();
    ~GroupModelShape() override;

    Shape *Copy(ShapeCopyCallback *callback) const override;
    bool IsModelGroup() const override { return true; }

    // Takes ownership of mesh (null is ignored); the composite is not rebuilt.
    void AddMesh(ModelShape *mesh, const Matrix3 &xform);
    // Replaces the meshes (deleting the current ones) and rebuilds. Missing
    // transforms are the identity.
    void SetMeshes(const QList<ModelShape *> &newMeshes, const QList<Matrix3> &xforms);
    void RebuildComposite();
    // -1 shows every mesh; an index out of range is taken as -1.
    void SetActiveMesh(int index);
    void SetCloseGaps(bool on);
    // Moves the x and y translations of xforms (one per mesh) so that the
    // empty gaps between the meshes are closed.
    void computeSnappedXForms(QList<Matrix3> &xforms) const;
    // Whether closing the gaps would move a mesh by more than MeshGapMoveToleranceMm.
    bool HasClosableGaps() const;
    // One rectangle per mesh, in the composite's full 3D coordinates; all
    // zeros for a missing mesh.
    void GetChildFootprints(QList<Rect2> &out);
    // Appends one new model per mesh placed where it shows in the group; the
    // caller owns them.
    void ExtractMeshes(QList<ModelShape *> &out);
    // Adds source's faces, mapped by xform, to target.
    static void BakeMeshInto(ModelShape *target, const ModelShape *source, const Matrix3 &xform);

    // --- Fields -------------------------------------------------------------
    QList<ModelShape *> meshes; // owned; an entry may be null
    QList<Matrix3> meshXForms; // by mesh index
    int32_t MeshMode = -1; // -1 all meshes, else the one mesh shown
    bool CloseGaps = true;
    QList<int> faceOwners; // the mesh of each composite face

private:
    void DeleteMeshes();
    // The transforms the composite and the footprints use.
    QList<Matrix3> PlacementXForms() const;
};
