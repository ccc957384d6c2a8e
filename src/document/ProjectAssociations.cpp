#include "Project.h"

#include "core/MinList.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"

namespace {

// Pairs of older files; class-wide so both ends of a pair can meet, emptied
// by every reader and writer so numbers never leak between files.
QList<Proj_ShapePair> &legacyPairs()
{
    static QList<Proj_ShapePair> pairs;
    return pairs;
}

// Links user to used as a text path or an image crop shape.
void linkUserToUsed(Shape *user, Shape *used)
{
    if (user->GetType() == ShapeType::Text) {
        static_cast<TextShape *>(user)->pathShape = used;
    } else if (user->GetType() == ShapeType::Bitmap) {
        static_cast<BitmapShape *>(user)->cropShape = used;
    } else {
        return;
    }
    used->usedBy = user;
    used->SetFlags(ShapeFlag::isUsed);
    if (user->GetType() == ShapeType::Bitmap)
        user->MarkTransformChanged();
}

} // namespace

void Project::SetAssociation(Shape *a, Shape *b)
{
    associations.insert(a, b);
    associations.insert(b, a);
}

void Project::ClearAssociation(Shape *s)
{
    Shape *partner = associations.value(s, nullptr);
    if (!partner)
        return;
    associations.remove(s);
    associations.remove(partner);
}

void Project::SetAssociations(Shape *s)
{
    if (!s)
        return;
    if (s->HasFlag(ShapeFlag::isUsed) && s->usedBy)
        SetAssociation(s->usedBy, s);
    if (s->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(s);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            SetAssociations(child);
    }
}

void Project::SetAssociations(const QList<Shape *> &list)
{
    for (Shape *s : list)
        SetAssociations(s);
}

void Project::ClearAssociations(Shape *s)
{
    if (!s)
        return;
    if (s->HasFlag(ShapeFlag::isUsed))
        ClearAssociation(s);
    if (s->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(s);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            ClearAssociations(child);
    }
}

void Project::ClearAssociations(const QList<Shape *> &list)
{
    for (Shape *s : list)
        ClearAssociations(s);
}

Shape *Project::GetAssociatedShape(Shape *s) const { return associations.value(s, nullptr); }

QMap<Shape *, int32_t> Project::GenerateAssociationIndices()
{
    associationIndices.clear();
    loadedShapeIds.clear();
    loadedShapeLinks.clear();
    int32_t n = 0;
    for (Shape *shape : GetAllUngroupedShapesAcrossPages(true)) {
        if (shape->HasFlag(ShapeFlag::usesOther) || shape->HasFlag(ShapeFlag::isUsed))
            associationIndices.insert(shape, n++);
    }
    return associationIndices;
}

void Project::BuildArrayIndexMap()
{
    arrayIndices.clear();
    int32_t n = 0;
    for (Shape *shape : GetAllUngroupedShapesAcrossPages(false)) {
        if (shape->GetType() == ShapeType::VirtualArray)
            arrayIndices.insert(shape, n++);
    }
}

void Project::ClearAssociationLists() { legacyPairs().clear(); }

bool Project::FindAssociation(int number, Proj_ShapePair &out)
{
    for (const Proj_ShapePair &pair : std::as_const(legacyPairs())) {
        if (pair.number == number) {
            out = pair;
            return true;
        }
    }
    return false;
}

void Project::ForgetLegacyPairsOf(const QList<Shape *> &shapes)
{
    QList<Proj_ShapePair> &pairs = legacyPairs();
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (shapes.contains(it->first) || shapes.contains(it->second))
            it = pairs.erase(it);
        else
            ++it;
    }
}

void Project::RegisterLegacyPair(Shape *shape, int number)
{
    Proj_ShapePair pair;
    if (FindAssociation(number, pair) && pair.first && pair.first != shape) {
        SetAssociation(pair.first, shape);
        return;
    }
    legacyPairs().append(Proj_ShapePair { shape, nullptr, number });
}

void Project::FinalizeShapeAssociations()
{
    for (auto it = loadedShapeLinks.cbegin(); it != loadedShapeLinks.cend(); ++it) {
        Shape *user = it.key();
        user->SetFlags(ShapeFlag::usesOther);
        Shape *used = loadedShapeIds.value(it.value(), nullptr);
        // A shape can neither use itself nor a shape that is gone.
        if (!used || used == user)
            continue;
        linkUserToUsed(user, used);
    }
}

void Project::FinalizeAssociations(const MinList &list)
{
    for (MinNode *n = list.head; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        if (s->HasFlag(ShapeFlag::usesOther) && !associationIndices.contains(s)) {
            Shape *partner = associations.value(s, nullptr);
            if (partner && partner != s)
                linkUserToUsed(s, partner);
        }
        if (s->GetType() == ShapeType::Group)
            FinalizeAssociations(static_cast<GroupShape *>(s)->children);
    }
}

void Project::FinalizeVArrays()
{
    for (auto it = arrayIndices.cbegin(); it != arrayIndices.cend(); ++it) {
        const QList<Shape *> members = loadedArrayMembers.value(it.value());
        if (members.isEmpty())
            continue;
        auto *array = static_cast<ArrayShape *>(it.key());
        QList<Shape *> fresh;
        for (Shape *m : members) {
            // A member of another array already is not taken twice.
            if (m != array && !m->array && !fresh.contains(m))
                fresh.append(m);
        }
        if (!fresh.isEmpty())
            array->AddShapes(fresh);
    }
}
