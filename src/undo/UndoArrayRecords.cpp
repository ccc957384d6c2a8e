#include "UndoArrayRecords.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"
#include "undo/UndoDuplicateShapes.h"
#include "undo/UndoShapeLinks.h"

namespace {

void NotifyArrayChange()
{
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_LAYERS_CHANGED);
}

} // namespace

UndoEditArray::UndoEditArray(ArrayShape *array)
    : m_create(true)
    , m_array(array)
    , m_name(QStringLiteral("Create Array"))
{
    Redo();
}

UndoEditArray::UndoEditArray(ArrayShape *array, const GridLayout &layout)
    : m_layout(true)
    , m_array(array)
    , m_newLayout(layout)
    , m_oldLayout(array->layout)
    , m_name(QStringLiteral("Edit Grid Array"))
{
    Redo();
}

UndoEditArray::UndoEditArray(ArrayShape *array, const QList<Shape *> &shapes, bool remove)
    : m_array(array)
    , m_name(remove ? QStringLiteral("Remove Array Shapes") : QStringLiteral("Add Array Shapes"))
{
    (remove ? m_toRemove : m_toAdd) = shapes;
    (remove ? m_toRemove : m_toAdd).removeAll(nullptr);
    Redo();
}

UndoEditArray::~UndoEditArray()
{
    if (m_ownsArray)
        delete m_array;
}

void UndoEditArray::Notify() const { NotifyArrayChange(); }

void UndoEditArray::Redo()
{
    Project *project = Globs::Proj();
    if (m_create) {
        if (project)
            project->AddShape(m_array, true);
        m_array->AssociateShapes();
        m_ownsArray = false;
    } else if (m_layout) {
        m_array->layout = m_newLayout;
        m_array->RebuildArray(true);
    } else if (!m_toAdd.isEmpty()) {
        // Only shapes that belong to no array join; undo takes back just these.
        m_changed.clear();
        for (Shape *shape : std::as_const(m_toAdd)) {
            if (shape->array)
                continue;
            shape->array = m_array;
            m_array->AddShape(shape, true, false);
            m_changed.append(shape);
        }
    } else if (!m_toRemove.isEmpty()) {
        m_changed.clear();
        for (Shape *shape : std::as_const(m_toRemove)) {
            if (shape->array != m_array)
                continue;
            shape->array = nullptr;
            m_array->RemoveShape(shape, true);
            m_changed.append(shape);
        }
        if (m_array->sources.isEmpty() && project && project->ContainsShape(m_array)) {
            project->RemoveShape(m_array, true);
            UndoShapeLinks::DropFromSelection({ m_array });
            m_ownsArray = true;
        }
    }
    Notify();
}

void UndoEditArray::Undo()
{
    Project *project = Globs::Proj();
    if (m_create) {
        m_array->DisassociateShapes();
        if (project)
            project->RemoveShape(m_array, true);
        UndoShapeLinks::DropFromSelection({ m_array });
        m_ownsArray = true;
    } else if (m_layout) {
        m_array->layout = m_oldLayout;
        m_array->RebuildArray(true);
    } else if (!m_toAdd.isEmpty()) {
        for (Shape *shape : std::as_const(m_changed)) {
            shape->array = nullptr;
            m_array->RemoveShape(shape, true);
        }
    } else if (!m_toRemove.isEmpty()) {
        if (m_ownsArray && project) {
            project->AddShape(m_array, true);
            m_ownsArray = false;
        }
        for (Shape *shape : std::as_const(m_changed)) {
            shape->array = m_array;
            m_array->AddShape(shape, true, false);
        }
    }
    Notify();
}

UndoDuplicateArray::UndoDuplicateArray(ArrayShape *source)
    : m_source(source)
{
    Redo();
}

UndoDuplicateArray::~UndoDuplicateArray()
{
    delete m_duplicate;
    if (m_ownsArray)
        delete m_newArray;
}

void UndoDuplicateArray::Redo()
{
    if (!m_duplicate) {
        m_duplicate = new UndoDuplicateShapes(m_source->sources, ShapeCopier::NoOperations);
        m_newArray = m_source->BaseDuplicate();
        m_newArray->AddShapes(m_duplicate->Copies());
    } else {
        m_duplicate->Redo();
        m_newArray->AssociateShapes();
    }
    if (Project *project = Globs::Proj())
        project->AddShape(m_newArray, true);
    m_ownsArray = false;
    NotifyArrayChange();
}

void UndoDuplicateArray::Undo()
{
    m_newArray->DisassociateShapes();
    m_duplicate->Undo();
    if (Project *project = Globs::Proj())
        project->RemoveShape(m_newArray, true);
    UndoShapeLinks::DropFromSelection({ m_newArray });
    m_ownsArray = true;
    NotifyArrayChange();
}

UndoAddArray::UndoAddArray(ArrayShape *array)
    : m_array(array)
{
    Redo();
}

UndoAddArray::~UndoAddArray()
{
    if (m_ownsArray)
        delete m_array;
}

void UndoAddArray::Redo()
{
    if (Project *project = Globs::Proj())
        project->AddShape(m_array, true);
    m_ownsArray = false;
    NotifyArrayChange();
}

void UndoAddArray::Undo()
{
    if (Project *project = Globs::Proj())
        project->RemoveShape(m_array, true);
    UndoShapeLinks::DropFromSelection({ m_array });
    m_ownsArray = true;
    NotifyArrayChange();
}
