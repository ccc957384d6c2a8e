#pragma once

#include "ui/tools/UITool.h"

// Shows the nodes and Bézier handles of the selected shapes and allows no
// edit: every key is swallowed. Used while the shape optimisation dialog runs.
class NodeHighlightTool : public UITool {
public:
    using UITool::UITool;
    void BeginDrag(const Point2 &) override { }
    void Update(const Point2 &) override { }
    void Update() override { }
    void EndDrag(const Point2 &) override { }
    bool KeyDown(QKeyEvent *) override { return true; }
    void Draw(QPainter &painter, const QTransform &view) override;
    const char *GetToolId() override { return "NodeHighlight"; }
};
