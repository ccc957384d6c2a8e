#include "toolpath/OP_INFO.h"

#include "operations/Cut_Cnc.h"
#include "shapes/Shape.h"

OP_INFO::OP_INFO() = default;

OP_INFO::~OP_INFO()
{
    qDeleteAll(flatShapes);
    qDeleteAll(ownedShapes);
    qDeleteAll(paths);
}

Cut_Cnc *OP_INFO::Settings()
{
    if (!settings && op)
        settings.reset(static_cast<Cut_Cnc *>(op->Copy()));
    return settings.get();
}
