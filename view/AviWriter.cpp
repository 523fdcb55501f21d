/*
 * Writes an uncompressed AVI file of key frames and plans how an export is split across files.
 * OpenStream checks the size and frame time, opens a TSafeFileStream, writes headers sized for no
 * frames and records where the movi list begins, then adds frame 0. Each AddFrame draws the frame
 * into the Work bitmap, turns it into bottom-up DIB rows (24-bit BGR or indices into Palette8),
 * appends an "00db" chunk and records its offset and size. CloseStream appends the idx1 index,
 * rewrites the headers with the final counts and commits. Once Failed is set, AddFrame raises and
 * CloseStream only drops the file.
 */
#include "view/AviWriter.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <QPainter>

namespace view {

namespace {

// kHasIndex goes into the avih flags; kKeyFrame goes into every idx1 entry, because every frame is
// written whole.
constexpr uint32_t kHasIndex = 0x10;
constexpr uint32_t kKeyFrame = 0x10;
// Byte sizes of the avih and strh bodies: WriteHeaders writes 14 uint32 values for avih, and 56
// bytes of mixed fields for strh.
constexpr int kAvihSize = 56;
constexpr int kStrhSize = 56;

// Error codes of frames that cannot be written.
constexpr uint32_t kErrWrite = 0x00000001;
// RaiseFrame puts the code into the message as eight upper-case hex digits, e.g. kErrTooLarge
// gives "Err=00000002".
constexpr uint32_t kErrTooLarge = 0x00000002;
constexpr uint32_t kErrOrder = 0x00000003;

// Exactly four bytes are written, with no terminator, so `cc` must have at least four characters.
void WriteFourCC(TStream& s, const char* cc) {
    s.WriteBuffer(cc, 4);
}

// The grey entry of the 8-bit colour table nearest to each grey level.
const std::vector<uint8_t>& GreyIndex() {
    // Built once, on first use. For each level v it picks the palette entry with r = g = b nearest
    // to v, keeping the lower index on ties because of the strict `<`. Example: for v = 60 the
    // candidates include cube grey 51 (distance 9) and ramp greys 56 (distance 4) and 62 (distance
    // 2), so the result is index 216 + 9 = 225.
    static const std::vector<uint8_t> table = [] {
        const auto& pal = TAviWriter::Palette8();
        std::vector<uint8_t> t(256);
        for (int v = 0; v < 256; ++v) {
            int best = 0, bestDist = 1 << 30;
            for (int i = 0; i < 256; ++i) {
                const uint32_t c = pal[size_t(i)];
                const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                // Coloured entries of the cube are never chosen for a grey.
                if (r != g || g != b) continue;
                const int d = std::abs(r - v);
                if (d < bestDist) bestDist = d, best = i;
            }
            t[size_t(v)] = uint8_t(best);
        }
        return t;
    }();
    return table;
}

// Rounds 0…255 to the nearest of the six cube levels (steps of 51). Example: 25 gives (125 + 127)
// / 255 = 0 and 26 gives 257 / 255 = 1, so the cut lies halfway between 0 and 51; 128 gives 3.
int CubeLevel(int v) {
    return (v * 5 + 127) / 255;
}

} // namespace

// The default video size is a tenth of the screen in each direction, e.g. 640 × 480 gives 64 × 48.
TAviWriter::TAviWriter(int screenWidth, int screenHeight)
    : Height(screenHeight / 10), Width(screenWidth / 10) {}

TAviWriter::~TAviWriter() = default;

// 216 cube entries at index r × 36 + g × 6 + b, with levels 0, 51, …, 255, are followed by 40
// greys strictly between black and white: k = 0 gives (255 + 20) / 41 = 6 and k = 39 gives 10220 /
// 41 = 249. That makes 256 entries, each packed as 0x00RRGGBB.
const std::vector<uint32_t>& TAviWriter::Palette8() {
    static const std::vector<uint32_t> pal = [] {
        std::vector<uint32_t> p;
        p.reserve(256);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    p.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
        for (int k = 0; k < 40; ++k) {
            const uint32_t v = uint32_t(((k + 1) * 255 + 20) / 41);
            p.push_back(v << 16 | v << 8 | v);
        }
        return p;
    }();
    return pal;
}

// SizeImage is the padded row times the number of rows. Example: 64 × 48 at 24 bits gives rows of
// ((1536 + 31) / 32) × 4 = 192 bytes, so 9216 bytes; at 8 bits the rows are 64 bytes, so 3072
// bytes.
TBitmapInfoHeader TAviWriter::InitBitmapHeader(const QImage& bitmap, int pixelFormat) {
    if (bitmap.isNull()) throw EAviError("Invalid bitmap", QStringLiteral("画面是空的"));
    if (pixelFormat != 1 && pixelFormat != 4 && pixelFormat != 8 && pixelFormat != 24)
        throw EAviError("Invalid pixel foramt", QStringLiteral("不支持%1位的颜色").arg(pixelFormat));
    TBitmapInfoHeader h;
    h.Width = bitmap.width();
    h.Height = bitmap.height();
    h.BitCount = uint16_t(pixelFormat);
    h.SizeImage = uint32_t(h.RowBytes() * std::abs(int64_t(h.Height)));
    return h;
}

QString TAviWriter::SizeRefusal(int width, int height) {
    return QStringLiteral("画面大小%1×%2超出AVI文件所能保存的范围").arg(width).arg(height);
}

// Only a frame larger than the room in some direction is scaled. Example: 200 × 100 into 64 × 48
// gives 9600 > 6400, so h = 100 × 64 / 200 = 32 and w = 64, placed at (0, 8). A 20 × 10 frame
// stays at its size, placed at (22, 19).
QRect TAviWriter::FitRect(int frameW, int frameH, int roomW, int roomH) {
    int w = frameW, h = frameH;
    if (w > roomW || h > roomH) {
        // Scale by the tighter of the two ratios, truncating to whole pixels.
        if (int64_t(w) * roomH > int64_t(h) * roomW) {
            h = int(int64_t(h) * roomW / w);
            w = roomW;
        } else {
            w = int(int64_t(w) * roomH / h);
            h = roomH;
        }
    }
    return QRect((roomW - w) / 2, (roomH - h) / 2, w, h);
}

// Setting Failed first means that every later AddFrame raises kErrWrite and that CloseStream
// discards the stream, even if the caller catches this error.
void TAviWriter::RaiseFrame(uint32_t code, const QString& reason) {
    Failed = true;
    QString why = reason;
    if (why.isEmpty())
        why = code == kErrTooLarge ? QStringLiteral("文件将超过4GB，可以选择“AVI大于640M分割”")
              : code == kErrOrder ? QStringLiteral("画面的顺序不对")
                                  : QStringLiteral("画面无法写入文件");
    throw EAviError(QStringLiteral("Failed to add frame to AVI. Err=") +
                        QString::number(code, 16).toUpper().rightJustified(8, QChar('0')),
                    why);
}

// The whole picture passes through Work, so every frame has the video's size whatever size `frame`
// has.
std::vector<uint8_t> TAviWriter::FramePixels(const QImage& frame) {
    if (frame.isNull()) {
        Failed = true;
        throw EAviError("Invalid bitmap", QStringLiteral("画面是空的"));
    }
    {
        // The painter lives in its own block so that it has finished with Work before its scan
        // lines are read below.
        QPainter p(&Work);
        // When stretched, the background is black and the frame is scaled without smoothing into
        // FitRect. Otherwise the background takes the colour of the frame's top-left pixel, and
        // the frame is drawn unscaled at the origin and cut off at Work's edges.
        if (Stretch) {
            Work.fill(Qt::black);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(FitRect(frame.width(), frame.height(), Width, Height), frame);
        } else {
            Work.fill(frame.pixel(0, 0));
            p.drawImage(0, 0, frame);
        }
    }
    const int64_t row = Info.RowBytes();
    // The buffer starts zeroed, so the pad bytes at the end of each row are always 0.
    std::vector<uint8_t> out(size_t(row * Height), 0);
    for (int y = 0; y < Height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(Work.constScanLine(y));
        // DIB rows run bottom-up: Work's row 0 goes to the last row of the buffer.
        uint8_t* dst = out.data() + (Height - 1 - y) * row;
        for (int x = 0; x < Width; ++x) {
            const int r = qRed(src[x]), g = qGreen(src[x]), b = qBlue(src[x]);
            if (Bits == 24) {
                dst[3 * x] = uint8_t(b);
                dst[3 * x + 1] = uint8_t(g);
                dst[3 * x + 2] = uint8_t(r);
            } else if (r == g && g == b) {
                dst[x] = GreyIndex()[size_t(r)];
            } else {
                dst[x] = uint8_t(CubeLevel(r) * 36 + CubeLevel(g) * 6 + CubeLevel(b));
            }
        }
    }
    return out;
}

// Called twice, with the same layout both times: at OpenStream with no frames, and at CloseStream
// once Sizes holds every chunk. Because of that, the final rewrite overwrites the first one
// exactly. Each chunk counts 8 header bytes plus its data padded to an even length. idx1 (8 + 16
// per frame) is added to the RIFF size only when frames exist.
void TAviWriter::WriteHeaders() {
    TStream& s = *File;
    const uint32_t frames = uint32_t(Sizes.size());
    const uint32_t frameBytes = Info.SizeImage;
    const uint32_t strfSize = uint32_t(Info.InfoSize());
    const uint32_t strlSize = 4 + (8 + kStrhSize) + (8 + strfSize);
    const uint32_t hdrlSize = 4 + (8 + kAvihSize) + (8 + strlSize);
    uint64_t moviSize = 4;
    for (uint32_t n : Sizes)
        moviSize += 8 + n + (n & 1);
    const uint64_t riffSize = 4 + (8 + hdrlSize) + (8 + moviSize) + (Sizes.empty() ? 0 : 8 + 16 * frames);

    s.SetPosition(0);
    WriteFourCC(s, "RIFF");
    s.WriteUInt32LE(uint32_t(riffSize));
    WriteFourCC(s, "AVI ");
    WriteFourCC(s, "LIST");
    s.WriteUInt32LE(hdrlSize);
    WriteFourCC(s, "hdrl");

    WriteFourCC(s, "avih");
    s.WriteUInt32LE(kAvihSize);
    // FrameTime is at least 1 here (OpenStream checks it), so the division on the next line cannot
    // be by zero.
    s.WriteUInt32LE(uint32_t(FrameTime) * 1000); // µs per frame
    // The data rate is capped at the uint32 maximum instead of wrapping.
    s.WriteUInt32LE(uint32_t(std::min<uint64_t>(uint64_t(frameBytes) * 1000 / uint64_t(FrameTime),
                                                std::numeric_limits<uint32_t>::max()))); // bytes per second
    s.WriteUInt32LE(0); // padding granularity
    s.WriteUInt32LE(kHasIndex);
    s.WriteUInt32LE(frames);
    s.WriteUInt32LE(0); // initial frames
    s.WriteUInt32LE(1); // streams
    s.WriteUInt32LE(frameBytes);
    s.WriteUInt32LE(uint32_t(Width));
    s.WriteUInt32LE(uint32_t(Height));
    for (int i = 0; i < 4; ++i)
        s.WriteUInt32LE(0);

    WriteFourCC(s, "LIST");
    s.WriteUInt32LE(strlSize);
    WriteFourCC(s, "strl");
    WriteFourCC(s, "strh");
    s.WriteUInt32LE(kStrhSize);
    WriteFourCC(s, "vids");
    s.WriteUInt32LE(0); // handler
    s.WriteUInt32LE(0); // flags
    s.WriteInt16LE(0);  // priority
    s.WriteInt16LE(0);  // language
    s.WriteUInt32LE(0); // initial frames
    // Scale FrameTime over rate 1000 gives 1000 / FrameTime frames per second, e.g. FrameTime 40
    // gives 25 frames per second.
    s.WriteUInt32LE(uint32_t(FrameTime));
    s.WriteUInt32LE(1000);
    s.WriteUInt32LE(0); // start
    s.WriteUInt32LE(frames);
    s.WriteUInt32LE(frameBytes);
    s.WriteUInt32LE(0xFFFFFFFF); // default quality
    s.WriteUInt32LE(0);          // sample size: frames vary
    s.WriteInt16LE(0);
    s.WriteInt16LE(0);
    s.WriteInt16LE(int16_t(Width));
    s.WriteInt16LE(int16_t(Height));

    WriteFourCC(s, "strf");
    s.WriteUInt32LE(strfSize);
    // The stream format is Info as a 40-byte bitmap header. Its positive height marks the rows as
    // bottom-up, which matches FramePixels.
    s.WriteUInt32LE(Info.Size);
    s.WriteInt32LE(Info.Width);
    s.WriteInt32LE(Info.Height);
    s.WriteInt16LE(int16_t(Info.Planes));
    s.WriteInt16LE(int16_t(Info.BitCount));
    s.WriteUInt32LE(Info.Compression);
    s.WriteUInt32LE(Info.SizeImage);
    s.WriteInt32LE(Info.XPelsPerMeter);
    s.WriteInt32LE(Info.YPelsPerMeter);
    s.WriteUInt32LE(Info.ClrUsed);
    s.WriteUInt32LE(Info.ClrImportant);
    // 2^bits colour-table entries, each written as blue, green, red, 0. Entries beyond the palette
    // are black; for 8 bits all 256 palette entries are used.
    if (Info.BitCount <= 8) {
        const auto& pal = Palette8();
        for (int i = 0; i < (1 << Info.BitCount); ++i) {
            const uint32_t c = i < int(pal.size()) ? pal[size_t(i)] : 0;
            const uint8_t q[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
            s.WriteBuffer(q, 4);
        }
    }

    // MoviStart is taken right after this list's header, at the "movi" code, and the idx1 offsets
    // are counted from there.
    WriteFourCC(s, "LIST");
    s.WriteUInt32LE(uint32_t(moviSize));
    WriteFourCC(s, "movi");
}

// Any open stream is closed first, and committed unless it failed. The state is then reset, so
// each stream starts with empty Sizes and Offsets. Every failure below sets Failed before it
// throws, so CloseStream will not commit a half-made file.
void TAviWriter::OpenStream(const QImage& frame, int bits) {
    CloseStream();
    Failed = false;
    Bits = bits;
    Sizes.clear();
    Offsets.clear();
    if (Width < 1 || Height < 1 || Width > MaxSide || Height > MaxSide || FrameTime < 1) {
        Failed = true;
        throw EAviError("Failed to set AVI stream format",
                        FrameTime < 1 ? QStringLiteral("每帧的时间不足1毫秒") : SizeRefusal(Width, Height));
    }
    try {
        File = std::make_unique<TSafeFileStream>(FileName);
    } catch (const EIOError& e) {
        Failed = true;
        throw EAviError("Failed to create AVI video work file", e.Message());
    }
    Work = QImage(Width, Height, QImage::Format_RGB32);
    if (Work.isNull()) {
        Failed = true;
        throw EAviError("Failed to create AVI video stream", QStringLiteral("内存不足"));
    }
    Info = InitBitmapHeader(Work, bits);
    if (Info.Size == 0) {
        Failed = true;
        throw EAviError("Failed to retrieve bitmap info", QStringLiteral("画面格式无法识别"));
    }
    try {
        WriteHeaders();
    } catch (const EIOError& e) {
        Failed = true;
        throw EAviError("Failed to create AVI video stream", e.Message());
    }
    // Points at the "movi" code, so the first chunk's offset is 4.
    MoviStart = File->Position() - 4;
    // OnProcess hears 0 before frame 0 is added; AddFrame itself never calls it.
    if (OnProcess) OnProcess(*this, 0);
    AddFrame(frame, 0, bits);
}

// Frames must arrive as 0, 1, 2, … with the bit depth given to OpenStream; anything else raises
// kErrOrder.
void TAviWriter::AddFrame(const QImage& frame, int index, int bits) {
    if (!File || Failed) RaiseFrame(kErrWrite);
    if (bits != Bits || index != int(Sizes.size())) RaiseFrame(kErrOrder);
    const std::vector<uint8_t> pixels = FramePixels(frame);
    const uint64_t size = pixels.size();
    // Chunk offsets and the RIFF size are 32-bit: the file, with its index, must stay below 4 GiB.
    const uint64_t end = uint64_t(File->Position()) + 8 + size + (size & 1) + 8 + 16 * (Sizes.size() + 1);
    if (end > std::numeric_limits<uint32_t>::max()) RaiseFrame(kErrTooLarge);
    try {
        // The offset is taken before writing, relative to MoviStart.
        const uint32_t offset = uint32_t(File->Position() - MoviStart);
        WriteFourCC(*File, "00db");
        File->WriteUInt32LE(uint32_t(size));
        File->WriteBuffer(pixels.data(), int64_t(size));
        if (size & 1) File->WriteByte(0);
        // Offsets and Sizes grow only after the whole chunk is written, so the index never lists a
        // chunk that was cut short.
        Offsets.push_back(offset);
        Sizes.push_back(uint32_t(size));
    } catch (const EIOError& e) {
        RaiseFrame(kErrWrite, e.Message());
    }
}

// Taking the stream out first means that a failed stream is released here without being committed.
void TAviWriter::CloseStream() {
    if (!File) return;
    std::unique_ptr<TSafeFileStream> file = std::move(File);
    if (Failed) return; // the temporary file goes; the target stays as it was
    // The stream is put back so that the writes below can reach it.
    File = std::move(file);
    try {
        WriteFourCC(*File, "idx1");
        File->WriteUInt32LE(uint32_t(16 * Sizes.size()));
        for (size_t i = 0; i < Sizes.size(); ++i) {
            WriteFourCC(*File, "00db");
            File->WriteUInt32LE(kKeyFrame);
            File->WriteUInt32LE(Offsets[i]);
            File->WriteUInt32LE(Sizes[i]);
        }
        // The headers are rewritten now that the frame count and the movi size are final. Only
        // Commit puts the file in place of the target.
        WriteHeaders();
        File->Commit();
    } catch (...) {
        File.reset();
        Failed = true;
        throw;
    }
    File.reset();
}

// 14 bytes of file header, 40 of info header, the colour table, then padded rows. Example: 64 × 48
// at 8 bits gives 14 + 40 + 1024 + 3072 = 4150 bytes.
int64_t SavedBitmapSize(int width, int height, int bits) {
    const int64_t row = ((int64_t(width) * bits + 31) / 32) * 4;
    const int64_t table = bits <= 8 ? 4 * (int64_t(1) << bits) : 0;
    return 14 + 40 + table + row * std::abs(int64_t(height));
}

std::vector<TAviFilePart> PlanAviFiles(const QString& fileName, int start, int end, bool split,
                                       int64_t savedFrameBytes) {
    std::vector<TAviFilePart> parts;
    const int total = end - start + 1;
    if (total < 1) return parts;
    // A frame larger than a whole file still gets a file of its own.
    const int64_t perFile = std::max<int64_t>(1, savedFrameBytes > 0 ? AviSplitBytes / savedFrameBytes : 1);
    if (!split || total <= perFile) {
        // First is 0-based, so a start of 1 gives First 0.
        parts.push_back({fileName, start - 1, total});
        return parts;
    }
    QString stem = fileName;
    // The extension is removed whatever its case, so "clip.AVI" becomes "clip1.avi", "clip2.avi",
    // ….
    if (stem.endsWith(QStringLiteral(".avi"), Qt::CaseInsensitive)) stem.chop(4);
    const int g = int(perFile);
    // Example: start 1, end 250 and 100 frames per file give the parts (First 0, Count 100), (100,
    // 100) and (200, 50). The loop stops at k = 4, because 300 is not below 250.
    for (int k = 1; int64_t(k - 1) * g < total; ++k) {
        const int first = start + (k - 1) * g;
        const int last = int(std::min<int64_t>(int64_t(start) + int64_t(k) * g - 1, end));
        parts.push_back({stem + QString::number(k) + QStringLiteral(".avi"), first - 1, last - first + 1});
    }
    return parts;
}

} // namespace view
