#pragma once

#include "cnc/ui/CNCOperationWidget.h"
#include "cnc/ui/FinishStepover.h"

// The V-carve page: an optional depth limit and, only with it, an optional
// finish stepover.
class CNCOpWidget_VCarve : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_VCarve(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;

    QCheckBox *chkLimitMaxDepth = nullptr;
    QNumEntry *neMaxDepth = nullptr;
    FieldWarning *warnMaxDepth = nullptr;
    QCheckBox *chkUseFinishStepover = nullptr;
    FinishStepover finish;

public slots:
    void onFinishStepoverDistanceChanged();
    void onFinishStepoverPercentChanged(double percent);

protected:
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void CutOptionChanged() override;
    void CutValueEdited() override { refreshWarnings(); }
    void refreshFields() override { }
    void refreshImages() override { refreshPocketImage(); }
    void refreshWarnings() override;

    void refreshMaxDepthWarning();
};

// The pages of a V-carved inlay's two halves: the inlay depth (and for the
// plug its surface and glue gaps) and the finish stepover.
class CNCOpWidget_VCarveInlayPocket : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_VCarveInlayPocket(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;

    QNumEntry *neInlayDepth = nullptr;
    FieldWarning *warnInlayDepth = nullptr;
    QCheckBox *chkUseFinishStepover = nullptr;
    FinishStepover finish;

public slots:
    void onFinishStepoverDistanceChanged();
    void onFinishStepoverPercentChanged(double percent);

protected:
    explicit CNCOpWidget_VCarveInlayPocket(QWidget *parent, int kind);
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void CutOptionChanged() override;
    void CutValueEdited() override { refreshWarnings(); }
    void refreshFields() override { }
    void refreshImages() override { refreshPocketImage(); }
    void refreshWarnings() override;

    virtual void refreshDepthWarnings();
    void addFinishRows(int kind);
};

class CNCOpWidget_VCarveInlayPlug : public CNCOpWidget_VCarveInlayPocket {
    Q_OBJECT

public:
    explicit CNCOpWidget_VCarveInlayPlug(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;

    QNumEntry *neSurfaceGap = nullptr;
    FieldWarning *warnSurfaceGap = nullptr;
    QNumEntry *neGlueGap = nullptr;
    FieldWarning *warnGlueGap = nullptr;

protected:
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void refreshDepthWarnings() override;
};
