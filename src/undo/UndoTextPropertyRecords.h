#pragma once

#include "undo/UndoNode.h"

#include "shapes/ShapeTypes.h"
#include "core/CZFont.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class BarCodeShape;
class BrailleShape;
class Shape;
class TextShape;

// Which value of a text a property change sets.
enum TEXTPROP : int32_t {
    TEXTPROP_Font = 0,
    TEXTPROP_Height = 1,
    TEXTPROP_LetterSpacing = 2,
    TEXTPROP_LineSpacing = 3,
    TEXTPROP_AlignH = 4,
    TEXTPROP_AlignV = 5,
    TEXTPROP_Bold = 6,
    TEXTPROP_Italic = 7,
    TEXTPROP_Weld = 8,
    TEXTPROP_BendDistort = 9,
    TEXTPROP_ForceCase = 10,
    TEXTPROP_Eval = 11,
    TEXTPROP_VariableOffset = 12,
    TEXTPROP_RTL = 13,
};

// One value of several texts. Successive changes of the font or of a size
// of the same texts fold into one step.
class UndoChangeTextProperty : public UndoNode {
public:
    // Kinds 1 to 3.
    UndoChangeTextProperty(const QList<TextShape *> &shapes, float value, TEXTPROP kind);
    // Kinds 4 to 13 (alignments, flags as 0 or 1, evaluation, offset).
    UndoChangeTextProperty(const QList<TextShape *> &shapes, int value, TEXTPROP kind);
    UndoChangeTextProperty(const QList<TextShape *> &shapes, const CZFont &font);

    QString GetName() const override;
    UndoNodeType GetType() const override { return UndoType_ChangeTextProperty; }
    void Undo() override;
    void Redo() override;
    bool MergeWith(UndoNode *previous) override;

    // The recent-fonts list learns of a font set this way; the main window sets it.
    static void (*s_addRecentFont)(const CZFont &font);

private:
    void ReadOld();
    void Apply(TextShape *text, int index, bool useNew);

    TEXTPROP m_kind;
    QList<TextShape *> m_shapes;
    QList<CZFont> m_oldFonts;
    QList<int> m_oldInts;
    QList<float> m_oldFloats;
    CZFont m_newFont;
    int m_newInt = 0;
    float m_newFloat = 0.0f;
};

// A whole text after its edit dialog: the record owns the edited copy.
class UndoEditTextShape : public UndoNode {
public:
    UndoEditTextShape(TextShape *shape, TextShape *edited);
    ~UndoEditTextShape() override;
    QString GetName() const override { return QStringLiteral("Edit Text Shape"); }
    void Undo() override;
    void Redo() override;

private:
    void Assign(const TextShape &from);

    TextShape *m_shape;
    std::unique_ptr<TextShape> m_before;
    std::unique_ptr<TextShape> m_edited;
};

// Freezes variable text and bar-code data into their evaluated values.
class UndoBakeVariableText : public UndoNode {
public:
    explicit UndoBakeVariableText(const QList<Shape *> &shapes);
    QString GetName() const override { return QStringLiteral("Bake Variable Text"); }
    void Undo() override;
    void Redo() override;

private:
    struct TextEntry {
        TextShape *shape;
        QString old;
        QString evaluated;
        int32_t eval;
    };
    struct BarCodeEntry {
        BarCodeShape *shape;
        QByteArray old;
        QByteArray evaluated;
        int32_t eval;
    };

    QList<TextEntry> m_texts;
    QList<BarCodeEntry> m_barcodes;
};

// One numbered control value of a shape and, for a group, of every shape below it.
class UndoChangeShapeProperties : public UndoNode {
public:
    UndoChangeShapeProperties(Shape *shape, int control, const ShapeControlValue &value,
                              bool sendEvents);
    QString GetName() const override { return QStringLiteral("Edit Value"); }
    void Undo() override;
    void Redo() override;

    int ShapeCount() const { return int(m_shapes.size()); }

private:
    void Collect(Shape *shape);
    void Set(Shape *shape, int valueKind, int intValue, float floatValue);

    QList<Shape *> m_shapes;
    QList<int> m_oldInts;
    QList<float> m_oldFloats;
    int m_control;
    bool m_sendEvents;
    int m_valueKind; // 0 or 1 whole, 2 float
    int m_newInt;
    float m_newFloat;
};

// The settings of a bar code.
struct BarcodeConfig {
    int32_t BarCodeType = 58;
    int32_t Option_1 = -1;
    int32_t Option_2 = 0;
    int32_t Option_3 = 0;
    bool ShowText = true;
    bool ProcessControlChars = false;
    int32_t InputMode = 0;
};

class UndoChangeBarCodeSettings : public UndoNode {
public:
    UndoChangeBarCodeSettings(BarCodeShape *shape, const QByteArray &data, int32_t eval,
                              int variableOffset, const BarcodeConfig &config);
    QString GetName() const override { return QStringLiteral("Edit BarCode Settings"); }
    void Undo() override;
    void Redo() override;

private:
    struct State {
        QByteArray data;
        int32_t eval;
        int32_t offset;
        BarcodeConfig config;
    };
    void Apply(const State &state);

    BarCodeShape *m_shape;
    State m_old;
    State m_new;
};

// The settings of a Braille shape.
struct BrailleConfig {
    QString text;
    QString table;
    float DotDiameter = 1.5f;
    float DotPitch = 2.5f;
    float CellPitch = 6.1f;
    float LinePitch = 10.0f;
};

class UndoChangeBrailleSettings : public UndoNode {
public:
    UndoChangeBrailleSettings(BrailleShape *shape, const BrailleConfig &config);
    QString GetName() const override { return QStringLiteral("Edit Braille Settings"); }
    void Undo() override;
    void Redo() override;

private:
    void Apply(const BrailleConfig &config);

    BrailleShape *m_shape;
    BrailleConfig m_old;
    BrailleConfig m_new;
};
