#include "UndoAddNewShapes.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

#include <QCoreApplication>

UndoAddNewShapes::UndoAddNewShapes(const QList<Shape *> &shapes, ArrayShape *array,
                                   bool layerNotice)
    : m_layerNotice(layerNotice)
    , m_shapes(shapes)
    , m_array(array)
{
    m_shapes.removeAll(nullptr);
    Redo();
}

UndoAddNewShapes::UndoAddNewShapes(Shape *shape, ArrayShape *array, bool layerNotice)
    : UndoAddNewShapes(QList<Shape *> { shape }, array, layerNotice)
{
}

UndoAddNewShapes::~UndoAddNewShapes()
{
    if (m_held)
        qDeleteAll(m_shapes);
}

QString UndoAddNewShapes::GetName() const
{
    return QCoreApplication::translate("UndoAddNewShapes", "Add new shapes",
                                       "undo name for 'Add new shapes'");
}

void UndoAddNewShapes::Notify() const
{
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    if (m_layerNotice)
        SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoAddNewShapes::Redo()
{
    UndoShapeLinks::RestoreLinks(m_outLinks);
    m_outLinks.clear();
    Project *project = Globs::Proj();
    QList<ArrayShape *> ownArrays;
    for (Shape *shape : std::as_const(m_shapes)) {
        if (!m_array && shape->array) {
            auto *own = static_cast<ArrayShape *>(shape->array);
            own->AddShape(shape, true, false);
            if (!ownArrays.contains(own))
                ownArrays.append(own);
        }
        if (project)
            project->AddShape(shape, true);
    }
    if (m_array) {
        m_array->AddShapes(m_shapes);
        m_array->AssociateShapes();
    } else {
        for (ArrayShape *own : std::as_const(ownArrays))
            own->AssociateShapes();
    }
    m_held = false;
    Notify();
}

void UndoAddNewShapes::Undo()
{
    Project *project = Globs::Proj();
    for (Shape *shape : std::as_const(m_shapes)) {
        if (m_array) {
            m_array->RemoveShape(shape, true);
            shape->array = nullptr;
        } else if (shape->array) {
            static_cast<ArrayShape *>(shape->array)->RemoveShape(shape, true);
        }
        if (project)
            project->RemoveShape(shape, true);
    }
    UndoShapeLinks::DropFromSelection(m_shapes);
    m_outLinks = UndoShapeLinks::TakeLinks(m_shapes);
    m_held = true;
    Notify();
}
