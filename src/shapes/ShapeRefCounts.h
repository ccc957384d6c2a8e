#pragma once

class CutSetting;
class Shape;

// Which shapes hold a use count on their operation: those whose count was
// raised when they went onto a page (Shape::UpdateRefCounts with +1) and not
// lowered since. Linking such a shape to an operation moves its count, so
// the counts stay true when it is deleted later. GUI thread only.
namespace ShapeRefCounts {

bool IsCounted(const Shape *shape);
// The shape's count moves from one operation to the other (either may be null).
void Move(CutSetting *from, CutSetting *to);

} // namespace ShapeRefCounts
