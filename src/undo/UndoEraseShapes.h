#pragma once

#include "undo/UndoNode.h"

#include <QList>
#include <QString>

class CutSetting;
class GroupShape;
class Shape;

// Swaps shapes the eraser cut for their pieces: the pieces take the erased
// shape's place in its group or page, its operations and its selection.
// Owns the erased shapes while applied and the pieces while undone.
class UndoEraseShapes : public UndoNode {
public:
    struct Record {
        Shape *shape = nullptr; // the erased shape
        QList<Shape *> pieces; // filled by the eraser, in order
        // Filled by the record.
        GroupShape *parent = nullptr; // null for a shape directly on a page
        bool selected = false;
        QList<CutSetting *> operations;
    };

    explicit UndoEraseShapes(const QList<Record> &records);
    ~UndoEraseShapes() override;
    QString GetName() const override { return QStringLiteral("Erase"); }
    void Undo() override;
    void Redo() override;

    const QList<Record> &Records() const { return m_records; }

private:
    void Insert(const Record &record, Shape *shape, Shape *after);
    void Remove(const Record &record, Shape *shape);
    void RefreshParents();
    static void SendEvents();

    QList<Record> m_records;
    int m_page;
    bool m_ownsErased = false;
};
