// The two other views of a model shape: its triangles handed to the Qt
// Quick 3D scene, and its depth image (height map seen from above) with the
// tinted preview the design canvas draws.

#include "ModelShape.h"

#include "shapes/ModelMeshGeometry.h"

#include "model3d/RenderModelDepth.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Faces without a colour of their own are drawn in this grey.
constexpr int MeshDefaultGreyRed = 180;
constexpr int MeshDefaultGreyGreen = 180;
constexpr int MeshDefaultGreyBlue = 185;

constexpr int MeshPlainStrideBytes = 24; // position, normal
constexpr int MeshColouredStrideBytes = 36; // position, normal, colour
constexpr int MeshNormalOffsetBytes = 12;
constexpr int MeshColourOffsetBytes = 24;

std::function<QColor()> &modelPreviewColourSource()
{
    static std::function<QColor()> source;
    return source;
}

QColor modelPreviewColour()
{
    const std::function<QColor()> &source = modelPreviewColourSource();
    return source ? source() : QColor();
}

} // namespace

void ModelShape::SetPreviewColourSource(std::function<QColor()> source)
{
    modelPreviewColourSource() = std::move(source);
}

ModelMeshGeometry *ModelShape::BuildGeometry(QQuick3DObject *parent)
{
    UpdateCenter();
    ComputeVectorNormals();

    const bool coloured = HasFaceColors();
    const int stride = coloured ? MeshColouredStrideBytes : MeshPlainStrideBytes;
    const int floatsPerVertex = stride / int(sizeof(float));

    qsizetype validFaces = 0;
    for (const Face &face : std::as_const(faces))
        validFaces += IsValidFace(face) ? 1 : 0;

    QByteArray data;
    if (validFaces > 0) {
        // The scene reads four colour components; the last vertex's fourth one
        // lies past its 36 bytes, so the buffer carries one more float (1.0).
        const qsizetype padding = coloured ? qsizetype(sizeof(float)) : 0;
        data.resize(validFaces * 3 * stride + padding);
        if (padding) {
            const float one = 1.0f;
            std::memcpy(data.data() + data.size() - padding, &one, sizeof one);
        }
    }
    float *out = reinterpret_cast<float *>(data.data());

    constexpr float inf = std::numeric_limits<float>::infinity();
    QVector3D minimum(inf, inf, inf);
    QVector3D maximum(-inf, -inf, -inf);
    const float grey[3] = { MeshDefaultGreyRed / 255.0f, MeshDefaultGreyGreen / 255.0f,
                            MeshDefaultGreyBlue / 255.0f };

    for (const Face &face : std::as_const(faces)) {
        if (!IsValidFace(face))
            continue;
        float rgb[3] = { grey[0], grey[1], grey[2] };
        if (face.HasColour()) {
            int red = 0;
            int green = 0;
            int blue = 0;
            face.GetColourComponents(red, green, blue);
            rgb[0] = red / 255.0f;
            rgb[1] = green / 255.0f;
            rgb[2] = blue / 255.0f;
        }
        for (const int index : { face.a, face.b, face.c }) {
            const Point3 p = centerXForm.Map(vertices.at(index));
            out[0] = p.x;
            out[1] = p.y;
            out[2] = p.z;
            out[3] = face.normal.x;
            out[4] = face.normal.y;
            out[5] = face.normal.z;
            if (coloured) {
                out[6] = rgb[0];
                out[7] = rgb[1];
                out[8] = rgb[2];
            }
            out += floatsPerVertex;
            const QVector3D q(p.x, p.y, p.z);
            minimum = QVector3D(std::min(minimum.x(), q.x()), std::min(minimum.y(), q.y()),
                                std::min(minimum.z(), q.z()));
            maximum = QVector3D(std::max(maximum.x(), q.x()), std::max(maximum.y(), q.y()),
                                std::max(maximum.z(), q.z()));
        }
    }
    if (validFaces == 0) {
        minimum = QVector3D();
        maximum = QVector3D();
    }

    auto *geometry = new ModelMeshGeometry(parent);
    geometry->clear();
    geometry->setVertexData(data);
    geometry->setStride(stride);
    geometry->addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0,
                           QQuick3DGeometry::Attribute::F32Type);
    geometry->addAttribute(QQuick3DGeometry::Attribute::NormalSemantic, MeshNormalOffsetBytes,
                           QQuick3DGeometry::Attribute::F32Type);
    if (coloured)
        geometry->addAttribute(QQuick3DGeometry::Attribute::ColorSemantic, MeshColourOffsetBytes,
                               QQuick3DGeometry::Attribute::F32Type);
    geometry->setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    geometry->setBounds(minimum, maximum);
    return geometry;
}

// --- Depth image --------------------------------------------------------------------

void ModelShape::RenderDepth(const ModelDepthProgress &progress)
{
    float samplesPerMm = 0.0f;
    depthImage = RenderModelDepth(this, depthSettings, samplesPerMm, progress);
    Ppmm = samplesPerMm > 0.0f ? samplesPerMm : depthSettings.DepthDpmm;
    depthDirty = false;
}

QImage &ModelShape::getDepthImage()
{
    if (depthDirty)
        RenderDepth(ModelDepthProgress());
    return depthImage;
}

void ModelShape::RenderDepthNow(const ModelDepthProgress &progress)
{
    if (depthDirty)
        RenderDepth(progress);
}

void ModelShape::computeDepthRender(const ModelDepthProgress &progress) { RenderDepth(progress); }

void ModelShape::SetDepthImage(const QImage &image, float samplesPerMm)
{
    depthImage = image;
    Ppmm = samplesPerMm > 0.0f ? samplesPerMm : depthSettings.DepthDpmm;
    if (Ppmm > 0.0f && !depthImage.isNull()) {
        const int dotsPerMetre = int(std::lround(double(Ppmm) * 1000.0));
        depthImage.setDotsPerMeterX(dotsPerMetre);
        depthImage.setDotsPerMeterY(dotsPerMetre);
    }
    depthDirty = false;
}

QPixmap &ModelShape::getDevMap()
{
    const QImage &depth = getDepthImage();
    const QColor theme = modelPreviewColour();
    const QRgb themeRgb = theme.isValid() ? theme.rgb() : 0;
    if (devMap && !devMap->isNull() && devMapKey == depth.cacheKey() && devMapColour == themeRgb)
        return *devMap;

    QImage tinted = depth.convertToFormat(QImage::Format_ARGB32);
    if (theme.isValid() && theme.hslHue() >= 0 && !tinted.isNull()) {
        const float hue = theme.hslHueF();
        const float saturation = theme.hslSaturationF();
        QRgb table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = QColor::fromHslF(hue, saturation, i / 255.0f, 1.0f).rgb();
        for (int y = 0; y < tinted.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(tinted.scanLine(y));
            for (int x = 0; x < tinted.width(); ++x) {
                const QRgb p = line[x];
                const int level = (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
                line[x] = (table[level] & 0x00FFFFFFu) | (p & 0xFF000000u);
            }
        }
    }
    devMap = QPixmap::fromImage(tinted);
    devMapKey = depth.cacheKey();
    devMapColour = themeRgb;
    return *devMap;
}
