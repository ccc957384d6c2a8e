#pragma once

#include <QByteArray>

#include <cstdint>

class QImage;

// The fallback reader for uncompressed 1-bit BMP files that the image
// plug-ins refuse. Works on the whole file in memory.
class BMPReader {
public:
    // Results of LoadFromBMP and Load1BitBMP.
    enum Status : int {
        Loaded = 0,
        Unsupported = 3, // a kind of BMP this reader does not handle
        Invalid = 4, // not a valid BMP, or not one that fits in memory
    };

    // The file header: little-endian fields from byte 2.
    struct BMHeader {
        uint32_t fileSize = 0;
        uint32_t reserved = 0;
        uint32_t dataOffset = 0; // where the pixel rows start
    };

    // The information header, from byte 14.
    struct BMInfo {
        uint32_t headerSize = 0;
        int32_t width = 0;
        int32_t height = 0; // rows are stored bottom-up
        uint16_t planes = 0;
        uint16_t bitCount = 0;
        uint32_t compression = 0;
        uint32_t imageSize = 0;
        int32_t xPelsPerMeter = 0;
        int32_t yPelsPerMeter = 0;
        uint32_t coloursUsed = 0;
    };

    // Decodes a BMP file into image (one bit per pixel, most significant bit
    // first); a Status value. image is left alone unless the result is Loaded.
    static int LoadFromBMP(const QByteArray &bytes, QImage &image);
    // The pixel rows of a 1-bit file; the colour table is not read.
    static int Load1BitBMP(const QByteArray &bytes, const BMHeader *header, const BMInfo *info,
                           int unused, QImage &image);
};
