#pragma once

#include "core/Matrix2.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QDomElement;

// The SVG importer's reading of values, colours, transforms and styles: text
// from the file becomes user units (one CSS pixel), opaque colours and
// matrices in the file's y-down space. A translator reads one file; the
// fields below are its state during that import.
class SVGTranslator {
public:
    // The unit of a parsed value, by its suffix as written (case-sensitive).
    enum SVG_Unit {
        SVGU_None = 0,
        SVGU_Mm = 1,
        SVGU_Cm = 2,
        SVGU_In = 3,
        SVGU_Px = 4,
        SVGU_Pt = 5,
        SVGU_Pc = 6,
        SVGU_Percent = 7,
        SVGU_Em = 8,
        SVGU_Ex = 9,
        SVGU_Ch = 10,
        SVGU_Cap = 11,
        SVGU_Q = 12,
        SVGU_Vw = 13,
        SVGU_Vh = 14,
        SVGU_Vmin = 15,
        SVGU_Vmax = 16,
        SVGU_Rem = 17,
    };
    // The direction a length is measured in, which decides what a percentage
    // is of: the viewport's width, its height, or its diagonal over √2.
    enum UU_Axis { UU_Horizontal = 0, UU_Vertical = 1, UU_Other = 2 };

    float mmPerPoint = 25.4f / 72.0f;
    float mmPerUserUnit = 25.4f / 96.0f;
    QSizeF viewportSize = QSizeF(100.0, 100.0); // user units
    QList<float> fontSizeStack; // user units, innermost last
    // Declarations of each class, as written, rules for one class joined by ';'.
    QHash<QString, QString> classStyles;

    // --- Values and units --------------------------------------------------
    // Splits a number from its unit suffix. False for empty text, "NaN…" or an
    // unknown suffix ("10 px" with a space, "12pt;", "inherit"); a number part
    // that does not convert reads as 0.
    static bool ParseValue(const QString &text, float &value, SVG_Unit &unit);
    float UserUnits(float value, SVG_Unit unit, UU_Axis axis) const;

    // Resolves the element's font size (attribute, then class, then style)
    // against the current one and pushes it; the walk pops it after the element.
    void PushFontSize(const QDomElement &element);
    void PopFontSize();
    float CurrentFontSize() const;
    float RootFontSize() const;

    // --- Colours -------------------------------------------------------------
    // "#rgb", "#rrggbb" (only the low 24 bits of longer hex count), "rgb(…)"
    // with integers or percentages, and the named colours. The colour is left
    // alone on false: "none", "currentColor", "rgba(…)", "url(…)" are no colours.
    static bool ParseColor(const QString &text, QColor &colour);

    // --- Transforms ----------------------------------------------------------
    // The element's "transform" list as one matrix (row vectors, the rightmost
    // item acting first). False, with the identity, for an unknown item or a
    // missing or unreadable argument.
    static bool GetTransform(const QDomElement &element, Matrix2 &matrix);
    static bool ParseRotate(const QStringList &args, Matrix2 &matrix);
    static bool ParseMatrix(const QStringList &args, Matrix2 &matrix);
    static bool ParseTransformList(const QString &text, Matrix2 &matrix);
    // The step every drawing element takes first: world = own × parent. An
    // invalid transform is logged and read as the identity. False when the
    // result is degenerate or huge, and the element is to be skipped.
    static bool TransformStep(const QDomElement &element, const Matrix2 &parent, Matrix2 &world);

    // --- Styles --------------------------------------------------------------
    // Reads the class rules of a "style" element into classStyles.
    void ProcessStyleSection(const QDomElement &element);
    QString BuildClassString(const QDomElement &element) const;
    static bool GetPropertyFromStyle(const QString &text, const QString &name, QString &value);
    // The colour that decides an element's layer: its style, its classes, its
    // stroke and fill attributes, then its ancestors; a stroke beats a fill.
    // isNone ends true when the last word said was "none" (the element is not
    // imported); colour keeps the inherited value when nothing decided.
    bool GetStrokeOrFill(const QDomElement &element, QColor &colour, bool &isNone) const;
    static bool GetStrokeOrFillFromStyle(const QDomElement &element, QColor &colour, bool &isNone,
                                         bool *strokeParsed = nullptr, bool *fillParsed = nullptr);
    static bool GetStrokeOrFillFromStyle(const QString &declarations, QColor &colour, bool &isNone,
                                         bool *strokeParsed = nullptr, bool *fillParsed = nullptr);
};

// Looks a colour keyword up (case ignored) among the 147 named colours.
bool SVGNamedColorLookup(const QString &name, QColor &colour);
