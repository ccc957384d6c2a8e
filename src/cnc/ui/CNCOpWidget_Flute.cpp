#include "cnc/ui/CNCOpWidget_Flute.h"

#include "cnc/ui/FlutingPatternWidget.h"
#include "cnc/ui/OperationHeader.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "operations/Cut_Flute.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/widgets/QNumEntry.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

double fluteDisplayPerMm() { return Globs::ContUnits()->type > 1 ? 1.0 / 25.4 : 1.0; }

} // namespace

CNCOpWidget_Flute::CNCOpWidget_Flute(QWidget *parent)
    : CNCOperationWidget(parent)
{
    setObjectName(QStringLiteral("CNCOpWidget_Flute"));
    sbFinalWidth = new SmartDoubleSpinBox(this);
    sbFinalWidth->setObjectName(QStringLiteral("sbFinalWidth"));
    pattern = new FlutingPatternWidget(this);
    addFieldAfter(neFinalDepth, tr("Final Width"), sbFinalWidth, gridDepthsAndEntry,
                  CutMaskOf(CutSetting::Flute));
    if (parent
        && QLatin1String(parent->metaObject()->className()) == QLatin1String("CNCOperationDialog"))
        parent->installEventFilter(this);
}

CNCOpWidget_Flute::~CNCOpWidget_Flute()
{
    if (m_refreshTimer != -1)
        killTimer(m_refreshTimer);
}

void CNCOpWidget_Flute::Layout(CutSetting::CutType)
{
    delete layout();
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(2);
    grid->addWidget(header, 0, 0, 1, 3);
    grid->addWidget(gbToolSetup, 1, 0);
    grid->addWidget(gbDepthsAndEntry, 2, 0);
    grid->addWidget(pattern, 1, 1, 2, 1);
    grid->addWidget(gbFeedsAndSpeeds, 1, 2);
    grid->addWidget(gbVacuumAndCoolant, 2, 2);
    grid->setRowStretch(0, 0);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (QGroupBox *unused : { gbTabs, gbClearingPattern, gbOperationPreview })
        unused->hide();
}

void CNCOpWidget_Flute::Configure(CutSetting::CutType kind)
{
    pattern->Configure();
    connect(pattern, &FlutingPatternWidget::optionChanged, this, [this] {
        refreshFields();
        refreshImages();
        CutOptionChanged();
    });
    connect(pattern, &FlutingPatternWidget::valueEdited, this,
            &CNCOperationWidget::onCutValueEdited);
    connect(sbFinalWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CNCOpWidget_Flute::onMaxFinalWidthChanged);
    connect(neFinalDepth, &QNumEntry::editingFinished, this,
            &CNCOpWidget_Flute::onFinalDepthChangedForWidth);
    sbFinalWidth->setRange(0.0, 100.0);
    sbFinalWidth->setDecimals(2);
    sbFinalWidth->setSingleStep(0.02);
    sbFinalWidth->setSuffix(DistSuffix());
    CNCOperationWidget::Configure(kind);
}

void CNCOpWidget_Flute::setFinalWidthRange()
{
    const double low = std::max(0.0, 2.0 * double(m_tool.GetRadiusAtHeight(m_tool.tipLengthMm)));
    const double high = double(m_tool.diameterMm);
    const QSignalBlocker blocker(sbFinalWidth);
    sbFinalWidth->setRange(low * fluteDisplayPerMm(), high * fluteDisplayPerMm());
}

void CNCOpWidget_Flute::populateFromTool()
{
    CNCOperationWidget::populateFromTool();
    setFinalWidthRange();
}

void CNCOpWidget_Flute::populate(const Cut_Cnc *op)
{
    const auto *flute = dynamic_cast<const Cut_Flute *>(op);
    if (!flute)
        return;
    setFinalWidthRange();
    {
        const QSignalBlocker blocker(sbFinalWidth);
        sbFinalWidth->setValue(2.0 * double(m_tool.GetRadiusAtHeight(flute->finalDepth))
                               * fluteDisplayPerMm());
    }
    pattern->Populate(*flute);
    QTimer::singleShot(0, this, &CNCOpWidget_Flute::refreshFlutePreview);
}

void CNCOpWidget_Flute::capture(Cut_Cnc *op) const
{
    if (auto *flute = dynamic_cast<Cut_Flute *>(op))
        pattern->Capture(*flute);
}

void CNCOpWidget_Flute::onFinalDepthChangedForWidth()
{
    const double width
        = std::max(0.0, 2.0 * double(m_tool.GetRadiusAtHeight(GetDist(neFinalDepth))));
    const QSignalBlocker blocker(sbFinalWidth);
    sbFinalWidth->setValue(width * fluteDisplayPerMm());
}

void CNCOpWidget_Flute::refreshFlutePreview()
{
    onFinalDepthChangedForWidth();
    pattern->refreshPreview(m_tool, GetDist(neFinalDepth));
}

void CNCOpWidget_Flute::onMaxFinalWidthChanged(double width)
{
    const float height
        = m_tool.FindClosestHeightForRadius(float(width / fluteDisplayPerMm() / 2.0));
    if (height < 0.0f)
        return;
    {
        const QSignalBlocker blocker(neFinalDepth);
        SetDist(neFinalDepth, height);
    }
    refreshFinalDepthWarning();
    pattern->refreshPreview(m_tool, height);
}

void CNCOpWidget_Flute::refreshWarnings()
{
    refreshStartDepthWarning();
    refreshFinalDepthWarning();
    refreshDepthPerPassWarning();
    refreshSpindleWarning();
}

void CNCOpWidget_Flute::startRefresh(int delayMs)
{
    if (m_refreshTimer == -1)
        m_refreshTimer = startTimer(delayMs);
}

void CNCOpWidget_Flute::resizeEvent(QResizeEvent *event)
{
    CNCOperationWidget::resizeEvent(event);
    startRefresh(100);
}

bool CNCOpWidget_Flute::eventFilter(QObject *object, QEvent *event)
{
    if (object == parent() && event->type() == QEvent::ActivationChange && window()
        && window() == QApplication::activeWindow())
        startRefresh(25);
    return CNCOperationWidget::eventFilter(object, event);
}

void CNCOpWidget_Flute::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_refreshTimer)
        return;
    killTimer(m_refreshTimer);
    m_refreshTimer = -1;
    refreshFlutePreview();
}
