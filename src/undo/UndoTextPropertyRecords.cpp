#include "UndoTextPropertyRecords.h"

#include "core/LaserEvent.h"
#include "shapes/BarCodeShape.h"
#include "shapes/BrailleShape.h"
#include "shapes/GroupShape.h"
#include "shapes/Shape.h"
#include "shapes/TextShape.h"
#include "text/TextRenderFlags.h"
#include "undo/UndoShapeLinks.h"

void (*UndoChangeTextProperty::s_addRecentFont)(const CZFont &font) = nullptr;

namespace {

void RefreshBothOf(Shape *shape)
{
    UndoShapeLinks::ShapeRefresh(shape);
    UndoShapeLinks::PathRefresh(shape);
}

const char *const kTextPropertyNames[] = {
    "Set text font",
    "Set text height",
    "Set text spacing",
    "Set line spacing",
    "Set text H-align",
    "Set text V-align",
    "Set text bold",
    "Set text italic",
    "Set text auto-weld",
    "Set text bend distort",
    "Set text force upper case",
    "Set text evaluation type",
    "Set text variable offset",
    "Set text Right-to-Left",
};

int ReadInt(const TextShape *text, TEXTPROP kind)
{
    switch (kind) {
    case TEXTPROP_AlignH:
        return text->alignH;
    case TEXTPROP_AlignV:
        return text->alignV;
    case TEXTPROP_Bold:
        return text->bold ? 1 : 0;
    case TEXTPROP_Italic:
        return text->italic ? 1 : 0;
    case TEXTPROP_Weld:
        return text->weld ? 1 : 0;
    case TEXTPROP_BendDistort:
        return text->bendDistort ? 1 : 0;
    case TEXTPROP_ForceCase:
        return text->forceCase ? 1 : 0;
    case TEXTPROP_Eval:
        return text->evalType;
    case TEXTPROP_VariableOffset:
        return text->variableOffset;
    case TEXTPROP_RTL:
        return text->rightToLeft ? 1 : 0;
    default:
        return 0;
    }
}

void WriteInt(TextShape *text, TEXTPROP kind, int value)
{
    switch (kind) {
    case TEXTPROP_AlignH:
        text->alignH = value;
        break;
    case TEXTPROP_AlignV:
        text->alignV = value;
        break;
    case TEXTPROP_Bold:
        text->bold = value != 0;
        break;
    case TEXTPROP_Italic:
        text->italic = value != 0;
        break;
    case TEXTPROP_Weld:
        text->weld = value != 0;
        break;
    case TEXTPROP_BendDistort:
        text->bendDistort = value != 0;
        break;
    case TEXTPROP_ForceCase:
        text->forceCase = value != 0;
        break;
    case TEXTPROP_Eval:
        text->evalType = value;
        break;
    case TEXTPROP_VariableOffset:
        text->variableOffset = value;
        break;
    case TEXTPROP_RTL:
        text->rightToLeft = value != 0;
        break;
    default:
        break;
    }
}

float &FloatField(TextShape *text, TEXTPROP kind)
{
    if (kind == TEXTPROP_LetterSpacing)
        return text->letterSpacing;
    if (kind == TEXTPROP_LineSpacing)
        return text->lineSpacing;
    return text->height;
}

bool IsFloatKind(TEXTPROP kind) { return kind >= TEXTPROP_Height && kind <= TEXTPROP_LineSpacing; }

} // namespace

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &shapes, float value,
                                               TEXTPROP kind)
    : m_kind(kind)
    , m_shapes(shapes)
    , m_newFloat(value)
{
    m_shapes.removeAll(nullptr);
    ReadOld();
    Redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &shapes, int value,
                                               TEXTPROP kind)
    : m_kind(kind)
    , m_shapes(shapes)
    , m_newInt(value)
{
    m_shapes.removeAll(nullptr);
    ReadOld();
    Redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &shapes, const CZFont &font)
    : m_kind(TEXTPROP_Font)
    , m_shapes(shapes)
    , m_newFont(font)
{
    m_shapes.removeAll(nullptr);
    ReadOld();
    if (s_addRecentFont)
        s_addRecentFont(font);
    Redo();
}

void UndoChangeTextProperty::ReadOld()
{
    for (TextShape *text : std::as_const(m_shapes)) {
        if (m_kind == TEXTPROP_Font)
            m_oldFonts.append(text->font);
        else if (IsFloatKind(m_kind))
            m_oldFloats.append(FloatField(text, m_kind));
        else
            m_oldInts.append(ReadInt(text, m_kind));
    }
}

QString UndoChangeTextProperty::GetName() const
{
    if (m_kind < 0 || m_kind > TEXTPROP_RTL)
        return QString();
    return QString::fromLatin1(kTextPropertyNames[m_kind]);
}

void UndoChangeTextProperty::Apply(TextShape *text, int index, bool useNew)
{
    if (m_kind == TEXTPROP_Font)
        text->font = useNew ? m_newFont : m_oldFonts.at(index);
    else if (IsFloatKind(m_kind))
        FloatField(text, m_kind) = useNew ? m_newFloat : m_oldFloats.at(index);
    else
        WriteInt(text, m_kind, useNew ? m_newInt : m_oldInts.at(index));
    RefreshBothOf(text);
}

void UndoChangeTextProperty::Redo()
{
    for (int i = 0; i < m_shapes.size(); ++i)
        Apply(m_shapes.at(i), i, true);
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

void UndoChangeTextProperty::Undo()
{
    for (int i = 0; i < m_shapes.size(); ++i)
        Apply(m_shapes.at(i), i, false);
    SendLaserEvent(LE_SHAPES_EDITED);
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
}

bool UndoChangeTextProperty::MergeWith(UndoNode *previous)
{
    if (!previous || previous->GetType() != UndoType_ChangeTextProperty)
        return false;
    auto *other = static_cast<UndoChangeTextProperty *>(previous);
    if (other->m_kind != m_kind || other->m_shapes != m_shapes || m_kind > TEXTPROP_LineSpacing)
        return false;
    m_oldFonts = other->m_oldFonts;
    m_oldFloats = other->m_oldFloats;
    return true;
}

UndoEditTextShape::UndoEditTextShape(TextShape *shape, TextShape *edited)
    : m_shape(shape)
    , m_before(std::make_unique<TextShape>())
    , m_edited(edited)
{
    *m_before = *shape;
    Redo();
}

UndoEditTextShape::~UndoEditTextShape() = default;

void UndoEditTextShape::Assign(const TextShape &from)
{
    *m_shape = from;
    RefreshBothOf(m_shape);
    SendLaserEvent(LE_SELECTION_CHANGED);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    SendLaserEvent(LE_REDRAW);
}

void UndoEditTextShape::Redo()
{
    if (m_edited)
        Assign(*m_edited);
}

void UndoEditTextShape::Undo() { Assign(*m_before); }

UndoBakeVariableText::UndoBakeVariableText(const QList<Shape *> &shapes)
{
    const bool wasEvaluating = GlobalTextEvaluate;
    GlobalTextEvaluate = true;
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        if (shape->GetType() == ShapeType::Text) {
            auto *text = static_cast<TextShape *>(shape);
            if (text->evalType != 0)
                m_texts.append({ text, text->text, text->GetEvaluatedString(), text->evalType });
        } else if (shape->GetType() == ShapeType::BarCode) {
            auto *barcode = static_cast<BarCodeShape *>(shape);
            if (barcode->VariableTextEval != 0)
                m_barcodes.append({ barcode, barcode->Content, barcode->GetEvaluatedString(),
                                    barcode->VariableTextEval });
        }
    }
    GlobalTextEvaluate = wasEvaluating;
    Redo();
}

void UndoBakeVariableText::Redo()
{
    for (const TextEntry &entry : std::as_const(m_texts)) {
        entry.shape->SetString(entry.evaluated);
        entry.shape->evalType = 0;
        UndoShapeLinks::ShapeRefresh(entry.shape);
        SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    }
    for (const BarCodeEntry &entry : std::as_const(m_barcodes)) {
        entry.shape->Content = entry.evaluated;
        entry.shape->VariableTextEval = 0;
        RefreshBothOf(entry.shape);
        SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    }
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoBakeVariableText::Undo()
{
    for (const TextEntry &entry : std::as_const(m_texts)) {
        entry.shape->SetString(entry.old);
        entry.shape->evalType = entry.eval;
        UndoShapeLinks::ShapeRefresh(entry.shape);
        SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    }
    for (const BarCodeEntry &entry : std::as_const(m_barcodes)) {
        entry.shape->Content = entry.old;
        entry.shape->VariableTextEval = entry.eval;
        RefreshBothOf(entry.shape);
        SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    }
    SendLaserEvent(LE_SHAPES_EDITED);
}

UndoChangeShapeProperties::UndoChangeShapeProperties(Shape *shape, int control,
                                                     const ShapeControlValue &value,
                                                     bool sendEvents)
    : m_control(control)
    , m_sendEvents(sendEvents)
    , m_valueKind(value.kind == 0 || value.kind == 1 ? value.kind : 2)
    , m_newInt(value.intValue)
    , m_newFloat(value.floatValue)
{
    if (shape)
        Collect(shape);
    Redo();
}

void UndoChangeShapeProperties::Collect(Shape *shape)
{
    int intValue = 0;
    float floatValue = 0.0f;
    if (m_valueKind == 2)
        shape->GetControlValue(m_control, floatValue);
    else
        shape->GetControlValue(m_control, intValue);
    m_shapes.append(shape);
    m_oldInts.append(intValue);
    m_oldFloats.append(floatValue);
    if (shape->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            Collect(child);
    }
}

void UndoChangeShapeProperties::Set(Shape *shape, int valueKind, int intValue, float floatValue)
{
    if (valueKind == 2)
        shape->SetControlValue(m_control, floatValue);
    else
        shape->SetControlValue(m_control, intValue);
}

void UndoChangeShapeProperties::Redo()
{
    for (Shape *shape : std::as_const(m_shapes))
        Set(shape, m_valueKind, m_newInt, m_newFloat);
    if (m_sendEvents) {
        SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
        SendLaserEvent(LE_DOCUMENT_CHANGED);
    }
}

void UndoChangeShapeProperties::Undo()
{
    for (int i = 0; i < m_shapes.size(); ++i)
        Set(m_shapes.at(i), m_valueKind, m_oldInts.at(i), m_oldFloats.at(i));
    if (m_sendEvents) {
        SendLaserEvent(LE_SHAPE_PROPERTIES_CHANGED);
        SendLaserEvent(LE_DOCUMENT_CHANGED);
    }
}

UndoChangeBarCodeSettings::UndoChangeBarCodeSettings(BarCodeShape *shape, const QByteArray &data,
                                                     int32_t eval, int variableOffset,
                                                     const BarcodeConfig &config)
    : m_shape(shape)
{
    m_old = { shape->Content,
              shape->VariableTextEval,
              shape->VariableOffset,
              { shape->BarCodeType, shape->Option_1, shape->Option_2, shape->Option_3,
                shape->ShowText, shape->ProcessControlChars, shape->InputMode } };
    m_new = { data, eval, variableOffset, config };
    Redo();
}

void UndoChangeBarCodeSettings::Apply(const State &state)
{
    m_shape->Content = state.data;
    m_shape->VariableTextEval = state.eval;
    m_shape->VariableOffset = state.offset;
    m_shape->BarCodeType = state.config.BarCodeType;
    m_shape->Option_1 = state.config.Option_1;
    m_shape->Option_2 = state.config.Option_2;
    m_shape->Option_3 = state.config.Option_3;
    m_shape->ShowText = state.config.ShowText;
    m_shape->ProcessControlChars = state.config.ProcessControlChars;
    m_shape->InputMode = state.config.InputMode;
    RefreshBothOf(m_shape);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoChangeBarCodeSettings::Redo() { Apply(m_new); }

void UndoChangeBarCodeSettings::Undo() { Apply(m_old); }

UndoChangeBrailleSettings::UndoChangeBrailleSettings(BrailleShape *shape,
                                                     const BrailleConfig &config)
    : m_shape(shape)
    , m_old { shape->Text,     shape->Table,     shape->DotDiameter,
              shape->DotPitch, shape->CellPitch, shape->LinePitch }
    , m_new(config)
{
    Redo();
}

void UndoChangeBrailleSettings::Apply(const BrailleConfig &config)
{
    m_shape->Text = config.text;
    m_shape->Table = config.table;
    m_shape->DotDiameter = config.DotDiameter;
    m_shape->DotPitch = config.DotPitch;
    m_shape->CellPitch = config.CellPitch;
    m_shape->LinePitch = config.LinePitch;
    RefreshBothOf(m_shape);
    SendLaserEvent(LE_SHAPES_EDITED);
}

void UndoChangeBrailleSettings::Redo() { Apply(m_new); }

void UndoChangeBrailleSettings::Undo() { Apply(m_old); }
