#include "IconTheme.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace {

// Default colours as 0xRRGGBB, by role, for the groups Normal, Disabled,
// Active and Selected; both states share them.
constexpr QRgb DefaultColors[IconTheme::RoleCount][IconTheme::GroupCount] = {
    { 0x888888, 0x888888, 0x888888, 0xffffff }, // IconBase
    { 0x000000, 0x666666, 0x000000, 0x000000 }, // IconForeground
    { 0x181818, 0x666666, 0x2c2c2c, 0x181818 }, // IconForegroundAlt
    { 0x8e1827, 0x7b5d60, 0x8f2735, 0xa31426 }, // IconForegroundContrast
    { 0xffffff, 0xffffff, 0xffffff, 0xffffff }, // IconUIBase
    { 0xa9acb0, 0xa9acb0, 0xa9acb0, 0xa9acb0 }, // IconUIFrame
    { 0x00e1ff, 0x00e1ff, 0x00e1ff, 0x00e1ff }, // IconHighlight
    { 0x00ff00, 0x66aa66, 0x00ff00, 0x00ff00 }, // IconInfo
    { 0x170000, 0x333388, 0x333388, 0x333388 }, // IconQuestion
    { 0xdb9b11, 0x8b8b61, 0xdb9b11, 0xdb9b11 }, // IconWarning
    { 0xff0000, 0xaa6666, 0xff0000, 0xff0000 }, // IconCritical
    { 0x00b61d, 0x34b24e, 0x00b61d, 0x00b61d }, // IconSuccess
};

// The keys as constants: themes built before main (the engine record's)
// build their maps before the QString tables below are initialised.
constexpr const char *RoleKeys[IconTheme::RoleCount] = {
    "IconBase",     "IconForeground", "IconForegroundAlt", "IconForegroundContrast",
    "IconUIBase",   "IconUIFrame",    "IconHighlight",     "IconInfo",
    "IconQuestion", "IconWarning",    "IconCritical",      "IconSuccess",
};
constexpr const char *GroupKeys[IconTheme::GroupCount]
    = { "Normal", "Disabled", "Active", "Selected" };
constexpr const char *StateKeys[IconTheme::StateCount] = { "On", "Off" };

bool iconThemeRoleInRange(int role) { return role >= 0 && role < IconTheme::RoleCount; }

int iconThemeGroupRead(int group) { return group >= 1 && group <= 3 ? group : 0; }

int iconThemeStateRead(int state) { return state == 0 ? 0 : 1; }

} // namespace

const QString IconTheme::IconThemeRoleKeys[RoleCount] = {
    QLatin1String(RoleKeys[0]), QLatin1String(RoleKeys[1]),  QLatin1String(RoleKeys[2]),
    QLatin1String(RoleKeys[3]), QLatin1String(RoleKeys[4]),  QLatin1String(RoleKeys[5]),
    QLatin1String(RoleKeys[6]), QLatin1String(RoleKeys[7]),  QLatin1String(RoleKeys[8]),
    QLatin1String(RoleKeys[9]), QLatin1String(RoleKeys[10]), QLatin1String(RoleKeys[11]),
};

const QString IconTheme::IconThemeGroupKeys[GroupCount] = {
    QLatin1String(GroupKeys[0]),
    QLatin1String(GroupKeys[1]),
    QLatin1String(GroupKeys[2]),
    QLatin1String(GroupKeys[3]),
};

const QString IconTheme::IconThemeStateKeys[StateCount] = {
    QLatin1String(StateKeys[0]),
    QLatin1String(StateKeys[1]),
};

IconTheme::IconTheme()
{
    for (int group = 0; group < GroupCount; ++group) {
        for (int state = 0; state < StateCount; ++state) {
            ColorSet &set = m_colors[_setIndex(group, state)];
            for (int role = 0; role < RoleCount; ++role)
                set[size_t(role)] = QColor(QRgb(DefaultColors[role][group]));
        }
    }
}

int IconTheme::_setIndex(int group, int state)
{
    // Normal, Active, Disabled, Selected; Off before On.
    static constexpr int GroupOrder[GroupCount] = { 0, 2, 1, 3 };
    return GroupOrder[group] * 2 + (state == On ? 1 : 0);
}

int IconTheme::_mapIndex(int group, int state) const { return group * 2 + (state == On ? 1 : 0); }

QColor IconTheme::color(IconThemeRole role, IconThemeGroup group, IconThemeState state) const
{
    const int r = qBound(0, int(role), RoleCount - 1);
    return m_colors[_setIndex(iconThemeGroupRead(group), iconThemeStateRead(state))][size_t(r)];
}

QColor IconTheme::color(const QString &roleKey, IconThemeGroup group, IconThemeState state)
{
    if (m_roleMaps[0].isEmpty())
        _updateMaps();
    const QMap<QString, QColor> &map
        = m_roleMaps[_mapIndex(iconThemeGroupRead(group), iconThemeStateRead(state))];
    const auto it = map.constFind(roleKey);
    return it == map.cend() ? QColor() : it.value();
}

bool IconTheme::color(const QString &name, IconThemeGroup group, QColor &out, IconThemeState state)
{
    if (m_roleMaps[0].isEmpty())
        _updateMaps();
    if (name.contains(QLatin1Char(':'))) {
        const auto it = m_fullKeyMap.constFind(name);
        if (it == m_fullKeyMap.cend())
            return false;
        out = it.value();
        return true;
    }
    const QColor found = color(name, group, state);
    if (!found.isValid())
        return false;
    out = found;
    return true;
}

const QMap<QString, QColor> &IconTheme::colorMap(IconThemeGroup group, IconThemeState state)
{
    if (m_roleMaps[0].isEmpty())
        _updateMaps();
    return m_roleMaps[_mapIndex(iconThemeGroupRead(group), iconThemeStateRead(state))];
}

void IconTheme::setColor(QColor colour, IconThemeRole role, IconThemeGroup group,
                         IconThemeState state)
{
    m_hashValid = false;
    if (group >= 0 && group < GroupCount && iconThemeRoleInRange(role)) {
        // Opaque RGB whatever the colour's own spec; invalid reads as black.
        const QColor opaque = colour.isValid()
            ? QColor(qRgb(colour.red(), colour.green(), colour.blue()))
            : QColor(qRgb(0, 0, 0));
        m_colors[_setIndex(group, iconThemeStateRead(state))][size_t(role)] = opaque;
    }
    _updateMaps();
}

void IconTheme::setColorGroup(IconThemeGroup group, IconThemeState state, QColor base,
                              QColor foreground, QColor foregroundAlt, QColor foregroundContrast,
                              QColor uiBase, QColor uiFrame, QColor highlight, QColor info,
                              QColor question, QColor warning, QColor critical, QColor success)
{
    const QColor colours[RoleCount]
        = { base, foreground, foregroundAlt, foregroundContrast, uiBase, uiFrame, highlight,
            info, question,   warning,       critical,           success };
    for (int role = 0; role < RoleCount; ++role)
        setColor(colours[role], IconThemeRole(role), group, state);
    m_hashValid = false;
    _updateMaps();
}

bool IconTheme::isDefault() const
{
    const ColorSet &set = m_colors[_setIndex(Normal, Off)];
    for (int role = 0; role < RoleCount; ++role) {
        if (set[size_t(role)] != QColor(QRgb(DefaultColors[role][Normal])))
            return false;
    }
    return true;
}

quint64 IconTheme::hash()
{
    if (!m_hashValid) {
        m_hash = _generateHash();
        m_hashValid = true;
    }
    return m_hash;
}

QString IconTheme::HexStringFromColor(const QColor &colour)
{
    return QStringLiteral("#%1").arg(colour.rgba() & 0xffffffu, 6, 16, QLatin1Char('0'));
}

QRgb IconTheme::AuthoringColor(int role)
{
    if (!iconThemeRoleInRange(role))
        return 0;
    // IconBase is authored without alpha; only red, green and blue compare.
    return role == IconBase ? DefaultColors[role][Normal]
                            : 0xff000000u | DefaultColors[role][Normal];
}

void IconTheme::_updateMaps()
{
    m_fullKeyMap.clear();
    for (QMap<QString, QColor> &map : m_roleMaps)
        map.clear();
    for (int role = 0; role < RoleCount; ++role) {
        const QString key = QLatin1String(RoleKeys[role]);
        for (int group = 0; group < GroupCount; ++group) {
            for (int state = 0; state < StateCount; ++state) {
                const QColor &c = m_colors[_setIndex(group, state)][size_t(role)];
                m_roleMaps[_mapIndex(group, state)].insert(key, c);
                m_fullKeyMap.insert(key + QLatin1Char(':') + QLatin1String(GroupKeys[group])
                                        + QLatin1Char(':') + QLatin1String(StateKeys[state]),
                                    c);
            }
        }
    }
}

quint64 IconTheme::_generateHash() const
{
    // All four bytes of every colour: a digest of blue alone would leave
    // icons drawn in a theme that differs only in red or green.
    QByteArray bytes;
    bytes.reserve(RoleCount * GroupCount * StateCount * 4);
    for (int role = 0; role < RoleCount; ++role) {
        for (int group = 0; group < GroupCount; ++group) {
            for (int state = 0; state < StateCount; ++state) {
                char argb[4];
                qToBigEndian<quint32>(m_colors[_setIndex(group, state)][size_t(role)].rgba(), argb);
                bytes.append(argb, 4);
            }
        }
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return qFromBigEndian<quint64>(digest.constData())
        ^ qFromBigEndian<quint64>(digest.constData() + 8);
}
