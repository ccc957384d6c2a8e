#pragma once

#include "undo/UndoNode.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QString>

class PolygonShape;
class RectShape;
class Shape;
class TextShape;

// A text's string.
class UndoChangeTextString : public UndoNode {
public:
    UndoChangeTextString(TextShape *text, const QString &newString);
    QString GetName() const override { return QStringLiteral("Edit Text"); }
    UndoNodeType GetType() const override { return UndoType_ChangeTextString; }
    void Undo() override;
    void Redo() override;

    TextShape *Text() const { return m_text; }
    const QString &NewString() const { return m_new; }

private:
    void Apply(const QString &string);

    TextShape *m_text;
    QString m_old;
    QString m_new;
};

// A text's bend flag and bend point; one drag of the handle is one step.
class UndoChangeTextBend : public UndoNode {
public:
    UndoChangeTextBend(TextShape *text, bool bend, const Point2 &point);
    QString GetName() const override;
    UndoNodeType GetType() const override { return UndoType_ChangeTextBend; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

private:
    void Apply(bool bend, const Point2 &point);

    TextShape *m_text;
    bool m_oldBend;
    bool m_newBend;
    Point2 m_oldPoint;
    Point2 m_newPoint;
};

// A polygon's side count; one drag of the handle is one step.
class UndoChangePolygonSides : public UndoNode {
public:
    UndoChangePolygonSides(PolygonShape *polygon, int sides);
    QString GetName() const override { return QStringLiteral("Set polygon sides"); }
    UndoNodeType GetType() const override { return UndoType_ChangePolygonSides; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

private:
    void Apply(int sides);

    PolygonShape *m_polygon;
    int m_old;
    int m_new;
};

// A rectangle's corner radius; one drag of the handle is one step.
class UndoChangeRectCornerRadius : public UndoNode {
public:
    UndoChangeRectCornerRadius(RectShape *rect, float radius);
    QString GetName() const override;
    UndoNodeType GetType() const override { return UndoType_ChangeRectCornerRadius; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

private:
    void Apply(float radius);

    RectShape *m_rect;
    float m_old;
    float m_new;
};

// Puts a text on a path; the text keeps only the position of its transform.
class UndoApplyPathToText : public UndoNode {
public:
    UndoApplyPathToText(TextShape *text, Shape *path);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    TextShape *m_text;
    Matrix2 m_xform;
    Shape *m_path;
};

// Takes a text off its path; does nothing for a text on no path.
class UndoRemovePathFromText : public UndoNode {
public:
    explicit UndoRemovePathFromText(TextShape *text);
    QString GetName() const override;
    void Undo() override;
    void Redo() override;

private:
    TextShape *m_text;
    Shape *m_path;
};
