#include "ui/widgets/QCZFontComboBox.h"

#include <QFontDatabase>

#include <algorithm>

QCZFontComboBox::QCZFontComboBox(QWidget *parent)
    : QComboBox(parent)
{
    QStringList families = QFontDatabase::families();
    std::stable_sort(families.begin(), families.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    addItems(families);
}

void QCZFontComboBox::setCurrentFont(const QString &name)
{
    if (count() == 0)
        return;
    const int index = findText(name, Qt::MatchFixedString); // fixed string ignores case
    setCurrentIndex(index >= 0 ? index : 0);
}

CZFont QCZFontComboBox::currentFont() const
{
    if (currentIndex() < 0)
        return CZFont();
    return CZFont::FromFamily(currentText());
}
