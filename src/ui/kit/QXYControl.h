#pragma once

#include "ui/widgets/QNumEntry.h"

#include <QWidget>

#include <memory>

class ClickableLabel;
class QGridLayout;
class QXYControl;

// Told when the user changes a value of a paired X/Y control. The value is in
// millimetres for millimetre and inch entries, the plain number otherwise.
class QXYControlChange {
public:
    virtual ~QXYControlChange() = default;
    virtual void QXY_ValueChanged(QXYControl const *control, bool isX, float value) = 0;
};

// Two numeric entries for an X and a Y value, each with a clickable caption
// and unit label. Edits are reported once per real change through the
// listener; values written by the owner are not reported back.
class QXYControl : public QWidget {
    Q_OBJECT

public:
    enum Axis { X = 0, Y = 1 };

    // The listener is not owned and must outlive the control.
    QXYControl(QWidget *parent, QXYControlChange *listener);
    ~QXYControl() override;

    QNumEntry *getXWidget() const;
    QNumEntry *getYWidget() const;

    void setMinMax(float minimum, float maximum, float step, int decimals, QNumEntry::Unit unit);
    void setUnits(QNumEntry::Unit unit);
    void setValue(float value, Axis axis);
    void setValue(float x, float y, QNumEntry::Unit unit);
    void setText(const QString &caption, Axis axis);
    void setText(const QString &xCaption, const QString &yCaption);
    void setPostfix(const QString &unitText);
    void Retranslate() { }

public slots:
    void XClicked();
    void YClicked();
    void on_sbX_editingFinished();
    void on_sbY_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Form {
        QGridLayout *gridLayout = nullptr;
        ClickableLabel *lblX = nullptr;
        QNumEntry *sbX = nullptr;
        ClickableLabel *lblXPostfix = nullptr;
        ClickableLabel *lblY = nullptr;
        QNumEntry *sbY = nullptr;
        ClickableLabel *lblYPostfix = nullptr;
    };

    void report(QNumEntry *entry, float &last, bool isX);

    std::unique_ptr<Form> m_form;
    // No value is known before the first write or edit: the first edit is
    // always reported.
    float m_lastX;
    float m_lastY;
    bool m_updating = false;
    bool m_widthPending = true;
    QXYControlChange *m_listener = nullptr;
};
