#pragma once

// A world for undo record tests: an open project (through the project test
// kit), a published main selection, a recorder of notifications, a fresh
// global undo history, and a snapshot of everything a record may touch so
// that undo can be compared with the state before the edit.

#include "ToolEventRecorder.h"
#include "../document/ProjectTestKit.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "document/Selection.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/TextShape.h"
#include "undo/UndoSystem.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

namespace UndoTestWorld {

class World : public ProjectTestKit::ProjectFixture {
public:
    void SetUp() override
    {
        ProjectTestKit::ProjectFixture::SetUp();
        selection = std::make_unique<Selection>(Selection::Main);
        Core_MainSelection::Publish(selection.get());
        events = std::make_unique<ToolEventRecorder>();
        Globs::Undo()->Purge();
    }

    void TearDown() override
    {
        // Records are freed while the project still exists.
        Globs::Undo()->Purge();
        selection->Clear();
        Core_MainSelection::Withdraw(selection.get());
        selection.reset();
        events.reset();
        ProjectTestKit::ProjectFixture::TearDown();
    }

    UndoSystem &undo() { return *Globs::Undo(); }

    QList<Shape *> pageShapes(int page = -1) const
    {
        QList<Shape *> shapes;
        const MinList *list = project->PageShapes(page < 0 ? project->CurrentPage() : page);
        for (MinNode *node = list ? list->head : nullptr; node; node = node->next)
            shapes.append(static_cast<Shape *>(node));
        return shapes;
    }

    // Everything a record may change, as text, with shapes named by a stable
    // number (their first-seen order), so two snapshots compare as strings.
    QString snapshot()
    {
        m_names.clear();
        QStringList lines;
        for (int page = 0; page < project->PageCount(); ++page) {
            lines << QStringLiteral("page %1").arg(page);
            const MinList *list = project->PageShapes(page);
            for (MinNode *node = list->head; node; node = node->next)
                describe(static_cast<Shape *>(node), 1, lines);
        }
        QStringList pairs;
        for (auto it = project->associations.cbegin(); it != project->associations.cend(); ++it)
            pairs << name(it.key()) + "->" + name(it.value());
        pairs.sort();
        lines << "associations " + pairs.join(' ');
        QStringList selected;
        for (Shape *shape : selection->Shapes())
            selected << name(shape);
        selected.sort();
        lines << "selection " + selected.join(' ');
        int index = 0;
        for (CutSetting *op : ENG.operations->GetOperations()) {
            QStringList linked;
            for (Shape *shape : ENG.operations->GetShapesForOperation(op))
                linked << name(shape);
            linked.sort();
            lines << QStringLiteral("op%1 priority %2 refs %3 shapes %4")
                         .arg(index++)
                         .arg(op->priority)
                         .arg(op->refCount)
                         .arg(linked.join(' '));
        }
        for (int i = 0; i < 4; ++i)
            lines << QStringLiteral("layer%1 uses %2").arg(i).arg(layer(i)->useCount);
        return lines.join('\n');
    }

    std::unique_ptr<Selection> selection;
    std::unique_ptr<ToolEventRecorder> events;

private:
    QString name(const Shape *shape)
    {
        if (!shape)
            return QStringLiteral("-");
        auto it = m_names.find(shape);
        if (it == m_names.end())
            it = m_names.emplace(shape, int(m_names.size())).first;
        return QStringLiteral("s%1").arg(it->second);
    }

    void describe(Shape *shape, int depth, QStringList &lines)
    {
        const Matrix2 &m = shape->XForm;
        QString line = QString(depth * 2, ' ') + name(shape)
            + QStringLiteral(" type %1 flags %2 parent %3 usedBy %4 array %5 layer %6 "
                             "xform %7 %8 %9 %10 %11 %12")
                  .arg(shape->GetType())
                  .arg(shape->flags
                       & (ShapeFlag::selected | ShapeFlag::locked | ShapeFlag::isUsed
                          | ShapeFlag::usesOther))
                  .arg(name(shape->parent), name(shape->usedBy), name(shape->array))
                  .arg(shape->layer ? shape->layer->index : -1)
                  .arg(m.m11)
                  .arg(m.m12)
                  .arg(m.m21)
                  .arg(m.m22)
                  .arg(m.dx)
                  .arg(m.dy);
        if (auto *text = dynamic_cast<TextShape *>(shape))
            line += " text '" + text->text + "' path " + name(text->pathShape);
        if (auto *bitmap = dynamic_cast<BitmapShape *>(shape))
            line += " crop " + name(bitmap->cropShape);
        if (auto *array = dynamic_cast<ArrayShape *>(shape)) {
            QStringList sources;
            for (Shape *source : array->sources)
                sources << name(source);
            line += " sources " + sources.join(',');
        }
        lines << line;
        if (auto *group = dynamic_cast<GroupShape *>(shape)) {
            for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
                describe(child, depth + 1, lines);
        }
    }

    std::map<const Shape *, int> m_names;
};

} // namespace UndoTestWorld
