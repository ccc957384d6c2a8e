#pragma once

#include <QColor>
#include <QHash>
#include <QList>

#include <cstdint>

class Shape;

// Collects the shapes an import creates under the colours the file gives
// them, then puts every colour on a palette layer of its own: the palette
// colour nearest to it when that layer is still free, else the nearest or
// lowest free layer. It owns no shape; a registered shape must be removed
// before it is deleted, because AssignLayers touches every registered shape.
class LayerColorManager {
public:
    struct Entry {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        int32_t layerIndex = -1; // palette slot, -1 while none is chosen
        QList<Shape *> shapes; // registration order, not owned
    };

    // An invalid colour counts as black; alpha is ignored.
    void AddShape(const QColor &colour, Shape *shape);
    // Registers copy under source's colour; nothing when source is not registered.
    void AddShapeCopy(Shape *source, Shape *copy);
    void RemoveShape(const QColor &colour, Shape *shape);
    void RemoveShape(Shape *shape);
    bool IsRegistered(const Shape *shape) const { return m_shapeToEntry.contains(shape); }
    // The entry the shape is registered under, or -1.
    int GetLayerIndex(const Shape *shape) const { return m_shapeToEntry.value(shape, -1); }
    // Chooses a layer for every colour and calls SetLayer on its shapes.
    void AssignLayers();

    const QList<Entry> &Entries() const { return m_entries; }

private:
    QHash<QRgb, int32_t> m_colorToEntry; // RGB without alpha
    QHash<const Shape *, int32_t> m_shapeToEntry;
    QList<Entry> m_entries; // first registration order; never removed
};
