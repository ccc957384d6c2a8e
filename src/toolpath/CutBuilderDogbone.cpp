// Dog-bone slots: rectangular slots cleared in rings, with relieved corners.
#include "toolpath/CutBuilder.h"

#include "core/GeometryTolerances.h"
#include "operations/Cut_Drill.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "toolpath/PathOutputHelper.h"

#include <array>
#include <cmath>

namespace {

constexpr double SlotMaxCornerCos = 0.025; // about 1.4 degrees off square
constexpr double SlotLengthSwapMm = 0.5;
constexpr double MinimalStyleReach = 0.2928932189; // 1 - 1/sqrt(2)

struct DV {
    double x = 0.0;
    double y = 0.0;
    DV operator+(const DV &o) const { return { x + o.x, y + o.y }; }
    DV operator-(const DV &o) const { return { x - o.x, y - o.y }; }
    DV operator*(double s) const { return { x * s, y * s }; }
    double Length() const { return std::hypot(x, y); }
    DV Unit() const
    {
        const double l = Length();
        return l > 0.0 ? DV { x / l, y / l } : *this;
    }
    double Dot(const DV &o) const { return x * o.x + y * o.y; }
};

double SignOf(double v) { return v < 0.0 ? -1.0 : 1.0; }

} // namespace

void CutBuilder::GenerateDogBoneSlotOp(const std::shared_ptr<OP_INFO> &record)
{
    const QList<Shape *> shapes = record->flatShapes;
    for (Shape *shape : shapes)
        BuildDogboneSlotFor(record, shape);
}

bool CutBuilder::BuildDogboneSlotFor(const std::shared_ptr<OP_INFO> &record, Shape *shape)
{
    auto *slot = record->SettingsAs<Cut_DogBoneSlot>();
    PathShape *path = shape ? shape->GetPath() : nullptr;
    if (!slot || !path || path->verts.size() != 4 || path->prims.size() != 4 || !path->IsClosed())
        return false;

    const Matrix2 world = GetShapeWorldTransform(shape);
    std::array<DV, 4> corner;
    for (int i = 0; i < 4; ++i) {
        const Point2 p = world.Map(path->verts.at(path->prims.at(i).p0).Pos());
        corner[size_t(i)] = { p.x, p.y };
    }
    std::array<double, 4> side {};
    for (size_t i = 0; i < 4; ++i) {
        const DV a = corner[(i + 1) % 4] - corner[i];
        const DV b = corner[(i + 2) % 4] - corner[(i + 1) % 4];
        side[i] = a.Length();
        if (std::fabs(a.Unit().Dot(b.Unit())) > SlotMaxCornerCos)
            return false;
    }
    if (std::fabs(side[0] - side[2]) > SlotSideToleranceMm
        || std::fabs(side[1] - side[3]) > SlotSideToleranceMm)
        return false;

    const DV c = (corner[0] + corner[1] + corner[2] + corner[3]) * 0.25;
    double lengthSlot = (side[0] + side[2]) * 0.5;
    double widthSlot = (side[1] + side[3]) * 0.5;
    // The short side that meets the first vertex: side 3 normally, side 0
    // when the slot runs along sides 1 and 3 (counted from 0: 1 and 3 swap).
    DV shortMid = (corner[3] + corner[0]) * 0.5;
    if (side[1] - side[0] >= SlotLengthSwapMm) {
        std::swap(lengthSlot, widthSlot);
        shortMid = (corner[0] + corner[1]) * 0.5;
    }
    const DV axis = (shortMid - c).Unit(); // toward the start end
    const DV left { -axis.y, axis.x };

    const double R = slot->tool.GetRadiusAtHeight(0.0f);
    const double E = lengthSlot * 0.5 - R;
    const double room = std::max(widthSlot * 0.5 - R, 0.0);
    const int rings = int(std::ceil(room / slot->stepOver));
    const double step = rings > 0 ? room / rings : 0.0;
    const double d = E - room;
    const DV M = c + axis * d;
    const DV M2 = c - axis * d;

    const bool first = !record->flatShapes.isEmpty() && record->flatShapes.first() == shape;
    const bool last = !record->flatShapes.isEmpty() && record->flatShapes.last() == shape;

    PathOutputHelper out;
    out.SetOperation(record);
    out.NewPath();
    out.SetSpindle(slot->spindleSpeed);
    auto moveTo = [&out](const DV &p, double z, float feed) {
        out.SetXY(float(p.x), float(p.y));
        out.SetZ(float(z));
        out.SetFeed(feed);
        out.AppendMove(false);
    };
    const double top = record->stockTopZ;
    moveTo(M, first ? record->safeZ : record->retractZ, 0.0f);
    moveTo(M, top - slot->startDepth + record->plungeClearance, 0.0f);

    const int levels = int(std::ceil((slot->finalDepth - slot->startDepth) / slot->passDepth));
    const float feed = slot->feedRate;
    for (int i = 1; i <= levels; ++i) {
        const double levelTop = top - slot->startDepth - (i - 1) * double(slot->passDepth);
        const double levelBottom = std::max(top - slot->finalDepth,
                                            top - slot->startDepth - i * double(slot->passDepth));
        moveTo(M, levelTop, feed);
        moveTo(M2, levelBottom, feed);
        moveTo(M, levelBottom, feed);
        for (int j = 1; j <= rings; ++j) {
            const double a = E - step * (rings - j);
            const double b = room - step * (rings - j);
            // Local corners (along, across) from the start corner on M's end,
            // to the right looking from the centre toward M.
            std::array<std::pair<double, double>, 4> local;
            if (slot->cutDirection == 0)
                local = { { { a, -b }, { -a, -b }, { -a, b }, { a, b } } };
            else
                local = { { { a, -b }, { a, b }, { -a, b }, { -a, -b } } };
            const bool outer = j == rings;
            for (int k = 0; k <= 4; ++k) {
                const auto [along, across] = local[size_t(k % 4)];
                const DV p = c + axis * along + left * across;
                moveTo(p, levelBottom, feed);
                if (!outer || k == 0)
                    continue;
                DV reach;
                switch (slot->style) {
                case 1:
                    reach = left * (SignOf(across) * R);
                    break;
                case 2:
                    reach = (axis * SignOf(along) + left * SignOf(across))
                        * (MinimalStyleReach * R / std::sqrt(2.0));
                    break;
                default:
                    reach = axis * (SignOf(along) * R);
                    break;
                }
                moveTo(p + reach, levelBottom, slot->rampRate);
                moveTo(p, levelBottom, feed);
            }
        }
        out.SetZ(float(levelTop));
        out.AppendRapid();
    }
    out.SetZ(last ? record->safeZ : record->retractZ);
    out.AppendRapid();
    out.EndPath();
    toolPos = Point2(out.cur.vx, out.cur.vy);
    return true;
}
