#include "GridLayout.h"

#include "core/Globs.h"
#include "core/PrefsReader.h"
#include "document/Project.h"
#include "core/Globs.h"
#include "shapes/Shape.h"

#include <QRandomGenerator>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// 2π as the stored angle scale of the random rotation (float precision).
constexpr double GridFullTurnRadians = 6.2831854820251465;

bool gridWorkspaceMirrorX() { return PrefsReader::MirrorX(); }

bool gridWorkspaceMirrorY() { return PrefsReader::MirrorY(); }

void gridReadInt(const QXmlStreamAttributes &attributes, const char *name, int32_t &field)
{
    const QStringView text = attributes.value(QLatin1String(name));
    if (text.isEmpty())
        return;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    const bool fits = ok && value >= std::numeric_limits<int32_t>::min()
        && value <= std::numeric_limits<int32_t>::max();
    field = fits ? int32_t(value) : 0;
}

void gridReadFlag(const QXmlStreamAttributes &attributes, const char *name, bool &field)
{
    int32_t value = field ? 1 : 0;
    const QStringView text = attributes.value(QLatin1String(name));
    if (text.isEmpty())
        return;
    gridReadInt(attributes, name, value);
    field = value != 0;
}

void gridReadLength(const QXmlStreamAttributes &attributes, const char *name, float &field)
{
    const QStringView text = attributes.value(QLatin1String(name));
    if (text.isEmpty())
        return;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) {
        field = 0.0f;
        return;
    }
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        qWarning("GridLayout: ignoring the value of \"%s\", which is not a finite number", name);
        return;
    }
    field = float(value);
}

void gridWriteFlag(QXmlStreamWriter &writer, const char *name, bool value)
{
    writer.writeAttribute(QLatin1String(name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void gridWriteInt(QXmlStreamWriter &writer, const char *name, int32_t value)
{
    writer.writeAttribute(QLatin1String(name), QString::number(value));
}

void gridWriteLength(QXmlStreamWriter &writer, const char *name, float value)
{
    writer.writeAttribute(QLatin1String(name), QString::number(double(value), 'g', 6));
}

} // namespace

GridLayout::GridLayout() = default;

GridLayout::GridLayout(const GridLayout &other)
{
    AssignSettings(other);
    sources = other.sources;
    extra = other.extra;
    matrices = other.matrices;
}

GridLayout &GridLayout::operator=(const GridLayout &other)
{
    if (this == &other)
        return *this;
    AssignSettings(other);
    sources = other.sources;
    extra = other.extra;
    matrices = other.matrices;
    return *this;
}

GridLayout::~GridLayout() { Release(); }

void GridLayout::AssignSettings(const GridLayout &other)
{
    numCols = other.numCols;
    numRows = other.numRows;
    colSpace = other.colSpace;
    rowSpace = other.rowSpace;
    colShift = other.colShift;
    rowShift = other.rowShift;
    colSpaceFromCenter = other.colSpaceFromCenter;
    rowSpaceFromCenter = other.rowSpaceFromCenter;
    colReverseDir = other.colReverseDir;
    rowReverseDir = other.rowReverseDir;
    colXMirror = other.colXMirror;
    rowXMirror = other.rowXMirror;
    colYMirror = other.colYMirror;
    rowYMirror = other.rowYMirror;
    colShiftByHalf = other.colShiftByHalf;
    rowShiftByHalf = other.rowShiftByHalf;
    randomRotation = other.randomRotation;
    useCopyHook = other.useCopyHook;
    incVariableText = other.incVariableText;
    incHorizontal = other.incHorizontal;
    incAmount = other.incAmount;
    randomSeed = other.randomSeed;
    lastMirrorX = other.lastMirrorX;
    lastMirrorY = other.lastMirrorY;
    copyHook = other.copyHook;
}

GridLayout GridLayout::Copy() const
{
    GridLayout layout;
    layout.AssignSettings(*this);
    layout.useCopyHook = true;
    return layout;
}

void GridLayout::Release()
{
    // Copies of texts on paths and cropped images may have been registered
    // with the open project; no entry may outlive them.
    const QList<Shape *> made = std::exchange(copies, {});
    if (Project *project = Globs::Proj())
        project->ClearAssociations(made);
    qDeleteAll(made);
}

bool GridLayout::GenerateMatrices()
{
    matrices.clear();
    if ((numRows <= 1 && numCols < 2) || sources.isEmpty())
        return false;
    const int64_t cells = int64_t(std::max(numRows, 0)) * int64_t(std::max(numCols, 0));
    if (cells > GridMaxCells) {
        qWarning("GridLayout: %d x %d cells are more than the %lld a grid may have", numCols,
                 numRows, static_cast<long long>(GridMaxCells));
        return false;
    }

    bool first = true;
    Rect2 box;
    for (Shape *source : std::as_const(sources)) {
        if (!source)
            continue;
        const Rect2 *bounds = source->GetBounds();
        if (first)
            box = *bounds;
        else
            box.Include(*bounds);
        first = false;
    }
    const Point2 centre = box.GetCenter();

    float colStep = colSpaceFromCenter ? colSpace : box.w + colSpace;
    float rowStep = rowSpaceFromCenter ? rowSpace : box.h + rowSpace;
    if (colShiftByHalf)
        colShift = rowStep / 2.0f;
    if (rowShiftByHalf)
        rowShift = colStep / 2.0f;

    const bool mirrorX = gridWorkspaceMirrorX();
    const bool mirrorY = gridWorkspaceMirrorY();
    if (mirrorX != lastMirrorX) {
        colReverseDir = !colReverseDir;
        lastMirrorX = mirrorX;
    }
    if (mirrorY != lastMirrorY) {
        rowReverseDir = !rowReverseDir;
        lastMirrorY = mirrorY;
    }
    if (colReverseDir != mirrorX)
        colStep = -colStep;
    if (rowReverseDir != mirrorY)
        rowStep = -rowStep;

    matrices.reserve(std::max(numRows, 0));
    for (int row = 0; row < numRows; ++row) {
        QList<Matrix2> line(std::max(numCols, 0), Matrix2());
        QRandomGenerator random(quint32(uint32_t(row) * 65536u + uint32_t(randomSeed)));
        const bool oddRow = row % 2 == 1;
        for (int column = 0; column < numCols; ++column) {
            if (row == 0 && column == 0)
                continue;
            const bool oddColumn = column % 2 == 1;
            float scaleX = 1.0f;
            float scaleY = 1.0f;
            if (oddColumn && colXMirror)
                scaleX = -scaleX;
            if (oddRow && rowXMirror)
                scaleX = -scaleX;
            if (oddColumn && colYMirror)
                scaleY = -scaleY;
            if (oddRow && rowYMirror)
                scaleY = -scaleY;

            Matrix2 cell;
            cell.Translate(-centre);
            cell.Scale(scaleX, scaleY);
            if (randomRotation)
                cell.Rotate(float(random.generateDouble() * GridFullTurnRadians));
            cell.Translate(centre
                           + Point2(float(column) * colStep + (oddRow ? rowShift : 0.0f),
                                    float(row) * rowStep + (oddColumn ? colShift : 0.0f)));
            line[column] = cell;
        }
        matrices.append(line);
    }
    return true;
}

int GridLayout::VariableTextIncrement(int row, int column) const
{
    if (!incVariableText)
        return 0;
    const int index = incHorizontal ? row * numCols + column : column * numRows + row;
    return index * incAmount;
}

bool GridLayout::MakeGrid(bool selectedOnly)
{
    if (!GenerateMatrices())
        return false;
    Release();

    QList<Shape *> toCopy;
    for (Shape *source : std::as_const(sources)) {
        if (source && (!selectedOnly || source->HasFlag(ShapeFlag::selected)))
            toCopy.append(source);
    }
    ShapeCopyCallback *hook = useCopyHook ? copyHook : nullptr;
    for (int row = 0; row < matrices.size(); ++row) {
        const QList<Matrix2> &line = matrices[row];
        for (int column = 0; column < line.size(); ++column) {
            if (row == 0 && column == 0)
                continue;
            for (Shape *source : std::as_const(toCopy)) {
                Shape *copy = source->Copy(hook);
                if (!copy)
                    continue;
                copy->SetXForm(copy->XForm * line[column]);
                copies.append(copy);
            }
        }
    }
    return true;
}

void GridLayout::WriteTo(QXmlStreamWriter &writer) const
{
    gridWriteInt(writer, "numCols", numCols);
    gridWriteInt(writer, "numRows", numRows);
    gridWriteLength(writer, "colSpace", colSpace);
    gridWriteLength(writer, "rowSpace", rowSpace);
    gridWriteLength(writer, "colShift", colShift);
    gridWriteLength(writer, "rowShift", rowShift);
    gridWriteFlag(writer, "colSpaceFromCenter", colSpaceFromCenter);
    gridWriteFlag(writer, "rowSpaceFromCenter", rowSpaceFromCenter);
    gridWriteFlag(writer, "colReverseDir", colReverseDir);
    gridWriteFlag(writer, "rowReverseDir", rowReverseDir);
    gridWriteFlag(writer, "colXMirror", colXMirror);
    gridWriteFlag(writer, "rowXMirror", rowXMirror);
    gridWriteFlag(writer, "colYMirror", colYMirror);
    gridWriteFlag(writer, "rowYMirror", rowYMirror);
    gridWriteFlag(writer, "incVariableText", incVariableText);
    gridWriteFlag(writer, "incHorizontal", incHorizontal);
    gridWriteInt(writer, "incAmount", incAmount);
    gridWriteFlag(writer, "colShiftByHalf", colShiftByHalf);
    gridWriteFlag(writer, "rowShiftByHalf", rowShiftByHalf);
    gridWriteFlag(writer, "randomRotation", randomRotation);
    gridWriteInt(writer, "randomSeed", randomSeed);
}

void GridLayout::ReadFrom(const QXmlStreamAttributes &attributes)
{
    gridReadInt(attributes, "numCols", numCols);
    gridReadInt(attributes, "numRows", numRows);
    gridReadLength(attributes, "colSpace", colSpace);
    gridReadLength(attributes, "rowSpace", rowSpace);
    gridReadLength(attributes, "colShift", colShift);
    gridReadLength(attributes, "rowShift", rowShift);
    gridReadFlag(attributes, "colSpaceFromCenter", colSpaceFromCenter);
    gridReadFlag(attributes, "rowSpaceFromCenter", rowSpaceFromCenter);
    gridReadFlag(attributes, "colReverseDir", colReverseDir);
    gridReadFlag(attributes, "rowReverseDir", rowReverseDir);
    gridReadFlag(attributes, "colXMirror", colXMirror);
    gridReadFlag(attributes, "rowXMirror", rowXMirror);
    gridReadFlag(attributes, "colYMirror", colYMirror);
    gridReadFlag(attributes, "rowYMirror", rowYMirror);
    gridReadFlag(attributes, "incVariableText", incVariableText);
    gridReadFlag(attributes, "incHorizontal", incHorizontal);
    gridReadInt(attributes, "incAmount", incAmount);
    gridReadFlag(attributes, "colShiftByHalf", colShiftByHalf);
    gridReadFlag(attributes, "rowShiftByHalf", rowShiftByHalf);
    gridReadFlag(attributes, "randomRotation", randomRotation);
    gridReadInt(attributes, "randomSeed", randomSeed);
}
