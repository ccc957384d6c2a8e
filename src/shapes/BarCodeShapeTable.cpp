// The table of supported symbologies.
#include "BarCodeShape.h"

#include <QCoreApplication>

namespace {

QString barcodeTr(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("QObject", text, comment);
}

BarcodeOpt barcodeSlider(const QList<int32_t> &values, const QStringList &names,
                         int32_t defaultValue)
{
    BarcodeOpt option;
    option.enabled = true;
    option.kind = BarcodeOptKind::Slider;
    option.label = barcodeTr("Error Correction Level");
    option.values = values;
    option.valueNames = names;
    option.defaultValue = defaultValue;
    return option;
}

BarcodeOpt barcodeSpacing(int32_t first)
{
    BarcodeOpt option;
    option.enabled = true;
    option.kind = BarcodeOptKind::Slider;
    option.label = barcodeTr("Extra Data Spacing");
    for (int32_t v = first; v <= 12; ++v)
        option.values.append(v);
    option.defaultValue = first;
    return option;
}

BarcodeOpt barcodePdf417Levels()
{
    QList<int32_t> values;
    for (int32_t v = 0; v <= 8; ++v)
        values.append(v);
    // "Auto" stays untranslated here, as the panel has always shown it.
    return barcodeSlider(values, { QStringLiteral("Auto") }, 0);
}

BarcodeOpt barcodeFourLevels()
{
    return barcodeSlider(
        { 1, 2, 3, 4 },
        { barcodeTr("Low"), barcodeTr("Medium"), barcodeTr("High"), barcodeTr("Very High") }, 1);
}

BarcodeOpt barcodeThreeLevels()
{
    return barcodeSlider({ 1, 2, 3 }, { barcodeTr("Low"), barcodeTr("Medium"), barcodeTr("High") },
                         1);
}

BarcodeOpt barcodePercentages()
{
    return barcodeSlider({ 1, 2, 3, 4, 5 },
                         { barcodeTr("10%"), barcodeTr("20%"), barcodeTr("30%"), barcodeTr("40%"),
                           barcodeTr("50%") },
                         1);
}

// zint's Data Matrix sizes 1 to 48 (rows, columns); 31 and up are DMRE.
constexpr int DataMatrixSizes[48][2] = {
    { 10, 10 },   { 12, 12 },   { 14, 14 },   { 16, 16 }, { 18, 18 }, { 20, 20 }, { 22, 22 },
    { 24, 24 },   { 26, 26 },   { 32, 32 },   { 36, 36 }, { 40, 40 }, { 44, 44 }, { 48, 48 },
    { 52, 52 },   { 64, 64 },   { 72, 72 },   { 80, 80 }, { 88, 88 }, { 96, 96 }, { 104, 104 },
    { 120, 120 }, { 132, 132 }, { 144, 144 }, { 8, 18 },  { 8, 32 },  { 12, 26 }, { 12, 36 },
    { 16, 36 },   { 16, 48 },   { 8, 48 },    { 8, 64 },  { 8, 80 },  { 8, 96 },  { 8, 120 },
    { 8, 144 },   { 12, 64 },   { 12, 88 },   { 16, 64 }, { 20, 36 }, { 20, 44 }, { 20, 64 },
    { 22, 48 },   { 24, 48 },   { 24, 64 },   { 26, 40 }, { 26, 48 }, { 26, 64 },
};
constexpr int DataMatrixFirstDmreSize = 31;

BarcodeOpt barcodeSymbolSize()
{
    BarcodeOpt option;
    option.enabled = true;
    option.kind = BarcodeOptKind::DropDown;
    option.label = barcodeTr("Symbol Size");
    option.values.append(0);
    option.valueNames.append(barcodeTr("Auto"));
    for (int i = 1; i <= 48; ++i) {
        option.values.append(i);
        QString name
            = barcodeTr("%1 x %2").arg(DataMatrixSizes[i - 1][0]).arg(DataMatrixSizes[i - 1][1]);
        if (i >= DataMatrixFirstDmreSize)
            name += barcodeTr(" (DMRE)");
        option.valueNames.append(name);
    }
    option.defaultValue = 0;
    return option;
}

BarcodeOpt barcodeForceSquare()
{
    BarcodeOpt option;
    option.enabled = true;
    option.kind = BarcodeOptKind::CheckBox;
    option.label = barcodeTr("Force Square");
    option.values = { 0, 100 };
    option.defaultValue = 100;
    return option;
}

struct BarcodeRow {
    int32_t id;
    const char *name;
    const char *comment;
    int32_t maxLength;
    bool singleLine;
    bool allowsGS1;
    bool hasText;
    int32_t markerDictionary;
};

} // namespace

QMap<int, BarcodeType> &BarCodeShape::barcodeTable()
{
    static QMap<int, BarcodeType> table;
    return table;
}

const QMap<int, BarcodeType> &BarCodeShape::Barcodes()
{
    static const bool built = [] {
        InitBarcodes();
        return true;
    }();
    Q_UNUSED(built);
    return barcodeTable();
}

void BarCodeShape::InitBarcodes()
{
    static const char *const codeComment = "Code as in barcode";
    static const char *const keepComment = "Do not translate";
    static const char *const aprilComment = "AprilTag is a barcode type";
    static const BarcodeRow rows[] = {
        { 2, "2 of 5", nullptr, 80, true, false, true, -1 },
        { 4, "2 of 5 IATA", nullptr, 45, true, false, true, -1 },
        { 7, "2 of 5 Industrial", nullptr, 45, true, false, true, -1 },
        { 86, "Plessey", nullptr, 65, true, false, true, -1 },
        { 9, "Code 39", codeComment, 85, true, false, true, -1 },
        { 73, "VIN", codeComment, 17, true, false, true, -1 },
        { 25, "Code 93", codeComment, 85, true, false, true, -1 },
        { 20, "Code 128", codeComment, 512, false, true, true, -1 },
        { 16, "Code 128 GS1", codeComment, 512, false, false, true, -1 },
        { 13, "EAN", keepComment, 18, true, false, true, -1 },
        { 69, "ISBN", keepComment, 19, true, false, true, -1 },
        { 34, "UPC A", keepComment, 17, true, false, true, -1 },
        { 37, "UPC E", keepComment, 17, true, false, false, -1 },
        { 18, "CodaBar", keepComment, 60, false, false, true, -1 },
        { 55, "PDF417", keepComment, 1850, false, false, false, -1 },
        { 56, "PDF417 Compact", nullptr, 1850, false, false, false, -1 },
        { 84, "PDF417 Micro", nullptr, 1850, false, false, false, -1 },
        { 71, "DataMatrix", keepComment, 2300, false, true, false, -1 },
        { 58, "QR Code", codeComment, 4000, false, true, false, -1 },
        { 97, "QR Micro", keepComment, 17, true, false, false, -1 },
        { 145, "QR Micro Rectangular", "Do not translate QR Micro", 150, false, false, false, -1 },
        { 92, "Aztec", keepComment, 3000, false, true, false, -1 },
        { 116, "Chinese Sensible Code", codeComment, 2100, false, false, false, -1 },
        { 142, "Grid Matrix", nullptr, 1750, false, false, false, -1 },
        { 256, "AprilTag 16h5", aprilComment, 16, true, false, false, 17 },
        { 257, "AprilTag 25h9", aprilComment, 16, true, false, false, 18 },
        { 258, "AprilTag 36h10", aprilComment, 16, true, false, false, 19 },
        { 259, "AprilTag 36h11", aprilComment, 16, true, false, false, 20 },
        { 261, "ArUco MIP 36h11",
          "ArUco is a barcode type, MIP is short for Mixed Integer Programming", 16, true, false,
          false, 21 },
        { 262, "ArUco OpenCV 7x7",
          "ArUco is a barcode type, OpenCV is short for Open Computer Vision", 16, true, false,
          false, 15 },
    };
    QMap<int, BarcodeType> table;
    for (const BarcodeRow &row : rows) {
        BarcodeType type;
        type.id = row.id;
        type.name = barcodeTr(row.name, row.comment);
        type.maxLength = row.maxLength;
        type.singleLine = row.singleLine;
        type.allowsGS1 = row.allowsGS1;
        type.hasText = row.hasText;
        type.markerDictionary = row.markerDictionary;
        switch (row.id) {
        case 13: // EAN
        case 69: // ISBN
            type.option2 = barcodeSpacing(7);
            break;
        case 34: // UPC A
        case 37: // UPC E
            type.option2 = barcodeSpacing(9);
            break;
        case 55: // PDF417 and its compact and micro forms
        case 56:
        case 84:
            type.option1 = barcodePdf417Levels();
            break;
        case 71: // DataMatrix
            type.option2 = barcodeSymbolSize();
            type.option3 = barcodeForceSquare();
            break;
        case 58: // QR Code, Aztec, Chinese Sensible Code
        case 92:
        case 116:
            type.option1 = barcodeFourLevels();
            break;
        case 97: // the two Micro QR forms
        case 145:
            type.option1 = barcodeThreeLevels();
            break;
        case 142: // Grid Matrix
            type.option1 = barcodePercentages();
            break;
        default:
            break;
        }
        table.insert(row.id, type);
    }
    barcodeTable() = table;
}
