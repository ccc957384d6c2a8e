// Editing a shape's tab points. Validation and the list accessors live with
// the rest of the base in Shape.cpp.

#include "Shape.h"

#include "operations/CutSetting.h"

bool Shape::TabsAreDirty() const
{
    if (HasFlag(ShapeFlag::tabsDirty))
        return true;
    const CutSetting *cut = GetCut();
    return cut && cut->tabsDirty;
}

void Shape::AddTab(const Point2 &point, bool makeManual)
{
    // While a preview runs the committed list stays as it was, so that
    // leaving the preview without carrying it over drops the new tab too.
    const bool preview = HasFlag(ShapeFlag::tabsPreview);
    if (makeManual)
        SetFlags(preview ? ShapeFlag::previewCustomTabs : ShapeFlag::customTabs);
    (preview ? previewTabs : tabs).append(point);
    SetFlags(ShapeFlag::toolpathDirty);
}

void Shape::RemoveTab(const Point2 &point, bool makeManual)
{
    const bool preview = HasFlag(ShapeFlag::tabsPreview);
    if (makeManual)
        SetFlags(preview ? ShapeFlag::previewCustomTabs : ShapeFlag::customTabs);
    (preview ? previewTabs : tabs).removeIf([&point](const Point2 &tab) { return tab == point; });
    SetFlags(ShapeFlag::toolpathDirty);
}

void Shape::SetAutoTabs(bool automatic)
{
    if (HasFlag(ShapeFlag::tabsPreview)) {
        if (!automatic)
            previewTabs = tabs;
        SetFlagTo(ShapeFlag::previewCustomTabs, !automatic);
    } else {
        SetFlagTo(ShapeFlag::customTabs, !automatic);
    }
    SetTabsDirty();
}
