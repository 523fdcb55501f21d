#include "view/AviFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/ByteOrder.h"

namespace view {

namespace {

using i128 = __int128;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kDibFourCC = 0x20424944; // "DIB ": uncompressed as well

[[noreturn]] void Refuse(const QString& detail) {
    throw EAviOpenError(detail);
}

bool Is(const uint8_t* id, const char* cc) {
    return std::memcmp(id, cc, 4) == 0;
}

/// A four-character code as text: its letters when they are printable, else its number.
QString FourCCText(uint32_t code) {
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((code >> (8 * i)) & 0xFF);
        if (c < 0x20 || c > 0x7E) return QStringLiteral("0x%1").arg(code, 8, 16, QChar('0'));
        text += QLatin1Char(c);
    }
    return QStringLiteral("\"%1\"").arg(text);
}

int64_t Clamp64(i128 v) {
    return int64_t(std::min<i128>(v, std::numeric_limits<int64_t>::max()));
}

} // namespace

// ---------------------------------------------------------------- TAviFileInfo

int64_t TAviFileInfo::LengthMs() const {
    if (Rate == 0) return 0;
    return Clamp64((i128(Length) * Scale * 1000 + Rate / 2) / Rate);
}

int TAviFileInfo::FrameIntervalMs() const {
    if (Rate == 0) return 1;
    const int64_t ms = Clamp64((i128(Scale) * 1000 + Rate / 2) / Rate);
    return int(std::clamp<int64_t>(ms, 1, std::numeric_limits<int>::max()));
}

int TAviFileInfo::FrameAt(int64_t ms) const {
    if (Length <= 0 || Scale == 0 || ms <= 0) return 0;
    const i128 frame = i128(ms) * Rate / (i128(Scale) * 1000);
    return int(std::min<i128>(frame, Length - 1));
}

// ---------------------------------------------------------------- TAviFile

std::unique_ptr<TAviFile> TAviFile::Open(const QString& fileName) {
    std::unique_ptr<TStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyNone);
    } catch (const EIOError& e) {
        Refuse(e.Message());
    }
    return Read(std::move(stream));
}

std::unique_ptr<TAviFile> TAviFile::Read(std::unique_ptr<TStream> stream) {
    std::unique_ptr<TAviFile> file(new TAviFile(std::move(stream)));
    try {
        file->Parse();
    } catch (const EAviOpenError&) {
        throw;
    } catch (const EIOError& e) {
        Refuse(QStringLiteral("the file cannot be read: ") + e.Message());
    }
    return file;
}

void TAviFile::Parse() {
    FileSize = Stream->GetSize();
    uint8_t h[12];
    Stream->SetPosition(0);
    if (FileSize < 12 || Stream->Read(h, 12) != 12)
        Refuse(QStringLiteral("the file is too short for an AVI video"));
    if (!Is(h, "RIFF") || !Is(h + 8, "AVI ")) Refuse(QStringLiteral("the file is not an AVI video"));
    int64_t riffEnd = 8 + int64_t(ByteOrder::LoadLE32(h + 4));
    // A missing pad byte at the very end is tolerated; anything shorter is a truncated file.
    if (riffEnd > FileSize + 1)
        Refuse(QStringLiteral("the file is truncated: it holds %1 bytes of the %2 that its header announces")
                   .arg(FileSize)
                   .arg(riffEnd));
    riffEnd = std::min(riffEnd, FileSize);

    int64_t pos = 12;
    while (pos + 8 <= riffEnd) {
        uint8_t c[12];
        const int64_t size =
            ReadChunkHeader(pos, riffEnd, c, "the chunk at offset %1 reaches past the end of the file");
        const int64_t end = pos + 8 + size;
        if (Is(c, "LIST")) {
            if (size < 4) Refuse(QStringLiteral("the list at offset %1 is too short").arg(pos));
            Stream->ReadBuffer(c + 8, 4);
            if (Is(c + 8, "hdrl") && VideoStream < 0) ParseHeaders(pos + 12, end);
            if (Is(c + 8, "movi") && MoviStart < 0) {
                MoviStart = pos + 8;
                MoviEnd = end;
            }
        } else if (Is(c, "idx1") && IndexPos < 0) {
            IndexPos = pos + 8;
            IndexSize = size;
        }
        pos = end + (size & 1);
    }
    if (VideoStream < 0) Refuse(QStringLiteral("the file holds no video stream"));
    if (MoviStart < 0) Refuse(QStringLiteral("the file holds no movie data"));
    if (IndexPos >= 0) ParseIndex(IndexPos, IndexSize);
    if (FrameRefs.empty()) ScanMovi(MoviStart + 4, MoviEnd, 0);
    CheckFrames();
}

int64_t TAviFile::ReadChunkHeader(int64_t pos, int64_t end, uint8_t* id, const char* refusal) {
    Stream->SetPosition(pos);
    Stream->ReadBuffer(id, 8);
    const int64_t size = ByteOrder::LoadLE32(id + 4);
    if (pos + 8 + size > end) Refuse(QString::fromUtf8(refusal).arg(pos));
    return size;
}

void TAviFile::ParseHeaders(int64_t pos, int64_t end) {
    int32_t mainWidth = 0, mainHeight = 0;
    int streamNumber = 0;
    while (pos + 8 <= end) {
        uint8_t c[12];
        const int64_t size = ReadChunkHeader(pos, end, c, "the header chunk at offset %1 is truncated");
        const int64_t chunkEnd = pos + 8 + size;
        if (Is(c, "avih")) {
            if (size < 40) Refuse(QStringLiteral("the main header is too short"));
            uint8_t a[40];
            Stream->ReadBuffer(a, 40);
            mainWidth = int32_t(ByteOrder::LoadLE32(a + 32));
            mainHeight = int32_t(ByteOrder::LoadLE32(a + 36));
        } else if (Is(c, "LIST") && size >= 4) {
            Stream->ReadBuffer(c + 8, 4);
            if (Is(c + 8, "strl")) ParseStreamList(pos + 12, chunkEnd, streamNumber++);
        }
        pos = chunkEnd + (size & 1);
    }
    if (VideoStream < 0) return;
    // The video's size as the main header gives it, or the frames' own size when it gives none.
    FileInfo.Width = mainWidth > 0 ? mainWidth : BmpWidth;
    FileInfo.Height = mainHeight > 0 ? mainHeight : std::abs(BmpHeight);
    if (FileInfo.Width > MaxSide || FileInfo.Height > MaxSide ||
        int64_t(FileInfo.Width) * FileInfo.Height > MaxArea)
        Refuse(
            QStringLiteral("the video size %1 × %2 is too large").arg(FileInfo.Width).arg(FileInfo.Height));
}

void TAviFile::ParseStreamList(int64_t pos, int64_t end, int streamNumber) {
    bool video = false;
    uint8_t strh[48];
    int64_t strfPos = -1, strfSize = 0;
    while (pos + 8 <= end) {
        uint8_t c[8];
        const int64_t size = ReadChunkHeader(pos, end, c, "the stream header at offset %1 is truncated");
        const int64_t chunkEnd = pos + 8 + size;
        if (Is(c, "strh")) {
            if (size < 48) Refuse(QStringLiteral("a stream header is too short"));
            Stream->ReadBuffer(strh, 48);
            video = Is(strh, "vids");
        } else if (Is(c, "strf") && strfPos < 0) {
            strfPos = pos + 8;
            strfSize = size;
        }
        pos = chunkEnd + (size & 1);
    }
    if (!video || VideoStream >= 0) return;
    if (streamNumber > 99) Refuse(QStringLiteral("the video stream's number is out of range"));
    if (strfPos < 0 || strfSize < 40) Refuse(QStringLiteral("the video stream has no frame format"));

    FileInfo.Scale = ByteOrder::LoadLE32(strh + 20);
    FileInfo.Rate = ByteOrder::LoadLE32(strh + 24);
    StreamLength = ByteOrder::LoadLE32(strh + 32);
    if (FileInfo.Scale == 0 || FileInfo.Rate == 0) Refuse(QStringLiteral("the video has no frame rate"));

    uint8_t b[40];
    Stream->SetPosition(strfPos);
    Stream->ReadBuffer(b, 40);
    const int64_t headerSize = ByteOrder::LoadLE32(b);
    BmpWidth = int32_t(ByteOrder::LoadLE32(b + 4));
    BmpHeight = int32_t(ByteOrder::LoadLE32(b + 8));
    const uint16_t bits = ByteOrder::LoadLE16(b + 14);
    const uint32_t compression = ByteOrder::LoadLE32(b + 16);
    const uint32_t colorsUsed = ByteOrder::LoadLE32(b + 32);
    if (headerSize < 40 || headerSize > strfSize) Refuse(QStringLiteral("the frame format is damaged"));
    if (compression != kBiRgb && compression != kDibFourCC)
        Refuse(QStringLiteral("the video is compressed with %1; only uncompressed video (8, 24 or 32 bits "
                              "per pixel) is played")
                   .arg(FourCCText(compression)));
    if (bits != 8 && bits != 24 && bits != 32)
        Refuse(QStringLiteral("uncompressed video of %1 bits per pixel is not played; only 8, 24 or 32 bits")
                   .arg(bits));
    const int64_t w = BmpWidth, hAbs = std::abs(int64_t(BmpHeight));
    if (w < 1 || hAbs < 1 || w > MaxSide || hAbs > MaxSide || w * hAbs > MaxArea)
        Refuse(QStringLiteral("the frame size %1 × %2 is out of range").arg(BmpWidth).arg(BmpHeight));
    TopDown = BmpHeight < 0;
    RowBytes = ((w * bits + 31) / 32) * 4;
    FrameBytes = RowBytes * hAbs;
    FileInfo.BitCount = bits;
    FileInfo.Compression = compression;
    if (bits == 8) {
        // The colour table follows the header; entries it lacks are black.
        const int64_t wanted = colorsUsed == 0 ? 256 : std::min<int64_t>(colorsUsed, 256);
        const int64_t present = std::min(wanted, (strfSize - headerSize) / 4);
        Palette.assign(256, qRgb(0, 0, 0));
        std::vector<uint8_t> table(static_cast<size_t>(present * 4));
        Stream->SetPosition(strfPos + headerSize);
        Stream->ReadBuffer(table.data(), int64_t(table.size()));
        for (int64_t i = 0; i < present; ++i)
            Palette[size_t(i)] =
                qRgb(table[size_t(4 * i + 2)], table[size_t(4 * i + 1)], table[size_t(4 * i)]);
    }
    VideoStream = streamNumber;
}

bool TAviFile::IsVideoChunk(const uint8_t id[4]) const {
    return id[0] == uint8_t('0' + VideoStream / 10) && id[1] == uint8_t('0' + VideoStream % 10) &&
           ((id[2] == 'd' && id[3] == 'b') || (id[2] == 'd' && id[3] == 'c'));
}

void TAviFile::ParseIndex(int64_t pos, int64_t size) {
    // Index offsets count from the "movi" code or, in some files, from the start of the file.
    std::vector<TFrameRef> raw;
    uint8_t chunk[4096];
    const int64_t count = size / 16;
    for (int64_t done = 0; done < count;) {
        const int64_t n = std::min<int64_t>(count - done, int64_t(sizeof chunk / 16));
        Stream->SetPosition(pos + done * 16);
        Stream->ReadBuffer(chunk, n * 16);
        for (int64_t i = 0; i < n; ++i) {
            const uint8_t* e = chunk + 16 * i;
            if (IsVideoChunk(e))
                raw.push_back({int64_t(ByteOrder::LoadLE32(e + 8)), ByteOrder::LoadLE32(e + 12)});
        }
        done += n;
    }
    if (raw.empty()) return;
    auto chunkMatches = [&](int64_t at, uint32_t size) {
        if (at < MoviStart + 4 || at + 8 > MoviEnd) return false;
        uint8_t c[8];
        Stream->SetPosition(at);
        Stream->ReadBuffer(c, 8);
        return IsVideoChunk(c) && ByteOrder::LoadLE32(c + 4) == size;
    };
    int64_t base;
    if (chunkMatches(MoviStart + raw.front().Offset, raw.front().Size))
        base = MoviStart;
    else if (chunkMatches(raw.front().Offset, raw.front().Size))
        base = 0;
    else
        Refuse(QStringLiteral("the index does not match the movie data"));
    FrameRefs.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const int64_t at = base + raw[i].Offset;
        if (at < MoviStart + 4 || at + 8 + int64_t(raw[i].Size) > MoviEnd)
            Refuse(QStringLiteral("index entry %1 points outside the movie data").arg(i));
        FrameRefs.push_back({at, raw[i].Size});
    }
}

void TAviFile::ScanMovi(int64_t pos, int64_t end, int depth) {
    while (pos + 8 <= end) {
        uint8_t c[12];
        const int64_t size = ReadChunkHeader(pos, end, c, "the data chunk at offset %1 is truncated");
        const int64_t chunkEnd = pos + 8 + size;
        if (Is(c, "LIST") && size >= 4 && depth < 4)
            ScanMovi(pos + 12, chunkEnd, depth + 1);
        else if (IsVideoChunk(c))
            FrameRefs.push_back({pos, uint32_t(size)});
        pos = chunkEnd + (size & 1);
    }
}

void TAviFile::CheckFrames() {
    if (FrameRefs.empty()) Refuse(QStringLiteral("the video has no frames"));
    if (FrameRefs.size() > size_t(std::numeric_limits<int32_t>::max()))
        Refuse(QStringLiteral("the video has too many frames"));
    for (size_t i = FrameRefs.size(); i-- > 0;)
        if (FrameRefs[i].Size != 0) FirstStored = int(i);
    if (FirstStored < 0) Refuse(QStringLiteral("every frame of the video is empty"));
    for (size_t i = 0; i < FrameRefs.size(); ++i)
        if (FrameRefs[i].Size != 0 && int64_t(FrameRefs[i].Size) < FrameBytes)
            Refuse(QStringLiteral("frame %1 holds %2 bytes, a frame takes %3")
                       .arg(i)
                       .arg(FrameRefs[i].Size)
                       .arg(FrameBytes));
    FileInfo.Length = int32_t(FrameRefs.size());
}

QImage TAviFile::DecodeFrame(int index) {
    if (index < 0 || index >= int(FrameRefs.size())) throw EAviError("AVI frame out of range");
    // A frame stored empty repeats the last stored frame before it; empty frames at the start
    // show the first stored frame, so every picture is backed by a frame in the file.
    int source = index;
    while (source >= 0 && FrameRefs[size_t(source)].Size == 0)
        --source;
    if (source < 0) source = FirstStored;
    const int height = int(std::abs(int64_t(BmpHeight)));
    if (source == LastIndex) return LastFrame;

    const TFrameRef& ref = FrameRefs[size_t(source)];
    uint8_t c[8];
    std::vector<uint8_t> pixels(static_cast<size_t>(FrameBytes));
    try {
        Stream->SetPosition(ref.Offset);
        Stream->ReadBuffer(c, 8);
        if (!IsVideoChunk(c) || ByteOrder::LoadLE32(c + 4) != ref.Size) throw EReadError("chunk mismatch");
        Stream->ReadBuffer(pixels.data(), FrameBytes);
    } catch (const EIOError&) {
        throw EAviError(QStringLiteral("AVI frame %1 is damaged").arg(source));
    }

    QImage img(BmpWidth, height, QImage::Format_RGB32);
    const int bits = FileInfo.BitCount;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels.data() + size_t(RowBytes) * size_t(TopDown ? y : height - 1 - y);
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        if (bits == 8) {
            for (int x = 0; x < BmpWidth; ++x)
                dst[x] = Palette[src[x]];
        } else {
            const int step = bits / 8;
            for (int x = 0; x < BmpWidth; ++x, src += step)
                dst[x] = qRgb(src[2], src[1], src[0]);
        }
    }
    LastIndex = source;
    LastFrame = img;
    return img;
}

QString AviTotalTimeText(int64_t lengthMs) {
    const int64_t seconds = (std::max<int64_t>(lengthMs, 0) + 500) / 1000;
    const int64_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    QString text = QStringLiteral("总时间");
    if (h > 0) text += QStringLiteral("%1小时").arg(h);
    text += QStringLiteral("%1分%2秒").arg(m).arg(s);
    return text;
}

} // namespace view
