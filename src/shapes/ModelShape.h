#pragma once

#include "shapes/MeshFace.h"
#include "shapes/MeshVertexHash.h"
#include "shapes/Shape.h"

#include "core/Cuboid3.h"
#include "core/Matrix3.h"
#include "core/Point3.h"
#include "model3d/ModelDepthSettings.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVector3D>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModelMeshGeometry;
class PathShape;
class QQuick3DObject;

// Progress of a depth render, in percent.
using ModelDepthProgress = std::function<void(int)>;

// A 3D triangle mesh placed on the design (type code 10). The mesh is kept in
// raw units (mm after import) with de-duplicated vertices; the full 3D
// transform centres the raw bounds on the origin and then applies XForm3d.
// On the design the model behaves as a closed rectangle: the footprint of the
// transformed mesh seen from above, grown by one depth sample on every side,
// centred on the shape's origin and placed by the 2D XForm.
//
// The lazy caches are written by their readers: use a model from one thread.
class ModelShape : public Shape {
public:
    ModelShape();
    ~ModelShape() override;

    // --- Shape ---------------------------------------------------------------
    int GetType() const override { return ShapeType::Model; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    bool PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                     bool includeHidden) override;
    bool PathCrosses(const Rect2 &rect, bool includeHidden) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    // A model shows no controls.
    int GetControlsCount() const override { return 2; }
    bool GetControlInfo(int index, ShapeControlInfo &info) const override;
    bool GetControlValue(int index, int &value) const override;
    bool SetControlValue(int index, int value) override;
    bool GetControlValue(int index, float &value) const override;
    bool SetControlValue(int index, float value) override;
    void SetChildrenDirty() override { }
    void SetTabsDirty() override { }
    void SetTabsClean() override { }
    bool AllowsPathPoints() const override { return false; }
    bool IsWeldableShape() override { return false; }
    void MarkShapeDirty() override;
    // True for a composite of several meshes (written as "ModelGroup").
    virtual bool IsModelGroup() const { return false; }

    // --- Mesh building ---------------------------------------------------------
    // The index of p after quantising it to MeshVertexGridMm.
    int AddVertex(const Point3 &p);
    // These return whether a face was added: a degenerate triangle is not.
    bool AddFace(const Point3 &a, const Point3 &b, const Point3 &c);
    // A normal too short to have a direction is replaced by the triangle's own.
    bool AddFace(const Point3 &a, const Point3 &b, const Point3 &c, const Point3 &normal,
                 uint16_t colour);
    // Over existing vertices. An index outside the vertex list refuses the
    // face with a message in errorMessage; two equal indices add nothing.
    bool AddFace(int i, int j, int k, const Point3 &normal, uint16_t colour,
                 QString *errorMessage = nullptr);
    // Appends three edges per face, in face order; returns the list's length.
    int GetEdges(QList<Edge> &edges) const;
    bool HasFaceColors() const;
    // Whether the face's three indices lie in the vertex list. Meshes read
    // from files may hold faces that do not; every reader of vertices skips them.
    bool IsValidFace(const Face &face) const;
    // Per-vertex unit normals pointing outward (the sum of the faces' normals).
    void ComputeVectorNormals();
    // One normal per vertex, computed first when stale.
    const Point3 *GetVectorNormals();

    // --- Transforms, bounds and points ----------------------------------------
    const Matrix3 &XForm3d() const { return m_xform3d; }
    // A matrix within MeshTransformRelativeTolerance of the current one changes nothing.
    void SetXForm3d(const Matrix3 &m);
    // The centring translation followed by XForm3d, recomputed when stale.
    const Matrix3 &FullXForm3d();
    void ComputeFullXForm3d();
    void UpdateFullXForm3d();
    void ComputeCenter();
    void UpdateCenter();
    Cuboid3 *GetRawBounds();
    void ComputeRawBounds();
    void UpdateRawBounds();
    Cuboid3 *Get3dBounds();
    void Compute3dBounds();
    void Update3dBounds();
    // Mapped by the centring translation only.
    QVector3D TPoint(int index);
    QVector3D TPoint(const Point3 &p);
    // Mapped by the full 3D transform.
    QVector3D XPoint(int index);
    QVector3D XPoint(const Point3 &p);
    // The x and y of the fully transformed point: the view from above.
    Point2 Project(int index);
    Point2 Project(const Point3 &p);
    // The rectangle of the face's three projected corners.
    void FaceBounds(const Face &face, Rect2 &rect);
    // Möller-Trumbore on the transformed corners.
    bool RayTriangleIntersection(const Face &face, const Point3 &origin, const Point3 &direction,
                                 Point3 &hit);
    // The z of the face above or below (x, y); depth is written only then.
    bool FaceDepth(const Face &face, float x, float y, float &depth);
    bool FaceDepth(const Face &face, const Point2 &p, float &depth);
    // Whether the transformed normal has a z component of at least 0.
    bool IsBackFace(const Face &face);

    // --- As a shape --------------------------------------------------------------
    void BuildPath();
    // The properties a copy carries, without the mesh and the tabs.
    void CopyPropertiesTo(ModelShape *target) const;
    void SetWireframe(bool on);
    const ModelDepthSettings &DepthSettings() const { return depthSettings; }
    // Equal settings change nothing. A resolution other than the stored depth
    // base's drops the base; the depth image becomes stale.
    void SetDepthSettings(const ModelDepthSettings &settings);
    static void SetDepthSettings(ModelShape *model, const ModelDepthSettings &settings);

    // --- 3D view and depth image -------------------------------------------------
    // A new geometry of the mesh (centred, XForm3d left to the scene), owned by
    // parent's object tree.
    ModelMeshGeometry *BuildGeometry(QQuick3DObject *parent);
    // Renders first when the image is stale.
    QImage &getDepthImage();
    void RenderDepthNow(const ModelDepthProgress &progress);
    void computeDepthRender(const ModelDepthProgress &progress);
    // Installs an image rendered elsewhere; a resolution not above 0 is
    // replaced by DepthDpmm.
    void SetDepthImage(const QImage &image, float samplesPerMm);
    // The depth image tinted with the workspace theme's colour, cached.
    QPixmap &getDevMap();
    // Where getDevMap takes the theme colour from (workspace role 80). Until
    // one is set the colour is invalid and the preview stays grey.
    static void SetPreviewColourSource(std::function<QColor()> source);

    // --- Fields -------------------------------------------------------------------
    Point2 halfSize; // half the footprint, set by ComputeBounds
    QImage depthImage;
    // Made on first use: a pixmap needs the GUI application, and models are
    // also built where there is none (importers, tools, benchmarks).
    std::optional<QPixmap> devMap;
    qint64 devMapKey = 0; // cache key of the depth image devMap was made from
    QRgb devMapColour = 0; // theme colour devMap was made with (0: invalid)
    ModelDepthSettings depthSettings;
    bool depthDirty = true;
    // A depth image stored with the project, with its height ranges and resolution.
    QImage DepthBase;
    float DepthBaseZMin = 0.0f;
    float DepthBaseZMax = 0.0f;
    float DepthBaseVisZMin = 0.0f;
    float DepthBaseVisZMax = 0.0f;
    float DepthBaseDpmm = 0.0f;
    Cuboid3 rawBounds;
    bool rawBoundsDirty = true;
    Point3 center;
    bool centerDirty = true;
    bool AsWireframe = false;
    float Ppmm = 4.0f; // samples per millimetre of depthImage
    // The mesh, shared between copies until one of them changes it.
    QList<Point3> vertices;
    QHash<Point3, int> vertexIndex;
    QList<Face> faces;
    std::vector<Point3> vertexNormals;
    Matrix3 centerXForm;
    Matrix3 fullXForm3d;
    bool fullXFormDirty = true;
    Cuboid3 bounds3d;
    bool bounds3dDirty = true;
    bool normalsDirty = true;

protected:
    // Drops the stored depth base and its five values.
    void ClearDepthBase();
    // The corners of a face mapped by the full 3D transform; false for a
    // face whose indices lie outside the vertex list.
    bool MappedCorners(const Face &face, Point3 out[3]);

private:
    void RenderDepth(const ModelDepthProgress &progress);

    Matrix3 m_xform3d; // "XForm3d" in project files
    // The footprint outline in world coordinates: its XForm follows the
    // model's world transform, since it belongs to no group.
    std::unique_ptr<PathShape> cachedPath;
};

// Vertices are quantised to this grid (mm) before de-duplication.
inline constexpr float MeshVertexGridMm = 1e-6f;
// A triangle whose doubled area squared is below this is degenerate (mm⁴);
// a normal whose squared length is below it has no direction.
inline constexpr float MeshDegenerateAreaSquared = 1e-12f;
// Ray-triangle test: a smaller |determinant| is a parallel ray, a smaller
// distance along the ray a miss (mm², mm).
inline constexpr float MeshRayParallelDeterminant = 1e-7f;
inline constexpr float MeshRayMinDistanceMm = 1e-7f;
// FaceDepth casts its ray down from this height (mm).
inline constexpr float MeshFaceDepthRayStartZMm = 10000.0f;
