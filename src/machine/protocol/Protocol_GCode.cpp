#include "Protocol_GCode.h"

#include "Protocol_GCode_Thread.h"
#include "settings/DebugLog.h"
#include "core/Core_Clock.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "document/ThumbnailPainter.h"
#include "machine/connection/Connection_Serial.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/Cut_Cnc.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "toolpath/PathOutputHelper.h"

#include <QBuffer>
#include <QThread>

#include <cmath>
#include <utility>

namespace {

// Positions and powers closer than this are equal; feeds within 0.01.
constexpr double kFixedCloseMm = 0.0025;
constexpr float kFixedFeedTolerance = 0.01f;

Protocol_GCode::RefreshHook &fixedRefreshHook()
{
    static Protocol_GCode::RefreshHook s_hook;
    return s_hook;
}

bool fixedClose(double a, double b) { return std::fabs(a - b) < kFixedCloseMm; }

QLatin1StringView fixedKey(const char *key) { return QLatin1StringView(key); }

// Starts a word: a blank unless the line is empty or ends in one.
void fixedWordGap(QByteArray &out, qsizetype lineStart)
{
    if (out.size() > lineStart && out.back() != ' ' && out.back() != '\n')
        out += ' ';
}

double fixedRoundHundredths(double value) { return std::round(value * 100.0) / 100.0; }

} // namespace

Protocol_GCode::Protocol_GCode() = default;

Protocol_GCode::~Protocol_GCode() = default;

void Protocol_GCode::SetRefreshHook(RefreshHook hook) { fixedRefreshHook() = std::move(hook); }

// --- Set-up -------------------------------------------------------------------

void Protocol_GCode::SetDevicePointer(UserDeviceDef *device)
{
    // Events pumped while a job is written may change the device; the
    // writer's state must stay as it is until the job is done.
    if (m_generating) {
        m_deferred.append([this, device] { SetDevicePointer(device); });
        return;
    }
    Protocol_GCode_Base::SetDevicePointer(device);
}

void Protocol_GCode::CacheSettings()
{
    if (m_generating) {
        m_deferred.append([this] { CacheSettings(); });
        return;
    }
    Protocol_GCode_Base::CacheSettings();
}

bool Protocol_GCode::Init()
{
    if (settings && SupportsG53())
        settings->Get(fixedKey("SupportsG53"), useG53);
    CacheSettings();
    if (!connection)
        return false;
    if (!streamThread) {
        streamThread = CreateThreadObject();
        if (streamThread)
            streamThread->start(QThread::HighPriority);
    }
    safeZ = CalculateSafeZ(OriginMachine);
    return true;
}

bool Protocol_GCode::GetRotarySettings(bool &enabled, int &axis, float &unitsPerRevolution,
                                       float &diameter)
{
    return readRotarySettings(enabled, axis, unitsPerRevolution, diameter);
}

bool Protocol_GCode::EnableRotaryMode(bool enabled, int axis, float unitsPerRevolution,
                                      float diameter)
{
    return storeRotarySettings(enabled, axis, unitsPerRevolution, diameter);
}

bool Protocol_GCode::GetRotaryEnabled(bool &enabled) { return readRotaryEnabled(enabled); }

bool Protocol_GCode::SetRotaryEnabled(bool enabled) { return storeRotaryEnabled(enabled); }

void Protocol_GCode::connectWith(Connection *link,
                                 const std::function<void(Connection_Serial &)> &configure)
{
    connection = link;
    if (!link)
        return;
    if (link->GetType() == ConnectionTypes::Serial)
        if (auto *serial = qobject_cast<Connection_Serial *>(link))
            configure(*serial);
    link->Connect();
}

void Protocol_GCode::connectWithDeviceSerial(Connection *link)
{
    if (link && settings) {
        settings->Get(fixedKey("BaudRate"), baudRate);
        settings->Get(fixedKey("EnableDTR"), enableDTR);
    }
    connectWith(link, [this](Connection_Serial &serial) {
        serial.baudRate = baudRate;
        serial.enableDTR = enableDTR;
        serial.SetIsTextBased(true);
    });
}

QStringList Protocol_GCode::GetDataFileExtensions() const
{
    return { QStringLiteral("gc"),  QStringLiteral("g"),  QStringLiteral("gcode"),
             QStringLiteral("txt"), QStringLiteral("nc"), QStringLiteral("ngc") };
}

// --- Number output ------------------------------------------------------------

double Protocol_GCode::emitCoordinate(double mm, QByteArray &out)
{
    const float factor = Globs::DevUnits()->distFactor;
    const float printed = Number(float(mm * factor * xSign), jogPrecision, out);
    return double(printed) / factor / xSign;
}

double Protocol_GCode::emitAxisValue(double mm, QByteArray &out)
{
    const float factor = Globs::DevUnits()->distFactor;
    return double(Number(float(mm * factor), jogPrecision, out)) / factor;
}

void Protocol_GCode::emitPowerValue(float percent, QByteArray &out)
{
    Number(percent / 100.0f * sScale, powerPrecision, out);
}

void Protocol_GCode::emitFeed(float speed, QByteArray &out)
{
    EmitSpeedValue(speed, jogPrecision, out);
}

void Protocol_GCode::emitDwellTime(float milliseconds, QByteArray &out)
{
    if (DwellInMilliseconds())
        Number(milliseconds, 0, out);
    else
        Number(milliseconds / 1000.0f, 4, out);
}

void Protocol_GCode::emitUnitWord(QByteArray &out)
{
    const bool inch = Globs::DevUnits()->type >= UNITS_IN_SEC;
    out += inch ? "G20 " : "G21 ";
    jogPrecision = inch ? 4 : 3;
}

float Protocol_GCode::rotaryFeed(float stepX, float stepA) const
{
    if (stepA == 0)
        return cutSpeed;
    const float arc = rotaryCircumference * stepA / 360.0f;
    const float t = std::max(std::sqrt(stepX * stepX + arc * arc) / cutSpeed, 0.000001f);
    return stepX != 0 ? std::fabs(stepX) / t : std::fabs(stepA) / t;
}

// --- Job output ---------------------------------------------------------------

bool Protocol_GCode::GenerateCuts(CutBuilder &builder, const PROTOCOL_CUTSETTINGS &job,
                                  QByteArray &out, bool)
{
    QList<GCodeJobOperation> operations;
    QList<Shape *> shapes;
    operations.reserve(builder.opInfos.size());
    for (const std::shared_ptr<OP_INFO> &info : std::as_const(builder.opInfos)) {
        GCodeJobOperation operation;
        if (info) {
            operation.cut = info->op;
            for (Shape *shape : std::as_const(info->paths)) {
                shapes.append(shape);
                if (const auto *path = dynamic_cast<const PathShape *>(shape))
                    operation.toolpaths.append(path);
            }
        }
        operations.append(operation);
    }
    return GenerateJob(operations, builder.GetOutputBounds(), shapes, job, out);
}

bool Protocol_GCode::GenerateJob(const QList<GCodeJobOperation> &operations, const Rect2 &bounds,
                                 const QList<Shape *> &outputShapes,
                                 const PROTOCOL_CUTSETTINGS &job, QByteArray &out)
{
    if (m_generating) {
        qDebug() << "A job is already being generated.";
        return false;
    }
    m_generating = true;
    if (gcodeClustering && streamThread)
        clusterLimit = streamThread->clusterSize.load();
    if (out.capacity() < out.size() + 1048576)
        out.reserve(out.size() + 1048576);
    setUpRotary(job);

    jobOrigin = job.origin;
    if (deviceDef && deviceDef->EnableProcessOffset) {
        jobOrigin.x -= deviceDef->ProcessOffsetX;
        jobOrigin.y -= deviceDef->ProcessOffsetY;
    }
    if (!operations.isEmpty())
        jobBounds = bounds;
    if (job.originType == CUT_ORIGIN_CURRENT) {
        jobBounds.x -= jobOrigin.x;
        jobBounds.y -= jobOrigin.y;
    }

    qsizetype countAt = -1;
    if (snapMakerHeader) {
        out += ";Header Start\n;header_type: laser\n;file_total_lines:";
        countAt = out.size();
        out += "\n;max_x(mm): ";
        Number(jobBounds.x + jobBounds.w, 2, out);
        out += "\n;max_y(mm): ";
        Number(jobBounds.y + jobBounds.h, 2, out);
        out += "\n;max_z(mm): 0\n;min_x(mm): ";
        Number(jobBounds.x, 2, out);
        out += "\n;min_y(mm): ";
        Number(jobBounds.y, 2, out);
        out += "\n;min_z(mm): 0\n";
        const int width = deviceDef ? int(deviceDef->Width) : 0;
        const int height = deviceDef ? int(deviceDef->Height) : 0;
        if (width > 0 && height > 0) {
            ThumbnailPainter painter;
            painter.SetSize(width, height);
            painter.SetShapes(outputShapes);
            painter.Draw(true, true);
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            painter.image.save(&buffer, "PNG");
            if (!png.isEmpty())
                out += ";thumbnail: data:image/png;base64," + png.toBase64() + '\n';
        }
        out += ";Header End\n";
    }

    out += "; " + NameVersionString.toUtf8() + '\n';
    static const char *const kOriginNames[]
        = { "current position", "user origin", "absolute coords" };
    const int originType = job.originType;
    out += "; " + GetName().toUtf8() + " device profile, "
        + (originType >= 0 && originType <= 2 ? kOriginNames[originType]
                                              : "origin type unset (error)")
        + '\n';
    out += "; Bounds: X";
    Number(jobBounds.x, 2, out);
    out += " Y";
    Number(jobBounds.y, 2, out);
    out += " to X";
    Number(jobBounds.x + jobBounds.w, 2, out);
    out += " Y";
    Number(jobBounds.y + jobBounds.h, 2, out);
    out += '\n';

    QString script;
    if (settings && settings->Get(fixedKey("StartGCode"), script) && !script.isEmpty())
        out += "\n;USER START SCRIPT\n" + script.toUtf8() + "\n;USER START SCRIPT\n\n";
    if (GetName() == QLatin1String("iLaser")) {
        out += "M101 P";
        countAt = out.size();
        out += '\n';
    }

    OutputHeader(job.originType, out);
    OutputShapeCuts(operations, job, out);
    OutputFooter(job.originType, out);

    script.clear();
    if (settings && settings->Get(fixedKey("EndGCode"), script) && !script.isEmpty())
        out += "\n;USER END SCRIPT\n" + script.toUtf8() + "\n;USER END SCRIPT\n";
    if (EndsWithM2())
        out += "M2\n";
    if (countAt >= 0)
        out.insert(countAt, QByteArray::number(out.count('\n')));

    m_generating = false;
    const QList<std::function<void()>> deferred = std::exchange(m_deferred, {});
    for (const std::function<void()> &change : deferred)
        change();
    return true;
}

void Protocol_GCode::OutputHeader(CUT_ORIGIN origin, QByteArray &out)
{
    out += "G00 G17 G40 ";
    lastMotion = 0;
    emitUnitWord(out);
    out += "G54\n";
    currentZ = 0;
    out += "G90\n";
    relativeZOnly = false;
    // The height as written, so the job's first Z step undoes it exactly.
    headerZ = EmitZMove(5, out);
    emitOriginMode(origin, out, [this](QByteArray &words) {
        words += xLetter;
        emitCoordinate(userOrigin.x, words);
        words += ' ';
        words += yLetter;
        emitCoordinate(userOrigin.y, words);
    });
    if (gcodeClustering) {
        out += "; G-code clustering enabled (max ";
        Number(float(clusterLimit), 0, out);
        out += ")\nG4 P1\n";
    }
    if (variablePower == 1)
        out += GetLaserOnOffCommand(true, true);
}

void Protocol_GCode::emitOriginMode(CUT_ORIGIN origin, QByteArray &out,
                                    const std::function<void(QByteArray &)> &userOriginWords)
{
    switch (origin) {
    case CUT_ORIGIN_CURRENT:
        out += "G91\n";
        relativeMode = true;
        break;
    case CUT_ORIGIN_ABSOLUTE:
        out += "G90\n";
        relativeMode = false;
        break;
    case CUT_ORIGIN_USER:
        out += "G90\nG0 ";
        userOriginWords(out);
        out += "\nG91\n";
        relativeMode = true;
        break;
    default:
        break;
    }
}

double Protocol_GCode::emitSecondAxisWord(double value, QByteArray &out)
{
    const char letter = secondLetter();
    out += letter;
    // Degrees are no length: no unit conversion, no sign.
    if (letter == 'A')
        return Number(float(value), 3, out);
    return emitCoordinate(value, out);
}

void Protocol_GCode::OutputFooter(CUT_ORIGIN origin, QByteArray &out)
{
    out += GetPostJobCommands(origin);
}

void Protocol_GCode::OutputShapeCuts(const QList<GCodeJobOperation> &operations,
                                     const PROTOCOL_CUTSETTINGS &job, QByteArray &out)
{
    currentX = 0;
    currentY = 0;
    currentZ = headerZ;
    if (settings)
        settings->Get(fixedKey("RelativeZOnly"), relativeZOnly);
    if (relativeMode)
        relativeZOnly = true;
    else if (!relativeZOnly)
        currentZ = -10000; // the first Z word is always written
    outputOrigin[0] = jobOrigin.x;
    outputOrigin[1] = jobOrigin.y;
    outputOrigin[2] = 0;
    lastMotion = -1;
    lastFeed = -1;
    lastPower = -1;
    ENG.outputProgressPercent = 0;

    qint64 total = 0;
    for (const GCodeJobOperation &operation : operations)
        for (const PathShape *path : operation.toolpaths)
            if (path)
                total += path->prims.size();
    qint64 done = 0;

    auto emitVertex = [&](const VERT &v, bool force, bool first) {
        if (v.vx == ToolpathNoXY || v.vy == ToolpathNoXY) {
            // A height-only step of the generator: Z alone.
            EmitZMove(v.c0y, out);
            return;
        }
        if (!first) {
            cutPower = v.c0x;
            cutSpeed = v.c1x;
        }
        const MV_Type type = first ? MV_Rapid : (v.c1x != 0 ? MV_Cut : MV_Rapid);
        EmitMoveOrCut(type, Point2(v.vx, v.vy), out, true, v.c0y, force);
    };

    for (int g = 0; g < operations.size(); ++g) {
        if (job.startFromEnabled && g < job.startFromOperation)
            continue;
        const bool movesOnly = job.startFromEnabled && g == job.startFromOperation;
        qint64 lastRefresh = Core_Clock::MonotonicMs();
        currentCut = operations[g].cut;
        for (const PathShape *path : operations[g].toolpaths) {
            if (!path || path->prims.isEmpty())
                continue;
            const auto &verts = path->verts;
            const int count = int(verts.size());
            const int startIndex = path->prims.first().p0;
            if (startIndex >= 0 && startIndex < count)
                emitVertex(verts[startIndex], true, true);
            if (!movesOnly) {
                int previousEnd = -1;
                for (const PRIM &prim : path->prims) {
                    const int p0 = prim.p0;
                    const int p1 = prim.p1;
                    if (p0 != previousEnd && p0 >= 0 && p0 < count)
                        emitVertex(verts[p0], false, false);
                    if (p1 != p0 && p1 >= 0 && p1 < count)
                        emitVertex(verts[p1], false, false);
                    previousEnd = p1;
                    ++done;
                    ENG.outputProgressPercent = float(done * 100 / std::max<qint64>(total, 1));
                }
            }
            if (Core_Clock::MonotonicMs() - lastRefresh > 200) {
                lastRefresh = Core_Clock::MonotonicMs();
                if (const RefreshHook &hook = fixedRefreshHook())
                    hook();
            }
        }
    }
    currentCut = nullptr;
    ENG.outputProgressPercent = 100;
}

// --- Emitters -----------------------------------------------------------------

void Protocol_GCode::EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool withZ,
                                   float z, bool force)
{
    const double x = double(p.x) - outputOrigin[0];
    const double y = double(p.y) - outputOrigin[1];
    const double zz = double(z) - outputOrigin[2];
    const bool isCut = type != MV_Rapid;
    if (!force && fixedClose(x, currentX) && fixedClose(y, currentY)
        && (!withZ || fixedClose(zz, currentZ))) {
        if (isCut && lastMotion == 1 && fixedClose(lastPower, cutPower))
            return;
        if (!isCut && lastMotion == 0)
            return;
    }
    const double dx = x - currentX;
    const double dy = y - currentY;
    const double dz = zz - currentZ;

    EmitLaserOnOffCommand(type, out, force);
    const qsizetype lineStart = out.size();
    if (isCut) {
        if (!(modalMotion && lastMotion == 1)) {
            out += "G1 ";
            lastMotion = 1;
        }
    } else if (!(modalMotion && lastMotion == 0)) {
        out += "G0 ";
        lastMotion = 0;
    }

    auto changed = [this, force](double target, double current, double step) {
        return force
            || (relativeMode ? std::fabs(step) >= kFixedCloseMm : !fixedClose(target, current));
    };

    // X: the written value back in mm (a step in relative mode).
    double writtenX = relativeMode ? 0.0 : currentX;
    bool xWritten = false;
    if (changed(x, currentX, dx)) {
        fixedWordGap(out, lineStart);
        out += xLetter;
        writtenX = emitCoordinate(relativeMode ? dx : x, out);
        xWritten = true;
    }

    const char letter = secondLetter();
    double writtenY = relativeMode ? 0.0 : currentY;
    double rotaryStep = 0; // the step of the second axis in its own units
    if (changed(y, currentY, dy)) {
        fixedWordGap(out, lineStart);
        writtenY = emitSecondAxisWord((relativeMode ? dy : y) * rotaryScale, out) / rotaryScale;
        rotaryStep = relativeMode ? writtenY * rotaryScale : (writtenY - currentY) * rotaryScale;
    }

    double writtenZ = relativeMode ? 0.0 : currentZ;
    bool zWritten = false;
    if (withZ && changed(zz, currentZ, dz)) {
        fixedWordGap(out, lineStart);
        out += 'Z';
        writtenZ = emitAxisValue(relativeMode ? dz : zz, out);
        zWritten = true;
    }

    if (isCut) {
        if (force || !fixedClose(lastPower, cutPower) || forceSValueOutput) {
            fixedWordGap(out, lineStart);
            out += 'S';
            emitPowerValue(cutPower, out);
            lastPower = cutPower;
        }
        float feed = cutSpeed;
        if (rotaryEnabled && letter == 'A') {
            double stepX = 0;
            if (xWritten)
                stepX = relativeMode ? writtenX : fixedRoundHundredths(x) - currentX;
            feed = rotaryFeed(float(stepX), float(rotaryStep));
        }
        if (force || std::fabs(lastFeed - feed) > kFixedFeedTolerance) {
            fixedWordGap(out, lineStart);
            out += 'F';
            emitFeed(feed, out);
        }
        lastFeed = feed;
    }
    out += '\n';

    if (relativeMode) {
        currentX += writtenX;
        currentY += writtenY;
        if (withZ)
            currentZ += writtenZ;
    } else {
        currentX = writtenX;
        currentY = writtenY;
        if (withZ && zWritten)
            currentZ = writtenZ;
    }
}

void Protocol_GCode::EmitLaserOnOffCommand(MV_Type type, QByteArray &out, bool force)
{
    if (variablePower != 0)
        return;
    if (type != MV_Rapid) {
        if (force || lastMotion != 1)
            out += GetLaserOnOffCommand(true, true);
    } else if (force || lastMotion != 0) {
        out += GetLaserOnOffCommand(false, true);
    }
}

float Protocol_GCode::EmitZMove(float z, QByteArray &out)
{
    if (rotaryAxisLetter == 'Z')
        return float(currentZ);
    double d = 0;
    if (relativeZOnly) {
        d = fixedRoundHundredths(z - currentZ);
        if (d == 0)
            return float(currentZ);
        if (!relativeMode)
            out += "G91\n";
    } else if (fixedClose(z, currentZ)) {
        return float(currentZ);
    }
    emitZMoveLaserOff(out);
    out += "G0 Z";
    lastMotion = 0;
    const double written = emitAxisValue(relativeZOnly ? d : z, out);
    out += '\n';
    if (relativeZOnly) {
        currentZ += written;
        if (!relativeMode)
            out += "G90\n";
    } else {
        currentZ = written;
    }
    return float(currentZ);
}

void Protocol_GCode::emitZMoveLaserOff(QByteArray &out)
{
    if (variablePower == 0 && lastMotion != 0)
        out += GetLaserOnOffCommand(false, true);
}

void Protocol_GCode::emitScanMotionWord(bool drawn, QByteArray &out)
{
    if (drawn) {
        if (!(modalMotion && lastMotion == 1)) {
            out += "G1 ";
            lastMotion = 1;
        }
    } else if (!(modalMotion && lastMotion == 0)) {
        out += "G0 ";
        lastMotion = 0;
    }
}

void Protocol_GCode::emitWhiteStepWords(bool fast, qsizetype wordsStart, QByteArray &out)
{
    if (fast && lastFeed < skipWhiteSpeed) {
        fixedWordGap(out, wordsStart);
        out += 'F';
        emitFeed(skipWhiteSpeed, out);
        lastFeed = skipWhiteSpeed;
    }
    if (!fixedClose(lastPower, cutPower)) {
        fixedWordGap(out, wordsStart);
        out += "S0";
        lastPower = 0;
    }
}

bool Protocol_GCode::scanStep(const Point2 &p, double &dx, double &dy) const
{
    const double x = double(p.x) - outputOrigin[0];
    const double y = double(p.y) - outputOrigin[1];
    dx = x - currentX;
    dy = y - currentY;
    return !(x == currentX && y == currentY)
        && (std::fabs(dx) >= kFixedCloseMm || std::fabs(dy) >= kFixedCloseMm);
}

double Protocol_GCode::emitScanXWord(double dx, qsizetype wordsStart, QByteArray &out)
{
    if (std::fabs(dx) < kFixedCloseMm)
        return 0;
    fixedWordGap(out, wordsStart);
    out += xLetter;
    return emitCoordinate(dx, out);
}

void Protocol_GCode::EmitScanMove(MV_Type type, Point2 p, QByteArray &out, bool useG0)
{
    double dx = 0;
    double dy = 0;
    if (!scanStep(p, dx, dy))
        return;
    const bool drawn = type != MV_Rapid || !useG0;
    const bool isCut = type != MV_Rapid;
    if (variablePower == 1)
        emitScanMotionWord(drawn, out);
    else if (variablePower == 0) {
        if (drawn) {
            if (!modalMotion) {
                if (lastMotion != 1)
                    out += GetLaserOnOffCommand(true, true);
                out += "G1 ";
                lastMotion = 1;
            } else if (lastMotion != 1) {
                out += "G1 ";
                lastMotion = 1;
            }
        } else if (!modalMotion) {
            if (lastMotion != 0)
                out += GetLaserOnOffCommand(false, true);
            out += "G0 ";
            lastMotion = 0;
        } else if (lastMotion != 0) {
            out += "G0 ";
            lastMotion = 0;
        }
    }
    const qsizetype wordsStart = out.size();

    const double stepX = emitScanXWord(dx, wordsStart, out);
    const char letter = secondLetter();
    double stepY = 0;
    double stepA = 0;
    if (std::fabs(dy) >= kFixedCloseMm) {
        fixedWordGap(out, wordsStart);
        stepA = emitSecondAxisWord(dy * rotaryScale, out);
        stepY = stepA / rotaryScale;
    }

    if (lastMotion == 1) {
        bool fast = false;
        float feed = cutSpeed;
        if (isCut) {
            if (rotaryEnabled && letter == 'A')
                feed = rotaryFeed(float(stepX), float(stepA));
        } else {
            fast = (std::fabs(dx) > 1 || std::fabs(dy) > 1) && skipWhite
                && skipWhiteSpeed > cutSpeed;
        }
        if (!fast && std::fabs(feed - lastFeed) > kFixedFeedTolerance) {
            fixedWordGap(out, wordsStart);
            out += 'F';
            emitFeed(feed, out);
            lastFeed = feed;
        }
        if (!isCut) {
            emitWhiteStepWords(fast, wordsStart, out);
        } else if (!fixedClose(lastPower, cutPower)) {
            fixedWordGap(out, wordsStart);
            out += 'S';
            emitPowerValue(cutPower, out);
            lastPower = cutPower;
        }
    }
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}

void Protocol_GCode::EmitScanMove(MV_Type type, Point2 p, int count, const float *powers,
                                  QByteArray &out, bool useG0)
{
    if (count <= 0 || !powers)
        return;
    double dx = 0;
    double dy = 0;
    if (!scanStep(p, dx, dy))
        return;
    const bool drawn = type != MV_Rapid || !useG0;
    const bool isCut = type != MV_Rapid;
    if (variablePower == 1)
        emitScanMotionWord(drawn, out);
    const qsizetype wordsStart = out.size();
    const double stepX = emitScanXWord(dx, wordsStart, out);
    double stepY = 0;
    if (std::fabs(dy) >= kFixedCloseMm) {
        fixedWordGap(out, wordsStart);
        if (rotaryAxisLetter == 'Y') {
            out += yLetter;
            stepY = emitCoordinate(dy * rotaryScale, out) / rotaryScale;
        } else {
            out += rotaryAxisLetter;
            stepY = emitAxisValue(dy * rotaryScale, out) / rotaryScale;
        }
    }
    if (lastMotion == 1) {
        const bool fast = !isCut && (std::fabs(dx) > 1 || std::fabs(dy) > 1) && skipWhite
            && skipWhiteSpeed > lastFeed;
        if (!fast && std::fabs(cutSpeed - lastFeed) > kFixedFeedTolerance) {
            fixedWordGap(out, wordsStart);
            out += 'F';
            emitFeed(cutSpeed, out);
            lastFeed = cutSpeed;
        }
        if (!isCut) {
            emitWhiteStepWords(fast, wordsStart, out);
        } else {
            fixedWordGap(out, wordsStart);
            out += 'S';
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    out += ':';
                emitPowerValue(powers[i], out);
            }
            lastPower = powers[0];
        }
    }
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}

void Protocol_GCode::EmitPierce(float power, float milliseconds, QByteArray &out)
{
    out += "M3\n";
    lastMotion = 1;
    out += "G1 F100 S";
    emitPowerValue(power, out);
    out += '\n';
    lastPower = power;
    out += "G4 P";
    emitDwellTime(milliseconds, out);
    out += "\nG1 S0\nG0\n";
    lastMotion = 0;
    lastFeed = -1;
    lastPower = 0;
    out += variablePower == 1 ? GetPierceEndCommand() : QByteArray("M5");
    out += '\n';
}

void Protocol_GCode::EmitDwell(float milliseconds, QByteArray &out)
{
    if (lastMotion == 1) {
        if (variablePower == 0)
            out += GetLaserOnOffCommand(false, true);
        out += "G0\n";
        lastMotion = 0;
    }
    out += "G4 P";
    emitDwellTime(milliseconds, out);
    out += '\n';
}

QByteArray Protocol_GCode::GetPostJobCommands(CUT_ORIGIN origin)
{
    QByteArray text("G1 S0\n");
    if (variablePower == 1)
        text += GetLaserOnOffCommand(false, true);
    bool enableZ = false;
    if (settings)
        settings->Get(fixedKey("EnableZ"), enableZ);
    if (settings && SupportsZ() && enableZ && origin != CUT_ORIGIN_ABSOLUTE)
        EmitZMove(0, text);
    if (origin == CUT_ORIGIN_CURRENT) {
        text += "; return to starting pos\nG0 ";
        text += xLetter;
        emitCoordinate(-currentX, text);
        text += secondLetter();
        emitCoordinate(-currentY * rotaryScale, text);
        text += '\n';
    } else if (origin == CUT_ORIGIN_USER || origin == CUT_ORIGIN_ABSOLUTE) {
        text += "G90\n";
        if (userFinishEnabled) {
            text += "; return to user-defined finish pos\nG0 ";
            text += xLetter;
            emitCoordinate(userFinish.x, text);
            text += yLetter;
            emitCoordinate(userFinish.y, text);
            text += '\n';
        }
    }
    return text;
}
