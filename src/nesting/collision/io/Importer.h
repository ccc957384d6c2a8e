#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/entities/Container.h"
#include "nesting/collision/entities/Item.h"
#include "nesting/collision/geometry/DTransformation.h"
#include "nesting/collision/geometry/ShapeModification.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/io/ExtRepr.h"
#include "nesting/collision/util/Error.h"

namespace quorrin::io::import {

// Turns external items and containers into engine entities. Items are
// centred: the shape as supplied is kept with a pre-transformation that moves
// its area centroid to the origin. Read-only once built: safe to share
// between threads.
struct Importer {
    collision_detection::cd_engine::CDEConfig cde_config;
    geometry::shape_modification::ShapeModifyConfig shape_modify_config;

    util::Result<entities::Item> import_item(const ext_repr::ExtItem &extItem) const;
    util::Result<entities::Container>
    import_container(const ext_repr::ExtContainer &extContainer) const;
};

// Moves the polygon's area centroid to the origin (no rotation).
geometry::d_transformation::DTransformation
centering_transformation(const geometry::primitives::SPolygon &polygon);

// An external placement of the shape as supplied (radians) as a placement of
// the centred shape.
geometry::d_transformation::DTransformation
ext_to_int_transformation(const geometry::d_transformation::DTransformation &external,
                          const geometry::d_transformation::DTransformation &preTransform);

} // namespace quorrin::io::import

namespace quorrin::io::export_ {

// The reverse of ext_to_int_transformation; angles stay in radians.
geometry::d_transformation::DTransformation
int_to_ext_transformation(const geometry::d_transformation::DTransformation &internal,
                          const geometry::d_transformation::DTransformation &preTransform);

} // namespace quorrin::io::export_
