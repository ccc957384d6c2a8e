#include "Core_Message.h"

#include "core/CoreGUI.h"
#include "iconengine/VelsparIconEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>

namespace Core_Message {

namespace {

std::atomic<Responder *> s_messageResponder { nullptr };

// Every box is at least this wide (a spacer in the box's grid).
constexpr int MessageSpacerWidthPx = 600;
constexpr int MessageActionMinimumBoxWidthPx = 400;
constexpr int MessageActionButtonExtraWidthPx = 20;
constexpr int MessageChoiceMinimumBoxWidthPx = 500;

enum class MessageButton { Ok, Yes, No, Choice };

struct MessageButtonSpec {
    MessageButton standard = MessageButton::Choice;
    QString label; // the action or choice text; the relabelled No
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    QString shortcut;
};

enum class MessageWidth { Plain, Action, Choices };

struct MessageRequest {
    Box box;
    QList<MessageButtonSpec> buttons;
    QPixmap icon;
    QWidget *parent = nullptr;
    MessageWidth width = MessageWidth::Plain;

    void add(MessageButtonSpec spec, const QString &shownLabel)
    {
        buttons.append(spec);
        box.buttons.append(shownLabel);
    }
};

struct MessageIcons {
    QMutex mutex;
    bool created = false;
    float ratio = 1.0f;
    std::array<QPixmap *, 5> pictures {};
    // The themed icons the pictures are drawn from, and the icon theme they
    // were last drawn in.
    std::array<QIcon, 5> icons;
    quint64 themeHash = 0;
};

constexpr int MessageIconPx = 64;

quint64 messageIconThemeHash()
{
    IconTheme *theme = VelsparIconEngine::theme();
    return theme ? theme->hash() : 0;
}

// Draws the pictures anew in the icon theme's colours, at the ratio applied.
void drawMessageIcons(MessageIcons &icons)
{
    for (size_t i = 0; i < icons.pictures.size(); ++i) {
        *icons.pictures[i] = icons.icons[i].pixmap(QSize(MessageIconPx, MessageIconPx), 1.0);
        icons.pictures[i]->setDevicePixelRatio(icons.ratio);
    }
    icons.themeHash = messageIconThemeHash();
}

MessageIcons &messageIcons()
{
    static MessageIcons icons;
    return icons;
}

int messageKindSlot(Kind kind)
{
    switch (kind) {
    case Kind::Info:
        return 0;
    case Kind::Question:
        return 1;
    case Kind::Warn:
        return 2;
    case Kind::Error:
        return 3;
    case Kind::Success:
        return 4;
    case Kind::None:
        break;
    }
    return -1;
}

QPixmap messageKindPicture(Kind kind, QWidget *parent)
{
    InitMessageIcons(parent);
    const int slot = messageKindSlot(kind);
    MessageIcons &icons = messageIcons();
    QMutexLocker lock(&icons.mutex);
    return slot >= 0 && icons.pictures[size_t(slot)] ? *icons.pictures[size_t(slot)] : QPixmap();
}

QString decodeEscapedEntities(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QWidget *messageParent(QWidget *parent)
{
    if (parent)
        return parent;
    return qobject_cast<QWidget *>(GUI.notifyTarget);
}

// Builds and runs the real box on the GUI thread; the index of the pressed
// button, or EscapePressed when none was.
int execMessageBox(const MessageRequest &request)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), request.box.body, QMessageBox::NoButton,
                    messageParent(request.parent), Qt::Dialog);
    QList<QAbstractButton *> buttons;
    for (const MessageButtonSpec &spec : request.buttons) {
        QPushButton *button = nullptr;
        switch (spec.standard) {
        case MessageButton::Ok:
            button = box.addButton(QMessageBox::Ok);
            break;
        case MessageButton::Yes:
            button = box.addButton(QMessageBox::Yes);
            break;
        case MessageButton::No:
            button = box.addButton(QMessageBox::No);
            if (!spec.label.isEmpty())
                button->setText(spec.label);
            break;
        case MessageButton::Choice:
            button = box.addButton(spec.label, spec.role);
            break;
        }
        if (!spec.shortcut.isEmpty())
            button->setShortcut(QKeySequence(spec.shortcut));
        buttons.append(button);
    }
    const int defaultIndex = request.box.defaultButton;
    if (defaultIndex >= 0 && defaultIndex < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons[defaultIndex]));
    const int escapeIndex = request.box.escapeButton;
    if (escapeIndex >= 0 && escapeIndex < buttons.size())
        box.setEscapeButton(buttons[escapeIndex]);

    if (request.width == MessageWidth::Action && buttons.size() == 2) {
        buttons[1]->setMinimumWidth(buttons[1]->sizeHint().width()
                                    + MessageActionButtonExtraWidthPx);
        box.setMinimumWidth(MessageActionMinimumBoxWidthPx);
    } else if (request.width == MessageWidth::Choices) {
        box.setMinimumWidth(std::max(box.sizeHint().width(), MessageChoiceMinimumBoxWidthPx));
    }
    box.setIconPixmap(request.icon);
    // Plain text is shown as such: outside text in it cannot become markup.
    box.setTextFormat(request.box.richText ? Qt::RichText : Qt::PlainText);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        grid->addItem(
            new QSpacerItem(MessageSpacerWidthPx, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    const int pressed = int(buttons.indexOf(box.clickedButton()));
    return pressed >= 0 ? pressed : EscapePressed;
}

// The index of the button that closed the box, Escape mapped to its button
// (-1 when the box has none).
int runMessage(MessageRequest &request)
{
    Box &box = request.box;
    box.richText = HasMarkup(box.text);
    box.body = ComposeBody(box.title, box.text);

    int pressed = EscapePressed;
    if (Responder *responder = s_messageResponder.load()) {
        pressed = responder->Answer(box);
    } else if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("Core_Message: no GUI to show \"%s\": %s", qPrintable(box.title),
                 qPrintable(box.text));
    } else if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // Boxes are widgets: a worker's box runs on the GUI thread while the
        // worker waits for the answer.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&request]() { return execMessageBox(request); },
            Qt::BlockingQueuedConnection, &pressed);
    } else {
        pressed = execMessageBox(request);
    }
    if (pressed < 0 || pressed >= box.buttons.size())
        pressed = box.escapeButton;
    return pressed;
}

MessageRequest messageRequest(Kind kind, const QString &title, const QString &text,
                              const QPixmap &icon, QWidget *parent, MessageWidth width)
{
    MessageRequest request;
    request.box.kind = kind;
    request.box.title = title;
    request.box.text = text;
    request.icon = icon;
    request.parent = parent;
    request.width = width;
    return request;
}

bool showMessage(Kind kind, const QString &title, const QString &text, const QPixmap &icon,
                 bool yesNo, bool defaultYes, QWidget *parent)
{
    MessageRequest request = messageRequest(kind, title, text, icon, parent, MessageWidth::Plain);
    if (!yesNo) {
        request.add({ MessageButton::Ok, QString(), QMessageBox::AcceptRole, QString() },
                    QStringLiteral("OK"));
        runMessage(request);
        return true;
    }
    request.add({ MessageButton::Yes, QString(), QMessageBox::YesRole, QStringLiteral("Y") },
                QStringLiteral("Yes"));
    request.add({ MessageButton::No, QString(), QMessageBox::NoRole, QStringLiteral("N") },
                QStringLiteral("No"));
    request.box.defaultButton = defaultYes ? 0 : 1;
    request.box.escapeButton = 1;
    return runMessage(request) == 0;
}

bool showOkAndAction(Kind kind, const QString &title, const QString &text,
                     const QString &actionText, const QPixmap &icon, bool defaultOk,
                     QWidget *parent)
{
    MessageRequest request = messageRequest(kind, title, text, icon, parent, MessageWidth::Action);
    request.add({ MessageButton::Ok, QString(), QMessageBox::AcceptRole, QStringLiteral("O") },
                QStringLiteral("OK"));
    request.add({ MessageButton::No, actionText, QMessageBox::NoRole, QString() }, actionText);
    request.box.defaultButton = defaultOk ? 0 : 1;
    request.box.escapeButton = 0;
    return runMessage(request) != 1;
}

int showChoices(Kind kind, const QString &title, const QString &text, const QStringList &choices,
                int defaultIndex, const QPixmap &icon, QWidget *parent)
{
    static constexpr QMessageBox::ButtonRole roles[]
        = { QMessageBox::AcceptRole, QMessageBox::RejectRole, QMessageBox::ActionRole,
            QMessageBox::HelpRole };
    MessageRequest request = messageRequest(kind, title, text, icon, parent, MessageWidth::Choices);
    for (int i = 0; i < choices.size(); ++i)
        request.add({ MessageButton::Choice, choices[i], roles[i], QString() }, choices[i]);
    request.box.defaultButton = defaultIndex >= 0 && defaultIndex < 3 ? defaultIndex : -1;
    request.box.escapeButton = choices.size() >= 3 ? 2 : 1;
    return runMessage(request);
}

} // namespace

Responder::~Responder() = default;

Responder *SetResponder(Responder *responder) { return s_messageResponder.exchange(responder); }

QString Escaped(const QString &outside) { return outside.toHtmlEscaped(); }

bool HasMarkup(const QString &text)
{
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    return markup.match(text).hasMatch();
}

QString ComposeBody(const QString &title, const QString &text)
{
    if (HasMarkup(text))
        return QStringLiteral("<h2>") + title + QStringLiteral(" </h2>") + text;
    return title + QStringLiteral("\n\n") + decodeEscapedEntities(text);
}

bool ShowMessage(const QString &title, const QString &text, const QPixmap &icon, bool yesNo,
                 bool defaultYes, QWidget *parent)
{
    return showMessage(Kind::None, title, text, icon, yesNo, defaultYes, parent);
}

bool ShowMessage(const QString &title, const QString &text, bool yesNo, bool defaultYes,
                 QWidget *parent)
{
    return showMessage(Kind::None, title, text, QPixmap(), yesNo, defaultYes, parent);
}

bool ShowMessageWithOkAndAction(const QString &title, const QString &text,
                                const QString &actionText, const QPixmap &icon, bool defaultOk,
                                QWidget *parent)
{
    return showOkAndAction(Kind::None, title, text, actionText, icon, defaultOk, parent);
}

bool ShowMessageWithOkAndAction(const QString &title, const QString &text,
                                const QString &actionText, bool defaultOk, QWidget *parent)
{
    return showOkAndAction(Kind::None, title, text, actionText, QPixmap(), defaultOk, parent);
}

bool ShowTwoChoices(const QString &title, const QString &text, const QString &choice1,
                    const QString &choice2, bool defaultFirst, const QPixmap &icon, QWidget *parent)
{
    return showChoices(Kind::None, title, text, { choice1, choice2 }, defaultFirst ? 0 : 1, icon,
                       parent)
        == 0;
}

bool ShowTwoChoices(const QString &title, const QString &text, const QString &choice1,
                    const QString &choice2, bool defaultFirst, QWidget *parent)
{
    return ShowTwoChoices(title, text, choice1, choice2, defaultFirst, QPixmap(), parent);
}

int ShowThreeChoices(const QString &title, const QString &text, const QString &choice1,
                     const QString &choice2, const QString &choice3, int defaultIndex,
                     const QPixmap &icon, QWidget *parent)
{
    return showChoices(Kind::None, title, text, { choice1, choice2, choice3 }, defaultIndex, icon,
                       parent);
}

int ShowThreeChoices(const QString &title, const QString &text, const QString &choice1,
                     const QString &choice2, const QString &choice3, int defaultIndex,
                     QWidget *parent)
{
    return ShowThreeChoices(title, text, choice1, choice2, choice3, defaultIndex, QPixmap(),
                            parent);
}

int ShowFourChoices(const QString &title, const QString &text, const QString &choice1,
                    const QString &choice2, const QString &choice3, const QString &choice4,
                    int defaultIndex, const QPixmap &icon, QWidget *parent)
{
    QStringList choices { choice1, choice2, choice3 };
    if (!choice4.isEmpty())
        choices.append(choice4);
    return showChoices(Kind::None, title, text, choices, defaultIndex, icon, parent);
}

#define CORE_MESSAGE_KIND_FORMS_IMPL(KIND)                                                         \
    bool Show##KIND(const QString &title, const QString &text, bool yesNo, bool defaultYes,        \
                    QWidget *parent)                                                               \
    {                                                                                              \
        return showMessage(Kind::KIND, title, text, messageKindPicture(Kind::KIND, parent), yesNo, \
                           defaultYes, parent);                                                    \
    }                                                                                              \
    bool Show##KIND##WithOkAndAction(const QString &title, const QString &text,                    \
                                     const QString &actionText, bool defaultOk, QWidget *parent)   \
    {                                                                                              \
        return showOkAndAction(Kind::KIND, title, text, actionText,                                \
                               messageKindPicture(Kind::KIND, parent), defaultOk, parent);         \
    }                                                                                              \
    bool Show##KIND##TwoChoices(const QString &title, const QString &text, const QString &choice1, \
                                const QString &choice2, bool defaultFirst, QWidget *parent)        \
    {                                                                                              \
        return showChoices(Kind::KIND, title, text, { choice1, choice2 }, defaultFirst ? 0 : 1,    \
                           messageKindPicture(Kind::KIND, parent), parent)                         \
            == 0;                                                                                  \
    }                                                                                              \
    int Show##KIND##ThreeChoices(const QString &title, const QString &text,                        \
                                 const QString &choice1, const QString &choice2,                   \
                                 const QString &choice3, int defaultIndex, QWidget *parent)        \
    {                                                                                              \
        return showChoices(Kind::KIND, title, text, { choice1, choice2, choice3 }, defaultIndex,   \
                           messageKindPicture(Kind::KIND, parent), parent);                        \
    }
CORE_MESSAGE_KIND_FORMS_IMPL(Info)
CORE_MESSAGE_KIND_FORMS_IMPL(Question)
CORE_MESSAGE_KIND_FORMS_IMPL(Warn)
CORE_MESSAGE_KIND_FORMS_IMPL(Error)
CORE_MESSAGE_KIND_FORMS_IMPL(Success)
#undef CORE_MESSAGE_KIND_FORMS_IMPL

int ShowWarnFourChoices(const QString &title, const QString &text, const QString &choice1,
                        const QString &choice2, const QString &choice3, const QString &choice4,
                        int defaultIndex, QWidget *parent)
{
    QStringList choices { choice1, choice2, choice3 };
    if (!choice4.isEmpty())
        choices.append(choice4);
    return showChoices(Kind::Warn, title, text, choices, defaultIndex,
                       messageKindPicture(Kind::Warn, parent), parent);
}

void InitMessageIcons(float ratio)
{
    static const char *const files[]
        = { ":/res/icons/icoAlertInformation64.png", ":/res/icons/icoAlertQuestion64.png",
            ":/res/icons/icoAlertWarning64.png", ":/res/icons/icoAlertCritical64.png",
            ":/res/icons/icoAlertTick64.png" };
    // Pictures need a GUI application; without one the boxes show none.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    MessageIcons &icons = messageIcons();
    QMutexLocker lock(&icons.mutex);
    if (!icons.created) {
        // Kept for the whole run; drawn by the themed icon engine, so the
        // pictures take the theme's colours.
        // The file goes to the engine before the icon holds it: QIcon drops
        // an engine without pictures on its first addFile and falls back to
        // its own, untinted one.
        for (size_t i = 0; i < icons.pictures.size(); ++i) {
            auto *engine = new VelsparIconEngine;
            engine->addFile(QString::fromLatin1(files[i]), QSize(), QIcon::Normal, QIcon::Off);
            icons.icons[i] = QIcon(engine);
            icons.pictures[i] = new QPixmap;
        }
        icons.created = true;
        drawMessageIcons(icons);
    } else if (icons.themeHash != messageIconThemeHash()) {
        drawMessageIcons(icons);
    }
    if (ratio != icons.ratio) {
        for (QPixmap *picture : icons.pictures)
            picture->setDevicePixelRatio(ratio);
        icons.ratio = ratio;
    }
}

void InitMessageIcons(QWidget *widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF()
        : qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? qApp->devicePixelRatio()
                                                                        : 1.0;
    InitMessageIcons(float(ratio));
}

} // namespace Core_Message
