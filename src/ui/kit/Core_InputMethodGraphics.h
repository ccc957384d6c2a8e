#pragma once

// Pictures of inputs for help cards and hot-key displays: a key cap with
// the key's label for every keyboard key, a mouse with its pressed buttons or
// wheel marked, and a whole input sequence as those pictures joined by "+".
// Caps and mice are drawn in the theme's colours and cached per input until
// the theme's hash changes; every cache is then rebuilt whole. The three cap
// bases are rendered once per theme, so drawing every key costs three SVG
// renders plus the labels.
//
//     Core_InputMethodGraphics graphics(Globs::Style(), Globs::Theme());
//     graphics.GenerateKeyIcons();
//     label->setPixmap(graphics.GetInputSequencePixmap(QStringLiteral("Control, MouseScrollY")));
//
// Without a theme every picture is empty; an empty picture means nothing to
// show. Style and theme are not owned. GUI thread only.

#include "core/InputSequence.h"

#include <QFont>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class Core_Style;
class Core_Theme;

class Core_InputMethodGraphics {
public:
    static constexpr QSize SIZE_KEY_SMALL { 128, 128 };
    static constexpr QRect PAINT_AREA_KEY_SMALL { 18, 27, 90, 83 };
    static constexpr QSize SIZE_KEY_MEDIUM { 225, 128 };
    static constexpr QRect PAINT_AREA_KEY_MEDIUM { 18, 27, 189, 83 };
    static constexpr QSize SIZE_KEY_LARGE { 290, 128 };
    static constexpr QRect PAINT_AREA_KEY_LARGE { 18, 27, 250, 83 };
    static constexpr QSize SIZE_KEY_GLYPH { 60, 60 };
    static constexpr QSize SIZE_MOUSE { 128, 128 };
    static constexpr QSize SIZE_GAMEPAD { 128, 128 };
    static constexpr int KEYSEQUENCE_IMAGE_MARGIN = 10;

    static const QString IMAGE_PATH_KEY_SMALL;
    static const QString IMAGE_PATH_KEY_MEDIUM;
    static const QString IMAGE_PATH_KEY_LARGE;
    static const QString IMAGE_PATH_MOUSE;
    static const QString IMAGE_PATH_MOUSE_LEFT;
    static const QString IMAGE_PATH_MOUSE_RIGHT;
    static const QString IMAGE_PATH_MOUSE_MIDDLE;
    static const QString IMAGE_PATH_MOUSE_4;
    static const QString IMAGE_PATH_MOUSE_5;
    static const QString IMAGE_PATH_MOUSE_SCROLL_X;
    static const QString IMAGE_PATH_MOUSE_SCROLL_Y;

    // Labels that replace the toolkit's key text (arrows, Enter, the
    // modifiers in this platform's words), and pictures drawn beside a
    // label (none yet).
    static const QMap<int, QString> &_keyToAltTextMap();
    static const QMap<int, QString> &_keyToImageSourceMap();

    // Takes the style's normal font, at the style's font height, for labels.
    Core_InputMethodGraphics(Core_Style *style, Core_Theme *theme);

    Core_InputMethodGraphics(const Core_InputMethodGraphics &) = delete;
    Core_InputMethodGraphics &operator=(const Core_InputMethodGraphics &) = delete;

    // Keeps the label font, at the new style's font height.
    void SetStyle(Core_Style *style);
    // The caches follow the new theme through its hash.
    void SetTheme(Core_Theme *theme);
    void SetFont(const QFont &font);

    void GenerateKeyIcons();
    void GenerateMouseIcons();
    // Touch and gamepad inputs have no pictures yet.
    void GenerateTouchIcons() { }
    void GenerateGamepadIcons() { }

    QPixmap GetKeyPixmap(Qt::Key key);
    // The mouse with the mouse inputs among codes marked; the bare mouse
    // for an empty list.
    QPixmap GetMousePixmap(const QList<int> &codes);
    // The pictures of the codes, left to right, joined by "+"; mouse buttons
    // share one mouse picture.
    QPixmap GetInputSequencePixmap(const QList<int> &codes);
    QPixmap GetInputSequencePixmap(const InputSequence &sequence);
    QPixmap GetInputSequencePixmap(const QString &text);
    QPixmap GetHotkeyPixmap(const QKeySequence &sequence);
    QPixmap GetHotkeyPixmap(const QString &text);

    // Native text ("Ctrl+S") as a key sequence.
    static QKeySequence KeySequenceFromString(const QString &text);

    // The label on a key's cap.
    static QString _keyLabel(int key);
    // Draws the caps of every key code from first to last, both included.
    void _generateKeyRange(Qt::Key first, Qt::Key last);
    void _generateKey(int key);
    // A cap with the label, in the smallest base it fits; empty without a
    // theme.
    QPixmap _generateKeyPixmap(const QString &label, const QString &imageSource = QString());
    // Renders the three cap bases now.
    void _generateKeyCapBases();
    QPixmap _generateGamepadButtonPixmap(const int &code,
                                         const InputSequence::GameControllerStyleEnum &style);

private:
    quint64 _themeHash() const;
    bool _keyCapBasesStale() const;
    bool _keyPicturesStale() const;
    bool _mousePicturesStale() const;
    QFont _boldFont(int pixelSize) const;

    Core_Style *m_style = nullptr;
    Core_Theme *m_theme = nullptr;

    QHash<int, QPixmap> m_keyPixmaps;
    QHash<int, QPixmap> m_mousePixmaps;
    QHash<int, QPixmap> m_touchPixmaps;
    QHash<int, QPixmap> m_gamepadPixmaps;

    bool m_keyPicturesGenerated = false;
    bool m_mousePicturesGenerated = false;
    bool m_keyCapBasesGenerated = false;

    QPixmap m_mouseBase;
    QPixmap m_keyCapSmall;
    QPixmap m_keyCapMedium;
    QPixmap m_keyCapLarge;

    QFont m_labelFont;

    quint64 m_keyCapBasesHash = 0;
    quint64 m_keyPicturesHash = 0;
    quint64 m_mousePicturesHash = 0;
};
