#include "nesting/collision/geometry/primitives/Edge.h"

#include "nesting/collision/util/FatalError.h"

#include <cmath>

namespace quorrin::geometry::primitives {

namespace {

struct EdgeHit {
    float t; // along the receiver, 0 at its end
    float s; // along the argument, 0 at its end
};

// Steps 2 to 5 of the segment test, without the box test: parallel edges
// never meet, both parameters are bounded inclusively.
std::optional<EdgeHit> edgeParameters(const Edge &e1, const Edge &e2)
{
    const Point d1 = e1.end - e1.start;
    const Point d2 = e2.end - e2.start;
    const float denom = d1.x * d2.y - d1.y * d2.x;
    if (denom == 0.0f)
        return std::nullopt;
    const Point w = e1.end - e2.end;
    const float t = (w.x * d2.y - w.y * d2.x) / denom;
    if (!(t >= 0.0f && t <= 1.0f))
        return std::nullopt;
    const float s = (w.x * d1.y - w.y * d1.x) / denom;
    if (!(s >= 0.0f && s <= 1.0f))
        return std::nullopt;
    return EdgeHit { t, s };
}

bool extentsOverlap(const Edge &a, const Edge &b)
{
    return !(min_ignoring_nan(a.x_max(), b.x_max()) < max_ignoring_nan(a.x_min(), b.x_min())
             || min_ignoring_nan(a.y_max(), b.y_max()) < max_ignoring_nan(a.y_min(), b.y_min()));
}

} // namespace

util::Result<Edge> Edge::try_new(Point start, Point end)
{
    if (start == end)
        return util::Error("degenerate edge, " + start.text() + " == " + end.text());
    return Edge { start, end };
}

Edge Edge::checked(Point start, Point end)
{
    auto edge = try_new(start, end);
    if (!edge)
        util::fatal(edge.error().text());
    return edge.value();
}

std::optional<Point> Edge::collides_at(const Edge &other) const
{
    if (!extentsOverlap(*this, other))
        return std::nullopt;
    const auto hit = edgeParameters(*this, other);
    if (!hit)
        return std::nullopt;
    return end + (start - end) * hit->t;
}

bool Edge::collides_with(const Edge &other) const
{
    return extentsOverlap(*this, other) && edgeParameters(*this, other).has_value();
}

Point Edge::closest_point(Point p) const
{
    const Point d = end - start;
    const float lengthSq = d.x * d.x + d.y * d.y;
    if (lengthSq == 0.0f)
        return start;
    const float t = ((p.x - start.x) * d.x + (p.y - start.y) * d.y) / lengthSq;
    if (t < 0.0f)
        return start;
    if (t > 1.0f)
        return end;
    return start + d * t;
}

std::array<bool, 4> Edge::collides_with_quadrants(const Rect &box,
                                                  const std::array<Rect, 4> &quadrants) const
{
    enum State : unsigned char { False, True, Undecided };
    State state[4];
    const Rect extent { x_min(), y_min(), x_max(), y_max() };
    for (int i = 0; i < 4; ++i) {
        const Rect &q = quadrants[i];
        if (!q.collides_with(extent))
            state[i] = False;
        else if (q.collides_with(start) || q.collides_with(end))
            state[i] = True;
        else
            state[i] = Undecided;
    }
    auto undecided = [&](int a) { return state[a] == Undecided; };
    if (!undecided(0) && !undecided(1) && !undecided(2) && !undecided(3))
        return { state[0] == True, state[1] == True, state[2] == True, state[3] == True };

    const float midX = (box.x_min + box.x_max) * 0.5f;
    const float midY = (box.y_min + box.y_max) * 0.5f;
    struct Row {
        int when[4];
        int nWhen;
        Edge side;
        int low[2];
        int nLow;
        int high[2];
        int nHigh;
    };
    const Row rows[6] = {
        { { 1, 2 }, 2, { { box.x_min, box.y_max }, { box.x_min, box.y_min } }, { 2 }, 1, { 1 }, 1 },
        { { 0, 3 }, 2, { { box.x_max, box.y_min }, { box.x_max, box.y_max } }, { 0 }, 1, { 3 }, 1 },
        { { 0, 1 }, 2, { { box.x_max, box.y_max }, { box.x_min, box.y_max } }, { 1 }, 1, { 0 }, 1 },
        { { 2, 3 }, 2, { { box.x_min, box.y_min }, { box.x_max, box.y_min } }, { 3 }, 1, { 2 }, 1 },
        { { 0, 1, 2, 3 },
          4,
          { { box.x_min, midY }, { box.x_max, midY } },
          { 0, 3 },
          2,
          { 1, 2 },
          2 },
        { { 0, 1, 2, 3 },
          4,
          { { midX, box.y_min }, { midX, box.y_max } },
          { 0, 1 },
          2,
          { 2, 3 },
          2 },
    };
    for (const Row &row : rows) {
        bool any = false;
        for (int k = 0; k < row.nWhen; ++k)
            any = any || undecided(row.when[k]);
        if (!any)
            continue;
        const auto hit = edgeParameters(*this, row.side);
        if (!hit)
            continue;
        if (hit->s <= 0.5f)
            for (int k = 0; k < row.nLow; ++k)
                state[row.low[k]] = True;
        if (hit->s >= 0.5f)
            for (int k = 0; k < row.nHigh; ++k)
                state[row.high[k]] = True;
    }
    return { state[0] == True, state[1] == True, state[2] == True, state[3] == True };
}

} // namespace quorrin::geometry::primitives
