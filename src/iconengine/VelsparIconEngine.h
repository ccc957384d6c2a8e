#pragma once

#include "IconTheme.h"
#include "VelsparIcon.h"
#include "VelsparIconStore.h"

#include <QIconEngine>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <memory>

// The icon engine behind every themed icon: up to eight sources, one per
// mode and state, drawn in the colours of the theme in use with a one-entry
// memo for repeated requests.
//
// The settings and the theme are static, shared by all engines of one
// deliverable. The application and the plug-in library each compile this
// class; the application reaches the plug-in's engines only through the
// "VsIconEngine/" dynamic properties of the application object, which every
// engine compares before it renders (the theme by its hash).
class VelsparIconEngine : public QIconEngine {
public:
    enum ColorChannelEnum { Blue = 0, Green = 1, Red = 2, Alpha = 3 };

    VelsparIconEngine();
    VelsparIconEngine(const VelsparIconEngine &other);
    ~VelsparIconEngine() override;

    // The static side -----------------------------------------------------------

    // Takes a copy of the theme and publishes it.
    static void setTheme(const IconTheme &theme);
    // Uses the caller's theme, which must outlive every rendering, and
    // publishes a copy.
    static void setTheme(IconTheme &theme);
    // The caller's theme given to setTheme is going away: the engines keep
    // drawing from a copy of it.
    static void releaseTheme(const IconTheme *theme);
    static IconTheme *theme();
    static bool debugEnabled();
    static bool metricsEnabled();
    static bool ignoreTransparent();
    static int colorCompareTolerance(ColorChannelEnum channel);
    static void setDebugEnabled(bool enabled);
    static void setMetricsEnabled(bool enabled);
    static void setIgnoreTransparent(bool value);
    // Each bounded to 0..30.
    static void setColorCompareTolerance(int red, int green, int blue);
    static void setColorCompareTolerance(int tolerance);

    // Folders whose regular files a streamed icon may name (besides ":/"
    // resources and the "icons" folder beside the program); published so
    // the other deliverable follows.
    static void setIconFolders(const QStringList &folders);
    // Whether a streamed icon may be read from the path.
    static bool streamPathAllowed(const QString &path);
    // The theme an engine makes when nobody supplied one: the defaults on a
    // light default palette, a dark set built from its window colours else.
    static IconTheme generateBaseTheme();

    // The instance side -----------------------------------------------------------

    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;
    void setRecolorEnabled(bool enabled);
    bool recolorEnabled() const { return m_recolorEnabled; }

    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode,
                 QIcon::State state) override;
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    // The size a toolkit caller passes is in physical pixels before Qt 6.8
    // and logical from then on; the engine renders from the logical size.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    bool read(QDataStream &in) override;
    bool write(QDataStream &out) const override;

    // The stream's magic, the letters VSIE, and version.
    static constexpr qint32 StreamMagic = 0x56534945;
    static constexpr qint8 StreamVersion = 1;

private:
    using Source = std::shared_ptr<const VelsparIcon>;

    static int _slotIdx(QIcon::Mode mode, QIcon::State state);
    static int _groupForMode(QIcon::Mode mode);
    static int _stateForState(QIcon::State state);
    static Source _loadFile(const QString &path, VelsparIcon::Type type);
    static void _propertyInit(bool skip);
    static IconTheme _generateBaseTheme();
    static void _registerType();
    static void _publishTheme(const IconTheme &theme);

    Source _resolveIcon(QIcon::Mode mode, QIcon::State state) const;
    VelsparThemeContext _themeContext(QIcon::Mode mode, QIcon::State state) const;
    void _setSlot(int index, Source source);
    // Rendering from a logical size.
    QPixmap _scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, double scale);

    Source m_slots[8];
    int m_defaultSlot = -1;
    bool m_recolorEnabled = true;

    struct Memo {
        QPixmap pixmap;
        QSize size { -1, -1 };
        int mode = 0;
        int state = 1;
        double scale = -1.0;
        quint64 themeHash = 0;
        quint64 generation = 0;
    } m_memo;

    static IconTheme *_theme;
    static IconTheme _theme_placeholder;
    static quint64 _theme_hash_current;
    static bool _properties_loaded;
    static bool _debug_enabled;
    static bool _metrics_enabled;
    static bool _ignore_transparent;
    static int _color_compare_tolerance[3];
    static bool _version_emitted;
    static QStringList _icon_folders;
};
