#include "cncToolDef.h"

#include <QCryptographicHash>

namespace {

// Fixed point with five decimals, as the hash takes sizes and rates.
void AddToolHashNumber(QCryptographicHash &md5, float value)
{
    md5.addData(QByteArray::number(double(value), 'f', 5));
}

void AddToolHashInt(QCryptographicHash &md5, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const char bytes[4] = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                            char((v >> 24) & 0xFF) };
    md5.addData(QByteArrayView(bytes, 4));
}

} // namespace

cncToolDef::cncToolDef()
{
    CalculateHash();
}

cncToolDef::cncToolDef(const cncToolDef &other)
{
    *this = other;
}

cncToolDef &cncToolDef::operator=(const cncToolDef &other)
{
    if (this == &other)
        return *this;
    hash = other.hash;
    name = other.name;
    vendor = other.vendor;
    specUrl = other.specUrl;
    notes = other.notes;
    category = other.category;
    index = other.index;
    type = other.type;
    metric = other.metric;
    diameterMm = other.diameterMm;
    feedRateMmPerSec = other.feedRateMmPerSec;
    plungeRateMmPerSec = other.plungeRateMmPerSec;
    rampRateMmPerSec = other.rampRateMmPerSec;
    rampAngleDegrees = other.rampAngleDegrees;
    spindleSpeedRpm = other.spindleSpeedRpm;
    lengthMm = other.lengthMm;
    fluteCount = other.fluteCount;
    includedAngleDegrees = other.includedAngleDegrees;
    radiusMm = other.radiusMm;
    tipLengthMm = other.tipLengthMm;
    tipDiameterMm = other.tipDiameterMm;
    minorDiameterMm = other.minorDiameterMm;
    threadPitchMm = other.threadPitchMm;
    teethNumber = other.teethNumber;
    passDepthMm = other.passDepthMm;
    stepoverMm = other.stepoverMm;
    projectTool = other.projectTool;
    guid = other.guid;
    profileChanged = false;
    CalculateHash();
    return *this;
}

cncToolDef::~cncToolDef() = default;

QString cncToolDef::GetTypeName(TYPE type)
{
    static const char *const names[] = { "End Mill", "Ball Mill", "V-Bit",
                                         "Tapered Ball Mill", "Tapered End Mill", "Drill",
                                         "Round-over", "Scribe", "Thread Mill" };
    if (type < 0 || type > ThreadMill)
        return QString();
    return QString::fromLatin1(names[type]);
}

void cncToolDef::CalculateHash()
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(GetTypeName(type).toUtf8());
    md5.addData(name.toUtf8());
    md5.addData(vendor.toUtf8());
    md5.addData(specUrl.toUtf8());
    md5.addData(notes.toUtf8());
    const char metricByte = metric ? 1 : 0;
    md5.addData(QByteArrayView(&metricByte, 1));
    AddToolHashNumber(md5, diameterMm);
    AddToolHashNumber(md5, lengthMm);
    AddToolHashInt(md5, fluteCount);
    AddToolHashInt(md5, index);
    for (float v : { feedRateMmPerSec, plungeRateMmPerSec, rampRateMmPerSec, rampAngleDegrees,
                     spindleSpeedRpm, includedAngleDegrees, radiusMm, tipLengthMm })
        AddToolHashNumber(md5, v);
    if (type == TaperedEndMill)
        AddToolHashNumber(md5, tipDiameterMm);
    if (type == ThreadMill) {
        AddToolHashNumber(md5, minorDiameterMm);
        AddToolHashNumber(md5, threadPitchMm);
        AddToolHashInt(md5, teethNumber);
    }
    AddToolHashNumber(md5, passDepthMm);
    AddToolHashNumber(md5, stepoverMm);
    hash = md5.result().toHex();
}
