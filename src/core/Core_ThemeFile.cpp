// Core_Theme: reading and writing theme files.
#include "Core_Theme.h"

#include "Core_ThemeKeys.h"
#include "SafeFileWriter.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGradient>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

const char *const JsonErrorNames[] = {
    "",
    "\t\t\t - Unterminated Object",
    "\t\t\t - Missing Name Separator",
    "\t\t\t - Unterminated Array",
    "\t\t\t - Missing Value Separator",
    "\t\t\t - Illegal Value",
    "\t\t\t - Termination By Number",
    "\t\t\t - Illegal Number",
    "\t\t\t - Illegal Escape Sequence",
    "\t\t\t - Illegal UTF8 String",
    "\t\t\t - Unterminated String",
    "\t\t\t - Missing Object",
    "\t\t\t - Deep Nesting",
    "\t\t\t - Document Too Large",
    "\t\t\t - Garbage At End",
};

QString themeKey(const char *key) { return QString::fromLatin1(key); }

// A JSON number as a finite double; anything else reads as 0.
double themeNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    return std::isfinite(number) ? number : 0.0;
}

// Truncated towards zero and kept within int.
int themeInteger(const QJsonValue &value)
{
    const double number = themeNumber(value);
    if (number >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (number <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(number);
}

QPointF themePoint(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2)
        return QPointF(0.0, 0.0);
    return QPointF(themeNumber(array.at(0)), themeNumber(array.at(1)));
}

QJsonArray themeJsonPoint(const QPointF &point) { return QJsonArray { point.x(), point.y() }; }

} // namespace

bool Core_Theme::loadTheme(const QString &path)
{
    m_loaded = false;
    if (path.isEmpty())
        return false;
    SafeFileWriter::RecoverInterrupted(path);
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const bool ok = _deserializeTheme(bytes);
    if (ok) {
        m_default = false;
        m_loaded = true;
        m_filePath = path;
        _updateMaps();
    }
    return ok;
}

bool Core_Theme::loadTheme(ColorScheme scheme)
{
    return loadTheme(QString::fromLatin1(scheme == Light ? PathCleanLight : PathCleanDark));
}

bool Core_Theme::saveTheme(const QString &path)
{
    if (path.isEmpty())
        return false;
    QByteArray bytes;
    _serializeTheme(bytes);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    return SafeFileWriter::Write(path, bytes);
}

// Colours ------------------------------------------------------------------------

QColor Core_Theme::_colorFromHexString(const QString &text)
{
    if (text.isEmpty())
        return QColor();
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    const auto lengthOk = [](qsizetype n) { return n == 3 || n == 6 || n == 8; };
    if (lengthOk(digits.size())) {
        digits.replace(QLatin1Char(' '), QLatin1Char('0'));
    } else {
        digits.remove(QLatin1Char(' '));
        if (!lengthOk(digits.size()))
            return QColor();
    }
    if (digits.size() == 3) {
        QString doubled;
        for (const QChar c : std::as_const(digits))
            doubled.append(c).append(c);
        digits = doubled;
    }
    static const QLatin1String validCharacters("01234567890ABCDEFabcdef");
    for (const QChar c : std::as_const(digits)) {
        if (!validCharacters.contains(c))
            return QColor();
    }
    const auto pair = [&digits](int index) { return digits.mid(index * 2, 2).toInt(nullptr, 16); };
    if (digits.size() == 8)
        return QColor(pair(1), pair(2), pair(3), pair(0));
    return QColor(pair(0), pair(1), pair(2));
}

QString Core_Theme::_hexStringFromColor(const QColor &colour, bool withAlpha)
{
    const QRgb argb = colour.rgba();
    if (withAlpha)
        return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
    return QStringLiteral("#%1").arg(argb & 0xffffffu, 6, 16, QLatin1Char('0'));
}

// Gradients ------------------------------------------------------------------------

bool Core_Theme::_brushFromJson(const QJsonObject &object, QBrush &brush) const
{
    const QJsonArray stopsJson = object.value(QLatin1String("Stops")).toArray();
    if (stopsJson.isEmpty())
        return false;
    QGradientStops stops;
    for (const QJsonValue &stopValue : stopsJson) {
        const QJsonArray stop = stopValue.toArray();
        if (!stopValue.isArray() || stop.size() != 2 || !stop.at(0).isDouble())
            return false;
        const double position = stop.at(0).toDouble();
        if (!(position >= 0.0 && position <= 1.0))
            return false;
        const QColor colour = _colorFromHexString(stop.at(1).toString());
        if (!stop.at(1).isString() || !colour.isValid())
            return false;
        stops.append(QGradientStop(position, colour));
    }

    const QString type = object.value(QLatin1String("Type")).toString();
    std::unique_ptr<QGradient> gradient;
    if (type == QLatin1String("Linear")) {
        gradient = std::make_unique<QLinearGradient>(
            themePoint(object.value(QLatin1String("Start"))),
            themePoint(object.value(QLatin1String("FinalStop"))));
    } else if (type == QLatin1String("Radial")) {
        gradient = std::make_unique<QRadialGradient>(
            themePoint(object.value(QLatin1String("Center"))),
            themeNumber(object.value(QLatin1String("Radius"))),
            themePoint(object.value(QLatin1String("FocalPoint"))),
            themeNumber(object.value(QLatin1String("FocalRadius"))));
    } else if (type == QLatin1String("Conical")) {
        gradient
            = std::make_unique<QConicalGradient>(themePoint(object.value(QLatin1String("Center"))),
                                                 themeNumber(object.value(QLatin1String("Angle"))));
    } else {
        return false;
    }

    const QString spread = object.value(QLatin1String("Spread")).toString();
    gradient->setSpread(spread == QLatin1String(Core_ThemeKeys::Spreads[QGradient::ReflectSpread])
                            ? QGradient::ReflectSpread
                            : spread
                                == QLatin1String(Core_ThemeKeys::Spreads[QGradient::RepeatSpread])
                            ? QGradient::RepeatSpread
                            : QGradient::PadSpread);
    QGradient::CoordinateMode mode = QGradient::ObjectBoundingMode;
    const QString modeName = object.value(QLatin1String("CoordinateMode")).toString();
    for (int i = 0; i < 4; ++i) {
        if (modeName == QLatin1String(Core_ThemeKeys::CoordinateModes[i]))
            mode = QGradient::CoordinateMode(i);
    }
    gradient->setCoordinateMode(mode);
    gradient->setStops(stops);
    brush = QBrush(*gradient);
    return true;
}

QJsonObject Core_Theme::_jsonFromGradient(const QGradient *gradient)
{
    QJsonObject object;
    if (!gradient)
        return object;
    switch (gradient->type()) {
    case QGradient::LinearGradient: {
        const auto *linear = static_cast<const QLinearGradient *>(gradient);
        object.insert(QLatin1String("Type"), QLatin1String("Linear"));
        object.insert(QLatin1String("Start"), themeJsonPoint(linear->start()));
        object.insert(QLatin1String("FinalStop"), themeJsonPoint(linear->finalStop()));
        break;
    }
    case QGradient::RadialGradient: {
        const auto *radial = static_cast<const QRadialGradient *>(gradient);
        object.insert(QLatin1String("Type"), QLatin1String("Radial"));
        object.insert(QLatin1String("Center"), themeJsonPoint(radial->center()));
        object.insert(QLatin1String("Radius"), radial->centerRadius());
        object.insert(QLatin1String("FocalPoint"), themeJsonPoint(radial->focalPoint()));
        object.insert(QLatin1String("FocalRadius"), radial->focalRadius());
        break;
    }
    case QGradient::ConicalGradient: {
        const auto *conical = static_cast<const QConicalGradient *>(gradient);
        object.insert(QLatin1String("Type"), QLatin1String("Conical"));
        object.insert(QLatin1String("Center"), themeJsonPoint(conical->center()));
        object.insert(QLatin1String("Angle"), conical->angle());
        break;
    }
    default:
        return object;
    }
    const int spread = qBound(0, int(gradient->spread()), 2);
    object.insert(QLatin1String("Spread"), QLatin1String(Core_ThemeKeys::Spreads[spread]));
    const int mode = qBound(0, int(gradient->coordinateMode()), 3);
    object.insert(QLatin1String("CoordinateMode"),
                  QLatin1String(Core_ThemeKeys::CoordinateModes[mode]));
    QJsonArray stops;
    for (const QGradientStop &stop : gradient->stops())
        stops.append(QJsonArray { stop.first, _hexStringFromColor(stop.second, true) });
    object.insert(QLatin1String("Stops"), stops);
    return object;
}

// Reading ----------------------------------------------------------------------------

bool Core_Theme::_deserializeTheme(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        if (m_debug) {
            qDebug() << "\tCore_Theme::_deserializeTheme.Json Parse Error";
            if (error.error >= 1 && error.error <= 14)
                qDebug() << JsonErrorNames[error.error];
        }
        return false;
    }
    const QJsonObject top = document.object();

    if (!top.contains(QLatin1String(Core_ThemeKeys::Version))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Version Number Incorrect";
        return false;
    }
    m_version = themeInteger(top.value(QLatin1String(Core_ThemeKeys::Version)));
    if (!top.contains(QLatin1String(Core_ThemeKeys::Name))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Missing Name";
        return false;
    }
    m_name = top.value(QLatin1String(Core_ThemeKeys::Name)).toString();
    if (m_debug)
        qDebug() << "\tCore_Theme::_deserializeTheme. Name = " << m_name;
    if (!top.contains(QLatin1String(Core_ThemeKeys::Description))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Missing description";
        return false;
    }
    m_description = top.value(QLatin1String(Core_ThemeKeys::Description)).toString();
    if (!top.contains(QLatin1String(Core_ThemeKeys::ReadOnly))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Read Only Flag Missing";
        return false;
    }
    m_readOnly = top.value(QLatin1String(Core_ThemeKeys::ReadOnly)).toBool();
    if (!top.contains(QLatin1String(Core_ThemeKeys::ColorScheme))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Color Scheme Flag Missing";
        return false;
    }
    // Exactly "light"; any other text, "Light" too, is dark.
    m_scheme
        = top.value(QLatin1String(Core_ThemeKeys::ColorScheme)).toString() == QLatin1String("light")
        ? Light
        : Dark;
    m_flatStyle = false;
    if (top.contains(QLatin1String(Core_ThemeKeys::FlatStyle)))
        m_flatStyle = top.value(QLatin1String(Core_ThemeKeys::FlatStyle)).toBool();

    // The colours reach the theme only when every part reads.
    if (!top.contains(QLatin1String(Core_ThemeKeys::Palette))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Palette Missing";
        return false;
    }
    QPalette palette;
    QBrush paletteBrushes[PaletteRoleCount * PaletteGroupCount];
    QJsonObject paletteObject = top.value(QLatin1String(Core_ThemeKeys::Palette)).toObject();
    if (!_deserializePalette(&palette, paletteBrushes, paletteObject)) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Palette Deserialization Error";
        return false;
    }

    if (!top.contains(QLatin1String(Core_ThemeKeys::IconTheme))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Icon Theme Missing";
        return false;
    }
    IconTheme iconTheme;
    QJsonObject iconObject = top.value(QLatin1String(Core_ThemeKeys::IconTheme)).toObject();
    if (!_deserializeIconTheme(&iconTheme, iconObject)) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Icon Theme Deserialization Error";
        return false;
    }

    if (!top.contains(QLatin1String(Core_ThemeKeys::Workspace))) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Workspace Theme Missing";
        return false;
    }
    QColor workspace[ThemeRoleCount];
    QBrush workspaceBrushes[ThemeRoleCount];
    QColor layerColours[LayerCount];
    QColor layerTextColours[LayerCount];
    QJsonObject workspaceObject = top.value(QLatin1String(Core_ThemeKeys::Workspace)).toObject();
    if (!_deserializeWorkspace(workspace, workspaceBrushes, layerColours, layerTextColours,
                               workspaceObject)) {
        if (m_debug)
            qDebug() << "\tCore_Theme::_deserializeTheme.Workspace Deserialisation Error";
        return false;
    }

    m_hashValid = false;
    m_palette = palette;
    for (int i = 0; i < PaletteRoleCount * PaletteGroupCount; ++i)
        m_paletteBrushes[i] = paletteBrushes[i];
    if (m_debug)
        qDebug() << QDateTime::currentMSecsSinceEpoch()
                 << "\tCore_Theme::_deserializeTheme.Theme Setting IconTheme";
    m_iconTheme = iconTheme;
    m_iconThemeInUse = &m_iconTheme;
    _copyWorkspaceColors(workspace, workspaceBrushes, layerColours, layerTextColours);
    m_loaded = true;
    m_applied = false;
    if (m_debug)
        qDebug() << "Core_Theme::_deserializeTheme.Theme Deserialize success";
    return true;
}

bool Core_Theme::_deserializePalette(QPalette *palette, QBrush *brushes, QJsonObject &object)
{
    for (int role = 0; role < PaletteRoleCount; ++role) {
        const QString key = themeKey(Core_ThemeKeys::PaletteRoles[role]);
        if (!object.contains(key))
            return false;
        QJsonObject roleObject = object.value(key).toObject();
        if (!_setPaletteColorRole(palette, QPalette::ColorRole(role), roleObject))
            return false;
    }
    const QJsonObject brushesObject
        = object.value(QLatin1String(Core_ThemeKeys::Brushes)).toObject();
    for (int role = 0; role < PaletteRoleCount; ++role) {
        const QJsonObject roleObject
            = brushesObject.value(themeKey(Core_ThemeKeys::PaletteRoles[role])).toObject();
        for (int group = 0; group < PaletteGroupCount; ++group) {
            const QString groupKey = themeKey(Core_ThemeKeys::PaletteGroups[group]);
            if (!roleObject.contains(groupKey))
                continue;
            QBrush brush;
            if (_brushFromJson(roleObject.value(groupKey).toObject(), brush)) {
                brushes[role * PaletteGroupCount + group] = brush;
            } else if (m_debug) {
                qDebug() << "Invalid Palette Brush:\t" << Core_ThemeKeys::PaletteRoles[role]
                         << Core_ThemeKeys::PaletteGroups[group];
            }
        }
    }
    return true;
}

bool Core_Theme::_setPaletteColorRole(QPalette *palette, QPalette::ColorRole role,
                                      QJsonObject &object)
{
    for (int group = 0; group < PaletteGroupCount; ++group) {
        const QString groupKey = themeKey(Core_ThemeKeys::PaletteGroups[group]);
        if (!object.contains(groupKey))
            return false;
        palette->setBrush(QPalette::ColorGroup(group), role,
                          QBrush(_colorFromHexString(object.value(groupKey).toString())));
    }
    return true;
}

bool Core_Theme::_deserializeIconTheme(IconTheme *iconTheme, QJsonObject &object)
{
    for (int role = 0; role < IconTheme::RoleCount; ++role) {
        const QString key = themeKey(Core_ThemeKeys::IconRoles[role]);
        if (!object.contains(key)) {
            if (m_debug)
                qDebug() << "\t\t\t - Missing IconTheme role name - " << key;
            return false;
        }
        QJsonObject roleObject = object.value(key).toObject();
        if (!_setIconThemeColorRole(iconTheme, IconTheme::IconThemeRole(role), roleObject))
            return false;
    }
    return true;
}

bool Core_Theme::_setIconThemeColorRole(IconTheme *iconTheme, IconTheme::IconThemeRole role,
                                        QJsonObject &object)
{
    for (int group = 0; group < IconTheme::GroupCount; ++group) {
        const QString offKey = themeKey(Core_ThemeKeys::IconGroups[group]);
        const QString onKey = offKey + QStringLiteral("On");
        if (!object.contains(offKey) && !object.contains(onKey)) {
            if (m_debug)
                qDebug() << "\t\t\t\t - Failed to set Icon Group - " << offKey;
            continue;
        }
        const QString offText = object.value(offKey).toString();
        if (m_debug)
            qDebug() << "Created Col from - " << offText << "Off";
        iconTheme->setColor(_colorFromHexString(offText), role, IconTheme::IconThemeGroup(group),
                            IconTheme::Off);
        iconTheme->setColor(_colorFromHexString(object.value(onKey).toString()), role,
                            IconTheme::IconThemeGroup(group), IconTheme::On);
    }
    return true;
}

bool Core_Theme::_deserializeWorkspace(QColor *colours, QBrush *brushes, QColor *layerColours,
                                       QColor *layerTextColours, QJsonObject &object)
{
    for (int role = 0; role < ThemeRoleCount; ++role) {
        const QString key = themeKey(Core_ThemeKeys::WorkspaceRoles[role]);
        if (!object.contains(key)) {
            if (m_debug)
                qDebug() << "Workspace Role Not Found:\t" << key;
            return false;
        }
        colours[role] = _colorFromHexString(object.value(key).toString());
    }
    const QJsonObject brushesObject
        = object.value(QLatin1String(Core_ThemeKeys::Brushes)).toObject();
    for (int role = 0; role < ThemeRoleCount; ++role) {
        const QString key = themeKey(Core_ThemeKeys::WorkspaceRoles[role]);
        if (!brushesObject.contains(key))
            continue;
        QBrush brush;
        if (_brushFromJson(brushesObject.value(key).toObject(), brush))
            brushes[role] = brush;
        else if (m_debug)
            qDebug() << "Invalid Workspace Brush:\t" << key;
    }

    const QString layersKey = themeKey(Core_ThemeKeys::LayerColors);
    if (!object.contains(layersKey)) {
        if (m_debug)
            qDebug() << "Workspace Layers not found:";
        return false;
    }
    const QJsonArray layers = object.value(layersKey).toArray();
    if (layers.size() != LayerCount) {
        if (m_debug)
            qDebug() << "Workspace Layer count mismatch:\tExpected:  " << LayerCount
                     << "Found:  " << layers.size();
        return false;
    }
    const QString textKey = themeKey(Core_ThemeKeys::LayerTextColors);
    if (!object.contains(textKey)) {
        if (m_debug)
            qDebug() << "Workspace Layer Text not found:";
        return false;
    }
    const QJsonArray texts = object.value(textKey).toArray();
    if (texts.size() != LayerCount) {
        if (m_debug)
            qDebug() << "Workspace Layer Text count mismatch:\tExpected:  " << LayerCount
                     << "Found:  " << texts.size();
        return false;
    }
    for (int layer = 0; layer < LayerCount; ++layer) {
        layerColours[layer] = _colorFromHexString(layers.at(layer).toString());
        layerTextColours[layer] = _colorFromHexString(texts.at(layer).toString());
    }
    return true;
}

void Core_Theme::_copyWorkspaceColors(QColor *colours, QBrush *brushes, QColor *layerColours,
                                      QColor *layerTextColours)
{
    for (int role = 0; role < ThemeRoleCount; ++role) {
        m_workspace[role] = colours[role];
        m_workspaceBrushes[role] = brushes[role];
    }
    for (int layer = 0; layer < LayerCount; ++layer) {
        m_layerColors[layer] = layerColours[layer];
        m_layerTextColors[layer] = layerTextColours[layer];
    }
}

// Writing ----------------------------------------------------------------------------

bool Core_Theme::_serializeTheme(QByteArray &bytes)
{
    QJsonObject top;
    top.insert(QLatin1String(Core_ThemeKeys::Version), m_version);
    top.insert(QLatin1String(Core_ThemeKeys::Name), m_name);
    top.insert(QLatin1String(Core_ThemeKeys::Description), m_description);
    top.insert(QLatin1String(Core_ThemeKeys::ReadOnly), m_readOnly);
    top.insert(QLatin1String(Core_ThemeKeys::ColorScheme),
               m_scheme == Light ? QLatin1String("light") : QLatin1String("dark"));
    top.insert(QLatin1String(Core_ThemeKeys::FlatStyle), m_flatStyle);
    QJsonObject palette;
    _serializePalette(palette);
    top.insert(QLatin1String(Core_ThemeKeys::Palette), palette);
    QJsonObject icons;
    _serializeIconTheme(icons);
    top.insert(QLatin1String(Core_ThemeKeys::IconTheme), icons);
    QJsonObject workspace;
    _serializeWorkspace(workspace);
    top.insert(QLatin1String(Core_ThemeKeys::Workspace), workspace);
    bytes = QJsonDocument(top).toJson(QJsonDocument::Indented);
    return true;
}

bool Core_Theme::_serializePalette(QJsonObject &object)
{
    QJsonObject brushes;
    for (int role = 0; role < PaletteRoleCount; ++role) {
        QJsonObject roleObject;
        QJsonObject roleBrushes;
        for (int group = 0; group < PaletteGroupCount; ++group) {
            const QString groupKey = themeKey(Core_ThemeKeys::PaletteGroups[group]);
            roleObject.insert(
                groupKey,
                _hexStringFromColor(color(QPalette::ColorRole(role), QPalette::ColorGroup(group)),
                                    true));
            const QBrush &gradient = m_paletteBrushes[role * PaletteGroupCount + group];
            if (gradient.gradient())
                roleBrushes.insert(groupKey, _jsonFromGradient(gradient.gradient()));
        }
        const QString key = themeKey(Core_ThemeKeys::PaletteRoles[role]);
        object.insert(key, roleObject);
        if (!roleBrushes.isEmpty())
            brushes.insert(key, roleBrushes);
    }
    if (!brushes.isEmpty())
        object.insert(QLatin1String(Core_ThemeKeys::Brushes), brushes);
    return true;
}

bool Core_Theme::_serializeIconTheme(QJsonObject &object)
{
    for (int role = 0; role < IconTheme::RoleCount; ++role) {
        QJsonObject roleObject;
        for (int group = 0; group < IconTheme::GroupCount; ++group) {
            const QString groupKey = themeKey(Core_ThemeKeys::IconGroups[group]);
            const auto iconRole = IconTheme::IconThemeRole(role);
            const auto iconGroup = IconTheme::IconThemeGroup(group);
            roleObject.insert(
                groupKey,
                _hexStringFromColor(m_iconThemeInUse->color(iconRole, iconGroup, IconTheme::Off),
                                    true));
            roleObject.insert(
                groupKey + QStringLiteral("On"),
                _hexStringFromColor(m_iconThemeInUse->color(iconRole, iconGroup, IconTheme::On),
                                    true));
        }
        object.insert(themeKey(Core_ThemeKeys::IconRoles[role]), roleObject);
    }
    return true;
}

bool Core_Theme::_serializeWorkspace(QJsonObject &object)
{
    QJsonObject brushes;
    for (int role = 0; role < ThemeRoleCount; ++role) {
        const QString key = themeKey(Core_ThemeKeys::WorkspaceRoles[role]);
        object.insert(key, _hexStringFromColor(m_workspace[role], true));
        if (m_workspaceBrushes[role].gradient())
            brushes.insert(key, _jsonFromGradient(m_workspaceBrushes[role].gradient()));
    }
    if (!brushes.isEmpty())
        object.insert(QLatin1String(Core_ThemeKeys::Brushes), brushes);
    QJsonArray layers;
    QJsonArray texts;
    for (int layer = 0; layer < LayerCount; ++layer) {
        layers.append(_hexStringFromColor(m_layerColors[layer], true));
        texts.append(_hexStringFromColor(m_layerTextColors[layer], true));
    }
    object.insert(QLatin1String(Core_ThemeKeys::LayerColors), layers);
    object.insert(QLatin1String(Core_ThemeKeys::LayerTextColors), texts);
    return true;
}
