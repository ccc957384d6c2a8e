#pragma once

#include "ui/tools/UITool.h"

// The placeholder tool of the path-tree debug mode: it does nothing.
class PathTreeTool : public UITool {
public:
    using UITool::UITool;
    void BeginDrag(const Point2 &) override { }
    void Update(const Point2 &) override { }
    void Update() override { }
    void EndDrag(const Point2 &) override { }
    void Draw(QPainter &, const QTransform &) override { }
    const char *GetToolId() override { return "PathTree"; }
};
