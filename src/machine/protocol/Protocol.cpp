#include "Protocol.h"

#include "settings/Preferences.h"
#include "camera/CameraCap.h"
#include "camera/VisionDevice.h"
#include "core/CoreGUI.h"
#include "core/Core_Clock.h"
#include "core/Globs.h"
#include "core/SettingsObject.h"
#include "machine/device/ProtocolDescriptor.h"
#include "machine/device/UserDeviceDef.h"
#include "ui/kit/Core_Message.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QThread>

#include <cmath>

namespace {

Protocol::TargetFilenamePrompt &protocolTargetPrompt()
{
    static Protocol::TargetFilenamePrompt s_prompt;
    return s_prompt;
}

QLatin1StringView protocolKey(const char *key) { return QLatin1StringView(key); }

QString protocolSplitKey(int row, const char *field)
{
    return QStringLiteral("splitAxis%1_%2").arg(row).arg(QLatin1StringView(field));
}

// Reads or writes one split-axis field by its settings key.
template<typename T>
void protocolSplitRead(const SettingsObject *settings, int row, const char *field, T &value)
{
    const QByteArray key = protocolSplitKey(row, field).toLatin1();
    settings->Get(QLatin1StringView(key), value);
}

template<typename T>
void protocolSplitWrite(SettingsObject *settings, int row, const char *field, T value)
{
    const QByteArray key = protocolSplitKey(row, field).toLatin1();
    settings->Set(QLatin1StringView(key), value);
}

} // namespace

Protocol::~Protocol() = default;

ProtocolDescriptor *Protocol::GetDesc(const QString &name)
{
    return ProtocolDescriptor::Find(name);
}

Protocol *Protocol::Create(const QString &name, const std::optional<QString> &flavour)
{
    ProtocolDescriptor *descriptor = GetDesc(name);
    if (!descriptor || !descriptor->factory)
        return nullptr;
    const std::optional<QString> flavourCopy = flavour;
    return descriptor->factory(flavourCopy);
}

Protocol *Protocol::Create(const QString &name) { return Create(name, std::nullopt); }

DeviceCapabilities Protocol::CapabilitiesOf(const Protocol *protocol)
{
    DeviceCapabilities capabilities;
    if (protocol && protocol->settings)
        protocol->settings->Get(QLatin1StringView("HasATC"), capabilities.hasAtc);
    return capabilities;
}

Protocol *Protocol::Create(UserDeviceDef *device)
{
    if (!device)
        return nullptr;
    std::optional<QString> flavour;
    QString flavourName;
    if (device->Get(protocolKey("GCodeFlavor"), flavourName))
        flavour = flavourName;
    return Create(device->Name, flavour);
}

bool Protocol::GetUDPPorts(unsigned short &, unsigned short &) { return false; }
bool Protocol::GetTCPPort(unsigned short &) { return false; }
bool Protocol::GetUSBDeviceIds(QList<int> &) { return false; }

void Protocol::SetDevicePointer(UserDeviceDef *device) { settings = device; }

ToolPosition Protocol::GetRotaryParkPosition() const
{
    ToolPosition position;
    if (!settings)
        return position;
    settings->Get(protocolKey("RotaryParkBeforeX"), position.x);
    settings->Get(protocolKey("RotaryParkBeforeY"), position.y);
    settings->Get(protocolKey("RotaryParkBeforeZ"), position.z);
    return position;
}

void Protocol::SetRotaryParkPosition(ToolPosition position)
{
    if (!settings)
        return;
    settings->Set(protocolKey("RotaryParkBeforeX"), position.x);
    settings->Set(protocolKey("RotaryParkBeforeY"), position.y);
    settings->Set(protocolKey("RotaryParkBeforeZ"), position.z);
}

QString Protocol::GetClassModel() const
{
    QString model;
    if (settings)
        settings->Get(protocolKey("DeviceClassModel"), model);
    return model;
}

void Protocol::SetClassModel(QString model, bool)
{
    if (settings)
        settings->Set(protocolKey("DeviceClassModel"), model);
}

QString Protocol::GetClassSource() const
{
    QString source;
    if (settings)
        settings->Get(protocolKey("DeviceClassSource"), source);
    return source;
}

void Protocol::SetClassSource(QString source, bool)
{
    if (settings)
        settings->Set(protocolKey("DeviceClassSource"), source);
}

QString Protocol::GetAxisLetter(int axis) const
{
    static const char *const letters[] = { "X", "Y", "Z", "A", "B" };
    if (axis < 0 || axis > 4)
        return QStringLiteral("Invalid");
    return QString::fromLatin1(letters[axis]);
}

bool Protocol::GetCylinderCorrectionSettings(bool &enabled, int &axis, float &diameter,
                                             float &focus, bool &convex) const
{
    if (!settings)
        return false;
    enabled = cylinderCorrectionEnabled;
    axis = 0;
    diameter = 50;
    focus = 100;
    convex = true;
    settings->Get(protocolKey("ccAxis"), axis);
    settings->Get(protocolKey("ccDiameter"), diameter);
    settings->Get(protocolKey("ccFocus"), focus);
    settings->Get(protocolKey("ccConvex"), convex);
    return true;
}

bool Protocol::EnableCylinderCorrectionMode(bool enabled, int axis, float diameter, float focus,
                                            bool convex)
{
    if (!settings)
        return false;
    cylinderCorrectionEnabled = enabled;
    settings->Set(protocolKey("ccAxis"), axis);
    settings->Set(protocolKey("ccDiameter"), diameter);
    settings->Set(protocolKey("ccFocus"), focus);
    settings->Set(protocolKey("ccConvex"), convex);
    return true;
}

bool Protocol::GetCylinderCorrectionEnabled(bool &enabled) const
{
    if (!settings)
        return false;
    enabled = cylinderCorrectionEnabled;
    return true;
}

bool Protocol::SetCylinderCorrectionEnabled(bool enabled)
{
    if (!settings)
        return false;
    cylinderCorrectionEnabled = enabled;
    return true;
}

bool Protocol::GetPositions()
{
    float x = 0;
    float y = 0;
    std::optional<float> z;
    std::optional<float> u;
    return GetPositions(x, y, z, u);
}

bool Protocol::GetPositions(float &x, float &y)
{
    std::optional<float> z;
    std::optional<float> u;
    return GetPositions(x, y, z, u);
}

bool Protocol::GetPositions(ToolPosition &position)
{
    float x = 0;
    float y = 0;
    std::optional<float> z;
    std::optional<float> u;
    if (!GetPositions(x, y, z, u))
        return false;
    position.x = x;
    position.y = y;
    position.z = z;
    position.u = u;
    return true;
}

bool Protocol::JogXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                      OriginType origin)
{
    if (!JogZ(z, zSpeed, power, origin))
        return false;
    return JogXY(x, y, xySpeed, power, origin);
}

bool Protocol::WaitForPosition(float x, float y, float tolerance, int timeoutMs)
{
    const qint64 start = Core_Clock::MonotonicMs();
    if (!IsConnected())
        return false;
    bool first = true;
    for (;;) {
        // The first check always happens, also with a time-out of 0.
        if (!first && Core_Clock::MonotonicMs() - start > timeoutMs)
            return false;
        first = false;
        QThread::msleep(50);
        float px = 0;
        float py = 0;
        if (!IsBusy() && GetPositions(px, py) && std::fabs(px - x) < tolerance
            && std::fabs(py - y) < tolerance) {
            qDebug() << "Reached position!";
            return true;
        }
        if (!IsConnected())
            return false;
    }
}

bool Protocol::ReadSplitExtraAxes(QList<GALVO_AXIS_SETTINGS> &rows) const
{
    if (!settings)
        return false;
    rows.clear();
    int count = 0;
    settings->Get(protocolKey("splitAxisCount"), count);
    // A count from a file is capped before it sizes anything.
    count = std::clamp(count, 0, 64);
    for (int i = 0; i < count; ++i) {
        GALVO_AXIS_SETTINGS row;
        protocolSplitRead(settings, i, "Axis", row.Axis);
        protocolSplitRead(settings, i, "WireAxis", row.WireAxis);
        protocolSplitRead(settings, i, "Steps", row.Steps);
        protocolSplitRead(settings, i, "UnitCount", row.UnitCount);
        protocolSplitRead(settings, i, "MinSpeed", row.MinSpeed);
        protocolSplitRead(settings, i, "MaxSpeed", row.MaxSpeed);
        protocolSplitRead(settings, i, "AccelTime", row.AccelTime);
        protocolSplitRead(settings, i, "ReturnSpeed", row.ReturnSpeed);
        protocolSplitRead(settings, i, "HomeSpeed", row.HomeSpeed);
        protocolSplitRead(settings, i, "HomeTimeout", row.HomeTimeout);
        protocolSplitRead(settings, i, "IsRotary", row.IsRotary);
        protocolSplitRead(settings, i, "Reverse", row.Reverse);
        protocolSplitRead(settings, i, "ReturnToStart", row.ReturnToStart);
        protocolSplitRead(settings, i, "DoHome", row.DoHome);
        protocolSplitRead(settings, i, "Role", row.Role);
        protocolSplitRead(settings, i, "TargetPos", row.TargetPos);
        rows.append(row);
    }
    return true;
}

bool Protocol::WriteSplitExtraAxes(const QList<GALVO_AXIS_SETTINGS> &rows)
{
    if (!settings)
        return false;
    settings->Set(protocolKey("splitAxisCount"), int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const GALVO_AXIS_SETTINGS &row = rows.at(i);
        protocolSplitWrite(settings, i, "Axis", row.Axis);
        protocolSplitWrite(settings, i, "WireAxis", row.WireAxis);
        protocolSplitWrite(settings, i, "Steps", row.Steps);
        protocolSplitWrite(settings, i, "UnitCount", row.UnitCount);
        protocolSplitWrite(settings, i, "MinSpeed", row.MinSpeed);
        protocolSplitWrite(settings, i, "MaxSpeed", row.MaxSpeed);
        protocolSplitWrite(settings, i, "AccelTime", row.AccelTime);
        protocolSplitWrite(settings, i, "ReturnSpeed", row.ReturnSpeed);
        protocolSplitWrite(settings, i, "HomeSpeed", row.HomeSpeed);
        protocolSplitWrite(settings, i, "HomeTimeout", row.HomeTimeout);
        protocolSplitWrite(settings, i, "IsRotary", row.IsRotary);
        protocolSplitWrite(settings, i, "Reverse", row.Reverse);
        protocolSplitWrite(settings, i, "ReturnToStart", row.ReturnToStart);
        protocolSplitWrite(settings, i, "DoHome", row.DoHome);
        protocolSplitWrite(settings, i, "Role", row.Role);
        protocolSplitWrite(settings, i, "TargetPos", row.TargetPos);
    }
    return true;
}

bool Protocol::ValidateSplitAxes(const QList<GALVO_AXIS_SETTINGS> &rows, QString &error,
                                 int *badRow)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Protocol", text); };
    auto setBad = [badRow](int row) {
        if (badRow)
            *badRow = row;
    };
    QList<int> tiling;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows.at(i).Role == 0)
            tiling.append(i);
    }
    if (tiling.size() != 1 && tiling.size() != 2) {
        error = tr("Split marking requires one or two tiling axes, but %0 are configured.")
                    .replace(QLatin1StringView("%0"), QString::number(tiling.size()));
        setBad(tiling.size() >= 3 ? tiling.at(2) : -1);
        return false;
    }
    if (rows.at(0).Role != 0) {
        error = tr("The first configured axis must be a tiling axis.");
        setBad(0);
        return false;
    }
    if (tiling.size() == 2 && rows.at(tiling.at(0)).Axis == rows.at(tiling.at(1)).Axis) {
        error = tr("The two tiling axes must tile along different page axes (one along X, one "
                   "along Y).");
        setBad(tiling.at(1));
        return false;
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        for (int j = i + 1; j < int(rows.size()); ++j) {
            if (rows.at(i).WireAxis == rows.at(j).WireAxis) {
                error = tr("Axis %0 is used by two rows. Each row must drive a different motor.")
                            .replace(QLatin1StringView("%0"), QString::number(rows.at(i).WireAxis));
                setBad(j);
                return false;
            }
        }
    }
    setBad(-1);
    return true;
}

bool Protocol::ValidateExternalAxisSettings(const GALVO_AXIS_SETTINGS &row, QString &error)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Protocol", text); };
    error.clear();
    if (row.UnitCount <= 0)
        error = tr("The distance the steps are measured over must be greater than zero.");
    else if (row.Steps * row.UnitCount <= 0)
        error = tr("The number of steps must be greater than zero.");
    else if (row.MinSpeed < 1)
        error = tr("The minimum speed must be greater than zero.");
    else if (row.MaxSpeed < row.MinSpeed)
        error = tr("The minimum speed (%1) cannot be higher than the maximum speed (%2).")
                    .arg(row.MinSpeed)
                    .arg(row.MaxSpeed);
    else if (row.AccelTime < 0)
        error = tr("The acceleration time cannot be negative.");
    else if (row.DoHome && row.HomeSpeed < 1)
        error = tr("The homing speed must be greater than zero.");
    else if (row.DoHome && row.MaxSpeed < row.HomeSpeed)
        error = tr("The homing speed (%1) cannot be higher than the maximum speed (%2).")
                    .arg(row.HomeSpeed)
                    .arg(row.MaxSpeed);
    else if (row.HomeTimeout < 1)
        error = tr("The homing timeout must be at least one second.");
    else if (row.ReturnSpeed <= 0)
        error = tr("The return speed must be greater than zero.");
    return error.isEmpty();
}

void Protocol::AddVendorCamera(std::shared_ptr<VisionDevice> camera)
{
    if (!camera || vendorCameras.contains(camera))
        return;
    vendorCameras.append(std::move(camera));
}

void Protocol::ReleaseVendorCameras()
{
    const QList<std::shared_ptr<VisionDevice>> cameras = std::exchange(vendorCameras, {});
    for (const std::shared_ptr<VisionDevice> &camera : cameras)
        CameraCap::DestroyVendorCamera(camera);
}

void Protocol::SetTargetFilenamePrompt(TargetFilenamePrompt prompt)
{
    protocolTargetPrompt() = std::move(prompt);
}

bool Protocol::GetTargetFilename(const QString &title, const QString &prompt, unsigned maxLength,
                                 QByteArray &name, bool &overwrite, bool &canCheckExisting)
{
    const TargetFilenamePrompt &ask = protocolTargetPrompt();
    if (!ask) {
        qWarning() << "No target file prompt is installed";
        return false;
    }
    return ask(title, prompt, maxLength, name, overwrite, canCheckExisting);
}

bool Protocol::ConnectionPossible() { return connection && connection->ConnectionPossible(); }

void Protocol::PlayFailedTransfer()
{
    Preferences *prefs = Globs::Prefs();
    if (!prefs || !prefs->PlayFailedTransferSound || !GUI.notifyTarget)
        return;
    QCoreApplication::postEvent(GUI.notifyTarget, new QEvent(QEvent::Type(1032)));
}

bool Protocol::ShowMessage(const QString &title, const QString &text, bool askYesNo, bool warning)
{
    return Core_Message::ShowMessage(title, text, askYesNo, warning, nullptr);
}
