// Offset toolpaths of a list of areas in one call: grouped, emitted through
// one writer, freed.
#include "toolpath/CutBuilder.h"

#include "shapes/GroupShape.h"
#include "toolpath/PathOutputHelper.h"

void CutBuilder::OutputOffsetPathsFor(const std::shared_ptr<OP_INFO> &record, QList<Shape *> &areas,
                                      QList<Shape *> &boundary, double startOffset, double step,
                                      double startDepth, double depth, bool includeStart,
                                      int progressBase, int progressSpan)
{
    QList<QList<GroupShape *>> groups;
    BuildOffsetGroupsFor(record, areas, boundary, startOffset, step, includeStart, progressBase,
                         progressSpan, groups);
    if (progressBase < 0 || !WasCancelled()) {
        PathOutputHelper out;
        out.SetOperation(record);
        for (QList<GroupShape *> &list : groups)
            outputGeneratedOffsetPaths(record, out, list, boundary, startDepth, depth, step);
        out.EndPath();
    }
    // The groups (and the offset paths in them) are this call's alone.
    for (const QList<GroupShape *> &list : std::as_const(groups))
        qDeleteAll(list);
}
