#include "Project.h"

#include "Core_ProjectXml.h"
#include "LoadingErrors.h"
#include "ProjectFileState.h"

#include "settings/Preferences.h"
#include "core/Globs.h"
#include "shapes/PathShape.h"
#include "shapes/TextShape.h"

#include <QFontDatabase>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Core_ProjectXml;

namespace {

constexpr int TextMaxLength = 100000;

// The ten-field description of a TrueType font: family, point size, pixel
// size, style hint, weight, style, underline, strike-out, fixed pitch, 0.
QString textFontDescription(const QFont &f)
{
    return QStringList { f.family(),
                         QString::number(f.pointSize()),
                         QString::number(f.pixelSize()),
                         QString::number(int(f.styleHint())),
                         QString::number(int(f.weight())),
                         QString::number(int(f.style())),
                         QString::number(f.underline() ? 1 : 0),
                         QString::number(f.strikeOut() ? 1 : 0),
                         QString::number(f.fixedPitch() ? 1 : 0),
                         QStringLiteral("0") }
        .join(QLatin1Char(','));
}

bool textHasFont(const QString &name) { return !name.isEmpty() && QFontDatabase::hasFamily(name); }

} // namespace

void Project::writeTextAttributes(TextShape *t, int version, QXmlStreamWriter &w)
{
    if (t->HasFlag(ShapeFlag::usesOther) && t->pathShape) {
        const int id = associationIndices.value(t->pathShape, -1);
        if (id >= 0)
            w.writeAttribute(QStringLiteral("PathID"), QString::number(id));
    }
    if (t->fontMissing && !t->missingFontName.isEmpty()) {
        w.writeAttribute(QStringLiteral("Font"), t->missingFontName);
        if (t->missingFontFlags >= 0 && (t->missingFontFlags & CZFont::FlagShx))
            w.writeAttribute(QStringLiteral("FontFlags"), QString::number(t->missingFontFlags));
    } else if (t->font.IsShx()) {
        w.writeAttribute(QStringLiteral("FontFlags"), QString::number(t->font.flags));
        w.writeAttribute(QStringLiteral("Font"), t->font.name);
    } else {
        // Layout gives the font a pixel size, bold and italic of its own; the
        // file keeps the family and those as separate attributes.
        QFont described(t->font.font.family());
        described.setPointSize(12);
        described.setStyleHint(t->font.font.styleHint());
        described.setFixedPitch(t->font.font.fixedPitch());
        w.writeAttribute(QStringLiteral("Font"), textFontDescription(described));
    }
    auto flag = [&](const char *name, bool on) {
        if (on)
            w.writeAttribute(QLatin1StringView(name), QStringLiteral("1"));
    };
    auto real = [&](const char *name, float v, int digits) {
        w.writeAttribute(QLatin1StringView(name), Real(v, digits));
    };
    w.writeAttribute(QStringLiteral("Str"), t->text);
    flag("RTL", t->rightToLeft);
    real("H", t->height, 8);
    real("LS", t->letterSpacing, 8);
    real("LnS", t->lineSpacing, 8);
    w.writeAttribute(QStringLiteral("Ah"), QString::number(t->alignH));
    w.writeAttribute(QStringLiteral("Av"), QString::number(t->alignV));
    flag("Bold", t->bold);
    flag("Italic", t->italic);
    flag("OldWidth", t->oldWidth);
    flag("OldCentering", t->oldCentering);
    w.writeAttribute(QStringLiteral("Weld"), t->weld ? QStringLiteral("1") : QStringLiteral("0"));
    flag("BendDistort", t->bendDistort);
    flag("ForceCase", t->forceCase);
    if (t->evalType != 0)
        w.writeAttribute(QStringLiteral("Eval"), QString::number(t->evalType));
    if (t->variableOffset != 0)
        w.writeAttribute(QStringLiteral("VariableOffset"), QString::number(t->variableOffset));
    if (t->bend) {
        flag("Bend", true);
        real("BendPX", t->bendHandle.x, 6);
        real("BendPY", t->bendHandle.y, 6);
    }
    if (t->maxWidth > 0.0f)
        real("MaxWidth", t->maxWidth, 6);
    if (!t->squeeze)
        w.writeAttribute(QStringLiteral("SqueezeText"), QStringLiteral("0"));
    flag("IgnoreEmptyVars", t->ignoreEmptyVars);
    flag("HasBackupPath", true);
    if (PathShape *outline = t->GetPath())
        WriteShapeTo(outline, version, w, QStringLiteral("BackupPath"), false);
}

void Project::readTextAttributes(TextShape *t, const QXmlStreamAttributes &a, QXmlStreamReader &r)
{
    const ProjectFileState &st = fileState();
    const int flags = Int(a, "FontFlags", 0);
    const QString fontText = a.value(QLatin1StringView("Font")).toString();
    const bool shx = (flags & CZFont::FlagShx) != 0;
    const QString name = shx ? fontText : fontText.section(QLatin1Char(','), 0, 0);
    const bool hasBackup = IntFlag(a, "HasBackupPath", false);
    if (textHasFont(name)) {
        t->font = CZFont::FromFamily(name);
    } else {
        Core_LoadingErrors::AddOnce(
            QCoreApplication::translate("Project_Loading",
                                        "Could not find font '%1' installed on this system.")
                .arg(name));
        if (hasBackup) {
            t->fontMissing = true;
            t->missingFontName = fontText;
            t->missingFontFlags = flags;
        }
        const Preferences *prefs = Globs::Prefs();
        const QString fallback = prefs && textHasFont(prefs->DefaultFontName)
            ? prefs->DefaultFontName
            : QFontDatabase::families().value(0);
        t->font = CZFont::FromFamily(fallback);
    }
    QString text = a.value(QLatin1StringView("Str")).toString();
    if (text.size() > TextMaxLength) {
        Core_LoadingErrors::Add(QStringLiteral("Line %1 : text of %2 characters cut to %3")
                                    .arg(r.lineNumber())
                                    .arg(text.size())
                                    .arg(TextMaxLength));
        text.truncate(TextMaxLength);
    }
    t->SetString(text);
    t->rightToLeft = IntFlag(a, "RTL", t->rightToLeft);
    t->height = Float(a, "H", 0.0f, &r);
    t->letterSpacing = Float(a, "LS", 0.0f, &r);
    t->lineSpacing = Float(a, "LnS", 0.0f, &r);
    t->alignH = Int(a, "Ah", 0);
    t->alignV = Int(a, "Av", 0);
    t->bold = IntFlag(a, "Bold", t->bold);
    t->italic = IntFlag(a, "Italic", t->italic);
    t->weld = IntFlag(a, "Weld", false);
    t->forceCase = IntFlag(a, "ForceCase", t->forceCase);
    t->evalType = Int(a, "Eval", t->evalType);
    t->variableOffset = Int(a, "VariableOffset", t->variableOffset);
    if (a.hasAttribute(QLatin1StringView("Bend"))) {
        t->bend = IntFlag(a, "Bend", false);
        t->bendHandle = Point2(Float(a, "BendPX", 0.0f, &r), Float(a, "BendPY", 0.0f, &r));
    }
    t->maxWidth = Float(a, "MaxWidth", t->maxWidth, &r);
    t->squeeze = IntFlag(a, "SqueezeText", t->squeeze);
    t->ignoreEmptyVars = IntFlag(a, "IgnoreEmptyVars", t->ignoreEmptyVars);

    // The older line's defaults apply only to its own documents: this
    // writer marks its documents, so its texts come back as they were saved.
    const bool gated = !st.readOwnLine;
    const QString &version = appVersion;
    const bool hasOldWidth = a.hasAttribute(QLatin1StringView("OldWidth"));
    t->oldWidth = IntFlag(a, "OldWidth", false);
    if (gated && !hasOldWidth && !IsVersionEqualOrNewer(version, QStringLiteral("1.5.00")))
        t->oldWidth = true;
    if (a.hasAttribute(QLatin1StringView("OldCentering"))) {
        t->oldCentering = IntFlag(a, "OldCentering", false);
        if (t->oldCentering)
            t->layoutPixelSize = 100.0f;
    }
    if (gated && !IsVersionEqualOrNewer(version, QStringLiteral("2.0.00"))) {
        t->oldCentering = true;
        t->layoutPixelSize = 100.0f;
    }
    const bool hasBendDistort = a.hasAttribute(QLatin1StringView("BendDistort"));
    t->bendDistort = IntFlag(a, "BendDistort", false);
    if (gated && !hasBendDistort && !IsVersionEqualOrNewer(version, QStringLiteral("1.3.00")))
        t->bendDistort = true;

    if (a.hasAttribute(QLatin1StringView("PathID")))
        loadedShapeLinks.insert(t, Int(a, "PathID", 0));
    t->MarkContentChanged();
}

void Project::ReadBackupPathFrom(QXmlStreamReader &r, Shape *shape)
{
    if (!shape || shape->GetType() != ShapeType::Text) {
        r.skipCurrentElement();
        return;
    }
    auto *text = static_cast<TextShape *>(shape);
    Shape *read = ReadShapeFrom(r, nullptr);
    if (!read)
        return;
    ProjectFileState &st = fileState();
    if (read->GetType() != ShapeType::Path) {
        forgetReadShape(read);
        delete read;
        return;
    }
    if (read->OpIndex >= 0 && st.readOpIndex.value(read->OpIndex) == read)
        st.readOpIndex.remove(read->OpIndex);
    auto *path = static_cast<PathShape *>(read);
    if (text->fontMissing)
        st.textBackups.append(path);
    if (text->backupPath && text->backupPath != path) {
        st.textBackups.removeAll(text->backupPath);
        delete text->backupPath;
    }
    text->backupPath = path;
    text->SetFlags(ShapeFlag::pathDirty);
}

void Project::finishReadText(TextShape *t, const QXmlStreamAttributes &a, QXmlStreamReader &r)
{
    Q_UNUSED(r);
    const ProjectFileState &st = fileState();
    if (!st.readHasMirror || t->HasFlag(ShapeFlag::usesOther)
        || a.hasAttribute(QLatin1StringView("PathID")))
        return;
    const Preferences *prefs = Globs::Prefs();
    const bool dx = fileMirrorX != (prefs && prefs->MirrorX);
    const bool dy = fileMirrorY != (prefs && prefs->MirrorY);
    if (!dx && !dy)
        return;
    const float sx = dx ? -1.0f : 1.0f;
    const float sy = dy ? -1.0f : 1.0f;
    const Matrix2 scale(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f);
    t->SetXForm(scale * t->XForm);
    if (t->bend)
        t->bendHandle = Point2(t->bendHandle.x * sx, t->bendHandle.y * sy);
}

void Project::ReconcileTextBackupPaths()
{
    ProjectFileState &st = fileState();
    if (!st.readHasMirror)
        return;
    const Preferences *prefs = Globs::Prefs();
    const float sx = fileMirrorX != (prefs && prefs->MirrorX) ? -1.0f : 1.0f;
    const float sy = fileMirrorY != (prefs && prefs->MirrorY) ? -1.0f : 1.0f;
    if (sx > 0.0f && sy > 0.0f)
        return;
    for (Shape *shape : std::as_const(st.textBackups)) {
        auto *path = static_cast<PathShape *>(shape);
        QList<VERT> &verts = path->verts;
        for (VERT &v : verts) {
            v.vx *= sx;
            v.c0x *= sx;
            v.c1x *= sx;
            v.vy *= sy;
            v.c0y *= sy;
            v.c1y *= sy;
        }
        path->MarkContentChanged();
    }
}
