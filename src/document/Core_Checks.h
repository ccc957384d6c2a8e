#pragma once

#include <cstdint>

class Selection;

// What the commands of the main window need to know about a selection,
// summarised once per change: which shapes are selected, locked, open,
// bitmaps, groups or in arrays, and the pairs and triples some commands take.
struct SelectionStatus {
    bool anySelected = false;
    bool atLeastTwo = false;
    bool atLeastThree = false;
    bool exactlyTwo = false;
    bool lastIsLine = false; // a path of one straight segment
    bool lastIsStraightCurve = false; // a path of one segment, straight or not
    bool sameArray = false; // every selected shape feeds one and the same array
    int32_t arrayCount = 0; // different arrays the selected shapes feed
    bool allLocked = false;
    bool anyLocked = false;
    bool anyUnlocked = false;
    int32_t unlockedCount = 0;
    bool anyBitmap = false;
    bool anyNonBitmap = false;
    bool allBitmapsOrNone = true;
    bool allBitmaps = false;
    bool noGroupOrBitmap = true;
    bool anyUnlockedGroup = false;
    bool anyConvertible = false; // an unlocked shape that can become a path
    bool oneOpenPath = false;
    bool twoOpenPaths = false;
    bool lastIsClosed = false; // two or more selected and the last is closed
    bool singleClosed = false;
    bool booleanPair = false; // two closed shapes, no bitmap
    bool pathToTextPair = false;
    bool copyAlongPathPair = false;
    bool allWeldable = false;
    bool threeCircles = false;
    bool anyShapeMakerShape = false;
    int32_t arrangeableNodeCount = 0; // nodes the alignment commands arrange
};

// Checks on the selection that the commands share.
namespace Core_Checks {

// Recomputes the status record from the selection.
void UpdateSelectionStatus(const Selection &selection);
// The record as the last update left it.
const SelectionStatus &Status();
// Sets the selected node count the alignment commands arrange (node editing).
void SetArrangeableNodeCount(int count);

} // namespace Core_Checks
