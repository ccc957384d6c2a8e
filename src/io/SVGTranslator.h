#pragma once

#include "io/LayerColorManager.h"

#include "core/Matrix2.h"
#include "core/Point2.h"

#include <QColor>
#include <QDomElement>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BitmapShape;
class GroupShape;
class PathShape;
class QDomDocument;
class QDomNode;
class QIODevice;
class QXmlStreamWriter;
class Shape;

// A shape an SVG element built once for reuse by "use" elements, clip paths
// and symbols, with the parent matrix it was built under.
struct SVGDefinition {
    Matrix2 matrix;
    Shape *shape = nullptr;
    QColor colour; // invalid when none
    bool hasColour = false; // the defining element asked for colour itself
    bool ownsShape = false; // the translator deletes shape
    bool isSymbol = false;
    Point2 symbolSize; // the symbol's viewBox size in mm; (0, 0) unknown
};

// Reads an SVG document into a group of shapes in design millimetres (y up)
// on the palette's colour layers, and writes shapes as an SVG document in
// millimetres. Values, colours and transforms are read in the file's y-down
// user space (one CSS pixel); the document matrix takes them to millimetres.
// One translator serves one import: the fields below are its state.
//
//   SVGTranslator translator;
//   std::unique_ptr<GroupShape> shapes(translator.Import(bytes));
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

    // Past this many shapes copied by "use" elements the import stops and
    // gives nothing: ids leave the in-progress set, so ten levels of ten uses
    // would make 10^10 copies.
    static constexpr int UseShapeBudget = 200000;
    // Elements nested deeper than this are not read (each level is a frame
    // of the walk and a step of every ancestor lookup).
    static constexpr int MaxElementDepth = 512;

    SVGTranslator();
    ~SVGTranslator();
    SVGTranslator(const SVGTranslator &) = delete;
    SVGTranslator &operator=(const SVGTranslator &) = delete;

    QString GetName() const { return QStringLiteral("SVG"); }

    // --- Import --------------------------------------------------------------
    // A new group owned by the caller, or null: for XML that does not parse
    // (a message box, or the log with quietErrors), a document with nothing
    // importable, or "use" copies past UseShapeBudget (a message box). An
    // unusable document size gives an empty group.
    GroupShape *Import(const QByteArray &data);
    GroupShape *Import(const char *data, qsizetype length);

    LayerColorManager colorManager;
    float mmPerPoint = 25.4f / 72.0f;
    float mmPerUserUnit = 25.4f / 96.0f;
    bool quietErrors = false; // parse errors go to the log instead of a box
    QSizeF viewportSize = QSizeF(100.0, 100.0); // user units
    QList<float> fontSizeStack; // user units, innermost last
    // Declarations of each class, as written, rules for one class joined by ';'.
    QHash<QString, QString> classStyles;
    QHash<QString, SVGDefinition> definitions;
    QHash<QString, QDomElement> idIndex; // the first element of each id
    QSet<QString> resolvingIds;
    Matrix2 documentMatrix; // current "svg" or "symbol" user space to mm
    bool inDefs = false;

    // --- Document walk -------------------------------------------------------
    void BuildIdIndex(const QDomElement &root);
    bool GetDocumentProperties(const QDomElement &element, Matrix2 &matrix, bool percentOfViewBox);
    void ProcessDefsNode(const QDomElement &element, const QColor &colour);
    void ProcessNode(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                     const QColor &colour);
    void ProcessNodeElement(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                            const QColor &colour);
    void ProcessGroupContents(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                              QColor colour);
    void ProcessNestedSvg(const QDomElement &element, const Matrix2 &matrix, GroupShape *target);
    void ProcessSymbol(const QDomElement &element, GroupShape *target, const QColor &colour);
    // Records shape (owned) under the element's id; without an id, or when
    // the id is taken, the shape is unregistered and deleted.
    void ParseDefAttributes(const QDomElement &element, Shape *shape, const Matrix2 &matrix);
    // Records a shape that stays in the drawing under the element's id.
    void ProcessNamedID(const QDomElement &element, Shape *shape, const Matrix2 &matrix);

    // --- Element handlers ----------------------------------------------------
    void ProcessPath(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                     QColor colour);
    void ProcessRect(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                     QColor colour);
    void ProcessCircle(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                       QColor colour);
    void ProcessEllipse(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                        QColor colour);
    void ProcessLine(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                     QColor colour);
    void ProcessPolygon(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                        QColor colour, bool closed);
    void ProcessClipPath(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                         QColor colour);
    void ProcessUse(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                    QColor colour);
    bool ResolveReference(const QString &id, const QColor &colour, const QDomElement &use);
    void ProcessImage(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                      const QColor &colour);
    // Takes the bitmap: placed in target (or recorded) or deleted.
    void ProcessImage_Internal(const QDomElement &element, const Matrix2 &matrix,
                               GroupShape *target, const QColor &colour, BitmapShape *bitmap);

    // --- Text ------------------------------------------------------------------
    struct TextAttrs {
        float fontSize = 16.0f; // user units
        float letterSpacing = 0.0f; // percent of the height, as text shapes keep it
        QColor colour;
        QString family;
        Matrix2 world;
        bool bold = false;
        bool italic = false;
        int verticalAlignment = 2; // 0 top, 1 middle, 2 bottom
        int horizontalAlignment = 0; // 0 start, 1 middle, 2 end
    };
    void ProcessText(const QDomElement &element, const Matrix2 &matrix, GroupShape *target,
                     QColor colour);
    void ProcessText_Child(const QDomNode &node, Point2 &pen, TextAttrs attrs, GroupShape *target);
    void ProcessTspan_Child(const QDomNode &node, Point2 &pen, QList<float> &xList,
                            QList<float> &yList, TextAttrs attrs, GroupShape *target);

    // --- Values and units --------------------------------------------------
    // Splits a number from its unit suffix. False for empty text, "NaN…" or an
    // unknown suffix ("10 px" with a space, "12pt;", "inherit"); a number part
    // that does not convert reads as 0.
    static bool ParseValue(const QString &text, float &value, SVG_Unit &unit);
    float UserUnits(float value, SVG_Unit unit, UU_Axis axis) const;

    // Resolves the element's font size (attribute, then class, then style)
    // against the current one and pushes it; the walk pops it after the element.
    void PushFontSize(const QDomElement &element);
    // A font size in value and unit, relative to current; current itself for
    // sizes of zero or less, non-finite ones and those over 100 000 user units
    // (1e12 turned one line of text into minutes of curve work).
    float ResolveFontSize(float value, SVG_Unit unit, float current) const;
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
    // False for a matrix with a linear entry of 10^6 or more or a determinant
    // below 10^-9: what it draws is skipped.
    static bool IsUsableMatrix(const Matrix2 &matrix);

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

    // --- Export ------------------------------------------------------------------
    bool writeElementIds = false; // an "id" with the export index on every element
    bool keepFilledSeparate = false; // filled shapes are not merged by containment
    int nextElementIndex = 1;

    // Writes the shapes as one SVG document in millimetres. False, with
    // nothing written, for an empty list; false when the device or the
    // writer reports an error.
    bool Export(QList<Shape *> &shapes, QIODevice *device);
    bool Export(QList<Shape *> &shapes, QXmlStreamWriter &writer);
    void AddShapesToLists(Shape *shape, std::vector<std::unique_ptr<Shape>> &filled,
                          QList<Shape *> &direct);
    void WriteShape(QXmlStreamWriter &writer, Shape *shape);
    void WriteGroup(QXmlStreamWriter &writer, Shape *shape);
    void WriteEllipse(QXmlStreamWriter &writer, Shape *shape);
    void WriteRect(QXmlStreamWriter &writer, Shape *shape);
    void WriteText(QXmlStreamWriter &writer, Shape *shape);
    void WriteBitmap(QXmlStreamWriter &writer, Shape *shape);
    void WritePath(QXmlStreamWriter &writer, Shape *shape);
    void WriteTransform(QXmlStreamWriter &writer, Shape *shape);
    void WriteStrokeOrFill(QXmlStreamWriter &writer, Shape *shape);
    static QByteArray FormatSvgNumber(float value);
    // The index the last export gave the shape (or the copy written for it); 0 for none.
    int ExportIndexOf(const Shape *shape) const;

private:
    // Counts shapes copied by "use"; false once past UseShapeBudget.
    bool SpendUseBudget(int shapes);
    void ForgetNamedShapes(Shape *shape);

    QHash<const Shape *, QString> m_namedShapes; // shapes recorded by ProcessNamedID
    int m_elementDepth = 0;
    int m_textDepth = 0;
    struct TextDepthGuard {
        explicit TextDepthGuard(int &depth)
            : m_depth(depth)
        {
            ++m_depth;
        }
        ~TextDepthGuard() { --m_depth; }
        int &m_depth;
    };
    qint64 m_useShapesCopied = 0;
    QHash<const Shape *, int> m_exportIndices;
    QHash<const Shape *, Shape *> m_exportCuts; // export copies to the shapes they stand for
    std::vector<std::unique_ptr<Shape>> *m_expandedArrays = nullptr;
    bool m_budgetExceeded = false;
};

// The number tokens and one-letter commands of a points or path attribute;
// appends to tokens. A character that is neither ends the scan.
void SVGTokenize(const QString &text, QStringList &tokens);
// A line to point × matrix; nothing when it lands on the last vertex.
void SVGAppendLineTo(const Point2 &point, const Matrix2 &matrix, PathShape &path);
// A cubic to end × matrix; a line when both controls sit on its ends.
void SVGAppendCubicTo(const Point2 &control1, const Point2 &control2, const Point2 &end,
                      const Matrix2 &matrix, PathShape &path);
// Every shape of the SVG collected as the inherited "style" declarations,
// the nearest element winning.
QHash<QString, QString> SVGCollectInheritedStyle(const QDomElement &element);

// Looks a colour keyword up (case ignored) among the 147 named colours.
bool SVGNamedColorLookup(const QString &name, QColor &colour);
