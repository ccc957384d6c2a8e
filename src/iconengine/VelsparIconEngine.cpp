#include "VelsparIconEngine.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPaintDevice>
#include <QPalette>
#include <QPointer>

namespace {

const char PropertyTheme[] = "VsIconEngine/IconTheme";
const char PropertyThemeHash[] = "VsIconEngine/IconThemeHash";
const char PropertyDebug[] = "VsIconEngine/DebugEnabled";
const char PropertyMetrics[] = "VsIconEngine/MetricsEnabled";
const char PropertyIgnoreTransparent[] = "VsIconEngine/IgnoreTransparent";
const char PropertyToleranceRed[] = "VsIconEngine/ColorMatchToleranceRed";
const char PropertyToleranceGreen[] = "VsIconEngine/ColorMatchToleranceGreen";
const char PropertyToleranceBlue[] = "VsIconEngine/ColorMatchToleranceBlue";
const char PropertyIconFolders[] = "VsIconEngine/IconFolders";

const char EngineKey[] = "VelsparIconEngine";
const char EngineVersion[] = "0.7.1.0";

constexpr int ToleranceDefault = 3;
constexpr int ToleranceMaximum = 30;

// Rendering time, for the metrics line.
qint64 s_pixmapNanoseconds = 0;
qint64 s_pixmapCount = 0;

bool s_typeRegistered = false;

// Reading a property by name costs more than a whole memo hit, so the
// properties are compared again only once one of them changed: the watcher
// sees every dynamic-property change of the application object. Until it
// is installed on the current application object everything is "changed".
class PropertyWatcher : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange
            && watched == QCoreApplication::instance())
            s_changed = true;
        return false;
    }
    static bool s_changed;
};
bool PropertyWatcher::s_changed = true;
QPointer<QCoreApplication> s_watchedApplication;

// Whether the properties may have changed since the last call; installs the
// watcher on a new application object.
bool propertiesMayHaveChanged(QCoreApplication *application)
{
    if (s_watchedApplication != application) {
        auto *watcher = new PropertyWatcher;
        watcher->setParent(application);
        application->installEventFilter(watcher);
        s_watchedApplication = application;
        PropertyWatcher::s_changed = true;
    }
    const bool changed = PropertyWatcher::s_changed;
    PropertyWatcher::s_changed = false;
    return changed;
}

QVariant engineProperty(const char *name)
{
    QCoreApplication *application = QCoreApplication::instance();
    return application ? application->property(name) : QVariant();
}

void engineSetProperty(const char *name, const QVariant &value)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->setProperty(name, value);
}

int engineTolerance(const char *name)
{
    const QVariant value = engineProperty(name);
    bool ok = false;
    const int tolerance = value.isValid() ? value.toInt(&ok) : 0;
    return ok ? tolerance : ToleranceDefault;
}

// Whether path lies inside folder, both canonical.
bool enginePathInside(const QString &canonicalPath, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    return canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

IconTheme *VelsparIconEngine::_theme = nullptr;
IconTheme VelsparIconEngine::_theme_placeholder;
quint64 VelsparIconEngine::_theme_hash_current = 0;
bool VelsparIconEngine::_properties_loaded = false;
bool VelsparIconEngine::_debug_enabled = false;
bool VelsparIconEngine::_metrics_enabled = false;
bool VelsparIconEngine::_ignore_transparent = true;
int VelsparIconEngine::_color_compare_tolerance[3]
    = { ToleranceDefault, ToleranceDefault, ToleranceDefault };
bool VelsparIconEngine::_version_emitted = false;
QStringList VelsparIconEngine::_icon_folders;

// Static side ----------------------------------------------------------------------

void VelsparIconEngine::_registerType()
{
    if (s_typeRegistered)
        return;
    // Both deliverables register the one name, so a variant made by one
    // reads as the same type in the other.
    qRegisterMetaType<IconTheme>("IconTheme");
    QMetaType::registerNormalizedTypedef("VsIconTheme", QMetaType::fromType<IconTheme>());
    s_typeRegistered = true;
}

void VelsparIconEngine::_publishTheme(const IconTheme &theme)
{
    if (!QCoreApplication::instance())
        return;
    engineSetProperty(PropertyTheme, QVariant::fromValue(theme));
    engineSetProperty(PropertyThemeHash, QVariant::fromValue(_theme_hash_current));
}

void VelsparIconEngine::setTheme(const IconTheme &theme)
{
    _registerType();
    _theme_placeholder = theme;
    _theme = &_theme_placeholder;
    const quint64 hash = _theme->hash();
    if (hash != _theme_hash_current)
        VelsparIconStore::clearThemed();
    _theme_hash_current = hash;
    _publishTheme(theme);
}

void VelsparIconEngine::setTheme(IconTheme &theme)
{
    _registerType();
    _theme = &theme;
    const quint64 hash = _theme->hash();
    if (hash != _theme_hash_current)
        VelsparIconStore::clearThemed();
    _theme_hash_current = hash;
    _publishTheme(theme);
}

void VelsparIconEngine::releaseTheme(const IconTheme *theme)
{
    if (!theme || _theme != theme || theme == &_theme_placeholder)
        return;
    // Past the application's end (the engine record's themes go at exit)
    // nothing draws any more, and the placeholder may be gone already.
    if (!QCoreApplication::instance()) {
        _theme = nullptr;
        return;
    }
    _theme_placeholder = *theme;
    _theme = &_theme_placeholder;
}

IconTheme *VelsparIconEngine::theme()
{
    _propertyInit(false);
    return _theme;
}

bool VelsparIconEngine::debugEnabled()
{
    _propertyInit(false);
    return _debug_enabled;
}

bool VelsparIconEngine::metricsEnabled()
{
    _propertyInit(false);
    return _metrics_enabled;
}

bool VelsparIconEngine::ignoreTransparent()
{
    _propertyInit(false);
    return _ignore_transparent;
}

int VelsparIconEngine::colorCompareTolerance(ColorChannelEnum channel)
{
    if (channel < Blue || channel > Red)
        return 0;
    _propertyInit(false);
    return _color_compare_tolerance[channel];
}

void VelsparIconEngine::setDebugEnabled(bool enabled)
{
    _debug_enabled = enabled;
    engineSetProperty(PropertyDebug, enabled);
}

void VelsparIconEngine::setMetricsEnabled(bool enabled)
{
    _metrics_enabled = enabled;
    engineSetProperty(PropertyMetrics, enabled);
}

void VelsparIconEngine::setIgnoreTransparent(bool value)
{
    if (value != _ignore_transparent) {
        _ignore_transparent = value;
        VelsparIconStore::clearThemed();
    }
    engineSetProperty(PropertyIgnoreTransparent, _ignore_transparent);
}

void VelsparIconEngine::setColorCompareTolerance(int red, int green, int blue)
{
    red = qBound(0, red, ToleranceMaximum);
    green = qBound(0, green, ToleranceMaximum);
    blue = qBound(0, blue, ToleranceMaximum);
    if (red != _color_compare_tolerance[Red] || green != _color_compare_tolerance[Green]
        || blue != _color_compare_tolerance[Blue]) {
        _color_compare_tolerance[Red] = red;
        _color_compare_tolerance[Green] = green;
        _color_compare_tolerance[Blue] = blue;
        VelsparIconStore::clearThemed();
    }
    engineSetProperty(PropertyToleranceRed, _color_compare_tolerance[Red]);
    engineSetProperty(PropertyToleranceGreen, _color_compare_tolerance[Green]);
    engineSetProperty(PropertyToleranceBlue, _color_compare_tolerance[Blue]);
}

void VelsparIconEngine::setColorCompareTolerance(int tolerance)
{
    setColorCompareTolerance(tolerance, tolerance, tolerance);
}

void VelsparIconEngine::setIconFolders(const QStringList &folders)
{
    _icon_folders = folders;
    engineSetProperty(PropertyIconFolders, folders);
}

bool VelsparIconEngine::streamPathAllowed(const QString &path)
{
    if (path.startsWith(QLatin1String(":/")))
        return true;
    // Only regular files: a stream must never make the engine open a FIFO,
    // a device or a folder, nor any file outside the icon folders.
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile())
        return false;
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return false;
    QStringList folders = _icon_folders;
    const QVariant published = engineProperty(PropertyIconFolders);
    if (published.isValid())
        folders = published.toStringList();
    if (QCoreApplication::instance())
        folders.append(QCoreApplication::applicationDirPath() + QStringLiteral("/icons"));
    for (const QString &folder : std::as_const(folders)) {
        if (!folder.isEmpty() && enginePathInside(canonical, folder))
            return true;
    }
    return false;
}

void VelsparIconEngine::_propertyInit(bool skip)
{
    _registerType();
    if (skip)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    if (!propertiesMayHaveChanged(application) && _properties_loaded)
        return;
    const QVariant published = engineProperty(PropertyThemeHash);
    if (published.isValid()) {
        const quint64 hash = published.toULongLong();
        if (hash != _theme_hash_current) {
            if (_debug_enabled)
                qDebug() << "\tplugin icon engine - Icon Theme Hash Changed: From - "
                         << _theme_hash_current << "\tTo - " << hash;
            _properties_loaded = false;
        }
    }
    if (_properties_loaded)
        return;

    const QVariant debug = engineProperty(PropertyDebug);
    if (debug.isValid())
        _debug_enabled = debug.toBool();
    const QVariant metrics = engineProperty(PropertyMetrics);
    if (metrics.isValid())
        _metrics_enabled = metrics.toBool();
    const QVariant transparent = engineProperty(PropertyIgnoreTransparent);
    if (transparent.isValid() && transparent.toBool() != _ignore_transparent) {
        _ignore_transparent = transparent.toBool();
        VelsparIconStore::clearThemed();
    }
    setColorCompareTolerance(engineTolerance(PropertyToleranceRed),
                             engineTolerance(PropertyToleranceGreen),
                             engineTolerance(PropertyToleranceBlue));

    // A theme this deliverable already uses (the application's own, held by
    // reference) is not swapped for the published copy of itself.
    const QVariant theme = engineProperty(PropertyTheme);
    const QMetaType type = QMetaType::fromType<IconTheme>();
    const bool themeKnown
        = _theme && published.isValid() && published.toULongLong() == _theme_hash_current;
    if (theme.isValid() && !themeKnown) {
        if (theme.metaType() == type) {
            setTheme(theme.value<IconTheme>());
        } else if (QMetaType::canConvert(theme.metaType(), type)) {
            IconTheme converted;
            if (QMetaType::convert(theme.metaType(), theme.constData(), type, &converted))
                setTheme(converted);
        }
    }
    _properties_loaded = true;
}

IconTheme VelsparIconEngine::_generateBaseTheme()
{
    IconTheme theme;
    const QColor window = QPalette().color(QPalette::Active, QPalette::Window);
    const float lightness = window.redF() * 0.3f + window.greenF() * 0.6f + window.blueF() * 0.1f;
    if (lightness > 0.51f)
        return theme;

    if (_debug_enabled)
        qDebug() << "\t plugin icon engine - Detected Dark Mode while generating base theme";
    const QColor windowText = QPalette().color(QPalette::Active, QPalette::WindowText);
    theme.setColorGroup(
        IconTheme::Normal, IconTheme::Off, QColor(0, 0, 0, 0), QColor(0xfa, 0xfa, 0xfa),
        QColor(0x7f, 0x7f, 0x7f), QColor(0xff, 0x00, 0xff), window, windowText,
        QColor(0x14, 0xb8, 0xa6), QColor(0x3b, 0x82, 0xf6), QColor(0x0e, 0xa5, 0xe9),
        QColor(0xf5, 0x9e, 0x0b), QColor(0xef, 0x44, 0x44), QColor(0x22, 0xc5, 0x5e));
    for (int r = 0; r < IconTheme::RoleCount; ++r) {
        const auto role = IconTheme::IconThemeRole(r);
        const QColor base = theme.color(role, IconTheme::Normal, IconTheme::Off);
        const int hue = base.hslHue();
        const QColor muted = QColor::fromHsl(hue, 30, 100, 255);
        theme.setColor(muted, role, IconTheme::Normal, IconTheme::On);
        theme.setColor(muted, role, IconTheme::Disabled, IconTheme::Off);
        theme.setColor(muted, role, IconTheme::Disabled, IconTheme::On);
        const QColor selected = QColor::fromHsl(hue, 220, base.lightness(), 255);
        theme.setColor(selected, role, IconTheme::Selected, IconTheme::Off);
        theme.setColor(selected, role, IconTheme::Selected, IconTheme::On);
        const QColor active = QColor::fromHsl(hue, base.hslSaturation(), base.lightness(), 255);
        theme.setColor(active, role, IconTheme::Active, IconTheme::Off);
        theme.setColor(active, role, IconTheme::Active, IconTheme::On);
    }
    return theme;
}

IconTheme VelsparIconEngine::generateBaseTheme() { return _generateBaseTheme(); }

// Instance side ------------------------------------------------------------------

VelsparIconEngine::VelsparIconEngine()
{
    _propertyInit(false);
    if (!_version_emitted) {
        qDebug() << "--------------- Icon Engine Plugin Version: " << EngineVersion;
        _version_emitted = true;
    }
    if (_debug_enabled)
        qDebug() << "plugin Icon Engine Init";
    if (!_theme) {
        if (_debug_enabled)
            qDebug() << "plugin Icon Engine - Generating Base Theme";
        _theme_placeholder = _generateBaseTheme();
        _theme = &_theme_placeholder;
        _theme_hash_current = _theme->hash();
    }
}

VelsparIconEngine::VelsparIconEngine(const VelsparIconEngine &other)
    : QIconEngine(other)
    , m_defaultSlot(other.m_defaultSlot)
    , m_recolorEnabled(other.m_recolorEnabled)
    , m_memo(other.m_memo)
{
    for (int i = 0; i < 8; ++i)
        m_slots[i] = other.m_slots[i];
}

VelsparIconEngine::~VelsparIconEngine() = default;

QIconEngine *VelsparIconEngine::clone() const
{
    if (_debug_enabled)
        qDebug() << "cloning plugin icon engine";
    return new VelsparIconEngine(*this);
}

QString VelsparIconEngine::key() const { return QLatin1String(EngineKey); }

bool VelsparIconEngine::isNull() { return m_defaultSlot == -1; }

void VelsparIconEngine::setRecolorEnabled(bool enabled)
{
    if (enabled == m_recolorEnabled)
        return;
    m_recolorEnabled = enabled;
    m_memo.scale = -1.0;
}

int VelsparIconEngine::_slotIdx(QIcon::Mode mode, QIcon::State state)
{
    return state == QIcon::Off ? int(mode) + 4 : int(mode);
}

int VelsparIconEngine::_groupForMode(QIcon::Mode mode)
{
    return mode >= 1 && mode <= 3 ? int(mode) : int(IconTheme::Normal);
}

int VelsparIconEngine::_stateForState(QIcon::State state)
{
    return state == QIcon::On ? int(IconTheme::On) : int(IconTheme::Off);
}

VelsparIconEngine::Source VelsparIconEngine::_loadFile(const QString &path, VelsparIcon::Type type)
{
    std::shared_ptr<VelsparIcon> source;
    if (type == VelsparIcon::Vector)
        source = std::make_shared<VelsparVectorIcon>();
    else
        source = std::make_shared<VelsparRasterIcon>();
    if (!source->loadFile(path))
        return Source();
    return source;
}

void VelsparIconEngine::_setSlot(int index, Source source)
{
    if (index < 0 || index > 7 || !source)
        return;
    m_slots[index] = std::move(source);
    if (m_defaultSlot < 0 || index < m_defaultSlot) {
        if (_debug_enabled)
            qDebug() << "\tplugin icon engine - Making icon default for this engine";
        m_defaultSlot = index;
    }
    m_memo.scale = -1.0;
}

VelsparIconEngine::Source VelsparIconEngine::_resolveIcon(QIcon::Mode mode,
                                                          QIcon::State state) const
{
    const int slot = _slotIdx(mode, state);
    if (slot >= 0 && slot < 8 && m_slots[slot])
        return m_slots[slot];
    const int normal = _slotIdx(QIcon::Normal, state);
    if (m_slots[normal])
        return m_slots[normal];
    if (m_defaultSlot >= 0)
        return m_slots[m_defaultSlot];
    return Source();
}

VelsparThemeContext VelsparIconEngine::_themeContext(QIcon::Mode mode, QIcon::State state) const
{
    _propertyInit(false);
    VelsparThemeContext context;
    context.theme = _theme;
    context.themeHash = _theme ? _theme->hash() : 0;
    context.group = _groupForMode(mode);
    context.state = _stateForState(state);
    context.ignoreTransparent = _ignore_transparent;
    context.toleranceRed = _color_compare_tolerance[Red];
    context.toleranceGreen = _color_compare_tolerance[Green];
    context.toleranceBlue = _color_compare_tolerance[Blue];
    context.generation = VelsparIconStore::generation();
    // A default theme leaves Normal icons exactly as authored.
    context.recolor = _theme && m_recolorEnabled
        && !(context.group == IconTheme::Normal && _theme->isDefault());
    return context;
}

void VelsparIconEngine::addFile(const QString &fileName, const QSize &, QIcon::Mode mode,
                                QIcon::State state)
{
    if (_debug_enabled)
        qDebug() << "\tplugin icon engine - add file - " << fileName << "\tMode: " << mode
                 << "\tState: " << state;
    if (fileName.isEmpty()) {
        if (_debug_enabled)
            qDebug() << "plugin icon engine - add file - no filename";
        return;
    }
    const bool vector
        = QFileInfo(fileName).suffix().compare(QLatin1String("vsv"), Qt::CaseInsensitive) == 0;
    Source source = _loadFile(fileName, vector ? VelsparIcon::Vector : VelsparIcon::Raster);
    if (!source) {
        if (_debug_enabled)
            qDebug() << "plugin icon engine - add file - failed to load" << fileName;
        return;
    }
    _setSlot(_slotIdx(mode, state), std::move(source));
    if (_debug_enabled)
        qDebug() << "plugin icon engine - add file finished";
}

void VelsparIconEngine::addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state)
{
    if (_debug_enabled)
        qDebug() << "\tplugin icon engine - Add Pixmap:\tSize: " << pixmap.size()
                 << "\tMode: " << mode << "\tState: " << state;
    auto source = std::make_shared<VelsparRasterIcon>();
    if (!source->setPixmap(pixmap)) {
        if (_debug_enabled)
            qDebug() << "plugin icon engine - add pixmap - no data";
        return;
    }
    _setSlot(_slotIdx(mode, state), std::move(source));
}

QSize VelsparIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (_debug_enabled)
        qDebug() << "\tplugin icon engine - Actual size requested";
    const Source source = _resolveIcon(mode, state);
    if (!source)
        return size;
    const QSize natural = source->sourceSize();
    if (natural.width() <= 0 || natural.height() <= 0)
        return size;
    if (size.width() <= 0 || size.height() <= 0)
        return natural;
    // Vector icons grow with the request; raster icons only shrink.
    if (source->type() == VelsparIcon::Vector || size.width() < natural.width()
        || size.height() < natural.height())
        return natural.scaled(size, Qt::KeepAspectRatio);
    return natural;
}

QPixmap VelsparIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (_debug_enabled)
        qDebug() << "plugin icon engine - get pixmap - Size:\t" << size << "  Mode:\t" << mode
                 << "  State:\t" << state;
    return _scaledPixmap(size, mode, state, 1.0);
}

QPixmap VelsparIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                        qreal scale)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // QIcon::pixmap multiplied the size by the ratio already.
    const QSize logical = scale > 0.0 ? size / scale : size;
    return _scaledPixmap(logical, mode, state, scale);
#else
    return _scaledPixmap(size, mode, state, scale);
#endif
}

QPixmap VelsparIconEngine::_scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                         double scale)
{
    // The memo needs only the theme hash and the generation; the rest of the
    // context is built when something is drawn.
    _propertyInit(false);
    const quint64 themeHash = _theme ? _theme->hash() : 0;
    const quint64 generation = VelsparIconStore::generation();
    QElapsedTimer timer;
    if (_metrics_enabled)
        timer.start();

    if (scale == m_memo.scale && size == m_memo.size && int(mode) == m_memo.mode
        && int(state) == m_memo.state && themeHash == m_memo.themeHash
        && generation == m_memo.generation) {
        if (_debug_enabled)
            qDebug() << "plugin Icon Engine - Returning Cached Icon";
        return m_memo.pixmap;
    }

    const Source source = _resolveIcon(mode, state);
    if (!source) {
        if (_debug_enabled)
            qDebug() << "\tplugin icon engine - Scaled Pixmap FAIL - no data";
        QPixmap failed(size.width() <= 0 || size.height() <= 0 ? QSize(16, 16) : size);
        failed.fill(Qt::red);
        return failed;
    }

    const VelsparThemeContext context = _themeContext(mode, state);
    const QPixmap pixmap = source->getPixmap(size, scale, context);
    m_memo.pixmap = pixmap;
    m_memo.size = size;
    m_memo.mode = int(mode);
    m_memo.state = int(state);
    m_memo.scale = scale;
    m_memo.themeHash = context.themeHash;
    m_memo.generation = context.generation;

    if (_metrics_enabled) {
        s_pixmapNanoseconds += timer.nsecsElapsed();
        ++s_pixmapCount;
        if (s_pixmapCount % 8 == 0)
            qDebug() << "Avg pixmap:" << s_pixmapNanoseconds / (s_pixmapCount * 1000) << "uSec x"
                     << s_pixmapCount << "icons";
    }
    if (_debug_enabled)
        qDebug() << "plugin icon engine - return scaled pixmap - Size:\t" << size << "  Mode:\t"
                 << mode << "  State:\t" << state << "  Scale:\t" << scale;
    return pixmap;
}

void VelsparIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                              QIcon::State state)
{
    if (_debug_enabled)
        qDebug() << "plugin icon engine - Paint Attempt:";
    if (!painter) {
        if (_debug_enabled)
            qDebug() << "plugin icon engine - Painter is nullptr";
        return;
    }
    const QPaintDevice *device = painter->device();
    const double ratio = device ? device->devicePixelRatio() : 1.0;
    if (_debug_enabled)
        qDebug() << "plugin icon engine - Scale for paint:\t" << ratio;
    QPixmap pixmap = _scaledPixmap(rect.size(), mode, state, ratio);
    pixmap.setDevicePixelRatio(ratio);
    painter->drawPixmap(QRectF(rect), pixmap, QRectF(pixmap.rect()));
}

bool VelsparIconEngine::write(QDataStream &out) const
{
    if (_debug_enabled)
        qDebug() << "plugin icon engine writing to stream";
    qint32 count = 0;
    for (const Source &slot : m_slots)
        count += slot ? 1 : 0;
    if (count == 0)
        return false;
    out << StreamMagic << StreamVersion << qint8(m_recolorEnabled ? 1 : 0) << count;
    for (qint32 slot = 0; slot < 8; ++slot) {
        const Source &source = m_slots[slot];
        if (!source)
            continue;
        out << slot << qint32(source->type());
        const QString path = source->sourcePath();
        if (!path.isEmpty())
            out << qint32(1) << path;
        else
            out << qint32(0) << source->encodedData();
    }
    return out.status() == QDataStream::Ok;
}

bool VelsparIconEngine::read(QDataStream &in)
{
    if (_debug_enabled)
        qDebug() << "plugin icon engine reading from stream";
    qint32 magic = 0;
    qint8 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != StreamMagic || version != StreamVersion)
        return false;
    bool recolor = true;
    qint32 count = 0;
    in >> recolor >> count;
    if (in.status() != QDataStream::Ok || count < 1 || count > 8)
        return false;
    if (recolor != m_recolorEnabled) {
        m_recolorEnabled = recolor;
        m_memo.scale = -1.0;
    }
    for (qint32 i = 0; i < count; ++i) {
        qint32 slot = -1;
        qint32 type = -1;
        qint32 byPath = -1;
        in >> slot >> type >> byPath;
        if (in.status() != QDataStream::Ok || slot < 0 || slot > 7 || type < 0 || type > 1
            || byPath < 0 || byPath > 1)
            return false;
        Source source;
        if (byPath == 1) {
            QString path;
            in >> path;
            if (in.status() != QDataStream::Ok || path.isEmpty() || !streamPathAllowed(path))
                return false;
            source = _loadFile(path, VelsparIcon::Type(type));
            if (!source)
                return false;
        } else {
            QByteArray data;
            in >> data;
            if (in.status() != QDataStream::Ok)
                return false;
            std::shared_ptr<VelsparIcon> decoded;
            if (type == VelsparIcon::Vector)
                decoded = std::make_shared<VelsparVectorIcon>();
            else
                decoded = std::make_shared<VelsparRasterIcon>();
            if (!decoded->setEncodedData(data))
                return false;
            source = std::move(decoded);
        }
        _setSlot(slot, std::move(source));
    }
    return in.status() == QDataStream::Ok;
}
