#pragma once

#include "core/CZFont.h"

#include <QComboBox>
#include <QString>

// The font chooser of the settings and text forms: the installed font
// families, sorted ignoring case. Choosing a name the list lacks selects the
// first font, so the box always shows a usable font.
class QCZFontComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit QCZFontComboBox(QWidget *parent = nullptr);

    // The font of that name (case ignored), else the first of the list;
    // nothing for an empty list.
    void setCurrentFont(const QString &name);
    CZFont currentFont() const;
};
