/*
 * Writes a layer's beats as PX output files in two layouts: a numbered file of per-card records
 * and a self-run file of packed 16-bit pixels. Each writer first refuses with ERefused when its
 * limit message is non-empty. It then writes a header record, one block per beat of levels sampled
 * by ChannelLevel, and a closing record. The Save functions wrap a writer in an 8192-byte buffered
 * writer on a TSafeFileStream, finish the buffer before committing, and write nothing for a layer
 * without beats.
 */
#include "forge/PXOutputUnit.h"

#include <algorithm>
#include <cstring>

#include "forge/ChipOutputUnit.h"
#include "platform/Errors.h"
#include "studio/grid/BufferedStream.h"

namespace forge {

int PXCardAddress(int card, TPXMode mode) {
    // Cards are numbered from 1. Skip maps cards 1, 2, 3, 4 to 0, 1, 4, 5. Cycle repeats 0..3, so
    // card 5 goes to 0. The final return covers a value outside the enum.
    const int c = card - 1;
    switch (mode) {
    case TPXMode::Continuous:
        return c;
    case TPXMode::Skip:
        return (c / 2) * 4 + c % 2;
    case TPXMode::Cycle:
        return c % 4;
    }
    return c;
}

int PXCardCount(int channels) {
    return PaddedLength(channels, PXCardChannels) / PXCardChannels;
}

int PXPixelCount(int channels) {
    // A negative count reads as 0. Channels beyond a multiple of 3 are dropped: 10 channels give 3
    // pixels.
    return std::max(channels, 0) / 3;
}

int PXSectorCount(int pixels) {
    // Each record holds two bytes per pixel plus 8 bytes of fields, rounded up to whole records.
    return (pixels * 2 + 8 + PXRecordSize - 1) / PXRecordSize;
}

QString PXNumberedLimitMessage(const TLayer& layer, int channels) {
    // "Less than PXMaxBeats + 1" means at most PXMaxBeats beats. The beat check runs first, so
    // only the first failing limit is reported.
    if (layer.FrameCount() > PXMaxBeats) return QStringLiteral("程序节拍必须小于%1拍").arg(PXMaxBeats + 1);
    if (PXCardCount(channels) > PXMaxCards)
        return QStringLiteral("输出线路数不能超过%1路").arg(PXMaxCards * PXCardChannels);
    return {};
}

QString PXSelfRunLimitMessage(const TLayer& layer, int channels) {
    if (layer.FrameCount() > PXMaxBeats) return QStringLiteral("程序节拍必须小于%1拍").arg(PXMaxBeats + 1);
    if (PXPixelCount(channels) > PXMaxPixels)
        return QStringLiteral("输出线路数不能超过%1路").arg(PXMaxPixels * 3);
    return {};
}

namespace {

void PutLE16(uint8_t* at, int v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

TLevelKind ScanLevel(const TLayer& layer, bool fiveBit) {
    // Only scan type 1 changes the level kind. The self-run file passes fiveBit for FiveBit and
    // the numbered file gets Gradient.
    if (layer.ScanType != 1) return TLevelKind::Normal;
    return fiveBit ? TLevelKind::FiveBit : TLevelKind::Gradient;
}

} // namespace

std::vector<uint8_t> PXHeader(int cards) {
    std::vector<uint8_t> h(PXRecordSize, 0);
    h[0] = 0xAA;
    h[1] = 0x55;
    h[4] = 0xE8;
    h[5] = 0x03;
    h[6] = 0x04;
    // Writes one two-byte entry per card from byte 128, capped at PXMaxCards.
    for (int k = 0; k < std::min(cards, PXMaxCards); ++k) {
        h[size_t(128 + 2 * k)] = 0x80;
        h[size_t(129 + 2 * k)] = 0x01;
    }
    return h;
}

void WritePXNumberedFile(const TLayer& layer, const std::vector<TLineData>& channels, TPXMode mode,
                         TStream& stream) {
    // The refusal comes before any byte reaches the stream.
    if (!PXNumberedLimitMessage(layer, int(channels.size())).isEmpty())
        throw ERefused(PXNumberedLimitMessage(layer, int(channels.size())));
    const int beats = layer.FrameCount();
    // Zero beats writes nothing, not even the header.
    if (beats == 0) return;
    const int cards = PXCardCount(int(channels.size()));
    const TLevelKind kind = ScanLevel(layer, false);
    const std::vector<uint8_t> header = PXHeader(cards);
    stream.WriteBuffer(header.data(), PXRecordSize);

    // Levels are sized to whole cards and zeroed for each beat, so the padding channels of the
    // last card send 0.
    std::vector<uint8_t> levels(size_t(cards) * PXCardChannels);
    std::vector<uint8_t> record(PXRecordSize);
    for (int b = 0; b < beats; ++b) {
        const TFrameData& beat = layer.GetFrame(b);
        std::fill(levels.begin(), levels.end(), 0);
        for (size_t i = 0; i < channels.size(); ++i)
            levels[i] = ChannelLevel(beat, channels[i], kind, {});
        for (int c = 1; c <= cards; ++c) {
            std::fill(record.begin(), record.end(), 0);
            size_t at = 0;
            // Only the first card's record of each beat carries a 4-byte prefix (marker and
            // 1-based beat number, little-endian), which shifts its card data by 4.
            if (c == 1) {
                record[0] = 0x5A;
                PutLE16(&record[1], b + 1);
                record[3] = 0;
                at = 4;
            }
            record[at] = 0x80;
            record[at + 1] = uint8_t(PXCardAddress(c, mode));
            record[at + 2] = 0xCA;
            const uint8_t* card = levels.data() + size_t(c - 1) * PXCardChannels;
            for (int i = 0; i < PXCardChannels / 2; ++i)
                record[at + 3 + size_t(i)] = uint8_t(((card[2 * i] & 15) << 4) | (card[2 * i + 1] & 15));
            stream.WriteBuffer(record.data(), PXRecordSize);
        }
        // End of the beat: the last card's record marked.
        record[0] = 0x00;
        // Only bytes 0 and 1 change; the rest still holds the last card's data.
        record[1] = 0xC0;
        stream.WriteBuffer(record.data(), PXRecordSize);
    }
    // The closing record reuses the last end-of-beat record with byte 1 changed, and is written
    // once after all beats.
    record[1] = 0x55;
    stream.WriteBuffer(record.data(), PXRecordSize);
}

std::vector<uint8_t> PXSelfRunHeader(int pixels) {
    std::vector<uint8_t> h(PXRecordSize, 0);
    h[0] = 0xAA;
    h[1] = 0x01;
    h[4] = 0xE8;
    h[5] = 0x03;
    h[6] = 0x01;
    h[8] = 0x01;
    h[10] = 0xF2;
    PutLE16(&h[128], pixels * 2);
    return h;
}

void WritePXSelfRunFile(const TLayer& layer, const std::vector<TLineData>& channels, TStream& stream) {
    if (!PXSelfRunLimitMessage(layer, int(channels.size())).isEmpty())
        throw ERefused(PXSelfRunLimitMessage(layer, int(channels.size())));
    const int beats = layer.FrameCount();
    if (beats == 0) return;
    const int pixels = PXPixelCount(int(channels.size()));
    const int sectors = PXSectorCount(pixels);
    const TLevelKind kind = ScanLevel(layer, true);
    const std::vector<uint8_t> header = PXSelfRunHeader(pixels);
    stream.WriteBuffer(header.data(), PXRecordSize);

    // The buffer is whole sectors. The fixed fields are set once and only the beat number and
    // pixel words change per beat, so the tail past the pixels stays zero.
    std::vector<uint8_t> record(size_t(sectors) * PXRecordSize, 0);
    record[0] = 0x5A;
    record[1] = uint8_t(sectors);
    record[4] = 0x00;
    record[5] = 0xCA;
    PutLE16(&record[6], pixels);
    for (int b = 0; b < beats; ++b) {
        const TFrameData& beat = layer.GetFrame(b);
        PutLE16(&record[2], b + 1);
        for (int p = 0; p < pixels; ++p) {
            const int r = ChannelLevel(beat, channels[size_t(3 * p)], kind, {});
            const int g = ChannelLevel(beat, channels[size_t(3 * p + 1)], kind, {});
            const int bl = ChannelLevel(beat, channels[size_t(3 * p + 2)], kind, {});
            // Top bit set, red in bits 10–14, green 5–9, blue 0–4. r 31, g 0, b 1 gives 0xFC01,
            // stored high byte first, unlike the little-endian fields.
            const int word = 0x8000 | (r << 10) | (g << 5) | bl;
            record[8 + 2 * size_t(p)] = uint8_t(word >> 8);
            record[9 + 2 * size_t(p)] = uint8_t(word);
        }
        stream.WriteBuffer(record.data(), int64_t(record.size()));
    }
    // The closing record is as long as a beat record and keeps the last beat's pixel words.
    record[0] = 0x00;
    record[1] = 0x55;
    stream.WriteBuffer(record.data(), int64_t(record.size()));
}

void SavePXNumberedFile(const QString& name, const TLayer& layer, const std::vector<TLineData>& channels,
                        TPXMode mode) {
    // Returning before the stream is constructed means no file is opened for an empty layer.
    if (layer.FrameCount() == 0) return;
    TSafeFileStream file(name);
    {
        TBufferedWriter writer(file, 8192);
        WritePXNumberedFile(layer, channels, mode, writer);
        // Finish runs inside the scope so buffered bytes reach the file before Commit. An
        // exception from the writer skips Commit.
        writer.Finish();
    }
    file.Commit();
}

void SavePXSelfRunFile(const QString& name, const TLayer& layer, const std::vector<TLineData>& channels) {
    if (layer.FrameCount() == 0) return;
    TSafeFileStream file(name);
    {
        TBufferedWriter writer(file, 8192);
        WritePXSelfRunFile(layer, channels, writer);
        writer.Finish();
    }
    file.Commit();
}

} // namespace forge
