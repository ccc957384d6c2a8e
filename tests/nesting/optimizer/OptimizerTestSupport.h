#pragma once

// Items and instances for the optimizer's tests.

#include "../collision/EngineTestSupport.h"

#include "nesting/collision/entities/Item.h"

namespace OptimizerTest {

// A w x h rectangle centred on the origin, as the import makes items.
inline quorrin::entities::Item
rectangleItem(float w, float h, quorrin::entities::AllowedRotations rotations, std::uint64_t id = 0)
{
    auto item = CollisionTest::makeItem(id, CollisionTest::rectangle(0, 0, w, h));
    item.allowed_rotations = std::move(rotations);
    return item;
}

} // namespace OptimizerTest
