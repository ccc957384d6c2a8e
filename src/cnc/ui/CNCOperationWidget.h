#pragma once

#include "cnc/ui/CNCWidgetHelper.h"

#include "operations/CutSetting.h"
#include "operations/cncToolDef.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

struct CNCTabs;
class Cut_Cnc;
class FieldWarning;
class OperationHeader;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QNumEntry;
class QPushButton;
class VacuumAndCoolantWidget;

// The form that edits one CNC operation, and the base of the kind pages.
// It builds every row of every kind once, registers each with the kinds
// that use it, and Configure(kind) shows the kind's rows, fills the lists
// (each item carries its stored code) and sets ranges and units. Populate
// shows an operation and Capture writes the form into one; both go through
// the virtual operations below, which kind pages replace. Distances are
// stored in mm and feeds in mm/s; the entries convert to the display units.
class CNCOperationWidget : public CNCWidgetHelper {
    Q_OBJECT

public:
    explicit CNCOperationWidget(QWidget *parent = nullptr);
    ~CNCOperationWidget() override;

    virtual void Capture(CutSetting *op) const;
    virtual void Populate(const CutSetting *op);
    virtual void Configure(CutSetting::CutType kind);
    virtual void Layout(CutSetting::CutType kind);

    // Whether the operation's tool may be used for its kind (OK follows it).
    bool isToolAccepted() const { return m_toolAccepted; }
    const cncToolDef &tool() const { return m_tool; }
    int kind() const { return m_kind; }
    uint32_t excludedTools() const { return m_excludedTools; }

    // Shows generation's refusal at the rows it concerns; true when a row took it.
    bool showEngineMessage(const QString &message);

    // The resource a picture name stands for in the current theme scheme.
    static QString themedPicturePath(const QString &name);
    QPixmap themedPixmap(const QString &name, double ratio) const;
    // The names of the pictures shown last (empty when cleared).
    QString patternPictureName() const { return m_patternName; }
    QString cutPictureName() const { return m_cutName; }

    static int toolPathFor(bool useTrochoidal, bool halfCircle);
    // Selects the item whose data is value, else the first; reads the data.
    static void setEnum(QComboBox *combo, int value);
    static int getEnum(const QComboBox *combo);

    // The controls, for the kind pages and for tests.
    OperationHeader *header = nullptr;
    QGroupBox *gbToolSetup = nullptr;
    QGroupBox *gbClearingPattern = nullptr;
    QGroupBox *gbOperationPreview = nullptr;
    QGroupBox *gbDepthsAndEntry = nullptr;
    QGroupBox *gbFeedsAndSpeeds = nullptr;
    QGroupBox *gbVacuumAndCoolant = nullptr;
    QGroupBox *gbTabs = nullptr;
    QGridLayout *gridToolSetup = nullptr;
    QGridLayout *gridClearingPattern = nullptr;
    QGridLayout *gridOperationPreview = nullptr;
    QGridLayout *gridDepthsAndEntry = nullptr;
    QGridLayout *gridFeedsAndSpeeds = nullptr;
    QGridLayout *gridTabs = nullptr;

    QLabel *lblToolName = nullptr;
    QLabel *lblToolNumber = nullptr;
    QLabel *lblToolDiameter = nullptr;
    QLabel *lblToolLength = nullptr;
    QLabel *lblFluteCount = nullptr;
    QNumEntry *neClearToolDiameter = nullptr;
    QPushButton *pbSelectTool = nullptr;
    QLabel *lblToolImage = nullptr;

    QComboBox *cbClearingPattern = nullptr;
    QComboBox *cbOutlinePass = nullptr;
    QComboBox *cbCutOrder = nullptr;
    QComboBox *cbCutDirection = nullptr;
    QComboBox *cbStyle = nullptr;
    QComboBox *cbSide = nullptr;
    QDoubleSpinBox *sbRasterAngle = nullptr;
    QNumEntry *neAllowance = nullptr;
    QNumEntry *neStockToLeave = nullptr;
    QComboBox *cbToolPath = nullptr;
    QNumEntry *neTrochoidDiameter = nullptr;
    QNumEntry *neTrochoidStepSize = nullptr;

    QLabel *lblPatternPreview = nullptr;
    QLabel *lblCutPreview = nullptr;

    QNumEntry *neStartDepth = nullptr;
    QNumEntry *neFinalDepth = nullptr;
    QNumEntry *nePassDepth = nullptr;
    QComboBox *cbEntryType = nullptr;
    QDoubleSpinBox *sbRampAngle = nullptr;
    QCheckBox *chkUseClearedPocket = nullptr;
    QNumEntry *neStepover = nullptr;
    QDoubleSpinBox *sbStepoverPercent = nullptr;
    QDoubleSpinBox *sbFaceClearance = nullptr;

    QDoubleSpinBox *sbFeedRate = nullptr;
    QCheckBox *chkUseInitialFeedScale = nullptr;
    QCheckBox *chkRapidSkips = nullptr;
    QDoubleSpinBox *sbInitialFeedScale = nullptr;
    QDoubleSpinBox *sbRampFeed = nullptr;
    QDoubleSpinBox *sbSpindleSpeed = nullptr;
    QDoubleSpinBox *sbPlunge = nullptr;
    QLabel *lblChipLoad = nullptr;

    VacuumAndCoolantWidget *vacuumAndCoolant = nullptr;

    QComboBox *cbTabType = nullptr;
    QNumEntry *neTabSize = nullptr;
    QNumEntry *neTabHeight = nullptr;

    FieldWarning *warnSide = nullptr;
    FieldWarning *warnToolPath = nullptr;
    FieldWarning *warnStartDepth = nullptr;
    FieldWarning *warnFinalDepth = nullptr;
    FieldWarning *warnPassDepth = nullptr;
    FieldWarning *warnStepover = nullptr;
    FieldWarning *warnSpindle = nullptr;

signals:
    void toolSelected();

public slots:
    void onTabsToggled(bool on);
    void onCbTabTypeChanged(int index);
    void onPbSelectToolClicked();
    void onCbUseInitialFeedScaleClicked();
    void onCutOptionChanged(int index);
    void onClearingPatternChanged(int index);
    void onRasterAngleChanged(double angle);
    void onCutValueEdited();
    void onStepoverDistanceChanged();
    void onStepoverPercentChanged(double percent);
    virtual void onFeedsAndSpeedsChanged();
    void onToolPathToggled();
    void onTrochoidalDiameterChanged();
    void onTrochoidalStepSizeChanged();
    void onRadiusClearancePercentChanged(double percent);

protected:
    virtual void capture(Cut_Cnc *op) const;
    virtual void populate(const Cut_Cnc *op);
    virtual void capture_base(Cut_Cnc *op) const;
    virtual void populate_base(const Cut_Cnc *op);
    virtual void populateFromTool();
    virtual void CutOptionChanged() { }
    virtual void CutValueEdited() { }
    virtual void refreshFields();
    virtual void refreshImages();
    virtual void refreshWarnings();
    virtual void refreshImagesAffectedByTool() { }
    virtual void refreshSideWarning();
    virtual void refreshStartDepthWarning();
    virtual void refreshFinalDepthWarning();
    virtual void refreshDepthPerPassWarning();
    virtual void refreshStepoverWarning();
    virtual void refreshSpindleWarning();
    virtual void refreshToolPathWarning();

    void refreshToolImage();
    void refreshTrochoidalLimits();
    void refreshPocketImage();
    void showPattern(const QString &name);
    void showCut(const QString &name);
    // The tool choice after the picker answered (also for tests of pages).
    void acceptTool(const cncToolDef &tool);

    bool isTrochoidal() const;
    bool isPocketKind() const;
    // Per-second speeds: unit systems 0, 2 and 4.
    static bool speedsPerSecond();
    // The distance unit of the display speed unit ("mm" for codes 4 and 5).
    static QString speedDistanceAbbrev();
    static double projectMaxDepth(bool *known);

    void populateTabs(const CNCTabs &tabs);
    void captureTabs(CNCTabs &tabs) const;
    void capturePocketFields(Cut_Cnc *op) const;
    void populatePocketFields(const Cut_Cnc *op);
    void populateLinkedDepths(const CutSetting *op, bool vcarveRule);
    QList<QWidget *> distanceEntries() const;

    cncToolDef m_tool;
    uint32_t m_excludedTools = 0;
    int m_kind = CutSetting::NoKind;
    bool m_toolAccepted = true;
    // "Direct" shows no half-circle choice; the stored one is kept for a later switch back.
    bool m_storedHalfCircle = true;
    QString m_patternName;
    QString m_cutName;
};
