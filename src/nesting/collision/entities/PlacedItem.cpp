#include "nesting/collision/entities/PlacedItem.h"

namespace quorrin::entities {

PlacedItem PlacedItem::make(const Item &item,
                            const geometry::d_transformation::DTransformation &transformation)
{
    geometry::primitives::SPolygon shape = *item.shape;
    shape.transform(transformation.compose());
    return PlacedItem { item.id, transformation,
                        std::make_shared<const geometry::primitives::SPolygon>(std::move(shape)) };
}

} // namespace quorrin::entities
