#pragma once

#include "cnc/ui/CNCOperationWidget.h"

#include <QList>

class QSpinBox;
class QVBoxLayout;

// The thread milling page: thread geometry tied to the thread mill's
// profile (auto-fit of pitch and diameters), lengths and clearances with
// minimums from the tool, one engagement row per milling pass, and the
// operation model's geometry checks shown at their fields. It keeps the
// shared header, tool, feeds and coolant groups and the Start Depth entry.
class CNCOpWidget_ThreadMilling : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_ThreadMilling(QWidget *parent = nullptr);

    void Configure(CutSetting::CutType kind) override;
    void Layout(CutSetting::CutType kind) override;

    QGroupBox *gbThreadGeometry = nullptr;
    QGroupBox *gbLengths = nullptr;
    QGroupBox *gbPasses = nullptr;
    QGroupBox *gbFinish = nullptr;
    QComboBox *cbThreadType = nullptr;
    QComboBox *cbHand = nullptr;
    QComboBox *cbHelixDirection = nullptr;
    QNumEntry *neMajorDiameter = nullptr;
    FieldWarning *warnMajor = nullptr;
    QNumEntry *neMinorDiameter = nullptr;
    FieldWarning *warnMinor = nullptr;
    QNumEntry *nePitch = nullptr;
    QCheckBox *chkAutoFit = nullptr;
    QSpinBox *sbStarts = nullptr;
    QDoubleSpinBox *sbTaperAngle = nullptr;
    QNumEntry *neTopClearance = nullptr;
    QNumEntry *neThreadLength = nullptr;
    FieldWarning *warnThreadLength = nullptr;
    QNumEntry *neBottomClearance = nullptr;
    QSpinBox *sbPasses = nullptr;
    QSpinBox *sbSpringPasses = nullptr;
    QNumEntry *neCompensation = nullptr;
    QDoubleSpinBox *sbAngularResolution = nullptr;
    QList<QDoubleSpinBox *> passBoxes;

public slots:
    void onPassCountChanged(int count);
    void refreshThreadMillingWarnings();
    void onPitchEditingFinished();
    void onDiameterEditingFinished();

protected:
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void populateFromTool() override;
    void refreshFields() override { }
    void refreshImages() override { }
    void refreshWarnings() override { }

    void applyPitchGating();
    void buildPassWidgets(int count);
    void applyCompensationOffsetRange();
    void applyDepthAndClearanceMins();
    // Δt: the tool's thread depth as a difference of diameters (mm).
    double toolThreadDepth() const;

private:
    QVBoxLayout *m_passRows = nullptr;
    bool m_updating = false;
};
