#pragma once

#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QString>

#include <memory>

// A text as tactile Braille: the text is translated into Braille cells and
// every raised dot becomes a small closed circle of a generated outline, laid
// out by four physical dimensions (millimetres). The outline is kept in a
// private path and rebuilt on demand; the translation is redone only when the
// text or the table changed.
class BrailleShape : public Shape {
public:
    BrailleShape();
    ~BrailleShape() override;

    int GetType() const override { return ShapeType::Braille; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    void SetChildrenDirty() override { }
    bool AllowsPathPoints() const override { return false; }
    bool IsWeldableShape() override { return false; }
    void MarkShapeDirty() override;

    // Regenerates cachedPath and localBox from the text and the dimensions.
    void BuildPath();
    // Appends one dot, a circle of four Béziers starting at its right-most
    // point, to cachedPath.
    void AddDot(const Point2 &centre, float radius);

    // The outline's box in shape coordinates, centred on the origin.
    const Rect2 &LocalBox() const { return localBox; }
    // The cells of the last translation, lines separated by line feeds.
    const QString &BrailleText() const { return brailleText; }

    QString Text; // "Text": line feeds start new lines
    QString Table = QStringLiteral("en-ueb-g2.ctb"); // "Table": file in the tables folder
    float DotDiameter = 1.5f; // "DotDiameter", mm
    float DotPitch = 2.5f; // "DotPitch": dot to dot within a cell, across and down, mm
    float CellPitch = 6.1f; // "CellPitch": cell to cell along a line, mm
    float LinePitch = 10.0f; // "LinePitch": line to line, mm

private:
    // The translation cache: Text and Table as last translated, and the cells.
    QString translatedText;
    QString translatedTable;
    QString brailleText;
    Rect2 localBox;
    std::unique_ptr<PathShape> cachedPath;
};
