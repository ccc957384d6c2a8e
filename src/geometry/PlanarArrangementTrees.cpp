// Filling the arrangement's R-trees. The tree splits a full node by entry
// order (the first half stays), so boxes inserted in input order give nodes
// that span the whole drawing and every query descends most of the tree.
// Inserting along a Z-order curve keeps each node's entries close together.

#include "PlanarArrangement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The bits of v spread to the even positions of a 32-bit word.
std::uint32_t arrangementSpreadBits(std::uint32_t v)
{
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

} // namespace

void PlanarArrangement::InsertInSpatialOrder(PathRTree &tree, const QList<Rect2> &boxes,
                                             const QList<int> &ids)
{
    if (boxes.isEmpty())
        return;
    double minX = boxes[0].x, minY = boxes[0].y, maxX = minX, maxY = minY;
    for (const Rect2 &box : boxes) {
        const Point2 centre = box.GetCenter();
        minX = std::min(minX, double(centre.x));
        minY = std::min(minY, double(centre.y));
        maxX = std::max(maxX, double(centre.x));
        maxY = std::max(maxY, double(centre.y));
    }
    const double scaleX = maxX > minX ? 65535.0 / (maxX - minX) : 0.0;
    const double scaleY = maxY > minY ? 65535.0 / (maxY - minY) : 0.0;
    QList<std::uint32_t> code(boxes.size());
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const Point2 centre = boxes[i].GetCenter();
        const auto qx = std::uint32_t(std::clamp((centre.x - minX) * scaleX, 0.0, 65535.0));
        const auto qy = std::uint32_t(std::clamp((centre.y - minY) * scaleY, 0.0, 65535.0));
        code[i] = arrangementSpreadBits(qx) | (arrangementSpreadBits(qy) << 1);
    }
    QList<int> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return code[a] < code[b]; });
    for (const int i : std::as_const(order))
        tree.insert(boxes[i].GetMin(), boxes[i].GetMax(), ids[i]);
}
