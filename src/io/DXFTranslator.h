#pragma once

#include "io/DXFWriter.h"
#include "io/LayerColorManager.h"

#include "core/CZFont.h"
#include "core/Point2.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class GroupShape;
class PathShape;
class QIODevice;
class Shape;

struct DXFStyle {
    QString styleName;
    float height = 0.0f;
    float widthFactor = 1.0f;
    QString fontFile;
    QString fontFamily;
};

struct DXFLineType {
    QString lineTypeName;
    float patternLength = 0.0f;
    QList<float> dashes; // positive dash, negative gap, 0 dot
};

// One block definition: its shapes with the base point at the origin, and
// the blocks it inserts that are not yet expanded into it.
struct DXFBlock {
    QByteArray blockName;
    std::unique_ptr<GroupShape> blockGroup;
    QSet<QString> referencedBlocks;
    qint64 pointCount = 0; // vertices of the group, for the import budget
    qint64 shapeCount = 0;
    ~DXFBlock();
};

// An INSERT inside a block definition, waiting for its block to be complete.
struct DXFPendingInsert {
    QString blockName;
    PathShape *placeholder = nullptr; // empty, in parentGroup, owned by it
    GroupShape *parentGroup = nullptr;
    Point2 position;
    Point2 scale = Point2(1.0f, 1.0f);
    float rotation = 0.0f; // degrees counter-clockwise
};

// Reads ASCII DXF drawings into a group of paths, ellipses and texts in
// design millimetres (y up) on palette layers by file colour, and writes
// shapes as DXF through DXFWriter. One translator serves one import or export.
//
//   DXFTranslator translator;
//   std::unique_ptr<GroupShape> shapes(translator.Import(bytes));
//
// Imports are bounded: past MaxImportPoints vertices or MaxImportShapes
// shapes (dash pieces and block copies included) the import gives null with
// a debug line.
class DXFTranslator : public DXFWriter {
public:
    static constexpr qint64 MaxImportPoints = 4000000;
    static constexpr qint64 MaxImportShapes = 500000;

    DXFTranslator();
    ~DXFTranslator() override;
    DXFTranslator(const DXFTranslator &) = delete;
    DXFTranslator &operator=(const DXFTranslator &) = delete;

    QString GetName() const { return QStringLiteral("AutoCAD DXF"); }

    // A new group owned by the caller, or null: no ENTITIES section, nothing
    // importable in it, or the import budget spent.
    GroupShape *Import(const QByteArray &data);
    GroupShape *Import(const char *data, qsizetype length);
    // False on a device or stream error.
    bool Export(QList<Shape *> &shapes, QIODevice *device);

    void SetUnits(DXF_UNITS units) override;
    float GetUnitScale() const override { return unitScale; }

    LayerColorManager colorManager;

    // --- Pair reading ---------------------------------------------------------
    bool ReadDXFLine(QByteArray &out);
    bool ReadPair(int &code, QByteArray &value);
    bool PeekCode(int &code);
    bool FindSection(const char *name);
    void HandleGlobalCode(int code, const QByteArray &value);
    int NextImportIndex() { return importIndex++; }
    int GetColorIndex(int aci);

    // --- Font and inline codes of texts --------------------------------------
    static CZFont ResolveFont(const QString &name);
    static void ApplyInlineTrueColor(const QString &text, QColor &colour);
    static bool FindInlineHeight(const QString &text, float &height);
    static void ApplyInlineFontCodes(QString &text, QString &fontName, bool &bold, bool &italic);
    static void ApplyInlineFontGroups(QString &text, QString &fontName, bool &bold, bool &italic);
    static int DetectParagraphAlignment(const QString &text);
    static void StripInlineCode(QChar letter, QString &text);

    // Appends the arc from `from` to `to` of the DXF bulge to path, whose last
    // vertex is at from; mirrored for a negative extrusion.
    static void HandleVertexBulge(const Point2 &from, const Point2 &to, float bulge,
                                  PathShape *path, bool mirrored);

    // --- State ------------------------------------------------------------------
    QHash<QString, QString> xrecordTexts;
    QHash<QString, QString> dictionaryXrecords;
    bool autoDetectUnits = true;
    float unitScale = 1.0f;
    bool skipInvisible = true;
    GroupShape *currentGroup = nullptr;
    bool inBlock = false;
    DXFBlock *currentBlock = nullptr;
    Point2 blockBase;
    QMap<QByteArray, DXFBlock *> blocks;
    QMap<QByteArray, QList<DXFPendingInsert>> pendingInserts;
    QColor entityColour;
    DXFLayerInfo currentLayer;
    bool entityVisible = true;
    QList<int32_t> colourIndexList;
    QHash<QString, DXFLayerInfo> layers;
    QHash<QString, DXFStyle> styles;
    QHash<QString, DXFLineType> lineTypes;
    double extMinX = 0.0;
    double extMinY = 0.0;
    double extMaxX = 0.0;
    double extMaxY = 0.0;
    int32_t importIndex = 0;
    int32_t entityHandle = -1;
    // Read from the preferences at the start of Import.
    bool ignoreText = false;
    float autoCloseMm = 0.01f;
    float outputTolerance = 0.05f;

private:
    // Sections and tables.
    void ParseHeader();
    void ParseTables();
    void ParseLayer();
    void ParseStyle();
    void ParseLType();
    void ParseObjects();
    void ParseDictionary();
    void ParseXrecord();
    void ParseEntities(bool inBlocksSection);
    void SkipEntity();
    // Entities.
    void ParseLine();
    void ParseCircle();
    void ParseArc();
    void ParseEllipse();
    void ParseDimension();
    void ParseLWPolyline();
    void ParsePolyline();
    void ParseSpline();
    void ParseBlockStart();
    void ParseBlockEnd();
    void ParseInsert();
    void FixupInserts();
    void ParseText(bool attribute);
    void ParseMText();
    QString ParseMtextXdict();
    void JoinResults(GroupShape *group);

    // Coordinates of the file in design millimetres.
    Point2 Convert(double x, double y) const;
    // Registers a new shape with the next import index and the entity colour.
    void Register(Shape *shape);
    // Appends shape to the current group, or unregisters and deletes it when
    // there is none or the budget is spent; false then.
    bool Place(Shape *shape);
    void Discard(Shape *shape);
    // Counts vertices and shapes against the import budget; false once spent.
    bool Spend(qint64 points, qint64 shapes = 1);
    void PlaceBlockCopy(Shape *copy, const Point2 &position, const Point2 &scale, float rotation);
    Shape *CopyBlock(const DXFBlock &block);

    const char *m_data = nullptr;
    qint64 m_pos = 0;
    qint64 m_size = 0;
    QByteArray m_codeLine;
    qint64 m_points = 0;
    qint64 m_shapes = 0;
    bool m_budgetSpent = false;
};
