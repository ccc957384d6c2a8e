#pragma once

#include "shapes/ShapeTypes.h"

#include <QHash>
#include <QList>

class Project;
class Shape;

// Copies a set of shapes as one unit: the copies of a text and the path it
// follows, of an image and its crop shape, and of a virtual array and its
// members are joined to each other, not to the shapes they were copied from.
// The copies belong to the caller; the copier only lists them.
//
//   ShapeCopier copier(project, ShapeCopier::CopyOperations);
//   copier.CopyShapes(shapes, 0);
//   copier.FixAssociations();
//   copier.FixArrays();
//   ... place copier.Output() ...
//   copier.SetAssociations();
class ShapeCopier {
public:
    enum OperationLinks { NoOperations, CopyOperations };

    ShapeCopier(Project *project, OperationLinks links);
    ~ShapeCopier();
    ShapeCopier(const ShapeCopier &) = delete;
    ShapeCopier &operator=(const ShapeCopier &) = delete;

    // Copies each shape in order; with CopyOperations every copy is linked
    // to the operations linked to its source.
    void CopyShapes(const QList<Shape *> &shapes, int flags);
    const QList<Shape *> &Output() const { return m_output; }
    // The copy made of source (groups' members included), or null.
    Shape *CopyOf(const Shape *source) const { return m_copies.value(source); }

    // Joins copied text/path and image/crop pairs; a copy whose partner was
    // not copied keeps no link to the original's partner beyond its own kind's.
    void FixAssociations();
    // Gives each copied virtual array the copies of its members.
    void FixArrays();
    // Registers the copied pairs in the project's association registry.
    void SetAssociations();
    // Removes the copied pairs from the project's registry.
    void ClearAssociations();
    // Clears the copies' pairs and deletes every copy, first taking it out of
    // the project when asked. The copier lists nothing afterwards.
    void DeleteCopies(bool removeFromProject);

private:
    class Recorder;

    Project *m_project;
    OperationLinks m_links;
    QList<Shape *> m_output;
    QHash<const Shape *, Shape *> m_copies; // source -> copy
    QList<const Shape *> m_sources; // every copied source, in copy order
    QList<QPair<Shape *, Shape *>> m_pairs; // copied (user, used) pairs
};
