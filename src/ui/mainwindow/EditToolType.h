#pragma once

// Codes of the design view's editing modes. The main window selects one with
// SetEditMode; the design view creates the tool registered for it, and codes
// without a registered tool leave the view without one.
enum EditToolType : int {
    EditTool_None = 0,
    EditTool_Select = 1,
    EditTool_Lines = 2,
    EditTool_Rectangle = 3,
    EditTool_Ellipse = 4,
    EditTool_Triangle = 5,
    EditTool_Pentagon = 6,
    EditTool_Hexagon = 7,
    EditTool_Octagon = 8,
    EditTool_Star = 9,
    EditTool_DualStar = 10,
    EditTool_Text = 11,
    EditTool_Position = 12, // no tool: the main window disables the tools
    EditTool_RoundCorners = 13,
    EditTool_CoveCorners = 14,
    EditTool_Dogbone = 15,
    EditTool_Tbone = 16,
    EditTool_BarCode = 17,
    EditTool_Braille = 18,
    EditTool_ViewDrag = 19,
    EditTool_EditNodes = 20,
    EditTool_NodeHighlight = 21,
    EditTool_StartPoints = 22,
    EditTool_TwoPointRotate = 23,
    EditTool_Warp = 24,
    EditTool_Deform = 25,
    EditTool_ShapeMaker = 26,
    EditTool_Scissors = 27,
    EditTool_TangentCircle = 28,
    EditTool_Troubleshooter = 29,
    EditTool_AddTabs = 30,
    EditTool_Measure = 31,
    EditTool_SlotResizer = 32,
    EditTool_Freehand = 34,
    EditTool_RefitShapes = 35,
    EditTool_Eraser = 36,
    EditTool_PathTree = 38,
    EditTool_ToolPathViewer = 39,
};

// Codes that "RevertToSelectModeAfterShape" ends after a left release.
constexpr bool IsShapeCreatingEditTool(int code)
{
    return (code >= EditTool_Rectangle && code <= EditTool_DualStar) || code == EditTool_BarCode
        || code == EditTool_Braille;
}
