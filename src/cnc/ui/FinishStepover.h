#pragma once

class CNCOperationWidget;
class FieldWarning;
class QDoubleSpinBox;
class QNumEntry;

// The finish stepover of the V-carve pages: a distance (stored, mm) and a
// percentage of the tool diameter that follow each other, capped at half
// the diameter on the offset pattern and the whole diameter on raster.
struct FinishStepover {
    // Makes the controls as children of page and appends their row.
    void create(CNCOperationWidget *page, int kind);
    void configure();
    // From the percentage box.
    void percentChanged(double percent);
    // From the distance entry (and after populating).
    void distanceChanged();
    void refreshWarning();
    double cap() const;

    CNCOperationWidget *page = nullptr;
    QNumEntry *distance = nullptr;
    QDoubleSpinBox *percent = nullptr;
    FieldWarning *warning = nullptr;
};
