#include "GroupModelShape.h"

#include "core/Layer.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// The x and y range of a mesh's raw bounds under its placement.
struct MeshExtent {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
};

Matrix3 meshLinearPart(const Matrix3 &m)
{
    Matrix3 linear = m;
    linear.SetTranslation(Point3());
    return linear;
}

// The eight corners of the mesh's raw bounds mapped by placement.
void meshPlacedCorners(ModelShape *mesh, const Matrix3 &placement, Point3 out[8])
{
    mesh->GetRawBounds()->GetCorners(out);
    for (int i = 0; i < 8; ++i)
        out[i] = placement.Map(out[i]);
}

void meshWarnInvalidFaces(int meshIndex, int count)
{
    if (count > 0)
        qWarning().noquote() << QStringLiteral(
                                    "Mesh %1 has %2 faces that refer to vertices it does not have; "
                                    "they are left out.")
                                    .arg(meshIndex)
                                    .arg(count);
}

// One pass of gap closing along x (alongX) or y.
void meshCloseGapsAlong(const std::vector<MeshExtent> &extents, QList<Matrix3> &xforms, bool alongX)
{
    const auto lowOf = [alongX](const MeshExtent &e) { return alongX ? e.minX : e.minY; };
    const auto highOf = [alongX](const MeshExtent &e) { return alongX ? e.maxX : e.maxY; };
    std::vector<int> order(extents.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return lowOf(extents[size_t(a)]) < lowOf(extents[size_t(b)]);
    });
    float shift = 0.0f;
    float reach = 0.0f;
    for (size_t k = 0; k < order.size(); ++k) {
        const int d = order[k];
        const MeshExtent &e = extents[size_t(d)];
        if (k > 0 && (lowOf(e) - shift) > reach + MeshGapToleranceMm)
            shift += (lowOf(e) - shift) - reach;
        if (alongX)
            xforms[d].tx -= shift;
        else
            xforms[d].ty -= shift;
        reach = k == 0 ? highOf(e) - shift : std::max(reach, highOf(e) - shift);
    }
}

} // namespace

GroupModelShape::GroupModelShape() = default;

GroupModelShape::~GroupModelShape() { DeleteMeshes(); }

void GroupModelShape::DeleteMeshes()
{
    qDeleteAll(meshes);
    meshes.clear();
}

void GroupModelShape::AddMesh(ModelShape *mesh, const Matrix3 &xform)
{
    if (!mesh)
        return;
    meshes.append(mesh);
    meshXForms.append(xform);
}

void GroupModelShape::SetMeshes(const QList<ModelShape *> &newMeshes, const QList<Matrix3> &xforms)
{
    // A mesh handed back in the new list is kept, not deleted under the caller.
    for (ModelShape *mesh : std::as_const(meshes)) {
        if (!newMeshes.contains(mesh))
            delete mesh;
    }
    meshes = newMeshes;
    meshXForms = xforms;
    while (meshXForms.size() < meshes.size())
        meshXForms.append(Matrix3(1.0f));
    RebuildComposite();
}

QList<Matrix3> GroupModelShape::PlacementXForms() const
{
    QList<Matrix3> xforms = meshXForms;
    if (CloseGaps)
        computeSnappedXForms(xforms);
    return xforms;
}

void GroupModelShape::RebuildComposite()
{
    vertices.clear();
    faces.clear();
    faceOwners.clear();
    vertexIndex.clear();

    QList<Matrix3> placements = meshXForms;
    QList<int> toBuild;
    if (MeshMode == -1) {
        if (CloseGaps)
            computeSnappedXForms(placements);
        for (int a = 0; a < meshes.size(); ++a)
            toBuild.append(a);
    } else {
        // A single mesh keeps its raw position.
        if (MeshMode >= 0 && MeshMode < placements.size())
            placements[MeshMode] = Matrix3();
        toBuild.append(MeshMode);
    }

    for (const int a : std::as_const(toBuild)) {
        if (a < 0 || a >= meshes.size() || a >= placements.size() || !meshes[a])
            continue;
        const ModelShape *mesh = meshes[a];
        const Matrix3 &placement = placements[a];
        const int base = int(vertices.size());
        vertices.reserve(vertices.size() + mesh->vertices.size());
        for (const Point3 &v : std::as_const(mesh->vertices))
            vertices.append(placement.Map(v));
        const Matrix3 linear = meshLinearPart(placement);
        int invalid = 0;
        for (const Face &face : std::as_const(mesh->faces)) {
            if (!mesh->IsValidFace(face)) {
                ++invalid;
                continue;
            }
            const Point3 &p0 = vertices.at(base + face.a);
            const Point3 &p1 = vertices.at(base + face.b);
            const Point3 &p2 = vertices.at(base + face.c);
            const Point3 cross = (p1 - p0).Cross(p2 - p0);
            if (!(cross.LengthSquared() >= MeshDegenerateAreaSquared))
                continue;
            Point3 n = linear.Map(face.normal);
            if (n.LengthSquared() < MeshDegenerateAreaSquared)
                n = cross;
            faces.append(Face(base + face.a, base + face.b, base + face.c, n, face.colour));
            faceOwners.append(a);
        }
        meshWarnInvalidFaces(a, invalid);
    }

    rawBoundsDirty = true;
    depthDirty = true;
    ClearDepthBase();
    MarkTransformChanged();
    MarkContentChanged();
}

void GroupModelShape::SetActiveMesh(int index)
{
    if (index < -1 || index >= meshes.size())
        index = -1;
    if (index == MeshMode)
        return;
    MeshMode = index;
    RebuildComposite();
}

void GroupModelShape::SetCloseGaps(bool on)
{
    if (on == CloseGaps)
        return;
    CloseGaps = on;
    RebuildComposite();
}

void GroupModelShape::computeSnappedXForms(QList<Matrix3> &xforms) const
{
    const qsizetype count = meshes.size();
    if (count < 2 || xforms.size() < count)
        return;
    // Each mesh's extent once, from the transforms passed in, for both passes.
    std::vector<MeshExtent> extents(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        ModelShape *mesh = meshes[i];
        if (!mesh)
            continue;
        Point3 corners[8];
        meshPlacedCorners(mesh, xforms[i], corners);
        MeshExtent &e = extents[size_t(i)];
        e.minX = e.maxX = corners[0].x;
        e.minY = e.maxY = corners[0].y;
        for (const Point3 &c : corners) {
            e.minX = std::min(e.minX, c.x);
            e.maxX = std::max(e.maxX, c.x);
            e.minY = std::min(e.minY, c.y);
            e.maxY = std::max(e.maxY, c.y);
        }
    }
    meshCloseGapsAlong(extents, xforms, true);
    meshCloseGapsAlong(extents, xforms, false);
}

bool GroupModelShape::HasClosableGaps() const
{
    if (meshes.size() < 2)
        return false;
    QList<Matrix3> snapped = meshXForms;
    computeSnappedXForms(snapped);
    const qsizetype count = std::min(snapped.size(), meshXForms.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (std::fabs(snapped[i].tx - meshXForms[i].tx) > MeshGapMoveToleranceMm
            || std::fabs(snapped[i].ty - meshXForms[i].ty) > MeshGapMoveToleranceMm)
            return true;
    }
    return false;
}

void GroupModelShape::GetChildFootprints(QList<Rect2> &out)
{
    out.clear();
    if (meshes.isEmpty())
        return;
    const QList<Matrix3> placements = PlacementXForms();
    const Matrix3 full = FullXForm3d();
    for (qsizetype i = 0; i < meshes.size(); ++i) {
        if (i >= placements.size() || !meshes[i]) {
            out.append(Rect2());
            continue;
        }
        Point3 corners[8];
        meshPlacedCorners(meshes[i], placements[i], corners);
        Rect2 rect;
        for (int c = 0; c < 8; ++c) {
            const Point3 p = full.Map(corners[c]);
            if (c == 0)
                rect = Rect2(Point2(p.x, p.y));
            else
                rect.Include(Point2(p.x, p.y));
        }
        out.append(rect);
    }
}

void GroupModelShape::ExtractMeshes(QList<ModelShape *> &out)
{
    if (meshes.isEmpty())
        return;
    const QList<Matrix3> placements = PlacementXForms();

    // The centre of everything the group shows, about which it is centred.
    Cuboid3 all;
    bool any = false;
    for (qsizetype i = 0; i < meshes.size() && i < placements.size(); ++i) {
        if (!meshes[i])
            continue;
        Point3 corners[8];
        meshPlacedCorners(meshes[i], placements[i], corners);
        for (const Point3 &c : corners) {
            if (!any) {
                all = Cuboid3(c);
                any = true;
            } else {
                all.Include(c);
            }
        }
    }
    const Point3 centre = any ? all.GetCenter() : Point3();

    for (qsizetype i = 0; i < meshes.size() && i < placements.size(); ++i) {
        if (!meshes[i])
            continue;
        auto *model = new ModelShape;
        BakeMeshInto(model, meshes[i], placements[i]);
        if (model->faces.isEmpty()) {
            delete model;
            continue;
        }
        model->SetXForm3d(XForm3d());
        const Point3 offset = model->GetRawBounds()->GetCenter() - centre;
        const Point3 moved = XForm3d().Map(offset);
        const Point2 translation = XForm.Map(Point2(moved.x, moved.y));
        model->SetXForm(
            Matrix2(XForm.m11, XForm.m12, XForm.m21, XForm.m22, translation.x, translation.y));
        model->SetWireframe(AsWireframe);
        ModelShape::SetDepthSettings(model, depthSettings);
        // A per-shape layer belongs to its shape: the new model gets its own.
        model->SetLayer(layer && layer->perShape ? new Layer(*layer) : layer);
        out.append(model);
    }
}

void GroupModelShape::BakeMeshInto(ModelShape *target, const ModelShape *source,
                                   const Matrix3 &xform)
{
    if (!target || !source)
        return;
    const Matrix3 linear = meshLinearPart(xform);
    int invalid = 0;
    for (const Face &face : std::as_const(source->faces)) {
        if (!source->IsValidFace(face)) {
            ++invalid;
            continue;
        }
        target->AddFace(xform.Map(source->vertices[face.a]), xform.Map(source->vertices[face.b]),
                        xform.Map(source->vertices[face.c]), linear.Map(face.normal), face.colour);
    }
    if (invalid > 0)
        qWarning().noquote()
            << QStringLiteral("%1 mesh faces refer to vertices the mesh does not have; they are "
                              "left out.")
                   .arg(invalid);
}

Shape *GroupModelShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new GroupModelShape;
    copy->meshXForms = meshXForms;
    copy->MeshMode = MeshMode;
    copy->CloseGaps = CloseGaps;
    copy->meshes.reserve(meshes.size());
    for (const ModelShape *mesh : meshes)
        copy->meshes.append(mesh ? static_cast<ModelShape *>(mesh->Copy(nullptr)) : nullptr);
    copy->vertices = vertices;
    copy->vertexIndex = vertexIndex;
    copy->faces = faces;
    copy->faceOwners = faceOwners;
    copy->rawBoundsDirty = true;
    CopyPropertiesTo(copy);
    if (callback)
        callback->Callback(copy, this);
    return copy;
}
