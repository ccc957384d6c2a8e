#pragma once

#include <QColor>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <array>

// The colours themed icons are drawn in: twelve roles, each for the four
// icon modes (groups) and both states. Icons are authored in the Normal/Off
// colours of a default theme; recolouring swaps those for the theme's.
//
// Both the application and the icon-engine plug-in compile this class, and a
// value crosses between them inside a QVariant on the application object, so
// its layout must stay one definition shared by both builds.
class IconTheme {
public:
    enum IconThemeRole {
        IconBase = 0,
        IconForeground,
        IconForegroundAlt,
        IconForegroundContrast,
        IconUIBase,
        IconUIFrame,
        IconHighlight,
        IconInfo,
        IconQuestion,
        IconWarning,
        IconCritical,
        IconSuccess,
    };
    // Numerically QIcon::Mode.
    enum IconThemeGroup { Normal = 0, Disabled = 1, Active = 2, Selected = 3 };
    // Numerically QIcon::State.
    enum IconThemeState { On = 0, Off = 1 };

    static constexpr int RoleCount = 12;
    static constexpr int GroupCount = 4;
    static constexpr int StateCount = 2;

    static const QString IconThemeRoleKeys[RoleCount];
    static const QString IconThemeGroupKeys[GroupCount];
    static const QString IconThemeStateKeys[StateCount];

    IconTheme();

    // A group other than 1 to 3 reads Normal; a state other than 0 reads Off.
    QColor color(IconThemeRole role, IconThemeGroup group, IconThemeState state) const;
    // By role key ("IconWarning"); an invalid colour for any other text.
    QColor color(const QString &roleKey, IconThemeGroup group, IconThemeState state);
    // A name with ":" is a full key ("IconWarning:Disabled:On") and ignores
    // group and state; otherwise a role key. out is written only on a hit.
    bool color(const QString &name, IconThemeGroup group, QColor &out, IconThemeState state);
    const QMap<QString, QColor> &colorMap(IconThemeGroup group, IconThemeState state);

    // Stores the colour made opaque (an invalid colour as black). A group or
    // role out of range stores nothing; the hash is dropped either way.
    void setColor(QColor colour, IconThemeRole role, IconThemeGroup group, IconThemeState state);
    void setColorGroup(IconThemeGroup group, IconThemeState state, QColor base, QColor foreground,
                       QColor foregroundAlt, QColor foregroundContrast, QColor uiBase,
                       QColor uiFrame, QColor highlight, QColor info, QColor question,
                       QColor warning, QColor critical, QColor success);

    // Whether the Normal/Off colours are the authoring defaults.
    bool isDefault() const;
    // A digest of all 96 colours, cached until the next change.
    quint64 hash();

    // "#rrggbb", alpha dropped.
    static QString HexStringFromColor(const QColor &colour);
    // The Normal/Off default of a role as 0xAARRGGBB: the authoring palette.
    static QRgb AuthoringColor(int role);

private:
    using ColorSet = std::array<QColor, RoleCount>;
    // The set index of a group and state, in the declaration order below.
    static int _setIndex(int group, int state);
    int _mapIndex(int group, int state) const;
    void _updateMaps();
    quint64 _generateHash() const;

    QMap<QString, QColor> m_fullKeyMap;
    // Normal/Off, Normal/On, Disabled/Off, Disabled/On, Active/Off,
    // Active/On, Selected/Off, Selected/On.
    QMap<QString, QColor> m_roleMaps[8];
    quint64 m_hash = 0;
    bool m_hashValid = false;
    // Normal/Off, Normal/On, Active/Off, Active/On, Disabled/Off,
    // Disabled/On, Selected/Off, Selected/On.
    ColorSet m_colors[8];
};

Q_DECLARE_METATYPE(IconTheme)
