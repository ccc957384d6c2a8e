#include "Protocol_GCode_Custom.h"

#include "GCodeBlockManager.h"
#include "MachineSettingsRoutines.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GCode_Thread_Marlin.h"
#include "Protocol_GCode_Thread_RepRap.h"
#include "Protocol_GCode_Thread_Smoothie.h"
#include "VarStates.h"
#include "settings/DebugLog.h"
#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "machine/connection/Connection_Serial.h"
#include "machine/device/ProtocolDescriptor.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "operations/Cut_Cnc.h"
#include "preview/MotionPlannerParams.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/OP_INFO.h"
#include "ui/kit/Core_Message.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMutexLocker>

#include <cmath>
#include <cstdio>

namespace {

QLatin1StringView customKey(const char *key) { return QLatin1StringView(key); }

ProtocolDescriptor &gcodeCustomDescriptor()
{
    static ProtocolDescriptor s_descriptor(
        QStringLiteral("Custom GCode"), QStringLiteral(":/res/icons/ostrane-square-256.png"),
        QList<ConnectionType> { ConnectionTypes::None, ConnectionTypes::Serial,
                                ConnectionTypes::TCP },
        ProtocolDescriptor::Factory(&Protocol_GCode_Custom::CreateGCodeCustom));
    return s_descriptor;
}

// Registered before main, as every descriptor is; home on start-up is the
// user's choice for G-code machines.
const bool s_gcodeCustomRegistered = [] {
    ProtocolDescriptor &descriptor = gcodeCustomDescriptor();
    descriptor.homeOnStartupSelectable = true;
    return true;
}();

Protocol_GCode_Custom::RefreshHook &customRefreshHook()
{
    static Protocol_GCode_Custom::RefreshHook s_hook;
    return s_hook;
}

bool customIsGrblFamily(GCodeFlavor flavor)
{
    return flavor >= GCodeFlavor_Grbl && flavor <= GCodeFlavor_GerbilStm;
}

// The extended real-time table of grblHAL and FluidNC.
Protocol_GCode_Thread::RealtimeTable customExtendedRealtime()
{
    Protocol_GCode_Thread::RealtimeTable table {
        { char(0x05), 6 }, { char(0x19), 32 }, { char(0x80), 6 }, { char(0x81), 16 },
        { char(0x82), 8 }, { char(0x83), 1 },  { char(0x86), 1 }, { char(0x87), 6 },
    };
    for (int b = 0x88; b <= 0x8C; ++b)
        table.insert(char(b), 1);
    for (int b = 0xA2; b <= 0xA4; ++b)
        table.insert(char(b), 1);
    for (int b = 0xB0; b <= 0xB7; ++b)
        table.insert(char(b), 1);
    return table;
}

// "%g": six significant digits, the C locale.
QByteArray customShortNumber(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", double(value));
    return QByteArray(text);
}

constexpr float kMoveTolerance = 0.0025f;
constexpr float kFeedTolerance = 0.01f;

float customRoundHundredths(float value) { return std::round(value * 100.0f) / 100.0f; }

} // namespace

// --- Object ------------------------------------------------------------------

Protocol_GCode_Custom::Protocol_GCode_Custom(GCodeFlavor flavor)
    : blockEngine(new GCodeBlockManager)
    , jobVars(new VarStates)
    , commandVars(new VarStates)
    , controlVars(new VarStates)
    , userBlockManager(nullptr)
{
    (void)s_gcodeCustomRegistered;
    sScale = 1000;
    variablePower = 1;
    baudRate = 115200;
    targetBufferSize = 128;
    userFinishEnabled = false;
    grblJogCommand = true;
    rotaryEnabled = false;
    rotaryAxisLetter = 'Y';
    rotaryScale = 1;
    rotaryCircumference = 100;
    jobSafeZ = 0;
    userBlockManager = new UserGCodeBlockManager(blockEngine);
    userBlockManager->SetFlavor(flavor);
    flavorValues = userBlockManager->GetGCFVal(flavor);
}

Protocol_GCode_Custom::~Protocol_GCode_Custom()
{
    delete jobVars;
    delete commandVars;
    delete controlVars;
    delete userBlockManager;
    delete blockEngine;
}

namespace {

QHash<int, Protocol_GCode_Custom::FlavorMaker> &flavorMakers()
{
    static QHash<int, Protocol_GCode_Custom::FlavorMaker> s_makers;
    return s_makers;
}

} // namespace

void Protocol_GCode_Custom::InstallFlavorMaker(GCodeFlavor flavor, FlavorMaker maker)
{
    flavorMakers().insert(int(flavor), maker);
}

Protocol *Protocol_GCode_Custom::CreateGCodeCustom(const std::optional<QString> &flavorKey)
{
    const GCodeFlavor flavor
        = flavorKey ? UserGCodeBlockManager::StringToFlavor(*flavorKey) : GCodeFlavor_Grbl;
    if (const FlavorMaker maker = flavorMakers().value(int(flavor)))
        return maker(flavor);
    return new Protocol_GCode_Custom(flavor);
}

void Protocol_GCode_Custom::selectFlavor(const QString &key)
{
    const GCodeFlavor flavor = UserGCodeBlockManager::StringToFlavor(key);
    userBlockManager->SetFlavor(flavor);
    flavorValues = userBlockManager->GetGCFVal(flavor);
}

bool Protocol_GCode_Custom::deferWhileGenerating(std::function<void()> change)
{
    if (!m_generating)
        return false;
    m_deferred.append(std::move(change));
    return true;
}

void Protocol_GCode_Custom::SetDevicePointer(UserDeviceDef *device)
{
    if (deferWhileGenerating([this, device] { SetDevicePointer(device); }))
        return;
    QMutexLocker lock(&blockLock);
    if (device) {
        QString key = QStringLiteral("grbl");
        device->Get(customKey("GCodeFlavor"), key);
        selectFlavor(key);
    }
    Protocol_GCode_Base::SetDevicePointer(device);
    ReadDeviceSettings();
}

void Protocol_GCode_Custom::CacheSettings()
{
    QMutexLocker lock(&blockLock);
    Protocol_GCode_Base::CacheSettings();
    ReadDeviceSettings();
    if (settings) {
        QString key = QStringLiteral("grbl");
        settings->Get(customKey("GCodeFlavor"), key);
        selectFlavor(key);
    }
    ReadGCodeClustering();
    if (GetGcodeFlavor() == GCodeFlavor_Smoothie) {
        blockEngine->powerPrecision = 3;
    } else {
        blockEngine->coordPrecision = 3;
        blockEngine->powerPrecision = 1;
    }
}

void Protocol_GCode_Custom::ReadDeviceSettings()
{
    if (!settings)
        return;
    QMutexLocker lock(&blockLock);
    SettingsObject &s = *settings;
    continuousJogXY = continuousJogZ = continuousJogA = SupportsNewJog();
    s.Get(customKey("SupportsContinuousJogXY"), continuousJogXY);
    s.Get(customKey("SupportsContinuousJogZ"), continuousJogZ);
    s.Get(customKey("SupportsContinuousJogA"), continuousJogA);
    s.Get(customKey("DwellIsMilliseconds"), dwellIsMilliseconds);
    s.Get(customKey("SupportsG53"), supportsG53);
    s.Get(customKey("EnableQPulse"), enableQPulse);
    s.Get(customKey("AllowSettingsFetch"), allowSettingsFetch);
    s.Get(customKey("SupportsAirAssistPower"), supportsAirAssistPower);
    s.Get(customKey("AirPowerMax"), airPowerMax);
    if (!(airPowerMax > 0) || !std::isfinite(airPowerMax))
        airPowerMax = 100;
    toolStateIsAutomatic = false;
    commentStart = QLatin1Char(';');
    commentEnd = QChar();
    QString commentChars = QStringLiteral(";");
    s.Get(customKey("CommentChars"), commentChars);
    if (!commentChars.isEmpty()) {
        commentStart = commentChars.at(0);
        if (commentChars.size() > 1)
            commentEnd = commentChars.at(1);
    }
    QString escapeChar = QStringLiteral("^");
    s.Get(customKey("EscapeChar"), escapeChar);
    s.Get(customKey("SuppressComments"), suppressComments);
    s.Get(customKey("VerboseOutput"), verboseOutput);
    s.Get(customKey("SaveSingleFile"), saveSingleFile);

    blockEngine->SetOptions(commentStart, commentEnd, suppressComments, negateX, swapXY);
    if (GetGcodeFlavor() == GCodeFlavor_Smoothie)
        blockEngine->powerPrecision = 3;
    blockEngine->swapXY = swapXY && !rotaryEnabled;

    bool variable = false;
    s.Get(customKey("VariableLaserPower"), variable);
    variablePower = variable ? 1 : 0;

    userBlockManager->userBlocks.clear();
    s.Get(customKey("GCodeBlocks"), userBlockManager->userBlocks);

    s.Get(customKey("OutputToolChange"), outputToolChange);
    s.Get(customKey("HasToolLengthProbe"), hasToolLengthProbe);
    s.Get(customKey("HasATC"), hasATC);
    s.Get(customKey("HasCoolant"), hasCoolant);
    s.Get(customKey("HasAir"), hasAir);
    s.Get(customKey("HasVacuum"), hasVacuum);
    s.Get(customKey("SpindleManualCtrl"), spindleManualCtrl);
    s.Get(customKey("AbortVacOff"), abortVacOff);
    s.Get(customKey("AbortCoolantOff"), abortCoolantOff);
    bool qPulse = false;
    s.Get(customKey("EnableQPulse"), qPulse);
    QString extension;
    s.Get(customKey("SaveFileExtension"), extension);
    if (extension.isEmpty())
        extension = flavorValues.SaveFileExtension;

    // Every device carries these keys after its first read, so the
    // settings form and the editor always find a value.
    s.Set(customKey("DwellIsMilliseconds"), dwellIsMilliseconds);
    s.Set(customKey("ToolStateIsAutomatic"), toolStateIsAutomatic);
    s.Set(customKey("CommentChars"), commentChars);
    s.Set(customKey("EscapeChar"), escapeChar);
    s.Set(customKey("SuppressComments"), suppressComments);
    s.Set(customKey("SaveSingleFile"), saveSingleFile);
    s.Set(customKey("VerboseOutput"), verboseOutput);
    s.Set(customKey("VariableLaserPower"), variable);
    s.Set(customKey("EnableQPulse"), qPulse);
    s.Set(customKey("OutputToolChange"), outputToolChange);
    s.Set(customKey("HasATC"), hasATC);
    s.Set(customKey("HasCoolant"), hasCoolant);
    s.Set(customKey("HasAir"), hasAir);
    s.Set(customKey("HasVacuum"), hasVacuum);
    s.Set(customKey("SpindleManualCtrl"), spindleManualCtrl);
    s.Set(customKey("AbortVacOff"), abortVacOff);
    s.Set(customKey("AbortCoolantOff"), abortCoolantOff);
    s.Set(customKey("HasToolLengthProbe"), hasToolLengthProbe);
    s.Set(customKey("SaveFileExtension"), extension);
    s.Set(customKey("SupportsG53"), supportsG53);
    s.Set(customKey("AllowSettingsFetch"), allowSettingsFetch);
    s.Set(customKey("SupportsAirAssistPower"), supportsAirAssistPower);
    s.Set(customKey("AirPowerMax"), airPowerMax);
    s.Set(customKey("Laser2_OnlyOneAtOnce"), true);

    userBlockManager->LoadDefaultGCode();
    userBlockManager->ReconcileGCodeBlocks(false);
}

void Protocol_GCode_Custom::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (!connection || !SupportsComms() || !settings)
        return;
    settings->Get(customKey("BaudRate"), baudRate);
    settings->Get(customKey("EnableDTR"), enableDTR);
    settings->Get(customKey("IsTextBased"), isTextBased);
    settings->Get(customKey("TargetPort"), targetPort);
    settings->Get(customKey("UseHardwareFlow"), useHardwareFlow);
    settings->Get(customKey("TargetBufferSize"), targetBufferSize);
    if (connection->GetType() == ConnectionTypes::Serial) {
        if (auto *serial = dynamic_cast<Connection_Serial *>(connection)) {
            serial->baudRate = baudRate;
            serial->enableDTR = enableDTR;
            serial->hardwareFlow = useHardwareFlow;
            serial->SetIsTextBased(isTextBased);
            if (!targetPort.isEmpty())
                serial->SetTargetPort(targetPort);
        }
    }
    connection->Connect();
}

bool Protocol_GCode_Custom::Init()
{
    CacheSettings();
    if (!connection)
        return false;
    if (!streamThread) {
        streamThread = CreateThreadObject();
        if (streamThread)
            streamThread->start(QThread::HighPriority);
    }
    return true;
}

Protocol_GCode_Thread *Protocol_GCode_Custom::CreateThreadObject()
{
    Protocol_GCode_Thread *thread = nullptr;
    switch (GetGcodeFlavor()) {
    case GCodeFlavor_Grbl:
    case GCodeFlavor_GrblM3:
    case GCodeFlavor_GrblHal:
    case GCodeFlavor_FluidNC:
    case GCodeFlavor_GerbilStm:
    case GCodeFlavor_WeCreat:
    case GCodeFlavor_WeCreatHttp:
        thread = new Protocol_GCode_Thread_Grbl(this);
        break;
    case GCodeFlavor_Smoothie:
        thread = new Protocol_GCode_Thread_Smoothie(this);
        break;
    case GCodeFlavor_Marlin:
        thread = new Protocol_GCode_Thread_Marlin(this);
        break;
    case GCodeFlavor_RRF:
        thread = new Protocol_GCode_Thread_RepRap(this);
        break;
    default:
        // File-only flavours: no controller conversation.
        return nullptr;
    }
    ApplyRealtimeTable(thread);
    return thread;
}

// --- Machine settings and simulation values ----------------------------------------

bool Protocol_GCode_Custom::SupportsMachineSettings()
{
    const GCodeFlavor flavor = GetGcodeFlavor();
    return customIsGrblFamily(flavor) || flavor == GCodeFlavor_Marlin;
}

void Protocol_GCode_Custom::GetMachineSettingsInfo(QList<MachineSettings_Type> &rows)
{
    const GCodeFlavor flavor = GetGcodeFlavor();
    // gerbil_stm keeps its own numbering: no table.
    if (customIsGrblFamily(flavor) && flavor != GCodeFlavor_GerbilStm)
        MachineSettings::InfoGrbl(rows);
}

bool Protocol_GCode_Custom::GetMachineSettingsValues(QMap<int, QVariant> &values)
{
    if (!streamThread || !customIsGrblFamily(GetGcodeFlavor()))
        return false;
    return MachineSettings::ValuesGrbl(values, this, streamThread);
}

bool Protocol_GCode_Custom::SetMachineSettingsValues(QMap<int, QVariant> &values)
{
    if (!streamThread || !customIsGrblFamily(GetGcodeFlavor()))
        return false;
    return MachineSettings::SetValuesGrbl(values, this);
}

void Protocol_GCode_Custom::ParseMachineConfiguration()
{
    if (customIsGrblFamily(GetGcodeFlavor()))
        MachineSettings::ConfigurationGrbl(this, streamThread);
}

bool Protocol_GCode_Custom::IsReportUnitInches() const
{
    return streamThread && streamThread->ControllerSettings().value(13, 0) > 0;
}

bool Protocol_GCode_Custom::ReadSimulationValues(MotionPlannerParams &params)
{
    QMap<int, QVariant> values;
    if (!GetMachineSettingsValues(values))
        return false;
    const GCodeFlavor flavor = GetGcodeFlavor();
    if (flavor != GCodeFlavor_Grbl && flavor != GCodeFlavor_GrblM3 && flavor != GCodeFlavor_GrblHal) {
        params = MotionPlannerParams();
        return false;
    }
    return SimulationValuesFromGrbl(values, params);
}

void Protocol_GCode_Custom::ApplyRealtimeTable(Protocol_GCode_Thread *thread) const
{
    if (!thread)
        return;
    switch (GetGcodeFlavor()) {
    case GCodeFlavor_GrblHal:
    case GCodeFlavor_FluidNC:
        thread->ExtendImmediateCommands(customExtendedRealtime());
        break;
    case GCodeFlavor_WeCreat:
    case GCodeFlavor_WeCreatHttp:
        thread->SetImmediateCommands({ { char(0x18), 32 }, { '!', 8 }, { '~', 16 } });
        break;
    default:
        break;
    }
}

void Protocol_GCode_Custom::SetGCodeBlocks(QMap<QString, QVariant> blocks)
{
    if (deferWhileGenerating([this, blocks] { SetGCodeBlocks(blocks); }))
        return;
    QMutexLocker lock(&blockLock);
    for (auto it = blocks.begin(); it != blocks.end();) {
        GCodeBlock block;
        const QString text = it.value().toString();
        if (blockEngine->GetBlock(it.key(), block)
            && (text.isEmpty() || text == QString::fromUtf8(block.defaultText)))
            it = blocks.erase(it);
        else
            ++it;
    }
    userBlockManager->userBlocks = blocks;
    if (settings)
        settings->Set(customKey("GCodeBlocks"), blocks);
    userBlockManager->ReconcileGCodeBlocks(false);
}

void Protocol_GCode_Custom::UpdateGCodeBlocks(const QString &key, const QString &text)
{
    if (deferWhileGenerating([this, key, text] { UpdateGCodeBlocks(key, text); }))
        return;
    QMutexLocker lock(&blockLock);
    userBlockManager->userBlocks.insert(key, text);
    if (settings)
        settings->Set(customKey("GCodeBlocks"), userBlockManager->userBlocks);
    userBlockManager->ReconcileGCodeBlocks(false);
}

QString Protocol_GCode_Custom::GetFlavorConfigName(GCodeFlavor flavor)
{
    return UserGCodeBlockManager::FlavorToString(flavor);
}

// --- Capabilities ------------------------------------------------------------

QStringList Protocol_GCode_Custom::GetDataFileExtensions() const
{
    QStringList extensions;
    QString first;
    if (settings && settings->Get(customKey("SaveFileExtension"), first) && !first.isEmpty()) {
        extensions << first;
        settings->Set(customKey("LastExportExt"), first);
    }
    for (const char *extension : { "gc", "g", "gcode", "txt", "nc", "ngc" }) {
        const QString e = QString::fromLatin1(extension);
        if (e != first)
            extensions << e;
    }
    return extensions;
}

bool Protocol_GCode_Custom::SupportsComms()
{
    bool allow = true;
    if (settings)
        settings->Get(customKey("AllowComms"), allow);
    return allow && flavorValues.AllowComms;
}

bool Protocol_GCode_Custom::IsGRBL()
{
    const GCodeFlavor f = GetGcodeFlavor();
    return f >= GCodeFlavor_Grbl && f <= GCodeFlavor_FluidNC;
}

bool Protocol_GCode_Custom::NoDiagonalScanMoves()
{
    bool noDiagonal = false;
    if (settings)
        settings->Get(customKey("NoDiagonalScanMoves"), noDiagonal);
    return noDiagonal;
}

bool Protocol_GCode_Custom::SupportsNewJog() const
{
    const GCodeFlavor f = GetGcodeFlavor();
    return f == GCodeFlavor_Grbl || f == GCodeFlavor_GrblHal || f == GCodeFlavor_FluidNC
        || f == GCodeFlavor_GerbilStm;
}

bool Protocol_GCode_Custom::SupportsSplitJob() const
{
    return customIsGrblFamily(GetGcodeFlavor());
}

bool Protocol_GCode_Custom::SupportsToolProbe() const
{
    return customIsGrblFamily(GetGcodeFlavor());
}

bool Protocol_GCode_Custom::SupportsGCodeClustering()
{
    const GCodeFlavor f = GetGcodeFlavor();
    return f == GCodeFlavor_GrblHal || f == GCodeFlavor_FluidNC || f == GCodeFlavor_Smoothie;
}

bool Protocol_GCode_Custom::ErrorIsOK(QString &reply)
{
    // Only error 15 (travel exceeded on a jog) is harmless; "error:150" is
    // another error.
    if (!reply.startsWith(QLatin1String("error:15")))
        return false;
    return reply.size() == 8 || !reply.at(8).isDigit();
}

bool Protocol_GCode_Custom::SupportsFire()
{
    QMutexLocker lock(&blockLock);
    return blockEngine->HasNonEmptyBlock(QStringLiteral("fire_on"))
        && blockEngine->HasNonEmptyBlock(QStringLiteral("fire_off"));
}

bool Protocol_GCode_Custom::SupportsFileCRLF() const
{
    GCodeFlavor flavor = GetGcodeFlavor();
    QString key;
    if (settings && settings->Get(customKey("GCodeFlavor"), key))
        flavor = UserGCodeBlockManager::StringToFlavor(key);
    return flavor != GCodeFlavor_WeCreatHttp && flavor != GCodeFlavor_RRFHttp;
}

int Protocol_GCode_Custom::GetToolOutputCount()
{
    QMutexLocker lock(&blockLock);
    return blockEngine->HasNonEmptyBlock(QStringLiteral("alt_tool_on")) ? 2 : 1;
}

bool Protocol_GCode_Custom::BlockIsDefault(const QString &key)
{
    QMutexLocker lock(&blockLock);
    GCodeBlock block;
    if (!blockEngine->GetBlock(key, block))
        return true;
    return block.text == block.defaultText;
}

bool Protocol_GCode_Custom::Stop()
{
    const bool stopped = Protocol_GCode_Base::Stop();
    if (!stopped)
        return stopped;
    if (abortVacOff) {
        const QByteArray command = GetVacuumOffCommand();
        if (!command.isEmpty())
            SendCommand(command, true);
    }
    if (abortCoolantOff) {
        const QByteArray command = GetCoolantOffCommand();
        if (!command.isEmpty())
            SendCommand(command, true);
    }
    return stopped;
}

bool Protocol_GCode_Custom::SendStatusCommand()
{
    if (!customIsGrblFamily(GetGcodeFlavor()))
        return false;
    SendCommand(QByteArray("?"), false);
    return true;
}

// --- Command getters ---------------------------------------------------------

bool Protocol_GCode_Custom::emitBlock(const char *key, QByteArray &out, VarStates *vars)
{
    QMutexLocker lock(&blockLock);
    return blockEngine->Emit(QString::fromLatin1(key), out, vars ? vars : jobVars, false);
}

QByteArray Protocol_GCode_Custom::GetSimpleCommand(const QString &key)
{
    QMutexLocker lock(&blockLock);
    commandVars->Reset();
    QByteArray text;
    blockEngine->Emit(key, text, commandVars, false);
    return text;
}

QByteArray Protocol_GCode_Custom::GetLaserOnOffCommand(bool on, bool)
{
    return GetSimpleCommand(on ? QStringLiteral("tool_on") : QStringLiteral("tool_off"));
}

QByteArray Protocol_GCode_Custom::GetToolOnCommand(float value)
{
    QMutexLocker lock(&blockLock);
    controlVars->Reset();
    controlVars->SetValue(GV_POWER, false, value);
    QByteArray text;
    blockEngine->Emit(QStringLiteral("tool_on"), text, controlVars, false);
    return text;
}

QByteArray Protocol_GCode_Custom::GetToolOffCommand()
{
    return GetSimpleCommand(QStringLiteral("tool_off"));
}

QByteArray Protocol_GCode_Custom::GetFireOnCommand(float percent)
{
    QMutexLocker lock(&blockLock);
    controlVars->Reset();
    controlVars->SetValue(GV_POWER, false, percent / 100.0f * sScale);
    QByteArray text;
    blockEngine->Emit(QStringLiteral("fire_on"), text, controlVars, false);
    return text;
}

QByteArray Protocol_GCode_Custom::GetFireOffCommand()
{
    return GetSimpleCommand(QStringLiteral("fire_off"));
}

QByteArray Protocol_GCode_Custom::GetAirAssistOnOffCommand(bool on, const CutSetting *)
{
    return on ? GetAirOnCommand() : GetAirOffCommand();
}

QByteArray Protocol_GCode_Custom::GetAirOnCommand()
{
    return GetSimpleCommand(QStringLiteral("air_on"));
}

QByteArray Protocol_GCode_Custom::GetAirOffCommand()
{
    return GetSimpleCommand(QStringLiteral("air_off"));
}

QByteArray Protocol_GCode_Custom::GetVacuumOnCommand()
{
    return hasVacuum ? GetSimpleCommand(QStringLiteral("vacuum_on")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::GetVacuumOffCommand()
{
    return hasVacuum ? GetSimpleCommand(QStringLiteral("vacuum_off")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::GetCoolantOnCommand()
{
    return hasCoolant ? GetSimpleCommand(QStringLiteral("coolant_on")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::GetCoolantOffCommand()
{
    return hasCoolant ? GetSimpleCommand(QStringLiteral("coolant_off")) : QByteArray();
}

QByteArray Protocol_GCode_Custom::GetPositionsCommand()
{
    return GetSimpleCommand(QStringLiteral("get_pos"));
}

QByteArray Protocol_GCode_Custom::GetStatusCommand()
{
    return GetSimpleCommand(QStringLiteral("get_status"));
}

namespace {

QByteArray customModalText(QByteArray text, const SettingsObject *settings)
{
    if (text.endsWith('\n'))
        text.chop(1);
    QString chars;
    if (settings && settings->Get(customKey("CommentChars"), chars) && !chars.isEmpty()
        && text.contains(chars.toUtf8())) {
        const QChar first = chars.at(0);
        if (first.unicode() <= 255) {
            const qsizetype at = text.indexOf(char(first.unicode()));
            if (at >= 0)
                text = text.left(at).trimmed();
        }
    }
    return text;
}

} // namespace

QByteArray Protocol_GCode_Custom::GetImperialModal()
{
    return customModalText(GetSimpleCommand(QStringLiteral("imperial_modal")), settings);
}

QByteArray Protocol_GCode_Custom::GetMetricModal()
{
    return customModalText(GetSimpleCommand(QStringLiteral("metric_modal")), settings);
}

QList<ProtocolSettings::SettingEntry> Protocol_GCode_Custom::GetProtocolSettings()
{
    using Entry = ProtocolSettings::SettingEntry;
    enum { Laser = 1, Milling = 2, Both = 255 };
    enum { Check = 0, Combo = 1, Text = 2, NumberEntry = 4, Group = 5 };
    const QString commentTip = tr("Only the following are valid: ;()!@#%^&");
    auto row = [](int app, const char *key, int control, const QString &label, const QString &tip) {
        Entry e;
        e.appType = app;
        e.key = QLatin1StringView(key);
        e.controlType = control;
        e.label = label;
        e.description = tip;
        return e;
    };
    QList<Entry> rows;
    Entry dwell = row(Both, "DwellIsMilliseconds", Combo, tr("Dwell Units"),
                      tr("Should dwell times be output as seconds or milliseconds?"));
    dwell.valueType = 0;
    dwell.optionLabels = { tr("seconds"), tr("milliseconds") };
    dwell.optionValues = { false, true };
    dwell.extraValue = 1;
    rows << dwell;
    Entry comment
        = row(Both, "CommentChars", Text, tr("Comment Characters"),
              tr("Specify the start and end comment characters, such as ; or ()\n") + commentTip);
    comment.allowedChars = QStringLiteral(";()!@#%^&");
    comment.maxLength = 2;
    rows << comment;
    Entry escape
        = row(Both, "EscapeChar", Text, tr("Escape Character"),
              tr("Specify the start and end escape character, such as ; ( or )\n") + commentTip);
    escape.allowedChars = QStringLiteral(";()!@#%^&");
    escape.maxLength = 1;
    rows << escape;
    rows << row(Both, "SuppressComments", Check, tr("Suppress Comments"),
                tr("Check this box to remove all comments from the G-code output"));
    rows << row(Both, "VerboseOutput", Check, tr("Verbose Output"),
                tr("Check this box to output all modal G-code states such as G0/G1"));
    Entry extension = row(Both, "SaveFileExtension", Text, tr("Save File Extension"),
                          tr("Custom or default file extension to use (without the .) when "
                             "saving G-code files. Max length: 8 characters"));
    extension.allowedChars
        = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    extension.maxLength = 8;
    rows << extension;
    rows << row(Both, "SaveSingleFile", Check, tr("Save to Single File"),
                tr("Check this box to always output all operations to a single G-code file.\n"
                   "Otherwise export dialog will be shown."));
    rows << row(Laser, "ToolStateIsAutomatic", Check, tr("Tool State Automatic"),
                tr("Check this box if the device automatically enables/disables the tool based "
                   "on movement"));
    rows << row(Laser, "VariableLaserPower", Check, tr("Variable Laser Power"),
                tr("Check this box if the device supports variable laser power"));
    rows << row(Laser, "SupportsAirAssistPower", Check, tr("Variable Air Assist Power"),
                tr("Check this box if the device supports setting the air assist power.\nAdd "
                   "the {air_power} variable to your Air On block, such as M8 S{air_power}"));
    Entry air = row(Laser, "AirPowerMax", NumberEntry, tr("Air Assist Max Value"),
                    tr("The value that 100% air assist power maps to, such as 255 for M106 fan "
                       "control.\nLeave at 100 to emit the percentage unchanged."));
    air.minimum = 1;
    air.maximum = 1000;
    air.step = 1;
    air.decimals = 0;
    air.unit = 3;
    air.enabledBy = { QStringLiteral("SupportsAirAssistPower") };
    rows << air;
    rows << row(Laser, "EnableQPulse", Check, tr("Enable Q-Pulse Options"),
                tr("Check this box if the device supports Q-Pulse and Frequency options for the "
                   "laser source"));
    rows << row(Milling, "ToolManagement", Group, tr("Tool Management"),
                tr("Options for controlling how tool changes are handled."));
    auto inGroup = [](Entry e, const char *group) {
        e.parentKey = QLatin1StringView(group);
        return e;
    };
    rows << inGroup(row(Milling, "OutputToolChange", Check, tr("Output Tool Change"),
                        tr("Check this box if the machine supports tool change commands.\nThis "
                           "includes manual tool change pauses.\nThey will be suppressed "
                           "entirely if not.")),
                    "ToolManagement");
    rows << inGroup(row(Milling, "HasATC", Check, tr("Has Automatic Tool Changer"),
                        tr("Check this box if the machine has an automatic tool changer.")),
                    "ToolManagement");
    rows << inGroup(row(Milling, "HasToolLengthProbe", Check, tr("Has Tool Length Probe"),
                        tr("Check this box if the machine has a tool length probe and the "
                           "corresponding G-code should be emitted after a tool change.")),
                    "ToolManagement");
    rows << row(Milling, "SpindleManualCtrl", Check, tr("Spindle Manual Start / Stop"),
                tr("The spindle is not controlled by the device and must be started and "
                   "stopped manually."));
    rows << row(Milling, "AccessoryGroup", Group, tr("Accessories"),
                tr("Optional features that can be enabled/disabled during a job"));
    rows << inGroup(row(Milling, "HasVacuum", Check, tr("Has Vacuum"),
                        tr("Machine has a vacuum that can be controlled")),
                    "AccessoryGroup");
    rows << inGroup(row(Milling, "HasCoolant", Check, tr("Has Coolant"),
                        tr("Machine has a coolant (mist or flood) option.")),
                    "AccessoryGroup");
    rows << row(Milling, "AbortAuxGroup", Group, tr("When Cancelling (Stopping) a Job"),
                tr("Options to send vacuum and coolant stop commands when aborting a cnc job."));
    Entry vacuumOff = inGroup(row(Milling, "AbortVacOff", Check, tr("Stop Vacuum"),
                                  tr("Turn off vacuum when job is stopped by the user")),
                              "AbortAuxGroup");
    vacuumOff.enabledBy = { QStringLiteral("HasVacuum") };
    rows << vacuumOff;
    Entry coolantOff = inGroup(row(Milling, "AbortCoolantOff", Check, tr("Stop Coolant"),
                                   tr("Turn off coolant when job is stopped by the user")),
                               "AbortAuxGroup");
    coolantOff.enabledBy = { QStringLiteral("HasCoolant") };
    rows << coolantOff;
    //: G53 is a machine command that may or may not be recognized and the label indicates
    //: whether to toggle it.
    const QString g53Label = tr("Supports G53 command");
    //: Verbose tooltip description of a feature to disable sending the G53 machine command
    const QString g53Tip
        = tr("Control whether to allow the sending of a G53 command to the machine.");
    rows << row(Laser, "SupportsG53", Check, g53Label, g53Tip);
    rows << row(Both, "AllowSettingsFetch", Check, tr("Fetch configuration on connect"),
                tr("For GRBL machines this issues a $$ on connect to read machine settings. "
                   "Disable if $$ isn't supported."));
    return rows;
}

// --- Job output --------------------------------------------------------------

void Protocol_GCode_Custom::SetRefreshHook(RefreshHook hook)
{
    customRefreshHook() = std::move(hook);
}

void Protocol_GCode_Custom::emitUnitsModal(QByteArray &out, VarStates *vars)
{
    QMutexLocker lock(&blockLock);
    blockEngine->EmitModal(Globs::DevUnits()->type >= UNITS_IN_SEC ? GM_IMPERIAL : GM_METRIC, out,
                           vars);
}

bool Protocol_GCode_Custom::GenerateCuts(CutBuilder &builder, const PROTOCOL_CUTSETTINGS &settings,
                                         QByteArray &out, bool)
{
    QList<GCodeJobOperation> operations;
    operations.reserve(builder.opInfos.size());
    for (const std::shared_ptr<OP_INFO> &info : std::as_const(builder.opInfos)) {
        GCodeJobOperation operation;
        if (info) {
            operation.cut = info->op;
            for (Shape *shape : std::as_const(info->paths))
                if (const auto *path = dynamic_cast<const PathShape *>(shape))
                    operation.toolpaths.append(path);
        }
        operations.append(operation);
    }
    return GenerateJob(operations, builder.GetOutputBounds(), settings, out);
}

bool Protocol_GCode_Custom::GenerateJob(const QList<GCodeJobOperation> &operations,
                                        const Rect2 &bounds, const PROTOCOL_CUTSETTINGS &settings,
                                        QByteArray &out)
{
    // One lock over the engine and its tables for the whole job: the
    // stream thread's getters and a block edit wait until it is written.
    QMutexLocker lock(&blockLock);
    if (m_generating) {
        qDebug() << "A job is already being generated.";
        return false;
    }
    m_generating = true;
    ReadDeviceSettings();
    currentFeed = 0;
    currentPower = 0;
    jobVars->Reset();
    jobVars->verbose = verboseOutput;
    if (gcodeClustering && streamThread)
        clusterLimit = streamThread->clusterSize.load();
    if (out.capacity() < out.size() + 1048576)
        out.reserve(out.size() + 1048576);

    rotaryDiameter = 0;
    if (settings.rotaryEnabled) {
        rotaryEnabled = true;
        const int axis = std::clamp(settings.rotaryAxis, 0, int(axisLetters.size()) - 1);
        rotaryAxisLetter = axisLetters.at(axis);
        rotaryCircumference = 3.1415927f * settings.rotaryDiameter;
        rotaryDiameter = settings.rotaryDiameter;
        rotaryScale
            = rotaryCircumference > 0 ? settings.rotaryUnitsPerRev / rotaryCircumference : 1.0f;
    } else {
        rotaryEnabled = false;
        rotaryAxisLetter = 'Y';
        rotaryScale = 1;
    }
    blockEngine->swapXY = swapXY && !rotaryEnabled;

    jobOrigin = settings.origin;
    if (auto *device = deviceDef; device && device->EnableProcessOffset) {
        jobOrigin.x -= device->ProcessOffsetX;
        jobOrigin.y -= device->ProcessOffsetY;
    }
    jobBounds = bounds;
    if (settings.originType == CUT_ORIGIN_ABSOLUTE) {
        jobBounds.x -= settings.projectOrigin.x;
        jobBounds.y -= settings.projectOrigin.y;
    } else if (settings.originType == CUT_ORIGIN_CURRENT) {
        jobBounds.x -= jobOrigin.x;
        jobBounds.y -= jobOrigin.y;
    }

    const UnitConv *units = Globs::DevUnits();
    const float distance = units->distFactor;
    const int boundsPrecision = units->type >= UNITS_IN_SEC ? 4 : 3;
    const Project *project = Globs::Proj();
    const CNCProjectSetup setup = project ? project->cncSetup : CNCProjectSetup();

    out += blockEngine->CommentLine(NameVersionString);
    static const char *const kOriginNames[]
        = { "current position", "user origin", "absolute coords" };
    const int originType = settings.originType;
    out += blockEngine->CommentLine(GetName() + QStringLiteral(" device profile, ")
                                    + QString::fromLatin1(originType >= 0 && originType <= 2
                                                              ? kOriginNames[originType]
                                                              : "origin type unset (error)"));
    QByteArray boundsText("Bounds: X");
    Number(jobBounds.x * distance, boundsPrecision, boundsText);
    boundsText += " Y";
    Number(jobBounds.y * distance, boundsPrecision, boundsText);
    boundsText += " to X";
    Number((jobBounds.x + jobBounds.w) * distance, boundsPrecision, boundsText);
    boundsText += " Y";
    Number((jobBounds.y + jobBounds.h) * distance, boundsPrecision, boundsText);
    out += blockEngine->CommentLine(boundsText);
    // The project's units are a unit-system code: the inch systems are the
    // ones whose distances are inches, whatever their speeds.
    const bool inchProject = setup.projUnits >= UNITS_IN_SEC && setup.projUnits <= UNITS_IN_MM_MIN;
    out += blockEngine->CommentLine(QByteArray("Project Units: ")
                                    + (inchProject ? "Inch" : "Metric"));
    out += blockEngine->CommentLine("Safe Retract = " + customShortNumber(setup.safeZ * distance));
    out += blockEngine->CommentLine("Stock Thickness: "
                                    + customShortNumber(setup.maxDepth * distance));
    out += blockEngine->CommentLine(QByteArray("Z Zero: ") + (setup.zZero == 1 ? "Bottom" : "Top"));
    static const char *const kPositionNames[]
        = { "Bottom Left", "Bottom Right", "Center", "Top Left", "Top Right" };
    QByteArray originText("Workpiece origin is at the ");
    if (setup.projectOrigin >= 0 && setup.projectOrigin <= 4)
        originText += kPositionNames[setup.projectOrigin];
    out += blockEngine->CommentLine(originText);

    OutputHeader(settings.originType, out);

    QByteArray script;
    if (blockEngine->Emit(QStringLiteral("start_user"), script, jobVars, false)
        && !script.isEmpty()) {
        out += '\n';
        out += blockEngine->CommentLine("USER START SCRIPT");
        out += script;
        out += '\n';
        out += blockEngine->CommentLine("USER START SCRIPT");
    }

    OutputShapeCuts(operations, settings, out);

    if (!out.isEmpty()) {
        OutputFooter(settings.originType, out);
        script.clear();
        if (blockEngine->Emit(QStringLiteral("end_user"), script, jobVars, false)
            && !script.isEmpty()) {
            out += '\n';
            out += blockEngine->CommentLine("USER END SCRIPT");
            out += script;
            out += '\n';
            out += blockEngine->CommentLine("USER END SCRIPT");
        }
        blockEngine->Emit(QStringLiteral("end_cmd"), out, jobVars, false);
    }
    m_generating = false;
    const QList<std::function<void()>> deferred = std::exchange(m_deferred, {});
    for (const std::function<void()> &change : deferred)
        change();
    return !out.isEmpty();
}

void Protocol_GCode_Custom::OutputProcessingModeHeader(QByteArray &out)
{
    const QString key
        = rotaryEnabled ? QStringLiteral("header_rotary") : QStringLiteral("header_plane");
    if (!blockEngine->HasNonEmptyBlock(key))
        return;
    QByteArray text;
    blockEngine->Emit(key, text, jobVars, false);
    if (!text.trimmed().isEmpty())
        out += text;
}

void Protocol_GCode_Custom::OutputHeader(CUT_ORIGIN origin, QByteArray &out)
{
    QMutexLocker lock(&blockLock);
    QByteArray header;
    if (blockEngine->HasNonEmptyBlock(QStringLiteral("header"))) {
        jobVars->Reset();
        if (rotaryEnabled && rotaryDiameter > 0)
            jobVars->SetValue(GV_ROT_DIAMETER, false, rotaryDiameter);
        blockEngine->Emit(QStringLiteral("header"), header, jobVars, false);
        if (!header.trimmed().isEmpty()) {
            OutputProcessingModeHeader(header);
            emitUnitsModal(header, jobVars);
            jobVars->Reset();
            out += header;
            return;
        }
        header.clear();
    }
    header = "G00 G17 G40\n";
    OutputProcessingModeHeader(header);
    lastMotion = 0;
    emitUnitsModal(header, jobVars);
    blockEngine->Emit(QStringLiteral("work_offset"), header, jobVars, false);
    header += '\n';
    blockEngine->EmitModal(GM_G90, header, jobVars);
    relativeZOnly = false;
    const Project *project = Globs::Proj();
    const CNCProjectSetup setup = project ? project->cncSetup : CNCProjectSetup();
    jobSafeZ = setup.safeZ + (setup.zZero == 1 ? setup.maxDepth : 0.0f);
    switch (origin) {
    case CUT_ORIGIN_ABSOLUTE:
        if (!blockEngine->absoluteCurrent)
            blockEngine->EmitModal(GM_G90, header, jobVars);
        relativeMode = false;
        break;
    case CUT_ORIGIN_USER:
        if (!blockEngine->absoluteCurrent)
            blockEngine->EmitModal(GM_G90, header, jobVars);
        jobVars->Reset();
        jobVars->SetValue(GV_X, false, userOrigin.x);
        jobVars->SetValue(GV_Y, false, userOrigin.y);
        blockEngine->Emit(QStringLiteral("move_rapid"), header, jobVars, false);
        blockEngine->EmitModal(GM_G91, header, jobVars);
        relativeMode = true;
        break;
    case CUT_ORIGIN_CURRENT:
        if (blockEngine->absoluteCurrent)
            blockEngine->EmitModal(GM_G91, header, jobVars);
        relativeMode = true;
        break;
    default:
        break;
    }
    if (gcodeClustering && SupportsGCodeClustering()) {
        header += blockEngine->CommentLine(
            QStringLiteral("G-code clustering enabled (max %1)").arg(clusterLimit));
        EmitDwell(1000, header);
    }
    out += header;
}

void Protocol_GCode_Custom::EmitDwell(float milliseconds, QByteArray &out)
{
    QMutexLocker lock(&blockLock);
    if (lastMotion == 1) {
        if (!variablePower)
            out += GetLaserOnOffCommand(false, true);
        out += "G0\n";
        lastMotion = 0;
    }
    jobVars->SetValue(GV_DWELL, false, dwellIsMilliseconds ? milliseconds : milliseconds / 1000.0f);
    blockEngine->Emit(QStringLiteral("dwell"), out, jobVars, false);
}

void Protocol_GCode_Custom::resetJobVarsKeepingPosition()
{
    // Relative moves are steps from where the machine is: forgetting the
    // position at an operation or toolpath would offset every later step
    // and the return to the start.
    if (!relativeMode) {
        jobVars->Reset();
        return;
    }
    const VarState kept[3] = { jobVars->vars[GV_X], jobVars->vars[GV_Y], jobVars->vars[GV_Z] };
    jobVars->Reset();
    for (int slot : { GV_X, GV_Y, GV_Z }) {
        jobVars->vars[slot].value = kept[slot].value;
        jobVars->vars[slot].isSet = kept[slot].isSet;
    }
}

void Protocol_GCode_Custom::OutputShapeCuts(const QList<GCodeJobOperation> &operations,
                                            const PROTOCOL_CUTSETTINGS &settings, QByteArray &out)
{
    if (outputToolChange && !hasATC && hasToolLengthProbe && !SupportsSplitJob()) {
        const bool go = Core_Message::ShowWarn(
            tr("Tool Probe Issue"),
            tr("Your G-code configuration is set to emit tool changes and has tool length probe "
               "enabled.\nHowever the chosen G-code flavor does not support a single, continuous "
               "job with tool changes and a tool length probe.\nDo you wish to continue?"),
            true, false);
        if (!go) {
            out.clear();
            return;
        }
    }
    jobVars->Reset();
    jobVars->verbose = verboseOutput;
    jobVars->SetValue(GV_Z, false, jobSafeZ);
    jobVars->vars[GV_Z].lastValue = jobSafeZ;
    jobVars->vars[GV_Z].hasLast = true;
    if (this->settings)
        this->settings->Get(customKey("RelativeZOnly"), relativeZOnly);
    if (relativeMode)
        relativeZOnly = true;
    outputOrigin[0] = jobOrigin.x;
    outputOrigin[1] = jobOrigin.y;
    outputOrigin[2] = 0;
    lastMotion = -1;

    const UnitConv *units = Globs::DevUnits();
    int previousTool = -1;
    QByteArray previousHash;
    bool vacuumOn = false;
    bool coolantOn = false;
    qint64 lastRefresh = Core_Clock::MonotonicMs();

    for (int i = 0; i < operations.size(); ++i) {
        const GCodeJobOperation &operation = operations[i];
        if (settings.startFromEnabled && i < settings.startFromOperation)
            continue;
        resetJobVarsKeepingPosition();
        currentCut = operation.cut;
        bool toolChanged = false;
        if (CutSetting *cut = operation.cut) {
            QByteArray comment = cut->name.toUtf8() + " @ ";
            Number(cut->GetFeedRate() * units->speedFactor, blockEngine->coordPrecision, comment);
            comment += ' ';
            comment += units->speedShort.toUtf8();
            comment += ", ";
            const auto *cnc = dynamic_cast<const Cut_Cnc *>(cut);
            const float spindle = cnc ? cnc->spindleSpeed : 0.0f;
            Number(spindle, 1, comment);
            comment += " RPMs";
            out += blockEngine->CommentLine(comment);
            if (outputToolChange) {
                cut->tool.CalculateHash();
                toolChanged
                    = hasATC ? cut->tool.index != previousTool : cut->tool.hash != previousHash;
                if (toolChanged) {
                    out += GetVacuumOffCommand();
                    out += GetCoolantOffCommand();
                    jobVars->SetValue(GV_TOOL, false, float(cut->tool.index));
                    jobVars->SetToolName(cut->tool.name);
                    previousTool = cut->tool.index;
                    previousHash = cut->tool.hash;
                    blockEngine->Emit(QStringLiteral("tool_off"), out, jobVars, false);
                    blockEngine->Emit(QStringLiteral("tool_change"), out, jobVars, false);
                    if (!hasATC && hasToolLengthProbe) {
                        if (SupportsSplitJob())
                            out += "\n@T\n";
                        controlVars->Reset();
                        emitUnitsModal(out, controlVars);
                        out += '\n';
                    }
                    vacuumOn = false;
                    coolantOn = false;
                }
            }
        }
        blockEngine->Emit(QStringLiteral("op_start"), out, jobVars, false);
        if (CutSetting *cut = operation.cut) {
            currentFeed = cut->GetFeedRate();
            const auto *cnc = dynamic_cast<const Cut_Cnc *>(cut);
            currentPower = cnc ? cnc->spindleSpeed : 0.0f;
        }
        const VarState &power = jobVars->vars[GV_POWER];
        if (toolChanged || !power.isSet || std::fabs(power.value - currentPower) > 0.01f) {
            jobVars->SetValue(GV_POWER, false, currentPower);
            if (currentPower != 0)
                blockEngine->Emit(QStringLiteral("tool_on"), out, jobVars, false);
        }
        if (const CutSetting *cut = operation.cut) {
            if (cut->vacuum != vacuumOn) {
                vacuumOn = cut->vacuum;
                out += vacuumOn ? GetVacuumOnCommand() : GetVacuumOffCommand();
            }
            if (cut->coolant != coolantOn) {
                coolantOn = cut->coolant;
                out += coolantOn ? GetCoolantOnCommand() : GetCoolantOffCommand();
            }
        }
        // Starting from an operation cuts it in full: only the operations
        // before it are passed over.
        for (const PathShape *path : operation.toolpaths) {
            if (!path || path->prims.isEmpty())
                continue;
            resetJobVarsKeepingPosition();
            const auto &verts = path->verts;
            const int count = int(verts.size());
            auto vertexAt = [&](int index) -> const VERT * {
                return index >= 0 && index < count ? &verts[index] : nullptr;
            };
            if (const VERT *start = vertexAt(path->prims.first().p0))
                EmitMoveOrCut(MV_Rapid, Point2(start->vx, start->vy), out, true, start->c0y, true);
            int lastSent = -1;
            for (const PRIM &prim : path->prims) {
                for (int index : { int(prim.p0), int(prim.p1) }) {
                    if (index == lastSent)
                        continue;
                    const VERT *v = vertexAt(index);
                    if (!v)
                        continue;
                    currentPower = v->c0x;
                    currentFeed = v->c1x;
                    EmitMoveOrCut(currentFeed != 0 ? MV_Cut : MV_Rapid, Point2(v->vx, v->vy), out,
                                  true, v->c0y, false);
                    lastSent = index;
                }
            }
            if (Core_Clock::MonotonicMs() - lastRefresh > 200) {
                lastRefresh = Core_Clock::MonotonicMs();
                if (const RefreshHook &hook = customRefreshHook())
                    hook();
            }
        }
        blockEngine->Emit(QStringLiteral("op_end"), out, jobVars, false);
    }
    out += GetAirOffCommand();
    out += GetCoolantOffCommand();
    out += GetVacuumOffCommand();
}

void Protocol_GCode_Custom::OutputFooter(CUT_ORIGIN origin, QByteArray &out)
{
    QMutexLocker lock(&blockLock);
    jobVars->SetValue(GV_POWER, false, 0);
    blockEngine->Emit(QStringLiteral("tool_off"), out, jobVars, false);
    out += GetPostJobCommands(origin);
}

QByteArray Protocol_GCode_Custom::GetPostJobCommands(CUT_ORIGIN origin)
{
    QMutexLocker lock(&blockLock);
    QByteArray text;
    if (variablePower)
        text += GetLaserOnOffCommand(false, true);
    bool enableZ = false;
    if (settings)
        settings->Get(customKey("EnableZ"), enableZ);
    if (origin != CUT_ORIGIN_ABSOLUTE && enableZ)
        EmitZMove(0, text);
    if (origin == CUT_ORIGIN_USER || origin == CUT_ORIGIN_ABSOLUTE) {
        blockEngine->EmitModal(GM_G90, text, jobVars);
        if (userFinishEnabled) {
            text += blockEngine->CommentLine("return to user-defined finish pos");
            jobVars->SetValue(GV_X, false, userFinish.x);
            jobVars->SetValue(GV_Y, false, userFinish.y);
            blockEngine->Emit(QStringLiteral("move_rapid"), text, jobVars, false);
        }
    } else if (origin == CUT_ORIGIN_CURRENT) {
        text += blockEngine->CommentLine("return to starting pos");
        const float x = jobVars->GetValue(GV_X, false);
        const float y = jobVars->GetValue(GV_Y, false);
        jobVars->SetValue(GV_X, relativeMode, -x);
        jobVars->SetValue(GV_Y, relativeMode, -y * rotaryScale);
        blockEngine->Emit(QStringLiteral("move_rapid"), text, jobVars, false);
    }
    return text;
}

void Protocol_GCode_Custom::EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out,
                                          bool withZ, float z, bool force)
{
    QMutexLocker lock(&blockLock);
    VarStates &v = *jobVars;
    VarState &vx = v.vars[GV_X];
    VarState &vy = v.vars[GV_Y];
    VarState &vz = v.vars[GV_Z];
    const bool noX = p.x == NoValue;
    const bool noY = p.y == NoValue;
    const bool noZ = z == NoValue;
    const float previousX = vx.isSet ? vx.value : 0.0f;
    const float previousY = vy.isSet ? vy.value : 0.0f;
    const float previousZ = vz.isSet ? vz.value : 0.0f;
    float x = (noX ? 0.0f : float(p.x)) - outputOrigin[0];
    float y = (noY ? 0.0f : float(p.y)) - outputOrigin[1];
    float zz = (noZ ? 0.0f : z) - outputOrigin[2];

    const bool sameXY = vx.isSet && std::fabs(x - vx.value) < kMoveTolerance && vy.isSet
        && std::fabs(y - vy.value) < kMoveTolerance;
    const bool sameZ = (withZ && vz.isSet && !force && std::fabs(zz - vz.value) < kMoveTolerance)
        || (!withZ && !force);
    if (sameXY && sameZ) {
        const VarState &power = v.vars[GV_POWER];
        if (type == MV_Cut && lastMotion == 1 && power.isSet
            && std::fabs(currentPower - power.value) < kMoveTolerance)
            return;
        if (type == MV_Rapid && lastMotion == 0)
            return;
    }
    if (relativeMode) {
        x -= previousX;
        y -= previousY;
        zz -= previousZ;
        if (std::fabs(x) < kMoveTolerance && std::fabs(y) < kMoveTolerance && !force
            && !(withZ && std::fabs(zz) >= kMoveTolerance))
            return;
    }

    const char *block = nullptr;
    switch (type) {
    case MV_Cut: {
        const VarState &power = v.vars[GV_POWER];
        if (!(power.isSet && !force && std::fabs(currentPower - power.value) < kMoveTolerance
              && !forceSValueOutput))
            v.SetValue(GV_POWER, false, currentPower);
        block = "move_cut";
        lastMotion = 1;
        break;
    }
    case MV_CutNoPower:
        block = "move_cut";
        lastMotion = 1;
        break;
    case MV_Rapid:
        block = "move_rapid";
        lastMotion = 0;
        break;
    }

    bool xChanged = false;
    if (noX) {
        vx.emitNext = false;
    } else if (relativeMode) {
        if (std::fabs(x) >= kMoveTolerance || force) {
            x = blockEngine->PrecisionFix(x, false);
            v.SetValue(GV_X, true, x);
            xChanged = true;
        } else {
            x = 0;
        }
    } else if (!vx.isSet || force || std::fabs(x - vx.value) >= kMoveTolerance) {
        x = blockEngine->PrecisionFix(x, false);
        v.SetValue(GV_X, false, x);
        xChanged = true;
    } else {
        x = vx.value;
    }

    bool yChanged = false;
    const int ySlot = rotaryEnabled ? GV_ROT : GV_Y;
    if (noY) {
        vy.emitNext = false;
    } else if (relativeMode) {
        if (std::fabs(y) >= kMoveTolerance || force) {
            const float r = blockEngine->PrecisionFix(y * rotaryScale, false);
            y = r / rotaryScale;
            v.SetValue(ySlot, true, r);
            yChanged = true;
        } else {
            y = 0;
        }
    } else if (!vy.isSet || force || std::fabs(y - vy.value) >= kMoveTolerance) {
        const float r = blockEngine->PrecisionFix(y * rotaryScale, false);
        y = r / rotaryScale;
        v.SetValue(ySlot, false, r);
        yChanged = true;
    } else {
        y = vy.value;
    }

    if (withZ) {
        if (noZ) {
            vz.emitNext = false;
        } else if (relativeMode) {
            if (std::fabs(zz) >= kMoveTolerance || force) {
                zz = blockEngine->PrecisionFix(zz, false);
                v.SetValue(GV_Z, true, zz);
            } else {
                zz = 0;
            }
        } else if (!vz.isSet || force || std::fabs(zz - vz.value) >= kMoveTolerance) {
            zz = blockEngine->PrecisionFix(zz, false);
            v.SetValue(GV_Z, false, zz);
        } else {
            zz = vz.value;
        }
    }

    if (type != MV_Rapid) {
        float feed = currentFeed;
        if (rotaryEnabled) {
            float dX = 0;
            if (xChanged)
                dX = relativeMode ? x : customRoundHundredths(x) - previousX;
            float dA = 0;
            if (yChanged)
                dA = (relativeMode ? y : y - previousY) * rotaryScale;
            if (dA != 0) {
                const float arc = rotaryCircumference * dA / 360.0f;
                const float t = std::max(0.000001f, std::sqrt(dX * dX + arc * arc) / feed);
                feed = dX != 0 ? std::fabs(dX) / t : std::fabs(dA) / t;
            }
        }
        const VarState &speed = v.vars[GV_SPEED];
        if (force || std::fabs(feed - (speed.isSet ? speed.value : 0.0f)) > kFeedTolerance)
            v.SetValue(GV_SPEED, false, feed);
    }

    if (block)
        blockEngine->Emit(QString::fromLatin1(block), out, jobVars, false);

    if (relativeMode) {
        auto track = [](VarState &slot, float value) {
            slot.value = value;
            slot.isSet = true;
            slot.lastValue = value;
            slot.hasLast = true;
        };
        track(vx, previousX + x);
        track(vy, previousY + y);
        if (withZ)
            track(vz, previousZ + zz);
    } else {
        v.SetValue(GV_X, false, x);
        v.SetValue(GV_Y, false, y);
        if (withZ)
            v.SetValue(GV_Z, false, zz);
    }
}

void Protocol_GCode_Custom::EmitZMove(float z, QByteArray &out)
{
    QMutexLocker lock(&blockLock);
    if (rotaryAxisLetter == 'Z')
        return;
    VarState &vz = jobVars->vars[GV_Z];
    const float previousZ = vz.isSet ? vz.value : 0.0f;
    float value = z;
    float d = 0;
    if (relativeZOnly) {
        d = customRoundHundredths(z - previousZ);
        if (d == 0)
            return;
        value = d;
    } else if (vz.isSet && std::fabs(z - vz.value) < kMoveTolerance) {
        return;
    }
    if (relativeZOnly && !relativeMode)
        blockEngine->EmitModal(GM_G91, out, jobVars);
    if (!variablePower && lastMotion != 0)
        out += GetLaserOnOffCommand(false, true);
    lastMotion = 0;
    jobVars->SetValue(GV_Z, relativeZOnly, value);
    blockEngine->Emit(QStringLiteral("move_rapid"), out, jobVars, false);
    if (relativeZOnly) {
        vz.value = previousZ + d;
        vz.isSet = true;
        if (!relativeMode)
            blockEngine->EmitModal(GM_G90, out, jobVars);
    }
}
