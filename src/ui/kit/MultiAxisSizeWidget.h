#pragma once

#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>
#include <QWidget>

class Core_Style;
class Core_Theme;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QShowEvent;
class QToolButton;

// Edits the size of an object along several axes at once: one field per
// axis, a padlock that links the axes, a reset to the default sizes and a
// switch between absolute sizes and percentages of the defaults.
//
// The widget keeps the sizes itself (in the caller's length unit); the fields
// only show them. Owners read Sizes() or Scale(int) when ValuesChanged()
// arrives. The child controls are built on the first show; before that the
// setters only store values, emit nothing, and the queries answer 0 or empty
// lists. A linked edit moves every other axis by the same change of scale
// (percentage points), each clamped into its own range.
class MultiAxisSizeWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr QMargins DEFAULT_WIDGET_MARGINS { 6, 6, 6, 6 };
    static constexpr QSize DEFAULT_ICON_SIZE { 18, 18 };
    static constexpr double SCALE_STEP = 1.0;
    static constexpr int SCALE_DECIMAL = 2;
    static const QString ICON_PATH_LINK_OFF;
    static const QString ICON_PATH_LINK_ON;
    static const QString ICON_PATH_RESET;
    static const QString ICON_PATH_SCALE_MODE;
    static const QString DEFAULT_TITLE_STYLESHEET;
    static const QString DEFAULT_AXIS_LABEL_STYLESHEET;
    static const QString DEFAULT_AXIS_SPIN_STYLESHEET;
    static const QString DEFAULT_BUTTON_STYLESHEET;

    // An axis count below 1 gives a widget without axes, fields or buttons.
    MultiAxisSizeWidget(QWidget *parent, int axisCount);
    ~MultiAxisSizeWidget() override;

    // --- Queries ---------------------------------------------------------------
    int AxisCount() const { return m_axisCount; }
    QString Title() const;
    QString AxisTitle(int axis) const;
    QList<QString> AxisTitles() const;
    QString SizeSuffix() const { return m_sizeSuffix; }
    QString ScaleSuffix() const { return m_scaleSuffix; }
    Core_Style *Style() const { return m_style; }
    Core_Theme *Theme() const { return m_theme; }
    bool IsSizeMode() const { return m_sizeMode; }
    bool IsScaleMode() const { return !m_sizeMode; }
    bool CompactModeEnabled() const { return m_compactMode; }
    bool Enabled() const { return m_enabled; }

    float Size(int axis) const { return valueAt(m_sizes, axis); }
    QList<float> Sizes() const { return listOnceBuilt(m_sizes); }
    float Minimum(int axis) const { return valueAt(m_minimums, axis); }
    QList<float> Minimums() const { return listOnceBuilt(m_minimums); }
    float Maximum(int axis) const { return valueAt(m_maximums, axis); }
    QList<float> Maximums() const { return listOnceBuilt(m_maximums); }
    float Step(int axis) const { return valueAt(m_steps, axis); }
    QList<float> Steps() const { return listOnceBuilt(m_steps); }
    int Decimal(int axis) const;
    QList<int> Decimals() const;
    float Default(int axis) const { return valueAt(m_defaults, axis); }
    QList<float> Defaults() const { return listOnceBuilt(m_defaults); }
    // Size over default of the axis (1.0 is 100 %); 0 for an invalid axis,
    // a default of 0 and before the controls exist.
    float Scale(int axis) const;
    QList<float> Scales() const;

    // The axis fields in axis order, then the link, reset and scale-mode
    // buttons; empty before the controls exist.
    QList<QWidget *> GetTabOrderedList() const;

    // --- Conversions and clamping (no state change) -----------------------------
    float getScaleFromSize(int axis, float size) const;
    float getSizeFromScale(int axis, float scale) const;
    float getClampedSize(int axis, float size) const;
    float getClampedScale(int axis, float scale) const;
    // The largest per-axis clamped scale: held back only when every axis
    // limits it.
    float getClampedUniformScale(float scale) const;

    // --- Setters -------------------------------------------------------------------
    void SetSize(float size);
    void SetSize(int axis, float size);
    void SetSizes(const QList<float> &sizes);
    void SetScale(float scale);
    void SetScale(int axis, float scale);
    void SetScales(const QList<float> &scales);
    void SetDefault(float size);
    void SetDefault(int axis, float size);
    void SetDefaults(const QList<float> &defaults);
    void SetMinimum(float minimum);
    void SetMinimum(int axis, float minimum);
    void SetMinimums(const QList<float> &minimums);
    void SetMaximum(float maximum);
    void SetMaximum(int axis, float maximum);
    void SetMaximums(const QList<float> &maximums);
    void SetStep(float step);
    void SetStep(int axis, float step);
    void SetSteps(const QList<float> &steps);
    void SetDecimal(int decimals);
    void SetDecimal(int axis, int decimals);
    void SetDecimals(const QList<int> &decimals);
    void SetTitle(const QString &title);
    void SetAxisTitle(int axis, const QString &title);
    void SetAxisTitles(const QList<QString> &titles);
    void SetSizeSuffix(const QString &suffix);
    void SetScaleSuffix(const QString &suffix);
    void SetSizeMode();
    void SetScaleMode();
    void SetUniformSizingEnabled(bool enabled);
    void SetCompactModeEnabled(bool enabled);
    void SetEnabled(bool enabled);
    // Only before the controls exist.
    void SetButtonTooltips(const QString &link, const QString &scaleMode, const QString &reset);
    void SetStyle(Core_Style *style);
    void SetTheme(Core_Theme *theme);
    // Only before the controls exist; sizes become the defaults.
    void SetupAllSizes(const QList<float> &minimums, const QList<float> &maximums,
                       const QList<float> &steps, const QList<int> &decimals,
                       const QList<float> &defaults);
    void SetupAllSizes(float minimum, float maximum, float step, int decimals,
                       const QList<float> &defaults);
    // Every axis back to its default, clamped into its range.
    void Reset();

    // --- Refreshes (nothing before the controls exist) ---------------------------
    void updateEnabled();
    void updateLayout();
    void updateRanges();
    void updateValues();
    void updateTitles();
    void updateStyle();

signals:
    void ValuesChanged();

public slots:
    void onAxisSpinBoxValueChanged(double value, int axis);
    void onButtonLinkClicked();
    void onButtonResetClicked();
    void onButtonScaleModeClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isValidAxis(int axis) const { return axis >= 0 && axis < m_axisCount; }
    float valueAt(const QList<float> &list, int axis) const;
    QList<float> listOnceBuilt(const QList<float> &list) const;
    float displayedScalePercent(int axis, float size) const;
    void initUi();
    void changeSizesUniform(int axis, float newSize);
    // Runs the setter with the updating flag set, then refreshes values once.
    template<typename Setter> void batchValues(int count, Setter setter);
    template<typename Setter> void batchRanges(int count, Setter setter);

    bool m_updating = false;
    bool m_uiBuilt = false;
    bool m_enabled = true;
    bool m_compactMode = false;
    bool m_sizeMode = false;
    bool m_uniformSizing = true;
    int m_axisCount = 0;
    QList<QString> m_axisTitles;
    QList<float> m_sizes;
    QList<float> m_defaults;
    QList<float> m_minimums;
    QList<float> m_maximums;
    QList<float> m_steps;
    QList<int> m_decimals;
    QString m_sizeSuffix;
    QString m_scaleSuffix;
    Core_Style *m_style = nullptr; // not owned
    Core_Theme *m_theme = nullptr; // not owned
    QGridLayout *m_grid = nullptr;
    QLabel *m_titleLabel = nullptr;
    QList<QLabel *> m_axisLabels; // children; not owned by the list
    QList<QDoubleSpinBox *> m_axisFields; // children; not owned by the list
    QToolButton *m_linkButton = nullptr;
    QToolButton *m_resetButton = nullptr;
    QToolButton *m_scaleModeButton = nullptr;
};
