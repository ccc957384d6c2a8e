#pragma once

#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "core/CZFont.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class QPainterPath;
struct TextBendElement;

// What GetEvaluatedString substitutes while output is generated ("Eval").
enum TEXT_EVAL_TYPE : int32_t {
    TEXT_EVAL_NONE = 0,
    TEXT_EVAL_DATETIME = 1,
    TEXT_EVAL_MERGE = 2,
    TEXT_EVAL_SERIAL = 3,
    TEXT_EVAL_CUTSETTING = 4,
};

// Per character of text on a path: from its baseline point to the point one
// height above it, in document coordinates (caret hit tests).
struct TextCharSegment {
    Point2 start;
    Point2 end;
};

// The document's text object: a string set in a font at a height in mm, in
// lines with alignment and spacing, optionally bent or following another
// shape. Its geometry is a glyph outline (a PathShape in the text's own
// coordinates) built at layoutPixelSize and scaled to the height; it is
// rebuilt when pathDirty is set.
class TextShape : public Shape, public ParametricShape {
public:
    TextShape();
    ~TextShape() override;

    TextShape(const TextShape &) = delete;
    TextShape &operator=(const TextShape &source);

    // --- Shape -------------------------------------------------------------
    int GetType() const override { return ShapeType::Text; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    bool IsWeldableShape() override { return !font.IsShx(); }
    void SetXForm(const Matrix2 &m) override;
    void Translate(const Point2 &d) override;
    void MarkShapeDirty() override;
    int GetControlsCount() const override { return 5; }
    bool GetControlInfo(int index, ShapeControlInfo &info) const override;
    bool GetControlValue(int index, int &value) const override;
    bool SetControlValue(int index, int value) override;
    bool GetControlValue(int index, float &value) const override;
    bool SetControlValue(int index, float value) override;

    // --- ParametricShape -----------------------------------------------------
    Point2 GetParametersSize() const override { return Point2(0.0f, height); }
    void SetParametersSize(const Point2 &size) override;
    bool AllowsNonUniformScale() const override { return false; }
    std::vector<float> SnapshotParameters() const override;
    void RestoreParameters(const std::vector<float> &values) override;
    bool CanBakeScale(const Matrix2 &matrix) const override;

    // Lets the project share the backup outline's lists while the font is missing.
    void Share();

    // --- Text ----------------------------------------------------------------
    void SetString(const QString &string);
    int CalcLineCount() const;
    QString GetEvaluatedString() const;

    // --- Layout --------------------------------------------------------------
    float GetHeightScale();
    // Where the glyph origin of line lineIndex goes (text coordinates), for
    // its first count characters (-1: all); squeeze receives its factor.
    Point2 ComputeAlignmentShift(const QString &line, int lineIndex, int count, float &squeeze);
    // Appends a toolkit glyph path: each point (p.x × scale.x, p.y × scale.y) × matrix.
    void AppendPainterPathToTextShape(const QPainterPath &path, const Point2 &scale,
                                      const Matrix2 &matrix);

    // --- Bending (centre c = (0, r) of the bend circle, text coordinates) -------
    // Maps p of a line whose baseline radius is R onto the circle; answers the
    // local rotation there. Arc length on the baseline equals p.x.
    static float PointToCircle(const Point2 &p, const Point2 &c, float R, Point2 &out);
    // Distort mode: every point (p.x × scale.x, p.y × scale.y) × matrix is mapped
    // onto the circle; straight segments become Béziers.
    void AppendPainterPathToBentTextShape(const QPainterPath &path, const Point2 &scale,
                                          const Matrix2 &matrix, float lineY, const Point2 &c);
    // The same for a stroke-font glyph path; the caller keeps ownership.
    void AppendSHXPathToBentTextShape(PathShape *path, const Point2 &scale, const Matrix2 &matrix,
                                      float lineY, const Point2 &c);

    // --- Caret queries (indices into the source string) -------------------------
    Point2 PointFromCharIndex(int index, bool document);
    TextCharSegment GetCharPtsFromIndex(int index) const;
    int GetLinePosition(int index, int lines);
    int GetCharacterIndexFromPoint(const Point2 &point);
    float GetCharacterWidth(const QString &text, int index);

    // Whether a welded outline may replace the unwelded one: a weld that
    // lost more than a quarter of the width or height dropped glyphs.
    static bool WeldResultAcceptable(const Rect2 &unwelded, const Rect2 &welded);

    // --- Fields (project attributes in quotes) -------------------------------------
    CZFont font; // "Font", "FontFlags"
    float height = 10.0f; // "H", mm; every creator sets it
    float letterSpacing = 0.0f; // "LS", percent of the height
    float lineSpacing = 0.0f; // "LnS", percent
    int32_t alignH = ALIGN_LEFT; // "Ah", ALIGN_H
    int32_t alignV = ALIGN_TOP; // "Av", ALIGN_V
    int32_t evalType = TEXT_EVAL_NONE; // "Eval"
    bool italic = false; // "Italic"
    bool bold = false; // "Bold"; SHX fonts ignore it
    bool weld = true; // "Weld"
    bool bendDistort = false; // "BendDistort"
    bool rightToLeft = false; // "RTL"
    bool oldWidth = false; // "OldWidth": lines measured by advance
    bool oldCentering = false; // "OldCentering": no left-bearing shift
    bool forceCase = false; // "ForceCase"
    float maxWidth = 0.0f; // "MaxWidth", mm; 0 no limit
    bool squeeze = true; // "SqueezeText"
    bool ignoreEmptyVars = false; // "IgnoreEmptyVars"
    bool bendHandleShown = false; // derived by every build
    bool bend = false; // "Bend"
    bool bendActive = false; // derived by every build
    Point2 bendHandle = Point2(100.0f, 0.0f); // "BendPX", "BendPY"
    int32_t variableOffset = 0; // "VariableOffset"
    float layoutPixelSize = 4096.0f; // 100 for texts loaded with old centering
    float heightScale = 1.0f;
    bool heightScaleDirty = true;
    Shape *pathShape = nullptr; // "PathID": the shape followed; not owned
    bool fontMissing = false;
    PathShape *backupPath = nullptr; // "BackupPath"; owned
    QString missingFontName; // kept while the font is missing
    int32_t missingFontFlags = -1; // likewise; -1 unset
    QString text; // "Str"; lines split by U+000A, no tabs
    int32_t lineCount = 0;
    QList<TextCharSegment> charSegments;
    PathShape *outline = nullptr; // owned

private:
    // Sets pixel size, letter spacing, bold and italic of the font for layout.
    void PrepareFont();
    void BuildPath();
    void ApplyControlChange();
    // KeepStrokes leaves a single-line font's closing line in place.
    enum class SubpathClose { DropRetrace, KeepStrokes };
    void CloseTextSubpath(int firstVertex, int lastVertex,
                          SubpathClose mode = SubpathClose::DropRetrace);
    // Appends already scaled and transformed elements, mapped onto the bend circle.
    void AppendBentElements(const QList<TextBendElement> &elements, float lineY, const Point2 &c);
    // Undistorted bending: each glyph of the line upright on the circle.
    void BendLine(const QString &line, const Point2 &c, const Point2 &P, float lineSqueeze);
    // The whole text laid along pathShape's outline, with its character segments.
    void BuildTextAlongPath();
    // Merges overlapping glyph outlines (the outline still has the identity
    // transform); keeps the unwelded outline when the weld fails or shrank.
    void WeldOutline();
};

// Share of the unwelded width and height a weld result must keep.
inline constexpr float TextWeldKeepShare = 0.75f;
