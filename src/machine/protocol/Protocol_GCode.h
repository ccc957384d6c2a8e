#pragma once

#include "GCodeJobOperation.h"
#include "Protocol_GCode_Base.h"
#include "ProtocolCutSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Connection_Serial;
class CutBuilder;
class Shape;

// The G-code protocol of the fixed-firmware controllers: it writes jobs by
// its own rules (no user G-code blocks) through a set of virtual emitters
// that each firmware's subclass may replace, and builds the short programs
// of its jogs, frames and origin moves. All lengths inside are millimetres
// and speeds mm/s; the device unit system converts them on output.
//
// The writer keeps the modal state of the program it writes (last motion
// word, feed, power and the position reached; in relative mode the sum of
// the written steps), so every emitter writes only what changed.
//
//   auto *grbl = Protocol_GRBL::CreateGRBL();
//   grbl->SetDevicePointer(&device);
//   grbl->CacheSettings();
//   grbl->GenerateCuts(builder, settings, program, false);
class Protocol_GCode : public Protocol_GCode_Base {
    Q_OBJECT

public:
    Protocol_GCode();
    ~Protocol_GCode() override;

    // --- Writer rules of the firmware ---
    virtual bool EndsWithM2() { return true; }
    // Dwell after "G4 P" in whole milliseconds, else seconds.
    virtual bool DwellInMilliseconds() { return true; }
    virtual Protocol_GCode_Thread *CreateThreadObject() = 0;

    // --- Set-up ---
    void SetDevicePointer(UserDeviceDef *device) override;
    void CacheSettings() override;
    bool Init() override;
    bool GetRotarySettings(bool &enabled, int &axis, float &unitsPerRevolution,
                           float &diameter) override;
    bool EnableRotaryMode(bool enabled, int axis, float unitsPerRevolution,
                          float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;

    // --- Capabilities every G-code protocol shares ---
    QString GetDataFormatName() override { return QStringLiteral("G-code"); }
    QStringList GetDataFileExtensions() const override;
    bool SupportsSetOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool SupportsFinishPosition() override { return true; }
    bool SupportsZ() override { return true; }
    bool SupportsAJog() override { return true; }
    bool SupportsConsole() override { return true; }
    bool SupportsG0Overscan() override { return true; }
    bool SupportsG53Jog() override { return true; }
    bool SupportsTightFrame() override { return true; }
    bool SupportsDTR() override { return true; }
    bool SkipsPortAutoSelect() override { return false; }
    bool SupportsOverrides() override { return IsGRBL(); }
    virtual bool IsReportUnitInches() { return false; }

    // --- Command getters ---
    QByteArray GetHomeXYCommand() override { return "G28.2\n"; }
    virtual QByteArray GetPierceEndCommand() { return "M4"; }
    virtual QByteArray GetFocusCommand() { return {}; }
    virtual QByteArray GetAirAssistOnOffCommand(bool, const CutSetting *) { return {}; }
    QByteArray GetPostJobCommands(CUT_ORIGIN origin) override;

    // --- Job output ---
    bool GenerateCuts(CutBuilder &builder, const PROTOCOL_CUTSETTINGS &settings, QByteArray &out,
                      bool) override;
    // The job of an operation list: its output bounds (mm) and the shapes
    // of the thumbnail. False while another job is being written.
    bool GenerateJob(const QList<GCodeJobOperation> &operations, const Rect2 &bounds,
                     const QList<Shape *> &outputShapes, const PROTOCOL_CUTSETTINGS &settings,
                     QByteArray &out);
    virtual void OutputHeader(CUT_ORIGIN origin, QByteArray &out);
    virtual void OutputFooter(CUT_ORIGIN origin, QByteArray &out);
    void OutputShapeCuts(const QList<GCodeJobOperation> &operations,
                         const PROTOCOL_CUTSETTINGS &settings, QByteArray &out);

    // --- Emitters (positions in mm, before outputOrigin is taken off) ---
    virtual void EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool withZ, float z,
                               bool force);
    // Returns the Z the program is at afterwards.
    virtual float EmitZMove(float z, QByteArray &out);
    virtual void EmitScanMove(MV_Type type, Point2 p, QByteArray &out, bool useG0);
    virtual void EmitPierce(float power, float milliseconds, QByteArray &out);
    virtual void EmitLaserOnOffCommand(MV_Type type, QByteArray &out, bool force);
    // One scan step with a power value for each of its equal sub-steps.
    void EmitScanMove(MV_Type type, Point2 p, int count, const float *powers, QByteArray &out,
                      bool useG0);
    void EmitDwell(float milliseconds, QByteArray &out);

    // --- Machine operations ---
    bool HomeXY(float speed) override;
    bool FocusZ(float) override;
    bool SetOriginToCurrentPosition(OriginType frame) override;
    bool SetOriginToAbsoluteZero() override;
    bool GetOrigin(Point2 &origin) override;
    bool SetFinishToCurrentPosition() override;
    bool JogXY(float x, float y, float speed, float power, OriginType origin) override;
    bool JogZ(float z, float speed, float power, OriginType origin) override;
    bool JogA(float a, float speed, float power, OriginType origin) override;
    bool JogXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                OriginType origin) override;
    using Protocol::JogXYZ;
    bool ShowTightFrame(QList<Point2> &hull, const PROTOCOL_CUTSETTINGS &settings, float speed,
                        float power, bool keepLaserOn, bool wait) override;

    // Called at most every 200 ms while a job is written, so a long job
    // keeps the window alive (the main window repaints and processes
    // events). Null does nothing.
    using RefreshHook = std::function<void()>;
    static void SetRefreshHook(RefreshHook hook);
    bool IsGenerating() const { return m_generating; }

    double currentX = 0;
    double currentY = 0;
    double currentZ = 100;
    float lastFeed = 1.0f; // mm/s; -1 forces the next F word
    float lastPower = -1.0f; // percent; -1 forces the next S word
    bool useG53 = false;
    // The job starts with the comment header and thumbnail of the SnapMaker
    // machines, whose command forms the Marlin family then writes.
    bool snapMakerHeader = false;

protected:
    // Coordinate text of a length in mm (device units, xSign); returns the
    // printed value back in mm.
    double emitCoordinate(double mm, QByteArray &out);
    double emitAxisValue(double mm, QByteArray &out);
    void emitPowerValue(float percent, QByteArray &out);
    void emitFeed(float speed, QByteArray &out);
    void emitDwellTime(float milliseconds, QByteArray &out);
    // The letter of the second axis of moves.
    char secondLetter() const { return rotaryAxisLetter == 'Y' ? yLetter : rotaryAxisLetter; }
    // The feed of a rotary 'A' move that keeps the surface speed.
    float rotaryFeed(float stepX, float stepA) const;
    // "G21 " (precision 3) or "G20 " (precision 4) by the device units.
    void emitUnitWord(QByteArray &out);
    // The machine operations refuse while busy, disconnected or writing.
    bool refusesMachineOperation();
    int sendProgram(QByteArray &program);
    // Ends a jog program (M2, the fire command while power is asked) and
    // hands it over; true when it was taken.
    bool sendJogProgram(QByteArray &program, float power);
    void appendJogFeedAndPower(const char *feedWord, float speed, float power, QByteArray &program);
    // " X.. Y.." of a jog target.
    void appendJogXYWords(float x, float y, QByteArray &program);
    // The jog's frame: work offsets (G54) and absolute, machine absolute, or
    // relative.
    void appendJogDistanceMode(OriginType origin, QByteArray &program);
    // One line of a jog program: G0 at speed 0, else G1 with its feed; the
    // axis words come from axes; an S word only for a power.
    void appendJogMove(bool g53, float speed, float power,
                       const std::function<void(QByteArray &)> &axes, QByteArray &program);
    // The second axis word: yLetter as a coordinate, or the rotary letter
    // ('A' in its own units to three places). The value is already in the
    // axis' units (y times rotaryScale); returns it as printed.
    double emitSecondAxisWord(double value, QByteArray &out);
    // The job's distance mode: relative from the current position or the
    // user origin (reached by a G0 whose words userOriginWords writes),
    // absolute for absolute coordinates.
    void emitOriginMode(CUT_ORIGIN origin, QByteArray &out,
                        const std::function<void(QByteArray &)> &userOriginWords);
    // Keeps the connection, sets up a serial port with configure and
    // opens the connection; null only forgets it.
    void connectWith(Connection *link, const std::function<void(Connection_Serial &)> &configure);
    // connectWith for a text link whose baud rate and DTR the device sets
    // ("BaudRate", "EnableDTR"; the protocol's values when absent).
    void connectWithDeviceSerial(Connection *link);
    // The motion word of a scan step with variable power.
    void emitScanMotionWord(bool drawn, QByteArray &out);
    // The step of a raster move from the current position (mm); false when
    // it is too short to write on both axes.
    bool scanStep(const Point2 &p, double &dx, double &dy) const;
    // The X word of a raster step, when it is long enough; returns the step
    // as written (mm), else 0.
    double emitScanXWord(double dx, qsizetype wordsStart, QByteArray &out);
    // Feed and power words of a white scan step.
    void emitWhiteStepWords(bool fast, qsizetype wordsStart, QByteArray &out);
    // The laser state before a Z move: off for a laser switched per move.
    virtual void emitZMoveLaserOff(QByteArray &out);
    void storeSetting(const char *key, float value);

private:
    bool m_generating = false;
    QList<std::function<void()>> m_deferred;
};
