#pragma once

#include "undo/UndoNode.h"
#include "undo/UndoShapeLinks.h"

#include "core/Point2.h"
#include "core/CZFont.h"

#include <QString>

class Layer;
class Shape;
class TextShape;

// Adds one shape that a drawing tool built from its drag, appended to the
// current page. Owns the shape while undone.
class UndoCreateShape : public UndoNode {
public:
    ~UndoCreateShape() override;

    void Undo() override;
    void Redo() override;

    Shape *GetShape() const { return m_shape; }

protected:
    // Takes the new shape (not yet in the document) and applies.
    explicit UndoCreateShape(Shape *shape);

private:
    Shape *m_shape;
    bool m_held = true;
    UndoShapeLinks::SavedLinks m_outLinks; // while the shapes are out
};

// Polygons and stars are drawn upright on the machine: their transform
// follows the device's mirror flags.
Point2 UndoCreateMirrorScale();

class UndoCreateEllipse : public UndoCreateShape {
public:
    UndoCreateEllipse(const Point2 &centre, const Point2 &size, Layer *layer);
    QString GetName() const override { return QStringLiteral("Create Ellipse"); }
};

class UndoCreateRect : public UndoCreateShape {
public:
    UndoCreateRect(const Point2 &centre, const Point2 &size, Layer *layer, float cornerRadius);
    QString GetName() const override { return QStringLiteral("Create Rect"); }
};

class UndoCreatePolygon : public UndoCreateShape {
public:
    UndoCreatePolygon(const Point2 &centre, const Point2 &size, Layer *layer, int sides);
    QString GetName() const override { return QStringLiteral("Create Polygon"); }
};

class UndoCreateStar : public UndoCreateShape {
public:
    UndoCreateStar(const Point2 &centre, const Point2 &size, Layer *layer, int points, float ratio,
                   float bulge);
    QString GetName() const override { return QStringLiteral("Create Star"); }
};

class UndoCreateDualStar : public UndoCreateShape {
public:
    UndoCreateDualStar(const Point2 &centre, const Point2 &size, Layer *layer, int points,
                       float ratio, float secondRatio, float bulge);
    QString GetName() const override { return QStringLiteral("Create Star"); }
};

// A new text; an empty one cancels out against its deletion.
class UndoCreateText : public UndoCreateShape {
public:
    struct Options {
        Layer *layer = nullptr;
        float H = 10.0f;
        float LS = 0.0f;
        float LnS = 0.0f;
        int32_t Ah = 0;
        int32_t Av = 0;
        bool Bold = false;
        bool Italic = false;
        bool Weld = true;
        bool BendDistort = false;
        bool ForceCase = false;
        int32_t Eval = 0;
        int32_t VariableOffset = 0;
    };

    UndoCreateText(const Point2 &position, const CZFont &font, const Options &options,
                   const QString &text);
    QString GetName() const override { return QStringLiteral("Create Text"); }
    UndoNodeType GetType() const override { return UndoType_CreateText; }

    TextShape *Text() const;

    // Where the recent-fonts list learns of the font used; the main window sets it.
    static void (*s_addRecentFont)(const CZFont &font);
};
