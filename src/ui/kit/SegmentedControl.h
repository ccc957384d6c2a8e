#pragma once

class QWidget;

// Makes a row of buttons one segmented control for the style sheets: the
// container is named "SegmentedControl" and paints its background, and each
// button of its layout gets the property "segment" = "only", "first",
// "middle" or "last".
void MakeSegmentedControl(QWidget *container);
