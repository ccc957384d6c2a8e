#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

// A font as the document and the font lists know it: kind flags, its name
// (family, or file name for SHX fonts), a display name and the toolkit font
// that lays out outline fonts. The lists compare only kind and name: equal
// when both agree, the name compared with case; ordered by name ignoring
// case, then by kind.
struct CZFont {
    // Bits of flags.
    enum : int32_t {
        FlagShx = 2, // stroke font from an SHX file
        FlagSingleLine = 4, // single-line outline font, family begins "SLF-OPF"
    };

    CZFont() = default;
    CZFont(int32_t kindFlags, const QString &fontName)
        : flags(kindFlags)
        , name(fontName)
    {
    }

    int32_t flags = 0;
    QString name;
    QString displayName;
    QFont font;

    bool operator==(const CZFont &other) const
    {
        return flags == other.flags && name == other.name;
    }
    bool operator!=(const CZFont &other) const { return !(*this == other); }
    bool operator<(const CZFont &other) const
    {
        const int byName = QString::compare(name, other.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return flags < other.flags;
    }

    bool IsShx() const { return (flags & FlagShx) != 0; }
    bool IsSingleLine() const { return (flags & FlagSingleLine) != 0; }

    // Stroke fonts have no toolkit font; these leave it alone for them.
    void setPixelSize(int pixelSize);
    void setLetterSpacing(QFont::SpacingType type, double spacing);
    void setBold(bool bold);
    void setItalic(bool italic);

    // The font for an installed family: the single-line flag follows the
    // family name.
    static CZFont FromFamily(const QString &family);
    static int32_t KindFlagsForFamily(const QString &family);

    // The ten-field font text of project files, "Arial,12,-1,5,400,0,0,0,0,0":
    // family, point size, pixel size, style hint, weight, italic, underline,
    // strike-out, fixed pitch, 0. Written by hand because the toolkit's own
    // text has more fields in this version.
    static QString FontText(const QFont &font);
    // Reads the ten-field text (longer toolkit texts are accepted, their extra
    // fields ignored). False, with font unchanged, for an empty family, too
    // few fields, or a number that is not finite or out of range.
    static bool ParseFontText(const QString &text, QFont &font, QString *errorMessage = nullptr);
};
