#pragma once

// Every modal question that wants a value rather than a button (a number,
// an integer, a line of text, an item of a list) and every modal dialog of
// the application runs through here, so that tests answer them through a
// Responder (tests/support MessageResponder) instead of showing them.
// User-interface thread only. Free of widget headers, like Core_Message.
//
//     if (const std::optional<double> margin = Core_Prompt::GetNumber(
//             window, tr("Resize Stock"), label, 5.0, 0.0, 100.0, 2))
//         useMargin(*margin);

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QDialog;
class QWidget;

namespace Core_Prompt {

enum class Kind { Number, Integer, Text, Item };

// How a text question shows what is typed (as QLineEdit::EchoMode).
enum class Echo { Normal, NoEcho, Password, PasswordEchoOnEdit };

// A question as the responder sees it and as the real input dialog is built.
struct Question {
    Kind kind = Kind::Text;
    QString title;
    QString label;
    // Number and Integer: the value offered and its bounds.
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 1.0;
    int decimals = 0;
    // Text: the text offered.
    QString text;
    Echo echo = Echo::Normal;
    // Item: the items, the one offered and whether another text may be typed.
    QStringList items;
    int current = 0;
    bool editable = false;
};

// A responder's answer: cancelled, or the value entered (a double for Number,
// an int for Integer, a string for Text and Item).
struct Reply {
    bool accepted = false;
    QVariant value;
};

class Responder {
public:
    virtual ~Responder();
    virtual Reply AnswerQuestion(const Question &question) = 0;
    // Stands in for the dialog's exec(): drives it as a user would and
    // returns its result (QDialog::Accepted or Rejected). The dialog is
    // still open when this returns only if the responder left it so.
    virtual int RunDialog(QDialog &dialog) = 0;
};
// Installs the responder (not owned; null shows real dialogs again) and
// returns the one it replaces.
Responder *SetResponder(Responder *responder);

// The number entered, within minimum..maximum and rounded to decimals; none
// when cancelled.
std::optional<double> GetNumber(QWidget *parent, const QString &title, const QString &label,
                                double value, double minimum, double maximum, int decimals,
                                double step = 1.0);
std::optional<int> GetInteger(QWidget *parent, const QString &title, const QString &label,
                              int value, int minimum, int maximum, int step = 1);
std::optional<QString> GetText(QWidget *parent, const QString &title, const QString &label,
                               const QString &text = QString(), Echo echo = Echo::Normal);
// The text of the item chosen (any text when editable); current is the index
// of the item offered.
std::optional<QString> GetItem(QWidget *parent, const QString &title, const QString &label,
                               const QStringList &items, int current = 0, bool editable = false);

// Runs the dialog modally and returns its result; Rejected for null.
int RunModal(QDialog *dialog);

} // namespace Core_Prompt
