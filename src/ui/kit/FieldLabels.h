#pragma once

#include <QObject>

class QWidget;

// Aligns the labels of form fields as the current style asks: with the
// style feature "FieldLabelsRight" (or "FieldLabelsLeft") every text label
// that stands left of an input field in a grid layout is aligned right (or
// left). Each changed label remembers its own alignment, which comes back
// when the style asks for neither. Works application-wide once installed.
class FieldLabels : public QObject {
    Q_OBJECT

public:
    explicit FieldLabels(QObject *parent = nullptr);

    // One instance on the application; later calls do nothing.
    static void install();
    // Aligns or restores the field labels below root.
    static void apply(QWidget *root);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
