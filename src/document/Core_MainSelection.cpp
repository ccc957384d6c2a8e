#include "Core_MainSelection.h"

#include "Selection.h"

#include "core/LaserEvent.h"

namespace {

Selection *g_mainSelection = nullptr;

} // namespace

namespace Core_MainSelection {

void Publish(Selection *selection) { g_mainSelection = selection; }

void Withdraw(Selection *selection)
{
    if (g_mainSelection == selection)
        g_mainSelection = nullptr;
}

Selection *Get() { return g_mainSelection; }

QList<Shape *> Shapes() { return g_mainSelection ? g_mainSelection->Shapes() : QList<Shape *>(); }

void Replace(const QList<Shape *> &shapes)
{
    if (g_mainSelection)
        g_mainSelection->Replace(shapes);
    SendLaserEvent(LE_SELECTION_CHANGED);
}

} // namespace Core_MainSelection
