#pragma once

#include <QList>

class Layer;
class MinList;

// Use counts of the palette's colour layers: cleared when a project closes,
// checked against a fresh count of the open project, and the layers in use.
// The shape model keeps each layer's useCount; checkCount is scratch.
namespace LayerFuncs {

void ZeroCutRefCounts();
// Adds each shape of the list (groups descended into) to its layer's checkCount.
void CountLayerReferences(const MinList &shapes);
// Recounts the open project's pages into checkCount and logs mismatches;
// the use counts stay as they are.
void UpdateRefCounts();
// The palette layers whose use count is above 0, in palette order.
QList<Layer *> GetUsedLayers();

} // namespace LayerFuncs
