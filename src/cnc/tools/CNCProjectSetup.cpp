#include "CNCProjectSetup.h"

#include "document/Core_ProjectXml.h"
#include "machine/device/UserDeviceDef.h"

#include <QXmlStreamAttributes>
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

// Eight significant digits: what stored projects hold, so a file that is
// read and saved again stays the same.
QString setupReal(float value) { return Core_ProjectXml::RealG8(value); }

// The code fields (origin, units, Z zero) have no older text form: its
// text is not read, only reported.
void setupReadCode(QXmlStreamReader &reader, int32_t &field)
{
    const QString name = reader.name().toString();
    const qint64 line = reader.lineNumber();
    const QXmlStreamAttributes attributes = reader.attributes();
    reader.skipCurrentElement();
    if (attributes.isEmpty()) {
        Core_ProjectXml::WarnValue("Line %0 : Unsupported XML tag format for '%1'", line, name,
                                   QString());
        return;
    }
    if (attributes.first().name() != u"Value")
        return;
    const QString text = attributes.first().value().toString();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (ok)
        field = value;
    else
        Core_ProjectXml::WarnValue("Line %0 : Could not convert XML Attrib '%1' = '%2'", line, name,
                                   text);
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
    // Z zero on the stock top puts the top at 0; anywhere else (the bed) the
    // top sits a thickness above it.
    stockTopZ = zZero != 0 ? maxDepth : 0.0f;
    stockBottomZ = zZero != 0 ? 0.0f : -maxDepth;
    safeHeightZ = stockTopZ + safeZ;
    retractHeightZ = stockTopZ + retractZ;
    // A fast retraction never lifts above the safe height.
    if (!useRetractZ || retractHeightZ > safeHeightZ)
        retractHeightZ = safeHeightZ;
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
    setupWriteValue(writer, "SafeZ", setupReal(safeZ));
    setupWriteValue(writer, "RetractZ", setupReal(retractZ));
    setupWriteValue(writer, "UseRetractZ", QString::number(useRetractZ ? 1 : 0));
    setupWriteValue(writer, "PocketLift", setupReal(pocketLift));
    setupWriteValue(writer, "MaxDepth", setupReal(maxDepth));
    setupWriteValue(writer, "StockWidth", setupReal(stockWidth));
    setupWriteValue(writer, "StockHeight", setupReal(stockHeight));
    setupWriteValue(writer, "ProjectOrigin", QString::number(projectOrigin));
    setupWriteValue(writer, "ProjUnits", QString::number(projUnits));
    setupWriteValue(writer, "Z_Zero", QString::number(zZero));
    setupWriteValue(writer, "LastPreviewTexture", lastPreviewTexture);
    setupWriteValue(writer, "SimQuality", QString::number(simQuality));
}

bool CNCProjectSetup::ReadFrom(QXmlStreamReader &reader)
{
    using Core_ProjectXml::ReadValue;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"SafeZ")
            ReadValue(reader, safeZ);
        else if (name == u"RetractZ")
            ReadValue(reader, retractZ);
        else if (name == u"UseRetractZ")
            ReadValue(reader, useRetractZ);
        else if (name == u"PocketLift")
            ReadValue(reader, pocketLift);
        else if (name == u"MaxDepth")
            ReadValue(reader, maxDepth);
        else if (name == u"StockWidth")
            ReadValue(reader, stockWidth);
        else if (name == u"StockHeight")
            ReadValue(reader, stockHeight);
        else if (name == u"ProjectOrigin")
            setupReadCode(reader, projectOrigin);
        else if (name == u"ProjUnits")
            setupReadCode(reader, projUnits);
        else if (name == u"Z_Zero")
            setupReadCode(reader, zZero);
        else if (name == u"LastPreviewTexture")
            ReadValue(reader, lastPreviewTexture);
        else if (name == u"SimQuality")
            ReadValue(reader, simQuality);
        else
            reader.skipCurrentElement();
    }
    UpdateComputedValues();
    return true;
}

bool CNCProjectSetup::operator==(const CNCProjectSetup &o) const
{
    return safeZ == o.safeZ && retractZ == o.retractZ && useRetractZ == o.useRetractZ
        && pocketLift == o.pocketLift && maxDepth == o.maxDepth && stockWidth == o.stockWidth
        && stockHeight == o.stockHeight && projectOrigin == o.projectOrigin
        && projUnits == o.projUnits && zZero == o.zZero
        && lastPreviewTexture == o.lastPreviewTexture && simQuality == o.simQuality;
}
