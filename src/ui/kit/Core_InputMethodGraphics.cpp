#include "Core_InputMethodGraphics.h"

#include "Core_Style.h"
#include "Core_ThemedVector.h"
#include "core/Core_Keys.h"
#include "core/Core_Theme.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int MouseButtonFirst = InputSequence::Mouse1;
constexpr int MouseButtonLast = InputSequence::Mouse5;
constexpr int LabelPixelSize = 60;
constexpr int LabelPixelSizeShort = 42; // more than two characters
constexpr int LabelPixelSizeLong = 36; // more than eight characters
constexpr int SeparatorGapPx = 20; // beside each picture's "+"

bool isMouseButton(int code) { return code >= MouseButtonFirst && code <= MouseButtonLast; }

// A modifier's cap reads as the modifier does in shortcuts, without the "+".
QString modifierLabel(Qt::KeyboardModifier modifier)
{
    QString text = Core_Keys::ModifierText(modifier);
    if (text.endsWith(QLatin1Char('+')))
        text.chop(1);
    return text;
}

} // namespace

const QString Core_InputMethodGraphics::IMAGE_PATH_KEY_SMALL
    = QStringLiteral(":/res/icons/InputDevices/imgKeySml.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_KEY_MEDIUM
    = QStringLiteral(":/res/icons/InputDevices/imgKeyMed.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_KEY_LARGE
    = QStringLiteral(":/res/icons/InputDevices/imgKeyLge.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE
    = QStringLiteral(":/res/icons/InputDevices/imgMouseBase.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_LEFT
    = QStringLiteral(":/res/icons/InputDevices/imgMouseButton1.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_RIGHT
    = QStringLiteral(":/res/icons/InputDevices/imgMouseButton2.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_MIDDLE
    = QStringLiteral(":/res/icons/InputDevices/imgMouseButton3.svg");
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_4;
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_5;
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_SCROLL_X;
const QString Core_InputMethodGraphics::IMAGE_PATH_MOUSE_SCROLL_Y
    = QStringLiteral(":/res/icons/InputDevices/imgMouseScrollY.svg");

const QMap<int, QString> &Core_InputMethodGraphics::_keyToAltTextMap()
{
    static const QMap<int, QString> map {
        { Qt::Key_Left, QStringLiteral("←") },
        { Qt::Key_Up, QStringLiteral("↑") },
        { Qt::Key_Right, QStringLiteral("→") },
        { Qt::Key_Down, QStringLiteral("↓") },
        { Qt::Key_Tab, QStringLiteral("↹ Tab") },
        { Qt::Key_Enter, QStringLiteral("↵ Enter") },
        { Qt::Key_Return, QStringLiteral("↵ Enter") },
        { Qt::Key_Backspace, QStringLiteral("⌫ Backspace") },
        { Qt::Key_Space, QStringLiteral("⎵ Space") },
        { Qt::Key_Shift, QStringLiteral("⇧ Shift") },
        { Qt::Key_Control, modifierLabel(Qt::ControlModifier) },
        { Qt::Key_Alt, modifierLabel(Qt::AltModifier) },
    };
    return map;
}

const QMap<int, QString> &Core_InputMethodGraphics::_keyToImageSourceMap()
{
    static const QMap<int, QString> map;
    return map;
}

Core_InputMethodGraphics::Core_InputMethodGraphics(Core_Style *style, Core_Theme *theme)
    : m_style(style)
    , m_theme(theme)
{
    if (m_style) {
        m_labelFont = m_style->font(Core_Style::AppFontNormal);
        SetStyle(m_style);
    }
}

void Core_InputMethodGraphics::SetStyle(Core_Style *style)
{
    m_style = style;
    // Truncated, as the style's height is fractional; labels are drawn at
    // their own sizes, so a height below one pixel only keeps the old one.
    if (m_style && int(m_style->fontHeight()) > 0)
        m_labelFont.setPixelSize(int(m_style->fontHeight()));
}

void Core_InputMethodGraphics::SetTheme(Core_Theme *theme) { m_theme = theme; }

void Core_InputMethodGraphics::SetFont(const QFont &font) { m_labelFont = font; }

quint64 Core_InputMethodGraphics::_themeHash() const { return m_theme ? m_theme->hash() : 0; }

bool Core_InputMethodGraphics::_keyCapBasesStale() const
{
    return !m_keyCapBasesGenerated || m_keyCapBasesHash != _themeHash();
}

bool Core_InputMethodGraphics::_keyPicturesStale() const
{
    return !m_keyPicturesGenerated || m_keyPicturesHash != _themeHash();
}

bool Core_InputMethodGraphics::_mousePicturesStale() const
{
    return !m_mousePicturesGenerated || m_mousePicturesHash != _themeHash();
}

QFont Core_InputMethodGraphics::_boldFont(int pixelSize) const
{
    QFont font = m_labelFont;
    font.setWeight(QFont::Bold);
    font.setPixelSize(pixelSize);
    return font;
}

void Core_InputMethodGraphics::_generateKeyCapBases()
{
    // Resolved against the theme the caches are stamped with, so a cap never
    // mixes the colours of two themes.
    m_keyCapSmall = Core_ThemedVector::toPixmap(IMAGE_PATH_KEY_SMALL, m_theme, SIZE_KEY_SMALL, 1.0);
    m_keyCapMedium
        = Core_ThemedVector::toPixmap(IMAGE_PATH_KEY_MEDIUM, m_theme, SIZE_KEY_MEDIUM, 1.0);
    m_keyCapLarge = Core_ThemedVector::toPixmap(IMAGE_PATH_KEY_LARGE, m_theme, SIZE_KEY_LARGE, 1.0);
    m_keyCapBasesGenerated = true;
    m_keyCapBasesHash = _themeHash();
}

QString Core_InputMethodGraphics::_keyLabel(int key)
{
    const QMap<int, QString> &labels = _keyToAltTextMap();
    const auto found = labels.constFind(key);
    if (found != labels.constEnd())
        return *found;
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QPixmap Core_InputMethodGraphics::_generateKeyPixmap(const QString &label,
                                                     const QString &imageSource)
{
    Q_UNUSED(imageSource); // no key carries a picture beside its label yet
    if (!m_theme)
        return QPixmap();
    if (_keyCapBasesStale())
        _generateKeyCapBases();

    const int pixelSize = label.size() > 8 ? LabelPixelSizeLong
        : label.size() > 2                 ? LabelPixelSizeShort
                                           : LabelPixelSize;
    const QFont font = _boldFont(pixelSize);
    const QRect bounds = label.isEmpty() ? QRect() : QFontMetrics(font).boundingRect(label);
    const int contentWidth = (bounds.width() - 1) + 11;

    QPixmap pixmap;
    QRect paintArea;
    if (contentWidth < PAINT_AREA_KEY_SMALL.width()) {
        pixmap = m_keyCapSmall;
        paintArea = PAINT_AREA_KEY_SMALL;
    } else if (contentWidth < PAINT_AREA_KEY_MEDIUM.width()) {
        pixmap = m_keyCapMedium;
        paintArea = PAINT_AREA_KEY_MEDIUM;
    } else {
        pixmap = m_keyCapLarge;
        paintArea = PAINT_AREA_KEY_LARGE;
    }
    if (label.isEmpty() || pixmap.isNull())
        return pixmap;

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(m_theme->color(IconTheme::IconForeground, IconTheme::Normal, IconTheme::Off));
    const QPoint centre = paintArea.center();
    const QRect textRect(centre.x() - bounds.width() / 2, centre.y() - bounds.height() / 2,
                         bounds.width(), bounds.height());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, label);
    painter.end();
    return pixmap;
}

void Core_InputMethodGraphics::_generateKey(int key)
{
    const QString imageSource = _keyToImageSourceMap().value(key);
    m_keyPixmaps.insert(key, _generateKeyPixmap(_keyLabel(key), imageSource));
}

void Core_InputMethodGraphics::_generateKeyRange(Qt::Key first, Qt::Key last)
{
    for (int key = first; key <= int(last); ++key)
        _generateKey(key);
}

void Core_InputMethodGraphics::GenerateKeyIcons()
{
    m_keyPixmaps.clear();
    _generateKeyRange(Qt::Key_Space, Qt::Key_AsciiTilde);
    _generateKeyRange(Qt::Key_Escape, Qt::Key_Direction_R);
    m_keyPicturesGenerated = true;
    m_keyPicturesHash = _themeHash();
}

QPixmap Core_InputMethodGraphics::GetKeyPixmap(Qt::Key key)
{
    if (!m_theme)
        return QPixmap();
    if (_keyPicturesStale())
        GenerateKeyIcons();
    auto found = m_keyPixmaps.constFind(int(key));
    if (found == m_keyPixmaps.constEnd()) {
        _generateKey(int(key));
        found = m_keyPixmaps.constFind(int(key));
    }
    return *found;
}

void Core_InputMethodGraphics::GenerateMouseIcons()
{
    m_mousePixmaps.clear();
    m_mouseBase = Core_ThemedVector::toPixmap(IMAGE_PATH_MOUSE, m_theme, SIZE_MOUSE, 1.0);
    const auto themed = [this](const QString &path) {
        return Core_ThemedVector::toPixmap(path, m_theme, SIZE_MOUSE, 1.0);
    };
    m_mousePixmaps.insert(InputSequence::Mouse1, themed(IMAGE_PATH_MOUSE_LEFT));
    m_mousePixmaps.insert(InputSequence::Mouse2, themed(IMAGE_PATH_MOUSE_RIGHT));
    m_mousePixmaps.insert(InputSequence::Mouse3, themed(IMAGE_PATH_MOUSE_MIDDLE));
    // No pictures are drawn for these yet; their paths are empty.
    m_mousePixmaps.insert(InputSequence::Mouse4, QPixmap(IMAGE_PATH_MOUSE_4));
    m_mousePixmaps.insert(InputSequence::Mouse5, QPixmap(IMAGE_PATH_MOUSE_5));
    m_mousePixmaps.insert(InputSequence::MouseScrollX, QPixmap(IMAGE_PATH_MOUSE_SCROLL_X));
    m_mousePixmaps.insert(InputSequence::MouseScrollY, themed(IMAGE_PATH_MOUSE_SCROLL_Y));
    m_mousePicturesGenerated = true;
    m_mousePicturesHash = _themeHash();
}

QPixmap Core_InputMethodGraphics::GetMousePixmap(const QList<int> &codes)
{
    if (!m_theme)
        return QPixmap();
    if (_mousePicturesStale())
        GenerateMouseIcons();
    if (codes.isEmpty() || m_mouseBase.isNull())
        return m_mouseBase;
    QPixmap pixmap = m_mouseBase;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const int code : codes) {
        switch (code) {
        case InputSequence::Mouse1:
        case InputSequence::Mouse2:
        case InputSequence::Mouse3:
        case InputSequence::MouseScrollY: {
            const QPixmap overlay = m_mousePixmaps.value(code);
            if (!overlay.isNull())
                painter.drawPixmap(pixmap.rect(), overlay);
            break;
        }
        default:
            break;
        }
    }
    painter.end();
    return pixmap;
}

QPixmap Core_InputMethodGraphics::GetInputSequencePixmap(const QList<int> &codes)
{
    if (codes.isEmpty())
        return QPixmap();

    QList<QPixmap> pictures;
    int mouseButtons = 0;
    for (const int code : codes) {
        QPixmap picture;
        switch (InputSequence::GetInputMethod(code)) {
        case InputSequence::Keyboard:
            picture = GetKeyPixmap(Qt::Key(code));
            break;
        case InputSequence::Mouse:
            if (isMouseButton(code)) {
                // All buttons of the sequence are pressed on one mouse.
                if (++mouseButtons == 1)
                    picture = GetMousePixmap(codes);
            } else {
                picture = GetMousePixmap({ code });
            }
            break;
        default:
            break; // touch and gamepad inputs have no pictures yet
        }
        if (!picture.isNull())
            pictures.append(picture);
    }

    const int n = int(codes.size());
    int separators = mouseButtons >= 1 ? n - mouseButtons : n - 1;
    const QFont separatorFont = _boldFont(LabelPixelSize);
    const QString plus = QStringLiteral("+");
    const QRect plusBounds = QFontMetrics(separatorFont).boundingRect(plus);
    const int plusWidth = plusBounds.width();

    int picturesWidth = 0;
    int tallest = 0;
    for (const QPixmap &picture : std::as_const(pictures)) {
        picturesWidth += picture.width();
        tallest = std::max(tallest, picture.height());
    }
    const int b = mouseButtons >= 1 ? -mouseButtons : -1;
    const int width = picturesWidth + separators * plusWidth + SeparatorGapPx * n
        + KEYSEQUENCE_IMAGE_MARGIN * b + KEYSEQUENCE_IMAGE_MARGIN;
    const int height = tallest + 2 * KEYSEQUENCE_IMAGE_MARGIN;
    if (width <= 0 || height <= 0 || pictures.isEmpty())
        return QPixmap();

    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(separatorFont);
    if (m_theme)
        painter.setPen(m_theme->color(QPalette::Text, QPalette::Active));
    int x = KEYSEQUENCE_IMAGE_MARGIN;
    for (const QPixmap &picture : std::as_const(pictures)) {
        painter.drawPixmap(x, (height - picture.height()) / 2, picture);
        x += picture.width();
        if (separators > 0) {
            const QRect plusRect(x + SeparatorGapPx / 2, (height - plusBounds.height()) / 2,
                                 plusWidth, plusBounds.height());
            painter.drawText(plusRect, Qt::AlignCenter | Qt::TextSingleLine, plus);
            x += plusWidth + SeparatorGapPx;
            --separators;
        }
    }
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap Core_InputMethodGraphics::GetInputSequencePixmap(const InputSequence &sequence)
{
    return GetInputSequencePixmap(sequence.ToList(InputSequence::All));
}

QPixmap Core_InputMethodGraphics::GetInputSequencePixmap(const QString &text)
{
    return GetInputSequencePixmap(InputSequence::FromString(text, InputSequence::All));
}

QPixmap Core_InputMethodGraphics::GetHotkeyPixmap(const QKeySequence &sequence)
{
    return GetInputSequencePixmap(InputSequence::ExpandKeySequence(sequence));
}

QPixmap Core_InputMethodGraphics::GetHotkeyPixmap(const QString &text)
{
    return GetInputSequencePixmap(text);
}

QKeySequence Core_InputMethodGraphics::KeySequenceFromString(const QString &text)
{
    return QKeySequence::fromString(text, QKeySequence::NativeText);
}

QPixmap Core_InputMethodGraphics::_generateGamepadButtonPixmap(
    const int &code, const InputSequence::GameControllerStyleEnum &style)
{
    Q_UNUSED(code);
    Q_UNUSED(style);
    QPixmap pixmap(SIZE_GAMEPAD);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
