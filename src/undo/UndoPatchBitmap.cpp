#include "UndoPatchBitmap.h"

#include "core/LaserEvent.h"
#include "imaging/PlanarPack.h"
#include "shapes/BitmapShape.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int PatchRunFields = 3;
constexpr int PatchRunBytes = PatchRunFields * int(sizeof(int32_t));

void patchAppendInt(QByteArray &out, int32_t value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// The first pixel from x on (before end) whose bytes differ, or end. Equal
// stretches, most of an eraser's area, are skipped eight bytes at a time.
int patchFirstDifference(const uchar *a, const uchar *b, int x, int end, int bpp)
{
    size_t offset = size_t(x) * size_t(bpp);
    const size_t stop = size_t(end) * size_t(bpp);
    while (offset + 8 <= stop) {
        uint64_t wordA;
        uint64_t wordB;
        std::memcpy(&wordA, a + offset, 8);
        std::memcpy(&wordB, b + offset, 8);
        if (wordA != wordB)
            break;
        offset += 8;
    }
    for (x = int(offset / size_t(bpp)); x < end; ++x) {
        if (std::memcmp(a + size_t(x) * bpp, b + size_t(x) * bpp, size_t(bpp)) != 0)
            return x;
    }
    return end;
}

bool patchIsGrey(QImage::Format format)
{
    return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
}

} // namespace

UndoPatchBitmap::UndoPatchBitmap(BitmapShape *bitmap, const QImage &before, const QImage &after,
                                 const QRect &area, const QString &name)
    : m_bitmap(bitmap)
    , m_name(name)
    , m_scale(bitmap->XForm.m11, bitmap->XForm.m22)
    , m_size(after.size())
    , m_formatBefore(before.format())
    , m_formatAfter(after.format())
    , m_workFormat(after.depth() < 8 ? QImage::Format_Grayscale8 : after.format())
{
    if (before.size() != after.size() || after.isNull())
        return;
    const QImage work
        = after.format() == m_workFormat ? after : after.convertToFormat(m_workFormat);
    const QImage old = before.convertToFormat(m_workFormat);
    m_bytesPerPixel = work.depth() / 8;
    if (m_bytesPerPixel <= 0)
        return;
    const int bpp = m_bytesPerPixel;
    const QRect clipped = area.intersected(QRect(QPoint(0, 0), m_size));

    QByteArray runs;
    QByteArray beforeBytes;
    QByteArray afterBytes;
    int runCount = 0;
    int lastRow = 0;
    const int right = clipped.right();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const uchar *a = old.constScanLine(y);
        const uchar *b = work.constScanLine(y);
        int x = clipped.left();
        while (x <= right) {
            x = patchFirstDifference(a, b, x, right + 1, bpp);
            if (x > right)
                break;
            const int first = x;
            while (x <= right && std::memcmp(a + x * bpp, b + x * bpp, size_t(bpp)) != 0)
                ++x;
            const int length = x - first;
            patchAppendInt(runs, y - lastRow);
            patchAppendInt(runs, first);
            patchAppendInt(runs, length);
            lastRow = y;
            beforeBytes.append(reinterpret_cast<const char *>(a + first * bpp), length * bpp);
            afterBytes.append(reinterpret_cast<const char *>(b + first * bpp), length * bpp);
            ++runCount;
        }
    }
    if (runCount == 0)
        return;
    m_packedRuns = PlanarPack::Pack(runs, int(sizeof(int32_t)));
    m_packedBefore = PlanarPack::Pack(beforeBytes, bpp);
    m_packedAfter = PlanarPack::Pack(afterBytes, bpp);
    if (m_packedRuns.isEmpty() || m_packedBefore.isEmpty() || m_packedAfter.isEmpty()) {
        m_packedRuns.clear();
        m_packedBefore.clear();
        m_packedAfter.clear();
        return;
    }
    m_runCount = runCount;
    m_pixelCount = int(beforeBytes.size() / bpp);
    Redo();
}

void UndoPatchBitmap::Apply(const QByteArray &packedPixels, QImage::Format format)
{
    if (m_runCount == 0 || !m_bitmap->sourceImage || m_bitmap->sourceImage->size() != m_size)
        return;
    const int bpp = m_bytesPerPixel;
    const QByteArray runs
        = PlanarPack::Unpack(m_packedRuns, m_runCount * PatchRunBytes, int(sizeof(int32_t)));
    const QByteArray pixels = PlanarPack::Unpack(packedPixels, m_pixelCount * bpp, bpp);
    if (runs.isEmpty() || pixels.isEmpty())
        return;

    // The runs were made for an image of this size; anything that would
    // write outside it is not ours, and nothing is written then.
    const auto *fields = reinterpret_cast<const int32_t *>(runs.constData());
    {
        int row = 0;
        qsizetype offset = 0;
        for (int run = 0; run < m_runCount; ++run) {
            row += fields[run * PatchRunFields];
            const int x = fields[run * PatchRunFields + 1];
            const int length = fields[run * PatchRunFields + 2];
            const qsizetype bytes = qsizetype(length) * bpp;
            if (row < 0 || row >= m_size.height() || x < 0 || length < 0
                || x + length > m_size.width() || offset + bytes > pixels.size())
                return;
            offset += bytes;
        }
    }
    auto writeRuns = [&](QImage &image) {
        int row = 0;
        qsizetype offset = 0;
        for (int run = 0; run < m_runCount; ++run) {
            row += fields[run * PatchRunFields];
            const int x = fields[run * PatchRunFields + 1];
            const qsizetype bytes = qsizetype(fields[run * PatchRunFields + 2]) * bpp;
            std::memcpy(image.scanLine(row) + x * bpp, pixels.constData() + offset, size_t(bytes));
            offset += bytes;
        }
    };

    // A grey source of the patch's own format takes the runs where it is,
    // at the cost of the patch rather than of the image; anything else is
    // rebuilt and replaced.
    QImage *source = m_bitmap->sourceImage->format() == m_workFormat && format == m_workFormat
            && patchIsGrey(format)
        ? m_bitmap->SourceForEditing()
        : nullptr;
    if (source) {
        writeRuns(*source);
        if (m_bitmap->XForm.m11 != m_scale.x || m_bitmap->XForm.m22 != m_scale.y) {
            Matrix2 transform = m_bitmap->XForm;
            transform.m11 = m_scale.x;
            transform.m22 = m_scale.y;
            m_bitmap->SetXForm(transform);
        }
        m_bitmap->MarkSourcePixelsChanged();
    } else {
        QImage work = m_bitmap->sourceImage->convertToFormat(m_workFormat);
        writeRuns(work);
        if (format != work.format())
            work = work.convertToFormat(format);
        m_bitmap->ReplaceBitmapWith(work, m_scale, false, false, false, false);
    }
    SendLaserEvent(LE_TOOL_SELECTION_UPDATE);
    SendLaserEvent(LE_DOCUMENT_CHANGED);
}

void UndoPatchBitmap::Redo() { Apply(m_packedAfter, m_formatAfter); }

void UndoPatchBitmap::Undo()
{
    Apply(m_packedBefore, patchIsGrey(m_formatBefore) ? m_formatBefore : m_formatAfter);
}
