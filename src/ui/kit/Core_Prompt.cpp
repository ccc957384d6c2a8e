#include "Core_Prompt.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Core_Prompt {

namespace {

Responder *s_promptResponder = nullptr;

QLineEdit::EchoMode promptEchoMode(Echo echo)
{
    switch (echo) {
    case Echo::NoEcho:
        return QLineEdit::NoEcho;
    case Echo::Password:
        return QLineEdit::Password;
    case Echo::PasswordEchoOnEdit:
        return QLineEdit::PasswordEchoOnEdit;
    case Echo::Normal:
        break;
    }
    return QLineEdit::Normal;
}

// The real input dialog of a question; the value entered, or none.
std::optional<QVariant> execPromptDialog(QWidget *parent, const Question &question)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(question.title);
    dialog.setLabelText(question.label);
    switch (question.kind) {
    case Kind::Number:
        dialog.setInputMode(QInputDialog::DoubleInput);
        dialog.setDoubleDecimals(question.decimals);
        dialog.setDoubleRange(question.minimum, question.maximum);
        dialog.setDoubleValue(question.value);
        dialog.setDoubleStep(question.step);
        break;
    case Kind::Integer:
        dialog.setInputMode(QInputDialog::IntInput);
        dialog.setIntRange(int(question.minimum), int(question.maximum));
        dialog.setIntValue(int(question.value));
        dialog.setIntStep(int(question.step));
        break;
    case Kind::Text:
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextEchoMode(promptEchoMode(question.echo));
        dialog.setTextValue(question.text);
        break;
    case Kind::Item:
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setComboBoxItems(question.items);
        dialog.setComboBoxEditable(question.editable);
        if (question.current >= 0 && question.current < question.items.size())
            dialog.setTextValue(question.items.at(question.current));
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    switch (question.kind) {
    case Kind::Number:
        return QVariant(dialog.doubleValue());
    case Kind::Integer:
        return QVariant(dialog.intValue());
    case Kind::Text:
    case Kind::Item:
        break;
    }
    return QVariant(dialog.textValue());
}

std::optional<QVariant> ask(QWidget *parent, const Question &question)
{
    if (s_promptResponder) {
        Reply reply = s_promptResponder->AnswerQuestion(question);
        if (!reply.accepted)
            return std::nullopt;
        return reply.value;
    }
    return execPromptDialog(parent, question);
}

} // namespace

Responder::~Responder() = default;

Responder *SetResponder(Responder *responder)
{
    return std::exchange(s_promptResponder, responder);
}

std::optional<double> GetNumber(QWidget *parent, const QString &title, const QString &label,
                                double value, double minimum, double maximum, int decimals,
                                double step)
{
    Question question;
    question.kind = Kind::Number;
    question.title = title;
    question.label = label;
    question.value = value;
    question.minimum = minimum;
    question.maximum = std::max(minimum, maximum);
    question.decimals = std::clamp(decimals, 0, 15);
    question.step = step;
    const std::optional<QVariant> answer = ask(parent, question);
    if (!answer)
        return std::nullopt;
    // A responder may answer anything; the field could only hold a finite
    // number of the range, rounded as shown.
    bool isNumber = false;
    double number = answer->toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        return std::nullopt;
    const double scale = std::pow(10.0, question.decimals);
    number = std::round(number * scale) / scale;
    return std::clamp(number, question.minimum, question.maximum);
}

std::optional<int> GetInteger(QWidget *parent, const QString &title, const QString &label,
                              int value, int minimum, int maximum, int step)
{
    Question question;
    question.kind = Kind::Integer;
    question.title = title;
    question.label = label;
    question.value = value;
    question.minimum = minimum;
    question.maximum = std::max(minimum, maximum);
    question.step = step;
    const std::optional<QVariant> answer = ask(parent, question);
    if (!answer)
        return std::nullopt;
    bool isNumber = false;
    const int number = answer->toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return std::clamp(number, minimum, int(question.maximum));
}

std::optional<QString> GetText(QWidget *parent, const QString &title, const QString &label,
                               const QString &text, Echo echo)
{
    Question question;
    question.kind = Kind::Text;
    question.title = title;
    question.label = label;
    question.text = text;
    question.echo = echo;
    const std::optional<QVariant> answer = ask(parent, question);
    if (!answer)
        return std::nullopt;
    return answer->toString();
}

std::optional<QString> GetItem(QWidget *parent, const QString &title, const QString &label,
                               const QStringList &items, int current, bool editable)
{
    Question question;
    question.kind = Kind::Item;
    question.title = title;
    question.label = label;
    question.items = items;
    question.current = current;
    question.editable = editable;
    const std::optional<QVariant> answer = ask(parent, question);
    if (!answer)
        return std::nullopt;
    const QString chosen = answer->toString();
    // A fixed list offers nothing else.
    if (!editable && !items.contains(chosen))
        return std::nullopt;
    return chosen;
}

int RunModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (s_promptResponder)
        return s_promptResponder->RunDialog(*dialog);
    return dialog->exec();
}

} // namespace Core_Prompt
