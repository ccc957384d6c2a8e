#pragma once

#include "cnc/ui/CNCOperationWidget.h"

class FlutingPatternWidget;

// The flute page: the fluting pattern (entry and exit ramps with a preview
// of the groove) in place of the clearing, preview and tabs groups, and a
// Final Width that follows the final depth through the tool's profile.
// Resizes and activations are coalesced into one delayed preview refresh.
class CNCOpWidget_Flute : public CNCOperationWidget {
    Q_OBJECT

public:
    explicit CNCOpWidget_Flute(QWidget *parent = nullptr);
    ~CNCOpWidget_Flute() override;

    void Configure(CutSetting::CutType kind) override;
    void Layout(CutSetting::CutType kind) override;
    bool eventFilter(QObject *object, QEvent *event) override;

    QDoubleSpinBox *sbFinalWidth = nullptr;
    FlutingPatternWidget *pattern = nullptr;
    bool refreshPending() const { return m_refreshTimer != -1; }

public slots:
    void onMaxFinalWidthChanged(double width);
    void onFinalDepthChangedForWidth();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void capture(Cut_Cnc *op) const override;
    void populate(const Cut_Cnc *op) override;
    void populateFromTool() override;
    void CutOptionChanged() override { refreshFlutePreview(); }
    void CutValueEdited() override { refreshFlutePreview(); }
    void refreshFields() override { }
    void refreshImages() override { refreshFlutePreview(); }
    void refreshWarnings() override;
    void refreshImagesAffectedByTool() override { refreshFlutePreview(); }

    void refreshFlutePreview();
    void setFinalWidthRange();
    void startRefresh(int delayMs);

private:
    int m_refreshTimer = -1;
};
