#pragma once

#include "cnc/ui/CNCOperationWidget.h"

// The chamfer page: where the chamfer is measured from, its width and the
// bit's tip offset; the shared Side list is the chamfer's side.
class CNCOpWidget_Chamfer : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_Chamfer(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;

    QComboBox *cbMeasuredFrom = nullptr;
    QNumEntry *neChamferWidth = nullptr;
    QNumEntry *neTipOffset = nullptr;

protected:
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void CutOptionChanged() override { }
    void CutValueEdited() override;
    void refreshFields() override { }
    void refreshImages() override;
    void refreshWarnings() override;
};
