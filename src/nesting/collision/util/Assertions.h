#pragma once

#include "nesting/collision/collision_detection/quadtree/QTHazardVec.h"
#include "nesting/collision/collision_detection/quadtree/QTNode.h"
#include "nesting/collision/entities/Layout.h"

#include <array>

namespace quorrin::util::assertions {

// Records strongest first and a correct edge count; otherwise the run stops.
bool assert_caches_correct(const collision_detection::quadtree::QTHazardVec &records);

// Every record of a node has its hazard recorded in the node's parent.
bool qt_contains_no_dangling_hazards(const collision_detection::quadtree::QTNode &root);

// The four boxes tile their parent in quadrant order; otherwise the run stops.
bool quadrants_have_valid_layout(const std::array<geometry::primitives::Rect, 4> &quadrants);

// The layout's engine equals, node by node, one built afresh for its placed items.
bool layout_qt_matches_fresh_qt(const entities::layout::Layout &layout);

// Every placed item of the snapshot has a partner in the layout.
bool snapshot_matches_layout(const entities::layout::Layout &layout,
                             const entities::layout::LayoutSnapshot &snapshot);

} // namespace quorrin::util::assertions
