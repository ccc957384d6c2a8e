#include "DXFTranslator.h"

#include "core/Globs.h"
#include "core/GeometryTolerances.h"
#include "core/Logging.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/TextShape.h"
#include "text/CZFontList.h"
#include "text/CZFontMetrics.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QtDebug>

#include <cmath>

namespace {

constexpr float textDegreesToRadians = float(PI / 180.0);
// Used when a font reports no cap height.
constexpr int textFallbackCapHeight = 70;

// The parameter of the first code "\<letter>" up to its ";"; false without one.
bool textFirstParameter(const QString &text, QLatin1String code, QString &parameter)
{
    const qsizetype at = text.indexOf(code);
    if (at < 0)
        return false;
    const qsizetype semicolon = text.indexOf(u';', at + 2);
    if (semicolon < 0)
        return false;
    parameter = text.mid(at + 2, semicolon - at - 2);
    return true;
}

bool textEscapedAt(const QString &text, qsizetype i) { return i > 0 && text[i - 1] == u'\\'; }

struct TextMetricsAt100 {
    int capHeight = textFallbackCapHeight;
    int ascent = 0;
    int descent = 0;
    int height = 1;
};

TextMetricsAt100 textMetricsAt100(const CZFont &font)
{
    CZFont copy = font;
    copy.setPixelSize(100);
    const CZFontMetrics metrics(copy);
    TextMetricsAt100 result;
    result.capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : textFallbackCapHeight;
    result.ascent = metrics.ascent();
    result.descent = metrics.descent();
    result.height = metrics.height() > 0 ? metrics.height() : 1;
    return result;
}

Point2 textMirrorPoint(const Point2 &p)
{
    const Preferences *prefs = Globs::Prefs();
    return prefs ? prefs->ApplyMirroring(p) : p;
}

} // namespace

// --- Fonts and inline codes ----------------------------------------------------------

CZFont DXFTranslator::ResolveFont(const QString &requested)
{
    const Preferences *prefs = Globs::Prefs();
    const QString defaultName = prefs ? prefs->DefaultFontName : QStringLiteral("Arial");
    QString name = requested.isEmpty() ? defaultName : requested;
    CZFont font;
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1String(".shx"))) {
        const QString base = name.left(name.size() - 4);
        if (CZFontList::HasSHXFont(base))
            font = CZFontList::GetSHXFont(base);
    } else if (lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".otf"))) {
        const QString family = name.left(name.size() - 4);
        if (CZFontList::HasTTFFont(family))
            font = CZFontList::GetTTFFont(family);
    } else if (CZFontList::HasFont(name)) {
        font = CZFontList::GetFont(name);
    }
    if (font.name.isEmpty()) {
        if (CZFontList::HasFont(defaultName))
            font = CZFontList::GetFont(defaultName);
        else
            font = CZFontList::GetFont(QGuiApplication::font().family());
    }
    return font;
}

void DXFTranslator::ApplyInlineTrueColor(const QString &text, QColor &colour)
{
    QString parameter;
    if (!textFirstParameter(text, QLatin1String("\\c"), parameter))
        return;
    bool ok = false;
    const int n = parameter.toInt(&ok, 10);
    if (ok)
        colour = QColor(n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff);
}

bool DXFTranslator::FindInlineHeight(const QString &text, float &height)
{
    QString parameter;
    if (!textFirstParameter(text, QLatin1String("\\H"), parameter))
        return false;
    bool ok = false;
    const float value = parameter.toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return false;
    height = value;
    return true;
}

void DXFTranslator::ApplyInlineFontCodes(QString &text, QString &fontName, bool &bold, bool &italic)
{
    if (text.size() >= 2 && text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    bold = false;
    italic = false;
    bool first = true;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("\\f"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype semicolon = text.indexOf(u';', at + 2);
        if (semicolon < 0) {
            from = at + 1;
            continue;
        }
        const QString parameter = text.mid(at + 2, semicolon - at - 2);
        if (DoLogging)
            qDebug() << parameter;
        if (first) {
            const QStringList parts = parameter.split(u'|', Qt::SkipEmptyParts);
            for (const QString &part : parts) {
                if (part == QLatin1String("b1"))
                    bold = true;
                else if (part == QLatin1String("i1"))
                    italic = true;
                else if (part == QLatin1String("b0") || part == QLatin1String("i0")
                         || part.startsWith(u'c') || part.startsWith(u'p'))
                    continue;
                else {
                    fontName = part;
                    if (DoLogging)
                        qDebug() << "Font:" << part;
                }
            }
            first = false;
        }
        text.remove(at, semicolon - at + 1);
        from = at;
    }
}

void DXFTranslator::ApplyInlineFontGroups(QString &text, QString &fontName, bool &bold,
                                          bool &italic)
{
    bool processed = false;
    qsizetype from = 0;
    for (;;) {
        qsizetype open = -1;
        for (qsizetype i = from; i < text.size(); ++i)
            if (text[i] == u'{' && !textEscapedAt(text, i)) {
                open = i;
                break;
            }
        if (open < 0 || open == text.size() - 1)
            break;
        qsizetype close = -1;
        for (qsizetype i = open + 1; i < text.size(); ++i)
            if (text[i] == u'}' && !textEscapedAt(text, i)) {
                close = i;
                break;
            }
        if (close < 0)
            break;
        QString group = text.mid(open, close - open + 1);
        if (!processed) {
            ApplyInlineFontCodes(group, fontName, bold, italic);
        } else {
            QString ignoredName;
            bool ignoredBold = false, ignoredItalic = false;
            ApplyInlineFontCodes(group, ignoredName, ignoredBold, ignoredItalic);
        }
        text.replace(open, close - open + 1, group);
        processed = true;
        from = open + 1;
    }
    if (!processed) {
        ApplyInlineFontCodes(text, fontName, bold, italic);
        return;
    }
    // Font codes outside every group are removed without effect.
    QString ignoredName;
    bool ignoredBold = false, ignoredItalic = false;
    if (text.contains(QLatin1String("\\f"), Qt::CaseInsensitive)) {
        const bool braced = text.startsWith(u'{') && text.endsWith(u'}');
        if (!braced)
            ApplyInlineFontCodes(text, ignoredName, ignoredBold, ignoredItalic);
    }
}

int DXFTranslator::DetectParagraphAlignment(const QString &text)
{
    struct Pattern {
        const char *expression;
        int alignment;
        const char *message;
    };
    static const Pattern patterns[] = {
        { R"(\\pxql;)", 0, "xrec left found:" },
        { R"(\\pxqc;)", 1, "xrec centered found:" },
        { R"(\\pxqr;)", 2, "xrec right found:" },
        { R"(\\W[0-9]+\.[0-9]+; )", 1, "AC1015 positioning found:" },
        { R"(\\pi[0-9]+\.[0-9]+;)", 1, "AC1018 positioning found:" },
    };
    for (const Pattern &pattern : patterns) {
        static thread_local QHash<const char *, QRegularExpression> cache;
        auto found = cache.find(pattern.expression);
        if (found == cache.end())
            found = cache.insert(pattern.expression,
                                 QRegularExpression(QString::fromLatin1(pattern.expression)));
        if (found->match(text).hasMatch()) {
            if (DoLogging)
                qDebug() << pattern.message << text;
            return pattern.alignment;
        }
    }
    if (DoLogging)
        qDebug() << "No position found";
    return -1;
}

void DXFTranslator::StripInlineCode(QChar letter, QString &text)
{
    static const QString withParameter = QStringLiteral("WHACcpQ");
    const bool hasParameter = withParameter.contains(letter);
    const QString code = QStringLiteral("\\") + letter;
    qsizetype at = 0;
    while ((at = text.indexOf(code, at)) >= 0) {
        qsizetype end = at + 2;
        if (hasParameter) {
            const qsizetype semicolon = text.indexOf(u';', at + 2);
            end = semicolon < 0 ? text.size() : semicolon + 1;
        }
        text.remove(at, end - at);
    }
}

// --- TEXT and ATTRIB -------------------------------------------------------------------

void DXFTranslator::ParseText(bool attribute)
{
    QString text;
    QString styleName = QStringLiteral("STANDARD");
    double x1 = 0, x2 = 0;
    Point2 first, second;
    bool hasSecond = false;
    float height = 0, widthFactor = 1, rotation = 0;
    int horizontal = 0, vertical = 0;
    bool seenHorizontal = false, seenVertical = false;
    int read = 0;
    bool geometry = false;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || !ReadPair(code, value))
            break;
        geometry = geometry || code == 10;
        if (!geometry) {
            HandleGlobalCode(code, value);
            continue;
        }
        const double v = value.toDouble();
        const double number = std::isfinite(v) && std::fabs(v) < 1e15 ? v : 0.0;
        switch (code) {
        case 1:
            read |= 8;
            [[fallthrough]];
        case 3:
            text += QString::fromUtf8(value);
            break;
        case 7:
            styleName = QString::fromUtf8(value).toUpper();
            break;
        case 10:
            x1 = number;
            read |= 1;
            break;
        case 20:
            first = Convert(x1, number);
            read |= 2;
            break;
        case 11:
            x2 = number;
            hasSecond = true;
            second = Convert(x2, 0);
            break;
        case 21:
            hasSecond = true;
            second = Convert(x2, number);
            break;
        case 40:
            height = float(number) * unitScale;
            read |= 4;
            break;
        case 41:
            widthFactor = float(number);
            break;
        case 50:
            rotation = float(number);
            break;
        case 71:
            break;
        case 72:
            if (!attribute || !seenHorizontal)
                horizontal = value.toInt();
            seenHorizontal = true;
            break;
        case 73:
        case 74:
            if (code == (attribute ? 74 : 73)) {
                if (!attribute || !seenVertical)
                    vertical = value.toInt();
                seenVertical = true;
            } else {
                HandleGlobalCode(code, value);
            }
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    if ((!entityVisible && skipInvisible) || read != 15 || !currentGroup)
        return;
    ApplyInlineTrueColor(text, entityColour);
    auto *shape = new TextShape();
    shape->weld = false;
    Register(shape);
    const int h = horizontal == 4 ? 1 : horizontal;
    Matrix2 xform;
    const Point2 s = textMirrorPoint(Point2(widthFactor, 1.0f));
    xform.Scale(s);
    xform.Rotate(-rotation * textDegreesToRadians);
    xform.SetTranslation(hasSecond && (h != 0 || vertical != 0) ? second : first);
    QString fontName;
    const auto style = styles.constFind(styleName);
    if (style != styles.constEnd())
        fontName = style->fontFamily.isEmpty() ? style->fontFile.toLower() : style->fontFamily;
    bool bold = false, italic = false;
    ApplyInlineFontGroups(text, fontName, bold, italic);
    float inlineHeight = 0;
    if (FindInlineHeight(text, inlineHeight))
        height = inlineHeight * unitScale;
    shape->alignH = h >= 0 && h <= 2 ? h : 0;
    shape->alignV = vertical == 2 ? 1 : vertical == 3 ? 0 : 2;
    shape->font = ResolveFont(fontName);
    shape->bold = bold;
    shape->italic = italic;
    const TextMetricsAt100 metrics = textMetricsAt100(shape->font);
    const float H = height * 100.0f / float(metrics.capHeight);
    if (shape->alignV == 0)
        xform.Translate(Point2(0, -H * float(metrics.descent - metrics.ascent) / metrics.height));
    else if (shape->alignV == 1)
        xform.Translate(Point2(0, -H * float(metrics.ascent - metrics.height) / metrics.height));
    shape->SetXForm(xform);
    if (text.isEmpty() || !(H > 0.0f) || !std::isfinite(H)) {
        Discard(shape);
        return;
    }
    shape->height = H;
    shape->SetString(text);
    Place(shape);
}

// --- MTEXT ----------------------------------------------------------------------------------

QString DXFTranslator::ParseMtextXdict()
{
    QString handle;
    int code = 0;
    QByteArray value;
    while (ReadPair(code, value)) {
        if (code == 102)
            return handle;
        if (code == 0 && value == "ENDSEC")
            return QString();
        if (code == 360)
            handle = QString::fromUtf8(value);
    }
    return QString();
}

void DXFTranslator::ParseMText()
{
    QString text;
    QString styleName = QStringLiteral("STANDARD");
    double insertX = 0;
    Point2 insertion;
    float dirX = 1, dirY = 0;
    float height = 0, width = 0, lineSpacing = 0, angle = 0;
    int attachment = 1;
    QString xdict;
    int read = 0;
    int code = 0;
    QByteArray value;
    for (;;) {
        int next = 0;
        if (!PeekCode(next) || next == 0 || next == 101 || !ReadPair(code, value))
            break;
        const double v = value.toDouble();
        const double number = std::isfinite(v) && std::fabs(v) < 1e15 ? v : 0.0;
        switch (code) {
        case 1:
            read |= 8;
            [[fallthrough]];
        case 3:
            text += QString::fromUtf8(value);
            break;
        case 7:
            styleName = QString::fromUtf8(value).toUpper();
            break;
        case 10:
            insertX = number;
            read |= 1;
            break;
        case 20:
            insertion = Convert(insertX, number);
            read |= 2;
            break;
        case 11:
            dirX = float(number);
            angle = 0;
            break;
        case 21:
            dirY = float(number);
            angle = 0;
            break;
        case 40:
            height = float(number) * unitScale;
            read |= 4;
            break;
        case 41:
            width = float(number) * unitScale;
            break;
        case 44:
            lineSpacing = (float(number) - 1.0f) * 1.375f;
            break;
        case 50:
            angle = float(number);
            dirX = 1;
            dirY = 0;
            break;
        case 71:
            attachment = value.toInt();
            read |= 16;
            break;
        case 72:
            break;
        case 102:
            xdict = ParseMtextXdict();
            break;
        default:
            HandleGlobalCode(code, value);
            break;
        }
    }
    // Codes 41 (wrapping width) and 72 (flow direction) are optional: no
    // width and left to right.
    if ((!entityVisible && skipInvisible) || read != 31 || !currentGroup)
        return;
    if (attachment < 1 || attachment > 9)
        attachment = 1;
    ApplyInlineTrueColor(text, entityColour);
    auto *shape = new TextShape();
    shape->weld = false;
    Register(shape);
    float theta = 0;
    if (dirX == 1.0f && dirY == 0.0f)
        theta = -angle;
    else
        theta = float((2.0 * PI - std::atan2(double(dirY), double(dirX))) * 180.0 / PI);
    Matrix2 base;
    if (theta != 0.0f)
        base.SetRotation(theta * textDegreesToRadians);
    base.SetTranslation(insertion);
    const QString raw = xrecordTexts.value(dictionaryXrecords.value(xdict));
    if (!xdict.isEmpty() && !raw.isEmpty()) {
        text = raw;
        if (DoLogging)
            qDebug() << "MTEXT using xrecord raw string instead of code 1 string";
    }
    QString fontName;
    float styleWidth = 1;
    const auto style = styles.constFind(styleName);
    if (style != styles.constEnd()) {
        fontName = style->fontFamily.isEmpty() ? style->fontFile.toLower() : style->fontFamily;
        styleWidth = style->widthFactor;
    }
    float k = 1;
    QString parameter;
    if (textFirstParameter(text, QLatin1String("\\W"), parameter)) {
        bool ok = false;
        const float w = parameter.toFloat(&ok);
        if (ok && std::isfinite(w))
            k = w;
    }
    const Point2 s = textMirrorPoint(Point2(styleWidth * k, 1.0f));
    Matrix2 scaled;
    scaled.Scale(s);
    Matrix2 xform = scaled * base;
    bool bold = false, italic = false;
    ApplyInlineFontGroups(text, fontName, bold, italic);
    float inlineHeight = 0;
    if (FindInlineHeight(text, inlineHeight))
        height = inlineHeight * unitScale;
    const int ah = (attachment - 1) % 3;
    const int av = (attachment - 1) / 3;
    shape->alignH = ah;
    shape->alignV = av;
    shape->font = ResolveFont(fontName);
    shape->bold = bold;
    shape->italic = italic;
    const TextMetricsAt100 metrics = textMetricsAt100(shape->font);
    const int breaks = int(text.count(QLatin1String("\\P")));
    const int lines = breaks + 1;
    const float H = height * 100.0f / float(metrics.capHeight);
    shape->height = H;
    shape->lineSpacing = 100.0f * lineSpacing;
    float y = 0;
    if (av == 0)
        y = lines < 2 ? -height : -height - H * lines - lineSpacing * H * breaks;
    else if (av == 1)
        y = lines < 2 ? height / 2 : (height - H * lines - lineSpacing * H * breaks) / 2;
    float x = 0;
    switch (DetectParagraphAlignment(text)) {
    case 0:
        shape->alignH = 0;
        break;
    case 1:
        shape->alignH = 1;
        x = width / 2;
        break;
    case 2:
        shape->alignH = 2;
        x = width;
        break;
    default:
        if (DoLogging)
            qDebug() << "UNHANDLED JUSTIFICATION:" << -1;
        break;
    }
    const int column = attachment % 3;
    if (column == 2)
        x -= width / 2;
    else if (column == 0)
        x -= width;
    shape->alignV = 2;
    Matrix2 shift(Point2(x * s.x, y * s.y));
    shape->SetXForm(shift * xform);

    text.replace(QLatin1String("\\P"), QLatin1String("\n"));
    for (const char letter :
         { 'W', 'H', 'A', 'C', 'c', 'X', 'O', 'o', 'L', 'l', 'K', 'k', 'p', 'Q' })
        StripInlineCode(QChar::fromLatin1(letter), text);
    text.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    text.replace(QLatin1String("\\{"), QLatin1String("{"));
    text.remove(QLatin1String("{}"));
    text.remove(QLatin1String("{ }"));
    text.replace(QLatin1String("\\}"), QLatin1String("}"));
    if (text.isEmpty() || !(H > 0.0f) || !std::isfinite(H)) {
        Discard(shape);
        return;
    }
    shape->SetString(text);
    if (!Place(shape))
        return;
    if (xdict.isEmpty()) {
        const Rect2 bounds = *shape->GetBounds();
        const float cornerX = ah == 0 ? bounds.x
            : ah == 1                 ? bounds.x + bounds.w / 2
                                      : bounds.x + bounds.w;
        const float cornerY = av == 0 ? bounds.y + bounds.h
            : av == 1                 ? bounds.y + bounds.h / 2
                                      : bounds.y;
        shape->Translate(insertion - Point2(cornerX, cornerY));
    }
}
