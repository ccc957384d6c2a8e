#include "DXFTranslator.h"

#include "io/DXFColors.h"

#include "core/Globs.h"
#include "core/Logging.h"
#include "settings/Preferences.h"
#include "shapeops/JoinShapes.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QtDebug>

#include <cmath>
#include <cstring>

namespace {

// Header extents wider than this are not an origin worth moving to.
constexpr double readerMaxExtentSpan = 1e8;

bool readerIsBlank(char c) { return c == ' ' || c == '\t'; }
bool readerIsTrailingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void readerChopTrailing(QByteArray &value)
{
    qsizetype length = value.size();
    while (length > 0 && readerIsTrailingSpace(value[length - 1]))
        --length;
    value.truncate(length);
}

bool readerParseInt(const QByteArray &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok, 10);
    return ok;
}

} // namespace

DXFBlock::~DXFBlock() = default;

DXFTranslator::DXFTranslator() = default;

DXFTranslator::~DXFTranslator()
{
    for (DXFBlock *block : std::as_const(blocks))
        delete block;
    if (currentBlock && !blocks.values().contains(currentBlock))
        delete currentBlock;
}

void DXFTranslator::SetUnits(DXF_UNITS units) { unitScale = DXFUnitScale(units); }

bool DXFTranslator::Export(QList<Shape *> &shapes, QIODevice *device)
{
    return device && WriteDxf(shapes, device);
}

Point2 DXFTranslator::Convert(double x, double y) const
{
    return Point2(float(unitScale * (x - extMinX)), float(unitScale * (y - extMinY)));
}

bool DXFTranslator::Spend(qint64 points, qint64 shapes)
{
    m_points += points;
    m_shapes += shapes;
    if (!m_budgetSpent && (m_points > MaxImportPoints || m_shapes > MaxImportShapes)) {
        m_budgetSpent = true;
        qDebug() << "DXF import stopped: more than" << MaxImportPoints << "points or"
                 << MaxImportShapes << "shapes";
    }
    return !m_budgetSpent;
}

void DXFTranslator::Register(Shape *shape)
{
    NextImportIndex();
    colorManager.AddShape(entityColour, shape);
}

void DXFTranslator::Discard(Shape *shape)
{
    colorManager.RemoveShape(shape);
    delete shape;
}

bool DXFTranslator::Place(Shape *shape)
{
    qint64 points = 0;
    if (shape->GetType() == ShapeType::Path)
        points = static_cast<PathShape *>(shape)->verts.size();
    if (!currentGroup || !Spend(points)) {
        Discard(shape);
        return false;
    }
    currentGroup->AddShape(shape, false);
    return true;
}

// --- Pair reading --------------------------------------------------------------

bool DXFTranslator::ReadDXFLine(QByteArray &out)
{
    out.clear();
    while (m_pos < m_size && readerIsBlank(m_data[m_pos]))
        ++m_pos;
    const qint64 start = m_pos;
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        if (c == '\r' || c == '\n') {
            ++m_pos;
            const char other = c == '\r' ? '\n' : '\r';
            if (m_pos < m_size && m_data[m_pos] == other)
                ++m_pos;
            out = QByteArray(m_data + start, m_pos - start);
            return true;
        }
        ++m_pos;
    }
    out = QByteArray(m_data + start, m_pos - start);
    return false;
}

bool DXFTranslator::ReadPair(int &code, QByteArray &value)
{
    if (!ReadDXFLine(m_codeLine))
        return false;
    readerChopTrailing(m_codeLine);
    if (!readerParseInt(m_codeLine, code))
        return false;
    if (!ReadDXFLine(value))
        return false;
    readerChopTrailing(value);
    return true;
}

bool DXFTranslator::PeekCode(int &code)
{
    const qint64 saved = m_pos;
    const bool read = ReadDXFLine(m_codeLine);
    m_pos = saved;
    if (!read)
        return false;
    readerChopTrailing(m_codeLine);
    return readerParseInt(m_codeLine, code);
}

bool DXFTranslator::FindSection(const char *name)
{
    if (m_pos >= m_size)
        return false;
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code == 0 && value == "SECTION") {
            if (!ReadPair(code, value))
                return false;
            if (code == 2 && value == name)
                return true;
        }
    }
    return false;
}

// --- Import run ----------------------------------------------------------------

GroupShape *DXFTranslator::Import(const char *data, qsizetype length)
{
    return Import(QByteArray::fromRawData(data, length));
}

GroupShape *DXFTranslator::Import(const QByteArray &data)
{
    const Preferences *prefs = Globs::Prefs();
    SetUnits(DXF_UNITS(prefs ? prefs->DXFUnits : 0));
    autoDetectUnits = prefs ? prefs->DXFAutoDetectUnits : true;
    ignoreText = prefs && prefs->DxfIgnoreText;
    autoCloseMm = prefs ? prefs->DXFAutoClose : 0.01f;
    outputTolerance = prefs ? prefs->OutputTolerance : 0.05f;
    m_data = data.constData();
    m_size = data.size();
    m_pos = 0;

    if (FindSection("HEADER")) {
        if (DoLogging)
            qDebug() << "HEADER";
        ParseHeader();
    }
    m_pos = 0;
    if (FindSection("TABLES")) {
        if (DoLogging)
            qDebug() << "TABLES";
        ParseTables();
    }
    m_pos = 0;
    if (FindSection("OBJECTS")) {
        if (DoLogging)
            qDebug() << "OBJECTS";
        ParseObjects();
    }
    m_pos = 0;
    if (FindSection("BLOCKS")) {
        if (DoLogging)
            qDebug() << "BLOCKS";
        ParseEntities(true);
    }
    // A block left open at the end of the section is dropped.
    if (currentBlock) {
        ParseBlockEnd();
    }
    FixupInserts();
    m_pos = 0;
    if (!FindSection("ENTITIES") || m_budgetSpent) {
        m_data = nullptr;
        return nullptr;
    }
    if (DoLogging)
        qDebug() << "ENTITIES";
    auto group = std::make_unique<GroupShape>();
    currentGroup = group.get();
    ParseEntities(false);
    currentGroup = nullptr;
    for (const QList<DXFPendingInsert> &list : std::as_const(pendingInserts))
        for (const DXFPendingInsert &insert : list) {
            insert.parentGroup->RemoveShape(insert.placeholder, true);
            delete insert.placeholder;
        }
    pendingInserts.clear();
    m_data = nullptr;
    if (m_budgetSpent || !group->FirstChild())
        return nullptr;

    const Point2 mirror = prefs ? prefs->ApplyMirroring(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    colorManager.AssignLayers();
    if (autoCloseMm > 0.0f)
        JoinResults(group.get());
    Matrix2 xform = group->XForm;
    xform.Scale(mirror);
    group->SetXForm(xform);
    group->SetFlags(0x400ea);
    group->SetTabsDirty();
    group->SetChildrenDirty();
    group->MarkShapeDirty();
    return group.release();
}

// --- Header, tables, objects ------------------------------------------------------

void DXFTranslator::ParseHeader()
{
    int code = 0;
    QByteArray value;
    QByteArray variable;
    while (ReadPair(code, value)) {
        if (code == 0 && value == "ENDSEC")
            break;
        if (code == 9) {
            variable = value;
        } else if (code == 10 || code == 20) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (!ok || !std::isfinite(number))
                continue;
            if (variable == "$EXTMIN")
                (code == 10 ? extMinX : extMinY) = number;
            else if (variable == "$EXTMAX")
                (code == 10 ? extMaxX : extMaxY) = number;
        } else if (code == 70 && variable == "$INSUNITS" && autoDetectUnits) {
            int insUnits = 0;
            if (readerParseInt(value, insUnits)) {
                const int units = DXFUnitsForInsUnits(insUnits);
                if (units >= 0)
                    SetUnits(DXF_UNITS(units));
            }
        }
    }
    if (extMinX > extMaxX || extMaxX - extMinX > readerMaxExtentSpan || extMinY > extMaxY
        || extMaxY - extMinY > readerMaxExtentSpan)
        extMinX = extMinY = extMaxX = extMaxY = 0.0;
}

void DXFTranslator::ParseTables()
{
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code != 0)
            continue;
        if (value == "ENDSEC")
            break;
        if (value == "LAYER")
            ParseLayer();
        else if (value == "STYLE")
            ParseStyle();
        else if (value == "LTYPE")
            ParseLType();
        else if (DoLogging)
            qDebug() << "Unhandled entity:" << value;
    }
}

void DXFTranslator::ParseLayer()
{
    DXFLayerInfo layer;
    int code = 0;
    QByteArray value;
    bool complete = false;
    for (;;) {
        int next = 0;
        if (!PeekCode(next))
            break;
        if (next == 0) {
            complete = true;
            break;
        }
        if (!ReadPair(code, value))
            break;
        switch (code) {
        case 2:
            layer.name = QString::fromUtf8(value);
            break;
        case 5:
            layer.handle = QString::fromUtf8(value);
            break;
        case 62:
            layer.colourIndex = value.toInt();
            break;
        case 70:
            layer.flags = value.toInt();
            break;
        case 420:
            layer.trueColour = value.toUInt();
            layer.hasTrueColour = true;
            break;
        default:
            break;
        }
    }
    if (!complete)
        return;
    if (layer.colourIndex >= 256) {
        qDebug() << "layer color > 255";
    } else {
        if (layer.colourIndex < 0) {
            layer.on = false;
            layer.colourIndex = -layer.colourIndex;
        }
        if (layer.colourIndex < 256) {
            if (layer.hasTrueColour)
                layer.colour
                    = QColor(int((layer.trueColour >> 16) & 0xff),
                             int((layer.trueColour >> 8) & 0xff), int(layer.trueColour & 0xff));
            else
                layer.colour = DXFColorIndexToColor(layer.colourIndex);
        }
    }
    if (DoLogging)
        qDebug() << "Layer:" << layer.name << "idx:" << layer.colourIndex
                 << "RGB:" << layer.colour.red() << layer.colour.green() << layer.colour.blue();
    layers.insert(layer.name, layer);
}

void DXFTranslator::ParseStyle()
{
    DXFStyle style;
    int code = 0;
    QByteArray value;
    bool complete = false;
    for (;;) {
        int next = 0;
        if (!PeekCode(next))
            break;
        if (next == 0) {
            complete = true;
            break;
        }
        if (!ReadPair(code, value))
            break;
        switch (code) {
        case 2:
            style.styleName = QString::fromUtf8(value);
            break;
        case 3:
            style.fontFile = QString::fromUtf8(value);
            break;
        case 40:
            style.height = value.toFloat();
            break;
        case 41:
            style.widthFactor = value.toFloat();
            break;
        case 1000:
            style.fontFamily = QString::fromUtf8(value);
            break;
        default:
            break;
        }
    }
    if (complete && !style.styleName.isEmpty())
        styles.insert(style.styleName.toUpper(), style);
}

void DXFTranslator::ParseLType()
{
    DXFLineType lineType;
    int elements = 0;
    int code = 0;
    QByteArray value;
    bool complete = false;
    for (;;) {
        int next = 0;
        if (!PeekCode(next))
            break;
        if (next == 0) {
            complete = true;
            break;
        }
        if (!ReadPair(code, value))
            break;
        switch (code) {
        case 2:
            lineType.lineTypeName = QString::fromUtf8(value);
            break;
        case 40:
            lineType.patternLength = value.toFloat();
            break;
        case 49: {
            const float dash = value.toFloat();
            if (std::isfinite(dash) && lineType.dashes.size() < 64)
                lineType.dashes.append(dash);
            break;
        }
        case 73:
            elements = value.toInt();
            break;
        default:
            break;
        }
    }
    if (complete && !lineType.lineTypeName.isEmpty() && elements >= 2
        && std::isfinite(lineType.patternLength) && lineType.patternLength > 0.0f)
        lineTypes.insert(lineType.lineTypeName.toUpper(), lineType);
}

void DXFTranslator::ParseObjects()
{
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code != 0)
            continue;
        if (value == "ENDSEC")
            break;
        if (value == "XRECORD")
            ParseXrecord();
        else if (value == "DICTIONARY")
            ParseDictionary();
    }
}

void DXFTranslator::ParseDictionary()
{
    QString handle;
    int code = 0;
    QByteArray value;
    for (;;) {
        if (!ReadPair(code, value))
            return;
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 3 && value == "ACAD_MTEXT_2008_RT") {
            if (!ReadPair(code, value))
                return;
            if (code == 360 && !handle.isEmpty()) {
                dictionaryXrecords.insert(handle, QString::fromUtf8(value));
                return;
            }
        }
        int next = 0;
        if (!PeekCode(next) || next == 0)
            return;
    }
}

void DXFTranslator::ParseXrecord()
{
    QString handle;
    int code = 0;
    QByteArray value;
    for (;;) {
        if (!ReadPair(code, value))
            return;
        if (code == 5) {
            handle = QString::fromUtf8(value);
        } else if (code == 1) {
            if (!handle.isEmpty())
                xrecordTexts.insert(handle, QString::fromUtf8(value));
            return;
        }
        int next = 0;
        if (!PeekCode(next) || next == 0)
            return;
    }
}

// --- Entities ---------------------------------------------------------------------

void DXFTranslator::SkipEntity()
{
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0)
            return;
        if (!ReadPair(code, value))
            return;
    }
}

void DXFTranslator::ParseEntities(bool inBlocksSection)
{
    int code = 0;
    QByteArray value;
    while (!m_budgetSpent && ReadPair(code, value)) {
        if (code != 0)
            continue;
        if (value == "ENDSEC")
            break;
        entityVisible = true;
        if (DoLogging)
            qDebug() << value;
        if (value == "LINE")
            ParseLine();
        else if (value == "CIRCLE")
            ParseCircle();
        else if (value == "ARC")
            ParseArc();
        else if (value == "ELLIPSE")
            ParseEllipse();
        else if (value == "DIMENSION")
            ParseDimension();
        else if (value == "LWPOLYLINE")
            ParseLWPolyline();
        else if (value == "POLYLINE")
            ParsePolyline();
        else if (value == "SPLINE")
            ParseSpline();
        else if (value == "INSERT")
            ParseInsert();
        else if (value == "BLOCK" && inBlocksSection)
            ParseBlockStart();
        else if (value == "ENDBLK" && inBlocksSection)
            ParseBlockEnd();
        else if ((value == "TEXT" || value == "MTEXT") && ignoreText)
            SkipEntity();
        else if (value == "TEXT")
            ParseText(false);
        else if (value == "MTEXT")
            ParseMText();
        else if (value == "ATTRIB")
            ParseText(true);
        else {
            if (DoLogging)
                qDebug() << "Unhandled entity:" << value;
            SkipEntity();
        }
    }
}

void DXFTranslator::HandleGlobalCode(int code, const QByteArray &value)
{
    switch (code) {
    case 5: {
        bool ok = false;
        entityHandle = value.toInt(&ok, 16);
        if (!ok)
            entityHandle = 0;
        if (DoLogging)
            qDebug() << "  ID:" << value;
        break;
    }
    case 8: {
        const auto found = layers.constFind(QString::fromUtf8(value));
        if (found != layers.constEnd()) {
            currentLayer = *found;
            entityColour = found->colour;
            entityVisible = found->on;
        }
        break;
    }
    case 60:
        entityVisible = value.toInt() == 0;
        break;
    case 62: {
        const int n = value.toInt();
        if (n == 256)
            break;
        if (n >= 0 && n <= 255)
            entityColour = DXFColorIndexToColor(n);
        else
            entityColour = QColor(int((uint32_t(n) >> 16) & 0xff), int((uint32_t(n) >> 8) & 0xff),
                                  int(uint32_t(n) & 0xff));
        break;
    }
    default:
        break;
    }
}

int DXFTranslator::GetColorIndex(int aci)
{
    const qsizetype found = colourIndexList.indexOf(aci);
    if (found >= 0)
        return int(found);
    if (colourIndexList.size() > 23)
        return int(colourIndexList.size()) - 1;
    colourIndexList.append(aci);
    return int(colourIndexList.size()) - 1;
}

// --- Joining ------------------------------------------------------------------------

void DXFTranslator::JoinResults(GroupShape *root)
{
    QList<GroupShape *> queue { root };
    for (qsizetype q = 0; q < queue.size(); ++q) {
        GroupShape *group = queue[q];
        QList<PathShape *> paths;
        for (Shape *child = group->FirstChild(); child;) {
            Shape *next = GroupShape::NextSibling(child);
            if (child->GetType() == ShapeType::Path) {
                group->RemoveShape(child, false);
                paths.append(static_cast<PathShape *>(child));
            } else if (child->GetType() == ShapeType::Group) {
                queue.append(static_cast<GroupShape *>(child));
            }
            child = next;
        }
        while (!paths.isEmpty()) {
            const CutSetting *cut = paths.first()->GetCut();
            QList<PathShape *> batch;
            QList<PathShape *> rest;
            for (PathShape *path : std::as_const(paths))
                (path->GetCut() == cut ? batch : rest).append(path);
            paths = rest;
            JoinShapes joiner;
            joiner.SetTolerance(autoCloseMm);
            joiner.SetRecordUndo(false);
            joiner.SetShapes(batch);
            if (joiner.Execute()) {
                const QList<PathShape *> &results = joiner.Results();
                const QSet<PathShape *> kept(results.cbegin(), results.cend());
                for (PathShape *path : std::as_const(batch))
                    if (!kept.contains(path)) {
                        colorManager.RemoveShape(path);
                        delete path;
                    }
                batch = results;
            }
            for (PathShape *path : std::as_const(batch))
                group->AddShape(path, false);
        }
        group->SetFlags(0x400ea);
        group->SetTabsDirty();
        group->SetChildrenDirty();
        group->MarkShapeDirty();
    }
}
