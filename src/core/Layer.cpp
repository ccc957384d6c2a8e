#include "Layer.h"

Layer::Layer(int layerIndex, int layerKind)
    : index(layerIndex >= 0 && layerIndex < Count ? layerIndex : 0)
    , kind(layerKind)
    , name(DefaultName(index, kind))
{
}

QString Layer::DefaultName(int layerIndex, int layerKind)
{
    if (layerKind == ToolKind)
        return QStringLiteral("T%1").arg(layerIndex - 29);
    return QStringLiteral("C%1").arg(layerIndex, 2, 10, QLatin1Char('0'));
}

bool Layer::GetProperty(LAY_PROP property) const
{
    switch (property) {
    case LAY_PROP_HIDE:
        return hidden;
    case LAY_PROP_FADE:
        return fade;
    }
    return false;
}

void Layer::SetProperty(LAY_PROP property, bool value)
{
    switch (property) {
    case LAY_PROP_HIDE:
        hidden = value;
        break;
    case LAY_PROP_FADE:
        fade = value;
        break;
    }
}
