#include "cnc/ui/CNCOpWidget_ThreadMilling.h"

#include "cnc/ui/FieldWarning.h"
#include "cnc/ui/OperationHeader.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "operations/Cut_ThreadMilling.h"
#include "ui/widgets/QNumEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double ThreadTinyMm = 0.000001;

QNumEntry *threadEntry(QWidget *parent, const char *name)
{
    auto *entry = new QNumEntry(parent);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

QLabel *addThreadRow(QGridLayout *grid, const QString &caption, QWidget *widget,
                     FieldWarning *warning = nullptr)
{
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    auto *label = new QLabel(caption, widget->parentWidget());
    grid->addWidget(label, row, 0);
    grid->addWidget(widget, row, 1);
    if (warning)
        grid->addWidget(warning, row, 2);
    return label;
}

} // namespace

CNCOpWidget_ThreadMilling::CNCOpWidget_ThreadMilling(QWidget *parent)
    : CNCOperationWidget(parent)
{
    setObjectName(QStringLiteral("CNCOpWidget_ThreadMilling"));
    auto *geometry = new QGridLayout;
    gbThreadGeometry = new QGroupBox(tr("Thread Geometry"), this);
    gbThreadGeometry->setLayout(geometry);
    cbThreadType = new QComboBox(this);
    cbThreadType->setObjectName(QStringLiteral("cbThreadType"));
    cbThreadType->addItem(tr("Internal"), 0);
    cbThreadType->addItem(tr("External"), 1);
    cbHand = new QComboBox(this);
    cbHand->setObjectName(QStringLiteral("cbHand"));
    cbHand->addItem(tr("Right Hand"), 0);
    cbHand->addItem(tr("Left Hand"), 1);
    cbHelixDirection = new QComboBox(this);
    cbHelixDirection->setObjectName(QStringLiteral("cbHelixDirection"));
    cbHelixDirection->addItem(tr("Top Down"), 0);
    cbHelixDirection->addItem(tr("Bottom Up"), 1);
    neMajorDiameter = threadEntry(this, "neMajorDiameter");
    warnMajor = new FieldWarning(this);
    neMinorDiameter = threadEntry(this, "neMinorDiameter");
    warnMinor = new FieldWarning(this);
    nePitch = threadEntry(this, "nePitch");
    chkAutoFit = new QCheckBox(tr("Auto-fit pitch to tool slope"), this);
    chkAutoFit->setObjectName(QStringLiteral("chkAutoFit"));
    chkAutoFit->setChecked(true);
    chkAutoFit->setToolTip(
        tr("When on, editing pitch updates major/minor diameter (and vice versa) "
           "to keep the helix slope matched to the tool."));
    addThreadRow(geometry, tr("Type"), cbThreadType);
    addThreadRow(geometry, tr("Hand"), cbHand);
    addThreadRow(geometry, tr("Helix Direction"), cbHelixDirection);
    addThreadRow(geometry, tr("Major Diameter"), neMajorDiameter, warnMajor);
    addThreadRow(geometry, tr("Minor Diameter"), neMinorDiameter, warnMinor);
    addThreadRow(geometry, tr("Pitch"), nePitch);
    geometry->addWidget(chkAutoFit, geometry->rowCount(), 0, 1, 2);

    // Carried from populate to capture only.
    sbStarts = new QSpinBox(this);
    sbStarts->setRange(1, 10);
    sbStarts->hide();
    sbTaperAngle = new QDoubleSpinBox(this);
    sbTaperAngle->hide();

    auto *lengths = new QGridLayout;
    gbLengths = new QGroupBox(tr("Lengths and Clearances"), this);
    gbLengths->setLayout(lengths);
    neTopClearance = threadEntry(this, "neTopClearance");
    neThreadLength = threadEntry(this, "neThreadLength");
    warnThreadLength = new FieldWarning(this);
    neBottomClearance = threadEntry(this, "neBottomClearance");
    neBottomClearance->setEnabled(false);
    neBottomClearance->setToolTip(tr("Tool in the air"));
    const QString airTip = tr("Tool in the air, preparing height for engagement.");
    addThreadRow(lengths, tr("Top Clearance"), neTopClearance)->setToolTip(airTip);
    neTopClearance->setToolTip(airTip);
    addThreadRow(lengths, tr("Start Depth"), neStartDepth, warnStartDepth);
    addThreadRow(lengths, tr("Thread Length"), neThreadLength, warnThreadLength);
    addThreadRow(lengths, tr("Bottom Clearance"), neBottomClearance);

    auto *passes = new QVBoxLayout;
    gbPasses = new QGroupBox(tr("Milling Passes"), this);
    gbPasses->setLayout(passes);
    sbPasses = new QSpinBox(this);
    sbPasses->setObjectName(QStringLiteral("sbPasses"));
    sbPasses->setRange(1, 5);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Passes"), this));
    countRow->addWidget(sbPasses);
    countRow->addStretch();
    passes->addLayout(countRow);
    m_passRows = new QVBoxLayout;
    passes->addLayout(m_passRows);

    auto *finishGrid = new QGridLayout;
    gbFinish = new QGroupBox(tr("Finish and Resolution"), this);
    gbFinish->setLayout(finishGrid);
    sbSpringPasses = new QSpinBox(this);
    sbSpringPasses->setObjectName(QStringLiteral("sbSpringPasses"));
    sbSpringPasses->setRange(0, 5);
    neCompensation = threadEntry(this, "neCompensation");
    sbAngularResolution = new QDoubleSpinBox(this);
    sbAngularResolution->setObjectName(QStringLiteral("sbAngularResolution"));
    addThreadRow(finishGrid, tr("Spring Passes"), sbSpringPasses)
        ->setToolTip(tr("Repeat finish passes to improve accuracy"));
    addThreadRow(finishGrid, tr("Compensation Offset"), neCompensation)
        ->setToolTip(tr("Fine-tune the thread fit (tighter/negative or looser/positive)"));
    addThreadRow(finishGrid, tr("Angular Resolution"), sbAngularResolution);

    connect(sbPasses, qOverload<int>(&QSpinBox::valueChanged), this,
            &CNCOpWidget_ThreadMilling::onPassCountChanged);
    for (QNumEntry *diameter : { neMajorDiameter, neMinorDiameter }) {
        connect(diameter, &QNumEntry::textChanged, this,
                &CNCOpWidget_ThreadMilling::refreshThreadMillingWarnings);
        connect(diameter, &QNumEntry::editingFinished, this,
                &CNCOpWidget_ThreadMilling::refreshThreadMillingWarnings);
        connect(diameter, &QNumEntry::textChanged, this,
                &CNCOpWidget_ThreadMilling::applyPitchGating);
        connect(diameter, &QNumEntry::editingFinished, this,
                &CNCOpWidget_ThreadMilling::applyPitchGating);
    }
    connect(neThreadLength, &QNumEntry::textChanged, this,
            &CNCOpWidget_ThreadMilling::refreshThreadMillingWarnings);
    connect(neThreadLength, &QNumEntry::editingFinished, this,
            &CNCOpWidget_ThreadMilling::refreshThreadMillingWarnings);
    connect(cbThreadType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CNCOpWidget_ThreadMilling::refreshThreadMillingWarnings);
    connect(nePitch, &QNumEntry::editingFinished, this,
            &CNCOpWidget_ThreadMilling::onPitchEditingFinished);
    connect(neMajorDiameter, &QNumEntry::editingFinished, this,
            &CNCOpWidget_ThreadMilling::onDiameterEditingFinished);
    connect(neMinorDiameter, &QNumEntry::editingFinished, this,
            &CNCOpWidget_ThreadMilling::onDiameterEditingFinished);
}

void CNCOpWidget_ThreadMilling::Layout(CutSetting::CutType)
{
    delete layout();
    auto *box = new QVBoxLayout(this);
    box->addWidget(header);
    auto *grid = new QGridLayout;
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    box->addLayout(grid);
    grid->addWidget(gbToolSetup, 0, 0);
    grid->addWidget(gbLengths, 0, 1);
    grid->addWidget(gbFeedsAndSpeeds, 0, 2);
    grid->addWidget(gbThreadGeometry, 1, 0, Qt::AlignTop);
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(gbPasses, 1);
    middle->addWidget(gbFinish, 1);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(gbVacuumAndCoolant, 1, 2, Qt::AlignTop);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    grid->setRowStretch(3, 1);
    for (QGroupBox *unused : { gbClearingPattern, gbOperationPreview, gbDepthsAndEntry, gbTabs })
        unused->hide();
}

void CNCOpWidget_ThreadMilling::Configure(CutSetting::CutType kind)
{
    CNCOperationWidget::Configure(kind);
    gbClearingPattern->hide();
    gbOperationPreview->hide();
    gbDepthsAndEntry->hide();
    // The shared masks hide the start depth's row mates; it stands here on its own.
    neStartDepth->show();
    const QList<QWidget *> entries { neMajorDiameter, neMinorDiameter, nePitch,
                                     neThreadLength,  neTopClearance,  neBottomClearance,
                                     neCompensation };
    QNumEntry::SetUnitsFor(entries, InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres,
                           DistSuffix());
    struct Range {
        QNumEntry *entry;
        float mmLow, mmHigh, mmStep;
        int mmDecimals;
        float inLow, inHigh, inStep;
        int inDecimals;
    };
    const Range ranges[] = {
        { neMajorDiameter, 0.1f, 500.0f, 1.0f, 3, 0.001f, 20.0f, 0.05f, 4 },
        { neMinorDiameter, 0.1f, 500.0f, 1.0f, 3, 0.001f, 20.0f, 0.05f, 4 },
        { nePitch, 0.1f, 25.0f, 1.0f, 3, 0.001f, 1.0f, 0.05f, 4 },
        { neTopClearance, 0.0f, 50.0f, 1.0f, 2, 0.0f, 2.0f, 0.05f, 3 },
        { neThreadLength, 0.0f, 300.0f, 1.0f, 2, 0.0f, 12.0f, 0.05f, 3 },
        { neBottomClearance, 0.0f, 50.0f, 1.0f, 2, 0.0f, 2.0f, 0.05f, 3 },
        { neCompensation, -0.1f, 0.1f, 0.01f, 3, -0.005f, 0.005f, 0.0005f, 4 },
    };
    for (const Range &r : ranges) {
        r.entry->setMinMax(r.mmLow, r.mmHigh, r.mmStep, r.mmDecimals, QNumEntry::Millimetres);
        r.entry->setMinMax(r.inLow, r.inHigh, r.inStep, r.inDecimals, QNumEntry::Inches);
    }
    sbTaperAngle->setRange(0.0, 45.0);
    sbTaperAngle->setSingleStep(5.0);
    sbTaperAngle->setDecimals(2);
    sbTaperAngle->setSuffix(QStringLiteral(" °"));
    sbAngularResolution->setRange(0.2, 10.0);
    sbAngularResolution->setSingleStep(1.0);
    sbAngularResolution->setDecimals(2);
    sbAngularResolution->setSuffix(QStringLiteral(" °"));
}

double CNCOpWidget_ThreadMilling::toolThreadDepth() const
{
    return double(m_tool.diameterMm) - double(m_tool.minorDiameterMm);
}

void CNCOpWidget_ThreadMilling::applyPitchGating()
{
    if (m_tool.teethNumber >= 2) {
        SetDist(nePitch, m_tool.threadPitchMm);
        nePitch->setEnabled(false);
        return;
    }
    nePitch->setEnabled(true);
    nePitch->setMinMax(0.1f, nePitch->maximum(QNumEntry::Millimetres),
                       nePitch->step(QNumEntry::Millimetres),
                       nePitch->decimals(QNumEntry::Millimetres), QNumEntry::Millimetres);
    nePitch->setMinMax(0.003937008f, nePitch->maximum(QNumEntry::Inches),
                       nePitch->step(QNumEntry::Inches), nePitch->decimals(QNumEntry::Inches),
                       QNumEntry::Inches);
}

void CNCOpWidget_ThreadMilling::onPitchEditingFinished()
{
    const double depth = toolThreadDepth();
    const double toolPitch = double(m_tool.threadPitchMm);
    if (m_updating || m_tool.teethNumber > 1 || toolPitch <= ThreadTinyMm || depth <= ThreadTinyMm)
        return;
    const double pitch = double(GetDist(nePitch));
    if (!chkAutoFit->isChecked() && pitch >= toolPitch)
        return;
    const double delta = pitch < toolPitch ? depth * pitch / toolPitch : depth;
    m_updating = true;
    if (getEnum(cbThreadType) == Cut_ThreadMilling::External)
        SetDist(neMinorDiameter, float(double(GetDist(neMajorDiameter)) - delta));
    else
        SetDist(neMajorDiameter, float(double(GetDist(neMinorDiameter)) + delta));
    m_updating = false;
    refreshThreadMillingWarnings();
}

void CNCOpWidget_ThreadMilling::onDiameterEditingFinished()
{
    const double depth = toolThreadDepth();
    const double toolPitch = double(m_tool.threadPitchMm);
    const double span = double(GetDist(neMajorDiameter)) - double(GetDist(neMinorDiameter));
    if (m_updating || m_tool.teethNumber > 1 || !chkAutoFit->isChecked() || depth <= ThreadTinyMm
        || toolPitch <= ThreadTinyMm || span <= 0.0)
        return;
    m_updating = true;
    SetDist(nePitch, float(span * toolPitch / depth));
    m_updating = false;
}

void CNCOpWidget_ThreadMilling::applyDepthAndClearanceMins()
{
    const float pitch = m_tool.threadPitchMm;
    const float lengthMin = std::min(2.0f * pitch, m_tool.lengthMm);
    for (auto [entry, minimum] :
         { std::pair { neThreadLength, lengthMin }, std::pair { neBottomClearance, pitch } }) {
        const float value = GetDist(entry);
        entry->setMinMax(minimum, entry->maximum(QNumEntry::Millimetres),
                         entry->step(QNumEntry::Millimetres),
                         entry->decimals(QNumEntry::Millimetres), QNumEntry::Millimetres);
        entry->setMinMax(minimum / 25.4f, entry->maximum(QNumEntry::Inches),
                         entry->step(QNumEntry::Inches), entry->decimals(QNumEntry::Inches),
                         QNumEntry::Inches);
        SetDist(entry, value);
    }
}

void CNCOpWidget_ThreadMilling::applyCompensationOffsetRange()
{
    const double radialDepth = toolThreadDepth() * 0.5;
    if (radialDepth < 0.001)
        return;
    const double limit = 0.2 * radialDepth;
    const float value = GetDist(neCompensation);
    neCompensation->setMinMax(float(-limit), float(limit), 0.01f, 3, QNumEntry::Millimetres);
    const double inches = std::round(limit / 25.4 * 10000.0) / 10000.0;
    neCompensation->setMinMax(float(-inches), float(inches), 0.0005f, 4, QNumEntry::Inches);
    SetDist(neCompensation, value);
}

void CNCOpWidget_ThreadMilling::refreshThreadMillingWarnings()
{
    for (FieldWarning *warning : { warnMajor, warnMinor, warnThreadLength })
        warning->setWarningVisible(false);
    const float length = GetDist(neThreadLength);
    const float major = GetDist(neMajorDiameter);
    const float minor = GetDist(neMinorDiameter);
    const auto type = Cut_ThreadMilling::ThreadType(getEnum(cbThreadType));
    const Cut_ThreadMilling::ThreadValidation result
        = Cut_ThreadMilling::ValidateInputs(major, minor, length, type, m_tool);
    auto show = [](FieldWarning *warning, const QString &message) {
        warning->setWarningType(true);
        warning->setMessage(message);
        warning->setWarningVisible(true);
    };
    if (result.depthExceedsToolLength)
        show(warnThreadLength, Cut_ThreadMilling::MsgDepthExceedsToolLength());
    if (result.deltaExceedsTool)
        show(type == Cut_ThreadMilling::External ? warnMinor : warnMajor,
             Cut_ThreadMilling::MsgDeltaExceedsTool());
    if (result.internalBoreTooNarrow)
        show(warnMinor, Cut_ThreadMilling::MsgInternalBoreTooNarrow());
    const QString blank = tr("Blank height should exceed Start Depth + Thread Length");
    neStartDepth->setToolTip(blank);
    neThreadLength->setToolTip(blank);
    if (type == Cut_ThreadMilling::External) {
        neMajorDiameter->setToolTip(
            tr("Major diameter should be equal to the thread blank diameter"));
        neMinorDiameter->setToolTip(QString());
    } else {
        neMajorDiameter->setToolTip(QString());
        neMinorDiameter->setToolTip(
            tr("Minor diameter should be equal to the hole diameter of the nut blank"));
    }
}

void CNCOpWidget_ThreadMilling::onPassCountChanged(int count) { buildPassWidgets(count); }

void CNCOpWidget_ThreadMilling::buildPassWidgets(int count)
{
    while (QLayoutItem *item = m_passRows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            for (int i = 0; i < row->count(); ++i) {
                if (QWidget *widget = row->itemAt(i)->widget()) {
                    widget->hide();
                    widget->deleteLater();
                }
            }
        }
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    passBoxes.clear();
    for (int i = 1; i <= count; ++i) {
        auto *row = new QHBoxLayout;
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QStringLiteral("sbPass%1").arg(i));
        box->setRange(1.0, 100.0);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" %"));
        box->setValue(i == count ? 100.0 : i * 100.0 / count);
        row->addWidget(new QLabel(tr("Pass %1").arg(i), this));
        row->addWidget(box);
        m_passRows->addLayout(row);
        passBoxes.append(box);
    }
}

void CNCOpWidget_ThreadMilling::capture(Cut_Cnc *op) const
{
    auto *thread = dynamic_cast<Cut_ThreadMilling *>(op);
    if (!thread)
        return;
    thread->threadType = getEnum(cbThreadType);
    thread->handedness = getEnum(cbHand);
    thread->helixDirection = getEnum(cbHelixDirection);
    thread->majorDiameter = GetDist(neMajorDiameter);
    thread->minorDiameter = GetDist(neMinorDiameter);
    thread->pitch = GetDist(nePitch);
    thread->numberOfStarts = sbStarts->value();
    thread->taperAngle = float(sbTaperAngle->value());
    thread->startDepth = GetDist(neStartDepth);
    thread->startDepth_pcnt = -1.0f;
    thread->threadDepth = GetDist(neThreadLength);
    thread->topClearance = GetDist(neTopClearance);
    thread->bottomClearance = GetDist(neBottomClearance);
    thread->millingPasses = sbPasses->value();
    thread->passEngagements.clear();
    for (const QDoubleSpinBox *box : passBoxes)
        thread->passEngagements.append(float(box->value()));
    thread->springPasses = sbSpringPasses->value();
    thread->compensationOffset = GetDist(neCompensation);
    thread->angularResolution = float(sbAngularResolution->value());
    thread->autoLinkPitchDiameter = chkAutoFit->isChecked();
    thread->feedRate = GetFeed(sbFeedRate);
    thread->rampRate = GetFeed(sbRampFeed);
    thread->plungeRate = GetFeed(sbPlunge);
    thread->spindleSpeed = float(sbSpindleSpeed->value());
}

void CNCOpWidget_ThreadMilling::populate(const Cut_Cnc *op)
{
    const auto *thread = dynamic_cast<const Cut_ThreadMilling *>(op);
    if (!thread)
        return;
    m_updating = true;
    setEnum(cbThreadType, thread->threadType);
    setEnum(cbHand, thread->handedness);
    setEnum(cbHelixDirection, thread->helixDirection);
    SetDist(neMajorDiameter, thread->majorDiameter);
    SetDist(neMinorDiameter, thread->minorDiameter);
    SetDist(nePitch, thread->pitch);
    sbStarts->setValue(thread->numberOfStarts);
    sbTaperAngle->setValue(double(thread->taperAngle));
    SetDist(neStartDepth, thread->startDepth);
    SetDist(neThreadLength, thread->threadDepth);
    SetDist(neTopClearance, thread->topClearance);
    SetDist(neBottomClearance, thread->bottomClearance);
    {
        const QSignalBlocker blocker(sbPasses);
        sbPasses->setValue(thread->millingPasses);
    }
    buildPassWidgets(thread->millingPasses);
    const int shown = int(std::min<qsizetype>(passBoxes.size(), thread->passEngagements.size()));
    for (int i = 0; i < shown; ++i)
        passBoxes[i]->setValue(double(thread->passEngagements[i]));
    sbSpringPasses->setValue(thread->springPasses);
    applyCompensationOffsetRange();
    SetDist(neCompensation, thread->compensationOffset);
    sbAngularResolution->setValue(double(thread->angularResolution));
    chkAutoFit->setChecked(thread->autoLinkPitchDiameter);
    SetFeed(sbFeedRate, thread->feedRate);
    SetFeed(sbRampFeed, thread->rampRate);
    SetFeed(sbPlunge, thread->plungeRate);
    sbSpindleSpeed->setValue(double(thread->spindleSpeed));
    applyDepthAndClearanceMins();
    applyPitchGating();
    refreshThreadMillingWarnings();
    m_updating = false;
}

void CNCOpWidget_ThreadMilling::populateFromTool()
{
    CNCOperationWidget::populateFromTool();
    applyPitchGating();
    applyDepthAndClearanceMins();
    SetDist(neBottomClearance, m_tool.threadPitchMm);
    SetDist(nePitch, m_tool.threadPitchMm);
    onPitchEditingFinished();
    applyCompensationOffsetRange();
    refreshThreadMillingWarnings();
}
