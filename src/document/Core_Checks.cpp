#include "Core_Checks.h"

#include "Selection.h"
#include "shapes/EllipseShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"
#include "shapes/ShapeTypes.h"

#include <QSet>

namespace {

SelectionStatus &status()
{
    static SelectionStatus record;
    return record;
}

int &arrangeableNodes()
{
    static int count = 0;
    return count;
}

bool isLocked(const Shape *shape) { return (shape->flags & ShapeFlag::locked) != 0; }

bool isCircle(Shape *shape)
{
    if (shape->GetType() == ShapeType::Ellipse)
        return static_cast<EllipseShape *>(shape)->IsCircle();
    if (shape->GetType() == ShapeType::Path)
        return static_cast<PathShape *>(shape)->IsCircle();
    return false;
}

bool isConvertible(int type)
{
    return type != ShapeType::Path && type != ShapeType::Group && type != ShapeType::Bitmap
        && type != ShapeType::Model;
}

} // namespace

namespace Core_Checks {

void UpdateSelectionStatus(const Selection &selection)
{
    SelectionStatus s;
    const QList<Shape *> &shapes = selection.Shapes();
    const int count = int(shapes.size());
    s.anySelected = count >= 1;
    s.atLeastTwo = count >= 2;
    s.atLeastThree = count >= 3;
    s.exactlyTwo = count == 2;
    s.arrangeableNodeCount = arrangeableNodes();

    QSet<const Shape *> arrays;
    bool allInArrays = count > 0;
    int lockedCount = 0;
    int openPaths = 0;
    int bitmaps = 0;
    int closedNonBitmaps = 0;
    int circles = 0;
    bool allWeldable = true;
    for (Shape *shape : shapes) {
        const int type = shape->GetType();
        const bool locked = isLocked(shape);
        lockedCount += locked ? 1 : 0;
        if (shape->array)
            arrays.insert(shape->array);
        else
            allInArrays = false;
        if (type == ShapeType::Bitmap) {
            ++bitmaps;
            s.noGroupOrBitmap = false;
        } else {
            s.anyNonBitmap = true;
            if (shape->IsClosed())
                ++closedNonBitmaps;
        }
        if (type == ShapeType::Group) {
            s.noGroupOrBitmap = false;
            if (!locked)
                s.anyUnlockedGroup = true;
        }
        if (!locked && isConvertible(type))
            s.anyConvertible = true;
        if (!locked && type == ShapeType::Path && !shape->IsClosed())
            ++openPaths;
        if (!shape->IsWeldableShape())
            allWeldable = false;
        if (isCircle(shape))
            ++circles;
        // Shapes with their own parameters stay with their makers.
        if (type == ShapeType::Path || type == ShapeType::Group)
            s.anyShapeMakerShape = true;
    }
    s.anyLocked = lockedCount > 0;
    s.allLocked = count > 0 && lockedCount == count;
    s.unlockedCount = count - lockedCount;
    s.anyUnlocked = s.unlockedCount > 0;
    s.anyBitmap = bitmaps > 0;
    s.allBitmapsOrNone = bitmaps == count;
    s.allBitmaps = count > 0 && bitmaps == count;
    s.oneOpenPath = openPaths >= 1;
    s.twoOpenPaths = openPaths >= 2;
    s.arrayCount = int(arrays.size());
    s.sameArray = allInArrays && arrays.size() == 1;
    s.allWeldable = count > 0 && allWeldable;
    s.threeCircles = count == 3 && circles == 3;
    s.booleanPair = count == 2 && bitmaps == 0 && closedNonBitmaps == 2;
    s.singleClosed = count == 1 && shapes.first()->IsClosed();

    if (count > 0) {
        Shape *last = shapes.last();
        PathShape *lastPath = last->GetPath();
        if (last->GetType() == ShapeType::Path && lastPath->prims.size() == 1) {
            s.lastIsStraightCurve = true;
            s.lastIsLine = lastPath->prims.at(0).T == PRIM_LINE;
        }
        s.lastIsClosed = count >= 2 && lastPath && last->IsClosed();
        s.copyAlongPathPair = count == 2 && lastPath != nullptr;
        if (count == 2) {
            Shape *first = shapes.first();
            const bool firstText = first->GetType() == ShapeType::Text;
            const bool lastText = last->GetType() == ShapeType::Text;
            Shape *other = firstText ? last : first;
            s.pathToTextPair = firstText != lastText && other->GetType() != ShapeType::Bitmap
                && other->GetPath() != nullptr;
        }
    }
    status() = s;
}

const SelectionStatus &Status() { return status(); }

void SetArrangeableNodeCount(int count) { arrangeableNodes() = count; }

} // namespace Core_Checks
