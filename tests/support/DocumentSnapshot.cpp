#include "DocumentSnapshot.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "core/MinList.h"
#include "document/Core_MainSelection.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "operations/CutSetting.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/TextShape.h"

#include <QStringList>

#include <map>

namespace {

class Namer {
public:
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

private:
    std::map<const Shape *, int> m_names;
};

} // namespace

namespace DocumentSnapshot {

QString Take(const Project &project, const QList<Shape *> &selection)
{
    Namer namer;
    QStringList lines;
    for (int page = 0; page < project.PageCount(); ++page) {
        lines << QStringLiteral("page %1").arg(page);
        const MinList *list = project.PageShapes(page);
        for (MinNode *node = list->head; node; node = node->next)
            namer.describe(static_cast<Shape *>(node), 1, lines);
    }
    QStringList pairs;
    for (auto it = project.associations.cbegin(); it != project.associations.cend(); ++it)
        pairs << namer.name(it.key()) + "->" + namer.name(it.value());
    pairs.sort();
    lines << "associations " + pairs.join(' ');
    QStringList selected;
    for (Shape *shape : selection)
        selected << namer.name(shape);
    selected.sort();
    lines << "selection " + selected.join(' ');
    int index = 0;
    for (CutSetting *op : ENG.operations->GetOperations()) {
        QStringList linked;
        for (Shape *shape : ENG.operations->GetShapesForOperation(op))
            linked << namer.name(shape);
        linked.sort();
        lines << QStringLiteral("op%1 priority %2 refs %3 shapes %4")
                     .arg(index++)
                     .arg(op->priority)
                     .arg(op->refCount)
                     .arg(linked.join(' '));
    }
    for (int i = 0; i < 4 && i < ENG.layers.size(); ++i)
        lines << QStringLiteral("layer%1 uses %2").arg(i).arg(ENG.layers.at(i)->useCount);
    return lines.join('\n');
}

QString Take()
{
    const Project *project = Globs::Proj();
    return project ? Take(*project, Core_MainSelection::Shapes()) : QString();
}

} // namespace DocumentSnapshot
