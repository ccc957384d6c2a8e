#include "DXFTranslator.h"

#include "core/Logging.h"
#include "document/ShapeIterator.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QtDebug>

#include <cmath>

namespace {

constexpr float blockRadiansPerDegree = 0.017453292f;

// Vertices and shapes under shape, for the import budget.
void blockCountContent(Shape *shape, qint64 &points, qint64 &shapes)
{
    ++shapes;
    if (shape->GetType() == ShapeType::Path) {
        points += static_cast<PathShape *>(shape)->verts.size();
    } else if (shape->GetType() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            blockCountContent(child, points, shapes);
    }
}

} // namespace

void DXFTranslator::ParseBlockStart()
{
    if (currentBlock)
        ParseBlockEnd();
    blockBase = Point2(0, 0);
    double baseX = 0, baseY = 0;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        if (code == 2 && !currentBlock) {
            currentBlock = new DXFBlock();
            currentBlock->blockName = value;
            currentBlock->blockGroup = std::make_unique<GroupShape>();
            currentGroup = currentBlock->blockGroup.get();
            inBlock = true;
            if (DoLogging)
                qDebug() << "  " << value;
        } else if (code == 10) {
            baseX = value.toDouble();
        } else if (code == 20) {
            baseY = value.toDouble();
        }
    }
    if (std::isfinite(baseX) && std::isfinite(baseY))
        blockBase = Convert(baseX, baseY);
}

void DXFTranslator::ParseBlockEnd()
{
    if (!currentBlock)
        return;
    DXFBlock *block = currentBlock;
    GroupShape *group = block->blockGroup.get();
    if (!block->blockName.isEmpty() && group->FirstChild()) {
        if (DXFBlock *old = blocks.value(block->blockName)) {
            if (old != block)
                delete old;
        }
        blocks.insert(block->blockName, block);
        group->Translate(Point2(-blockBase.x, -blockBase.y));
        block->pointCount = 0;
        qint64 shapes = 0;
        blockCountContent(group, block->pointCount, shapes);
        block->shapeCount = shapes;
    } else {
        const QByteArray name = block->blockName;
        const auto own = pendingInserts.find(name);
        if (own != pendingInserts.end()) {
            for (const DXFPendingInsert &insert : std::as_const(*own)) {
                insert.parentGroup->RemoveShape(insert.placeholder, true);
                delete insert.placeholder;
            }
            pendingInserts.erase(own);
        }
        for (auto it = pendingInserts.begin(); it != pendingInserts.end();) {
            QList<DXFPendingInsert> &list = *it;
            for (qsizetype i = list.size() - 1; i >= 0; --i)
                if (list[i].parentGroup == group)
                    list.removeAt(i);
            it = list.isEmpty() ? pendingInserts.erase(it) : std::next(it);
        }
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            for (Shape *leaf : ShapeIterator::GetUngroupedShapes(child))
                colorManager.RemoveShape(leaf);
        delete block;
    }
    currentBlock = nullptr;
    currentGroup = nullptr;
    inBlock = false;
}

Shape *DXFTranslator::CopyBlock(const DXFBlock &block)
{
    if (!Spend(block.pointCount, block.shapeCount))
        return nullptr;
    Shape *copy = block.blockGroup->Copy(nullptr);
    if (!copy)
        return nullptr;
    const QList<Shape *> sources = ShapeIterator::GetUngroupedShapes(block.blockGroup.get());
    const QList<Shape *> copies = ShapeIterator::GetUngroupedShapes(copy);
    for (qsizetype i = 0; i < copies.size() && i < sources.size(); ++i)
        colorManager.AddShapeCopy(sources[i], copies[i]);
    return copy;
}

void DXFTranslator::PlaceBlockCopy(Shape *copy, const Point2 &position, const Point2 &scale,
                                   float rotation)
{
    Matrix2 xform = copy->XForm;
    xform.Scale(scale);
    xform.Rotate(-rotation * blockRadiansPerDegree);
    xform.Translate(position);
    copy->SetXForm(xform);
}

void DXFTranslator::ParseInsert()
{
    QByteArray name;
    double x = 0, y = 0;
    Point2 scale(1.0f, 1.0f);
    float rotation = 0;
    int code = 0;
    QByteArray value;
    bool atNextEntity = false;
    for (;;) {
        int next = 0;
        if (!PeekCode(next))
            break;
        if (next == 0) {
            atNextEntity = true;
            break;
        }
        if (!ReadPair(code, value))
            break;
        const double v = value.toDouble();
        const bool finite = std::isfinite(v) && std::fabs(v) < 1e15;
        switch (code) {
        case 2:
            name = value;
            break;
        case 10:
            x = finite ? v : 0;
            break;
        case 20:
            y = finite ? v : 0;
            break;
        case 41:
            scale.x = finite ? float(v) : 1.0f;
            break;
        case 42:
            scale.y = finite ? float(v) : 1.0f;
            break;
        case 50:
            rotation = finite ? float(v) : 0.0f;
            break;
        default:
            break;
        }
    }
    if (!atNextEntity || name.isEmpty())
        return;
    if (DoLogging)
        qDebug() << "  " << name;
    const Point2 position = Convert(x, y);
    if (inBlock && currentBlock) {
        currentBlock->referencedBlocks.insert(QString::fromUtf8(name));
        auto *placeholder = new PathShape();
        NextImportIndex();
        currentGroup->AddShape(placeholder, false);
        DXFPendingInsert insert;
        insert.blockName = QString::fromUtf8(name);
        insert.placeholder = placeholder;
        insert.parentGroup = currentGroup;
        insert.position = position;
        insert.scale = scale;
        insert.rotation = rotation;
        pendingInserts[name].append(insert);
        return;
    }
    const DXFBlock *block = blocks.value(name);
    if (!block || !currentGroup)
        return;
    Shape *copy = CopyBlock(*block);
    if (!copy)
        return;
    NextImportIndex();
    PlaceBlockCopy(copy, position, scale, rotation);
    currentGroup->AddShape(copy, false);
}

void DXFTranslator::FixupInserts()
{
    bool resolved = true;
    while (resolved && !pendingInserts.isEmpty() && !m_budgetSpent) {
        resolved = false;
        for (auto it = pendingInserts.begin(); it != pendingInserts.end(); ++it) {
            const QByteArray name = it.key();
            DXFBlock *block = blocks.value(name);
            if (!block || !block->referencedBlocks.isEmpty())
                continue;
            const QList<DXFPendingInsert> inserts = *it;
            pendingInserts.erase(it);
            for (const DXFPendingInsert &insert : inserts) {
                Shape *copy = CopyBlock(*block);
                if (copy) {
                    PlaceBlockCopy(copy, insert.position, insert.scale, insert.rotation);
                    insert.parentGroup->AddShape(copy, insert.placeholder, false);
                }
                insert.parentGroup->RemoveShape(insert.placeholder, true);
                delete insert.placeholder;
            }
            for (DXFBlock *other : std::as_const(blocks))
                other->referencedBlocks.remove(QString::fromUtf8(name));
            // The blocks that held the inserts grew.
            for (DXFBlock *other : std::as_const(blocks)) {
                other->pointCount = 0;
                qint64 shapes = 0;
                blockCountContent(other->blockGroup.get(), other->pointCount, shapes);
                other->shapeCount = shapes;
            }
            resolved = true;
            break;
        }
    }
    if (pendingInserts.isEmpty())
        return;
    qDebug() << "Not all block insert references could be fixed - possible circular?";
    for (auto it = pendingInserts.cbegin(); it != pendingInserts.cend(); ++it) {
        for (const DXFPendingInsert &insert : *it) {
            qDebug() << "=> " << insert.blockName;
            insert.parentGroup->RemoveShape(insert.placeholder, true);
            delete insert.placeholder;
        }
    }
    pendingInserts.clear();
}
