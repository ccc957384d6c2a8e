#pragma once

// Compact numeric fields of the machine control panels: a label, a spin box
// and a menu of preset values. The shown value is in display units; the
// owner converts to and from millimetres. EasySpeedWidget and
// EasyDistanceWidget pick their presets, range and suffix from the control
// units.
//
//   auto *speed = new EasySpeedWidget(tr("Speed: XY:"), {4, 16}, {250, 800},
//                                     {0.2f, 0.5f}, {10, 30}, Qt::Horizontal, this);
//   connect(speed, &EasyFloatWidget::valueChanged, this, &Panel::onSpeed);

#include <QList>
#include <QWidget>

class QDoubleSpinBox;
class QLabel;
class QToolButton;

class EasyFloatWidget : public QWidget {
    Q_OBJECT

public:
    EasyFloatWidget(const QString &label, Qt::Orientation orientation, QWidget *parent = nullptr);

    float value() const;
    // Shows the value without emitting valueChanged (no echo).
    void setValue(float value);
    void retranslate(const QString &label);
    void setShowUnitSuffix(bool show);
    // Picks range, presets and suffix for the control units.
    virtual void configureUnits() = 0;

    QDoubleSpinBox *spinBox() const { return m_spin; }
    QLabel *label() const { return m_label; }
    QToolButton *presetButton() const { return m_presets; }
    const QList<float> &presets() const { return m_presetValues; }

signals:
    void valueChanged(float value);

protected:
    void applyConfiguration(const QList<float> &presets, float min, float max, float step,
                            int decimals, const QString &suffix);

private:
    QLabel *m_label;
    QDoubleSpinBox *m_spin;
    QToolButton *m_presets;
    QList<float> m_presetValues;
    QString m_suffix;
    bool m_showSuffix = true;
};

class EasySpeedWidget : public EasyFloatWidget {
    Q_OBJECT

public:
    EasySpeedWidget(const QString &label, const QList<float> &mmPerSec,
                    const QList<float> &mmPerMin, const QList<float> &inPerSec,
                    const QList<float> &inPerMin, Qt::Orientation orientation,
                    QWidget *parent = nullptr);
    void configureUnits() override;

private:
    QList<float> m_lists[4];
};

class EasyDistanceWidget : public EasyFloatWidget {
    Q_OBJECT

public:
    EasyDistanceWidget(const QString &label, const QList<float> &metric, const QList<float> &inch,
                       Qt::Orientation orientation, QWidget *parent = nullptr);
    void configureUnits() override;

private:
    QList<float> m_metric;
    QList<float> m_inch;
};
