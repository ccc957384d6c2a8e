#pragma once

#include "cnc/ui/CNCOperationWidget.h"

// The texturing page: the ranges of the strokes' depth and length, their
// scatter and overlap, and the shape of a stroke's ends.
class CNCOpWidget_Texturing : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_Texturing(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;

    QNumEntry *neMinDepth = nullptr;
    FieldWarning *warnMinDepth = nullptr;
    QNumEntry *neMaxDepth = nullptr;
    FieldWarning *warnMaxDepth = nullptr;
    QDoubleSpinBox *sbStepoverVariance = nullptr;
    QNumEntry *neMinLength = nullptr;
    QNumEntry *neMaxLength = nullptr;
    FieldWarning *warnMaxLength = nullptr;
    QNumEntry *neDiscardBelow = nullptr;
    QDoubleSpinBox *sbLineOverlap = nullptr;
    QCheckBox *chkOffsetAlternate = nullptr;
    QComboBox *cbStrokeShape = nullptr;
    QDoubleSpinBox *sbRampPercent = nullptr;

protected:
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void CutOptionChanged() override { }
    void CutValueEdited() override { refreshWarnings(); }
    void refreshFields() override;
    void refreshImages() override { refreshPocketImage(); }
    void refreshWarnings() override;

    void refreshDepthWarnings();
    void refreshLengthWarnings();
};
