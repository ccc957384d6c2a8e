#pragma once

// Every modal message box of the application: information, questions,
// warnings, errors and success notes, with fixed shortcuts, default and
// Escape buttons, answered as a plain value. Free of widget headers, so that
// any folder may ask the user; tests answer the boxes through a Responder
// (tests/support MessageResponder) instead of showing them.
//
// Outside text (file names, controller replies, downloaded notices) goes
// through Escaped() before it is put into a text: a text with markup is shown
// as rich text, and the escaping keeps outside text from adding markup or
// links. A text without markup is shown as plain text, entities decoded.

#include <QString>
#include <QStringList>

class QPixmap;
class QWidget;

namespace Core_Message {

enum class Kind { None, Info, Question, Warn, Error, Success };

// What a box shows, as the responder sees it and as the real box is built.
struct Box {
    Kind kind = Kind::None;
    QString title;
    QString text;
    QString body; // the box's text: title and text laid out
    bool richText = false;
    QStringList buttons; // labels in the order they were added
    int defaultButton = -1; // index into buttons; -1 none set
    int escapeButton = -1; // the button Escape presses; -1 none
};

// The button a responder presses to close the box with Escape.
inline constexpr int EscapePressed = -1;

// Answers boxes instead of showing them: returns the index of the pressed
// button in box.buttons, or EscapePressed. May be called on any thread.
class Responder {
public:
    virtual ~Responder();
    virtual int Answer(const Box &box) = 0;
};
// Null shows real boxes again. The responder is not owned; the one it
// replaces is returned.
Responder *SetResponder(Responder *responder);

// Outside text, made safe to embed in a text that may render as rich text.
QString Escaped(const QString &outside);

// Whether a text holds markup (any "<...>"), which makes the box rich.
bool HasMarkup(const QString &text);
// The box's text: "<h2>title </h2>text" with markup, else title, a blank
// line and the text with escaped entities decoded.
QString ComposeBody(const QString &title, const QString &text);

// --- Base forms --------------------------------------------------------------
// OK (always true), or Yes and No (true for Yes; Escape is No).
bool ShowMessage(const QString &title, const QString &text, const QPixmap &icon, bool yesNo,
                 bool defaultYes, QWidget *parent);
bool ShowMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                 QWidget *parent);
// OK and an action button: true for OK and for Escape, false for the action.
bool ShowMessageWithOkAndAction(const QString &title, const QString &text,
                                const QString &actionText, const QPixmap &icon, bool defaultOk,
                                QWidget *parent);
bool ShowMessageWithOkAndAction(const QString &title, const QString &text,
                                const QString &actionText, bool defaultOk, QWidget *parent);
// True for choice1; Escape is choice2.
bool ShowTwoChoices(const QString &title, const QString &text, const QString &choice1,
                    const QString &choice2, bool defaultFirst, const QPixmap &icon,
                    QWidget *parent);
bool ShowTwoChoices(const QString &title, const QString &text, const QString &choice1,
                    const QString &choice2, bool defaultFirst, QWidget *parent);
// 0, 1 or 2 for the choice; 2 for Escape or any other close. defaultIndex 0
// to 2 picks the default button; other values set none.
int ShowThreeChoices(const QString &title, const QString &text, const QString &choice1,
                     const QString &choice2, const QString &choice3, int defaultIndex,
                     const QPixmap &icon, QWidget *parent);
int ShowThreeChoices(const QString &title, const QString &text, const QString &choice1,
                     const QString &choice2, const QString &choice3, int defaultIndex,
                     QWidget *parent);
// As three choices, plus 3 for choice4, which shows only when not empty.
int ShowFourChoices(const QString &title, const QString &text, const QString &choice1,
                    const QString &choice2, const QString &choice3, const QString &choice4,
                    int defaultIndex, const QPixmap &icon, QWidget *parent);

// --- Kind forms: the base form with the kind's picture ----------------------
#define CORE_MESSAGE_KIND_FORMS(KIND)                                                              \
    bool Show##KIND(const QString &title, const QString &text, bool yesNo = false,                 \
                    bool defaultYes = false, QWidget *parent = nullptr);                           \
    bool Show##KIND##WithOkAndAction(const QString &title, const QString &text,                    \
                                     const QString &actionText, bool defaultOk = true,             \
                                     QWidget *parent = nullptr);                                   \
    bool Show##KIND##TwoChoices(const QString &title, const QString &text, const QString &choice1, \
                                const QString &choice2, bool defaultFirst = true,                  \
                                QWidget *parent = nullptr);                                        \
    int Show##KIND##ThreeChoices(                                                                  \
        const QString &title, const QString &text, const QString &choice1, const QString &choice2, \
        const QString &choice3, int defaultIndex = 0, QWidget *parent = nullptr);
CORE_MESSAGE_KIND_FORMS(Info)
CORE_MESSAGE_KIND_FORMS(Question)
CORE_MESSAGE_KIND_FORMS(Warn)
CORE_MESSAGE_KIND_FORMS(Error)
CORE_MESSAGE_KIND_FORMS(Success)
#undef CORE_MESSAGE_KIND_FORMS

int ShowWarnFourChoices(const QString &title, const QString &text, const QString &choice1,
                        const QString &choice2, const QString &choice3, const QString &choice4,
                        int defaultIndex = 0, QWidget *parent = nullptr);

// --- Pictures ------------------------------------------------------------------
// Creates the five kind pictures on the first call; applies a device pixel
// ratio that differs from the last one applied to all five.
void InitMessageIcons(float ratio);
// The same with the widget's ratio, or the application's for null.
void InitMessageIcons(QWidget *widget);

} // namespace Core_Message
