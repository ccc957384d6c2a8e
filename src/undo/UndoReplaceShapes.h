#pragma once

#include "undo/UndoNode.h"

#include <QList>

class Shape;

// Swaps shapes one for one in place: each incoming shape takes the place,
// operation links, selection entry and array membership of the outgoing
// shape of the same index. Owns whichever list is out of the document.
// Sends nothing; its callers notify.
class UndoReplaceShapes : public UndoNode {
public:
    // Lists of unequal length are refused: the record then changes nothing
    // and owns nothing.
    UndoReplaceShapes(const QList<Shape *> &outgoing, const QList<Shape *> &incoming,
                      const QString &name);
    ~UndoReplaceShapes() override;

    QString GetName() const override { return m_name; }
    void Undo() override;
    void Redo() override;

    bool IsValid() const { return m_valid; }

private:
    static void Exchange(const QList<Shape *> &leaving, const QList<Shape *> &arriving);

    QList<Shape *> m_outgoing;
    QList<Shape *> m_incoming;
    QString m_name;
    bool m_applied = false;
    bool m_valid;
};
