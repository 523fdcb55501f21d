/*
 * Reads the sides a picture announces before it is decoded. A bitmap file's header is parsed by
 * hand, and other formats fall back on the image reader. CheckBitmapFile refuses stored bitmaps
 * whose sides or area exceed the caller's limits. TPictureReader owns the opened file that
 * QImageReader reads. ClaimedPictureSize peeks at the file's head and puts the device back where
 * it was, so the same reader can still decode afterwards.
 */
#include "platform/BitmapFile.h"

#include <cstdlib>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

TClaimedSize BitmapFileSize(const uint8_t* data, size_t size) {
    // 26 bytes cover the "BM" signature, the header size at offset 14 and both 32-bit sides at 18
    // and 22; anything shorter or unsigned gives the unknown size {-1, -1}.
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return {};
    const uint32_t headerSize = ByteOrder::LoadLE32(&data[14]);
    int64_t w, h;
    // A 12-byte header stores 16-bit sides; longer headers store signed 32-bit ones, and llabs
    // turns a top-down height such as -600 into 600.
    if (headerSize == 12) {
        // Read unsigned: never smaller than what a decoder taking them signed would make.
        w = ByteOrder::LoadLE16(&data[18]);
        h = ByteOrder::LoadLE16(&data[20]);
    } else {
        w = int32_t(ByteOrder::LoadLE32(&data[18]));
        h = int32_t(ByteOrder::LoadLE32(&data[22]));
    }
    return {std::llabs(w), std::llabs(h)};
}

void CheckBitmapFile(const std::vector<uint8_t>& data, int64_t maxSide, int64_t maxPixels) {
    const TClaimedSize s = BitmapFileSize(data.data(), data.size());
    if (!s.Known()) throw EFormatError("文件已损坏：图片不是位图");
    if (s.Width > maxSide || s.Height > maxSide || s.Pixels() > maxPixels)
        throw EFormatError("文件已损坏：图片太大");
}

TPictureReader::TPictureReader(const QString& file) : File(OpenReadDevice(file)) {
    setDevice(File.get());
    if (canRead()) return;
    // A format that only the name tells: the reader starts again with the suffix's.
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    // With no suffix, or a file that cannot be rewound after the probe, the reader keeps what the
    // probe found.
    if (suffix.isEmpty() || !File->seek(0)) return;
    setDevice(File.get());
    setFormat(suffix);
}

TPictureReader::~TPictureReader() {
    // The device is detached while File is still alive, because File, a member, is destroyed
    // before the base reader's destructor runs.
    setDevice(nullptr);
}

TClaimedSize ClaimedPictureSize(TPictureReader& reader) {
    QIODevice* device = reader.device();
    const qint64 at = device->pos();
    if (device->seek(0)) {
        const QByteArray head = device->read(26);
        const TClaimedSize s =
            BitmapFileSize(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
        // The old position comes back so that the reader decodes from where it stood.
        device->seek(at);
        if (s.Known()) return s;
    }
    // Only when the head is no bitmap file does the reader's own size decide, and it may be
    // invalid.
    const QSize s = reader.size();
    if (!s.isValid()) return {};
    return {s.width(), s.height()};
}

TClaimedSize ClaimedPictureSize(const QString& file) {
    try {
        TPictureReader reader(file);
        return ClaimedPictureSize(reader);
    } catch (const EVexoError&) {
        return {};
    }
}
