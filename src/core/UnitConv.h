#pragma once

#include <QString>

#include <cstdint>

class QDoubleSpinBox;

// Display unit system. Codes outside 0..5 may be stored (a newer settings
// file), so the enumeration has a fixed underlying type and no range check.
enum UNITS : int32_t {
    UNITS_MM_SEC = 0, // mm, mm/s
    UNITS_MM_MIN = 1, // mm, mm/min
    UNITS_IN_SEC = 2, // in, in/s
    UNITS_IN_MIN = 3, // in, in/min
    UNITS_IN_MM_SEC = 4, // in, mm/s
    UNITS_IN_MM_MIN = 5, // in, mm/min
};

// One display unit system: everything is stored in mm and mm/s, and this
// converts to what the user sees and sets up spin boxes to edit in it.
class UnitConv {
public:
    UnitConv();

    void SetUnits(UNITS code);

    // The text offered in unit choices.
    QString ChoiceName() const;

    // Sets range, step and decimals without emitting any signal of the box;
    // the value is clamped into the new range.
    static void configure(QDoubleSpinBox *box, float value, float min, float max, float step,
                          int decimals);
    // Limits in mm and decimals wanted in mm; shown in display distance units.
    void ConfigureDist(QDoubleSpinBox *box, float min, float max, float step, int decimals) const;
    // Limits in mm/s and decimals wanted in mm/s; shown in display speed units.
    void ConfigureVel(QDoubleSpinBox *box, float min, float max, float step, int decimals) const;
    // Limits taken as they are.
    void Configure(QDoubleSpinBox *box, float min, float max, float step, int decimals) const;

    UNITS type = UNITS_MM_SEC;
    float distFactor = 1.0f; // display distance per mm
    float speedFactor = 1.0f; // display speed per mm/s
    QString distAbbrev;
    QString distName;
    QString speedName;
    QString speedShort;

private:
    void configureScaled(QDoubleSpinBox *box, float min, float max, float step, int decimals,
                         float factor) const;
};
