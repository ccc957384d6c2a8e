#pragma once

// A world for DXF tests: preferences, the 32 palette layers in distinct
// colours, an open project; DXF text built pair by pair; shapes sampled as
// world points for geometric comparisons.

#include "../../document/ProjectTestKit.h"

#include "core/BezierGeometry.h"
#include "document/ShapeIterator.h"
#include "io/DXFTranslator.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cmath>
#include <memory>

namespace DxfKit {

// Group-code pairs written as a DXF file does: code line, value line.
class DxfText {
public:
    DxfText &operator()(int code, const QString &value)
    {
        m_text += QByteArray::number(code) + '\n' + value.toUtf8() + '\n';
        return *this;
    }
    DxfText &operator()(int code, double value)
    {
        return (*this)(code, QString::number(value, 'g', 17));
    }
    DxfText &operator()(int code, int value) { return (*this)(code, QString::number(value)); }
    DxfText &operator()(int code, const char *value)
    {
        return (*this)(code, QString::fromUtf8(value));
    }
    DxfText &Section(const char *name) { return (*this)(0, "SECTION")(2, name); }
    DxfText &End() { return (*this)(0, "ENDSEC"); }
    QByteArray Bytes() const { return m_text; }
    // A file of this ENTITIES body and nothing else.
    QByteArray Entities() const
    {
        DxfText file;
        file.Section("ENTITIES");
        return file.m_text + m_text + "0\nENDSEC\n0\nEOF\n";
    }

private:
    QByteArray m_text;
};

class DxfFixture : public ProjectTestKit::ProjectFixture {
public:
    void SetUp() override
    {
        ProjectTestKit::ProjectFixture::SetUp();
        static const QRgb palette[Layer::Count] = {
            0x000000, 0x0000FF, 0xFF0000, 0x00E000, 0xD0D000, 0xFF8000, 0x00E0E0, 0xFF00FF,
            0xB4B4B4, 0x0000A0, 0xA00000, 0x00A000, 0xA0A000, 0xC08000, 0x00A0FF, 0xA000A0,
            0x808080, 0x7D87B9, 0xBB7784, 0x4A6FE3, 0xD33F6A, 0x8CD78C, 0xF0B98D, 0xF6C4E1,
            0xFA9ED4, 0x500A78, 0xB45A00, 0x004754, 0x86FA88, 0xFFDB66, 0xF36926, 0x0C96D9,
        };
        for (int i = 0; i < Layer::Count; ++i)
            layer(i)->color = QColor::fromRgb(palette[i]);
        prefs().DXFAutoClose = 0.0f; // joining is tested on its own
    }

    std::unique_ptr<GroupShape> import(const QByteArray &dxf)
    {
        DXFTranslator translator;
        return std::unique_ptr<GroupShape>(translator.Import(dxf));
    }

    static QList<Shape *> leaves(GroupShape *group)
    {
        return group ? ShapeIterator::GetUngroupedShapes(group) : QList<Shape *>();
    }

    int layerIndexOf(const Shape *shape)
    {
        for (int i = 0; i < Layer::Count; ++i)
            if (shape->GetLayer() == layer(i))
                return i;
        return -1;
    }
};

// The world outline of a shape as points, curves flattened to 1e-4 mm.
inline QList<Point2> WorldPoints(Shape *shape)
{
    QList<Point2> points;
    PathShape *path = shape->GetPath();
    if (!path)
        return points;
    // A generated outline's vertices are in its shape's coordinates.
    const Matrix2 world = GetShapeWorldTransform(shape);
    for (const PRIM &prim : std::as_const(path->prims)) {
        const VERT &a = path->verts[prim.p0];
        const VERT &b = path->verts[prim.p1];
        if (prim.T == PRIM_BEZIER) {
            QList<Point2> flat;
            SubdivideBezier(world.Map(a.Pos()), world.Map(a.Out()), world.Map(b.In()),
                            world.Map(b.Pos()), 1e-4f, flat);
            points += flat;
        } else {
            points << world.Map(a.Pos()) << world.Map(b.Pos());
        }
    }
    return points;
}

// Segments of a world outline, for distance queries.
struct Segments {
    QList<Point2> a;
    QList<Point2> b;
};

inline Segments WorldSegments(Shape *shape)
{
    Segments segments;
    PathShape *path = shape->GetPath();
    if (!path)
        return segments;
    // A generated outline's vertices are in its shape's coordinates.
    const Matrix2 world = GetShapeWorldTransform(shape);
    for (const PRIM &prim : std::as_const(path->prims)) {
        const VERT &a = path->verts[prim.p0];
        const VERT &b = path->verts[prim.p1];
        QList<Point2> flat;
        if (prim.T == PRIM_BEZIER)
            SubdivideBezier(world.Map(a.Pos()), world.Map(a.Out()), world.Map(b.In()),
                            world.Map(b.Pos()), 1e-5f, flat);
        else
            flat << world.Map(a.Pos()) << world.Map(b.Pos());
        for (qsizetype i = 1; i < flat.size(); ++i) {
            segments.a.append(flat[i - 1]);
            segments.b.append(flat[i]);
        }
    }
    return segments;
}

inline double DistanceToSegments(const Point2 &p, const Segments &segments)
{
    double best = 1e300;
    for (qsizetype i = 0; i < segments.a.size(); ++i) {
        const double ax = segments.a[i].x, ay = segments.a[i].y;
        const double dx = segments.b[i].x - ax, dy = segments.b[i].y - ay;
        const double l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / l2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = ax + t * dx - p.x, ey = ay + t * dy - p.y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

} // namespace DxfKit
