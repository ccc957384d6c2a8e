#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// How a barcode option is edited in the barcode panel (BarcodeOpt::kind).
struct BarcodeOptKind {
    enum : int32_t {
        None = 0,
        Slider = 1, // a value along the ordered values
        CheckBox = 2, // values holds the off and the on value
        DropDown = 3, // a value from a list, named by valueNames where given
    };
};

// One of zint's three symbology options as offered for one symbology.
struct BarcodeOpt {
    bool enabled = false;
    int32_t kind = BarcodeOptKind::None;
    QString label; // translated
    QList<int32_t> values; // handed to zint, in display order
    QStringList valueNames; // names of the first values; may be shorter
    int32_t defaultValue = 0; // what choosing the symbology gives the option
};

// One supported symbology: the id stored with the shape (zint's symbology
// number, or 256 and above for markers drawn from an OpenCV dictionary),
// input limits, capabilities and option definitions.
struct BarcodeType {
    int32_t id = 0;
    QString name; // translated display name
    int32_t maxLength = 0;
    bool singleLine = false;
    BarcodeOpt option1;
    BarcodeOpt option2;
    BarcodeOpt option3;
    bool allowsGS1 = false;
    bool hasText = false; // prints human-readable text
    int32_t markerDictionary = -1; // OpenCV predefined dictionary; -1 for zint
};
