#include "SVGTranslator.h"

#include <QDomElement>
#include <QDomNode>
#include <QRegularExpression>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr float SvgDefaultFontSize = 16.0f;
constexpr float SvgMaxFontSize = 100000.0f;
constexpr float SvgDegreesToRadians = 0.017453292f;
// A world matrix with a component this large, or a determinant this small,
// draws nothing useful: the element is skipped.
constexpr float SvgMaxMatrixComponent = 1.0e6f;
constexpr float SvgMinMatrixDeterminant = 1.0e-9f;

struct SvgUnitSuffix {
    const char *suffix;
    SVGTranslator::SVG_Unit unit;
};

const SvgUnitSuffix kSvgUnitSuffixes[] = {
    { "mm", SVGTranslator::SVGU_Mm },     { "cm", SVGTranslator::SVGU_Cm },
    { "in", SVGTranslator::SVGU_In },     { "px", SVGTranslator::SVGU_Px },
    { "pt", SVGTranslator::SVGU_Pt },     { "pc", SVGTranslator::SVGU_Pc },
    { "%", SVGTranslator::SVGU_Percent }, { "em", SVGTranslator::SVGU_Em },
    { "ex", SVGTranslator::SVGU_Ex },     { "ch", SVGTranslator::SVGU_Ch },
    { "cap", SVGTranslator::SVGU_Cap },   { "q", SVGTranslator::SVGU_Q },
    { "Q", SVGTranslator::SVGU_Q },       { "vw", SVGTranslator::SVGU_Vw },
    { "vh", SVGTranslator::SVGU_Vh },     { "vmin", SVGTranslator::SVGU_Vmin },
    { "vmax", SVGTranslator::SVGU_Vmax }, { "rem", SVGTranslator::SVGU_Rem },
};

struct SvgNamedColor {
    const char *name;
    QRgb rgb;
};

// The colour keywords of SVG 1.1, both spellings of grey included.
const SvgNamedColor kSvgNamedColors[] = {
    { "aliceblue", 0xf0f8ff },
    { "antiquewhite", 0xfaebd7 },
    { "aqua", 0x00ffff },
    { "aquamarine", 0x7fffd4 },
    { "azure", 0xf0ffff },
    { "beige", 0xf5f5dc },
    { "bisque", 0xffe4c4 },
    { "black", 0x000000 },
    { "blanchedalmond", 0xffebcd },
    { "blue", 0x0000ff },
    { "blueviolet", 0x8a2be2 },
    { "brown", 0xa52a2a },
    { "burlywood", 0xdeb887 },
    { "cadetblue", 0x5f9ea0 },
    { "chartreuse", 0x7fff00 },
    { "chocolate", 0xd2691e },
    { "coral", 0xff7f50 },
    { "cornflowerblue", 0x6495ed },
    { "cornsilk", 0xfff8dc },
    { "crimson", 0xdc143c },
    { "cyan", 0x00ffff },
    { "darkblue", 0x00008b },
    { "darkcyan", 0x008b8b },
    { "darkgoldenrod", 0xb8860b },
    { "darkgray", 0xa9a9a9 },
    { "darkgreen", 0x006400 },
    { "darkgrey", 0xa9a9a9 },
    { "darkkhaki", 0xbdb76b },
    { "darkmagenta", 0x8b008b },
    { "darkolivegreen", 0x556b2f },
    { "darkorange", 0xff8c00 },
    { "darkorchid", 0x9932cc },
    { "darkred", 0x8b0000 },
    { "darksalmon", 0xe9967a },
    { "darkseagreen", 0x8fbc8f },
    { "darkslateblue", 0x483d8b },
    { "darkslategray", 0x2f4f4f },
    { "darkslategrey", 0x2f4f4f },
    { "darkturquoise", 0x00ced1 },
    { "darkviolet", 0x9400d3 },
    { "deeppink", 0xff1493 },
    { "deepskyblue", 0x00bfff },
    { "dimgray", 0x696969 },
    { "dimgrey", 0x696969 },
    { "dodgerblue", 0x1e90ff },
    { "firebrick", 0xb22222 },
    { "floralwhite", 0xfffaf0 },
    { "forestgreen", 0x228b22 },
    { "fuchsia", 0xff00ff },
    { "gainsboro", 0xdcdcdc },
    { "ghostwhite", 0xf8f8ff },
    { "gold", 0xffd700 },
    { "goldenrod", 0xdaa520 },
    { "gray", 0x808080 },
    { "grey", 0x808080 },
    { "green", 0x008000 },
    { "greenyellow", 0xadff2f },
    { "honeydew", 0xf0fff0 },
    { "hotpink", 0xff69b4 },
    { "indianred", 0xcd5c5c },
    { "indigo", 0x4b0082 },
    { "ivory", 0xfffff0 },
    { "khaki", 0xf0e68c },
    { "lavender", 0xe6e6fa },
    { "lavenderblush", 0xfff0f5 },
    { "lawngreen", 0x7cfc00 },
    { "lemonchiffon", 0xfffacd },
    { "lightblue", 0xadd8e6 },
    { "lightcoral", 0xf08080 },
    { "lightcyan", 0xe0ffff },
    { "lightgoldenrodyellow", 0xfafad2 },
    { "lightgray", 0xd3d3d3 },
    { "lightgreen", 0x90ee90 },
    { "lightgrey", 0xd3d3d3 },
    { "lightpink", 0xffb6c1 },
    { "lightsalmon", 0xffa07a },
    { "lightseagreen", 0x20b2aa },
    { "lightskyblue", 0x87cefa },
    { "lightslategray", 0x778899 },
    { "lightslategrey", 0x778899 },
    { "lightsteelblue", 0xb0c4de },
    { "lightyellow", 0xffffe0 },
    { "lime", 0x00ff00 },
    { "limegreen", 0x32cd32 },
    { "linen", 0xfaf0e6 },
    { "magenta", 0xff00ff },
    { "maroon", 0x800000 },
    { "mediumaquamarine", 0x66cdaa },
    { "mediumblue", 0x0000cd },
    { "mediumorchid", 0xba55d3 },
    { "mediumpurple", 0x9370db },
    { "mediumseagreen", 0x3cb371 },
    { "mediumslateblue", 0x7b68ee },
    { "mediumspringgreen", 0x00fa9a },
    { "mediumturquoise", 0x48d1cc },
    { "mediumvioletred", 0xc71585 },
    { "midnightblue", 0x191970 },
    { "mintcream", 0xf5fffa },
    { "mistyrose", 0xffe4e1 },
    { "moccasin", 0xffe4b5 },
    { "navajowhite", 0xffdead },
    { "navy", 0x000080 },
    { "oldlace", 0xfdf5e6 },
    { "olive", 0x808000 },
    { "olivedrab", 0x6b8e23 },
    { "orange", 0xffa500 },
    { "orangered", 0xff4500 },
    { "orchid", 0xda70d6 },
    { "palegoldenrod", 0xeee8aa },
    { "palegreen", 0x98fb98 },
    { "paleturquoise", 0xafeeee },
    { "palevioletred", 0xdb7093 },
    { "papayawhip", 0xffefd5 },
    { "peachpuff", 0xffdab9 },
    { "peru", 0xcd853f },
    { "pink", 0xffc0cb },
    { "plum", 0xdda0dd },
    { "powderblue", 0xb0e0e6 },
    { "purple", 0x800080 },
    { "red", 0xff0000 },
    { "rosybrown", 0xbc8f8f },
    { "royalblue", 0x4169e1 },
    { "saddlebrown", 0x8b4513 },
    { "salmon", 0xfa8072 },
    { "sandybrown", 0xf4a460 },
    { "seagreen", 0x2e8b57 },
    { "seashell", 0xfff5ee },
    { "sienna", 0xa0522d },
    { "silver", 0xc0c0c0 },
    { "skyblue", 0x87ceeb },
    { "slateblue", 0x6a5acd },
    { "slategray", 0x708090 },
    { "slategrey", 0x708090 },
    { "snow", 0xfffafa },
    { "springgreen", 0x00ff7f },
    { "steelblue", 0x4682b4 },
    { "tan", 0xd2b48c },
    { "teal", 0x008080 },
    { "thistle", 0xd8bfd8 },
    { "tomato", 0xff6347 },
    { "turquoise", 0x40e0d0 },
    { "violet", 0xee82ee },
    { "wheat", 0xf5deb3 },
    { "white", 0xffffff },
    { "whitesmoke", 0xf5f5f5 },
    { "yellow", 0xffff00 },
    { "yellowgreen", 0x9acd32 },
};

bool svgIsSpace(QChar c) { return c.isSpace() || c == QChar(0x85) || c == QChar(0xA0); }

} // namespace

bool SVGNamedColorLookup(const QString &name, QColor &colour)
{
    static const QHash<QString, QRgb> table = [] {
        QHash<QString, QRgb> byName;
        for (const SvgNamedColor &c : kSvgNamedColors)
            byName.insert(QLatin1String(c.name), c.rgb);
        return byName;
    }();
    const auto found = table.constFind(name.toLower());
    if (found == table.constEnd())
        return false;
    colour = QColor::fromRgb(*found);
    return true;
}

// --- Values and units ------------------------------------------------------

bool SVGTranslator::ParseValue(const QString &text, float &value, SVG_Unit &unit)
{
    if (text.isEmpty()) {
        value = 0.0f;
        unit = SVGU_None;
        return false;
    }
    if (text.startsWith(QLatin1String("NaN")))
        return false;
    qsizetype numberEnd = text.size();
    while (numberEnd > 0 && !text[numberEnd - 1].isDigit() && text[numberEnd - 1] != u'.')
        --numberEnd;
    const QStringView suffix = QStringView(text).mid(numberEnd);
    SVG_Unit parsedUnit = SVGU_None;
    if (!suffix.isEmpty()) {
        const auto known = std::find_if(
            std::begin(kSvgUnitSuffixes), std::end(kSvgUnitSuffixes),
            [&](const SvgUnitSuffix &s) { return suffix == QLatin1String(s.suffix); });
        if (known == std::end(kSvgUnitSuffixes))
            return false;
        parsedUnit = known->unit;
    }
    bool ok = false;
    const float parsed = QStringView(text).left(numberEnd).toFloat(&ok);
    // Out of range or not a number at all reads as nothing.
    value = ok && std::isfinite(parsed) ? parsed : 0.0f;
    unit = parsedUnit;
    return true;
}

float SVGTranslator::UserUnits(float value, SVG_Unit unit, UU_Axis axis) const
{
    const float f = mmPerUserUnit;
    const float w = float(viewportSize.width());
    const float h = float(viewportSize.height());
    switch (unit) {
    case SVGU_None:
    case SVGU_Px:
        return value;
    case SVGU_Mm:
        return value / f;
    case SVGU_Cm:
        return value * 10.0f / f;
    case SVGU_In:
        return value * 25.4f / f;
    case SVGU_Pt:
        return value * mmPerPoint / f;
    case SVGU_Pc:
        return value * 12.0f * mmPerPoint / f;
    case SVGU_Q:
        return value * 0.25f / f;
    case SVGU_Percent:
        if (axis == UU_Horizontal)
            return value * 0.01f * w;
        if (axis == UU_Vertical)
            return value * 0.01f * h;
        return value * 0.01f * std::sqrt(w * w + h * h) * 0.70710677f;
    case SVGU_Em:
        return value * CurrentFontSize();
    case SVGU_Ex:
    case SVGU_Ch:
        return value * CurrentFontSize() * 0.5f;
    case SVGU_Cap:
        return value * CurrentFontSize() * 0.7f;
    case SVGU_Rem:
        return value * RootFontSize();
    case SVGU_Vw:
        return value * 0.01f * w;
    case SVGU_Vh:
        return value * 0.01f * h;
    case SVGU_Vmin:
        return value * 0.01f * std::min(w, h);
    case SVGU_Vmax:
        return value * 0.01f * std::max(w, h);
    }
    return value;
}

float SVGTranslator::CurrentFontSize() const
{
    return fontSizeStack.isEmpty() ? SvgDefaultFontSize : fontSizeStack.last();
}

float SVGTranslator::RootFontSize() const
{
    return fontSizeStack.isEmpty() ? SvgDefaultFontSize : fontSizeStack.first();
}

void SVGTranslator::PushFontSize(const QDomElement &element)
{
    const float current = CurrentFontSize();
    const QString property = QStringLiteral("font-size");
    QString text = element.attribute(property);
    if (text.isEmpty())
        GetPropertyFromStyle(BuildClassString(element), property, text);
    if (text.isEmpty())
        GetPropertyFromStyle(element.attribute(QStringLiteral("style")), property, text);
    float size = current;
    float value = 0.0f;
    SVG_Unit unit = SVGU_None;
    if (!text.isEmpty() && ParseValue(text, value, unit))
        size = ResolveFontSize(value, unit, current);
    fontSizeStack.append(size);
}

float SVGTranslator::ResolveFontSize(float value, SVG_Unit unit, float current) const
{
    float size = current;
    switch (unit) {
    case SVGU_None:
    case SVGU_Px:
        size = value;
        break;
    case SVGU_Percent:
        size = value * 0.01f * current;
        break;
    case SVGU_Em:
        size = value * current;
        break;
    case SVGU_Ex:
    case SVGU_Ch:
        size = value * current * 0.5f;
        break;
    case SVGU_Cap:
        size = value * current * 0.7f;
        break;
    default:
        size = UserUnits(value, unit, UU_Horizontal);
        break;
    }
    // A size of zero would spread letters infinitely apart: it takes the
    // parent's size like a negative one.
    if (!(size > 0.0f) || !std::isfinite(size) || size > SvgMaxFontSize)
        return current;
    return size;
}

void SVGTranslator::PopFontSize()
{
    if (!fontSizeStack.isEmpty())
        fontSizeStack.removeLast();
}

// --- Colours ---------------------------------------------------------------

bool SVGTranslator::ParseColor(const QString &text, QColor &colour)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.startsWith(u'#')) {
        const QStringView digits = QStringView(trimmed).mid(1);
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        if (digits.size() == 3) {
            const uint short3 = ok ? v : 0;
            colour = QColor(int((short3 >> 8) & 15) * 17, int((short3 >> 4) & 15) * 17,
                            int(short3 & 15) * 17);
        } else {
            const uint full = ok ? v : 0;
            colour = QColor(int((full >> 16) & 255), int((full >> 8) & 255), int(full & 255));
        }
        return true;
    }
    if (trimmed.startsWith(QLatin1String("rgb("))) {
        const QStringList parts = trimmed.mid(4, trimmed.size() - 5).split(u',');
        if (parts.size() != 3)
            return false;
        int channel[3] = {};
        for (int i = 0; i < 3; ++i) {
            const QString part = parts[i].trimmed();
            if (part.endsWith(u'%')) {
                bool ok = false;
                const float percent = QStringView(part).chopped(1).toFloat(&ok);
                const float scaled
                    = ok && std::isfinite(percent) ? percent * 255.0f / 100.0f : 0.0f;
                channel[i] = int(std::clamp(scaled, -1.0f, 256.0f));
            } else {
                channel[i] = part.toInt();
            }
            channel[i] = std::clamp(channel[i], 0, 255);
        }
        colour = QColor(channel[0], channel[1], channel[2]);
        return true;
    }
    return SVGNamedColorLookup(trimmed, colour);
}

// --- Transforms ------------------------------------------------------------

bool SVGTranslator::ParseRotate(const QStringList &args, Matrix2 &matrix)
{
    bool ok = false;
    const float degrees = args.isEmpty() ? 0.0f : args[0].toFloat(&ok);
    if (!ok)
        return false;
    float cx = 0.0f;
    float cy = 0.0f;
    if (args.size() >= 3) {
        bool okX = false;
        bool okY = false;
        cx = args[1].toFloat(&okX);
        cy = args[2].toFloat(&okY);
        if (!okX || !okY)
            return false;
    }
    const float radians = degrees * SvgDegreesToRadians;
    // The rotation of the y-down file space, for row vectors.
    const Matrix2 rotation(std::cos(radians), std::sin(radians), -std::sin(radians),
                           std::cos(radians), 0.0f, 0.0f);
    matrix = Matrix2(Point2(-cx, -cy)) * rotation * Matrix2(Point2(cx, cy));
    return true;
}

bool SVGTranslator::ParseMatrix(const QStringList &args, Matrix2 &matrix)
{
    if (args.size() < 6)
        return false;
    float v[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        v[i] = args[i].toFloat(&ok);
        if (!ok)
            return false;
    }
    matrix = Matrix2(v[0], v[1], v[2], v[3], v[4], v[5]);
    return true;
}

bool SVGTranslator::ParseTransformList(const QString &text, Matrix2 &matrix)
{
    matrix = Matrix2::ident;
    if (text.isEmpty())
        return true;
    static const QRegularExpression itemPattern(QStringLiteral("\\s*([a-zA-Z]+)\\s*\\(([^)]+)\\)"));
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    Matrix2 total = Matrix2::ident;
    QRegularExpressionMatchIterator items = itemPattern.globalMatch(text);
    while (items.hasNext()) {
        const QRegularExpressionMatch item = items.next();
        const QString name = item.captured(1);
        const QStringList args = item.captured(2).split(separators, Qt::SkipEmptyParts);
        bool ok = false;
        const float a0 = args.isEmpty() ? 0.0f : args[0].toFloat(&ok);
        Matrix2 m = Matrix2::ident;
        if (name == QLatin1String("translate")) {
            if (ok)
                m = Matrix2(1.0f, 0.0f, 0.0f, 1.0f, a0, args.size() < 2 ? 0.0f : args[1].toFloat());
        } else if (name == QLatin1String("scale")) {
            if (ok)
                m = Matrix2(a0, 0.0f, 0.0f, args.size() < 2 ? a0 : args[1].toFloat(), 0.0f, 0.0f);
        } else if (name == QLatin1String("rotate")) {
            ok = ParseRotate(args, m);
        } else if (name == QLatin1String("matrix")) {
            ok = ParseMatrix(args, m);
        } else if (name == QLatin1String("skewX")) {
            if (ok)
                m.m21 = std::tan(a0 * SvgDegreesToRadians);
        } else if (name == QLatin1String("skewY")) {
            if (ok)
                m.m12 = std::tan(a0 * SvgDegreesToRadians);
        } else {
            ok = false;
        }
        if (!ok)
            return false;
        // The rightmost item acts first on a point.
        total = m * total;
    }
    matrix = total;
    return true;
}

bool SVGTranslator::GetTransform(const QDomElement &element, Matrix2 &matrix)
{
    return ParseTransformList(element.attribute(QStringLiteral("transform")), matrix);
}

bool SVGTranslator::TransformStep(const QDomElement &element, const Matrix2 &parent, Matrix2 &world)
{
    Matrix2 local;
    if (!GetTransform(element, local)) {
        qWarning() << "Invalid SVG transform ignored:"
                   << element.attribute(QStringLiteral("transform"));
        local = Matrix2::ident;
    }
    world = local * parent;
    return IsUsableMatrix(world);
}

bool SVGTranslator::IsUsableMatrix(const Matrix2 &matrix)
{
    const float components[4] = { matrix.m11, matrix.m12, matrix.m21, matrix.m22 };
    for (float c : components)
        if (!(std::fabs(c) < SvgMaxMatrixComponent))
            return false;
    return std::fabs(matrix.m11 * matrix.m22 - matrix.m12 * matrix.m21) >= SvgMinMatrixDeterminant;
}

// --- Styles ----------------------------------------------------------------

void SVGTranslator::ProcessStyleSection(const QDomElement &element)
{
    const QString text = element.text();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    auto skipSpace = [&] {
        while (pos < size && svgIsSpace(text[pos]))
            ++pos;
    };
    while (true) {
        skipSpace();
        if (pos >= size)
            return;
        // Only class rules (and font faces, which no class matches) are read;
        // anything else ends the section.
        if (text[pos] != u'.'
            && !QStringView(text).mid(pos).startsWith(QLatin1String("@font-face")))
            return;
        QString selectorText;
        while (pos < size && text[pos] != u'{') {
            if (text[pos] == u'\\') {
                ++pos;
                const qsizetype start = pos;
                while (pos < size && !svgIsSpace(text[pos]))
                    ++pos;
                bool ok = false;
                const uint code = QStringView(text).mid(start, pos - start).toUInt(&ok, 16);
                selectorText += QChar(char16_t(ok && code <= 0xFFFF ? code : 0));
                skipSpace();
                continue;
            }
            selectorText += text[pos++];
        }
        const QStringList selectors = selectorText.split(u',', Qt::SkipEmptyParts);
        skipSpace();
        if (pos >= size || text[pos] != u'{')
            return;
        ++pos;
        qsizetype close = text.indexOf(u'}', pos);
        if (close < 0)
            close = size;
        const QString declarations = text.mid(pos, close - pos).trimmed();
        for (QString selector : selectors) {
            selector = selector.trimmed();
            if (selector.startsWith(u'.'))
                selector.remove(0, 1);
            auto existing = classStyles.find(selector);
            if (existing == classStyles.end()) {
                classStyles.insert(selector, declarations);
            } else {
                if (!existing->endsWith(u';'))
                    existing->append(u';');
                existing->append(declarations);
            }
        }
        pos = close + 1;
    }
}

QString SVGTranslator::BuildClassString(const QDomElement &element) const
{
    QString joined;
    const QStringList names = element.attribute(QStringLiteral("class")).split(u' ');
    for (const QString &name : names) {
        const auto found = classStyles.constFind(name.trimmed());
        if (found == classStyles.constEnd())
            continue;
        if (!joined.isEmpty())
            joined += u';';
        joined += *found;
    }
    return joined;
}

bool SVGTranslator::GetPropertyFromStyle(const QString &text, const QString &name, QString &value)
{
    const qsizetype at = text.indexOf(name);
    if (at < 0)
        return false;
    const qsizetype start = at + name.size() + 1;
    qsizetype end = text.indexOf(u';', start);
    if (end < 0)
        end = text.size();
    value = start < end ? text.mid(start, end - start) : QString();
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2);
    return true;
}

bool SVGTranslator::GetStrokeOrFillFromStyle(const QString &declarations, QColor &colour,
                                             bool &isNone, bool *strokeParsed, bool *fillParsed)
{
    bool stroke = false;
    bool fill = false;
    bool fillNone = false;
    const QStringList parts = declarations.split(u';');
    for (const QString &rawPart : parts) {
        const QString part = rawPart.trimmed();
        const bool isStroke = part.startsWith(QLatin1String("stroke:"));
        const bool isFill = part.startsWith(QLatin1String("fill:"));
        if (!isStroke && !isFill)
            continue;
        const QString value = part.section(u':', 1, 1);
        if (isStroke) {
            if (value == QLatin1String("none"))
                continue;
            // The stroke decides, whether or not it is a colour.
            stroke = ParseColor(value, colour);
            break;
        }
        if (value == QLatin1String("none"))
            fillNone = true;
        else if (ParseColor(value, colour))
            fill = true;
    }
    if (strokeParsed)
        *strokeParsed = stroke;
    if (fillParsed)
        *fillParsed = fill;
    if (stroke || fill) {
        isNone = false;
        return true;
    }
    if (fillNone)
        isNone = true;
    return false;
}

bool SVGTranslator::GetStrokeOrFillFromStyle(const QDomElement &element, QColor &colour,
                                             bool &isNone, bool *strokeParsed, bool *fillParsed)
{
    return GetStrokeOrFillFromStyle(element.attribute(QStringLiteral("style")), colour, isNone,
                                    strokeParsed, fillParsed);
}

bool SVGTranslator::GetStrokeOrFill(const QDomElement &element, QColor &colour, bool &isNone) const
{
    // Walks up the ancestors without recursion: documents nest deeply.
    for (QDomElement current = element; !current.isNull();
         current = current.parentNode().toElement()) {
        if (current.hasAttribute(QStringLiteral("style"))
            && GetStrokeOrFillFromStyle(current, colour, isNone))
            return true;
        const QString classes = BuildClassString(current);
        if (!classes.isEmpty() && GetStrokeOrFillFromStyle(classes, colour, isNone))
            return true;
        for (const char *name : { "stroke", "fill" }) {
            const QString value = current.attribute(QLatin1String(name));
            if (value.isEmpty())
                continue;
            isNone = false;
            if (ParseColor(value, colour))
                return true;
            if (value == QLatin1String("undefined")) {
                colour = Qt::black;
                return true;
            }
            isNone = true;
        }
    }
    return false;
}
