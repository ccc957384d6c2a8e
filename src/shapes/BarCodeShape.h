#pragma once

#include "shapes/BarcodeType.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

// A machine-readable symbol made from a short text: the 1D and 2D
// symbologies that zint encodes, and fiducial markers drawn from OpenCV's
// ArUco dictionaries. The symbol is written as SVG, read back into paths and
// fitted into the shape's box; the width is the user's, the height follows
// the symbol's aspect ratio. A failed build leaves a cross over the box and
// the reason in renderError.
class BarCodeShape : public Shape {
public:
    // How Content is evaluated (VariableTextEval).
    enum VariableTextMode : int32_t {
        VariableTextNormal = 0,
        VariableTextDateTime = 1,
        VariableTextMerge = 2,
        VariableTextSerial = 3,
    };
    // zint's input modes (InputMode).
    enum InputModeValue : int32_t {
        InputData = 0,
        InputUnicode = 1,
        InputGS1 = 2,
    };

    BarCodeShape();
    ~BarCodeShape() override;

    int GetType() const override { return ShapeType::BarCode; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &, float, QList<UISnap> &, int) override { }
    int GetControlsCount() const override { return 2; }
    bool GetControlInfo(int index, ShapeControlInfo &info) const override;
    bool GetControlValue(int index, float &value) const override;
    bool SetControlValue(int index, float value) override;
    using Shape::GetControlValue;
    using Shape::SetControlValue;
    bool AllowsPathPoints() const override { return false; }
    bool IsWeldableShape() override { return true; }
    void MarkShapeDirty() override;

    Point2 GetSize() const { return Point2(2.0f * halfSize.x, 2.0f * halfSize.y); }
    // Only the width counts on the next build: the height follows the symbol.
    void SetSize(Point2 size);
    // Sets the symbology and, for one in the table, its default options.
    void SetCodeType(int type);
    // Content after variable-text evaluation and mnemonic replacement, UTF-8.
    QByteArray GetEvaluatedString() const;
    void BuildPath();
    // The symbol as SVG text; empty on failure, with renderError set.
    QByteArray BuildSVG(const QByteArray &data);
    QByteArray BuildSVG_OpenCV(const BarcodeType &type, const QByteArray &data, int borderBits);

    // The supported symbologies by id, built on first use.
    static const QMap<int, BarcodeType> &Barcodes();
    // Rebuilds the table (its texts in the current language).
    static void InitBarcodes();

    Point2 halfSize;
    QByteArray Content;
    int32_t VariableTextEval = VariableTextNormal;
    int32_t VariableOffset = 0;
    int32_t BarCodeType = 58; // QR Code
    int32_t Option_1 = -1;
    int32_t Option_2 = 0;
    int32_t Option_3 = 0;
    bool ShowText = true;
    bool ProcessControlChars = false;
    int32_t InputMode = InputData;
    // A picture set into the symbol; its GetPath is the logo's outline.
    std::unique_ptr<Shape> logo;
    // The last failed build's message; builds never clear it, the panel does.
    QString renderError;
    std::unique_ptr<PathShape> cachedPath;
    // "<NUL>" to "<US>", the ASCII control-character mnemonics.
    QMap<QString, QChar> controlNames;

private:
    static QMap<int, BarcodeType> &barcodeTable();
    // The box corners (-hx, -hy), (hx, -hy), (-hx, hy), (hx, hy) mapped by m.
    void mapBoxCorners(const Matrix2 &m, Point2 corners[4]) const;
    void markRebuild();
};

// A symbol whose bounds are narrower than this cannot be fitted (mm).
inline constexpr float BarcodeMinimumExtentMm = 1e-6f;
// Mnemonic tokens longer than this are not mnemonics (characters, "<" included).
inline constexpr int BarcodeMnemonicMaxLength = 6;
// Marker modules are drawn this many SVG units wide.
inline constexpr int BarcodeMarkerModuleUnits = 10;
