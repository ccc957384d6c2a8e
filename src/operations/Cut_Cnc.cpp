#include "Cut_Cnc.h"

#include "core/GeometryTolerances.h"

#include <QCoreApplication>

#include <cmath>

Cut_Cnc::Cut_Cnc() = default;

Cut_Cnc::~Cut_Cnc()
{
    Uncache();
    opCache.reset();
}

void Cut_Cnc::resetCnc()
{
    ResetBase();
    static_cast<CncFields &>(*this) = CncFields();
    doAutoUseLayer = false;
    autoUseLayer = 0;
    Uncache();
}

void Cut_Cnc::Reset() { resetCnc(); }

CutSetting *Cut_Cnc::Copy() const { return Core_OperationFields::CopyKind(*this); }

bool Cut_Cnc::TypedCopyFrom(const CutSetting *other)
{
    return Core_OperationFields::TypedCopyKind(*this, other);
}

void Cut_Cnc::CopyFrom(const Cut_Cnc &other)
{
    if (this == &other)
        return;
    CutSetting::CopyFrom(other);
    static_cast<CncFields &>(*this) = other;
    doAutoUseLayer = other.doAutoUseLayer;
    autoUseLayer = other.autoUseLayer;
    UncacheLinked();
}

void Cut_Cnc::Uncache()
{
    opCache.reset();
    warnings.clear();
    errors.clear();
    messagesAdded = false;
    troubleshoot = false;
    description.clear();
}

void Cut_Cnc::UncacheLinked()
{
    Uncache();
    for (CutSetting *op : GetAllLinked())
        op->Uncache();
}

void Cut_Cnc::SetSpeedsAndFeedsFromTool()
{
    rampAngle = tool.rampAngleDegrees;
    feedRate = tool.feedRateMmPerSec;
    plungeRate = tool.plungeRateMmPerSec;
    rampRate = tool.rampRateMmPerSec;
    spindleSpeed = tool.spindleSpeedRpm;
    SetStepOver(tool.stepoverMm);
    Uncache();
}

void Cut_Cnc::UpdateStartAndFinalDepthsForStock(float stockHeight)
{
    bool changed = false;
    const auto apply = [&](float percent, float &depth) {
        if (!(percent >= 0.0f && percent <= 100.001f))
            return;
        const float value = percent * stockHeight / 100.0f;
        if (std::fabs(value - depth) > StockDepthToleranceMm) {
            depth = value;
            changed = true;
        }
    };
    apply(startDepth_pcnt, startDepth);
    apply(finalDepth_pcnt, finalDepth);
    if (changed)
        UncacheLinked();
}

const OperationSchema &Cut_Cnc::GetSchema() const
{
    static const OperationSchema schema = [] {
        using namespace Core_OperationFields;
        OperationSchema s = CutSetting().GetSchema();
        const Cut_Cnc d;
        AddDefaulted(s, QStringLiteral("startDepth"), &Cut_Cnc::startDepth, d);
        AddDefaulted(s, QStringLiteral("finalDepth"), &Cut_Cnc::finalDepth, d);
        AddDefaulted(s, QStringLiteral("passDepth"), &Cut_Cnc::passDepth, d);
        AddDefaulted(s, QStringLiteral("rampAngle"), &Cut_Cnc::rampAngle, d);
        AddDefaulted(s, QStringLiteral("startDepth_pcnt"), &Cut_Cnc::startDepth_pcnt, d);
        AddDefaulted(s, QStringLiteral("finalDepth_pcnt"), &Cut_Cnc::finalDepth_pcnt, d);
        AddDefaulted(s, QStringLiteral("cutDirection"), &Cut_Cnc::cutDirection, d);
        AddDefaulted(s, QStringLiteral("cutEntryType"), &Cut_Cnc::cutEntryType, d);
        AddDefaulted(s, QStringLiteral("depthOrder"), &Cut_Cnc::depthOrder, d);
        AddDefaulted(s, QStringLiteral("feedRate"), &Cut_Cnc::feedRate, d);
        AddDefaulted(s, QStringLiteral("plungeRate"), &Cut_Cnc::plungeRate, d);
        AddDefaulted(s, QStringLiteral("rampRate"), &Cut_Cnc::rampRate, d);
        AddDefaulted(s, QStringLiteral("spindleSpeed"), &Cut_Cnc::spindleSpeed, d);
        AddDefaulted(s, QStringLiteral("doAutoUseLayer"), &Cut_Cnc::doAutoUseLayer, d);
        // Held in 8 bits: a value is kept modulo 256.
        s.insert(QStringLiteral("autoUseLayer"),
                 QSharedPointer<DataProperty>(new DefaultedDataProperty<Cut_Cnc, int>(
                     QStringLiteral("autoUseLayer"),
                     [](const Cut_Cnc &op) { return int(op.autoUseLayer); },
                     [](Cut_Cnc &op, const int &v) { op.autoUseLayer = uint8_t(v & 0xFF); },
                     int(d.autoUseLayer))));
        return s;
    }();
    return schema;
}

QStringList Cut_Cnc::ValidateForGeneration() const
{
    using namespace Core_OperationFields;
    QStringList messages;
    if (!(tool.diameterMm > 0.0f) || !std::isfinite(tool.diameterMm))
        messages.append(ZeroToolMessage());
    for (const auto &[key, value] :
         { std::pair { "startDepth", startDepth }, std::pair { "finalDepth", finalDepth },
           std::pair { "passDepth", passDepth }, std::pair { "feedRate", feedRate },
           std::pair { "plungeRate", plungeRate }, std::pair { "rampRate", rampRate } }) {
        if (!std::isfinite(value))
            messages.append(BadNumberMessage(QString::fromLatin1(key)));
    }
    if (UsesPassDepth() && finalDepth > startDepth && !(passDepth > 0.0f))
        messages.append(ZeroPassDepthMessage());
    return messages;
}

namespace Core_OperationFields {

QString ZeroStepoverMessage()
{
    return QCoreApplication::translate("QObject", "Has a zero Stepover");
}

QString WideStepoverMessage()
{
    return QCoreApplication::translate("QObject", "Has a Stepover larger than the tool diameter");
}

QString ZeroPassDepthMessage()
{
    return QCoreApplication::translate("QObject", "Has a zero Depth Per Pass");
}

QString ZeroToolMessage()
{
    return QCoreApplication::translate("QObject", "Has a tool without a diameter");
}

QString BadNumberMessage(const QString &key)
{
    return QCoreApplication::translate("QObject", "Has an invalid value for '%1'").arg(key);
}

void CheckStep(QStringList &messages, float step, float toolDiameter, const QString &key)
{
    if (!std::isfinite(step))
        messages.append(BadNumberMessage(key));
    else if (step <= 0.001f)
        messages.append(ZeroStepoverMessage());
    else if (toolDiameter > 0.0f && step > toolDiameter)
        messages.append(WideStepoverMessage());
}

} // namespace Core_OperationFields
