#pragma once

#include <QList>
#include <QPair>

class ArrayShape;
class CutSetting;
class Project;
class Shape;

// Steps many records share: the refreshes after an edit, the owner and
// attachment links (a text on its path, an image and its crop shape) kept in
// both shapes and in the project's registry, and small list helpers.
namespace UndoShapeLinks {

// Stale marks for the outline (closed, sealed, derived outline), then tabs
// and the shape itself marked dirty.
void PathRefresh(Shape *shape);
// Stale marks for closed, sealed, bounds, the inverse transform and the
// toolpath cache, then tabs, children and the shape marked dirty.
void ShapeRefresh(Shape *shape);

// The text or image that uses the shape as its path or crop shape; null for none.
Shape *OwnerOf(const Shape *shape);
// The path of a text on a path, the crop shape of a cropped image; null otherwise.
Shape *AttachmentOf(const Shape *shape);
// Joins owner and attachment in both shapes and the project.
void Attach(Project *project, Shape *owner, Shape *attachment);
// Breaks the join in both shapes and removes it from the project.
void Detach(Project *project, Shape *owner, Shape *attachment);

// Takes shapes that leave the document out of the main selection (without a
// notification: the record sends its own), so it never holds a shape the
// record may free.
void DropFromSelection(const QList<Shape *> &shapes);

// Operation links of shapes (of every shape inside a group; groups carry
// none). Shapes out of the document keep no links, so no operation cuts
// them: records take them when shapes leave and give them back on return.
using SavedLinks = QList<QPair<Shape *, QList<CutSetting *>>>;
// The links as they are now.
SavedLinks LinksOf(const QList<Shape *> &shapes);
// Saves and removes the links; call after the shapes left the document, so
// the use counts saw the links.
SavedLinks TakeLinks(const QList<Shape *> &shapes);
// Call before the shapes return to the document.
void RestoreLinks(const SavedLinks &links);

// The shape before this one in its list (page or group); null when first.
Shape *Predecessor(const Shape *shape);

// Moves a source of the array to index among its sources (its place before
// it left the array), so the array lays its cells out as before; nothing
// for an index out of range.
void MoveArraySource(ArrayShape *array, Shape *source, int index);

} // namespace UndoShapeLinks
