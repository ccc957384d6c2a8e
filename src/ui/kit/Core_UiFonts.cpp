#include "Core_UiFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace Core_UiFonts {

namespace {

// DejaVu: free, in Debian (fonts-dejavu-core), close in metrics to the
// families the look was drawn with.
const Entry kEntries[] = {
    { "Adwaita Sans",
      "DejaVu Sans",
      "Book",
      { ":/res/uifonts/DejaVuSans.ttf", ":/res/uifonts/DejaVuSans-Bold.ttf" } },
    { "Adwaita Mono", "DejaVu Sans Mono", "Book", { ":/res/uifonts/DejaVuSansMono.ttf", nullptr } },
};

} // namespace

const Entry &entry(Kind kind) { return kEntries[kind == Mono ? 1 : 0]; }

QString family(Kind kind) { return QString::fromLatin1(entry(kind).family); }

QString style(Kind kind) { return QString::fromLatin1(entry(kind).style); }

bool registerFonts()
{
    static bool s_registered = [] {
        bool all = true;
        for (const Entry &e : kEntries) {
            const QString familyName = QString::fromLatin1(e.family);
            if (QFontDatabase::families().contains(familyName))
                continue;
            for (const char *resource : e.resources) {
                if (!resource)
                    continue;
                const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(resource));
                if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(familyName))
                    all = false;
            }
        }
        return all;
    }();
    return s_registered;
}

} // namespace Core_UiFonts
