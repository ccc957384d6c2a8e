#include "UndoTextRecords.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "document/Project.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "shapes/TextShape.h"
#include "undo/UndoShapeLinks.h"

#include <QCoreApplication>

namespace {

void RefreshBoth(Shape *shape)
{
    UndoShapeLinks::ShapeRefresh(shape);
    UndoShapeLinks::PathRefresh(shape);
}

void SendEditedAndTool()
{
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

void SendHandleEvents()
{
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

} // namespace

UndoChangeTextString::UndoChangeTextString(TextShape *text, const QString &newString)
    : m_text(text)
    , m_old(text->text)
    , m_new(newString)
{
    Redo();
}

void UndoChangeTextString::Apply(const QString &string)
{
    m_text->SetString(string);
    RefreshBoth(m_text);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoChangeTextString::Undo() { Apply(m_old); }

void UndoChangeTextString::Redo() { Apply(m_new); }

UndoChangeTextBend::UndoChangeTextBend(TextShape *text, bool bend, const Point2 &point)
    : m_text(text)
    , m_oldBend(text->bend)
    , m_newBend(bend)
    , m_oldPoint(text->bendHandle)
    , m_newPoint(point)
{
    Redo();
}

QString UndoChangeTextBend::GetName() const
{
    return m_newBend ? QStringLiteral("Set text bend") : QStringLiteral("Clear text bend");
}

void UndoChangeTextBend::Apply(bool bend, const Point2 &point)
{
    m_text->bend = bend;
    m_text->bendActive = bend;
    m_text->bendHandle = point;
    RefreshBoth(m_text);
    SendEditedAndTool();
}

void UndoChangeTextBend::Undo() { Apply(m_oldBend, m_oldPoint); }

void UndoChangeTextBend::Redo() { Apply(m_newBend, m_newPoint); }

bool UndoChangeTextBend::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != GetType())
        return false;
    auto *other = static_cast<UndoChangeTextBend *>(previous);
    if (other->m_text != m_text)
        return false;
    m_oldBend = other->m_oldBend;
    m_oldPoint = other->m_oldPoint;
    return true;
}

UndoChangePolygonSides::UndoChangePolygonSides(PolygonShape *polygon, int sides)
    : m_polygon(polygon)
    , m_old(polygon->N)
    , m_new(sides)
{
    Redo();
}

void UndoChangePolygonSides::Apply(int sides)
{
    m_polygon->N = sides;
    RefreshBoth(m_polygon);
    SendHandleEvents();
}

void UndoChangePolygonSides::Undo() { Apply(m_old); }

void UndoChangePolygonSides::Redo() { Apply(m_new); }

bool UndoChangePolygonSides::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != GetType())
        return false;
    auto *other = static_cast<UndoChangePolygonSides *>(previous);
    if (other->m_polygon != m_polygon)
        return false;
    m_old = other->m_old;
    return true;
}

UndoChangeRectCornerRadius::UndoChangeRectCornerRadius(RectShape *rect, float radius)
    : m_rect(rect)
    , m_old(rect->Cr)
    , m_new(radius)
{
    Redo();
}

QString UndoChangeRectCornerRadius::GetName() const
{
    return m_new == 0.0f ? QStringLiteral("Clear corner radius")
                         : QStringLiteral("Set corner radius");
}

void UndoChangeRectCornerRadius::Apply(float radius)
{
    // Written as given: the old value must come back bit for bit.
    m_rect->Cr = radius;
    RefreshBoth(m_rect);
    SendHandleEvents();
}

void UndoChangeRectCornerRadius::Undo() { Apply(m_old); }

void UndoChangeRectCornerRadius::Redo() { Apply(m_new); }

bool UndoChangeRectCornerRadius::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != GetType())
        return false;
    auto *other = static_cast<UndoChangeRectCornerRadius *>(previous);
    if (other->m_rect != m_rect)
        return false;
    m_old = other->m_old;
    return true;
}

UndoApplyPathToText::UndoApplyPathToText(TextShape *text, Shape *path)
    : m_text(text)
    , m_xform(text->XForm)
    , m_path(path)
{
    Redo();
}

QString UndoApplyPathToText::GetName() const
{
    return QCoreApplication::translate("UndoApplyPathToText", "Apply Path to Text",
                                       "undo name for 'Apply Path to Text'");
}

void UndoApplyPathToText::Redo()
{
    Matrix2 placed;
    placed.SetTranslation(Point2(m_xform.dx, m_xform.dy));
    m_text->SetXForm(placed);
    UndoShapeLinks::Attach(Globs::Proj(), m_text, m_path);
    UndoShapeLinks::ShapeRefresh(m_path);
    UndoShapeLinks::PathRefresh(m_text);
    SendEditedAndTool();
}

void UndoApplyPathToText::Undo()
{
    UndoShapeLinks::Detach(Globs::Proj(), m_text, m_path);
    m_text->SetXForm(m_xform);
    UndoShapeLinks::ShapeRefresh(m_path);
    UndoShapeLinks::PathRefresh(m_text);
    SendEditedAndTool();
}

UndoRemovePathFromText::UndoRemovePathFromText(TextShape *text)
    : m_text(text)
    , m_path(text->HasFlag(ShapeFlag::usesOther) ? text->pathShape : nullptr)
{
    Redo();
}

QString UndoRemovePathFromText::GetName() const
{
    return QCoreApplication::translate("UndoRemovePathFromText", "Remove Text from Path",
                                       "undo name for 'Remove Text from Path'");
}

void UndoRemovePathFromText::Redo()
{
    if (!m_path)
        return;
    UndoShapeLinks::Detach(Globs::Proj(), m_text, m_path);
    UndoShapeLinks::ShapeRefresh(m_path);
    UndoShapeLinks::PathRefresh(m_text);
    SendEditedAndTool();
}

void UndoRemovePathFromText::Undo()
{
    if (!m_path)
        return;
    UndoShapeLinks::Attach(Globs::Proj(), m_text, m_path);
    UndoShapeLinks::ShapeRefresh(m_path);
    UndoShapeLinks::PathRefresh(m_text);
    SendEditedAndTool();
}
