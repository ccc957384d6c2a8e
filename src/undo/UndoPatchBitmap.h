#pragma once

#include "undo/UndoNode.h"

#include "core/Point2.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class BitmapShape;

// The pixels an eraser stroke changed in an image, kept small: only the runs
// of changed pixels inside the stroke's area, before and after, each split
// into byte planes and zstd-compressed (PlanarPack). A run is three 32-bit
// integers: the row step from the previous run (the first run's row), the
// first column and the length. A patch with no runs changes nothing.
class UndoPatchBitmap : public UndoNode {
public:
    UndoPatchBitmap(BitmapShape *bitmap, const QImage &before, const QImage &after,
                    const QRect &area, const QString &name);
    QString GetName() const override { return m_name; }
    void Undo() override;
    void Redo() override;

    int RunCount() const { return m_runCount; }
    int PixelCount() const { return m_pixelCount; }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    // The packed runs, before pixels and after pixels together.
    qsizetype PackedBytes() const
    {
        return m_packedRuns.size() + m_packedBefore.size() + m_packedAfter.size();
    }
    const QByteArray &PackedRuns() const { return m_packedRuns; }

private:
    void Apply(const QByteArray &packedPixels, QImage::Format format);

    BitmapShape *m_bitmap;
    QString m_name;
    Point2 m_scale;
    QSize m_size;
    QImage::Format m_formatBefore;
    QImage::Format m_formatAfter;
    // The format the runs are taken and written in: the after format, or
    // 8-bit grey for images of less than a byte per pixel.
    QImage::Format m_workFormat;
    int m_bytesPerPixel = 0;
    int m_runCount = 0;
    int m_pixelCount = 0;
    QByteArray m_packedRuns;
    QByteArray m_packedBefore;
    QByteArray m_packedAfter;
};
