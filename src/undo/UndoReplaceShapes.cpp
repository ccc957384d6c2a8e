#include "UndoReplaceShapes.h"

#include "document/Core_MainSelection.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "document/Selection.h"
#include "document/Project.h"
#include "shapes/ArrayShape.h"
#include "shapes/Shape.h"
#include "undo/UndoShapeLinks.h"

#include <QtGlobal>

UndoReplaceShapes::UndoReplaceShapes(const QList<Shape *> &outgoing, const QList<Shape *> &incoming,
                                     const QString &name)
    : m_outgoing(outgoing)
    , m_incoming(incoming)
    , m_name(name)
    , m_valid(outgoing.size() == incoming.size())
{
    if (!m_valid) {
        // Pairs are taken by index; a shorter list would be read past its end.
        qWarning("UndoReplaceShapes: %d outgoing and %d incoming shapes, refused (%s:%d)",
                 int(outgoing.size()), int(incoming.size()), __FILE__, __LINE__);
        return;
    }
    Redo();
}

UndoReplaceShapes::~UndoReplaceShapes()
{
    if (!m_valid)
        return;
    qDeleteAll(m_applied ? m_outgoing : m_incoming);
}

void UndoReplaceShapes::Exchange(const QList<Shape *> &leaving, const QList<Shape *> &arriving)
{
    Project *project = Globs::Proj();
    Selection *selection = Core_MainSelection::Get();
    for (qsizetype i = 0; i < leaving.size(); ++i) {
        Shape *out = leaving.at(i);
        Shape *in = arriving.at(i);
        Shape *before = UndoShapeLinks::Predecessor(out);
        const int page = project ? project->FindPageOf(out) : -1;
        // Use counts follow the shapes: an incoming shape on another layer
        // must not leave the layer counts wrong.
        if (project && page >= 0)
            project->RemoveShapeFromPage(out, true, page);
        Globs::Operations()->Exchange(out, in);
        if (project && page >= 0)
            project->AddShapeToPage(in, true, page, before == nullptr, before);
        if (selection)
            selection->Exchange(out, in);
        if (out->array) {
            auto *array = static_cast<ArrayShape *>(out->array);
            array->ExchangeShape(out, in, true);
            in->array = array;
            out->array = nullptr;
        }
    }
}

void UndoReplaceShapes::Redo()
{
    if (!m_valid)
        return;
    Exchange(m_outgoing, m_incoming);
    m_applied = true;
}

void UndoReplaceShapes::Undo()
{
    if (!m_valid)
        return;
    Exchange(m_incoming, m_outgoing);
    m_applied = false;
}
