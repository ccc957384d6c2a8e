#include "nesting/collision/geometry/primitives/Rect.h"

#include "nesting/collision/geometry/primitives/Edge.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"

namespace quorrin::geometry::primitives {

std::string invalid_rect_message(float x_min, float y_min, float x_max, float y_max)
{
    return "invalid rectangle, x_min: " + util::float_text(x_min)
        + ", x_max: " + util::float_text(x_max) + ", y_min: " + util::float_text(y_min)
        + ", y_max: " + util::float_text(y_max);
}

util::Result<Rect> Rect::try_new(float x_min, float y_min, float x_max, float y_max)
{
    if (!(x_max > x_min && y_max > y_min))
        return util::Error(invalid_rect_message(x_min, y_min, x_max, y_max));
    return Rect { x_min, y_min, x_max, y_max };
}

util::Result<Rect> Rect::from_diagonal_corners(Point p, Point q)
{
    return try_new(min_ignoring_nan(p.x, q.x), min_ignoring_nan(p.y, q.y),
                   max_ignoring_nan(p.x, q.x), max_ignoring_nan(p.y, q.y));
}

Rect Rect::checked(float x_min, float y_min, float x_max, float y_max)
{
    auto rect = try_new(x_min, y_min, x_max, y_max);
    if (!rect)
        util::fatal(rect.error().text());
    return rect.value();
}

Rect &Rect::scale(float factor)
{
    const float dx = (factor - 1.0f) * width() * 0.5f;
    const float dy = (factor - 1.0f) * height() * 0.5f;
    x_min -= dx;
    y_min -= dy;
    x_max += dx;
    y_max += dy;
    if (!(x_min < x_max && y_min < y_max))
        util::fatal("scaling should not lead to invalid rectangle");
    return *this;
}

Rect Rect::bounding_square() const
{
    Rect square = *this;
    const float w = width();
    const float h = height();
    if (w > h) {
        square.y_min -= (w - h) * 0.5f;
        square.y_max += (w - h) * 0.5f;
    } else if (h > w) {
        square.x_min -= (h - w) * 0.5f;
        square.x_max += (h - w) * 0.5f;
    }
    return square;
}

std::array<Rect, 4> Rect::quadrants() const
{
    const float midX = (x_min + x_max) * 0.5f;
    const float midY = (y_min + y_max) * 0.5f;
    auto make = [](Point p, Point q) {
        auto rect = from_diagonal_corners(p, q);
        if (!rect)
            util::fatal(rect.error().text());
        return rect.value();
    };
    return { make({ midX, midY }, { x_max, y_max }), make({ x_min, midY }, { midX, y_max }),
             make({ x_min, y_min }, { midX, midY }), make({ midX, y_min }, { x_max, midY }) };
}

bool Rect::collides_with(const Edge &edge) const
{
    const float ex0 = edge.x_min(), ex1 = edge.x_max(), ey0 = edge.y_min(), ey1 = edge.y_max();
    if (!(min_ignoring_nan(x_max, ex1) >= max_ignoring_nan(x_min, ex0)
          && min_ignoring_nan(y_max, ey1) >= max_ignoring_nan(y_min, ey0)))
        return false;
    if (collides_with(edge.start) || collides_with(edge.end))
        return true;
    const float dx = edge.end.x - edge.start.x;
    const float dy = edge.end.y - edge.start.y;
    const Point corners[4]
        = { { x_max, y_max }, { x_min, y_max }, { x_max, y_min }, { x_min, y_min } };
    bool allNegative = true;
    bool allPositive = true;
    for (Point c : corners) {
        const float side = (c.x - edge.start.x) * dy - (c.y - edge.start.y) * dx;
        allNegative = allNegative && side < 0.0f;
        allPositive = allPositive && side > 0.0f;
    }
    return !(allNegative || allPositive);
}

RectRelation Rect::relation_to(const Rect &other) const
{
    if (!collides_with(other))
        return RectRelation::Disjoint;
    if (x_min <= other.x_min && y_min <= other.y_min && x_max >= other.x_max
        && y_max >= other.y_max)
        return RectRelation::Contains;
    if (x_min >= other.x_min && y_min >= other.y_min && x_max <= other.x_max
        && y_max <= other.y_max)
        return RectRelation::ContainedBy;
    return RectRelation::Overlapping;
}

std::string Rect::text() const
{
    return "Rect { x_min: " + util::float_text_point(x_min)
        + ", y_min: " + util::float_text_point(y_min) + ", x_max: " + util::float_text_point(x_max)
        + ", y_max: " + util::float_text_point(y_max) + " }";
}

} // namespace quorrin::geometry::primitives
