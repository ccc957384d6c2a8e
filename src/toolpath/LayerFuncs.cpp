#include "toolpath/LayerFuncs.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "core/MinList.h"
#include "document/Project.h"
#include "shapes/GroupShape.h"

#include <QDebug>

namespace LayerFuncs {

void ZeroCutRefCounts()
{
    for (Layer *layer : std::as_const(ENG.layers))
        layer->useCount = 0;
}

void CountLayerReferences(const MinList &shapes)
{
    for (auto *node = shapes.head; node; node = node->next) {
        auto *shape = static_cast<Shape *>(node);
        if (shape->GetType() == ShapeType::Group) {
            CountLayerReferences(static_cast<GroupShape *>(shape)->children);
        } else if (Layer *layer = shape->GetLayer()) {
            ++layer->checkCount;
        }
    }
}

void UpdateRefCounts()
{
    for (Layer *layer : std::as_const(ENG.layers))
        layer->checkCount = 0;
    Project *project = Globs::Proj();
    if (!project)
        return;
    for (int i = 0; i < project->PageCount(); ++i) {
        if (const MinList *shapes = project->PageShapes(i))
            CountLayerReferences(*shapes);
    }
    for (Layer *layer : std::as_const(ENG.layers)) {
        if (layer->checkCount != layer->useCount)
            qDebug().noquote() << "RefCount mismatch - Calc'd:" << layer->checkCount
                               << "vs actual:" << layer->useCount;
    }
}

QList<Layer *> GetUsedLayers()
{
    UpdateRefCounts();
    QList<Layer *> used;
    for (Layer *layer : std::as_const(ENG.layers)) {
        if (layer->useCount > 0)
            used.append(layer);
    }
    return used;
}

} // namespace LayerFuncs
