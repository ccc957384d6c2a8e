#include "UndoImportShape.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

UndoImportShape::UndoImportShape(Shape *shape, const QString &name, bool select, ArrayShape *array)
    : UndoImportShape(QList<Shape *> { shape }, name, select, array)
{
}

UndoImportShape::UndoImportShape(const QList<Shape *> &shapes, const QString &name, bool select,
                                 ArrayShape *array)
    : m_select(select)
    , m_shapes(shapes)
    , m_name(name)
    , m_array(array)
{
    m_shapes.removeAll(nullptr);
    if (m_select)
        m_selectionBefore = Core_MainSelection::Shapes();
    for (Shape *shape : std::as_const(m_shapes))
        CollectPairs(shape);
    Redo();
}

UndoImportShape::~UndoImportShape()
{
    if (m_held)
        qDeleteAll(m_shapes);
}

void UndoImportShape::CollectPairs(Shape *shape)
{
    if (shape->HasFlag(ShapeFlag::isUsed) && shape->usedBy)
        m_pairs.append(qMakePair(shape->usedBy, shape));
    if (shape->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            CollectPairs(child);
    }
}

void UndoImportShape::Redo()
{
    Project *project = Globs::Proj();
    UndoShapeLinks::RestoreLinks(m_outLinks);
    m_outLinks.clear();
    for (Shape *shape : std::as_const(m_shapes)) {
        if (project)
            project->AddShape(shape, true);
    }
    if (m_array) {
        m_array->AddShapes(m_shapes);
        m_array->AssociateShapes();
    }
    if (project) {
        for (const auto &pair : std::as_const(m_pairs))
            project->SetAssociation(pair.first, pair.second);
    }
    m_held = false;
    if (m_select)
        Core_MainSelection::Replace(m_shapes);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

void UndoImportShape::Undo()
{
    Project *project = Globs::Proj();
    if (project) {
        for (const auto &pair : std::as_const(m_pairs))
            project->ClearAssociation(pair.second);
    }
    for (Shape *shape : std::as_const(m_shapes)) {
        if (m_array) {
            m_array->RemoveShape(shape, true);
            shape->array = nullptr;
        }
        if (project)
            project->RemoveShape(shape, true);
    }
    UndoShapeLinks::DropFromSelection(m_shapes);
    m_outLinks = UndoShapeLinks::TakeLinks(m_shapes);
    m_held = true;
    if (m_select)
        Core_MainSelection::Replace(m_selectionBefore);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}
