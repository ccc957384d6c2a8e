#include "Ui_MainWindow.h"

#include "EditWindow.h"
#include "ui/control/JobControlWidget.h"
#include "ui/operations/OperationsView.h"
#include "ui/preview/StaticSimulationWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QSpacerItem>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

enum ActionFlag : unsigned {
    Checkable = 1u << 0,
    Checked = 1u << 1,
    Disabled = 1u << 2,
    Hidden = 1u << 3,
    NoMenuRole = 1u << 4,
    IconInMenu = 1u << 5,
    NoIconInMenu = 1u << 6,
    NoShortcutInContextMenu = 1u << 7,
    // The one picture is registered for the checked state and stands for both.
    IconForCheckedOnly = 1u << 8,
};

// One action of the form. Texts are source texts of the "MainWindow"
// context; null tips and shortcuts mean none (the tool tip then is the
// toolkit's default, the text without "&" and "...").
struct ActionForm {
    QAction *Ui_MainWindow::*member;
    const char *name;
    const char *text;
    const char *shortcut;
    const char *toolTip;
    const char *statusTip;
    // A file of ":/res/icons/", or a whole resource path.
    const char *icon;
    const char *checkedIcon;
    unsigned flags;
};

const ActionForm Actions[] = {
    { &Ui_MainWindow::action_New, "action_New", QT_TRANSLATE_NOOP("MainWindow", "&New"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+N"), nullptr, nullptr, "add-file-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionProject_Edit, "actionProject_Edit",
      QT_TRANSLATE_NOOP("MainWindow", "Project Setup Edit"), nullptr, nullptr, nullptr,
      "page-settings-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionNew_Window, "actionNew_Window",
      QT_TRANSLATE_NOOP("MainWindow", "New Window"), nullptr, nullptr, nullptr, "Window-New.png",
      nullptr, 0 },
    { &Ui_MainWindow::action_Open, "action_Open", QT_TRANSLATE_NOOP("MainWindow", "&Open"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+O"), nullptr, nullptr, "open-folder-128.png", nullptr,
      0 },
    { &Ui_MainWindow::actionImport, "actionImport", QT_TRANSLATE_NOOP("MainWindow", "&Import"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+I"), nullptr, nullptr, "import-icon.png", nullptr, 0 },
    { &Ui_MainWindow::action_ShowNotes, "action_ShowNotes",
      QT_TRANSLATE_NOOP("MainWindow", "Show Notes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+N"),
      QT_TRANSLATE_NOOP("MainWindow", "Show project notes"), nullptr, "notes-icon.png", nullptr,
      0 },
    { &Ui_MainWindow::action_Save, "action_Save", QT_TRANSLATE_NOOP("MainWindow", "&Save"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+S"), nullptr, nullptr, "save-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionSave_As, "actionSave_As", QT_TRANSLATE_NOOP("MainWindow", "Save &As"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+S"), nullptr, nullptr, "save-as-128.png", nullptr,
      0 },
    { &Ui_MainWindow::actionSave_As_Template, "actionSave_As_Template",
      QT_TRANSLATE_NOOP("MainWindow", "Save As Template"), nullptr, nullptr, nullptr,
      "save-128.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionSave_cut_file, "actionSave_cut_file",
      QT_TRANSLATE_NOOP("MainWindow", "Save_cut_file"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+L"),
      QT_TRANSLATE_NOOP("MainWindow", "Save the cut data to a file you can upload later"), nullptr,
      "save-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionExport, "actionExport", QT_TRANSLATE_NOOP("MainWindow", "&Export"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+X"), nullptr, nullptr, "export-icon.png", nullptr,
      Disabled },
    { &Ui_MainWindow::actionPrint, "actionPrint",
      QT_TRANSLATE_NOOP("MainWindow", "Print (black only)"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+P"),
      QT_TRANSLATE_NOOP("MainWindow", "Print your design to a printer"), nullptr, "Print.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionPrint_Color, "actionPrint_Color",
      QT_TRANSLATE_NOOP("MainWindow", "Print (keep colors)"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+P"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Print your design to a laser print-driver, preserving all layer colors"),
      nullptr, "Print.png", nullptr, 0 },
    { &Ui_MainWindow::actionSave_Processed_Bitmap, "actionSave_Processed_Bitmap",
      QT_TRANSLATE_NOOP("MainWindow", "Save Processed Bitmap"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Save a bitmap that includes all processing and dithering"),
      nullptr, "blank.png", nullptr, Disabled | Hidden | NoMenuRole },
    { &Ui_MainWindow::actionSave_Background_Capture, "actionSave_Background_Capture",
      QT_TRANSLATE_NOOP("MainWindow", "Save Background Capture"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, Hidden | NoMenuRole | NoIconInMenu | NoShortcutInContextMenu },
    { &Ui_MainWindow::actionExit, "actionExit", QT_TRANSLATE_NOOP("MainWindow", "E&xit"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Q"), nullptr, nullptr, "close-window-128.png", nullptr,
      0 },
    { &Ui_MainWindow::actionImport_Prefs, "actionImport_Prefs",
      QT_TRANSLATE_NOOP("MainWindow", "Import Prefs"), nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Import Ostrane preferences and devices that were exported from another system"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionExport_Prefs, "actionExport_Prefs",
      QT_TRANSLATE_NOOP("MainWindow", "Export Prefs"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Export Ostrane preferences and devices for import to another system"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionOpen_prefs_folder, "actionOpen_prefs_folder",
      QT_TRANSLATE_NOOP("MainWindow", "Open Prefs Folder"), nullptr, nullptr, nullptr,
      "open-folder-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionLoad_Prefs_Backup, "actionLoad_Prefs_Backup",
      QT_TRANSLATE_NOOP("MainWindow", "Load Prefs Backup"), nullptr, nullptr, nullptr,
      "settings-5-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionEdit_Hotkeys, "actionEdit_Hotkeys",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Hotkeys"), nullptr, nullptr, nullptr,
      "filetype-hotkeys-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionImport_Bundle, "actionImport_Bundle",
      QT_TRANSLATE_NOOP("MainWindow", "Import Bundle"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionExport_Bundle, "actionExport_Bundle",
      QT_TRANSLATE_NOOP("MainWindow", "Export Bundle"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionExport_Vendor_Bundle, "actionExport_Vendor_Bundle",
      QT_TRANSLATE_NOOP("MainWindow", "Export Vendor Bundle"), nullptr, nullptr, nullptr,
      "export-icon.png", nullptr, 0 },
    { &Ui_MainWindow::actEditVendorBundle, "actEditVendorBundle",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Vendor Bundle..."), nullptr, nullptr, nullptr,
      "edit-2-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionUndo, "actionUndo", QT_TRANSLATE_NOOP("MainWindow", "&Undo"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Z"), nullptr, nullptr, "undo-5-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionRedo, "actionRedo", QT_TRANSLATE_NOOP("MainWindow", "&Redo"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+Z"), nullptr, nullptr, "redo-5-128.png", nullptr,
      0 },
    { &Ui_MainWindow::actionUndo_History, "actionUndo_History",
      QT_TRANSLATE_NOOP("MainWindow", "Undo History"), nullptr, nullptr, nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionSelect_All, "actionSelect_All",
      QT_TRANSLATE_NOOP("MainWindow", "Select &All"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+A"),
      nullptr, nullptr, "frame-all-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionInvert_Selection, "actionInvert_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "&Invert Selection"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+I"), nullptr, nullptr, "frame-all-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionCut, "actionCut", QT_TRANSLATE_NOOP("MainWindow", "C&ut"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+X"), nullptr, nullptr, "cut-clipboard-icon.png",
      nullptr, Disabled },
    { &Ui_MainWindow::actionCopy, "actionCopy", QT_TRANSLATE_NOOP("MainWindow", "&Copy"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+C"), nullptr, nullptr, "copy-128.png", nullptr,
      Disabled },
    { &Ui_MainWindow::actionDuplicate, "actionDuplicate",
      QT_TRANSLATE_NOOP("MainWindow", "Duplicate"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+D"),
      QT_TRANSLATE_NOOP("MainWindow", "Duplicate Selection in-place"), nullptr, "copy-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionDuplicateWithOperations, "actionDuplicateWithOperations",
      QT_TRANSLATE_NOOP("MainWindow", "Duplicate With Operations"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+D"),
      QT_TRANSLATE_NOOP("MainWindow", "Duplicate Selection in-place, copies will keep operations"),
      nullptr, "copy-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionPaste, "actionPaste", QT_TRANSLATE_NOOP("MainWindow", "&Paste"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+V"), nullptr, nullptr, "paste-icon.png", nullptr,
      Disabled },
    { &Ui_MainWindow::actionPaste_in_place, "actionPaste_in_place",
      QT_TRANSLATE_NOOP("MainWindow", "Paste in Place"), QT_TRANSLATE_NOOP("MainWindow", "Alt+V"),
      nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Paste the clipboard contents to the exact same location they were when copied."),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionDelete, "actionDelete", QT_TRANSLATE_NOOP("MainWindow", "Delete"),
      nullptr, nullptr, nullptr, "delete-128.png", nullptr, IconInMenu },
    { &Ui_MainWindow::actionConvert_to_Path, "actionConvert_to_Path",
      QT_TRANSLATE_NOOP("MainWindow", "Convert to Path"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+C"),
      QT_TRANSLATE_NOOP("MainWindow", "Convert shape to path"), nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionConvert_to_Bitmap, "actionConvert_to_Bitmap",
      QT_TRANSLATE_NOOP("MainWindow", "Convert to Bitmap"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+B"),
      QT_TRANSLATE_NOOP("MainWindow", "Convert shape to bitmap image"), nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionClose_Path, "actionClose_Path",
      QT_TRANSLATE_NOOP("MainWindow", "Close Path"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionClose_selected_shapes_with_tolerance,
      "actionClose_selected_shapes_with_tolerance",
      QT_TRANSLATE_NOOP("MainWindow", "Close selected paths with tolerance"), nullptr, nullptr,
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionAuto_Join_selected_shapes, "actionAuto_Join_selected_shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Auto-&Join Selected Shapes"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+J"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Try to connect shapes together if they have lines that touch"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionOptimize_selected_shapes, "actionOptimize_selected_shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Optimize Selected Shapes"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+O"),
      QT_TRANSLATE_NOOP("MainWindow", "Recover arcs and lines from shapes"), nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionReduce_Curves_and_Lines, "actionReduce_Curves_and_Lines",
      QT_TRANSLATE_NOOP("MainWindow", "Reduce Curves and Lines"), nullptr, nullptr, nullptr,
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionDelete_Duplicate_Shapes, "actionDelete_Duplicate_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Delete Duplicates"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+D"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Delete Duplicate Shapes, from the current selection, or the whole project "
                        "if nothing is selected"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionDelete_Overlapping_Lines, "actionDelete_Overlapping_Lines",
      QT_TRANSLATE_NOOP("MainWindow", "Delete Overlapping Lines"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionReverse_Shape_Direction, "actionReverse_Shape_Direction",
      QT_TRANSLATE_NOOP("MainWindow", "Reverse Shape Direction"), nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Reverse Shape Direction - useful when you want to flip text applied to a path"),
      nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionSettingsMenu, "actionSettingsMenu",
      QT_TRANSLATE_NOOP("MainWindow", "&Settings"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "General Ostrane settings, like display options, units of measure, etc"),
      nullptr, "settings-5-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionSelect_open_vectors, "actionSelect_open_vectors",
      QT_TRANSLATE_NOOP("MainWindow", "Select Open Shapes"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionSelect_open_shapes_set_to_scan, "actionSelect_open_shapes_set_to_scan",
      QT_TRANSLATE_NOOP("MainWindow", "Select Open Shapes Set to Pocket"), nullptr, nullptr,
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionSelect_layer_vectors, "actionSelect_layer_vectors",
      QT_TRANSLATE_NOOP("MainWindow", "Select all shapes in current layer"), nullptr, nullptr,
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionSelect_Contained_Shapes, "actionSelect_Contained_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Select Contained Shapes"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Select all shapes contained within the selected shape"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionSelect_shapes_smaller_than_selected,
      "actionSelect_shapes_smaller_than_selected",
      QT_TRANSLATE_NOOP("MainWindow", "Select Shapes Smaller Than Selected"), nullptr, nullptr,
      nullptr, "blank.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionSelect_Circles, "actionSelect_Circles",
      QT_TRANSLATE_NOOP("MainWindow", "Select Circles"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Select circles, optionally by size"), nullptr, nullptr,
      nullptr, NoMenuRole },
    { &Ui_MainWindow::actionRefresh_Image, "actionRefresh_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Refresh Image"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Reload the existing image from file"), nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionReplace_Image, "actionReplace_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Replace Image"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Replace the image with a new image"), nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionReplace_Image_To_Fit, "actionReplace_Image_To_Fit",
      QT_TRANSLATE_NOOP("MainWindow", "Replace Image to Fit"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Replace the image with a new image scaled to fit in the same boundry"),
      nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionSelect, "actionSelect", QT_TRANSLATE_NOOP("MainWindow", "&Select"),
      nullptr, nullptr, nullptr, "cursor-128.png", nullptr, Checkable },
    { &Ui_MainWindow::actionDraw_Lines, "actionDraw_Lines",
      QT_TRANSLATE_NOOP("MainWindow", "Draw &Lines"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+L"),
      nullptr, nullptr, "edit-2-128.png", "edit-C-128.png", Checkable },
    { &Ui_MainWindow::actDrawFreehand, "actDrawFreehand",
      QT_TRANSLATE_NOOP("MainWindow", "Draw &Freehand"), nullptr, nullptr, nullptr,
      "freehand-128.png", "freehand-C-128.png", Checkable },
    { &Ui_MainWindow::actEraser, "actEraser", QT_TRANSLATE_NOOP("MainWindow", "Eraser"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Erase parts of shapes and images by painting over them (Ctrl + mouse "
                        "wheel changes the size)"),
      nullptr, "eraser-2-128.png", "eraser-C-128.png", Checkable },
    { &Ui_MainWindow::actionEditNodes, "actionEditNodes",
      QT_TRANSLATE_NOOP("MainWindow", "Edit &Nodes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+`"),
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "<html><head/><body><p>Edit Nodes</p><table cellspacing=\"6\" cellpadding=\"0\"><tr><td "
          "align=\"center\"><b>S</b></td><td>Smooth Node or Line</td></tr><tr><td "
          "align=\"center\"><b>L</b></td><td>Convert Curve to line</td></tr><tr><td "
          "align=\"center\"><b>C</b></td><td>Convert Node to Corner</td></tr><tr><td "
          "align=\"center\"><b>D</b></td><td>Delete Node or Line</td></tr><tr><td "
          "align=\"center\"><b>I</b></td><td>Insert Node point</td></tr><tr><td "
          "align=\"center\"><b>M</b></td><td>Insert Node at midpoint</td></tr><tr><td "
          "align=\"center\"><b>B</b></td><td>Break Shape at point</td></tr><tr><td "
          "align=\"center\"><b>T</b></td><td>Trim Line</td></tr><tr><td "
          "align=\"center\"><b>E</b></td><td>Extend Line</td></tr><tr><td "
          "align=\"center\"><b>A</b></td><td>Align Selected</td></tr></table></body></html>"),
      nullptr, "polygon-128.png", "polygon-C-128.png", Checkable },
    { &Ui_MainWindow::actionScissors, "actionScissors",
      QT_TRANSLATE_NOOP("MainWindow", "Trim Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+K"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Cut away sections of paths by clicking ({shortcut})\nHold {ctrl} when "
                        "clicking to prevent automatic joining of the result"),
      nullptr, "cut-128.png", nullptr, Checkable },
    { &Ui_MainWindow::actionAddTabs, "actionAddTabs", QT_TRANSLATE_NOOP("MainWindow", "Add &Tabs"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Tab"), nullptr, nullptr, "tabs-128.png",
      "tabs-C-128.png", Checkable },
    { &Ui_MainWindow::actionEditText, "actionEditText",
      QT_TRANSLATE_NOOP("MainWindow", "Edit &Text"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+T"),
      QT_TRANSLATE_NOOP("MainWindow", "Create / Edit Text"), nullptr, "letter-a-128.png",
      "letter-a-C-128.png", Checkable },
    { &Ui_MainWindow::actionMeasure, "actionMeasure", QT_TRANSLATE_NOOP("MainWindow", "Measure"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+M"),
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "<html><head/><body><p>View Shape Measurements ({shortcut})</p><p>Click on two points to "
          "measure<br/>Click and drag to measure a distance</p></body></html>"),
      nullptr, "ruler-120.png", nullptr, Checkable },
    { &Ui_MainWindow::actionCreate_BarCode, "actionCreate_BarCode",
      QT_TRANSLATE_NOOP("MainWindow", "Create Bar Code"), nullptr, nullptr, nullptr, "qrcode.png",
      nullptr, 0 },
    { &Ui_MainWindow::actInsertBraille, "actInsertBraille",
      QT_TRANSLATE_NOOP("MainWindow", "Insert Braille"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Insert text translated to braille, drawn as one circle per dot"),
      nullptr, "braille.png", nullptr, 0 },
    { &Ui_MainWindow::actionPathTree_Debug, "actionPathTree_Debug",
      QT_TRANSLATE_NOOP("MainWindow", "PathTree Debug"), nullptr, nullptr, nullptr, nullptr,
      nullptr, Checkable },
    { &Ui_MainWindow::actionOffset, "actionOffset",
      QT_TRANSLATE_NOOP("MainWindow", "&Offset Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Alt+O"),
      nullptr, nullptr, "offset.png", "offset-C.png", 0 },
    { &Ui_MainWindow::actionWeld_Shapes, "actionWeld_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "&Weld Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+W"),
      QT_TRANSLATE_NOOP("MainWindow", "Weld all selected shapes together"), nullptr, "weld-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionUnion, "actionUnion", QT_TRANSLATE_NOOP("MainWindow", "Boolean &Union"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt++"),
      QT_TRANSLATE_NOOP("MainWindow", "Boolean Union of two shapes (A + B)"),
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Keeps the full area covered by either of the two selected shapes (similar to weld). The "
          "two shapes can be groups, and all shapes used must be closed."),
      "bool-union.png", nullptr, 0 },
    { &Ui_MainWindow::actionSubtract, "actionSubtract",
      QT_TRANSLATE_NOOP("MainWindow", "Boolean &Subtract"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+-"),
      QT_TRANSLATE_NOOP("MainWindow", "Boolean Subtract - Subtract one shape from another (A - B)"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Subtracts the second shape from the first. The two shapes can be groups, "
                        "and all shapes used must be closed."),
      "bool-difference.png", nullptr, 0 },
    { &Ui_MainWindow::actionIntersection, "actionIntersection",
      QT_TRANSLATE_NOOP("MainWindow", "Boolean &Intersection"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+*"),
      QT_TRANSLATE_NOOP("MainWindow", "Boolean Intersection of two shapes (A and B)"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Keeps the common area shared by the two selected shapes. The two shapes "
                        "can be groups, and all shapes used must be closed."),
      "bool-intersection.png", nullptr, 0 },
    { &Ui_MainWindow::actionBoolean_Tools, "actionBoolean_Tools",
      QT_TRANSLATE_NOOP("MainWindow", "Boolean Assistant"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+B"),
      QT_TRANSLATE_NOOP("MainWindow", "Open the Boolean Tools Assistant"), nullptr, "boolean.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionCut_Shapes, "actionCut_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Cut Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+C"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Cut shapes using the last selected shape like a cookie cutter"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Cut shapes using the last selected shape like a cookie cutter"),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionTrace_Image, "actionTrace_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Trace Image"), QT_TRANSLATE_NOOP("MainWindow", "Alt+T"),
      QT_TRANSLATE_NOOP("MainWindow", "Convert a bitmap image into a vector outline"), nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionApply_Path_to_Text, "actionApply_Path_to_Text",
      QT_TRANSLATE_NOOP("MainWindow", "Apply Path to Text"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionApply_Crop_Path_to_Image, "actionApply_Crop_Path_to_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Apply Mask to Image"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionResize_Slots, "actionResize_Slots",
      QT_TRANSLATE_NOOP("MainWindow", "Resize Slots in Selection"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionWarp_Selection, "actionWarp_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Warp Selection (4 point)"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionDeform_Selection, "actionDeform_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Deform Selection (16 point)"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actShapeMaker, "actShapeMaker",
      QT_TRANSLATE_NOOP("MainWindow", "Shape Maker"), nullptr, nullptr, nullptr,
      "Icon-ShapeBuilder.png", "Icon-ShapeBuilderColor.png", Checkable | NoMenuRole },
    { &Ui_MainWindow::actionGenerate_Tangent_Circle, "actionGenerate_Tangent_Circle",
      QT_TRANSLATE_NOOP("MainWindow", "Generate Tangent Circle"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body><p><br/></p></body></html>"),
      QT_TRANSLATE_NOOP("MainWindow", "Generate circles tangent to 3 selected circles"),
      "blank.png", nullptr, Disabled },
    { &Ui_MainWindow::actionRectangle, "actionRectangle",
      QT_TRANSLATE_NOOP("MainWindow", "&Rectangle"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+R"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Rectangle ({shortcut})</p><p>{shift} + Drag "
                        "to make a square<br/>{ctrl} + Drag to create from center </p><p>Edit "
                        "corner radius in the Shape Properties window</p></body></html>"),
      nullptr, "square-outline-128.png", "square-outline-C-128.png", Checkable },
    { &Ui_MainWindow::actionEllipse, "actionEllipse", QT_TRANSLATE_NOOP("MainWindow", "&Ellipse"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+E"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Ellipse ({shortcut})</p><p>{shift} + Drag to "
                        "make a circle<br/>{ctrl} + Drag to create from center </p></body></html>"),
      nullptr, "circle-outline-128.png", "circle-outline-C-128.png", Checkable },
    { &Ui_MainWindow::actionTriangle, "actionTriangle", QT_TRANSLATE_NOOP("MainWindow", "Triangle"),
      nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Regular Triangle </p><p>{shift} + Drag to "
                        "width and height<br/>{ctrl} + Drag to create from center </p><p>Edit the "
                        "number of sides in the Shape Properties window</p></body></html>"),
      nullptr, "triangle-128.png", "triangle-C-128.png", Checkable },
    { &Ui_MainWindow::actionPentagon, "actionPentagon", QT_TRANSLATE_NOOP("MainWindow", "Pentagon"),
      nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Regular Pentagon</p><p>{shift} + Drag to "
                        "width and height<br/>{ctrl} + Drag to create from center </p><p>Edit the "
                        "number of sides in the Shape Properties window</p></body></html>"),
      nullptr, "pentagon-128.png", "pentagon-C-128.png", Checkable },
    { &Ui_MainWindow::actionPolygon, "actionPolygon", QT_TRANSLATE_NOOP("MainWindow", "Polygon"),
      nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Regular Polygon </p><p>{shift} + Drag to "
                        "width and height<br/>{ctrl} + Drag to create from center </p><p>Edit the "
                        "number of sides in the Shape Properties window</p></body></html>"),
      nullptr, "hexagon-128.png", "hexagon-C-128.png", Checkable },
    { &Ui_MainWindow::actionOctagon, "actionOctagon", QT_TRANSLATE_NOOP("MainWindow", "Octagon"),
      nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Regular Octagon </p><p>{shift} + Drag to "
                        "width and height<br/>{ctrl} + Drag to create from center </p><p>Edit the "
                        "number of sides in the Shape Properties window</p></body></html>"),
      nullptr, "octagon-128.png", "octagon-C-128.png", Checkable },
    { &Ui_MainWindow::actionStar, "actionStar", QT_TRANSLATE_NOOP("MainWindow", "Star"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Star</p><p>{shift} + Drag to width and "
                        "height<br/>{ctrl} + Drag to create from center </p><p>Edit the number of "
                        "points in the Shape Properties window</p></body></html>"),
      nullptr, "star-128.png", "star-C-128.png", Checkable },
    { &Ui_MainWindow::actionDualStar, "actionDualStar",
      QT_TRANSLATE_NOOP("MainWindow", "Dual Radius Star"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Create Dual-Radius Star</p><p>{shift} + Drag to "
                        "width and height<br/>{ctrl} + Drag to create from center </p><p>Edit the "
                        "number of points in the Shape Properties window</p></body></html>"),
      nullptr, "dualstar-128.png", "dualstar-C-128.png", Checkable },
    { &Ui_MainWindow::actionGroup, "actionGroup", QT_TRANSLATE_NOOP("MainWindow", "&Group"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+G"), QT_TRANSLATE_NOOP("MainWindow", "Group Selection"),
      nullptr, "conference-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionUngroup, "actionUngroup", QT_TRANSLATE_NOOP("MainWindow", "&Ungroup"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+U"),
      QT_TRANSLATE_NOOP("MainWindow", "Ungroup Selection"), nullptr, "user-4-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAuto_Group, "actionAuto_Group",
      QT_TRANSLATE_NOOP("MainWindow", "Auto-Group"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionFlip_Horizontal, "actionFlip_Horizontal",
      QT_TRANSLATE_NOOP("MainWindow", "Flip &Horizontal"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+H"),
      QT_TRANSLATE_NOOP("MainWindow", "Mirror Selection Horizontally"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Flips the selection horizontally.  You can also do this by pressing H in "
                        "the edit window."),
      "flip-horizontal-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionFlip_Vertical, "actionFlip_Vertical",
      QT_TRANSLATE_NOOP("MainWindow", "Flip &Vertical"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+V"),
      QT_TRANSLATE_NOOP("MainWindow", "Mirror Selection Vertically"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Flips the selection vertically.  You can also do this by pressing V in "
                        "the edit window."),
      "flip-vertical-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMirror_Across_Line, "actionMirror_Across_Line",
      QT_TRANSLATE_NOOP("MainWindow", "&Mirror Across Line"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+M"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "<html><head/><body><p>Mirror the current selection across a line "
                        "({shortcut})</p><p>(select the line last)</p></body></html>"),
      nullptr, "mirror-along-line.png", nullptr, 0 },
    { &Ui_MainWindow::actionRotate_90_Clockwise, "actionRotate_90_Clockwise",
      QT_TRANSLATE_NOOP("MainWindow", "Rotate 90° Clockwise"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Rotate the selection clockwise by 90 degrees.  You can also do this by "
                        "pressing the period, below the > key"),
      "cw-2-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionRotate_90_Counter_Clockwise, "actionRotate_90_Counter_Clockwise",
      QT_TRANSLATE_NOOP("MainWindow", "Rotate 90° Counter-Clockwise"), nullptr, nullptr, nullptr,
      "ccw-2-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionTwo_Point_Rotate_Scale, "actionTwo_Point_Rotate_Scale",
      QT_TRANSLATE_NOOP("MainWindow", "Two-Point Rotate / Scale"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+2"),
      QT_TRANSLATE_NOOP("MainWindow",
                        "Rotate and optionally Scale the selection by selecting a rotation point, "
                        "and dragging to rotate"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionNesting, "actionNesting", QT_TRANSLATE_NOOP("MainWindow", "Nesting"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+N"),
      QT_TRANSLATE_NOOP("MainWindow", "Nest Selection to target"), nullptr, "quicknest-128.png",
      nullptr, IconForCheckedOnly },
    { &Ui_MainWindow::actionSVGNest, "actionSVGNest",
      QT_TRANSLATE_NOOP("MainWindow", "SVGNest (External Tool)"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Nest Selected"), nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionGrid_Array, "actionGrid_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Grid / Array"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Create an array of the selected objects"), nullptr,
      "grid-three-up-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionCircularArray, "actionCircularArray",
      QT_TRANSLATE_NOOP("MainWindow", "Circular Array"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Create a circular array of the selected objects"), nullptr,
      "CircularArray.png", nullptr, 0 },
    { &Ui_MainWindow::actionCopy_Along_Path, "actionCopy_Along_Path",
      QT_TRANSLATE_NOOP("MainWindow", "Copy Along Path"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Create copies of the 1st item selected along the path of the 2nd item, "
                        "starting from the first node in the path."),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionRubber_band_outline_from_selection,
      "actionRubber_band_outline_from_selection",
      QT_TRANSLATE_NOOP("MainWindow", "Create rubber band outline from selection"), nullptr,
      nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionBreak_apart, "actionBreak_apart",
      QT_TRANSLATE_NOOP("MainWindow", "Brea&k Apart"), QT_TRANSLATE_NOOP("MainWindow", "Alt+B"),
      nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Shatter the selected shapes into individual lines and curve. For example, "
                        "a rectangle becomes four lines."),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionPush_forward_in_draw_order, "actionPush_forward_in_draw_order",
      QT_TRANSLATE_NOOP("MainWindow", "Push Forward in Draw Order"),
      QT_TRANSLATE_NOOP("MainWindow", "PgUp"), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionPush_backward_in_draw_order, "actionPush_backward_in_draw_order",
      QT_TRANSLATE_NOOP("MainWindow", "Push Backward in Draw Order"),
      QT_TRANSLATE_NOOP("MainWindow", "PgDown"), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionPush_to_front, "actionPush_to_front",
      QT_TRANSLATE_NOOP("MainWindow", "Push to Front"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+PgUp"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Make this object draw first (does not work in Filled Rendering mode)"),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionPush_to_back, "actionPush_to_back",
      QT_TRANSLATE_NOOP("MainWindow", "Push to Back"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+PgDown"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Make this object draw last (does not work in Filled Rendering mode)"),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionLock_Selected_Shapes, "actionLock_Selected_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Lock Selected Shapes"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Prevent the selected shapes from being moved until they are unlocked"),
      "padlock-3-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionUnlock_Selected_Shapes, "actionUnlock_Selected_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Unlock Selected Shapes"), nullptr, nullptr, nullptr,
      "padlock-4-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Centers, "actionAlign_Centers",
      QT_TRANSLATE_NOOP("MainWindow", "Align Centers"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Home"),
      QT_TRANSLATE_NOOP("MainWindow", "Align both vertical and horizontal centers"), nullptr,
      "center-both-icon-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Left, "actionAlign_Left",
      QT_TRANSLATE_NOOP("MainWindow", "Align &Left"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Left"),
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along left edges"), nullptr,
      "align-left-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Right, "actionAlign_Right",
      QT_TRANSLATE_NOOP("MainWindow", "Align &Right"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Right"),
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along right edges"), nullptr,
      "align-right-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Top, "actionAlign_Top",
      QT_TRANSLATE_NOOP("MainWindow", "Align &Top"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Up"),
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along top edges"), nullptr,
      "align-top-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Bottom, "actionAlign_Bottom",
      QT_TRANSLATE_NOOP("MainWindow", "Align &Bottom"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Down"),
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along bottom edges"), nullptr,
      "align-bottom-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Horizontal_Centers, "actionAlign_Horizontal_Centers",
      QT_TRANSLATE_NOOP("MainWindow", "Align H-&Center"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+PgDown"),
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along their horizontal centers"),
      nullptr, "align-h-center-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Vertical_Centers, "actionAlign_Vertical_Centers",
      QT_TRANSLATE_NOOP("MainWindow", "Align V-Center"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+PgUp"),
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along their vertical centers"),
      nullptr, "align-center-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionDistribute_Horizontal_Spaced, "actionDistribute_Horizontal_Spaced",
      QT_TRANSLATE_NOOP("MainWindow", "Distribute H-Spaced"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Distribute selected objects horizontally with even space between them"),
      nullptr, "distribute-h-spaced-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionDistribute_Horizontal_Centered, "actionDistribute_Horizontal_Centered",
      QT_TRANSLATE_NOOP("MainWindow", "Distribute H-Centered"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects horizontally on centers"),
      nullptr, "distribute-h-center-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionDistribute_Vertical_Spaced, "actionDistribute_Vertical_Spaced",
      QT_TRANSLATE_NOOP("MainWindow", "Distribute V-Spaced"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Distribute selected objects vertically with even spacing between them"),
      nullptr, "distribute-v-spaced-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionDistribute_Vertical_Centered, "actionDistribute_Vertical_Centered",
      QT_TRANSLATE_NOOP("MainWindow", "Distribute V-Centered"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects vertically on centers"), nullptr,
      "distribute-v-center-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_H_Together, "actionMove_H_Together",
      QT_TRANSLATE_NOOP("MainWindow", "Move H-Together"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+H"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Move all selected shapes so their left and right sides are touching."),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_V_Together, "actionMove_V_Together",
      QT_TRANSLATE_NOOP("MainWindow", "Move V-Together"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+V"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Move all selected shapes so their top and bottom edges are touching."),
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionDock_Left, "actionDock_Left",
      QT_TRANSLATE_NOOP("MainWindow", "Dock Left"),
      QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+A"),
      QT_TRANSLATE_NOOP("MainWindow", "Dock objects leftward"), nullptr, "dock-left-128.png",
      nullptr, IconForCheckedOnly },
    { &Ui_MainWindow::actionDock_Right, "actionDock_Right",
      QT_TRANSLATE_NOOP("MainWindow", "Dock Right"),
      QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+D"),
      QT_TRANSLATE_NOOP("MainWindow", "Dock objects rightward"), nullptr, "dock-right-128.png",
      nullptr, IconForCheckedOnly },
    { &Ui_MainWindow::actionDock_Up, "actionDock_Up", QT_TRANSLATE_NOOP("MainWindow", "Dock Up"),
      QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+W"),
      QT_TRANSLATE_NOOP("MainWindow", "Dock objects upward"), nullptr, "dock-up-128.png", nullptr,
      IconForCheckedOnly },
    { &Ui_MainWindow::actionDock_Down, "actionDock_Down",
      QT_TRANSLATE_NOOP("MainWindow", "Dock Down"),
      QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+S"),
      QT_TRANSLATE_NOOP("MainWindow", "Dock objects downward"), nullptr, "dock-down-128.png",
      nullptr, IconForCheckedOnly },
    { &Ui_MainWindow::actionMove_to_Laser_Position, "actionMove_to_Laser_Position",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Machine Position"), nullptr, nullptr, nullptr,
      "laserpos-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Page_Center, "actionMove_to_Page_Center",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Page Center"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Move to Center of Page ( P )"), nullptr, "cenetered-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Upper_Left, "actionMove_to_Upper_Left",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Left"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Left of Page"), nullptr, "upper-left-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Upper_Right, "actionMove_to_Upper_Right",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Right"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Right of Page"), nullptr,
      "upper-right-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Lower_Left, "actionMove_to_Lower_Left",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Left"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Left of Page"), nullptr, "lower-left-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Lower_Right, "actionMove_to_Lower_Right",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Right"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Right of Page"), nullptr,
      "lower-right-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Left, "actionMove_to_Left",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Left"), nullptr, nullptr, nullptr, "mid-left.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Right, "actionMove_to_Right",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Right"), nullptr, nullptr, nullptr, "mid-right.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Top, "actionMove_to_Top",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Top"), nullptr, nullptr, nullptr, "mid-top.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMove_to_Bottom, "actionMove_to_Bottom",
      QT_TRANSLATE_NOOP("MainWindow", "Move to Bottom"), nullptr, nullptr, nullptr,
      "mid-bottom.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Selection_Center, "actionMove_Laser_to_Selection_Center",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Selection Center"), nullptr, nullptr,
      nullptr, "cenetered-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Upper_Left_of_Selection,
      "actionMove_Laser_to_Upper_Left_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Upper Left of Selection"), nullptr, nullptr,
      nullptr, "upper-left-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Upper_Right_of_Selection,
      "actionMove_Laser_to_Upper_Right_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Upper Right of Selection"), nullptr, nullptr,
      nullptr, "upper-right-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Lower_Left_of_Selection,
      "actionMove_Laser_to_Lower_Left_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Lower Left of Selection"), nullptr, nullptr,
      nullptr, "lower-left-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Lower_Right_of_Selection,
      "actionMove_Laser_to_Lower_Right_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Lower Right of Selection"), nullptr, nullptr,
      nullptr, "lower-right-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Top_of_Selection, "actionMove_Laser_to_Top_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Top of Selection"), nullptr, nullptr,
      nullptr, "mid-top.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Bottom_of_Selection,
      "actionMove_Laser_to_Bottom_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Bottom of Selection"), nullptr, nullptr,
      nullptr, "mid-bottom.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Left_of_Selection,
      "actionMove_Laser_to_Left_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Left of Selection"), nullptr, nullptr,
      nullptr, "mid-left.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Laser_to_Right_of_Selection,
      "actionMove_Laser_to_Right_of_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Right of Selection"), nullptr, nullptr,
      nullptr, "mid-right.png", nullptr, 0 },
    { &Ui_MainWindow::actionJog_Laser_Left, "actionJog_Laser_Left",
      QT_TRANSLATE_NOOP("MainWindow", "Jog Machine Left"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+["), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionJog_Laser_Right, "actionJog_Laser_Right",
      QT_TRANSLATE_NOOP("MainWindow", "Jog Machine Right"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+]"), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionJog_Laser_Down, "actionJog_Laser_Down",
      QT_TRANSLATE_NOOP("MainWindow", "Jog Machine Down"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+["), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionJog_Laser_Up, "actionJog_Laser_Up",
      QT_TRANSLATE_NOOP("MainWindow", "Jog Machine Up"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+]"), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionCenter_Finder, "actionCenter_Finder",
      QT_TRANSLATE_NOOP("MainWindow", "Center Finder"), nullptr, nullptr, nullptr,
      "center-both-icon-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionTool_Library, "actionTool_Library",
      QT_TRANSLATE_NOOP("MainWindow", "Tool Library"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionTab_Wizard, "actionTab_Wizard",
      QT_TRANSLATE_NOOP("MainWindow", "Tab Wizard"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionDevice_Management, "actionDevice_Management",
      QT_TRANSLATE_NOOP("MainWindow", "Manage Devices"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+D"), nullptr, nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionDevice_Settings, "actionDevice_Settings",
      QT_TRANSLATE_NOOP("MainWindow", "Device Settings"), nullptr, nullptr, nullptr,
      "settings-24-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMachine_Settings, "actionMachine_Settings",
      QT_TRANSLATE_NOOP("MainWindow", "Machine Settings"), nullptr, nullptr, nullptr,
      "cnc-machine-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionProbe_Settings, "actionProbe_Settings",
      QT_TRANSLATE_NOOP("MainWindow", "Probe Settings"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionProbing_Wizard, "actionProbing_Wizard",
      QT_TRANSLATE_NOOP("MainWindow", "Probing Wizard"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionTroubleshooter, "actionTroubleshooter",
      QT_TRANSLATE_NOOP("MainWindow", "Troubleshooter"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Look For Errors in Operations"), nullptr,
      "Icons_Camera_Zoom_128.png", nullptr, Checkable | NoMenuRole },
    { &Ui_MainWindow::actionReset_to_Default_Layout, "actionReset_to_Default_Layout",
      QT_TRANSLATE_NOOP("MainWindow", "Reset to Default Layout"), nullptr, nullptr, nullptr,
      "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionPreview, "actionPreview", QT_TRANSLATE_NOOP("MainWindow", "&Preview"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+P"), nullptr, nullptr, "desktop-2-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionZoom_to_Page, "actionZoom_to_Page",
      QT_TRANSLATE_NOOP("MainWindow", "Zoom to Page"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+0"),
      nullptr, nullptr, "zoom-page-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionZoom_In, "actionZoom_In", QT_TRANSLATE_NOOP("MainWindow", "Zoom In"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+="), nullptr, nullptr, "zoom-in-2-128.png", nullptr,
      0 },
    { &Ui_MainWindow::actionZoom_Out, "actionZoom_Out", QT_TRANSLATE_NOOP("MainWindow", "Zoom Out"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+-"), nullptr, nullptr, "zoom-out-2-128.png", nullptr,
      0 },
    { &Ui_MainWindow::actionFrame_Selection, "actionFrame_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "&Zoom to Selection"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+A"), nullptr, nullptr, "zoom-selection-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionView_Style, "actionView_Style",
      QT_TRANSLATE_NOOP("MainWindow", "View Style:"), nullptr, nullptr, nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionView_Wireframe_Coarse, "actionView_Wireframe_Coarse",
      QT_TRANSLATE_NOOP("MainWindow", "-  Wireframe / Coarse"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Fastest possible display, but not pretty. Does not show filled shapes, "
                        "but allows you to see through to things that might be hidden"),
      nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionView_Wireframe_Smooth, "actionView_Wireframe_Smooth",
      QT_TRANSLATE_NOOP("MainWindow", "-  Wireframe / Smooth"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Best display mode for editing, does not show filled shapes, but allows "
                        "you to see through to things that might be hidden"),
      nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionToggle_Side_Panels, "actionToggle_Side_Panels",
      QT_TRANSLATE_NOOP("MainWindow", "Toggle Side Panels"), QT_TRANSLATE_NOOP("MainWindow", "F12"),
      nullptr, nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionProfile_Manager, "actionProfile_Manager",
      QT_TRANSLATE_NOOP("MainWindow", "Profile Manager"), nullptr, nullptr, nullptr,
      "ProfileManager.png", nullptr, 0 },
    { &Ui_MainWindow::actionVendor_URL, "actionVendor_URL",
      QT_TRANSLATE_NOOP("MainWindow", "Website"), nullptr, nullptr, nullptr, "blank.png", nullptr,
      NoMenuRole },
    { &Ui_MainWindow::actionSupport_URL, "actionSupport_URL",
      QT_TRANSLATE_NOOP("MainWindow", "Support Page"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, NoMenuRole },
    { &Ui_MainWindow::actionSupport_Email, "actionSupport_Email",
      QT_TRANSLATE_NOOP("MainWindow", "Support Email"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, NoMenuRole },
    { &Ui_MainWindow::actionCommunity_URL, "actionCommunity_URL",
      QT_TRANSLATE_NOOP("MainWindow", "Community Page"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, NoMenuRole },
    { &Ui_MainWindow::actionAbout_Corvane, "actionAbout_Corvane",
      QT_TRANSLATE_NOOP("MainWindow", "About Ostrane"), nullptr, nullptr, nullptr,
      "ostrane-square-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionEnd_User_License_Agreement, "actionEnd_User_License_Agreement",
      QT_TRANSLATE_NOOP("MainWindow", "End User License Agreement"), nullptr, nullptr, nullptr,
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionSupport_Forum, "actionSupport_Forum",
      QT_TRANSLATE_NOOP("MainWindow", "Ostrane Support Forum"), nullptr, nullptr, nullptr,
      "ostrane-square-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionSubmit_Feature_Request, "actionSubmit_Feature_Request",
      QT_TRANSLATE_NOOP("MainWindow", "Submit Feature Request"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Will open the official Ostrane feature request portal"),
      nullptr, "ostrane-square-256.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionReport_a_Bug, "actionReport_a_Bug",
      QT_TRANSLATE_NOOP("MainWindow", "Report a Problem..."), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Report a bug, suggest a feature, or find troubleshooting help"),
      "bug-128.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionHelp_and_Notes, "actionHelp_and_Notes",
      QT_TRANSLATE_NOOP("MainWindow", "Quick &Help and Notes"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "How to use Ostrane"), nullptr, "help-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionOnline_Documentation, "actionOnline_Documentation",
      QT_TRANSLATE_NOOP("MainWindow", "Online &Documentation"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Launch the Online Documentation in your default browser"),
      nullptr, "help-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionPDF_Documentation_Link, "actionPDF_Documentation_Link",
      QT_TRANSLATE_NOOP("MainWindow", "PDF Documentation Link"), nullptr, nullptr, nullptr,
      "help-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionOnline_Video_Tutorials, "actionOnline_Video_Tutorials",
      QT_TRANSLATE_NOOP("MainWindow", "Online Video Tutorials"), nullptr, nullptr, nullptr,
      "desktop-2-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionView_Usage_Data, "actionView_Usage_Data",
      QT_TRANSLATE_NOOP("MainWindow", "View Usage Data"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "View the anonymous usage data recorded on this device"),
      "blank.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionGenerate_Support_Data, "actionGenerate_Support_Data",
      QT_TRANSLATE_NOOP("MainWindow", "Generate Support Data"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Gather support information including settings and system info to help "
                        "Ostrane support diagnose issues"),
      "help-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionCamera_Chooser, "actionCamera_Chooser",
      QT_TRANSLATE_NOOP("MainWindow", "Camera Selection Help"), nullptr, nullptr, nullptr,
      "camera-4-128.png", nullptr, Disabled | Hidden | NoIconInMenu | NoShortcutInContextMenu },
    { &Ui_MainWindow::actionCheck_for_Updates, "actionCheck_for_Updates",
      QT_TRANSLATE_NOOP("MainWindow", "Check for &Updates"), nullptr, nullptr, nullptr,
      "ostrane-square-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionEnable_Debug_Log, "actionEnable_Debug_Log",
      QT_TRANSLATE_NOOP("MainWindow", "Enable Debug Log"), nullptr, nullptr, nullptr, nullptr,
      nullptr, Checkable },
    { &Ui_MainWindow::actionDebug_Drawing, "actionDebug_Drawing",
      QT_TRANSLATE_NOOP("MainWindow", "Debug Drawing"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Enable Debug Drawing"), nullptr, nullptr, nullptr,
      Checkable },
    { &Ui_MainWindow::actionDebug_BezierPoints, "actionDebug_BezierPoints",
      QT_TRANSLATE_NOOP("MainWindow", "Debug Bezier Points"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Toggle Debug Bezier Points"), nullptr, nullptr, nullptr,
      Checkable },
    { &Ui_MainWindow::actionDebug_BoundingBox, "actionDebug_BoundingBox",
      QT_TRANSLATE_NOOP("MainWindow", "Debug Bounding Box"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Toggle Debug Bounding Box"), nullptr, nullptr, nullptr,
      Checkable },
    { &Ui_MainWindow::actionDebug_ClosingPrim, "actionDebug_ClosingPrim",
      QT_TRANSLATE_NOOP("MainWindow", "Debug Closing Prim"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Toggle Debug Closing Prim"), nullptr, nullptr, nullptr,
      Checkable },
    { &Ui_MainWindow::actionTest_QNumEntry, "actionTest_QNumEntry",
      QT_TRANSLATE_NOOP("MainWindow", "Test QNumEntry"), nullptr, nullptr, nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionInspect_Project_Shapes, "actionInspect_Project_Shapes",
      QT_TRANSLATE_NOOP("MainWindow", "Inspect Project Shapes"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+Shift+I"), nullptr, nullptr, "blank.png", nullptr,
      0 },
    { &Ui_MainWindow::actionPan_Drag_View, "actionPan_Drag_View",
      QT_TRANSLATE_NOOP("MainWindow", "Pan / Drag View"), nullptr, nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Pan / Drag the view by pressing the left mouse button.  You can also enable this by "
          "holding the Space bar, or pressing the middle mouse button."),
      "cursor-move_323814_256.png", nullptr, Checkable },
    { &Ui_MainWindow::actionCapture_Camera_Image, "actionCapture_Camera_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Capture Camera Image"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Update the background from the camera"), nullptr,
      "camera-4-128.png", nullptr, Disabled | Hidden | NoIconInMenu | NoShortcutInContextMenu },
    { &Ui_MainWindow::actionSettingsTool, "actionSettingsTool",
      QT_TRANSLATE_NOOP("MainWindow", "&Settings"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "General Ostrane settings, like display options, units of measure, etc"),
      nullptr, "settings-5-256.png", nullptr, 0 },
    { &Ui_MainWindow::actionMake_same_width, "actionMake_same_width",
      QT_TRANSLATE_NOOP("MainWindow", "Make Same Width"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Make selected items same width"), nullptr,
      "picture-size-width_128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMake_same_height, "actionMake_same_height",
      QT_TRANSLATE_NOOP("MainWindow", "Make Same Height"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Make selected items same height"), nullptr,
      "picture-size-height_128.png", nullptr, 0 },
    { &Ui_MainWindow::actionMove_Selection, "actionMove_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Selection"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Move Selection to ..."), nullptr, "laserpos-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionLock_Aspect, "actionLock_Aspect",
      QT_TRANSLATE_NOOP("MainWindow", "Lock Aspect"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Lock the aspect ratio for numeric size entry"), nullptr,
      "padlock-4-128.png", "padlock-3-128.png", Checkable | Checked },
    { &Ui_MainWindow::actionStart_Points, "actionStart_Points",
      QT_TRANSLATE_NOOP("MainWindow", "Start Points"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Set shape start point ({shift} + Click to reverse direction, {ctrl} + "
                        "Click to reset to default)"),
      nullptr, "startpoint-128.png", nullptr, Checkable },
    { &Ui_MainWindow::actionConvert_to_cut, "actionConvert_to_cut",
      QT_TRANSLATE_NOOP("MainWindow", "Convert to Cut (debug)"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Convert to cut (debugging feature)"), nullptr, "blank.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionDrag_View, "actionDrag_View",
      QT_TRANSLATE_NOOP("MainWindow", "Drag View"), nullptr, nullptr, nullptr, "hand-3-128.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionRecent_Files, "actionRecent_Files",
      QT_TRANSLATE_NOOP("MainWindow", "Recent Files"), nullptr, nullptr, nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionCalibrate_Camera, "actionCalibrate_Camera",
      QT_TRANSLATE_NOOP("MainWindow", "Calibrate Camera Lens"), nullptr, nullptr, nullptr,
      ":/res/camera/lensClean.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionEdit_Calibration_Value, "actionEdit_Calibration_Value",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Focus Calibration Value"), nullptr, nullptr, nullptr,
      "hashtag.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionRotary_Setup, "actionRotary_Setup",
      QT_TRANSLATE_NOOP("MainWindow", "Rotary Setup"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+R"), nullptr, nullptr, "rotate-rotary.png",
      nullptr, NoMenuRole },
    { &Ui_MainWindow::actionCalibrate_Camera_Alignment, "actionCalibrate_Camera_Alignment",
      QT_TRANSLATE_NOOP("MainWindow", "Calibrate Camera Alignment"), nullptr, nullptr, nullptr,
      "camera-4-128.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionAlign_Vertically, "actionAlign_Vertically",
      QT_TRANSLATE_NOOP("MainWindow", "Align Vertically"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects vertically"), nullptr,
      "align-vertical.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Horizontally, "actionAlign_Horizontally",
      QT_TRANSLATE_NOOP("MainWindow", "Align Horizontally"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Align selected objects horizontally"), nullptr,
      "align-horizontal.png", nullptr, 0 },
    { &Ui_MainWindow::actionDistribute_Horizontally, "actionDistribute_Horizontally",
      QT_TRANSLATE_NOOP("MainWindow", "actionDistribute_Horizontally"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects horizontally"), nullptr,
      "distribute-horizontal.png", nullptr, 0 },
    { &Ui_MainWindow::actionDistribute_Vertically, "actionDistribute_Vertically",
      QT_TRANSLATE_NOOP("MainWindow", "actionDistribute_Vertically"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects vertically"), nullptr,
      "distribute-vertical.png", nullptr, 0 },
    { &Ui_MainWindow::actionView_Filled_Coarse, "actionView_Filled_Coarse",
      QT_TRANSLATE_NOOP("MainWindow", "-  Filled / Coarse"), nullptr, nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Shows filled shapes, but might hide things behind them.  Faster than 'Filled / Smooth'"),
      nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionView_Filled_Smooth, "actionView_Filled_Smooth",
      QT_TRANSLATE_NOOP("MainWindow", "-  Filled / Smooth"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Shows filled shapes, but might hide things behind them. Pretty, but "
                        "slower than other modes."),
      nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionEdit_Text, "actionEdit_Text",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Text Shape"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionRemove_Crop_from_Image, "actionRemove_Crop_from_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Remove Mask from Image"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionFlatten_Image_Crop, "actionFlatten_Image_Crop",
      QT_TRANSLATE_NOOP("MainWindow", "Flatten Image Mask"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionEdit_Array, "actionEdit_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Array"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Edit the parameters for the selected virtual array."),
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionAdd_To_Array, "actionAdd_To_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Add to Array"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Add any selected shapes not currently on a virtual array to the array in "
                        "the selection."),
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionRemove_From_Array, "actionRemove_From_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Remove from Array"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Remove any selected shapes currently on a virtual array from that array."),
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionDuplicate_Array, "actionDuplicate_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Duplicate Array"), nullptr, nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Make a copy of the virtual array along with the associated source shapes."),
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionFlatten_Array, "actionFlatten_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Flatten Array"), nullptr, nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Convert virtual array into standard array by making copies of all shapes."),
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionExit_Array, "actionExit_Array",
      QT_TRANSLATE_NOOP("MainWindow", "Exit Array"), nullptr, nullptr,
      QT_TRANSLATE_NOOP(
          "MainWindow",
          "Removes virtual array completely while preserving all shapes associated with it."),
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionRound_Corners, "actionRound_Corners",
      QT_TRANSLATE_NOOP("MainWindow", "Round Corners"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Click corners to round them"), nullptr, "corner-fillet.png",
      nullptr, Checkable },
    { &Ui_MainWindow::actCoveCorners, "actCoveCorners",
      QT_TRANSLATE_NOOP("MainWindow", "Cove Corners"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Click corners to cut a cove into them"), nullptr,
      "corner-cove.png", nullptr, Checkable },
    { &Ui_MainWindow::actionFocus_Test, "actionFocus_Test",
      QT_TRANSLATE_NOOP("MainWindow", "Focus Test"), nullptr, nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "If you have an enabled Z axis, the focus test will draw a series of lines "
                        "at different Z depths to help find your focal point."),
      "focus.png", nullptr, 0 },
    { &Ui_MainWindow::actionShow_Properties, "actionShow_Properties",
      QT_TRANSLATE_NOOP("MainWindow", "Show Properties"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionSet_First_Target_Position, "actionSet_First_Target_Position",
      QT_TRANSLATE_NOOP("MainWindow", "Set First Target Position"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+1"), nullptr, nullptr, "pnc-target-1.png", nullptr,
      Checkable },
    { &Ui_MainWindow::actionSet_Second_Target_Position, "actionSet_Second_Target_Position",
      QT_TRANSLATE_NOOP("MainWindow", "Set Second Target Position"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+2"), nullptr, nullptr, "pnc-target-2.png", nullptr,
      Checkable },
    { &Ui_MainWindow::actionAlign_Output_to_Targets, "actionAlign_Output_to_Targets",
      QT_TRANSLATE_NOOP("MainWindow", "Align Output to Targets"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+3"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "When checked, automatically aligns your job with the targets you've "
                        "indicated.  Un-check this to turn off Print & Cut mode"),
      "focus.png", nullptr, Checkable },
    { &Ui_MainWindow::actEditBraille, "actEditBraille",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Braille"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Edit the text and dot spacing of a braille shape"), nullptr,
      nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionFeeder_Setup, "actionFeeder_Setup",
      QT_TRANSLATE_NOOP("MainWindow", "Feeder Setup"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+F"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Configure the automatic feed settings for this job"),
      "conveyor.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionToggle_Wireframe_Filled, "actionToggle_Wireframe_Filled",
      QT_TRANSLATE_NOOP("MainWindow", "Toggle Wireframe / Filled"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+W"), nullptr, nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actionReset_Print_Cut, "actionReset_Print_Cut",
      QT_TRANSLATE_NOOP("MainWindow", "Reset Print and Cut"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionEdit_BarCode, "actionEdit_BarCode",
      QT_TRANSLATE_NOOP("MainWindow", "Edit Bar Code"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Edit Bar Code contents"), nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionModeless_Test, "actionModeless_Test",
      QT_TRANSLATE_NOOP("MainWindow", "Modeless Test"), nullptr, nullptr, nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionInterval_Test, "actionInterval_Test",
      QT_TRANSLATE_NOOP("MainWindow", "Interval Test"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Run a test with different interval values to help find the best spacing"),
      nullptr, "bidirectional.png", nullptr, 0 },
    { &Ui_MainWindow::actionAlign_Output_to_Targets_no_scaling,
      "actionAlign_Output_to_Targets_no_scaling",
      QT_TRANSLATE_NOOP("MainWindow", "Align Output to Targets (no scaling)"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+4"), nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionAdjust_Image, "actionAdjust_Image",
      QT_TRANSLATE_NOOP("MainWindow", "Adjust Image"), QT_TRANSLATE_NOOP("MainWindow", "Alt+I"),
      QT_TRANSLATE_NOOP("MainWindow", "Adjust image settings and see changes in real-time"),
      nullptr, "blank.png", nullptr, 0 },
    { &Ui_MainWindow::actManageWebTools, "actManageWebTools",
      QT_TRANSLATE_NOOP("MainWindow", "Manage Web Tools..."), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Add, edit or remove your own web tools, or hide official ones"),
      nullptr, "settings-12-128.png", nullptr, NoMenuRole },
    { &Ui_MainWindow::actionAlignment_Tools, "actionAlignment_Tools",
      QT_TRANSLATE_NOOP("MainWindow", "Alignment Tools"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Open the Alignment Tools Helper"), nullptr,
      "align-left-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionPnCWizard, "actionPnCWizard",
      QT_TRANSLATE_NOOP("MainWindow", "Start Wizard"), QT_TRANSLATE_NOOP("MainWindow", "Alt+0"),
      QT_TRANSLATE_NOOP("MainWindow", "Start Print and Cut Wizard"), nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionEnable_all_air, "actionEnable_all_air",
      QT_TRANSLATE_NOOP("MainWindow", "Enable all air assist"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Enable Air Assist on all layers"), nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionDisable_all_air, "actionDisable_all_air",
      QT_TRANSLATE_NOOP("MainWindow", "Disable all air assist"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Disable Air Assist on all layers"), nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionInvert_all_air, "actionInvert_all_air",
      QT_TRANSLATE_NOOP("MainWindow", "Invert all air assist"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Invert Air Assist on all layers"), nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionRemove_Backup_Path, "actionRemove_Backup_Path",
      QT_TRANSLATE_NOOP("MainWindow", "Convert to Text"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow",
                        "Remove text backup, replacing the backup shape with a known font."),
      nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionPrint_and_Cut, "actionPrint_and_Cut",
      QT_TRANSLATE_NOOP("MainWindow", "Print and Cut"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Show Print and Cut setup"), nullptr, "print_and_cut.png",
      nullptr, 0 },
    { &Ui_MainWindow::actionMaterial_Test, "actionMaterial_Test",
      QT_TRANSLATE_NOOP("MainWindow", "Material Test"), nullptr, nullptr, nullptr,
      "grid-three-up-128.png", nullptr, 0 },
    { &Ui_MainWindow::actionEdit_Model_DepthMap, "actionEdit_Model_DepthMap",
      QT_TRANSLATE_NOOP("MainWindow", "Convert to Depth Map..."), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Convert 3D model to depth map image"), nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionEdit_Model_WireFrame, "actionEdit_Model_WireFrame",
      QT_TRANSLATE_NOOP("MainWindow", "Render as wireframe"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionGenerate_Model_Outline, "actionGenerate_Model_Outline",
      QT_TRANSLATE_NOOP("MainWindow", "Generate Outline"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Create an outline traced around the model's depth map"),
      nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionEdit_Model_3D, "actionEdit_Model_3D",
      QT_TRANSLATE_NOOP("MainWindow", "Edit 3D Model"), nullptr, nullptr, nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionStartLaser, "actionStartLaser",
      QT_TRANSLATE_NOOP("MainWindow", "Start Job"), QT_TRANSLATE_NOOP("MainWindow", "Alt+S"),
      QT_TRANSLATE_NOOP("MainWindow", "Start Current Job"), nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionSend_to_Laser, "actionSend_to_Laser",
      QT_TRANSLATE_NOOP("MainWindow", "Send to Machine"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+S"),
      QT_TRANSLATE_NOOP("MainWindow", "Send Current Job to Machine"), nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionPause_Laser, "actionPause_Laser",
      QT_TRANSLATE_NOOP("MainWindow", "Pause Machine"), QT_TRANSLATE_NOOP("MainWindow", "Pause"),
      nullptr, nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionStop_Laser, "actionStop_Laser",
      QT_TRANSLATE_NOOP("MainWindow", "Stop Machine"),
      QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Cancel"), nullptr, nullptr, nullptr, nullptr, 0 },
    { &Ui_MainWindow::actionHome_Laser, "actionHome_Laser",
      QT_TRANSLATE_NOOP("MainWindow", "Home Machine"), nullptr, nullptr, nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionGo_to_User_Origin, "actionGo_to_User_Origin",
      QT_TRANSLATE_NOOP("MainWindow", "Go to User Origin"), nullptr, nullptr, nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionFrame_Laser, "actionFrame_Laser",
      QT_TRANSLATE_NOOP("MainWindow", "Frame Job"), QT_TRANSLATE_NOOP("MainWindow", "Alt+R"),
      QT_TRANSLATE_NOOP("MainWindow", "Frame Current Job on Machine"), nullptr, nullptr, nullptr,
      0 },
    { &Ui_MainWindow::actionRubber_Band_Frame_Laser, "actionRubber_Band_Frame_Laser",
      QT_TRANSLATE_NOOP("MainWindow", "Rubber-Band Frame"),
      QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+R"),
      QT_TRANSLATE_NOOP("MainWindow", "Rubber-Band Frame Current Job on Machine"), nullptr, nullptr,
      nullptr, 0 },
    { &Ui_MainWindow::actionDogbone_Corners, "actionDogbone_Corners",
      QT_TRANSLATE_NOOP("MainWindow", "Dogbone Corners"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Click corners to apply a dog-bone to them"), nullptr,
      "corner-dogbone.png", nullptr, Checkable },
    { &Ui_MainWindow::actionTbone_Corners, "actionTbone_Corners",
      QT_TRANSLATE_NOOP("MainWindow", "Tbone Corners"), nullptr,
      QT_TRANSLATE_NOOP("MainWindow", "Click corners to apply a T-bone to them"), nullptr,
      "corner-tbone.png", nullptr, Checkable },
    { &Ui_MainWindow::actionCut_0, "actionCut_0", QT_TRANSLATE_NOOP("MainWindow", "C00"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_1, "actionCut_1", QT_TRANSLATE_NOOP("MainWindow", "C01"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_2, "actionCut_2", QT_TRANSLATE_NOOP("MainWindow", "C02"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_3, "actionCut_3", QT_TRANSLATE_NOOP("MainWindow", "C03"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_4, "actionCut_4", QT_TRANSLATE_NOOP("MainWindow", "C04"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_5, "actionCut_5", QT_TRANSLATE_NOOP("MainWindow", "C05"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_6, "actionCut_6", QT_TRANSLATE_NOOP("MainWindow", "C06"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_7, "actionCut_7", QT_TRANSLATE_NOOP("MainWindow", "C07"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_8, "actionCut_8", QT_TRANSLATE_NOOP("MainWindow", "C08"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_9, "actionCut_9", QT_TRANSLATE_NOOP("MainWindow", "C09"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_10, "actionCut_10", QT_TRANSLATE_NOOP("MainWindow", "C10"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_11, "actionCut_11", QT_TRANSLATE_NOOP("MainWindow", "C11"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_12, "actionCut_12", QT_TRANSLATE_NOOP("MainWindow", "C12"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_13, "actionCut_13", QT_TRANSLATE_NOOP("MainWindow", "C13"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_14, "actionCut_14", QT_TRANSLATE_NOOP("MainWindow", "C14"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_15, "actionCut_15", QT_TRANSLATE_NOOP("MainWindow", "C15"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_16, "actionCut_16", QT_TRANSLATE_NOOP("MainWindow", "C16"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_17, "actionCut_17", QT_TRANSLATE_NOOP("MainWindow", "C17"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_18, "actionCut_18", QT_TRANSLATE_NOOP("MainWindow", "C18"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_19, "actionCut_19", QT_TRANSLATE_NOOP("MainWindow", "C19"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_20, "actionCut_20", QT_TRANSLATE_NOOP("MainWindow", "C20"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_21, "actionCut_21", QT_TRANSLATE_NOOP("MainWindow", "C21"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_22, "actionCut_22", QT_TRANSLATE_NOOP("MainWindow", "C22"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_23, "actionCut_23", QT_TRANSLATE_NOOP("MainWindow", "C23"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_24, "actionCut_24", QT_TRANSLATE_NOOP("MainWindow", "C24"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_25, "actionCut_25", QT_TRANSLATE_NOOP("MainWindow", "C25"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_26, "actionCut_26", QT_TRANSLATE_NOOP("MainWindow", "C26"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_27, "actionCut_27", QT_TRANSLATE_NOOP("MainWindow", "C27"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_28, "actionCut_28", QT_TRANSLATE_NOOP("MainWindow", "C28"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionCut_29, "actionCut_29", QT_TRANSLATE_NOOP("MainWindow", "C29"), nullptr,
      nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionToolCut_1, "actionToolCut_1", QT_TRANSLATE_NOOP("MainWindow", "T1"),
      nullptr, nullptr, nullptr, nullptr, nullptr, Checkable },
    { &Ui_MainWindow::actionToolCut_2, "actionToolCut_2", QT_TRANSLATE_NOOP("MainWindow", "T2"),
      nullptr, nullptr, nullptr, nullptr, nullptr, Checkable },
};

struct MenuForm {
    QMenu *Ui_MainWindow::*member;
    const char *name;
    const char *title;
    QMenu *Ui_MainWindow::*parent; // null: a menu of the menu bar
    bool blankIcon;
};

const MenuForm Menus[] = {
    { &Ui_MainWindow::menu_File, "menu_File", QT_TRANSLATE_NOOP("MainWindow", "&File"), nullptr,
      false },
    { &Ui_MainWindow::menuFilePrefs, "menuFilePrefs",
      QT_TRANSLATE_NOOP("MainWindow", "Preferences"), &Ui_MainWindow::menu_File, true },
    { &Ui_MainWindow::menuFileBundles, "menuFileBundles",
      QT_TRANSLATE_NOOP("MainWindow", "Bundles"), &Ui_MainWindow::menu_File, true },
    { &Ui_MainWindow::menuEdit, "menuEdit", QT_TRANSLATE_NOOP("MainWindow", "&Edit"), nullptr,
      false },
    { &Ui_MainWindow::menuSelection_Tools, "menuSelection_Tools",
      QT_TRANSLATE_NOOP("MainWindow", "Selection Tools"), &Ui_MainWindow::menuEdit, false },
    { &Ui_MainWindow::menuImage_options, "menuImage_options",
      QT_TRANSLATE_NOOP("MainWindow", "Image options"), &Ui_MainWindow::menuEdit, true },
    { &Ui_MainWindow::menuTools, "menuTools", QT_TRANSLATE_NOOP("MainWindow", "Tools"), nullptr,
      false },
    { &Ui_MainWindow::menuDraw_Shape, "menuDraw_Shape",
      QT_TRANSLATE_NOOP("MainWindow", "Draw Shapes"), &Ui_MainWindow::menuTools, false },
    { &Ui_MainWindow::menuAlignArrange, "menuAlignArrange",
      QT_TRANSLATE_NOOP("MainWindow", "&Arrange"), nullptr, false },
    { &Ui_MainWindow::menuAlign, "menuAlign", QT_TRANSLATE_NOOP("MainWindow", "Align"),
      &Ui_MainWindow::menuAlignArrange, true },
    { &Ui_MainWindow::menuDistribute, "menuDistribute",
      QT_TRANSLATE_NOOP("MainWindow", "Distribute"), &Ui_MainWindow::menuAlignArrange, true },
    { &Ui_MainWindow::menuDock, "menuDock", QT_TRANSLATE_NOOP("MainWindow", "Dock"),
      &Ui_MainWindow::menuAlignArrange, true },
    { &Ui_MainWindow::menuMove_Selected_Objects, "menuMove_Selected_Objects",
      QT_TRANSLATE_NOOP("MainWindow", "Move Selected Objects"), &Ui_MainWindow::menuAlignArrange,
      true },
    { &Ui_MainWindow::menuMove_Laser_to_Selection, "menuMove_Laser_to_Selection",
      QT_TRANSLATE_NOOP("MainWindow", "Move Machine to Selection"),
      &Ui_MainWindow::menuAlignArrange, true },
    { &Ui_MainWindow::menuCNC_Tools, "menuCNC_Tools", QT_TRANSLATE_NOOP("MainWindow", "CNC Tools"),
      nullptr, false },
    { &Ui_MainWindow::menuWeb_Tools, "menuWeb_Tools", QT_TRANSLATE_NOOP("MainWindow", "Web Tools"),
      nullptr, false },
    { &Ui_MainWindow::menuWindow, "menuWindow", QT_TRANSLATE_NOOP("MainWindow", "&Window"), nullptr,
      false },
    { &Ui_MainWindow::menuLanguage, "menuLanguage", QT_TRANSLATE_NOOP("MainWindow", "Language"),
      nullptr, false },
    { &Ui_MainWindow::menuProfiles, "menuProfiles", QT_TRANSLATE_NOOP("MainWindow", "Profiles"),
      nullptr, false },
    { &Ui_MainWindow::menuVendorInfo, "menuVendorInfo",
      QT_TRANSLATE_NOOP("MainWindow", "VendorInfo"), nullptr, false },
    { &Ui_MainWindow::menuHelp, "menuHelp", QT_TRANSLATE_NOOP("MainWindow", "&Help"), nullptr,
      false },
};

struct BarForm {
    QToolBar *Ui_MainWindow::*member;
    const char *name;
    const char *title;
};

const BarForm ToolBars[] = {
    { &Ui_MainWindow::tbMain, "tbMain", QT_TRANSLATE_NOOP("MainWindow", "Main") },
    { &Ui_MainWindow::tbArrangement, "tbArrangement", QT_TRANSLATE_NOOP("MainWindow", "Arrange") },
    { &Ui_MainWindow::tbArrangeLong, "tbArrangeLong",
      QT_TRANSLATE_NOOP("MainWindow", "Arrange (long)") },
    { &Ui_MainWindow::tbCutPalette, "tbCutPalette",
      QT_TRANSLATE_NOOP("MainWindow", "Color Palette") },
    { &Ui_MainWindow::tbNumericEdits, "tbNumericEdits",
      QT_TRANSLATE_NOOP("MainWindow", "Numeric Edits") },
    { &Ui_MainWindow::tbText, "tbText", QT_TRANSLATE_NOOP("MainWindow", "Text Options") },
    { &Ui_MainWindow::tbBoolTools, "tbBoolTools", QT_TRANSLATE_NOOP("MainWindow", "Modifiers") },
    { &Ui_MainWindow::tbTools, "tbTools", QT_TRANSLATE_NOOP("MainWindow", "Creation Tools") },
    { &Ui_MainWindow::tbDocking, "tbDocking", QT_TRANSLATE_NOOP("MainWindow", "Docking") },
};

QString translated(const char *text)
{
    return text ? QCoreApplication::translate("MainWindow", text) : QString();
}

QString iconPath(const char *file)
{
    const QString name = QString::fromLatin1(file);
    return name.startsWith(QLatin1String(":/")) ? name : QStringLiteral(":/res/icons/") + name;
}

// Shares one icon among every object that shows the same set of pictures.
class IconCache {
public:
    QIcon get(const char *file, const char *checkedFile = nullptr, bool checkedOnly = false)
    {
        const QString key = QString::fromLatin1(file) + QLatin1Char('|')
            + QString::fromLatin1(checkedFile ? checkedFile : "")
            + (checkedOnly ? QLatin1String("|on") : QLatin1String(""));
        auto found = m_icons.constFind(key);
        if (found != m_icons.constEnd())
            return *found;
        QIcon icon;
        icon.addFile(iconPath(file), QSize(), QIcon::Normal, checkedOnly ? QIcon::On : QIcon::Off);
        if (checkedFile)
            icon.addFile(iconPath(checkedFile), QSize(), QIcon::Normal, QIcon::On);
        m_icons.insert(key, icon);
        return icon;
    }

private:
    QHash<QString, QIcon> m_icons;
};

QToolButton *pageButton(QWidget *parent, const char *name, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    return button;
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName(QStringLiteral("MainWindow"));
    MainWindow->resize(1745, 830);
    MainWindow->setAcceptDrops(true);
    MainWindow->setIconSize(QSize(24, 24));

    IconCache icons;
    QHash<QString, QAction *> byName;
    for (const ActionForm &form : Actions) {
        auto *action = new QAction(MainWindow);
        action->setObjectName(QString::fromLatin1(form.name));
        if (form.flags & Checkable)
            action->setCheckable(true);
        if (form.flags & Checked)
            action->setChecked(true);
        if (form.flags & Disabled)
            action->setEnabled(false);
        if (form.flags & Hidden)
            action->setVisible(false);
        if (form.flags & NoMenuRole)
            action->setMenuRole(QAction::NoRole);
        if (form.flags & IconInMenu)
            action->setIconVisibleInMenu(true);
        if (form.flags & NoIconInMenu)
            action->setIconVisibleInMenu(false);
        if (form.flags & NoShortcutInContextMenu)
            action->setShortcutVisibleInContextMenu(false);
        if (form.icon)
            action->setIcon(
                icons.get(form.icon, form.checkedIcon, form.flags & IconForCheckedOnly));
        this->*form.member = action;
        byName.insert(action->objectName(), action);
    }

    // The central widget: the page tabs over the design view, and the
    // control-mode panel beside them (the mode switch shows one of the two).
    centralWidget = new QWidget(MainWindow);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_2 = new QHBoxLayout(centralWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(3, 3, 3, 3);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    ewEditPageContainer = new QWidget(centralWidget);
    ewEditPageContainer->setObjectName(QStringLiteral("ewEditPageContainer"));
    ewEditPageLayout = new QVBoxLayout(ewEditPageContainer);
    ewEditPageLayout->setObjectName(QStringLiteral("ewEditPageLayout"));
    ewEditPageLayout->setSpacing(6);
    ewEditPageLayout->setContentsMargins(0, 0, 0, 0);
    pageTabsContainer = new QWidget(ewEditPageContainer);
    pageTabsContainer->setObjectName(QStringLiteral("pageTabsContainer"));
    pageTabsLayout = new QHBoxLayout(pageTabsContainer);
    pageTabsLayout->setObjectName(QStringLiteral("pageTabsLayout"));
    pageTabsLayout->setSpacing(6);
    pageTabsLayout->setContentsMargins(0, 0, 0, 0);
    tbPages = new QTabBar(pageTabsContainer);
    tbPages->setObjectName(QStringLiteral("tbPages"));
    tbPages->setTabsClosable(false);
    tbPages->setMovable(false);
    tbPages->setExpanding(false);
    pageTabsLayout->addWidget(tbPages);
    btnAddPage = pageButton(pageTabsContainer, "btnAddPage", icons.get("page-add-256.png"));
    pageTabsLayout->addWidget(btnAddPage);
    btnDuplicatePage
        = pageButton(pageTabsContainer, "btnDuplicatePage", icons.get("page-duplicate-256.png"));
    pageTabsLayout->addWidget(btnDuplicatePage);
    btnRemovePage
        = pageButton(pageTabsContainer, "btnRemovePage", icons.get("page-remove-256.png"));
    pageTabsLayout->addWidget(btnRemovePage);
    btnPageSetup
        = pageButton(pageTabsContainer, "btnPageSetup", icons.get("page-settings-256.png"));
    pageTabsLayout->addWidget(btnPageSetup);
    pageTabsSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    pageTabsLayout->addItem(pageTabsSpacer);
    ewEditPageLayout->addWidget(pageTabsContainer);

    ewEdit = new EditWindow(ewEditPageContainer);
    ewEdit->setObjectName(QStringLiteral("ewEdit"));
    QPalette white = ewEdit->palette();
    for (const QPalette::ColorGroup group :
         { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        white.setBrush(group, QPalette::Base, QBrush(Qt::white, Qt::SolidPattern));
        white.setBrush(group, QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    }
    ewEdit->setPalette(white);
    QFont viewFont = ewEdit->font();
    viewFont.setPointSize(10);
    ewEdit->setFont(viewFont);
    ewEdit->setMouseTracking(true);
    ewEdit->setFocusPolicy(Qt::ClickFocus);
    ewEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    ewEdit->setAutoFillBackground(true);
    ewEditPageLayout->addWidget(ewEdit, 1);
    horizontalLayout->addWidget(ewEditPageContainer, 1);

    operationsView = new QWidget(centralWidget);
    operationsView->setObjectName(QStringLiteral("operationsView"));
    verticalLayout = new QVBoxLayout(operationsView);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    labelOperationMode = new QLabel(operationsView);
    labelOperationMode->setObjectName(QStringLiteral("labelOperationMode"));
    labelOperationMode->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(labelOperationMode);
    splitterGandP = new QSplitter(operationsView);
    splitterGandP->setObjectName(QStringLiteral("splitterGandP"));
    splitterGandP->setOrientation(Qt::Horizontal);
    splitterGandP->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred));
    listOperations = new QListView(splitterGandP);
    listOperations->setObjectName(QStringLiteral("listOperations"));
    listOperations->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    listOperations->setMinimumSize(QSize(170, 0));
    listOperations->setBaseSize(QSize(170, 0));
    splitterGandP->addWidget(listOperations);
    simulationPreview = new StaticSimulationWidget(splitterGandP);
    simulationPreview->setObjectName(QStringLiteral("simulationPreview"));
    splitterGandP->addWidget(simulationPreview);
    verticalLayout->addWidget(splitterGandP, 99);
    horizontalLayout->addWidget(operationsView, 1);
    horizontalLayout_2->addLayout(horizontalLayout);
    MainWindow->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(MainWindow);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    for (const MenuForm &form : Menus) {
        QWidget *parent = form.parent ? static_cast<QWidget *>(this->*form.parent) : menuBar;
        auto *menu = new QMenu(parent);
        menu->setObjectName(QString::fromLatin1(form.name));
        if (form.blankIcon)
            menu->setIcon(icons.get("blank.png"));
        this->*form.member = menu;
    }
    MainWindow->setMenuBar(menuBar);

    auto makeToolBar = [&](QToolBar *Ui_MainWindow::*member, Qt::ToolBarArea area) {
        for (const BarForm &form : ToolBars) {
            if (form.member != member)
                continue;
            auto *bar = new QToolBar(MainWindow);
            bar->setObjectName(QString::fromLatin1(form.name));
            MainWindow->addToolBar(area, bar);
            this->*member = bar;
        }
    };
    makeToolBar(&Ui_MainWindow::tbMain, Qt::TopToolBarArea);
    statusBar = new QStatusBar(MainWindow);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    MainWindow->setStatusBar(statusBar);
    makeToolBar(&Ui_MainWindow::tbArrangement, Qt::TopToolBarArea);
    makeToolBar(&Ui_MainWindow::tbArrangeLong, Qt::TopToolBarArea);
    makeToolBar(&Ui_MainWindow::tbCutPalette, Qt::BottomToolBarArea);
    tbCutPalette->setIconSize(QSize(18, 18));
    MainWindow->addToolBarBreak(Qt::TopToolBarArea);
    makeToolBar(&Ui_MainWindow::tbNumericEdits, Qt::TopToolBarArea);

    dwTop = new OperationsView(MainWindow);
    dwTop->setObjectName(QStringLiteral("dwTop"));
    dwTop->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding));
    dwTop->setMinimumSize(QSize(349, 302));
    dwTop->setAutoFillBackground(true);
    MainWindow->addDockWidget(Qt::RightDockWidgetArea, dwTop);
    dwBottom = new JobControlWidget(MainWindow);
    dwBottom->setObjectName(QStringLiteral("dwBottom"));
    dwBottom->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    dwBottom->setMinimumSize(QSize(397, 180));
    // A finite bound, not the toolkit's unbounded maximum.
    dwBottom->setMaximumSize(QSize(524287, 524287));
    MainWindow->addDockWidget(Qt::RightDockWidgetArea, dwBottom);

    makeToolBar(&Ui_MainWindow::tbText, Qt::TopToolBarArea);
    tbText->setIconSize(QSize(20, 20));
    makeToolBar(&Ui_MainWindow::tbBoolTools, Qt::LeftToolBarArea);
    makeToolBar(&Ui_MainWindow::tbTools, Qt::LeftToolBarArea);
    makeToolBar(&Ui_MainWindow::tbDocking, Qt::TopToolBarArea);
    tbDocking->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    // Entries by object name: "-" is a separator, a menu's name adds it
    // through its menu action.
    auto entry = [&](const char *name) -> QAction * {
        const QString key = QString::fromLatin1(name);
        if (QAction *action = byName.value(key))
            return action;
        for (const MenuForm &form : Menus) {
            if (key == QLatin1String(form.name))
                return (this->*form.member)->menuAction();
        }
        qWarning("The main window form names no object %s.", name);
        return nullptr;
    };
    auto fill = [&](QWidget *container, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (name[0] == '-' && name[1] == '\0') {
                if (auto *menu = qobject_cast<QMenu *>(container))
                    menu->addSeparator();
                else if (auto *bar = qobject_cast<QToolBar *>(container))
                    bar->addSeparator();
            } else if (QAction *action = entry(name)) {
                container->addAction(action);
            }
        }
    };

    fill(menuBar,
         { "menu_File", "menuEdit", "menuTools", "menuAlignArrange", "menuCNC_Tools",
           "menuWeb_Tools", "menuWindow", "menuLanguage", "menuProfiles", "menuVendorInfo",
           "menuHelp" });
    fill(menu_File,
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
           "actionExit" });
    fill(menuFilePrefs,
         { "actionImport_Prefs", "actionExport_Prefs", "-", "actionOpen_prefs_folder",
           "actionLoad_Prefs_Backup", "-", "actionEdit_Hotkeys" });
    fill(menuFileBundles,
         { "actionImport_Bundle", "actionExport_Bundle", "actionExport_Vendor_Bundle",
           "actEditVendorBundle" });
    fill(menuEdit,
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
           "actionSettingsMenu" });
    fill(menuSelection_Tools,
         { "actionSelect_open_vectors", "actionSelect_open_shapes_set_to_scan",
           "actionSelect_layer_vectors", "actionSelect_Contained_Shapes",
           "actionSelect_shapes_smaller_than_selected", "actionSelect_Circles" });
    fill(menuImage_options,
         { "actionRefresh_Image", "actionReplace_Image", "actionReplace_Image_To_Fit" });
    fill(menuTools,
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
           "actionGenerate_Tangent_Circle" });
    fill(menuDraw_Shape,
         { "actionRectangle", "actionEllipse", "actionTriangle", "actionPentagon", "actionPolygon",
           "actionOctagon", "actionStar", "actionDualStar" });
    fill(menuAlignArrange,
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
           "actionUnlock_Selected_Shapes" });
    fill(menuAlign,
         { "actionAlign_Centers", "actionAlign_Left", "actionAlign_Right", "actionAlign_Top",
           "actionAlign_Bottom", "actionAlign_Horizontal_Centers",
           "actionAlign_Vertical_Centers" });
    fill(menuDistribute,
         { "actionDistribute_Horizontal_Spaced", "actionDistribute_Horizontal_Centered",
           "actionDistribute_Vertical_Spaced", "actionDistribute_Vertical_Centered", "-",
           "actionMove_H_Together", "actionMove_V_Together" });
    fill(menuDock, { "actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down" });
    fill(menuMove_Selected_Objects,
         { "actionMove_to_Laser_Position", "actionMove_to_Page_Center", "actionMove_to_Upper_Left",
           "actionMove_to_Upper_Right", "actionMove_to_Lower_Left", "actionMove_to_Lower_Right",
           "actionMove_to_Left", "actionMove_to_Right", "actionMove_to_Top",
           "actionMove_to_Bottom" });
    fill(menuMove_Laser_to_Selection,
         { "actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Upper_Left_of_Selection",
           "actionMove_Laser_to_Upper_Right_of_Selection",
           "actionMove_Laser_to_Lower_Left_of_Selection",
           "actionMove_Laser_to_Lower_Right_of_Selection", "actionMove_Laser_to_Top_of_Selection",
           "actionMove_Laser_to_Bottom_of_Selection", "actionMove_Laser_to_Left_of_Selection",
           "actionMove_Laser_to_Right_of_Selection", "-", "actionJog_Laser_Left",
           "actionJog_Laser_Right", "actionJog_Laser_Down", "actionJog_Laser_Up" });
    fill(menuCNC_Tools,
         { "actionCenter_Finder", "actionTool_Library", "actionTab_Wizard", "-",
           "actionDevice_Management", "actionDevice_Settings", "actionMachine_Settings",
           "actionProbe_Settings", "actionProbing_Wizard", "actionTroubleshooter" });
    fill(menuWindow,
         { "actionReset_to_Default_Layout", "-", "actionPreview", "actionZoom_to_Page",
           "actionZoom_In", "actionZoom_Out", "actionFrame_Selection", "-", "actionView_Style",
           "actionView_Wireframe_Coarse", "actionView_Wireframe_Smooth", "actionToggle_Side_Panels",
           "-" });
    fill(menuProfiles, { "actionProfile_Manager" });
    fill(menuVendorInfo,
         { "actionVendor_URL", "actionSupport_URL", "actionSupport_Email", "actionCommunity_URL" });
    fill(menuHelp,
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
           "actionInspect_Project_Shapes" });

    fill(tbMain,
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
           "actionDevice_Settings" });
    fill(tbArrangement,
         { "actionGroup", "actionUngroup", "-", "actionAlign_Centers", "actionMake_same_width",
           "actionMake_same_height" });
    fill(tbArrangeLong,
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
           "actionMove_Selection" });
    fill(tbNumericEdits, { "actionLock_Aspect" });
    fill(tbBoolTools,
         { "actionOffset", "-", "actionWeld_Shapes", "-", "actionGrid_Array", "actionCircularArray",
           "-", "actionStart_Points" });
    fill(tbTools,
         { "actionSelect", "actionDraw_Lines", "actionEditNodes", "actionScissors", "actionAddTabs",
           "actionEditText", "actionMeasure" });
    fill(tbDocking,
         { "actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down", "-",
           "actionNesting" });
    for (QAction *const *palette : {
             &actionCut_0,  &actionCut_1,  &actionCut_2,  &actionCut_3,  &actionCut_4,
             &actionCut_5,  &actionCut_6,  &actionCut_7,  &actionCut_8,  &actionCut_9,
             &actionCut_10, &actionCut_11, &actionCut_12, &actionCut_13, &actionCut_14,
             &actionCut_15, &actionCut_16, &actionCut_17, &actionCut_18, &actionCut_19,
             &actionCut_20, &actionCut_21, &actionCut_22, &actionCut_23, &actionCut_24,
             &actionCut_25, &actionCut_26, &actionCut_27, &actionCut_28, &actionCut_29 })
        tbCutPalette->addAction(*palette);
    tbCutPalette->addSeparator();
    tbCutPalette->addAction(actionToolCut_1);
    tbCutPalette->addAction(actionToolCut_2);

    retranslateUi(MainWindow);
    QMetaObject::connectSlotsByName(MainWindow);
}

void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Ostrane")));
    for (const ActionForm &form : Actions) {
        QAction *action = this->*form.member;
        action->setText(translated(form.text));
        // An empty tip brings back the toolkit's default.
        action->setToolTip(translated(form.toolTip));
        action->setShortcut(
            QKeySequence::fromString(translated(form.shortcut), QKeySequence::PortableText));
        action->setStatusTip(translated(form.statusTip));
    }
    btnAddPage->setToolTip(translated(QT_TRANSLATE_NOOP("MainWindow", "Add Page")));
    btnAddPage->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "+")));
    btnDuplicatePage->setToolTip(translated(QT_TRANSLATE_NOOP("MainWindow", "Duplicate Page")));
    btnDuplicatePage->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "...")));
    btnRemovePage->setToolTip(translated(QT_TRANSLATE_NOOP("MainWindow", "Remove Page")));
    btnRemovePage->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "-")));
    btnPageSetup->setToolTip(
        translated(QT_TRANSLATE_NOOP("MainWindow", "Page Setup (workpiece size for this page)")));
    btnPageSetup->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "Setup")));
    labelOperationMode->setText(translated(QT_TRANSLATE_NOOP("MainWindow", "Control Mode")));
    for (const MenuForm &form : Menus)
        (this->*form.member)->setTitle(translated(form.title));
    for (const BarForm &form : ToolBars)
        (this->*form.member)->setWindowTitle(translated(form.title));
    dwTop->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Operations")));
    dwBottom->setWindowTitle(translated(QT_TRANSLATE_NOOP("MainWindow", "Job Control")));
}
