#include "MeshFace.h"

Point3 MeshUnitNormal(const Point3 &n)
{
    const float length = n.Length();
    return length > 0.0f ? n / length : n;
}

Face::Face(int32_t first, int32_t second, int32_t third, const Point3 &faceNormal,
           uint16_t faceColour)
    : a(first)
    , b(second)
    , c(third)
    , normal(MeshUnitNormal(faceNormal))
    , colour(faceColour)
{
}

int Face::GetEdges(QList<Edge> &edges) const
{
    edges.append(Edge(c, a));
    edges.append(Edge(a, b));
    edges.append(Edge(b, c));
    return 3;
}

void Face::GetColourComponents(int &red, int &green, int &blue) const
{
    red = (colour & 0x1F) * 255 / 31;
    green = ((colour >> 5) & 0x1F) * 255 / 31;
    blue = ((colour >> 10) & 0x1F) * 255 / 31;
}

QColor Face::GetColor() const
{
    if (!HasColour())
        return QColor();
    int red = 0;
    int green = 0;
    int blue = 0;
    GetColourComponents(red, green, blue);
    return QColor(red, green, blue);
}
