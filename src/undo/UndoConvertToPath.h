#pragma once

#include "undo/UndoNode.h"

#include <QList>
#include <QString>

class CutSetting;
class GroupShape;
class Layer;
class PathShape;
class Shape;
class TextShape;

// Replaces a shape by one path per sub-path of its outline, at its place,
// with its layer, operations, text-on-path or crop relation, virtual-array
// membership and selection entry. Owns the source while applied and the new
// paths while undone.
class UndoConvertToPath : public UndoNode {
public:
    explicit UndoConvertToPath(Shape *shape);
    ~UndoConvertToPath() override;
    QString GetName() const override { return QStringLiteral("Convert to Path"); }
    void Undo() override;
    void Redo() override;

    // In the order they were made; they stand at the source's place in the
    // reverse order.
    const QList<PathShape *> &NewPaths() const { return m_newPaths; }

private:
    void Insert(Shape *shape);
    void Remove(Shape *shape);

    Shape *m_source;
    Shape *m_preceding;
    GroupShape *m_parent; // null for a shape directly on a page
    int m_page;
    Layer *m_layer;
    QList<CutSetting *> m_operations;
    Shape *m_attachedPath = nullptr; // the path of a text on a path
    Shape *m_owner = nullptr; // the text or image that uses the source
    Shape *m_array = nullptr;
    int m_arrayIndex = -1; // the source's place among the array's sources
    QList<PathShape *> m_newPaths;
    int m_selectionIndex = -1;
    bool m_ownsSource = false;
    bool m_ownsNewPaths = true;
};

// Drops the outline a text kept from its project file for a missing font, so
// that it is laid out with the font it has now. Holds that outline while
// applied.
class UndoRemoveBackupPath : public UndoNode {
public:
    explicit UndoRemoveBackupPath(TextShape *text);
    ~UndoRemoveBackupPath() override;
    QString GetName() const override { return QStringLiteral("Convert to Text"); }
    void Undo() override;
    void Redo() override;

private:
    void Refresh();

    TextShape *m_text;
    PathShape *m_backupPath;
    QString m_fontName;
    int32_t m_fontFlags;
    // Whether the kept outline is out of the text, so the record frees it;
    // its own flag, since the text may be gone when the record is.
    bool m_held = false;
};
