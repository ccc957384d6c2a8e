#pragma once

#include <QString>

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;

// A project's automatic feeder settings ("AutoFeedPrefs" element).
class AutoFeedPrefs {
public:
    enum FeederDistanceType : int32_t { JOB_HEIGHT = 0, Y_LENGTH = 1, MANUAL = 2 };

    bool operator==(const AutoFeedPrefs &other) const;
    bool operator!=(const AutoFeedPrefs &other) const { return !(*this == other); }

    // False, after "Feeder_FeedDelay", for a distance type outside 0 to 2.
    bool WriteTo(QXmlStreamWriter &writer) const;
    // False when "Feeder_DistanceType" names no type; the reader then stands
    // after the record's end tag all the same, so the caller can go on.
    bool ReadFrom(QXmlStreamReader &reader);

    // "JOB_HEIGHT" or "Y_LENGTH" anywhere in s, else MANUAL; the result says
    // whether s named a type at all.
    static bool ParseDistanceType(const QString &s, FeederDistanceType &out);
    static bool DistanceTypeToString(FeederDistanceType type, QString &out);

    bool Feeder_Enable = false;
    bool Feeder_FeedFirst = false;
    bool Feeder_FeedPause = false;
    bool Feeder_FeedDelay = false;
    FeederDistanceType Feeder_DistanceType = JOB_HEIGHT;
    float Feeder_ManualDistance = 0.0f;
    float Feeder_DistanceAdjust = 0.0f;
    int32_t Feeder_RepeatCount = 1;
};
