#include "ModelShape.h"

#include "core/Check.h"

#include "shapes/PathShape.h"

#include "core/LaserEvent.h"
#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

float meshQuantise(float v) { return std::round(v / MeshVertexGridMm) * MeshVertexGridMm; }

// Written so that a NaN corner also counts as degenerate.
bool meshIsDegenerate(const Point3 &cross)
{
    return !(cross.LengthSquared() >= MeshDegenerateAreaSquared);
}

Point3 meshLinearMap(const Matrix3 &m, const Point3 &v)
{
    return Point3(v.x * m.m00 + v.y * m.m10 + v.z * m.m20, v.x * m.m01 + v.y * m.m11 + v.z * m.m21,
                  v.x * m.m02 + v.y * m.m12 + v.z * m.m22);
}

bool meshNearlyEqual(float current, float proposed)
{
    return std::fabs(proposed - current)
        <= (std::fabs(current) + 1.0f) * MeshTransformRelativeTolerance;
}

} // namespace

ModelShape::ModelShape() = default;

ModelShape::~ModelShape()
{
    // The outline shares the model's layer; a per-shape layer is the model's
    // to delete, not the outline's.
    if (cachedPath)
        cachedPath->layer = nullptr;
}

// --- Mesh building ----------------------------------------------------------------

int ModelShape::AddVertex(const Point3 &p)
{
    const Point3 q(meshQuantise(p.x), meshQuantise(p.y), meshQuantise(p.z));
    const auto found = vertexIndex.constFind(q);
    if (found != vertexIndex.constEnd())
        return found.value();
    const int index = int(vertices.size());
    vertices.append(q);
    vertexIndex.insert(q, index);
    normalsDirty = true;
    return index;
}

bool ModelShape::AddFace(const Point3 &a, const Point3 &b, const Point3 &c)
{
    return AddFace(a, b, c, Point3(), 0);
}

bool ModelShape::AddFace(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &normal,
                         uint16_t colour)
{
    const Point3 cross = (b - a).Cross(c - a);
    if (meshIsDegenerate(cross))
        return false;
    const Point3 n = normal.LengthSquared() < MeshDegenerateAreaSquared ? cross : normal;
    const int i = AddVertex(a);
    const int j = AddVertex(b);
    const int k = AddVertex(c);
    faces.append(Face(i, j, k, n, colour));
    normalsDirty = true;
    return true;
}

bool ModelShape::AddFace(int i, int j, int k, const Point3 &normal, uint16_t colour,
                         QString *errorMessage)
{
    if (i == j || j == k || i == k)
        return false;
    const int count = int(vertices.size());
    for (const int index : { i, j, k }) {
        if (index < 0 || index >= count) {
            const QString message = QStringLiteral("The mesh face (%1, %2, %3) refers to vertex "
                                                   "%4, but the mesh has %5 vertices.")
                                        .arg(i)
                                        .arg(j)
                                        .arg(k)
                                        .arg(index)
                                        .arg(count);
            if (errorMessage)
                *errorMessage = message;
            qWarning().noquote() << message;
            return false;
        }
    }
    faces.append(Face(i, j, k, normal, colour));
    normalsDirty = true;
    return true;
}

int ModelShape::GetEdges(QList<Edge> &edges) const
{
    edges.reserve(edges.size() + 3 * faces.size());
    for (const Face &face : faces)
        face.GetEdges(edges);
    return int(edges.size());
}

bool ModelShape::HasFaceColors() const
{
    return std::any_of(faces.cbegin(), faces.cend(),
                       [](const Face &face) { return face.HasColour(); });
}

bool ModelShape::IsValidFace(const Face &face) const
{
    const auto count = uint32_t(vertices.size());
    return uint32_t(face.a) < count && uint32_t(face.b) < count && uint32_t(face.c) < count;
}

void ModelShape::ComputeVectorNormals()
{
    if (!normalsDirty)
        return;
    std::vector<Point3> normals(size_t(vertices.size()));
    for (const Face &face : std::as_const(faces)) {
        if (!IsValidFace(face))
            continue;
        normals[size_t(face.a)] += face.normal;
        normals[size_t(face.b)] += face.normal;
        normals[size_t(face.c)] += face.normal;
    }
    // A vertex no face uses keeps a zero normal.
    for (Point3 &n : normals)
        n = MeshUnitNormal(n);
    vertexNormals = std::move(normals);
    normalsDirty = false;
}

const Point3 *ModelShape::GetVectorNormals()
{
    ComputeVectorNormals();
    return vertexNormals.data();
}

// --- Transforms and bounds ------------------------------------------------------------

void ModelShape::SetXForm3d(const Matrix3 &m)
{
    const Matrix3 &c = m_xform3d;
    if (meshNearlyEqual(c.m00, m.m00) && meshNearlyEqual(c.m01, m.m01)
        && meshNearlyEqual(c.m02, m.m02) && meshNearlyEqual(c.m10, m.m10)
        && meshNearlyEqual(c.m11, m.m11) && meshNearlyEqual(c.m12, m.m12)
        && meshNearlyEqual(c.m20, m.m20) && meshNearlyEqual(c.m21, m.m21)
        && meshNearlyEqual(c.m22, m.m22) && meshNearlyEqual(c.tx, m.tx)
        && meshNearlyEqual(c.ty, m.ty) && meshNearlyEqual(c.tz, m.tz))
        return;
    m_xform3d = m;
    SetFlags(ShapeFlag::pathDirty);
    depthDirty = true;
    ClearDepthBase();
    bounds3dDirty = true;
    fullXFormDirty = true;
    MarkTransformChanged();
}

const Matrix3 &ModelShape::FullXForm3d()
{
    UpdateFullXForm3d();
    return fullXForm3d;
}

void ModelShape::ComputeFullXForm3d()
{
    if (centerDirty)
        UpdateCenter();
    fullXForm3d = centerXForm * m_xform3d;
    fullXFormDirty = false;
}

void ModelShape::UpdateFullXForm3d()
{
    if (fullXFormDirty || centerDirty)
        ComputeFullXForm3d();
}

void ModelShape::ComputeCenter()
{
    UpdateRawBounds();
    center = Point3(rawBounds.x + 0.5f * rawBounds.w, rawBounds.y + 0.5f * rawBounds.h,
                    rawBounds.z + 0.5f * rawBounds.d);
    centerXForm = Matrix3(-center);
}

void ModelShape::UpdateCenter()
{
    if (!centerDirty)
        return;
    ComputeCenter();
    centerDirty = false;
}

Cuboid3 *ModelShape::GetRawBounds()
{
    UpdateRawBounds();
    return &rawBounds;
}

void ModelShape::ComputeRawBounds()
{
    if (vertices.isEmpty()) {
        rawBounds = Cuboid3();
        return;
    }
    rawBounds = Cuboid3(vertices.constFirst());
    for (const Point3 &v : std::as_const(vertices))
        rawBounds.Include(v);
}

void ModelShape::UpdateRawBounds()
{
    if (!rawBoundsDirty)
        return;
    ComputeRawBounds();
    rawBoundsDirty = false;
}

Cuboid3 *ModelShape::Get3dBounds()
{
    Update3dBounds();
    return &bounds3d;
}

void ModelShape::Compute3dBounds()
{
    UpdateFullXForm3d();
    if (vertices.isEmpty()) {
        bounds3d = Cuboid3();
        return;
    }
    bounds3d = Cuboid3(fullXForm3d.Map(vertices.constFirst()));
    for (const Point3 &v : std::as_const(vertices))
        bounds3d.Include(fullXForm3d.Map(v));
}

void ModelShape::Update3dBounds()
{
    if (!bounds3dDirty && !fullXFormDirty && !centerDirty)
        return;
    Compute3dBounds();
    bounds3dDirty = false;
}

QVector3D ModelShape::TPoint(int index)
{
    CORE_CHECK(!(index < 0 || index >= vertices.size()),
               qWarning("ModelShape::TPoint: vertex %d outside the mesh", index);
               return QVector3D());
    return TPoint(vertices.at(index));
}

QVector3D ModelShape::TPoint(const Point3 &p)
{
    UpdateCenter();
    return centerXForm.Map(p).ToQVector3D();
}

QVector3D ModelShape::XPoint(int index)
{
    CORE_CHECK(!(index < 0 || index >= vertices.size()),
               qWarning("ModelShape::XPoint: vertex %d outside the mesh", index);
               return QVector3D());
    return XPoint(vertices.at(index));
}

QVector3D ModelShape::XPoint(const Point3 &p) { return FullXForm3d().Map(p).ToQVector3D(); }

Point2 ModelShape::Project(int index)
{
    const QVector3D v = XPoint(index);
    return Point2(v.x(), v.y());
}

Point2 ModelShape::Project(const Point3 &p)
{
    const Point3 v = FullXForm3d().Map(p);
    return Point2(v.x, v.y);
}

bool ModelShape::MappedCorners(const Face &face, Point3 out[3])
{
    if (!IsValidFace(face))
        return false;
    const Matrix3 &m = FullXForm3d();
    out[0] = m.Map(vertices.at(face.a));
    out[1] = m.Map(vertices.at(face.b));
    out[2] = m.Map(vertices.at(face.c));
    return true;
}

void ModelShape::FaceBounds(const Face &face, Rect2 &rect)
{
    Point3 p[3];
    if (!MappedCorners(face, p)) {
        rect = Rect2();
        return;
    }
    rect = Rect2(Point2(p[0].x, p[0].y));
    rect.Include(Point2(p[1].x, p[1].y));
    rect.Include(Point2(p[2].x, p[2].y));
}

bool ModelShape::RayTriangleIntersection(const Face &face, const Point3 &origin,
                                         const Point3 &direction, Point3 &hit)
{
    Point3 p[3];
    if (!MappedCorners(face, p))
        return false;
    // Double precision: a ray from far above loses millimetres in floats.
    const auto cross = [](const double *u, const double *v, double *out) {
        out[0] = u[1] * v[2] - u[2] * v[1];
        out[1] = u[2] * v[0] - u[0] * v[2];
        out[2] = u[0] * v[1] - u[1] * v[0];
    };
    const auto dot
        = [](const double *u, const double *v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; };
    const double e1[3]
        = { double(p[1].x) - p[0].x, double(p[1].y) - p[0].y, double(p[1].z) - p[0].z };
    const double e2[3]
        = { double(p[2].x) - p[0].x, double(p[2].y) - p[0].y, double(p[2].z) - p[0].z };
    const double dir[3] = { direction.x, direction.y, direction.z };
    double pv[3];
    cross(dir, e2, pv);
    const double det = dot(e1, pv);
    if (std::fabs(det) < MeshRayParallelDeterminant)
        return false;
    const double s[3]
        = { double(origin.x) - p[0].x, double(origin.y) - p[0].y, double(origin.z) - p[0].z };
    const double u = dot(s, pv) / det;
    if (u < 0.0 || u > 1.0)
        return false;
    double q[3];
    cross(s, e1, q);
    const double v = dot(dir, q) / det;
    if (v < 0.0 || u + v > 1.0)
        return false;
    const double t = dot(e2, q) / det;
    if (t < MeshRayMinDistanceMm)
        return false;
    hit = Point3(float(origin.x + t * dir[0]), float(origin.y + t * dir[1]),
                 float(origin.z + t * dir[2]));
    return true;
}

bool ModelShape::FaceDepth(const Face &face, float x, float y, float &depth)
{
    Point3 hit;
    if (!RayTriangleIntersection(face, Point3(x, y, MeshFaceDepthRayStartZMm), Point3(0, 0, -1),
                                 hit))
        return false;
    depth = hit.z;
    return true;
}

bool ModelShape::FaceDepth(const Face &face, const Point2 &p, float &depth)
{
    return FaceDepth(face, p.x, p.y, depth);
}

bool ModelShape::IsBackFace(const Face &face)
{
    return meshLinearMap(FullXForm3d(), face.normal).z >= 0.0f;
}

// --- As a shape ---------------------------------------------------------------------------

void ModelShape::ComputeBounds()
{
    Update3dBounds();
    const float border = ModelDepthBorderMM(depthSettings);
    halfSize = Point2(0.5f * bounds3d.w + border, 0.5f * bounds3d.h + border);
    const Matrix2 world = GetShapeWorldTransform(this);
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    bounds = Rect2(world.Map(Point2(-hx, -hy)), world.Map(Point2(hx, hy)));
    bounds.Include(world.Map(Point2(-hx, hy)));
    bounds.Include(world.Map(Point2(hx, -hy)));
    controlBounds = bounds;
}

void ModelShape::BuildPath()
{
    UpdateBounds(); // halfSize
    if (!cachedPath)
        cachedPath = std::make_unique<PathShape>();
    PathShape &path = *cachedPath;
    path.verts.clear();
    path.prims.clear();
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    path.verts.append(VERT(hx, -hy));
    path.verts.append(VERT(-hx, -hy));
    path.verts.append(VERT(-hx, hy));
    path.verts.append(VERT(hx, hy));
    for (int i = 0; i < 4; ++i)
        path.prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    path.CutOrder = CutOrder;
    path.PowerScale = PowerScale;
    path.SetFlags(ShapeFlag::ContentChangedMask | ShapeFlag::ChangedMask);
}

PathShape *ModelShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    // The outline is in the model's shape coordinates; as it is in no group,
    // its own transform carries the model's world transform.
    const Matrix2 world = GetShapeWorldTransform(this);
    if (cachedPath->XForm != world) {
        cachedPath->XForm = world;
        cachedPath->SetFlags(ShapeFlag::ChangedMask);
    }
    cachedPath->layer = layer;
    return cachedPath.get();
}

void ModelShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                              bool includeDisabled, bool force)
{
    const CutSetting *cut = GetCut();
    if (!cut || (!includeDisabled && !cut->doOutput) || (!force && !cut->toolOutput))
        return;
    UpdateBounds();
    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    const Point2 first = m.Map(Point2(-hx, -hy));
    if (!initialised) {
        rect = Rect2(first);
        initialised = true;
    } else {
        rect.Include(first);
    }
    rect.Include(m.Map(Point2(hx, -hy)));
    rect.Include(m.Map(Point2(-hx, hy)));
    rect.Include(m.Map(Point2(hx, hy)));
}

bool ModelShape::PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                             bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    PathShape *outline = GetPath();
    const Matrix2 &world = outline->XForm;
    // A footprint without extent would count every point as inside.
    if (halfSize.x > 0.0f || halfSize.y > 0.0f) {
        int notAbove = 0;
        int notBelow = 0;
        for (const PRIM &prim : std::as_const(outline->prims)) {
            const Point2 p0 = world.Map(outline->verts[prim.p0].Pos());
            const Point2 p1 = world.Map(outline->verts[prim.p1].Pos());
            const float side = (point.y - p0.y) * (p1.x - p0.x) - (point.x - p0.x) * (p1.y - p0.y);
            if (side <= 0.0f)
                ++notAbove;
            if (side >= 0.0f)
                ++notBelow;
        }
        if (notAbove == 4 || notBelow == 4) {
            if (hit)
                *hit = this;
            return true;
        }
    }
    // Near an edge: the outline answers, but the hit is the model, never its
    // private outline.
    const Shape *edgeHit = nullptr;
    if (!outline->PathCrosses(point, tolerance, &edgeHit, includeHidden))
        return false;
    if (hit)
        *hit = this;
    return true;
}

bool ModelShape::PathCrosses(const Rect2 &rect, bool includeHidden)
{
    return GetPath()->PathCrosses(rect, includeHidden);
}

void ModelShape::GetSnapsNear(const Point2 &, float, QList<UISnap> &, int) { }

bool ModelShape::GetControlInfo(int, ShapeControlInfo &) const { return false; }

bool ModelShape::GetControlValue(int, int &) const { return false; }

bool ModelShape::SetControlValue(int, int) { return false; }

bool ModelShape::GetControlValue(int, float &) const { return false; }

bool ModelShape::SetControlValue(int, float) { return false; }

void ModelShape::MarkShapeDirty()
{
    bounds3dDirty = true;
    normalsDirty = true;
    fullXFormDirty = true;
    centerDirty = true;
    Shape::MarkShapeDirty();
}

Shape *ModelShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new ModelShape;
    copy->vertices = vertices;
    copy->vertexIndex = vertexIndex;
    copy->faces = faces;
    copy->SetTabs(tabs, HasFlag(ShapeFlag::customTabs));
    CopyPropertiesTo(copy);
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void ModelShape::CopyPropertiesTo(ModelShape *target) const
{
    target->BaseCopy(this);
    target->m_xform3d = m_xform3d;
    target->halfSize = halfSize;
    target->depthSettings = depthSettings;
    target->depthImage = depthImage;
    target->devMap = devMap;
    target->devMapKey = devMapKey;
    target->devMapColour = devMapColour;
    target->Ppmm = Ppmm;
    target->depthDirty = depthDirty;
    target->DepthBase = DepthBase;
    target->DepthBaseZMin = DepthBaseZMin;
    target->DepthBaseZMax = DepthBaseZMax;
    target->DepthBaseVisZMin = DepthBaseVisZMin;
    target->DepthBaseVisZMax = DepthBaseVisZMax;
    target->DepthBaseDpmm = DepthBaseDpmm;
    target->flatParent = flatParent;
    target->ClearFlags(ShapeFlag::selected);
}

void ModelShape::SetWireframe(bool on)
{
    AsWireframe = on;
    SendLaserEvent(LE_LAYERS_CHANGED);
    SetFlags(ShapeFlag::pathDirty);
}

void ModelShape::ClearDepthBase()
{
    DepthBase = QImage();
    DepthBaseZMin = 0.0f;
    DepthBaseZMax = 0.0f;
    DepthBaseVisZMin = 0.0f;
    DepthBaseVisZMax = 0.0f;
    DepthBaseDpmm = 0.0f;
}

void ModelShape::SetDepthSettings(const ModelDepthSettings &settings)
{
    if (settings == depthSettings)
        return;
    const float reference = DepthBase.isNull() ? depthSettings.DepthDpmm : DepthBaseDpmm;
    const bool resolutionChanged = settings.DepthDpmm != depthSettings.DepthDpmm;
    if (settings.DepthDpmm != reference)
        ClearDepthBase();
    depthSettings = settings;
    depthDirty = true;
    // The footprint's border is one depth sample wide.
    if (resolutionChanged) {
        MarkTransformChanged();
        MarkContentChanged();
    }
}

void ModelShape::SetDepthSettings(ModelShape *model, const ModelDepthSettings &settings)
{
    if (model)
        model->SetDepthSettings(settings);
}
