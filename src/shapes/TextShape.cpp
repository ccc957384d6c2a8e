#include "TextShape.h"

#include "document/Project.h"
#include "shapes/ShapeWorldTransform.h"
#include "text/Core_VariableText.h"
#include "text/TextRenderFlags.h"
#include "text/VariableTextManager.h"

#include "core/Core_Clock.h"
#include "core/Globs.h"

#include <QCoreApplication>
#include <QDateTime>

TextShape::TextShape() = default;

TextShape::~TextShape()
{
    delete outline;
    outline = nullptr;
    delete backupPath;
    backupPath = nullptr;
}

TextShape &TextShape::operator=(const TextShape &source)
{
    if (this == &source)
        return *this;
    BaseCopy(&source);
    text = source.text;
    font = source.font;
    height = source.height;
    letterSpacing = source.letterSpacing;
    lineSpacing = source.lineSpacing;
    lineCount = source.lineCount;
    alignH = source.alignH;
    alignV = source.alignV;
    evalType = source.evalType;
    italic = source.italic;
    bold = source.bold;
    weld = source.weld;
    bendDistort = source.bendDistort;
    rightToLeft = source.rightToLeft;
    oldWidth = source.oldWidth;
    oldCentering = source.oldCentering;
    forceCase = source.forceCase;
    maxWidth = source.maxWidth;
    squeeze = source.squeeze;
    ignoreEmptyVars = source.ignoreEmptyVars;
    bendHandleShown = source.bendHandleShown;
    bend = source.bend;
    bendActive = source.bendActive;
    bendHandle = source.bendHandle;
    variableOffset = source.variableOffset;
    layoutPixelSize = source.layoutPixelSize;
    heightScale = source.heightScale;
    heightScaleDirty = source.heightScaleDirty;
    if (source.outline) {
        delete outline;
        outline = source.outline->CopyPath(nullptr);
    }
    if (source.backupPath) {
        delete backupPath;
        backupPath = source.backupPath->CopyPath(nullptr);
    }
    fontMissing = source.fontMissing;
    missingFontName = source.missingFontName;
    missingFontFlags = source.missingFontFlags;
    SetFlagTo(ShapeFlag::pathDirty, source.HasFlag(ShapeFlag::pathDirty));
    // The followed path belongs to the source's document neighbourhood.
    return *this;
}

Shape *TextShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new TextShape;
    *copy = *this;
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void TextShape::Share()
{
    if (Project *project = Globs::Proj(); project && fontMissing && backupPath)
        backupPath->Share();
}

// --- Text ---------------------------------------------------------------------

void TextShape::SetString(const QString &string)
{
    text = string;
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    lineCount = 1 + int(text.count(QLatin1Char('\n')));
    SetFlags(ShapeFlag::pathDirty);
    MarkShapeDirty();
}

int TextShape::CalcLineCount() const { return 1 + int(text.count(QLatin1Char('\n'))); }

QString TextShape::GetEvaluatedString() const
{
    QString result = text;
    if (GlobalTextEvaluate) {
        const int record = TextMgr.Current + variableOffset;
        switch (evalType) {
        case TEXT_EVAL_DATETIME:
            result = Core_VariableText::FormatDateTime(text, Core_Clock::Now());
            break;
        case TEXT_EVAL_MERGE:
            result = Core_VariableText::FormatMerge(text, record, ignoreEmptyVars);
            break;
        case TEXT_EVAL_SERIAL:
            result = Core_VariableText::FormatSerial(text, record);
            break;
        case TEXT_EVAL_CUTSETTING:
            result = Core_VariableText::FormatCutSetting(text, GetCut());
            break;
        default:
            break;
        }
    }
    if (forceCase)
        result = result.toUpper();
    return result;
}

// --- Parameters ------------------------------------------------------------------

void TextShape::SetParametersSize(const Point2 &size)
{
    if (bendActive && height != 0.0f) {
        const float factor = std::fabs(size.y / height);
        bendHandle = Point2(bendHandle.x * factor, bendHandle.y * factor);
    }
    height = size.y;
}

std::vector<float> TextShape::SnapshotParameters() const
{
    return { height, bendHandle.x, bendHandle.y };
}

void TextShape::RestoreParameters(const std::vector<float> &values)
{
    if (!HasParameterValues("TextShape", values, 3))
        return;
    height = values[0];
    bendHandle = Point2(values[1], values[2]);
}

bool TextShape::CanBakeScale(const Matrix2 &) const { return !fontMissing; }

// --- Shape operations ---------------------------------------------------------------

PathShape *TextShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !outline) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return outline;
}

void TextShape::SetXForm(const Matrix2 &m)
{
    XForm = m;
    if (pathShape)
        XForm.SetTranslation(Point2(0.0f, 0.0f));
    if (backupPath) {
        backupPath->XForm = XForm;
        backupPath->SetFlags(ShapeFlag::ChangedMask);
    }
    MarkTransformChanged();
}

void TextShape::Translate(const Point2 &d)
{
    if (pathShape)
        return;
    XForm.Translate(d);
    bounds.x += d.x;
    bounds.y += d.y;
    if (backupPath)
        backupPath->Translate(d);
    MarkTransformChanged();
}

void TextShape::MarkShapeDirty()
{
    if (outline) {
        outline->XForm = GetShapeWorldTransform(this);
        outline->SetFlags(ShapeFlag::ChangedMask);
    }
    heightScaleDirty = true;
    Shape::MarkShapeDirty();
}

// --- Controls --------------------------------------------------------------------------

bool TextShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    if (index < 2 || index > 4)
        return Shape::GetControlInfo(index, info);
    info.index = index;
    info.minimum = 0.0f;
    info.maximum = ParametricControlMaximum;
    info.step = 1.0f;
    info.flag = 0;
    switch (index) {
    case 2:
        info.kind = ShapeControlKind::Distance;
        info.name = QCoreApplication::translate("TextShape", "Max Width");
        info.description = QCoreApplication::translate(
            "TextShape",
            "Text will begin scaling if the length exceeds this, use zero for no limit.");
        break;
    case 3:
        info.kind = ShapeControlKind::Boolean;
        info.name = QCoreApplication::translate("TextShape", "Squeeze");
        info.description = QCoreApplication::translate(
            "TextShape",
            "When scaling, squeeze the text (horizontal only) or scale in both directions.");
        break;
    default:
        info.kind = ShapeControlKind::Boolean;
        info.name = QCoreApplication::translate("TextShape", "Ignore Empty Vars");
        info.description = QCoreApplication::translate(
            "TextShape",
            "If a variable text field is blank, remove the previous or following newline, if "
            "present.");
        break;
    }
    return true;
}

bool TextShape::GetControlValue(int index, float &value) const
{
    if (index == 2) {
        value = maxWidth;
        return true;
    }
    return index == 0 || index == 1;
}

bool TextShape::GetControlValue(int index, int &value) const
{
    switch (index) {
    case 0:
    case 1:
        return Shape::GetControlValue(index, value);
    case 3:
        value = squeeze ? 1 : 0;
        return true;
    case 4:
        value = ignoreEmptyVars ? 1 : 0;
        return true;
    default:
        return false;
    }
}

void TextShape::ApplyControlChange()
{
    MarkTransformChanged();
    MarkContentChanged();
    SetFlags(ShapeFlag::boundsDirty);
}

bool TextShape::SetControlValue(int index, float value)
{
    if (index == 2) {
        maxWidth = value;
        ApplyControlChange();
        return true;
    }
    return Shape::SetControlValue(index, value);
}

bool TextShape::SetControlValue(int index, int value)
{
    switch (index) {
    case 0:
    case 1:
        return Shape::SetControlValue(index, value);
    case 3:
        squeeze = value != 0;
        break;
    case 4:
        ignoreEmptyVars = value != 0;
        break;
    default:
        return false;
    }
    ApplyControlChange();
    return true;
}
