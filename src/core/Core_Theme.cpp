#include "Core_Theme.h"

#include "Core_ThemeKeys.h"
#include "PlatformColorScheme.h"
#include "iconengine/VelsparIconEngine.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QGradient>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QtEndian>

#include <cmath>

namespace {

// The colours every theme holds before a file loads, 0xAARRGGBB by role.
constexpr QRgb DefaultWorkspace[Core_Theme::ThemeRoleCount] = {
    0xFFBDC3C7, 0xFF000000, 0x8095A5A6, 0x807F8C8D, 0xFF000000,
    0x00000000, 0xFF7F8C8D, 0xFFE67E22, 0xC83498DB, 0x403498DB, // 0-9
    0xC8E74C3C, 0x40E74C3C, 0xC82ECC71, 0x402ECC71, 0xFF2980B9,
    0xFFFFFFFF, 0xFF27AE60, 0xFFFFFFFF, 0xFFE67E22, 0x40E67E22, // 10-19
    0xFF95A5A6, 0xFF34495E, 0xC8ECF0F1, 0xFF2C3E50, 0xC8F39C12,
    0xFF2C3E50, 0xC8E74C3C, 0xFF2C3E50, 0xC89B59B6, 0xFF2C3E50, // 20-29
    0xC81ABC9C, 0xFF2C3E50, 0xC83498DB, 0xFF2980B9, 0x802980B9,
    0xFFE74C3C, 0x40E74C3C, 0xFF27AE60, 0x4027AE60, 0xC8E91E63, // 30-39
    0xFF8E44AD, 0xFFD35400, 0xFF27AE60, 0x4027AE60, 0xFFC0392B,
    0x40C0392B, 0xFF16A085, 0xFF2980B9, 0xFFC0392B, 0xFFC0392B, // 40-49
    0x80C0392B, 0xFF27AE60, 0x8027AE60, 0xFF8E44AD, 0xFF2980B9,
    0xFFD6EAF8, 0xFF8E44AD, 0xFFE8DAEF, 0xFFF39C12, 0xFFFDEBD0, // 50-59
    0xFFC0392B, 0xFFFADBD8, 0xFF27AE60, 0xFFD5F5E3, 0xFFECF0F1,
    0xFFE74C3C, 0xFFD5B895, 0xFF95A5A6, 0xFF2980B9, 0xFF2C3E50, // 60-69
    0xFF7F8C8D, 0xFF27AE60, 0xFF16A085, 0xFFE67E22, 0xFFD35400,
    0xFF8E44AD, 0xFF9B59B6, 0xFF6C3483, 0xFFFFFFFF, 0xFFE74C3C, // 70-79
    0xFF8F11C3, 0xFFB45FD9, 0xFF5E0B80, 0xFFFFFFFF, 0xFF2C3E50,
    0xFF7F8C8D, 0xFF2980B9, 0xFF1F618D, 0xFF8E44AD, 0xFFD35400, // 80-89
    0xFF16A085, 0xFFC0392B, 0xFF27AE60, 0xFF2471A3, 0xFFAF601A,
    0xFF117A65, 0xFF7D3C98, 0xFFB03A2E, 0xFF1E8449, 0xFF1A5276, // 90-99
    0xFF6E2C00, 0xFF0E6655, 0xFFB7950B, 0xFF943126, // 100-103
};

constexpr QRgb DefaultLayers[Core_Theme::LayerCount] = {
    0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFF00E000, 0xFFD0D000, 0xFFFF8000, 0xFF00E0E0, 0xFFFF00FF,
    0xFFB4B4B4, 0xFF0000A0, 0xFFA00000, 0xFF00A000, 0xFFA0A000, 0xFFC08000, 0xFF00A0FF, 0xFFA000A0,
    0xFF808080, 0xFF7D87B9, 0xFFBB7784, 0xFF4A6FE3, 0xFFD33F6A, 0xFF8CD78C, 0xFFF0B98D, 0xFFF6C4E1,
    0xFFFA9ED4, 0xFF500A78, 0xFFB45A00, 0xFF004754, 0xFF86FA88, 0xFFFFDB66, 0xFFF36926, 0xFF0C96D9,
};

// Layers whose default text colour is white; black for the others.
constexpr int DefaultWhiteTextLayers[]
    = { 0, 1, 2, 7, 9, 10, 11, 14, 15, 16, 19, 20, 25, 26, 27, 31 };

bool themeRoleInRange(int role) { return role >= 0 && role < Core_Theme::ThemeRoleCount; }

bool themePaletteInRange(int role, int group)
{
    return role >= 0 && role < Core_Theme::PaletteRoleCount && group >= 0
        && group < Core_Theme::PaletteGroupCount;
}

// Lightness by the eye's weights; above 0.51 reads as light.
bool themeIsLightColour(const QColor &colour)
{
    const float lightness = 0.3f * colour.redF() + 0.6f * colour.greenF() + 0.1f * colour.blueF();
    return lightness > 0.51f;
}

void themeAppendColour(QByteArray &bytes, const QColor &colour)
{
    // All four bytes: a digest of blue alone would keep style sheets and
    // icons of a theme that changed only in red or green.
    char argb[4];
    qToBigEndian<quint32>(colour.rgba(), argb);
    bytes.append(argb, 4);
}

} // namespace

// Construction ---------------------------------------------------------------------

Core_Theme::Core_Theme()
{
    _setDefaults();
    if (CZ_PlatformIsDark()) {
        loadTheme(QString::fromLatin1(PathCleanDark));
        _afterConstruction(false);
    } else {
        loadTheme(QString::fromLatin1(PathCleanLight));
        _afterConstruction(true);
    }
}

Core_Theme::Core_Theme(ColorScheme scheme)
{
    _setDefaults();
    if (scheme == Light) {
        loadTheme(QString::fromLatin1(PathCleanLight));
        _afterConstruction(true);
    } else {
        loadTheme(QString::fromLatin1(PathCleanDark));
        _afterConstruction(false);
    }
}

Core_Theme::Core_Theme(const QString &path)
{
    _setDefaults();
    m_default = false;
    if (!loadTheme(path)) {
        loadTheme(QString::fromLatin1(PathCleanLight));
        _afterConstruction(true);
    }
}

// The icon engine may still draw from this theme's icon colours.
Core_Theme::~Core_Theme() { VelsparIconEngine::releaseTheme(m_iconThemeInUse); }

void Core_Theme::_afterConstruction(bool defaultFlag) { m_default = defaultFlag; }

void Core_Theme::_setDefaults()
{
    m_default = true;
    for (int role = 0; role < ThemeRoleCount; ++role)
        m_workspace[role] = QColor::fromRgba(DefaultWorkspace[role]);
    for (int layer = 0; layer < LayerCount; ++layer) {
        m_layerColors[layer] = QColor::fromRgba(DefaultLayers[layer]);
        m_layerTextColors[layer] = QColor(Qt::black);
    }
    for (int layer : DefaultWhiteTextLayers)
        m_layerTextColors[layer] = QColor(Qt::white);
}

// Queries ----------------------------------------------------------------------------

QColor Core_Theme::color(QPalette::ColorRole role, QPalette::ColorGroup group) const
{
    return m_palette.brush(group, role).color();
}

QColor Core_Theme::color(ThemeRoleOpt role) const
{
    return m_workspace[qBound(0, int(role), ThemeRoleCount - 1)];
}

QColor Core_Theme::color(ThemeRoleOpt role, int alpha) const
{
    QColor c = color(role);
    c.setAlpha(qBound(0, alpha, 255));
    return c;
}

QColor Core_Theme::color(IconTheme::IconThemeRole role, IconTheme::IconThemeGroup group,
                         IconTheme::IconThemeState state) const
{
    return m_iconThemeInUse->color(role, group, state);
}

QColor Core_Theme::color(int layer, bool fill) const
{
    if (layer < 0 || layer >= LayerCount)
        return m_layerColors[0];
    return fill ? m_layerColors[layer] : m_layerTextColors[layer];
}

bool Core_Theme::color(const QString &key, QColor &out) const
{
    const auto it = m_colorByName.constFind(key);
    if (it == m_colorByName.cend())
        return false;
    out = it.value();
    return true;
}

QBrush Core_Theme::brush(QPalette::ColorRole role, QPalette::ColorGroup group) const
{
    if (hasBrush(role, group))
        return m_paletteBrushes[int(role) * PaletteGroupCount + int(group)];
    return QBrush(color(role, group));
}

bool Core_Theme::hasBrush(QPalette::ColorRole role, QPalette::ColorGroup group) const
{
    return themePaletteInRange(role, group)
        && m_paletteBrushes[int(role) * PaletteGroupCount + int(group)].gradient();
}

QBrush Core_Theme::brush(ThemeRoleOpt role) const
{
    if (hasBrush(role))
        return m_workspaceBrushes[role];
    return QBrush(color(role));
}

bool Core_Theme::hasBrush(ThemeRoleOpt role) const
{
    return themeRoleInRange(role) && m_workspaceBrushes[role].gradient();
}

bool Core_Theme::brush(const QString &key, QBrush &out) const
{
    const auto it = m_brushByName.constFind(key);
    if (it == m_brushByName.cend())
        return false;
    out = it.value();
    return true;
}

QString Core_Theme::getRoleKey(ThemeRoleOpt role)
{
    return themeRoleInRange(role) ? QString::fromLatin1(Core_ThemeKeys::WorkspaceRoles[role])
                                  : QString();
}

QString Core_Theme::getRoleKey(QPalette::ColorRole role)
{
    return role >= 0 && role < PaletteRoleCount
        ? QString::fromLatin1(Core_ThemeKeys::PaletteRoles[role])
        : QString();
}

QString Core_Theme::getGroupKey(QPalette::ColorGroup group)
{
    return group >= 0 && group < PaletteGroupCount
        ? QString::fromLatin1(Core_ThemeKeys::PaletteGroups[group])
        : QString();
}

// Setters ----------------------------------------------------------------------------

bool Core_Theme::_validateName(QString &name)
{
    if (name.isEmpty())
        return false;
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : std::as_const(name)) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.' || u == '(' || u == ')'
            || u == ' ';
        if (allowed)
            kept.append(c);
    }
    const auto isEnd = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('.'); };
    qsizetype first = 0;
    qsizetype last = kept.size();
    while (first < last && isEnd(kept.at(first)))
        ++first;
    while (last > first && isEnd(kept.at(last - 1)))
        --last;
    name = kept.mid(first, last - first);
    return true;
}

void Core_Theme::setName(const QString &name)
{
    QString cleaned = name;
    if (!_validateName(cleaned))
        return;
    m_name = cleaned;
    m_hashValid = false;
}

void Core_Theme::setReadOnly(bool readOnly)
{
    if (readOnly != m_readOnly)
        m_hashValid = false;
    m_readOnly = readOnly;
}

void Core_Theme::setPalette(const QPalette &palette)
{
    m_palette = palette;
    m_default = false;
    m_hashValid = false;
}

void Core_Theme::setIconTheme(IconTheme &iconTheme)
{
    m_iconThemeInUse = &iconTheme;
    m_default = false;
    m_hashValid = false;
}

void Core_Theme::setSchemeType(ColorScheme scheme)
{
    m_scheme = scheme;
    m_default = false;
    m_hashValid = false;
}

void Core_Theme::setFlatStyle(bool flat)
{
    m_hashValid = false;
    if (flat != m_flatStyle) {
        m_applied = false;
        m_default = false;
    }
    m_flatStyle = flat;
}

void Core_Theme::_contentChanged()
{
    m_default = false;
    m_applied = false;
    m_hashValid = false;
}

void Core_Theme::setColor(QColor colour, QPalette::ColorRole role, QPalette::ColorGroup group)
{
    m_palette.setBrush(group, role, QBrush(colour));
    _contentChanged();
}

void Core_Theme::setColor(QColor colour, ThemeRoleOpt role)
{
    if (themeRoleInRange(role))
        m_workspace[role] = colour;
    _contentChanged();
}

void Core_Theme::setBrush(const QBrush &brush, QPalette::ColorRole role, QPalette::ColorGroup group)
{
    if (themePaletteInRange(role, group)) {
        m_paletteBrushes[int(role) * PaletteGroupCount + int(group)]
            = brush.gradient() ? brush : QBrush();
    }
    _contentChanged();
}

void Core_Theme::setBrush(const QBrush &brush, ThemeRoleOpt role)
{
    if (themeRoleInRange(role))
        m_workspaceBrushes[role] = brush.gradient() ? brush : QBrush();
    _contentChanged();
}

void Core_Theme::setColor(QColor colour, IconTheme::IconThemeRole role,
                          IconTheme::IconThemeGroup group, IconTheme::IconThemeState state)
{
    m_iconThemeInUse->setColor(colour, role, group, state);
    _contentChanged();
}

void Core_Theme::setColor(QColor colour, int layer)
{
    if (layer >= 0 && layer < LayerCount) {
        m_layerColors[layer] = colour;
        m_layerTextColors[layer]
            = themeIsLightColour(colour) ? QColor(Qt::black) : QColor(Qt::white);
    }
    _contentChanged();
}

void Core_Theme::setColor(QColor fill, QColor text, int layer)
{
    if (layer >= 0 && layer < LayerCount) {
        m_layerColors[layer] = fill;
        m_layerTextColors[layer] = text;
    }
    _contentChanged();
}

// Look-up tables, hash, apply -------------------------------------------------------------

void Core_Theme::_updateMaps()
{
    m_colorByName.clear();
    m_brushByName.clear();
    const QString brushSuffix = QStringLiteral("-Brush");
    for (int role = 0; role < ThemeRoleCount; ++role) {
        const QString key = QString::fromLatin1(Core_ThemeKeys::WorkspaceRoles[role]);
        m_colorByName.insert(key, m_workspace[role]);
        m_colorByName.insert(key + brushSuffix, m_workspace[role]);
        if (m_workspaceBrushes[role].gradient())
            m_brushByName.insert(key + brushSuffix, m_workspaceBrushes[role]);
    }
    for (int role = 0; role < PaletteRoleCount; ++role) {
        const QString key = QString::fromLatin1(Core_ThemeKeys::PaletteRoles[role]);
        m_colorByName.insert(key, color(QPalette::ColorRole(role), QPalette::Active));
        for (int group = 0; group < PaletteGroupCount; ++group) {
            const QString groupKey
                = key + QLatin1Char(':') + QLatin1String(Core_ThemeKeys::PaletteGroups[group]);
            m_colorByName.insert(groupKey,
                                 color(QPalette::ColorRole(role), QPalette::ColorGroup(group)));
            const QBrush &gradient = m_paletteBrushes[role * PaletteGroupCount + group];
            if (gradient.gradient())
                m_brushByName.insert(groupKey, gradient);
        }
    }
    for (int role = 0; role < IconTheme::RoleCount; ++role) {
        const QString key = QStringLiteral("Icon") + QLatin1String(Core_ThemeKeys::IconRoles[role]);
        const auto iconRole = IconTheme::IconThemeRole(role);
        m_colorByName.insert(key,
                             m_iconThemeInUse->color(iconRole, IconTheme::Normal, IconTheme::Off));
        for (int group = 0; group < IconTheme::GroupCount; ++group) {
            for (int state = 0; state < IconTheme::StateCount; ++state) {
                m_colorByName.insert(
                    key + QLatin1Char(':') + QLatin1String(Core_ThemeKeys::IconGroups[group])
                        + QLatin1Char(':') + QLatin1String(Core_ThemeKeys::IconStates[state]),
                    m_iconThemeInUse->color(iconRole, IconTheme::IconThemeGroup(group),
                                            IconTheme::IconThemeState(state)));
            }
        }
    }
    for (int layer = 0; layer < LayerCount; ++layer) {
        m_colorByName.insert(QStringLiteral("Layer") + QString::number(layer),
                             m_layerColors[layer]);
        m_colorByName.insert(QStringLiteral("LayerText") + QString::number(layer),
                             m_layerTextColors[layer]);
    }
}

quint64 Core_Theme::hash()
{
    if (!m_hashValid) {
        m_hash = _generateThemeHash();
        m_hashValid = true;
    }
    return m_hash;
}

quint64 Core_Theme::_generateThemeHash() const
{
    if (m_debug)
        qDebug() << "Generating Hash";
    QByteArray bytes = m_name.toUtf8();
    bytes.append(char(m_version & 0xff));
    bytes.append(char(m_scheme));
    for (int layer = 0; layer < LayerCount; ++layer) {
        themeAppendColour(bytes, m_layerColors[layer]);
        themeAppendColour(bytes, m_layerTextColors[layer]);
    }
    if (m_debug)
        qDebug() << " - layers hashed";
    for (const QColor &colour : m_workspace)
        themeAppendColour(bytes, colour);
    if (m_debug)
        qDebug() << " - workspace hashed";
    // The whole icon-theme hash, which itself covers every icon colour.
    char iconHash[8];
    qToBigEndian<quint64>(m_iconThemeInUse->hash(), iconHash);
    bytes.append(iconHash, 8);
    if (m_debug)
        qDebug() << " - icon theme hashed";
    for (int role = 0; role < PaletteRoleCount; ++role) {
        for (int group = 0; group < PaletteGroupCount; ++group)
            themeAppendColour(bytes, color(QPalette::ColorRole(role), QPalette::ColorGroup(group)));
    }
    if (m_debug)
        qDebug() << " - palette hashed";
    for (int role = 0; role < ThemeRoleCount; ++role) {
        if (!m_workspaceBrushes[role].gradient())
            continue;
        bytes.append(Core_ThemeKeys::WorkspaceRoles[role]);
        bytes.append(QJsonDocument(_jsonFromGradient(m_workspaceBrushes[role].gradient()))
                         .toJson(QJsonDocument::Compact));
    }
    for (int role = 0; role < PaletteRoleCount; ++role) {
        for (int group = 0; group < PaletteGroupCount; ++group) {
            const QBrush &gradient = m_paletteBrushes[role * PaletteGroupCount + group];
            if (!gradient.gradient())
                continue;
            bytes.append(Core_ThemeKeys::PaletteRoles[role]);
            bytes.append(Core_ThemeKeys::PaletteGroups[group]);
            bytes.append(QJsonDocument(_jsonFromGradient(gradient.gradient()))
                             .toJson(QJsonDocument::Compact));
        }
    }
    if (m_debug)
        qDebug() << " - gradients hashed";
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    const quint64 result = qFromBigEndian<quint64>(digest.constData())
        ^ qFromBigEndian<quint64>(digest.constData() + 8);
    if (m_debug)
        qDebug() << " - Hash result = " << QString::number(result, 16);
    return result;
}

void Core_Theme::applyTheme()
{
    m_hashValid = false;
    hash();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setPalette(m_palette);
    VelsparIconEngine::setTheme(*m_iconThemeInUse);
    m_applied = true;
}
