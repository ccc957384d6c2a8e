#include "ShapeCopier.h"

#include "core/Engine.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"

class ShapeCopier::Recorder : public ShapeCopyCallback {
public:
    explicit Recorder(ShapeCopier *copier)
        : m_copier(copier)
    {
    }
    void Callback(Shape *copy, const Shape *source) override
    {
        m_copier->m_copies.insert(source, copy);
        m_copier->m_sources.append(source);
        if (m_copier->m_links == CopyOperations && source->GetType() != ShapeType::Group) {
            const QList<CutSetting *> ops = ENG.operations->GetOperationsForShape(source, false);
            if (!ops.isEmpty())
                ENG.operations->Link(copy, ops);
        }
    }

private:
    ShapeCopier *m_copier;
};

ShapeCopier::ShapeCopier(Project *project, OperationLinks links)
    : m_project(project)
    , m_links(links)
{
}

ShapeCopier::~ShapeCopier() = default;

void ShapeCopier::CopyShapes(const QList<Shape *> &shapes, int flags)
{
    Q_UNUSED(flags);
    Recorder callback(this);
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        if (Shape *copy = shape->Copy(&callback))
            m_output.append(copy);
    }
}

void ShapeCopier::FixAssociations()
{
    for (const Shape *source : std::as_const(m_sources)) {
        Shape *copy = m_copies.value(source);
        Shape *used = nullptr;
        if (source->GetType() == ShapeType::Text)
            used = static_cast<const TextShape *>(source)->pathShape;
        else if (source->GetType() == ShapeType::Bitmap)
            used = static_cast<const BitmapShape *>(source)->cropShape;
        // A copied used shape whose user stayed behind is used by nobody.
        if (copy->HasFlag(ShapeFlag::isUsed) && !m_copies.contains(source->usedBy)) {
            copy->ClearFlags(ShapeFlag::isUsed);
            copy->usedBy = nullptr;
        }
        if (!used || !source->HasFlag(ShapeFlag::usesOther))
            continue;
        Shape *usedCopy = m_copies.value(used);
        if (!usedCopy)
            continue;
        if (copy->GetType() == ShapeType::Text)
            static_cast<TextShape *>(copy)->pathShape = usedCopy;
        else
            static_cast<BitmapShape *>(copy)->cropShape = usedCopy;
        copy->SetFlags(ShapeFlag::usesOther);
        usedCopy->usedBy = copy;
        usedCopy->SetFlags(ShapeFlag::isUsed);
        copy->MarkTransformChanged();
        usedCopy->MarkTransformChanged();
        m_pairs.append(qMakePair(copy, usedCopy));
    }
}

void ShapeCopier::FixArrays()
{
    for (const Shape *source : std::as_const(m_sources)) {
        if (source->GetType() != ShapeType::VirtualArray)
            continue;
        auto *copy = static_cast<ArrayShape *>(m_copies.value(source));
        const auto *original = static_cast<const ArrayShape *>(source);
        QList<Shape *> members;
        for (Shape *member : original->sources) {
            if (Shape *memberCopy = m_copies.value(member))
                members.append(memberCopy);
        }
        copy->sources.clear();
        copy->AddShapes(members);
    }
}

void ShapeCopier::SetAssociations()
{
    if (!m_project)
        return;
    for (const auto &pair : std::as_const(m_pairs))
        m_project->SetAssociation(pair.first, pair.second);
}

void ShapeCopier::ClearAssociations()
{
    if (!m_project)
        return;
    for (const auto &pair : std::as_const(m_pairs))
        m_project->ClearAssociation(pair.first);
}

void ShapeCopier::DeleteCopies(bool removeFromProject)
{
    ClearAssociations();
    for (Shape *copy : std::as_const(m_output)) {
        if (removeFromProject && m_project)
            m_project->RemoveShape(copy, true);
        delete copy;
    }
    m_output.clear();
    m_copies.clear();
    m_sources.clear();
    m_pairs.clear();
}
