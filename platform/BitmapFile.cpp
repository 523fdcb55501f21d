#include "platform/BitmapFile.h"

#include <cstdlib>

#include <QFile>
#include <QImageReader>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

TClaimedSize BitmapFileSize(const uint8_t* data, size_t size) {
    if (size < 26 || data[0] != 'B' || data[1] != 'M') return {};
    const uint32_t headerSize = ByteOrder::LoadLE32(&data[14]);
    int64_t w, h;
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

TClaimedSize ClaimedPictureSize(const QString& file) {
    {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray head = f.read(26);
            const TClaimedSize s =
                BitmapFileSize(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
            if (s.Known()) return s;
        }
    }
    const QSize s = QImageReader(file).size();
    if (!s.isValid()) return {};
    return {s.width(), s.height()};
}
