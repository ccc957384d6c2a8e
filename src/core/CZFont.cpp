#include "CZFont.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

constexpr int FontTextFieldCount = 10;
// Beyond these the text is not a font a person set: refuse, do not clamp.
constexpr double FontTextMaxPointSize = 100000.0;
constexpr int FontTextMaxPixelSize = 100000;
constexpr int FontTextMaxWeight = 1000;

bool czFontParseInt(const QString &field, int minimum, int maximum, int &out)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

} // namespace

void CZFont::setPixelSize(int pixelSize)
{
    if (!IsShx() && pixelSize > 0)
        font.setPixelSize(pixelSize);
}

void CZFont::setLetterSpacing(QFont::SpacingType type, double spacing)
{
    if (!IsShx())
        font.setLetterSpacing(type, spacing);
}

void CZFont::setBold(bool bold)
{
    if (!IsShx())
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
}

void CZFont::setItalic(bool italic)
{
    if (!IsShx())
        font.setItalic(italic);
}

int32_t CZFont::KindFlagsForFamily(const QString &family)
{
    return family.startsWith(QLatin1String("SLF-OPF")) ? FlagSingleLine : 0;
}

CZFont CZFont::FromFamily(const QString &family)
{
    CZFont result;
    result.flags = KindFlagsForFamily(family);
    result.name = family;
    result.displayName = family;
    result.font = QFont(family);
    return result;
}

QString CZFont::FontText(const QFont &font)
{
    // Weight in the toolkit's 1..1000 scale, as the field's 400 says.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,0")
        .arg(font.family())
        .arg(font.pointSizeF() > 0 ? QString::number(font.pointSizeF(), 'g', 6)
                                   : QStringLiteral("-1"))
        .arg(font.pixelSize())
        .arg(int(font.styleHint()))
        .arg(int(font.weight()))
        .arg(font.style() == QFont::StyleNormal ? 0 : 1)
        .arg(font.underline() ? 1 : 0)
        .arg(font.strikeOut() ? 1 : 0)
        .arg(font.fixedPitch() ? 1 : 0);
}

bool CZFont::ParseFontText(const QString &text, QFont &font, QString *errorMessage)
{
    const auto fail = [&]() {
        if (errorMessage)
            *errorMessage
                = QCoreApplication::translate("CZFont", "\"%1\" is not a font description.")
                      .arg(text);
        return false;
    };
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() < FontTextFieldCount || fields.at(0).trimmed().isEmpty())
        return fail();

    bool ok = false;
    const double pointSize = fields.at(1).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(pointSize) || pointSize > FontTextMaxPointSize)
        return fail();
    int pixelSize = 0, styleHint = 0, weight = 0, italic = 0, underline = 0, strikeOut = 0,
        fixedPitch = 0;
    if (!czFontParseInt(fields.at(2), -1, FontTextMaxPixelSize, pixelSize)
        || !czFontParseInt(fields.at(3), 0, int(QFont::Cursive), styleHint)
        || !czFontParseInt(fields.at(4), 0, FontTextMaxWeight, weight)
        || !czFontParseInt(fields.at(5), 0, 2, italic)
        || !czFontParseInt(fields.at(6), 0, 1, underline)
        || !czFontParseInt(fields.at(7), 0, 1, strikeOut)
        || !czFontParseInt(fields.at(8), 0, 1, fixedPitch))
        return fail();

    QFont parsed(fields.at(0).trimmed());
    if (pixelSize > 0)
        parsed.setPixelSize(pixelSize);
    else if (pointSize > 0)
        parsed.setPointSizeF(pointSize);
    parsed.setStyleHint(QFont::StyleHint(styleHint));
    // The toolkit's weight must be 1..1000; 0 would be refused.
    parsed.setWeight(QFont::Weight(std::max(1, weight)));
    parsed.setStyle(italic == 0 ? QFont::StyleNormal
                                : (italic == 1 ? QFont::StyleItalic : QFont::StyleOblique));
    parsed.setUnderline(underline != 0);
    parsed.setStrikeOut(strikeOut != 0);
    parsed.setFixedPitch(fixedPitch != 0);
    font = parsed;
    return true;
}
