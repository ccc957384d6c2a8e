#include "UndoGroupRecords.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/ParametricShape.h"
#include "shapes/Shape.h"
#include "shapes/ShapeWorldTransform.h"
#include "undo/UndoShapeLinks.h"

namespace {

// The partner that must share a group with the shape: a text's path, or the
// text or image that uses the shape.
Shape *GroupPartner(Shape *shape)
{
    if (Shape *attachment = UndoShapeLinks::AttachmentOf(shape);
        attachment && shape->GetType() == ShapeType::Text)
        return attachment;
    return UndoShapeLinks::OwnerOf(shape);
}

void RestoreSources(ArrayShape *array, const QList<Shape *> &sources)
{
    const QList<Shape *> current = array->sources;
    for (Shape *source : current)
        array->RemoveShape(source, false);
    for (Shape *source : sources)
        array->AddShape(source, false, false);
    array->AssociateShapes();
    array->MarkShapeDirty();
}

} // namespace

UndoGroupShapes::UndoGroupShapes(const QList<Shape *> &shapes)
    : m_group(new GroupShape)
{
    QList<Shape *> members;
    for (Shape *shape : shapes) {
        Shape *partner = shape ? GroupPartner(shape) : nullptr;
        if (partner && !members.contains(partner))
            members.append(partner);
    }
    QList<ArrayShape *> arrays;
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        if (!members.contains(shape))
            members.append(shape);
        auto *array = static_cast<ArrayShape *>(shape->array);
        if (array && !arrays.contains(array))
            arrays.append(array);
    }
    if (arrays.size() == 1)
        m_array = arrays.first();
    for (Shape *member : std::as_const(members)) {
        if (member->HasFlag(ShapeFlag::locked))
            continue;
        auto *array = static_cast<ArrayShape *>(member->array);
        m_members.append({ member, nullptr, -1, member->XForm, array });
        if (array && !m_arraySources.contains(array))
            m_arraySources.insert(array, array->sources);
    }
    if (m_array && !m_arraySources.contains(m_array))
        m_arraySources.insert(m_array, m_array->sources);
    Redo();
}

UndoGroupShapes::~UndoGroupShapes()
{
    if (m_held)
        delete m_group;
}

void UndoGroupShapes::Redo()
{
    Project *project = Globs::Proj();
    for (Member &member : m_members) {
        member.predecessor = UndoShapeLinks::Predecessor(member.shape);
        member.page = project ? project->FindPageOf(member.shape) : -1;
        if (project && member.page >= 0)
            project->RemoveShapeFromPage(member.shape, false, member.page);
        m_group->AddShape(member.shape, false);
        if (member.array) {
            member.array->RemoveShape(member.shape, true);
            member.shape->array = nullptr;
        }
    }
    if (m_array) {
        m_array->AddShape(m_group, true, false);
        m_group->array = m_array;
        m_array->MarkShapeDirty();
        m_array->RebuildArray(true);
    }
    m_group->MarkShapeDirty();
    if (project)
        project->AddShape(m_group, false);
    m_held = false;
    Core_MainSelection::Replace({ m_group });
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoGroupShapes::Undo()
{
    Project *project = Globs::Proj();
    if (m_array) {
        m_group->array = nullptr;
        m_array->RemoveShape(m_group, true);
    }
    UndoShapeLinks::DropFromSelection({ m_group });
    if (project)
        project->RemoveShape(m_group, false);
    QList<Shape *> selected;
    for (qsizetype i = m_members.size() - 1; i >= 0; --i) {
        const Member &member = m_members.at(i);
        m_group->RemoveShape(member.shape, false);
        member.shape->SetXForm(member.transform);
        member.shape->array = member.array;
        if (project) {
            const int page = member.page >= 0 ? member.page : project->CurrentPage();
            project->AddShapeToPage(member.shape, false, page, member.predecessor == nullptr,
                                    member.predecessor);
        }
        selected.prepend(member.shape);
    }
    for (auto it = m_arraySources.cbegin(); it != m_arraySources.cend(); ++it)
        RestoreSources(it.key(), it.value());
    m_held = true;
    Core_MainSelection::Replace(selected);
    SendLaserEvent(LE_SHAPES_EDITED);
}

UndoUngroupShapes::UndoUngroupShapes(const QList<GroupShape *> &groups, bool select)
    : m_select(select)
{
    for (GroupShape *group : groups) {
        if (!group || group->HasFlag(ShapeFlag::locked) || m_groups.contains(group))
            continue;
        m_groups.append(group);
        if (Shape *image = UndoShapeLinks::OwnerOf(group))
            m_croppedImages.insert(group, image);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child)) {
            Child record {
                child, child->XForm, group, {}, static_cast<ArrayShape *>(group->array)
            };
            if (auto *parametric = dynamic_cast<ParametricShape *>(child))
                record.parameters = parametric->SnapshotParameters();
            m_children.append(record);
        }
    }
    Redo();
}

UndoUngroupShapes::~UndoUngroupShapes()
{
    if (m_held)
        qDeleteAll(m_groups);
}

void UndoUngroupShapes::Redo()
{
    Project *project = Globs::Proj();
    m_places.clear();
    for (GroupShape *group : std::as_const(m_groups)) {
        if (Shape *image = m_croppedImages.value(group))
            UndoShapeLinks::Detach(project, image, group);
        if (group->array)
            static_cast<ArrayShape *>(group->array)->RemoveShape(group, true);
        Place place { group, UndoShapeLinks::Predecessor(group),
                      project ? project->FindPageOf(group) : -1 };
        if (project && place.page >= 0)
            project->RemoveShapeFromPage(group, false, place.page);
        UndoShapeLinks::DropFromSelection({ group });
        m_places.append(place);
    }
    QList<Shape *> selected;
    QList<ArrayShape *> arrays;
    for (const Child &child : std::as_const(m_children)) {
        Shape *shape = child.shape;
        child.group->RemoveShape(shape, false);
        const bool textOnPath
            = shape->GetType() == ShapeType::Text && shape->HasFlag(ShapeFlag::usesOther);
        if (!textOnPath) {
            Matrix2 combined = shape->XForm * child.group->XForm;
            if (auto *parametric = dynamic_cast<ParametricShape *>(shape)) {
                if (parametric->BakeScaleIntoParameters(combined))
                    UndoShapeLinks::PathRefresh(shape);
            }
            shape->SetXForm(combined);
        } else {
            shape->MarkShapeDirty();
        }
        if (child.array) {
            child.array->AddShape(shape, true, false);
            shape->array = child.array;
            if (!arrays.contains(child.array))
                arrays.append(child.array);
        }
        if (project)
            project->AddShape(shape, false);
        if (shape->GetType() != ShapeType::VirtualArray)
            selected.append(shape);
    }
    for (GroupShape *group : std::as_const(m_groups))
        group->MarkShapeDirty();
    for (ArrayShape *array : std::as_const(arrays))
        array->AssociateShapes();
    m_held = true;
    if (m_select)
        Core_MainSelection::Replace(selected);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoUngroupShapes::Undo()
{
    Project *project = Globs::Proj();
    for (const Child &child : std::as_const(m_children)) {
        Shape *shape = child.shape;
        UndoShapeLinks::DropFromSelection({ shape });
        if (project)
            project->RemoveShape(shape, false);
        shape->SetXForm(child.transform);
        if (auto *parametric = dynamic_cast<ParametricShape *>(shape)) {
            parametric->RestoreParameters(child.parameters);
            UndoShapeLinks::PathRefresh(shape);
        }
        child.group->AddShape(shape, false);
        if (child.array) {
            shape->array = nullptr;
            child.array->RemoveShape(shape, true);
        }
    }
    QList<Shape *> selected;
    // Back at their places, the last one removed first.
    for (qsizetype i = m_places.size() - 1; i >= 0; --i) {
        const Place &place = m_places.at(i);
        GroupShape *group = place.group;
        group->MarkShapeDirty();
        if (project) {
            const int page = place.page >= 0 ? place.page : project->CurrentPage();
            project->AddShapeToPage(group, false, page, place.predecessor == nullptr,
                                    place.predecessor);
        }
        if (Shape *image = m_croppedImages.value(group))
            UndoShapeLinks::Attach(project, image, group);
        if (group->array)
            static_cast<ArrayShape *>(group->array)->AddShape(group, true, false);
        selected.prepend(group);
    }
    m_held = false;
    if (m_select)
        Core_MainSelection::Replace(selected);
    SendLaserEvent(LE_SHAPES_EDITED);
}

UndoUngroupSingleShapes::UndoUngroupSingleShapes(const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes) {
        // Top-level shapes have no group to leave.
        if (!shape || !shape->parent || shape->HasFlag(ShapeFlag::locked)
            || (shape->GetType() == ShapeType::Text && shape->HasFlag(ShapeFlag::usesOther)))
            continue;
        GroupShape *group = shape->parent;
        bool known = false;
        for (const Group &record : std::as_const(m_groups))
            known = known || record.group == group;
        if (!known)
            m_groups.append({ group, group->parent, nullptr, -1, false });
        m_children.append(
            { shape, shape->XForm, group, nullptr, static_cast<ArrayShape *>(group->array) });
    }
    Redo();
}

UndoUngroupSingleShapes::~UndoUngroupSingleShapes()
{
    if (!m_held)
        return;
    for (const Group &record : std::as_const(m_groups)) {
        if (record.removed)
            delete record.group;
    }
}

void UndoUngroupSingleShapes::Redo()
{
    Project *project = Globs::Proj();
    for (Child &child : m_children) {
        Shape *shape = child.shape;
        child.predecessor = UndoShapeLinks::Predecessor(shape);
        const Matrix2 world = GetShapeWorldTransform(child.group);
        child.group->RemoveShape(shape, false);
        shape->SetXForm(shape->XForm * world);
        if (child.array) {
            shape->array = child.array;
            child.array->AddShape(shape, true, false);
        }
        if (project)
            project->AddShape(shape, false);
    }
    for (Group &record : m_groups) {
        GroupShape *group = record.group;
        record.removed = group->GetChildCount() == 0;
        if (!record.removed) {
            group->MarkShapeDirty();
            continue;
        }
        record.predecessor = UndoShapeLinks::Predecessor(group);
        if (record.parent) {
            record.parent->RemoveShape(group, true);
        } else if (project) {
            record.page = project->FindPageOf(group);
            project->RemoveShape(group, true);
        }
        UndoShapeLinks::DropFromSelection({ group });
    }
    m_held = true;
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoUngroupSingleShapes::Undo()
{
    Project *project = Globs::Proj();
    for (qsizetype i = m_groups.size() - 1; i >= 0; --i) {
        const Group &record = m_groups.at(i);
        if (record.removed) {
            if (record.parent) {
                record.parent->AddShape(record.group, record.predecessor, true);
            } else if (project) {
                const int page = record.page >= 0 ? record.page : project->CurrentPage();
                project->AddShapeToPage(record.group, true, page, record.predecessor == nullptr,
                                        record.predecessor);
            }
        }
        record.group->MarkShapeDirty();
    }
    for (qsizetype i = m_children.size() - 1; i >= 0; --i) {
        const Child &child = m_children.at(i);
        Shape *shape = child.shape;
        if (child.array) {
            child.array->RemoveShape(shape, true);
            shape->array = nullptr;
        }
        if (project)
            project->RemoveShape(shape, false);
        shape->SetXForm(child.transform);
        child.group->AddShape(shape, child.predecessor, false);
    }
    m_held = false;
    SendLaserEvent(LE_SHAPES_EDITED);
}
