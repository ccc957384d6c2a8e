// The symbol as SVG text: zint's vector output, or an OpenCV marker.
#include "BarCodeShape.h"

#include <QCoreApplication>
#include <QDebug>

#include <opencv2/aruco.hpp>
#include <opencv2/core.hpp>
#include <zint.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char BarcodeSvgProlog[] = "<?xml version=\"1.0\" standalone=\"no\"?>\n"
                                "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
                                "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";

// Six significant digits, as a default-formatted stream writes them.
QByteArray barcodeSvgNumber(double value) { return QByteArray::number(value, 'g', 6); }

QByteArray barcodeSvgOpen(int width, int height)
{
    QByteArray svg(BarcodeSvgProlog);
    svg += "<svg width=\"" + QByteArray::number(width) + "\" height=\"" + QByteArray::number(height)
        + "\" stroke=\"none\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    svg += "<g id=\"barcode\" fill=\"#000000\">\n";
    return svg;
}

// The EAN and UPC family prints its digits in a monospaced face, never bold.
bool barcodeIsEanUpc(int symbology)
{
    switch (symbology) {
    case BARCODE_EANX:
    case BARCODE_EANX_CHK:
    case BARCODE_UPCA:
    case BARCODE_UPCA_CHK:
    case BARCODE_UPCE:
    case BARCODE_UPCE_CHK:
    case BARCODE_ISBNX:
    case BARCODE_EANX_CC:
    case BARCODE_UPCA_CC:
    case BARCODE_UPCE_CC:
        return true;
    default:
        return false;
    }
}

// Predefined OpenCV dictionaries up to this number exist in the library we
// link; newer numbers (ArUco MIP 36h11) are missing, and asking for them
// would throw.
constexpr int BarcodeLastAvailableDictionary = cv::aruco::DICT_APRILTAG_36h11;

struct ZintSymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

} // namespace

QByteArray BarCodeShape::BuildSVG(const QByteArray &data)
{
    const QMap<int, BarcodeType> &table = Barcodes();
    const BarcodeType type = table.value(BarCodeType, BarcodeType());
    if (type.markerDictionary != -1)
        return BuildSVG_OpenCV(type, data, 1);

    std::unique_ptr<zint_symbol, ZintSymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        renderError = QCoreApplication::translate("QObject", "Out of memory");
        return QByteArray();
    }
    symbol->symbology = BarCodeType;
    symbol->show_hrt = ShowText ? 1 : 0;
    symbol->option_1 = Option_1;
    symbol->option_2 = Option_2;
    symbol->option_3 = Option_3;
    symbol->input_mode = InputMode;
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()),
        0);
    if (result != 0 || !symbol->vector) {
        // "Error 203: Invalid character in data" keeps only the sentence.
        const QString text = QString::fromUtf8(symbol->errtxt);
        const qsizetype colon = text.indexOf(u':');
        renderError = colon >= 0 ? text.mid(colon + 2) : text;
        return QByteArray();
    }

    const zint_vector *vector = symbol->vector;
    QByteArray svg = barcodeSvgOpen(int(std::ceil(vector->width)), int(std::ceil(vector->height)));
    if (vector->rectangles) {
        svg += "  <path d=\"";
        for (const zint_vector_rect *r = vector->rectangles; r; r = r->next) {
            const QByteArray width = barcodeSvgNumber(r->width);
            svg += "M" + barcodeSvgNumber(r->x) + " " + barcodeSvgNumber(r->y) + "h" + width + "v"
                + barcodeSvgNumber(r->height) + "h-" + width + "Z";
        }
        svg += "\"/>";
    }
    const bool eanUpc = barcodeIsEanUpc(BarCodeType);
    for (const zint_vector_string *s = vector->strings; s; s = s->next) {
        const char *anchor = s->halign == 2 ? "end" : s->halign == 1 ? "start" : "middle";
        svg += "\n<text x=\"" + barcodeSvgNumber(s->x) + "\" y=\"" + barcodeSvgNumber(s->y)
            + "\" text-anchor=\"" + anchor + "\" font-family=\""
            + (eanUpc ? "monospace" : "Arial, sans-serif") + "\" font-size=\""
            + barcodeSvgNumber(s->fsize) + "\"";
        if ((symbol->output_options & BOLD_TEXT) && !eanUpc)
            svg += " font-weight=\"bold\"";
        if (s->rotation != 0)
            svg += " transform=\"rotate(" + QByteArray::number(s->rotation) + ","
                + barcodeSvgNumber(s->x) + "," + barcodeSvgNumber(s->y) + ")\"";
        svg += ">";
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        svg += text.toHtmlEscaped().toUtf8();
        svg += "</text>";
    }
    svg += "\n</g>\n</svg>\n";
    return svg;
}

QByteArray BarCodeShape::BuildSVG_OpenCV(const BarcodeType &type, const QByteArray &data,
                                         int borderBits)
{
    bool ok = false;
    const int id = data.trimmed().toInt(&ok, 10);
    if (!ok) {
        renderError = QCoreApplication::translate("QObject", "Invalid Number");
        return QByteArray();
    }
    const int dictionaryNumber = type.markerDictionary;
    if (dictionaryNumber < 0 || dictionaryNumber > BarcodeLastAvailableDictionary) {
        renderError
            = QCoreApplication::translate("QObject", "The marker dictionary is not available.");
        return QByteArray();
    }

    cv::Mat image;
    int markerSize = 0;
    try {
        const cv::Ptr<cv::aruco::Dictionary> dictionary = cv::aruco::getPredefinedDictionary(
            cv::aruco::PREDEFINED_DICTIONARY_NAME(dictionaryNumber));
        if (id < 0 || id >= dictionary->bytesList.rows) {
            renderError = QCoreApplication::translate("QObject", "Invalid Tag ID");
            return QByteArray();
        }
        markerSize = dictionary->markerSize;
        const int n = markerSize + 2 * borderBits;
        cv::aruco::drawMarker(dictionary, id, n, image, borderBits);
    } catch (const cv::Exception &e) {
        qWarning("BarCodeShape: OpenCV failed to draw marker %d: %s", id, e.what());
        renderError = QCoreApplication::translate("QObject", "The marker could not be drawn.");
        return QByteArray();
    }
    const int n = markerSize + 2 * borderBits;
    if (image.rows != n || image.cols != n || image.type() != CV_8UC1) {
        renderError = QCoreApplication::translate("QObject", "The marker could not be drawn.");
        return QByteArray();
    }

    constexpr int unit = BarcodeMarkerModuleUnits;
    QByteArray svg = barcodeSvgOpen(unit * n, unit * n);
    svg += "  <path d=\"";
    auto writeRect = [&svg](int column, int top, int width, int height) {
        svg += "M" + QByteArray::number(unit * column) + " " + QByteArray::number(unit * top) + "h"
            + QByteArray::number(unit * width) + "v" + QByteArray::number(unit * height) + "h-"
            + QByteArray::number(unit * width) + "Z";
    };
    // Open rectangles by start column: (width, height) in modules. Runs of
    // equal start and length on consecutive rows grow one rectangle.
    std::map<int, std::pair<int, int>> open;
    for (int j = 0; j < n; ++j) {
        const uchar *row = image.ptr<uchar>(n - 1 - j);
        std::map<int, int> runs; // start column -> length
        for (int k = 0; k < n;) {
            if (row[n - 1 - k] != 0) {
                ++k;
                continue;
            }
            const int start = k;
            while (k < n && row[n - 1 - k] == 0)
                ++k;
            runs.emplace(start, k - start);
        }
        for (auto it = open.begin(); it != open.end();) {
            const auto run = runs.find(it->first);
            if (run != runs.end() && run->second == it->second.first) {
                ++it->second.second;
                runs.erase(run);
                ++it;
            } else {
                writeRect(it->first, j - it->second.second, it->second.first, it->second.second);
                it = open.erase(it);
            }
        }
        for (const auto &[start, length] : runs)
            open.emplace(start, std::make_pair(length, 1));
    }
    for (const auto &[start, size] : open)
        writeRect(start, n - size.second, size.first, size.second);
    svg += "\"/>\n</g>\n</svg>\n";
    return svg;
}
