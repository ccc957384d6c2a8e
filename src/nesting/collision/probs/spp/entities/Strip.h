#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/entities/Container.h"
#include "nesting/collision/geometry/ShapeModification.h"
#include "nesting/collision/util/Error.h"

#include <string>

namespace quorrin::probs::spp::entities {

// The strip: fixed height, variable width. Its container's id is the bit
// pattern of the width, so layouts saved at one width never restore in
// place at another.
struct Strip {
    float fixed_height = 0.0f;
    collision_detection::cd_engine::CDEConfig cde_config;
    geometry::shape_modification::ShapeModifyConfig shape_modify_config;
    float width = 0.0f;

    // Fails with "strip height must be positive", then "strip width must be positive".
    static quorrin::util::Result<Strip>
    make(float fixedHeight, const collision_detection::cd_engine::CDEConfig &cdeConfig,
         const geometry::shape_modification::ShapeModifyConfig &modify, float width);

    // A non-positive width stops the run.
    void set_width(float width);
    quorrin::entities::Container to_container() const;
    std::string debug() const;

    friend bool operator==(const Strip &, const Strip &) = default;
};

} // namespace quorrin::probs::spp::entities
