#pragma once

#include "ui/tools/UITool.h"

// Marks the mode in which the left button pans; the design view does the
// panning and never hands this tool a left press.
class ViewDragTool : public UITool {
public:
    using UITool::UITool;
    void BeginDrag(const Point2 &) override { }
    void Update(const Point2 &) override { }
    void Update() override { }
    void EndDrag(const Point2 &) override { }
    void Draw(QPainter &, const QTransform &) override { }
    const char *GetToolId() override { return "ViewDrag"; }
};
