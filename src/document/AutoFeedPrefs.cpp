#include "AutoFeedPrefs.h"

#include "Core_ProjectXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

bool autoFeedFloatEqual(float a, float b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

} // namespace

bool AutoFeedPrefs::operator==(const AutoFeedPrefs &o) const
{
    return Feeder_Enable == o.Feeder_Enable && Feeder_FeedFirst == o.Feeder_FeedFirst
        && Feeder_FeedPause == o.Feeder_FeedPause && Feeder_FeedDelay == o.Feeder_FeedDelay
        && Feeder_DistanceType == o.Feeder_DistanceType
        && autoFeedFloatEqual(Feeder_ManualDistance, o.Feeder_ManualDistance)
        && autoFeedFloatEqual(Feeder_DistanceAdjust, o.Feeder_DistanceAdjust)
        && Feeder_RepeatCount == o.Feeder_RepeatCount;
}

bool AutoFeedPrefs::ParseDistanceType(const QString &s, FeederDistanceType &out)
{
    if (s.contains(QLatin1String("JOB_HEIGHT"))) {
        out = JOB_HEIGHT;
        return true;
    }
    if (s.contains(QLatin1String("Y_LENGTH"))) {
        out = Y_LENGTH;
        return true;
    }
    out = MANUAL;
    return s.contains(QLatin1String("MANUAL"));
}

bool AutoFeedPrefs::DistanceTypeToString(FeederDistanceType type, QString &out)
{
    switch (type) {
    case JOB_HEIGHT:
        out = QStringLiteral("JOB_HEIGHT");
        return true;
    case Y_LENGTH:
        out = QStringLiteral("Y_LENGTH");
        return true;
    case MANUAL:
        out = QStringLiteral("MANUAL");
        return true;
    }
    return false;
}

bool AutoFeedPrefs::WriteTo(QXmlStreamWriter &writer) const
{
    using Core_ProjectXml::WriteValue;
    WriteValue(writer, "Feeder_Enable", Feeder_Enable);
    WriteValue(writer, "Feeder_FeedFirst", Feeder_FeedFirst);
    WriteValue(writer, "Feeder_FeedPause", Feeder_FeedPause);
    WriteValue(writer, "Feeder_FeedDelay", Feeder_FeedDelay);
    QString type;
    if (!DistanceTypeToString(Feeder_DistanceType, type))
        return false;
    WriteValue(writer, "Feeder_DistanceType", type);
    WriteValue(writer, "Feeder_ManualDistance", Feeder_ManualDistance);
    WriteValue(writer, "Feeder_DistanceAdjust", Feeder_DistanceAdjust);
    WriteValue(writer, "Feeder_RepeatCount", Feeder_RepeatCount);
    return true;
}

bool AutoFeedPrefs::ReadFrom(QXmlStreamReader &reader)
{
    using Core_ProjectXml::ReadValue;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        if (name == u"Feeder_Enable") {
            ReadValue(reader, Feeder_Enable);
        } else if (name == u"Feeder_FeedFirst") {
            ReadValue(reader, Feeder_FeedFirst);
        } else if (name == u"Feeder_FeedPause") {
            ReadValue(reader, Feeder_FeedPause);
        } else if (name == u"Feeder_FeedDelay") {
            ReadValue(reader, Feeder_FeedDelay);
        } else if (name == u"Feeder_DistanceType") {
            QString text;
            ReadValue(reader, text);
            if (!ParseDistanceType(text, Feeder_DistanceType)) {
                // Leave the reader at the record's end, as every other end does.
                while (reader.readNextStartElement())
                    reader.skipCurrentElement();
                return false;
            }
        } else if (name == u"Feeder_ManualDistance") {
            ReadValue(reader, Feeder_ManualDistance);
        } else if (name == u"Feeder_DistanceAdjust") {
            ReadValue(reader, Feeder_DistanceAdjust);
        } else if (name == u"Feeder_RepeatCount") {
            ReadValue(reader, Feeder_RepeatCount);
        } else {
            reader.skipCurrentElement();
        }
    }
    return true;
}
