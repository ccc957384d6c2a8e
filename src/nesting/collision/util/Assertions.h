#pragma once

#include "nesting/collision/collision_detection/quadtree/QTHazardVec.h"
#include "nesting/collision/collision_detection/quadtree/QTNode.h"
#include "nesting/collision/entities/Layout.h"

#include <array>
#include <span>

namespace quorrin::util::assertions {

// Records strongest first and a correct edge count; otherwise the run stops.
bool assert_caches_correct(const collision_detection::quadtree::QTHazardVec &records);

// Strongest first: no Entire record after a Partial one. A None record stops the run.
bool collision_hazards_sorted_correctly(
    std::span<const collision_detection::quadtree::QTHazard> records);

// Every record of a node has its hazard recorded in the node's parent.
bool qt_contains_no_dangling_hazards(const collision_detection::quadtree::QTNode &root);

// The four boxes tile their parent in quadrant order; otherwise the run stops.
bool quadrants_have_valid_layout(const std::array<geometry::primitives::Rect, 4> &quadrants);

// The layout's engine equals, node by node, one built afresh for its placed items.
bool layout_qt_matches_fresh_qt(const entities::layout::Layout &layout);

// Every placed item of the snapshot has a partner in the layout.
bool snapshot_matches_layout(const entities::layout::Layout &layout,
                             const entities::layout::LayoutSnapshot &snapshot);

// Writes statements that rebuild the layout to standard output.
void print_layout(const entities::layout::Layout &layout);

} // namespace quorrin::util::assertions
