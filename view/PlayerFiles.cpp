/*
 * Loads the player's documents from three kinds of source: movie files, grid programs and movies
 * appended to an executable. A movie goes from its signature to a body that is optionally
 * zlib-compressed, then to frames and layers of shapes. A grid program goes from a big-endian
 * header to beats that share a few memory blocks. An embedded movie is found through a trailer at
 * the end of the executable and then read as a movie. Each count read from a file is checked
 * against the bytes left before anything is reserved for it.
 */
#include "view/PlayerFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include "platform/ByteOrder.h"
#include "studio/grid/BufferedStream.h"
#include "view/SuiteMovie.h"

namespace view {

namespace {

/// Whether count items of a × b × c bytes fit in the bytes left (no overflow for any inputs).
bool Fits(int64_t count, int64_t a, int64_t b, int64_t c, int64_t left) {
    using u128 = unsigned __int128;
    // A negative factor is refused and a negative remainder counts as zero. For example, 10 frames
    // of 4 × 5 cells at 2 bytes each need 400 bytes left.
    if (count < 0 || a < 0 || b < 0 || c < 0) return false;
    return u128(count) * u128(a) * u128(b) * u128(c) <= u128(std::max<int64_t>(left, 0));
}

} // namespace

TPlayerDocument::TPlayerDocument() = default;
TPlayerDocument::~TPlayerDocument() = default;

int TPlayerDocument::FrameCount() const {
    // A suite document counts its beats through Suite, and any other document counts the frames it
    // loaded.
    return Suite ? Suite->BeatCount : int(Frames.size());
}

// Gives 0 or 1 from the sixth byte after the fixed five-byte prefix, and -1 on a short read, a
// wrong prefix or any other version byte.
int ReadMovieSignature(TStream& stream) {
    uint8_t s[6];
    if (stream.Read(s, 6) != 6) return -1;
    static const uint8_t base[5] = {0x51, 0x00, 0x56, 0x00, 0x58};
    if (std::memcmp(s, base, 5) != 0) return -1;
    if (s[5] == 0) return 0;
    if (s[5] == 1) return 1;
    return -1;
}

std::unique_ptr<TMemoryStream> InflateMovieBody(std::unique_ptr<TMemoryStream> stream) {
    stream->SetPosition(0);
    // The first four bytes give the unpacked size and the rest is the zlib stream, so the size is
    // refused before inflating when it passes the cap or the ratio to the packed bytes.
    const int64_t plainSize = stream->ReadUInt32LE();
    const int64_t packed = stream->Remaining();
    if (plainSize > TPlayerLimits::MaxPlainBody || plainSize > packed * TPlayerLimits::MaxInflateRatio)
        throw EFormatError("文件已损坏：动画数据大小超出范围");
    // The output grows with what the compressed bytes really produce, so a size field alone
    // cannot make the player allocate.
    std::vector<uint8_t> out;
    out.reserve(size_t(std::min<int64_t>(plainSize, 1 << 20)));
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EFormatError("动画数据无法解压");
    z.next_in = stream->Memory() + stream->Position();
    z.avail_in = uInt(packed);
    bool ended = false;
    // Each pass grows the output by at most 1 MiB and trims it back to what inflate wrote.
    while (!ended && int64_t(out.size()) < plainSize) {
        const size_t done = out.size();
        const size_t chunk = size_t(std::min<int64_t>(plainSize - int64_t(done), 1 << 20));
        out.resize(done + chunk);
        z.next_out = out.data() + done;
        z.avail_out = uInt(chunk);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = chunk - z.avail_out;
        out.resize(done + produced);
        ended = rc == Z_STREAM_END;
        // Any result but Z_OK, including Z_BUF_ERROR when no progress can be made, leaves the
        // loop; ended records only a real stream end.
        if (rc != Z_OK) break; // the end of the stream, damaged data or no progress possible
        if (produced == 0 && z.avail_in == 0) break;
    }
    // Output that is already full without a stream end gets one more inflate into a single spare
    // byte. That inflate must reach the end without writing, so a body longer than its size field
    // is refused.
    if (!ended && int64_t(out.size()) == plainSize) {
        // The body must end exactly here: the stream's end and checksum confirm it is whole.
        uint8_t extra;
        z.next_out = &extra;
        z.avail_out = 1;
        ended = inflate(&z, Z_NO_FLUSH) == Z_STREAM_END && z.avail_out == 1;
    }
    inflateEnd(&z);
    if (!ended || int64_t(out.size()) != plainSize) throw EFormatError("文件已损坏或被截断");
    return std::make_unique<TMemoryStream>(std::move(out));
}

std::unique_ptr<TPlayerDocument> ReadMovieBody(TStream& body, TCanvas* canvas) {
    auto doc = std::make_unique<TPlayerDocument>();
    doc->MovieMode = true;
    // The header holds the frame count, the grid, the picture size and the bounds; the next 25
    // bytes are skipped.
    const int32_t n = body.ReadInt32LE();
    doc->Rows = body.ReadInt32LE();
    doc->Cols = body.ReadInt32LE();
    doc->Width = body.ReadInt32LE();
    doc->Height = body.ReadInt32LE();
    doc->Left = body.ReadInt32LE();
    doc->Top = body.ReadInt32LE();
    doc->Right = body.ReadInt32LE();
    doc->Bottom = body.ReadInt32LE();
    uint8_t skip[25];
    body.ReadBuffer(skip, 25);

    // The bounds are subtracted in 64 bits so that extreme 32-bit values cannot overflow.
    const int64_t w = int64_t(doc->Right) - doc->Left, h = int64_t(doc->Bottom) - doc->Top;
    if (w < 0 || h < 0 || w > TPlayerLimits::MaxBitmapSide || h > TPlayerLimits::MaxBitmapSide ||
        w * h > TPlayerLimits::MaxBitmapArea)
        throw EFormatError("文件已损坏：画面范围超出限制");
    if (n < 0) throw EFormatError("文件已损坏：帧数为负数");
    if (n > 0) {
        if (doc->Rows < 1 || doc->Cols < 1)
            throw EFormatError(QStringLiteral("行数:%1或列数:%2小于1").arg(doc->Rows).arg(doc->Cols));
        // Each frame takes at least rows × cols × 2 bytes, so the count is checked before the
        // reserve below.
        if (!Fits(n, doc->Rows, doc->Cols, 2, body.Remaining()))
            throw EFormatError("文件已损坏或被截断：帧数多于文件所含");
    }
    doc->Frames.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        auto f = std::make_unique<TFrameData>(doc->Rows, doc->Cols);
        f->ReadFromMemory(body);
        doc->Frames.push_back(std::move(f));
    }

    const int32_t layers = body.ReadInt32LE();
    // Each layer takes at least its own 4-byte shape count.
    if (layers < 0 || int64_t(layers) * 4 > body.Remaining()) throw EFormatError("文件已损坏：图层数超出范围");
    TMetaGraphicFactory factory;
    TReadContext context;
    for (int32_t l = 0; l < layers; ++l) {
        const int32_t shapes = body.ReadInt32LE();
        if (shapes < 0 || int64_t(shapes) * TShapeHeader::Size > body.Remaining())
            throw EFormatError("文件已损坏：图形数超出范围");
        for (int32_t s = 0; s < shapes; ++s) {
            const TShapeHeader header = TShapeHeader::Read(body);
            // Shapes from every layer go into the one doc->Shapes list, with one factory and one
            // context shared across them.
            factory.CreateShapeFromStream(header, body, doc->Shapes, canvas, context);
        }
    }
    return doc;
}

std::unique_ptr<TPlayerDocument> ReadMovie(TStream& source, int64_t length, TCanvas* canvas) {
    const int version = ReadMovieSignature(source);
    if (version < 0) throw EMovieSignatureError();
    // The length includes the 6-byte signature, and the body must lie wholly inside the source.
    const int64_t bodyLength = length - 6;
    if (bodyLength < 0 || bodyLength > source.Remaining())
        throw EFormatError("文件已损坏或被截断");
    std::vector<uint8_t> bytes(static_cast<size_t>(bodyLength));
    source.ReadBuffer(bytes.data(), bodyLength);
    auto body = std::make_unique<TMemoryStream>(std::move(bytes));
    // Only a version 1 body is compressed; either way the resulting stream is read from its start.
    if (version == 1) body = InflateMovieBody(std::move(body));
    body->SetPosition(0);
    return ReadMovieBody(*body, canvas);
}

std::unique_ptr<TPlayerDocument> LoadMovieFile(const QString& name, TCanvas* canvas) {
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    // The suite reader is tried first on the same stream, and when it gives nothing the stream is
    // read as a movie.
    if (auto doc = ReadSuiteMovie(file)) return doc;
    return ReadMovie(file, file.GetSize(), canvas);
}

void FitCells(TPlayerDocument& doc, QSize screen) {
    // The grid may take 80 % of the screen in each direction, with one pixel between cells.
    const int64_t limitW = int64_t(std::nearbyint(screen.width() * 0.8));
    const int64_t limitH = int64_t(std::nearbyint(screen.height() * 0.8));
    const int64_t w = int64_t(doc.Cols) * (int64_t(doc.CellWidth) + 1) - 1;
    const int64_t h = int64_t(doc.Rows) * (int64_t(doc.CellHeight) + 1) - 1;
    if (w > limitW || h > limitH) {
        // The smaller ratio scales both cell sides, which keeps their proportion. For example, 100
        // columns of width 9 take 999 pixels; on a 1000-pixel screen the ratio is 800 / 999, so
        // the width becomes 7.
        const double ratio = std::min(double(limitW) / double(w), double(limitH) / double(h));
        doc.CellWidth = int32_t(std::nearbyint(doc.CellWidth * ratio));
        doc.CellHeight = int32_t(std::nearbyint(doc.CellHeight * ratio));
    }
    // A very wide or tall grid still shows every cell.
    doc.CellWidth = std::max(doc.CellWidth, 1);
    doc.CellHeight = std::max(doc.CellHeight, 1);
}

std::unique_ptr<TPlayerDocument> ReadGridProgram(TStream& file, int64_t fileSize, QSize screen,
                                                 const std::function<void(int)>& progress) {
    TBufferedReader reader(file, 4196);
    uint8_t head[14];
    reader.ReadBuffer(head, 14);
    auto doc = std::make_unique<TPlayerDocument>();
    // The 14-byte header is big-endian: beat count, rows, columns, cell height, cell width, then
    // four bytes that are not read.
    const uint32_t n = ByteOrder::LoadBE32(head);
    doc->Rows = ByteOrder::LoadBE16(head + 4);
    doc->Cols = ByteOrder::LoadBE16(head + 6);
    doc->CellHeight = ByteOrder::LoadBE16(head + 8);
    doc->CellWidth = ByteOrder::LoadBE16(head + 10);
    // A grid of no cells is no program, with beats or without (a beat of it takes no bytes, so
    // its count cannot be checked against the file): it is refused before anything is reserved
    // for its beats, as a beat of it would be.
    if (doc->Rows < 1 || doc->Cols < 1)
        throw EFormatError(QStringLiteral("行数:%1或列数:%2小于1").arg(doc->Rows).arg(doc->Cols));
    // A file that ends before its header's count plays the whole beats it holds; one that holds
    // not a single beat of the header's grid is refused. Nothing is allocated for missing beats.
    const int64_t beatBytes = int64_t(doc->Rows) * doc->Cols * 3;
    // Each cell takes 3 bytes of a beat. For example, a 2 × 3 grid uses 18 bytes per beat, so a
    // 64-byte file holds 2 beats; a header count of 5 then takes 2 beats and sets HeaderBeats to
    // 5.
    const int64_t held = beatBytes > 0 ? std::max<int64_t>(fileSize - 14, 0) / beatBytes : 0;
    const int64_t take = std::min<int64_t>(n, held);
    if (n > 0 && take == 0) throw EFormatError(QStringLiteral("文件所说的节拍数超过它所含的数据"));
    FitCells(*doc, screen);
    const int64_t w = int64_t(doc->Cols) * (doc->CellWidth + 1) - 1;
    const int64_t h = int64_t(doc->Rows) * (doc->CellHeight + 1) - 1;
    // The size is checked after fitting, so it is the drawn grid that must fit the limits.
    if (w > 2 * TPlayerLimits::MaxBitmapSide || h > 2 * TPlayerLimits::MaxBitmapSide ||
        (w > 0 && h > 0 && w * h > TPlayerLimits::MaxBitmapArea))
        throw EFormatError(QStringLiteral("网格太大，无法显示"));
    doc->Frames.reserve(size_t(take));
    // The beats lie side by side in a few large blocks that the read fills in place.
    const int rows = doc->Rows, cols = doc->Cols;
    ReadIntoBlocks(reader, take, beatBytes,
                   [&](const std::shared_ptr<TMemoryBlock>& block, int64_t offset, int64_t first, int64_t items) {
                       for (int64_t k = 0; k < items; ++k)
                           doc->Frames.push_back(std::make_unique<TFrameData>(
                               rows, cols, TCellBuffer(block, size_t(offset + k * beatBytes), size_t(beatBytes))));
                       // The progress is the percentage of the beats to take that have been read
                       // so far.
                       if (progress) progress(int((first + items) * 100 / take));
                   });
    if (int64_t(doc->Frames.size()) < int64_t(n)) doc->HeaderBeats = n;
    return doc;
}

std::unique_ptr<TPlayerDocument> LoadGridProgram(const QString& name, QSize screen,
                                                 const std::function<void(int)>& progress) {
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    return ReadGridProgram(file, file.GetSize(), screen, progress);
}

bool ReadTrailer(TStream& exe, TMovieTrailer& trailer) {
    const int64_t size = exe.GetSize();
    if (size < TMovieTrailer::Size) return false;
    exe.SetPosition(size - TMovieTrailer::Size);
    if (exe.ReadUInt32LE() != TMovieTrailer::Magic) return false;
    trailer.Offset = exe.ReadInt32LE();
    trailer.Length = exe.ReadInt32LE();
    // The trailer ends the file with a magic value, an offset and a length. The movie must lie
    // before the trailer and be long enough to hold its signature.
    if (trailer.Offset < 0 || trailer.Length < 6 ||
        trailer.Offset + trailer.Length > size - TMovieTrailer::Size)
        throw EFormatError("文件已损坏：附加动画的位置超出文件");
    return true;
}

std::unique_ptr<TPlayerDocument> LoadEmbeddedMovie(const QString& exeName, TCanvas* canvas) {
    {
        TFileStream exe(exeName, fmOpenRead | fmShareDenyWrite);
        TMovieTrailer trailer;
        if (ReadTrailer(exe, trailer)) {
            exe.SetPosition(trailer.Offset);
            return ReadMovie(exe, trailer.Length, canvas);
        }
    }
    // No trailer of the player's own: a self-playing export of VexoStudio has its own layout.
    return LoadSelfPlayingMovie(exeName);
}

} // namespace view
