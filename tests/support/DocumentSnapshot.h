#pragma once

// Everything an edit may change in the open document, as text: every page's
// shape tree (kind, flags, links, layer, transform), associations, the main
// selection, operations with their links and the layers' use counts. Shapes
// are named by their first-seen order, so two snapshots of the same state
// compare equal as strings. Do, undo (equals the snapshot before), redo
// (equals the snapshot after).

#include <QList>
#include <QString>

class Project;
class Shape;

namespace DocumentSnapshot {

QString Take(const Project &project, const QList<Shape *> &selection);
// The open project (Globs::Proj) with the published main selection.
QString Take();

} // namespace DocumentSnapshot
