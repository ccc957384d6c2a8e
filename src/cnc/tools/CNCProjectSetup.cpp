#include "CNCProjectSetup.h"

#include "machine/device/UserDeviceDef.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

template<typename T> void setupTake(const UserDeviceDef *device, const char *key, T &value)
{
    T read = value;
    if (device->Get(QLatin1StringView(key), read))
        value = read;
}

void setupTakeFloat(const UserDeviceDef *device, const char *key, float &value)
{
    float read = value;
    if (device->Get(QLatin1StringView(key), read) && std::isfinite(read))
        value = read;
}

void setupWriteValue(QXmlStreamWriter &writer, const char *name, const QString &value)
{
    writer.writeStartElement(QLatin1StringView(name));
    writer.writeAttribute(QStringLiteral("Value"), value);
    writer.writeEndElement();
}

} // namespace

CNCProjectSetup::CNCProjectSetup() { UpdateComputedValues(); }

void CNCProjectSetup::ReadFrom(const UserDeviceDef *device)
{
    if (!device)
        return;
    setupTakeFloat(device, "Project_SafeZ", safeZ);
    setupTakeFloat(device, "Project_RetractZ", retractZ);
    setupTake(device, "Project_UseRetractZ", useRetractZ);
    setupTakeFloat(device, "Project_PocketLift", pocketLift);
    setupTakeFloat(device, "Project_MaxDepth", maxDepth);
    setupTakeFloat(device, "Project_StockWidth", stockWidth);
    setupTakeFloat(device, "Project_StockHeight", stockHeight);
    int value = projectOrigin;
    setupTake(device, "Project_ProjectOrigin", value);
    projectOrigin = value;
    value = projUnits;
    setupTake(device, "Project_ProjUnits", value);
    projUnits = value;
    value = zZero;
    setupTake(device, "Project_Z_Zero", value);
    zZero = value;
    setupTake(device, "Project_LastPreviewTexture", lastPreviewTexture);
    value = simQuality;
    setupTake(device, "SimQuality", value);
    simQuality = value;
}

void CNCProjectSetup::WriteTo(UserDeviceDef *device) const
{
    if (!device)
        return;
    device->Set(QLatin1StringView("Project_SafeZ"), safeZ);
    device->Set(QLatin1StringView("Project_RetractZ"), retractZ);
    device->Set(QLatin1StringView("Project_UseRetractZ"), useRetractZ);
    device->Set(QLatin1StringView("Project_PocketLift"), pocketLift);
    device->Set(QLatin1StringView("Project_MaxDepth"), maxDepth);
    device->Set(QLatin1StringView("Project_StockWidth"), stockWidth);
    device->Set(QLatin1StringView("Project_StockHeight"), stockHeight);
    device->Set(QLatin1StringView("Project_ProjectOrigin"), int(projectOrigin));
    device->Set(QLatin1StringView("Project_ProjUnits"), int(projUnits));
    device->Set(QLatin1StringView("Project_Z_Zero"), int(zZero));
    device->Set(QLatin1StringView("Project_LastPreviewTexture"), lastPreviewTexture);
    device->Set(QLatin1StringView("SimQuality"), int(simQuality));
}

void CNCProjectSetup::UpdateComputedValues()
{
    // Z zero on the stock top puts the top at 0; on the bed the top sits a
    // thickness above it.
    stockTopZ = zZero == 1 ? maxDepth : 0.0f;
    stockBottomZ = stockTopZ - maxDepth;
    safeHeightZ = stockTopZ + safeZ;
    retractHeightZ = stockTopZ + retractZ;
}

void CNCProjectSetup::GetCoordForProjectOrigin(Point2 &out) const
{
    switch (projectOrigin) {
    case 1:
        out = Point2(stockWidth, 0.0f);
        break;
    case 2:
        out = Point2(stockWidth * 0.5f, stockHeight * 0.5f);
        break;
    case 3:
        out = Point2(0.0f, stockHeight);
        break;
    case 4:
        out = Point2(stockWidth, stockHeight);
        break;
    default:
        out = Point2(0.0f, 0.0f);
        break;
    }
}

void CNCProjectSetup::WriteTo(QXmlStreamWriter &writer) const
{
    auto real = [](float v) { return QString::number(double(v), 'g', 8); };
    setupWriteValue(writer, "SafeZ", real(safeZ));
    setupWriteValue(writer, "RetractZ", real(retractZ));
    setupWriteValue(writer, "UseRetractZ", QString::number(useRetractZ ? 1 : 0));
    setupWriteValue(writer, "PocketLift", real(pocketLift));
    setupWriteValue(writer, "MaxDepth", real(maxDepth));
    setupWriteValue(writer, "StockWidth", real(stockWidth));
    setupWriteValue(writer, "StockHeight", real(stockHeight));
    setupWriteValue(writer, "ProjectOrigin", QString::number(projectOrigin));
    setupWriteValue(writer, "ProjUnits", QString::number(projUnits));
    setupWriteValue(writer, "Z_Zero", QString::number(zZero));
    setupWriteValue(writer, "LastPreviewTexture", lastPreviewTexture);
    setupWriteValue(writer, "SimQuality", QString::number(simQuality));
}

bool CNCProjectSetup::ReadFrom(QXmlStreamReader &reader)
{
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        const QString text = reader.attributes().value(QLatin1StringView("Value")).toString();
        bool ok = false;
        const float real = text.toFloat(&ok);
        const bool realOk = ok && std::isfinite(real);
        const int integer = text.toInt(&ok);
        const bool intOk = ok;
        if (name == u"SafeZ" && realOk)
            safeZ = real;
        else if (name == u"RetractZ" && realOk)
            retractZ = real;
        else if (name == u"UseRetractZ" && intOk)
            useRetractZ = integer != 0;
        else if (name == u"PocketLift" && realOk)
            pocketLift = real;
        else if (name == u"MaxDepth" && realOk)
            maxDepth = real;
        else if (name == u"StockWidth" && realOk)
            stockWidth = real;
        else if (name == u"StockHeight" && realOk)
            stockHeight = real;
        else if (name == u"ProjectOrigin" && intOk)
            projectOrigin = integer;
        else if (name == u"ProjUnits" && intOk)
            projUnits = integer;
        else if (name == u"Z_Zero" && intOk)
            zZero = integer;
        else if (name == u"LastPreviewTexture")
            lastPreviewTexture = text;
        else if (name == u"SimQuality" && intOk)
            simQuality = integer;
        reader.skipCurrentElement();
    }
    UpdateComputedValues();
    return !reader.hasError();
}

bool CNCProjectSetup::operator==(const CNCProjectSetup &o) const
{
    return safeZ == o.safeZ && retractZ == o.retractZ && useRetractZ == o.useRetractZ
        && pocketLift == o.pocketLift && maxDepth == o.maxDepth && stockWidth == o.stockWidth
        && stockHeight == o.stockHeight && projectOrigin == o.projectOrigin
        && projUnits == o.projUnits && zZero == o.zZero
        && lastPreviewTexture == o.lastPreviewTexture && simQuality == o.simQuality;
}
