#pragma once

#include "cnc/ui/CNCOperationWidget.h"

// The drill page: the drilling cycle (plunge, peck, spot, countersink), the
// peck rows, the countersink's hole diameter, measuring depth from the tip,
// and the feed per revolution that follows from plunge and spindle speed.
class CNCOpWidget_Drill : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_Drill(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;

    QNumEntry *neDepthPerPeck = nullptr;
    QDoubleSpinBox *sbDwellTime = nullptr;
    QComboBox *cbRetractType = nullptr;
    QDoubleSpinBox *sbRetractRate = nullptr;
    QNumEntry *neRetractDistance = nullptr;
    QNumEntry *neHoleDiameter = nullptr;
    QComboBox *cbOperationType = nullptr;
    QCheckBox *chkMeasureFromTip = nullptr;
    QLabel *lblFeedPerRev = nullptr;
    FieldWarning *warnDepthPerPeck = nullptr;

public slots:
    void onFeedsAndSpeedsChanged() override;

protected:
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void populateFromTool() override;
    void CutOptionChanged() override;
    void CutValueEdited() override;
    void refreshFields() override;
    void refreshImages() override;
    void refreshWarnings() override;
    void refreshFinalDepthWarning() override;
    void refreshSpindleWarning() override;

    void refreshDepthPerPeckWarning();
    void refreshDrillImage();
};
