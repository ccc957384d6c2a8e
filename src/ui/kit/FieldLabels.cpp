#include "FieldLabels.h"

#include "Core_Style.h"
#include "core/Globs.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// The label's alignment from before the first change; present only while
// the label is aligned here.
constexpr char OriginalAlignment[] = "fieldLabelOrigAlignment";

QPointer<FieldLabels> &installed()
{
    static QPointer<FieldLabels> filter;
    return filter;
}

bool isTextLabel(const QLabel *label)
{
    return !label->text().trimmed().isEmpty() && label->pixmap().isNull()
        && !label->text().contains(QLatin1String("<img"));
}

bool isInputField(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || widget->inherits("QNumEntry");
}

// Whether the label stands left of an input field in its grid row, with at
// most one icon label between them.
bool isFieldLabel(QLabel *label)
{
    QWidget *parent = label->parentWidget();
    auto *grid = parent ? qobject_cast<QGridLayout *>(parent->layout()) : nullptr;
    if (!grid)
        return false;
    const int index = grid->indexOf(label);
    if (index < 0)
        return false;
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    const int last = grid->columnCount() - 1;
    for (int c = column + columnSpan, examined = 0; c <= last && examined < 2; ++c, ++examined) {
        QLayoutItem *item = grid->itemAtPosition(row, c);
        QWidget *widget = item ? item->widget() : nullptr;
        if (!widget)
            continue;
        if (isInputField(widget))
            return true;
        auto *other = qobject_cast<QLabel *>(widget);
        if (other && !isTextLabel(other))
            continue; // an icon between caption and field
        return false;
    }
    return false;
}

void align(QLabel *label, Qt::Alignment horizontal)
{
    const auto stored = Qt::Alignment(label->property(OriginalAlignment).toInt());
    Qt::Alignment vertical = stored & Qt::AlignVertical_Mask;
    if (!vertical)
        vertical = Qt::AlignVCenter;
    const Qt::Alignment wanted = vertical | horizontal;
    if (label->alignment() != wanted)
        label->setAlignment(wanted);
}

} // namespace

FieldLabels::FieldLabels(QObject *parent)
    : QObject(parent)
{
}

void FieldLabels::install()
{
    if (installed() || !QCoreApplication::instance())
        return;
    auto *filter = new FieldLabels(QCoreApplication::instance());
    installed() = filter;
    QCoreApplication::instance()->installEventFilter(filter);
}

void FieldLabels::apply(QWidget *root)
{
    if (!root)
        return;
    const Core_Style *style = Globs::Style();
    Qt::Alignment horizontal;
    if (style->hasFeature(Core_Style::FeatureFieldLabelsRight))
        horizontal = Qt::AlignRight;
    else if (style->hasFeature(Core_Style::FeatureFieldLabelsLeft))
        horizontal = Qt::AlignLeft;

    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        const QVariant stored = label->property(OriginalAlignment);
        if (!horizontal) {
            if (stored.isValid()) {
                label->setAlignment(Qt::Alignment(stored.toInt()));
                label->setProperty(OriginalAlignment, QVariant());
            }
            continue;
        }
        if (stored.isValid()) {
            align(label, horizontal);
            continue;
        }
        if (!isTextLabel(label) || !isFieldLabel(label))
            continue;
        label->setProperty(OriginalAlignment, int(label->alignment()));
        align(label, horizontal);
    }
}

bool FieldLabels::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::StyleChange)
        && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() || qobject_cast<QDockWidget *>(widget))
            apply(widget);
    }
    return false;
}
