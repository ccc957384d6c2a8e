#include "ui/mainwindow/MainWindow.h"

#include "TestSupport.h"
#include "ui/control/JobControlWidget.h"
#include "ui/mainwindow/EditWindow.h"
#include "ui/mainwindow/Ui_MainWindow.h"
#include "ui/operations/OperationsView.h"
#include "ui/preview/StaticSimulationWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QSizeGrip>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// What each menu holds, in order: "-" is a separator, a menu's name is the
// submenu shown there.
struct MenuCase {
    const char *name;
    const char *title;
    std::vector<const char *> entries;
};

const MenuCase Menus[] = {
    { "menu_File",
      "&File",
      { "action_New",
        "actionProject_Edit",
        "-",
        "actionNew_Window",
        "action_Open",
        "actionImport",
        "action_ShowNotes",
        "-",
        "action_Save",
        "actionSave_As",
        "actionSave_As_Template",
        "actionSave_cut_file",
        "actionExport",
        "-",
        "menuFilePrefs",
        "menuFileBundles",
        "-",
        "actionPrint",
        "actionPrint_Color",
        "-",
        "actionSave_Processed_Bitmap",
        "actionSave_Background_Capture",
        "-",
        "actionExit" } },
    { "menuFilePrefs",
      "Preferences",
      { "actionImport_Prefs", "actionExport_Prefs", "-", "actionOpen_prefs_folder",
        "actionLoad_Prefs_Backup", "-", "actionEdit_Hotkeys" } },
    { "menuFileBundles",
      "Bundles",
      { "actionImport_Bundle", "actionExport_Bundle", "actionExport_Vendor_Bundle",
        "actEditVendorBundle" } },
    { "menuEdit",
      "&Edit",
      { "actionUndo",
        "actionRedo",
        "actionUndo_History",
        "-",
        "actionSelect_All",
        "actionInvert_Selection",
        "actionCut",
        "actionCopy",
        "actionDuplicate",
        "actionDuplicateWithOperations",
        "actionPaste",
        "actionPaste_in_place",
        "actionDelete",
        "-",
        "actionConvert_to_Path",
        "actionConvert_to_Bitmap",
        "actionClose_Path",
        "actionClose_selected_shapes_with_tolerance",
        "actionAuto_Join_selected_shapes",
        "actionOptimize_selected_shapes",
        "actionReduce_Curves_and_Lines",
        "actionDelete_Duplicate_Shapes",
        "actionDelete_Overlapping_Lines",
        "actionReverse_Shape_Direction",
        "-",
        "menuSelection_Tools",
        "-",
        "menuImage_options",
        "-",
        "actionSettingsMenu" } },
    { "menuSelection_Tools",
      "Selection Tools",
      { "actionSelect_open_vectors", "actionSelect_open_shapes_set_to_scan",
        "actionSelect_layer_vectors", "actionSelect_Contained_Shapes",
        "actionSelect_shapes_smaller_than_selected", "actionSelect_Circles" } },
    { "menuImage_options",
      "Image options",
      { "actionRefresh_Image", "actionReplace_Image", "actionReplace_Image_To_Fit" } },
    { "menuTools",
      "Tools",
      { "actionSelect",
        "actionDraw_Lines",
        "actDrawFreehand",
        "actEraser",
        "menuDraw_Shape",
        "actionEditNodes",
        "actionScissors",
        "actionAddTabs",
        "actionEditText",
        "actionMeasure",
        "actionCreate_BarCode",
        "actInsertBraille",
        "actionPathTree_Debug",
        "actionOffset",
        "actionWeld_Shapes",
        "actionUnion",
        "actionSubtract",
        "actionIntersection",
        "actionBoolean_Tools",
        "-",
        "actionCut_Shapes",
        "actionTrace_Image",
        "actionApply_Path_to_Text",
        "actionApply_Crop_Path_to_Image",
        "actionResize_Slots",
        "actionWarp_Selection",
        "actionDeform_Selection",
        "actShapeMaker",
        "actionGenerate_Tangent_Circle" } },
    { "menuDraw_Shape",
      "Draw Shapes",
      { "actionRectangle", "actionEllipse", "actionTriangle", "actionPentagon", "actionPolygon",
        "actionOctagon", "actionStar", "actionDualStar" } },
    { "menuAlignArrange",
      "&Arrange",
      { "actionGroup",
        "actionUngroup",
        "actionAuto_Group",
        "-",
        "actionFlip_Horizontal",
        "actionFlip_Vertical",
        "actionMirror_Across_Line",
        "actionRotate_90_Clockwise",
        "actionRotate_90_Counter_Clockwise",
        "actionTwo_Point_Rotate_Scale",
        "-",
        "menuAlign",
        "menuDistribute",
        "-",
        "actionNesting",
        "actionSVGNest",
        "menuDock",
        "menuMove_Selected_Objects",
        "menuMove_Laser_to_Selection",
        "-",
        "actionGrid_Array",
        "actionCircularArray",
        "actionCopy_Along_Path",
        "-",
        "actionRubber_band_outline_from_selection",
        "actionBreak_apart",
        "-",
        "actionPush_forward_in_draw_order",
        "actionPush_backward_in_draw_order",
        "actionPush_to_front",
        "actionPush_to_back",
        "actionLock_Selected_Shapes",
        "actionUnlock_Selected_Shapes" } },
    { "menuAlign",
      "Align",
      { "actionAlign_Centers", "actionAlign_Left", "actionAlign_Right", "actionAlign_Top",
        "actionAlign_Bottom", "actionAlign_Horizontal_Centers", "actionAlign_Vertical_Centers" } },
    { "menuDistribute",
      "Distribute",
      { "actionDistribute_Horizontal_Spaced", "actionDistribute_Horizontal_Centered",
        "actionDistribute_Vertical_Spaced", "actionDistribute_Vertical_Centered", "-",
        "actionMove_H_Together", "actionMove_V_Together" } },
    { "menuDock",
      "Dock",
      { "actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down" } },
    { "menuMove_Selected_Objects",
      "Move Selected Objects",
      { "actionMove_to_Laser_Position", "actionMove_to_Page_Center", "actionMove_to_Upper_Left",
        "actionMove_to_Upper_Right", "actionMove_to_Lower_Left", "actionMove_to_Lower_Right",
        "actionMove_to_Left", "actionMove_to_Right", "actionMove_to_Top",
        "actionMove_to_Bottom" } },
    { "menuMove_Laser_to_Selection",
      "Move Machine to Selection",
      { "actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Upper_Left_of_Selection",
        "actionMove_Laser_to_Upper_Right_of_Selection",
        "actionMove_Laser_to_Lower_Left_of_Selection",
        "actionMove_Laser_to_Lower_Right_of_Selection", "actionMove_Laser_to_Top_of_Selection",
        "actionMove_Laser_to_Bottom_of_Selection", "actionMove_Laser_to_Left_of_Selection",
        "actionMove_Laser_to_Right_of_Selection", "-", "actionJog_Laser_Left",
        "actionJog_Laser_Right", "actionJog_Laser_Down", "actionJog_Laser_Up" } },
    { "menuCNC_Tools",
      "CNC Tools",
      { "actionCenter_Finder", "actionTool_Library", "actionTab_Wizard", "-",
        "actionDevice_Management", "actionDevice_Settings", "actionMachine_Settings",
        "actionProbe_Settings", "actionProbing_Wizard", "actionTroubleshooter" } },
    { "menuWeb_Tools", "Web Tools", {} },
    { "menuWindow",
      "&Window",
      { "actionReset_to_Default_Layout", "-", "actionPreview", "actionZoom_to_Page",
        "actionZoom_In", "actionZoom_Out", "actionFrame_Selection", "-", "actionView_Style",
        "actionView_Wireframe_Coarse", "actionView_Wireframe_Smooth", "actionToggle_Side_Panels",
        "-" } },
    { "menuLanguage", "Language", {} },
    { "menuProfiles", "Profiles", { "actionProfile_Manager" } },
    { "menuVendorInfo",
      "VendorInfo",
      { "actionVendor_URL", "actionSupport_URL", "actionSupport_Email", "actionCommunity_URL" } },
    { "menuHelp",
      "&Help",
      { "actionAbout_Corvane",
        "actionEnd_User_License_Agreement",
        "actionSupport_Forum",
        "actionSubmit_Feature_Request",
        "actionReport_a_Bug",
        "actionHelp_and_Notes",
        "actionOnline_Documentation",
        "actionPDF_Documentation_Link",
        "actionOnline_Video_Tutorials",
        "-",
        "actionView_Usage_Data",
        "-",
        "actionGenerate_Support_Data",
        "actionCamera_Chooser",
        "-",
        "actionCheck_for_Updates",
        "-",
        "actionEnable_Debug_Log",
        "actionDebug_Drawing",
        "actionDebug_BezierPoints",
        "actionDebug_BoundingBox",
        "actionDebug_ClosingPrim",
        "actionTest_QNumEntry",
        "actionInspect_Project_Shapes" } },
};

struct ToolBarCase {
    const char *name;
    const char *title;
    Qt::ToolBarArea area;
    std::vector<const char *> entries;
};

const ToolBarCase ToolBars[] = {
    { "tbMain",
      "Main",
      Qt::TopToolBarArea,
      { "action_New",
        "action_Open",
        "action_Save",
        "actionImport",
        "-",
        "actionUndo",
        "actionRedo",
        "-",
        "actionCut",
        "actionCopy",
        "actionPaste",
        "actionDelete",
        "-",
        "actionPan_Drag_View",
        "actionZoom_to_Page",
        "actionZoom_In",
        "actionZoom_Out",
        "actionFrame_Selection",
        "actionCapture_Camera_Image",
        "-",
        "actionPreview",
        "-",
        "actionSettingsTool",
        "actionDevice_Settings" } },
    { "tbArrangement",
      "Arrange",
      Qt::TopToolBarArea,
      { "actionGroup", "actionUngroup", "-", "actionAlign_Centers", "actionMake_same_width",
        "actionMake_same_height" } },
    { "tbArrangeLong",
      "Arrange (long)",
      Qt::TopToolBarArea,
      { "actionGroup",
        "actionUngroup",
        "-",
        "actionFlip_Vertical",
        "actionFlip_Horizontal",
        "actionMirror_Across_Line",
        "-",
        "actionAlign_Centers",
        "actionAlign_Left",
        "actionAlign_Vertical_Centers",
        "actionAlign_Right",
        "-",
        "actionAlign_Top",
        "actionAlign_Horizontal_Centers",
        "actionAlign_Bottom",
        "-",
        "actionMake_same_width",
        "actionMake_same_height",
        "-",
        "actionDistribute_Vertical_Centered",
        "actionDistribute_Vertical_Spaced",
        "actionDistribute_Horizontal_Centered",
        "actionDistribute_Horizontal_Spaced",
        "-",
        "actionMove_to_Upper_Left",
        "actionMove_to_Upper_Right",
        "actionMove_to_Lower_Left",
        "actionMove_to_Lower_Right",
        "actionMove_to_Page_Center",
        "actionMove_Selection" } },
    { "tbCutPalette",
      "Color Palette",
      Qt::BottomToolBarArea,
      { "actionCut_0",
        "actionCut_1",
        "actionCut_2",
        "actionCut_3",
        "actionCut_4",
        "actionCut_5",
        "actionCut_6",
        "actionCut_7",
        "actionCut_8",
        "actionCut_9",
        "actionCut_10",
        "actionCut_11",
        "actionCut_12",
        "actionCut_13",
        "actionCut_14",
        "actionCut_15",
        "actionCut_16",
        "actionCut_17",
        "actionCut_18",
        "actionCut_19",
        "actionCut_20",
        "actionCut_21",
        "actionCut_22",
        "actionCut_23",
        "actionCut_24",
        "actionCut_25",
        "actionCut_26",
        "actionCut_27",
        "actionCut_28",
        "actionCut_29",
        "-",
        "actionToolCut_1",
        "actionToolCut_2" } },
    { "tbNumericEdits", "Numeric Edits", Qt::TopToolBarArea, { "actionLock_Aspect" } },
    { "tbText", "Text Options", Qt::TopToolBarArea, {} },
    { "tbBoolTools",
      "Modifiers",
      Qt::LeftToolBarArea,
      { "actionOffset", "-", "actionWeld_Shapes", "-", "actionGrid_Array", "actionCircularArray",
        "-", "actionStart_Points" } },
    { "tbTools",
      "Creation Tools",
      Qt::LeftToolBarArea,
      { "actionSelect", "actionDraw_Lines", "actionEditNodes", "actionScissors", "actionAddTabs",
        "actionEditText", "actionMeasure" } },
    { "tbDocking",
      "Docking",
      Qt::TopToolBarArea,
      { "actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down", "-",
        "actionNesting" } },
};

// The pictures of every action that has one: the unchecked (or only) image and
// the checked one; checkedOnly marks an image registered for the checked state.
struct IconCase {
    const char *action;
    const char *file;
    const char *checkedFile;
    bool checkedOnly;
};

const IconCase Icons[] = {
    { "action_New", ":/res/icons/add-file-128.png", nullptr, false },
    { "actionProject_Edit", ":/res/icons/page-settings-256.png", nullptr, false },
    { "actionNew_Window", ":/res/icons/Window-New.png", nullptr, false },
    { "action_Open", ":/res/icons/open-folder-128.png", nullptr, false },
    { "actionImport", ":/res/icons/import-icon.png", nullptr, false },
    { "action_ShowNotes", ":/res/icons/notes-icon.png", nullptr, false },
    { "action_Save", ":/res/icons/save-128.png", nullptr, false },
    { "actionSave_As", ":/res/icons/save-as-128.png", nullptr, false },
    { "actionSave_As_Template", ":/res/icons/save-128.png", nullptr, false },
    { "actionSave_cut_file", ":/res/icons/save-128.png", nullptr, false },
    { "actionExport", ":/res/icons/export-icon.png", nullptr, false },
    { "actionPrint", ":/res/icons/Print.png", nullptr, false },
    { "actionPrint_Color", ":/res/icons/Print.png", nullptr, false },
    { "actionSave_Processed_Bitmap", ":/res/icons/blank.png", nullptr, false },
    { "actionSave_Background_Capture", ":/res/icons/blank.png", nullptr, false },
    { "actionExit", ":/res/icons/close-window-128.png", nullptr, false },
    { "actionImport_Prefs", ":/res/icons/blank.png", nullptr, false },
    { "actionExport_Prefs", ":/res/icons/blank.png", nullptr, false },
    { "actionOpen_prefs_folder", ":/res/icons/open-folder-128.png", nullptr, false },
    { "actionLoad_Prefs_Backup", ":/res/icons/settings-5-256.png", nullptr, false },
    { "actionEdit_Hotkeys", ":/res/icons/filetype-hotkeys-256.png", nullptr, false },
    { "actionImport_Bundle", ":/res/icons/blank.png", nullptr, false },
    { "actionExport_Bundle", ":/res/icons/blank.png", nullptr, false },
    { "actionExport_Vendor_Bundle", ":/res/icons/export-icon.png", nullptr, false },
    { "actEditVendorBundle", ":/res/icons/edit-2-128.png", nullptr, false },
    { "actionUndo", ":/res/icons/undo-5-128.png", nullptr, false },
    { "actionRedo", ":/res/icons/redo-5-128.png", nullptr, false },
    { "actionSelect_All", ":/res/icons/frame-all-128.png", nullptr, false },
    { "actionInvert_Selection", ":/res/icons/frame-all-128.png", nullptr, false },
    { "actionCut", ":/res/icons/cut-clipboard-icon.png", nullptr, false },
    { "actionCopy", ":/res/icons/copy-128.png", nullptr, false },
    { "actionDuplicate", ":/res/icons/copy-128.png", nullptr, false },
    { "actionDuplicateWithOperations", ":/res/icons/copy-128.png", nullptr, false },
    { "actionPaste", ":/res/icons/paste-icon.png", nullptr, false },
    { "actionPaste_in_place", ":/res/icons/blank.png", nullptr, false },
    { "actionDelete", ":/res/icons/delete-128.png", nullptr, false },
    { "actionConvert_to_Path", ":/res/icons/blank.png", nullptr, false },
    { "actionConvert_to_Bitmap", ":/res/icons/blank.png", nullptr, false },
    { "actionClose_Path", ":/res/icons/blank.png", nullptr, false },
    { "actionClose_selected_shapes_with_tolerance", ":/res/icons/blank.png", nullptr, false },
    { "actionAuto_Join_selected_shapes", ":/res/icons/blank.png", nullptr, false },
    { "actionOptimize_selected_shapes", ":/res/icons/blank.png", nullptr, false },
    { "actionDelete_Duplicate_Shapes", ":/res/icons/blank.png", nullptr, false },
    { "actionDelete_Overlapping_Lines", ":/res/icons/blank.png", nullptr, false },
    { "actionSettingsMenu", ":/res/icons/settings-5-256.png", nullptr, false },
    { "actionSelect_open_vectors", ":/res/icons/blank.png", nullptr, false },
    { "actionSelect_open_shapes_set_to_scan", ":/res/icons/blank.png", nullptr, false },
    { "actionSelect_layer_vectors", ":/res/icons/blank.png", nullptr, false },
    { "actionSelect_Contained_Shapes", ":/res/icons/blank.png", nullptr, false },
    { "actionSelect_shapes_smaller_than_selected", ":/res/icons/blank.png", nullptr, false },
    { "actionSelect", ":/res/icons/cursor-128.png", nullptr, false },
    { "actionDraw_Lines", ":/res/icons/edit-2-128.png", ":/res/icons/edit-C-128.png", false },
    { "actDrawFreehand", ":/res/icons/freehand-128.png", ":/res/icons/freehand-C-128.png", false },
    { "actEraser", ":/res/icons/eraser-2-128.png", ":/res/icons/eraser-C-128.png", false },
    { "actionEditNodes", ":/res/icons/polygon-128.png", ":/res/icons/polygon-C-128.png", false },
    { "actionScissors", ":/res/icons/cut-128.png", nullptr, false },
    { "actionAddTabs", ":/res/icons/tabs-128.png", ":/res/icons/tabs-C-128.png", false },
    { "actionEditText", ":/res/icons/letter-a-128.png", ":/res/icons/letter-a-C-128.png", false },
    { "actionMeasure", ":/res/icons/ruler-120.png", nullptr, false },
    { "actionCreate_BarCode", ":/res/icons/qrcode.png", nullptr, false },
    { "actInsertBraille", ":/res/icons/braille.png", nullptr, false },
    { "actionOffset", ":/res/icons/offset.png", ":/res/icons/offset-C.png", false },
    { "actionWeld_Shapes", ":/res/icons/weld-128.png", nullptr, false },
    { "actionUnion", ":/res/icons/bool-union.png", nullptr, false },
    { "actionSubtract", ":/res/icons/bool-difference.png", nullptr, false },
    { "actionIntersection", ":/res/icons/bool-intersection.png", nullptr, false },
    { "actionBoolean_Tools", ":/res/icons/boolean.png", nullptr, false },
    { "actionCut_Shapes", ":/res/icons/blank.png", nullptr, false },
    { "actionTrace_Image", ":/res/icons/blank.png", nullptr, false },
    { "actionApply_Path_to_Text", ":/res/icons/blank.png", nullptr, false },
    { "actionApply_Crop_Path_to_Image", ":/res/icons/blank.png", nullptr, false },
    { "actionResize_Slots", ":/res/icons/blank.png", nullptr, false },
    { "actionWarp_Selection", ":/res/icons/blank.png", nullptr, false },
    { "actionDeform_Selection", ":/res/icons/blank.png", nullptr, false },
    { "actShapeMaker", ":/res/icons/Icon-ShapeBuilder.png",
      ":/res/icons/Icon-ShapeBuilderColor.png", false },
    { "actionGenerate_Tangent_Circle", ":/res/icons/blank.png", nullptr, false },
    { "actionRectangle", ":/res/icons/square-outline-128.png",
      ":/res/icons/square-outline-C-128.png", false },
    { "actionEllipse", ":/res/icons/circle-outline-128.png", ":/res/icons/circle-outline-C-128.png",
      false },
    { "actionTriangle", ":/res/icons/triangle-128.png", ":/res/icons/triangle-C-128.png", false },
    { "actionPentagon", ":/res/icons/pentagon-128.png", ":/res/icons/pentagon-C-128.png", false },
    { "actionPolygon", ":/res/icons/hexagon-128.png", ":/res/icons/hexagon-C-128.png", false },
    { "actionOctagon", ":/res/icons/octagon-128.png", ":/res/icons/octagon-C-128.png", false },
    { "actionStar", ":/res/icons/star-128.png", ":/res/icons/star-C-128.png", false },
    { "actionDualStar", ":/res/icons/dualstar-128.png", ":/res/icons/dualstar-C-128.png", false },
    { "actionGroup", ":/res/icons/conference-128.png", nullptr, false },
    { "actionUngroup", ":/res/icons/user-4-128.png", nullptr, false },
    { "actionAuto_Group", ":/res/icons/blank.png", nullptr, false },
    { "actionFlip_Horizontal", ":/res/icons/flip-horizontal-128.png", nullptr, false },
    { "actionFlip_Vertical", ":/res/icons/flip-vertical-128.png", nullptr, false },
    { "actionMirror_Across_Line", ":/res/icons/mirror-along-line.png", nullptr, false },
    { "actionRotate_90_Clockwise", ":/res/icons/cw-2-128.png", nullptr, false },
    { "actionRotate_90_Counter_Clockwise", ":/res/icons/ccw-2-128.png", nullptr, false },
    { "actionTwo_Point_Rotate_Scale", ":/res/icons/blank.png", nullptr, false },
    { "actionNesting", ":/res/icons/quicknest-128.png", nullptr, true },
    { "actionSVGNest", ":/res/icons/blank.png", nullptr, false },
    { "actionGrid_Array", ":/res/icons/grid-three-up-128.png", nullptr, false },
    { "actionCircularArray", ":/res/icons/CircularArray.png", nullptr, false },
    { "actionCopy_Along_Path", ":/res/icons/blank.png", nullptr, false },
    { "actionRubber_band_outline_from_selection", ":/res/icons/blank.png", nullptr, false },
    { "actionBreak_apart", ":/res/icons/blank.png", nullptr, false },
    { "actionPush_forward_in_draw_order", ":/res/icons/blank.png", nullptr, false },
    { "actionPush_backward_in_draw_order", ":/res/icons/blank.png", nullptr, false },
    { "actionPush_to_front", ":/res/icons/blank.png", nullptr, false },
    { "actionPush_to_back", ":/res/icons/blank.png", nullptr, false },
    { "actionLock_Selected_Shapes", ":/res/icons/padlock-3-128.png", nullptr, false },
    { "actionUnlock_Selected_Shapes", ":/res/icons/padlock-4-128.png", nullptr, false },
    { "actionAlign_Centers", ":/res/icons/center-both-icon-128.png", nullptr, false },
    { "actionAlign_Left", ":/res/icons/align-left-128.png", nullptr, false },
    { "actionAlign_Right", ":/res/icons/align-right-128.png", nullptr, false },
    { "actionAlign_Top", ":/res/icons/align-top-128.png", nullptr, false },
    { "actionAlign_Bottom", ":/res/icons/align-bottom-128.png", nullptr, false },
    { "actionAlign_Horizontal_Centers", ":/res/icons/align-h-center-128.png", nullptr, false },
    { "actionAlign_Vertical_Centers", ":/res/icons/align-center-128.png", nullptr, false },
    { "actionDistribute_Horizontal_Spaced", ":/res/icons/distribute-h-spaced-128.png", nullptr,
      false },
    { "actionDistribute_Horizontal_Centered", ":/res/icons/distribute-h-center-128.png", nullptr,
      false },
    { "actionDistribute_Vertical_Spaced", ":/res/icons/distribute-v-spaced-128.png", nullptr,
      false },
    { "actionDistribute_Vertical_Centered", ":/res/icons/distribute-v-center-128.png", nullptr,
      false },
    { "actionMove_H_Together", ":/res/icons/blank.png", nullptr, false },
    { "actionMove_V_Together", ":/res/icons/blank.png", nullptr, false },
    { "actionDock_Left", ":/res/icons/dock-left-128.png", nullptr, true },
    { "actionDock_Right", ":/res/icons/dock-right-128.png", nullptr, true },
    { "actionDock_Up", ":/res/icons/dock-up-128.png", nullptr, true },
    { "actionDock_Down", ":/res/icons/dock-down-128.png", nullptr, true },
    { "actionMove_to_Laser_Position", ":/res/icons/laserpos-128.png", nullptr, false },
    { "actionMove_to_Page_Center", ":/res/icons/cenetered-128.png", nullptr, false },
    { "actionMove_to_Upper_Left", ":/res/icons/upper-left-128.png", nullptr, false },
    { "actionMove_to_Upper_Right", ":/res/icons/upper-right-128.png", nullptr, false },
    { "actionMove_to_Lower_Left", ":/res/icons/lower-left-128.png", nullptr, false },
    { "actionMove_to_Lower_Right", ":/res/icons/lower-right-128.png", nullptr, false },
    { "actionMove_to_Left", ":/res/icons/mid-left.png", nullptr, false },
    { "actionMove_to_Right", ":/res/icons/mid-right.png", nullptr, false },
    { "actionMove_to_Top", ":/res/icons/mid-top.png", nullptr, false },
    { "actionMove_to_Bottom", ":/res/icons/mid-bottom.png", nullptr, false },
    { "actionMove_Laser_to_Selection_Center", ":/res/icons/cenetered-128.png", nullptr, false },
    { "actionMove_Laser_to_Upper_Left_of_Selection", ":/res/icons/upper-left-128.png", nullptr,
      false },
    { "actionMove_Laser_to_Upper_Right_of_Selection", ":/res/icons/upper-right-128.png", nullptr,
      false },
    { "actionMove_Laser_to_Lower_Left_of_Selection", ":/res/icons/lower-left-128.png", nullptr,
      false },
    { "actionMove_Laser_to_Lower_Right_of_Selection", ":/res/icons/lower-right-128.png", nullptr,
      false },
    { "actionMove_Laser_to_Top_of_Selection", ":/res/icons/mid-top.png", nullptr, false },
    { "actionMove_Laser_to_Bottom_of_Selection", ":/res/icons/mid-bottom.png", nullptr, false },
    { "actionMove_Laser_to_Left_of_Selection", ":/res/icons/mid-left.png", nullptr, false },
    { "actionMove_Laser_to_Right_of_Selection", ":/res/icons/mid-right.png", nullptr, false },
    { "actionJog_Laser_Left", ":/res/icons/blank.png", nullptr, false },
    { "actionJog_Laser_Right", ":/res/icons/blank.png", nullptr, false },
    { "actionJog_Laser_Down", ":/res/icons/blank.png", nullptr, false },
    { "actionJog_Laser_Up", ":/res/icons/blank.png", nullptr, false },
    { "actionCenter_Finder", ":/res/icons/center-both-icon-128.png", nullptr, false },
    { "actionTool_Library", ":/res/icons/blank.png", nullptr, false },
    { "actionTab_Wizard", ":/res/icons/blank.png", nullptr, false },
    { "actionDevice_Settings", ":/res/icons/settings-24-128.png", nullptr, false },
    { "actionMachine_Settings", ":/res/icons/cnc-machine-128.png", nullptr, false },
    { "actionTroubleshooter", ":/res/icons/Icons_Camera_Zoom_128.png", nullptr, false },
    { "actionReset_to_Default_Layout", ":/res/icons/blank.png", nullptr, false },
    { "actionPreview", ":/res/icons/desktop-2-128.png", nullptr, false },
    { "actionZoom_to_Page", ":/res/icons/zoom-page-128.png", nullptr, false },
    { "actionZoom_In", ":/res/icons/zoom-in-2-128.png", nullptr, false },
    { "actionZoom_Out", ":/res/icons/zoom-out-2-128.png", nullptr, false },
    { "actionFrame_Selection", ":/res/icons/zoom-selection-128.png", nullptr, false },
    { "actionProfile_Manager", ":/res/icons/ProfileManager.png", nullptr, false },
    { "actionVendor_URL", ":/res/icons/blank.png", nullptr, false },
    { "actionSupport_URL", ":/res/icons/blank.png", nullptr, false },
    { "actionSupport_Email", ":/res/icons/blank.png", nullptr, false },
    { "actionCommunity_URL", ":/res/icons/blank.png", nullptr, false },
    { "actionAbout_Corvane", ":/res/icons/ostrane-square-256.png", nullptr, false },
    { "actionSupport_Forum", ":/res/icons/ostrane-square-256.png", nullptr, false },
    { "actionSubmit_Feature_Request", ":/res/icons/ostrane-square-256.png", nullptr, false },
    { "actionReport_a_Bug", ":/res/icons/bug-128.png", nullptr, false },
    { "actionHelp_and_Notes", ":/res/icons/help-128.png", nullptr, false },
    { "actionOnline_Documentation", ":/res/icons/help-128.png", nullptr, false },
    { "actionPDF_Documentation_Link", ":/res/icons/help-128.png", nullptr, false },
    { "actionOnline_Video_Tutorials", ":/res/icons/desktop-2-128.png", nullptr, false },
    { "actionView_Usage_Data", ":/res/icons/blank.png", nullptr, false },
    { "actionGenerate_Support_Data", ":/res/icons/help-128.png", nullptr, false },
    { "actionCamera_Chooser", ":/res/icons/camera-4-128.png", nullptr, false },
    { "actionCheck_for_Updates", ":/res/icons/ostrane-square-256.png", nullptr, false },
    { "actionTest_QNumEntry", ":/res/icons/blank.png", nullptr, false },
    { "actionInspect_Project_Shapes", ":/res/icons/blank.png", nullptr, false },
    { "actionPan_Drag_View", ":/res/icons/cursor-move_323814_256.png", nullptr, false },
    { "actionCapture_Camera_Image", ":/res/icons/camera-4-128.png", nullptr, false },
    { "actionSettingsTool", ":/res/icons/settings-5-256.png", nullptr, false },
    { "actionMake_same_width", ":/res/icons/picture-size-width_128.png", nullptr, false },
    { "actionMake_same_height", ":/res/icons/picture-size-height_128.png", nullptr, false },
    { "actionMove_Selection", ":/res/icons/laserpos-128.png", nullptr, false },
    { "actionLock_Aspect", ":/res/icons/padlock-4-128.png", ":/res/icons/padlock-3-128.png",
      false },
    { "actionStart_Points", ":/res/icons/startpoint-128.png", nullptr, false },
    { "actionConvert_to_cut", ":/res/icons/blank.png", nullptr, false },
    { "actionDrag_View", ":/res/icons/hand-3-128.png", nullptr, false },
    { "actionCalibrate_Camera", ":/res/camera/lensClean.png", nullptr, false },
    { "actionEdit_Calibration_Value", ":/res/icons/hashtag.png", nullptr, false },
    { "actionRotary_Setup", ":/res/icons/rotate-rotary.png", nullptr, false },
    { "actionCalibrate_Camera_Alignment", ":/res/icons/camera-4-128.png", nullptr, false },
    { "actionAlign_Vertically", ":/res/icons/align-vertical.png", nullptr, false },
    { "actionAlign_Horizontally", ":/res/icons/align-horizontal.png", nullptr, false },
    { "actionDistribute_Horizontally", ":/res/icons/distribute-horizontal.png", nullptr, false },
    { "actionDistribute_Vertically", ":/res/icons/distribute-vertical.png", nullptr, false },
    { "actionRound_Corners", ":/res/icons/corner-fillet.png", nullptr, false },
    { "actCoveCorners", ":/res/icons/corner-cove.png", nullptr, false },
    { "actionFocus_Test", ":/res/icons/focus.png", nullptr, false },
    { "actionSet_First_Target_Position", ":/res/icons/pnc-target-1.png", nullptr, false },
    { "actionSet_Second_Target_Position", ":/res/icons/pnc-target-2.png", nullptr, false },
    { "actionAlign_Output_to_Targets", ":/res/icons/focus.png", nullptr, false },
    { "actionFeeder_Setup", ":/res/icons/conveyor.png", nullptr, false },
    { "actionToggle_Wireframe_Filled", ":/res/icons/blank.png", nullptr, false },
    { "actionInterval_Test", ":/res/icons/bidirectional.png", nullptr, false },
    { "actionAdjust_Image", ":/res/icons/blank.png", nullptr, false },
    { "actManageWebTools", ":/res/icons/settings-12-128.png", nullptr, false },
    { "actionAlignment_Tools", ":/res/icons/align-left-128.png", nullptr, false },
    { "actionPrint_and_Cut", ":/res/icons/print_and_cut.png", nullptr, false },
    { "actionMaterial_Test", ":/res/icons/grid-three-up-128.png", nullptr, false },
    { "actionDogbone_Corners", ":/res/icons/corner-dogbone.png", nullptr, false },
    { "actionTbone_Corners", ":/res/icons/corner-tbone.png", nullptr, false },
};

struct ShortcutCase {
    const char *action;
    const char *text;
};

const ShortcutCase Shortcuts[] = {
    { "action_New", "Ctrl+N" },
    { "action_Open", "Ctrl+O" },
    { "actionImport", "Ctrl+I" },
    { "action_ShowNotes", "Ctrl+Alt+N" },
    { "action_Save", "Ctrl+S" },
    { "actionSave_As", "Ctrl+Shift+S" },
    { "actionSave_cut_file", "Alt+Shift+L" },
    { "actionExport", "Alt+X" },
    { "actionPrint", "Ctrl+P" },
    { "actionPrint_Color", "Ctrl+Shift+P" },
    { "actionExit", "Ctrl+Q" },
    { "actionUndo", "Ctrl+Z" },
    { "actionRedo", "Ctrl+Shift+Z" },
    { "actionSelect_All", "Ctrl+A" },
    { "actionInvert_Selection", "Ctrl+Shift+I" },
    { "actionCut", "Ctrl+X" },
    { "actionCopy", "Ctrl+C" },
    { "actionDuplicate", "Ctrl+D" },
    { "actionDuplicateWithOperations", "Ctrl+Shift+D" },
    { "actionPaste", "Ctrl+V" },
    { "actionPaste_in_place", "Alt+V" },
    { "actionConvert_to_Path", "Ctrl+Shift+C" },
    { "actionConvert_to_Bitmap", "Ctrl+Shift+B" },
    { "actionAuto_Join_selected_shapes", "Alt+J" },
    { "actionOptimize_selected_shapes", "Alt+Shift+O" },
    { "actionDelete_Duplicate_Shapes", "Alt+D" },
    { "actionDraw_Lines", "Ctrl+L" },
    { "actionEditNodes", "Ctrl+`" },
    { "actionScissors", "Ctrl+K" },
    { "actionAddTabs", "Ctrl+Tab" },
    { "actionEditText", "Ctrl+T" },
    { "actionMeasure", "Alt+M" },
    { "actionOffset", "Alt+O" },
    { "actionWeld_Shapes", "Ctrl+W" },
    { "actionUnion", "Alt++" },
    { "actionSubtract", "Alt+-" },
    { "actionIntersection", "Alt+*" },
    { "actionBoolean_Tools", "Ctrl+B" },
    { "actionCut_Shapes", "Alt+Shift+C" },
    { "actionTrace_Image", "Alt+T" },
    { "actionRectangle", "Ctrl+R" },
    { "actionEllipse", "Ctrl+E" },
    { "actionGroup", "Ctrl+G" },
    { "actionUngroup", "Ctrl+U" },
    { "actionFlip_Horizontal", "Ctrl+Shift+H" },
    { "actionFlip_Vertical", "Ctrl+Shift+V" },
    { "actionMirror_Across_Line", "Ctrl+Shift+M" },
    { "actionTwo_Point_Rotate_Scale", "Ctrl+2" },
    { "actionNesting", "Ctrl+Shift+N" },
    { "actionBreak_apart", "Alt+B" },
    { "actionPush_forward_in_draw_order", "PgUp" },
    { "actionPush_backward_in_draw_order", "PgDown" },
    { "actionPush_to_front", "Ctrl+PgUp" },
    { "actionPush_to_back", "Ctrl+PgDown" },
    { "actionAlign_Centers", "Alt+Home" },
    { "actionAlign_Left", "Alt+Left" },
    { "actionAlign_Right", "Alt+Right" },
    { "actionAlign_Top", "Alt+Up" },
    { "actionAlign_Bottom", "Alt+Down" },
    { "actionAlign_Horizontal_Centers", "Alt+PgDown" },
    { "actionAlign_Vertical_Centers", "Alt+PgUp" },
    { "actionMove_H_Together", "Alt+Shift+H" },
    { "actionMove_V_Together", "Alt+Shift+V" },
    { "actionDock_Left", "Meta+Ctrl+Shift+A" },
    { "actionDock_Right", "Meta+Ctrl+Shift+D" },
    { "actionDock_Up", "Meta+Ctrl+Shift+W" },
    { "actionDock_Down", "Meta+Ctrl+Shift+S" },
    { "actionJog_Laser_Left", "Ctrl+Alt+[" },
    { "actionJog_Laser_Right", "Ctrl+Alt+]" },
    { "actionJog_Laser_Down", "Ctrl+Shift+[" },
    { "actionJog_Laser_Up", "Ctrl+Shift+]" },
    { "actionDevice_Management", "Alt+Shift+D" },
    { "actionPreview", "Alt+P" },
    { "actionZoom_to_Page", "Ctrl+0" },
    { "actionZoom_In", "Ctrl+=" },
    { "actionZoom_Out", "Ctrl+-" },
    { "actionFrame_Selection", "Ctrl+Shift+A" },
    { "actionToggle_Side_Panels", "F12" },
    { "actionInspect_Project_Shapes", "Ctrl+Alt+Shift+I" },
    { "actionRotary_Setup", "Ctrl+Shift+R" },
    { "actionSet_First_Target_Position", "Alt+1" },
    { "actionSet_Second_Target_Position", "Alt+2" },
    { "actionAlign_Output_to_Targets", "Alt+3" },
    { "actionFeeder_Setup", "Ctrl+Shift+F" },
    { "actionToggle_Wireframe_Filled", "Alt+Shift+W" },
    { "actionAlign_Output_to_Targets_no_scaling", "Alt+4" },
    { "actionAdjust_Image", "Alt+I" },
    { "actionPnCWizard", "Alt+0" },
    { "actionStartLaser", "Alt+S" },
    { "actionSend_to_Laser", "Alt+Shift+S" },
    { "actionPause_Laser", "Pause" },
    { "actionStop_Laser", "Ctrl+Cancel" },
    { "actionFrame_Laser", "Alt+R" },
    { "actionRubber_Band_Frame_Laser", "Alt+Shift+R" },
};

QString entryName(QAction *action)
{
    if (action->isSeparator())
        return QStringLiteral("-");
    if (QMenu *menu = action->menu())
        return menu->objectName();
    return action->objectName();
}

QStringList namesOf(const QList<QAction *> &actions)
{
    QStringList names;
    for (QAction *action : actions)
        names << entryName(action);
    return names;
}

QStringList namesOf(const std::vector<const char *> &entries)
{
    QStringList names;
    for (const char *entry : entries)
        names << QString::fromLatin1(entry);
    return names;
}

// How many pixels of two pictures differ (all of them when the sizes do).
int differingPixels(const QImage &shown, const QImage &file)
{
    if (shown.size() != file.size())
        return file.width() * file.height();
    // Compared premultiplied, as the toolkit keeps pixmaps.
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = file.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return differing;
}

class MainWindowFormTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The form as setupUi leaves it, before the window's construction
        // rearranges it.
        m_window = std::make_unique<QMainWindow>();
        m_window->setObjectName(QStringLiteral("MainWindow"));
        m_form = std::make_unique<Ui_MainWindow>();
        m_form->setupUi(m_window.get());
    }
    void TearDown() override
    {
        m_window.reset();
        m_form.reset();
        TempFolderTest::TearDown();
    }

    template<typename T> T *find(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    QAction *action(const char *name) const { return find<QAction>(name); }
    // The whole window in place of the bare form, for what the window adds.
    void useRealWindow()
    {
        m_window.reset();
        m_form.reset();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_window = std::make_unique<MainWindow>();
    }

    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<Ui_MainWindow> m_form;
};

TEST_F(MainWindowFormTest, HoldsItsNamedObjects)
{
    int actions = 0;
    QSet<QString> names;
    for (QAction *action : m_window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (action->objectName().isEmpty())
            continue;
        ++actions;
        names.insert(action->objectName());
    }
    EXPECT_EQ(actions, 299);
    EXPECT_EQ(names.size(), 299);

    int menus = 0;
    for (QMenu *menu : m_window->findChildren<QMenu *>()) {
        if (!menu->objectName().isEmpty())
            ++menus;
    }
    EXPECT_EQ(menus, 21);
    EXPECT_EQ(std::size(Menus), 21u);
    EXPECT_EQ(m_window->findChildren<QToolBar *>().size(), 9);
    EXPECT_EQ(m_window->findChildren<QDockWidget *>().size(), 2);
    EXPECT_EQ(m_window->size(), QSize(1745, 830));
    EXPECT_TRUE(m_window->acceptDrops());
    EXPECT_EQ(m_window->iconSize(), QSize(24, 24));
}

TEST_F(MainWindowFormTest, MenusHoldTheirEntriesInOrder)
{
    QStringList barMenus;
    for (QAction *entry : m_window->menuBar()->actions())
        barMenus << entryName(entry);
    EXPECT_EQ(barMenus,
              QStringList({ "menu_File", "menuEdit", "menuTools", "menuAlignArrange",
                            "menuCNC_Tools", "menuWeb_Tools", "menuWindow", "menuLanguage",
                            "menuProfiles", "menuVendorInfo", "menuHelp" }));

    QSet<QAction *> seen;
    int checked = 0;
    for (const MenuCase &c : Menus) {
        SCOPED_TRACE(c.name);
        QMenu *menu = find<QMenu>(c.name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(namesOf(menu->actions()), namesOf(c.entries));
        // A submenu belongs to the menu that shows it.
        QObject *shownBy = m_window->menuBar();
        for (const MenuCase &other : Menus) {
            if (namesOf(other.entries).contains(menu->objectName()))
                shownBy = find<QMenu>(other.name);
        }
        EXPECT_EQ(menu->parent(), shownBy);
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator() || entry->menu())
                continue;
            EXPECT_FALSE(seen.contains(entry))
                << entry->objectName().toStdString() << " is in two menus";
            seen.insert(entry);
            EXPECT_EQ(entry->parent(), m_window.get());
        }
        ++checked;
    }
    EXPECT_EQ(checked, 21);

    // Eight submenus carry the blank picture, the two others none.
    int blankSubmenus = 0;
    for (const char *name :
         { "menuFilePrefs", "menuFileBundles", "menuImage_options", "menuAlign", "menuDistribute",
           "menuDock", "menuMove_Selected_Objects", "menuMove_Laser_to_Selection" }) {
        blankSubmenus += find<QMenu>(name)->icon().isNull() ? 0 : 1;
    }
    EXPECT_EQ(blankSubmenus, 8);
    EXPECT_TRUE(find<QMenu>("menuSelection_Tools")->icon().isNull());
    EXPECT_TRUE(find<QMenu>("menuDraw_Shape")->icon().isNull());
}

TEST_F(MainWindowFormTest, StartsWithTheFormsStates)
{
    QMenu *profiles = find<QMenu>("menuProfiles");
    ASSERT_EQ(profiles->actions().size(), 1);
    EXPECT_EQ(profiles->actions().first()->text(), QStringLiteral("Profile Manager"));
    EXPECT_TRUE(find<QMenu>("menuLanguage")->actions().isEmpty());
    EXPECT_TRUE(find<QMenu>("menuWeb_Tools")->actions().isEmpty());
    EXPECT_TRUE(find<QMenu>("menuWindow")->actions().last()->isSeparator());

    for (const char *name : { "actionCut", "actionCopy", "actionPaste", "actionExport",
                              "actionGenerate_Tangent_Circle", "actionSave_Processed_Bitmap",
                              "actionCamera_Chooser", "actionCapture_Camera_Image" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(action(name)->isEnabled());
    }
    for (const char *name : { "actionSave_Processed_Bitmap", "actionCamera_Chooser",
                              "actionCapture_Camera_Image", "actionSave_Background_Capture" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(action(name)->isVisible());
    }
    // Hidden actions read as disabled; shown again, only the ones the form
    // disabled stay so.
    for (const char *name : { "actionSave_Background_Capture", "actionSave_Processed_Bitmap" })
        action(name)->setVisible(true);
    EXPECT_TRUE(action("actionSave_Background_Capture")->isEnabled());
    EXPECT_FALSE(action("actionSave_Processed_Bitmap")->isEnabled());
    EXPECT_TRUE(action("actionDelete")->isEnabled());

    int checkable = 0;
    int checked = 0;
    for (QAction *each : m_window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        checkable += each->isCheckable() ? 1 : 0;
        checked += each->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(action("actionLock_Aspect")->isChecked());
    EXPECT_TRUE(action("actEraser")->isCheckable());
    EXPECT_FALSE(action("actionUndo")->isCheckable());
    EXPECT_GT(checkable, 32);

    EXPECT_EQ(action("actionSave_As_Template")->menuRole(), QAction::NoRole);
    EXPECT_EQ(action("action_Save")->menuRole(), QAction::TextHeuristicRole);
    EXPECT_TRUE(action("actionDelete")->isIconVisibleInMenu());
    EXPECT_FALSE(action("actionSave_Background_Capture")->isIconVisibleInMenu());
    EXPECT_FALSE(action("actionCamera_Chooser")->isShortcutVisibleInContextMenu());
}

TEST_F(MainWindowFormTest, TextsAndTipsAreTheForms)
{
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Ostrane"));
    EXPECT_EQ(action("action_New")->text(), QStringLiteral("&New"));
    EXPECT_EQ(action("actionRotate_90_Clockwise")->text(), QStringLiteral("Rotate 90° Clockwise"));
    // The toolkit's default tip drops the mnemonic and the ellipsis.
    EXPECT_EQ(action("actionSave_As")->toolTip(), QStringLiteral("Save As"));
    EXPECT_EQ(action("actEditVendorBundle")->toolTip(), QStringLiteral("Edit Vendor Bundle"));
    EXPECT_EQ(action("action_ShowNotes")->toolTip(), QStringLiteral("Show project notes"));
    EXPECT_EQ(action("actionDistribute_Horizontally")->text(),
              QStringLiteral("actionDistribute_Horizontally"));
    EXPECT_EQ(
        action("actionPaste_in_place")->statusTip(),
        QStringLiteral(
            "Paste the clipboard contents to the exact same location they were when copied."));
    EXPECT_TRUE(action("action_New")->statusTip().isEmpty());
    // Tokens stay for the hot-key manager to fill.
    EXPECT_TRUE(action("actionRectangle")
                    ->toolTip()
                    .contains(QStringLiteral("Create Rectangle ({shortcut})")));
    EXPECT_TRUE(Qt::mightBeRichText(action("actionRectangle")->toolTip()));
    EXPECT_TRUE(
        action("actionStart_Points")->toolTip().contains(QStringLiteral("{shift} + Click")));
    const QString nodes = action("actionEditNodes")->toolTip();
    for (const char *row : { "Smooth Node or Line", "Insert Node at midpoint", "Align Selected" })
        EXPECT_TRUE(nodes.contains(QLatin1String(row))) << row;
    EXPECT_EQ(action("actionScissors")->toolTip().count(QLatin1Char('\n')), 1);
    EXPECT_FALSE(Qt::mightBeRichText(action("actionScissors")->toolTip()));
    // A tip that shows no words.
    const QString tangent = action("actionGenerate_Tangent_Circle")->toolTip();
    EXPECT_FALSE(tangent.isEmpty());
    EXPECT_TRUE(QTextDocumentFragment::fromHtml(tangent).toPlainText().trimmed().isEmpty());
    for (int i = 0; i < 30; ++i) {
        QAction *palette = m_window->findChild<QAction *>(QStringLiteral("actionCut_%1").arg(i));
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(palette->text(), QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(palette->isCheckable());
        EXPECT_TRUE(palette->icon().isNull());
    }
    EXPECT_EQ(action("actionToolCut_2")->text(), QStringLiteral("T2"));
}

TEST_F(MainWindowFormTest, ShortcutsAreOneKeyCombinationEach)
{
    int checked = 0;
    for (const ShortcutCase &c : Shortcuts) {
        SCOPED_TRACE(c.action);
        const QKeySequence keys = action(c.action)->shortcut();
        ASSERT_EQ(keys.count(), 1) << c.text;
        EXPECT_NE(keys[0].key(), Qt::Key_unknown);
        EXPECT_EQ(keys,
                  QKeySequence::fromString(QString::fromUtf8(c.text), QKeySequence::PortableText));
        ++checked;
    }
    EXPECT_EQ(checked, 94);

    struct Expected {
        const char *action;
        QKeyCombination keys;
    };
    const Expected expected[] = {
        { "actionEditNodes", Qt::CTRL | Qt::Key_QuoteLeft },
        { "actionUnion", Qt::ALT | Qt::Key_Plus },
        { "actionSubtract", Qt::ALT | Qt::Key_Minus },
        { "actionIntersection", Qt::ALT | Qt::Key_Asterisk },
        { "actionZoom_In", Qt::CTRL | Qt::Key_Equal },
        { "actionJog_Laser_Left", Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft },
        { "actionJog_Laser_Up", Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight },
        { "actionPause_Laser", QKeyCombination(Qt::Key_Pause) },
        { "actionStop_Laser", Qt::CTRL | Qt::Key_Cancel },
        { "actionDock_Left", Qt::META | Qt::CTRL | Qt::SHIFT | Qt::Key_A },
        { "actionPush_forward_in_draw_order", QKeyCombination(Qt::Key_PageUp) },
        { "actionPush_backward_in_draw_order", QKeyCombination(Qt::Key_PageDown) },
        { "actionPush_to_back", Qt::CTRL | Qt::Key_PageDown },
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.action);
        EXPECT_EQ(action(e.action)->shortcut(), QKeySequence(e.keys));
    }
}

TEST_F(MainWindowFormTest, EveryIconIsAProjectResource)
{
    int checked = 0;
    for (const IconCase &c : Icons) {
        SCOPED_TRACE(c.action);
        QAction *each = action(c.action);
        ASSERT_NE(each, nullptr);
        const QImage image(QString::fromLatin1(c.file));
        ASSERT_FALSE(image.isNull()) << c.file;
        const QIcon icon = each->icon();
        ASSERT_FALSE(icon.isNull());
        const QIcon::State state = c.checkedOnly ? QIcon::On : QIcon::Off;
        // The action shows that very picture, at the file's own size.
        EXPECT_EQ(differingPixels(icon.pixmap(image.size(), QIcon::Normal, state).toImage(), image),
                  0)
            << c.file << " " << icon.pixmap(image.size(), QIcon::Normal, state).size().width();
        if (c.checkedFile) {
            const QImage checkedImage(QString::fromLatin1(c.checkedFile));
            ASSERT_FALSE(checkedImage.isNull()) << c.checkedFile;
            EXPECT_EQ(differingPixels(
                          icon.pixmap(checkedImage.size(), QIcon::Normal, QIcon::On).toImage(),
                          checkedImage),
                      0)
                << c.checkedFile;
        }
        // Every picture but the blank one draws something.
        if (!QByteArray(c.file).endsWith("/blank.png")) {
            int opaque = 0;
            for (int y = 0; y < image.height(); y += 4)
                for (int x = 0; x < image.width(); x += 4)
                    opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            EXPECT_GT(opaque, 20) << c.file;
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(Icons)));

    // Actions with no picture in the form have none.
    QSet<QString> withIcons;
    for (const IconCase &c : Icons)
        withIcons.insert(QString::fromLatin1(c.action));
    for (QAction *each : m_window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (!each->objectName().isEmpty() && !withIcons.contains(each->objectName()))
            EXPECT_TRUE(each->icon().isNull()) << each->objectName().toStdString();
    }
    // One icon object for each set of pictures.
    EXPECT_EQ(action("actionCopy")->icon().cacheKey(),
              action("actionDuplicate")->icon().cacheKey());
    EXPECT_EQ(action("actionCopy")->icon().cacheKey(),
              action("actionDuplicateWithOperations")->icon().cacheKey());

    for (const char *name : { "btnAddPage", "btnDuplicatePage", "btnRemovePage", "btnPageSetup" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(find<QToolButton>(name)->icon().pixmap(QSize(24, 24)).isNull());
    }
    EXPECT_EQ(find<QToolButton>("btnPageSetup")->icon().cacheKey(),
              action("actionProject_Edit")->icon().cacheKey());
}

TEST_F(MainWindowFormTest, ToolBarsHoldTheirEntriesWhereTheFormPutsThem)
{
    // The form alone, before the window adds its own widgets.
    QMainWindow plain;
    Ui_MainWindow form;
    form.setupUi(&plain);
    int checked = 0;
    for (const ToolBarCase &c : ToolBars) {
        SCOPED_TRACE(c.name);
        QToolBar *bar = plain.findChild<QToolBar *>(QString::fromLatin1(c.name));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(plain.toolBarArea(bar), c.area);
        EXPECT_EQ(namesOf(bar->actions()), namesOf(c.entries));
        ++checked;
    }
    EXPECT_EQ(checked, 9);
    EXPECT_TRUE(form.statusBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size() <= 1);

    EXPECT_EQ(find<QToolBar>("tbCutPalette")->iconSize(), QSize(18, 18));
    EXPECT_EQ(find<QToolBar>("tbText")->iconSize(), QSize(20, 20));
    EXPECT_EQ(find<QToolBar>("tbMain")->iconSize(), QSize(24, 24));
    EXPECT_EQ(find<QToolBar>("tbDocking")->allowedAreas(),
              Qt::TopToolBarArea | Qt::BottomToolBarArea);
    EXPECT_TRUE(m_window->toolBarBreak(find<QToolBar>("tbNumericEdits")));
    EXPECT_FALSE(m_window->toolBarBreak(find<QToolBar>("tbArrangement")));

    // One action object serves a menu and the tool bars at once: disabling
    // it disables every place it shows.
    QAction *group = action("actionGroup");
    group->setEnabled(false);
    for (const char *name : { "tbArrangement", "tbArrangeLong" }) {
        QWidget *button = find<QToolBar>(name)->widgetForAction(group);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
    }
    // The camera capture sits in the main bar but shows no button.
    QWidget *capture
        = find<QToolBar>("tbMain")->widgetForAction(action("actionCapture_Camera_Image"));
    EXPECT_TRUE(!capture || !capture->isVisibleTo(find<QToolBar>("tbMain")));

    // The window appends its unit switch to the numeric edits.
    useRealWindow();
    const QList<QAction *> numeric = find<QToolBar>("tbNumericEdits")->actions();
    ASSERT_EQ(numeric.size(), 3);
    EXPECT_TRUE(numeric.at(1)->isSeparator());
    EXPECT_EQ(find<QToolBar>("tbNumericEdits")->widgetForAction(numeric.at(2)),
              find<QWidget>("UnitsContainer"));
}

TEST_F(MainWindowFormTest, CentralWidgetAndDocksAreBuiltAsTheFormSays)
{
    QWidget *central = m_window->centralWidget();
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->objectName(), QStringLiteral("centralWidget"));
    QWidget *editPage = find<QWidget>("ewEditPageContainer");
    QWidget *controlPanel = find<QWidget>("operationsView");
    ASSERT_TRUE(editPage && controlPanel);
    EXPECT_EQ(editPage->parent(), central);
    EXPECT_EQ(controlPanel->parent(), central);
    EXPECT_EQ(find<QWidget>("pageTabsContainer")->parent(), editPage);

    auto *tabs = find<QTabBar>("tbPages");
    ASSERT_NE(tabs, nullptr);
    EXPECT_FALSE(tabs->tabsClosable());
    EXPECT_FALSE(tabs->isMovable());
    EXPECT_FALSE(tabs->expanding());
    const struct {
        const char *name;
        const char *text;
        const char *tip;
    } buttons[] = {
        { "btnAddPage", "+", "Add Page" },
        { "btnDuplicatePage", "...", "Duplicate Page" },
        { "btnRemovePage", "-", "Remove Page" },
        { "btnPageSetup", "Setup", "Page Setup (workpiece size for this page)" },
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        auto *button = find<QToolButton>(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parent(), find<QWidget>("pageTabsContainer"));
        EXPECT_EQ(button->text(), QString::fromLatin1(b.text));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tip));
    }

    auto *view = m_window->findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), editPage);
    for (const QPalette::ColorGroup group :
         { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        EXPECT_EQ(view->palette().color(group, QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(view->palette().color(group, QPalette::Window), QColor(Qt::white));
    }
    EXPECT_EQ(view->font().pointSize(), 10);
    EXPECT_TRUE(view->hasMouseTracking());
    EXPECT_EQ(view->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(view->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(view->autoFillBackground());

    EXPECT_EQ(find<QLabel>("labelOperationMode")->text(), QStringLiteral("Control Mode"));
    EXPECT_EQ(find<QLabel>("labelOperationMode")->alignment(), Qt::AlignCenter);
    auto *splitter = find<QSplitter>("splitterGandP");
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->parent(), controlPanel);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0), find<QListView>("listOperations"));
    EXPECT_EQ(splitter->widget(1),
              m_window->findChild<StaticSimulationWidget *>(QStringLiteral("simulationPreview")));
    EXPECT_EQ(find<QListView>("listOperations")->minimumSize(), QSize(170, 0));

    auto *operations = m_window->findChild<OperationsView *>(QStringLiteral("dwTop"));
    auto *job = m_window->findChild<JobControlWidget *>(QStringLiteral("dwBottom"));
    ASSERT_TRUE(operations && job);
    EXPECT_EQ(operations->windowTitle(), QStringLiteral("Operations"));
    EXPECT_EQ(job->windowTitle(), QStringLiteral("Job Control"));
    EXPECT_EQ(m_window->dockWidgetArea(operations), Qt::RightDockWidgetArea);
    EXPECT_EQ(m_window->dockWidgetArea(job), Qt::RightDockWidgetArea);
    EXPECT_EQ(operations->minimumSize(), QSize(349, 302));
    EXPECT_TRUE(operations->autoFillBackground());
    EXPECT_EQ(job->minimumSize(), QSize(397, 180));
    EXPECT_EQ(job->maximumSize(), QSize(524287, 524287));

    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The operations dock sits above the job control dock.
    EXPECT_LT(operations->geometry().top(), job->geometry().top());
    // The tab row keeps its natural height; the design view takes the rest.
    EXPECT_GT(view->height(), find<QWidget>("pageTabsContainer")->height());
    // The form puts nothing into the status bar but the highlighted message line.
    EXPECT_EQ(m_window->statusBar()->objectName(), QStringLiteral("statusBar"));
    for (QWidget *child :
         m_window->statusBar()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName() == QStringLiteral("highlightLabel"))
            continue;
        EXPECT_NE(qobject_cast<QSizeGrip *>(child), nullptr) << child->metaObject()->className();
    }
}

TEST_F(MainWindowFormTest, RetranslatingResetsTextsButKeepsStates)
{
    useRealWindow();
    QAction *cut = action("actionCut");
    QAction *rectangle = action("actionRectangle");
    QAction *lock = action("actionLock_Aspect");
    cut->setEnabled(true);
    cut->setShortcut(QKeySequence(Qt::Key_F9));
    cut->setText(QStringLiteral("changed"));
    rectangle->setToolTip(QStringLiteral("Create Rectangle (Ctrl+R)"));
    lock->setChecked(false);
    action("actionSave_Background_Capture")->setVisible(true);
    find<QToolButton>("btnAddPage")->setText(QStringLiteral("x"));
    find<QToolBar>("tbMain")->setWindowTitle(QStringLiteral("x"));
    find<QMenu>("menuHelp")->setTitle(QStringLiteral("x"));

    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(m_window.get(), &change);

    EXPECT_EQ(cut->text(), QStringLiteral("C&ut"));
    EXPECT_EQ(cut->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_TRUE(rectangle->toolTip().contains(QStringLiteral("{shortcut}")));
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_FALSE(lock->isChecked());
    EXPECT_TRUE(action("actionSave_Background_Capture")->isVisible());
    EXPECT_EQ(find<QToolButton>("btnAddPage")->text(), QStringLiteral("+"));
    EXPECT_EQ(find<QToolBar>("tbMain")->windowTitle(), QStringLiteral("Main"));
    EXPECT_EQ(find<QMenu>("menuHelp")->title(), QStringLiteral("&Help"));
}

} // namespace
