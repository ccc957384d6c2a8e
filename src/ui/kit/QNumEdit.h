#pragma once

#include <QFrame>

#include <memory>

class CZSpinBox;
class QHBoxLayout;
class QLabel;
class QNumEdit;

// Told when the user changes the value of a labelled numeric edit.
class QNumEditChange {
public:
    virtual ~QNumEditChange() = default;
    virtual void QNumEdit_ValueChanged(QNumEdit const *edit, float value) = 0;
};

// A caption and one double spin box in a frame. Values written by the owner
// are not reported back; every editingFinished() with text other than the
// last written text reports the value.
class QNumEdit : public QFrame {
    Q_OBJECT

public:
    // The listener is not owned and must outlive the edit.
    QNumEdit(QWidget *parent, QNumEditChange *listener);
    ~QNumEdit() override;

    void setRange(float minimum, float maximum);
    void setDecimals(int decimals);
    void setValue(float value);
    void setText(const QString &caption);

public slots:
    void on_sbValue_valueChanged(double value);
    void on_sbValue_editingFinished();

private:
    struct Form {
        QHBoxLayout *horizontalLayout = nullptr;
        QLabel *lblName = nullptr;
        CZSpinBox *sbValue = nullptr;
    };

    std::unique_ptr<Form> m_form;
    QNumEditChange *m_listener = nullptr;
    QString m_lastText;
    bool m_updating = true;
};
