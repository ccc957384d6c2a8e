#pragma once

#include <QDialog>

#include <memory>

class QDialogButtonBox;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

// Asks for one number: a caption, a spin box with one decimal, OK and
// Cancel. Run it through the prompt service (Core_Prompt::RunModal), which
// tests answer.
//
//   EditGenericNumberDialog dialog(window);
//   dialog.SetLabel(tr("Depth:"));
//   dialog.SetMinMax(0, 50);
//   dialog.SetValue(depth);
//   if (Core_Prompt::RunModal(&dialog) == QDialog::Accepted)
//       depth = dialog.GetValue();
class EditGenericNumberDialog : public QDialog {
    Q_OBJECT

public:
    explicit EditGenericNumberDialog(QWidget *parent = nullptr);
    ~EditGenericNumberDialog() override;

    void SetLabel(const QString &caption);
    void SetMinMax(float minimum, float maximum);
    void SetValue(float value);
    float GetValue() const;

private:
    struct Form {
        QVBoxLayout *verticalLayout = nullptr;
        QHBoxLayout *horizontalLayout = nullptr;
        QLabel *lblNumberLabel = nullptr;
        QDoubleSpinBox *sbValue = nullptr;
        QSpacerItem *horizontalSpacer = nullptr;
        QDialogButtonBox *buttonBox = nullptr;
    };
    std::unique_ptr<Form> m_form;
};
