#include "PointDeformTool.h"

#include "core/Globs.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"
#include "undo/UndoGroup.h"
#include "undo/UndoPathRecords.h"
#include "undo/UndoSystem.h"

PointDeformTool::PointDeformTool(const QList<PathShape *> &paths, UndoNodeType pointRecordType,
                                 const QString &resultName)
    : m_paths(paths)
    , m_recordType(pointRecordType)
    , m_resultName(resultName)
{
    bool first = true;
    for (PathShape *path : std::as_const(m_paths)) {
        const Rect2 bounds = *path->GetBounds();
        if (first)
            m_frame = bounds;
        else
            m_frame.Include(bounds);
        first = false;
    }
}

PointDeformTool::~PointDeformTool()
{
    UndoSystem *undo = Globs::Undo();
    const auto *head = static_cast<const UndoNode *>(undo->UndoList().head);
    const bool moved = head && head->GetType() == m_recordType;
    while (undo->RemoveHeadOfType(m_recordType)) { }
    if (!m_pending)
        return;
    if (moved) {
        undo->AddUndo(m_pending.release());
    } else {
        m_pending->Undo();
        m_pending.reset();
    }
}

void PointDeformTool::Rebuild()
{
    if (m_pending) {
        m_pending->Undo();
        m_pending.reset();
    }
    ++m_updates;
    const float width = m_frame.w > 0.0f ? m_frame.w : 1.0f;
    const float height = m_frame.h > 0.0f ? m_frame.h : 1.0f;
    auto mapped = [&](const Matrix2 &world, const Matrix2 &inverse, const Point2 &p) {
        const Point2 w = world.Map(p);
        return inverse.Map(MapUnit((w.x - m_frame.x) / width, (w.y - m_frame.y) / height));
    };
    QList<VERT_EDIT> edits;
    for (PathShape *path : std::as_const(m_paths)) {
        const Matrix2 world = GetShapeWorldTransform(path);
        const Matrix2 inverse = world.Inverse();
        for (int i = 0; i < path->verts.size(); ++i) {
            VERT v = path->verts[i];
            v.SetPos(mapped(world, inverse, v.Pos()));
            v.SetOut(mapped(world, inverse, v.Out()));
            v.SetIn(mapped(world, inverse, v.In()));
            edits.append({ v, i, path });
        }
    }
    auto group = std::make_unique<UndoGroup>();
    group->name = m_resultName;
    group->children.AddNode(nullptr, new UndoEditVerts(edits));
    m_pending = std::move(group);
}
