#include "platform/BitmapFile.h"

#include <cstdlib>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

void CheckBitmapFile(const std::vector<uint8_t>& data, int64_t maxSide, int64_t maxPixels) {
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        throw EFormatError("文件已损坏：图片不是位图");
    const uint32_t headerSize = ByteOrder::LoadLE32(&data[14]);
    int64_t w, h;
    if (headerSize == 12) {
        w = ByteOrder::LoadLE16(&data[18]);
        h = ByteOrder::LoadLE16(&data[20]);
    } else {
        w = int32_t(ByteOrder::LoadLE32(&data[18]));
        h = int32_t(ByteOrder::LoadLE32(&data[22]));
    }
    w = std::llabs(w);
    h = std::llabs(h);
    if (w > maxSide || h > maxSide || w * h > maxPixels) throw EFormatError("文件已损坏：图片太大");
}
