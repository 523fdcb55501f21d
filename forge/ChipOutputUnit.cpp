/*
 * Turns beat cell bytes into per-channel output levels, lays them out as one byte string per beat,
 * packs those strings into each chip's image layout and writes one image file per channel group.
 * WriteChipImages first runs ChipOutputRefusal, then picks a level kind and builds strings for
 * runs of up to 64 groups through BuildStrings. Each group's slice goes to an image builder, and
 * the result is saved by renaming it into place. The 29C010-style images move bytes through one
 * shared static board object, while the import's inverse reads a lazily built static table.
 */
#include "forge/ChipOutputUnit.h"

#include <algorithm>
#include <cstring>

#include <QFileInfo>

#include "forge/ChannelUnit.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "studio/grid/ChipConstants.h"
#include "studio/grid/ChipUnit.h"

namespace forge {

// ---------------------------------------------------------------- levels

TLevelMaps TLevelMaps::Defaults() {
    TLevelMaps m;
    // Copies the ChipConstants default tables, so later edits to the maps leave the constants
    // alone.
    m.Red = ChipConstants::DefaultRedLevels;
    m.Green = ChipConstants::DefaultGreenLevels;
    m.Blue = ChipConstants::DefaultBlueLevels;
    return m;
}

std::array<uint8_t, 16>& TLevelMaps::Map(int primary) {
    // Any primary other than 0 or 1, negative ones included, selects Blue.
    return primary == 0 ? Red : primary == 1 ? Green : Blue;
}

const std::array<uint8_t, 16>& TLevelMaps::Map(int primary) const {
    return primary == 0 ? Red : primary == 1 ? Green : Blue;
}

void TLevelMaps::Assign(std::array<uint8_t, 16>& map, const std::vector<uint8_t>& table) {
    // Clearing first makes entries past a short table read 0. For example, a 5-entry table leaves
    // entries 5 to 15 at 0, and a table longer than 16 contributes only its first 16.
    map.fill(0);
    std::copy_n(table.begin(), std::min<size_t>(16, table.size()), map.begin());
}

uint8_t ChannelByte(const TFrameData& beat, const TLineData& entry) {
    const int primary = ChannelPrimary(entry);
    // An entry without a primary reads 0 without touching the beat.
    if (primary < 0) return 0;
    return beat.GetChannel(entry.Row, entry.Col, TChannel(primary));
}

uint8_t ChannelLevel(const TFrameData& beat, const TLineData& entry, TLevelKind kind,
                     const TLevelMaps& maps) {
    // Worked example for c = 200: Gradient 12, Normal 0 (only 254 and 255 give 1), SevenBit 100,
    // FiveBit 25, Mapped is entry 12 of the primary's map.
    const uint8_t c = ChannelByte(beat, entry);
    switch (kind) {
    case TLevelKind::Gradient:
        return GradientLevel(c);
    case TLevelKind::Normal:
        return NormalLevel(c);
    case TLevelKind::Mapped: {
        const int primary = ChannelPrimary(entry);
        // The primary is looked up again here because the mapped level needs it to pick the map.
        return primary < 0 ? 0 : MappedLevel(maps, primary, c);
    }
    case TLevelKind::SevenBit:
        return SevenBitLevel(c);
    case TLevelKind::FiveBit:
        return FiveBitLevel(c);
    }
    // Reached only for a value outside the listed enumerators.
    return 0;
}

// ---------------------------------------------------------------- beat strings

int PaddedLength(int channels, int group) {
    // A group below 1 means no padding, and a negative channel count gives 0.
    if (group < 1 || channels <= 0) return std::max(channels, 0);
    // Widened to 64 bits so the rounding cannot overflow. Example: 10 channels in groups of 8 give
    // (10 + 7) / 8 x 8 = 16.
    return int((int64_t(channels) + group - 1) / group * group);
}

TBeatStrings BuildStrings(const TLayer& layer, const std::vector<TLineData>& channels, TLevelKind kind,
                          const TLevelMaps& maps, int group, int first, int count) {
    TBeatStrings r;
    // `first` is clamped to the list, so a start past the end yields strings with no channel
    // present.
    first = std::clamp(first, 0, int(channels.size()));
    if (count < 0) count = int(channels.size()) - first;
    r.First = first;
    r.Count = layer.FrameCount();
    r.Length = PaddedLength(count, group);
    // Zero-filled, so the padding and any channel past the list stay 0 without being written.
    r.Bytes.assign(size_t(r.Count) * size_t(r.Length), 0);
    // Only the channels actually in the list are read. Example: 20 channels, first 16, count 8
    // give present 4, Length 8, bytes 4 to 7 left 0.
    const int present = std::clamp(int(channels.size()) - first, 0, count);
    for (int b = 0; b < r.Count; ++b) {
        const TFrameData& beat = layer.GetFrame(b);
        uint8_t* out = r.Bytes.data() + size_t(b) * size_t(r.Length);
        for (int i = 0; i < present; ++i)
            out[i] = ChannelLevel(beat, channels[size_t(first + i)], kind, maps);
    }
    return r;
}

TBeatStrings BuildBeatStrings(const TLayer& layer, const std::vector<TLineData>& channels, int group) {
    // Gradient and normal levels never read the maps, so empty ones are passed.
    return BuildStrings(layer, channels, layer.ScanType == 1 ? TLevelKind::Gradient : TLevelKind::Normal, {},
                        group);
}

TBeatStrings BuildMappedStrings(const TLayer& layer, const std::vector<TLineData>& channels, int group,
                                const TLevelMaps& maps) {
    if (layer.ScanType == 1) return BuildStrings(layer, channels, TLevelKind::Mapped, maps, group);
    // A normal-scan program gets an empty channel list with the full count. The strings keep the
    // padded length, but present is 0, so every byte is 0.
    return BuildStrings(layer, {}, TLevelKind::Mapped, maps, group, 0, int(channels.size()));
}

TBeatStrings BuildSevenBitStrings(const TLayer& layer, const std::vector<TLineData>& channels, int group) {
    if (layer.ScanType == 1) return BuildStrings(layer, channels, TLevelKind::SevenBit, {}, group);
    // Same zero-string treatment as the mapped case for normal-scan programs.
    return BuildStrings(layer, {}, TLevelKind::SevenBit, {}, group, 0, int(channels.size()));
}

// ---------------------------------------------------------------- images

namespace {

/// Fills the image with the packed bytes of every beat in order, the whole program repeated
/// until the chip's beats are used up, the last repetition cut short.
template <typename TPack>
std::vector<uint8_t> RepeatImage(const TBeatStrings& strings, int groupStart, int group, int imageSize,
                                 int maxBeats, int bytesPerBeat, TPack pack) {
    // Checked before allocating, so a refused program costs no image.
    if (strings.Count > maxBeats) throw ERefused(QStringLiteral("节拍太多"));
    // The whole group of bytes must lie inside each beat string.
    if (groupStart < 0 || groupStart + group > strings.Length)
        throw ERefused(QStringLiteral("通道组超出节拍数据"));
    std::vector<uint8_t> image(size_t(imageSize), 0);
    // With no beats there is no block to repeat, and the image stays all zero.
    if (strings.Count == 0) return image;
    // One pass of the program. For example, 3 beats of 4 bytes make a 12-byte block.
    const size_t block = size_t(strings.Count) * size_t(bytesPerBeat);
    for (int b = 0; b < strings.Count; ++b)
        pack(strings.Beat(b) + groupStart, image.data() + size_t(b) * size_t(bytesPerBeat));
    // In every call here this equals imageSize: 16384 x 4, 8192 x 1, 32768 x 4 and 16384 x 8.
    const size_t used = size_t(maxBeats) * size_t(bytesPerBeat);
    // Copies come from the start and land at or past one block, so source and destination never
    // overlap. With 12-byte blocks in 65536 bytes, the last copy at 65532 takes only 4 bytes.
    for (size_t at = block; at < used; at += block)
        std::memcpy(image.data() + at, image.data(), std::min(block, used - at));
    return image;
}

} // namespace

void PackBeatBytes(const uint8_t* levels, uint8_t* out) {
    // Each level is cut to its low 4 bits, the even channel in the high nibble. Levels 3 and 12
    // give 0x3C.
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(((levels[2 * i] & 15) << 4) | (levels[2 * i + 1] & 15));
}

std::vector<uint8_t> FillChipImage(const TBeatStrings& strings, int groupStart, bool gradient) {
    if (gradient)
        return RepeatImage(strings, groupStart, 8, Gradient27CImageSize, Gradient27CBeats, 4, PackBeatBytes);
    return RepeatImage(strings, groupStart, 8, Normal27CImageSize, Normal27CBeats, 1,
                       [](const uint8_t* levels, uint8_t* out) {
                           uint8_t byte = 0;
                           // Only the low bit of each level counts, the first channel in bit 7;
                           // normal levels are 0 or 1.
                           for (int i = 0; i < 8; ++i)
                               if (levels[i] & 1) byte = uint8_t(byte | (0x80 >> i));
                           *out = byte;
                       });
}

std::vector<uint8_t> Build29C010Image(const TBeatStrings& strings, int groupStart) {
    std::vector<uint8_t> image =
        RepeatImage(strings, groupStart, 8, Image29C010Size, Gradient29C010Beats, 4, PackBeatBytes);
    // Permuted after the repetition, so every whole block of the filled image is moved.
    PermuteAddresses(image);
    return image;
}

std::vector<uint8_t> Build128LevelImage(const TBeatStrings& strings, int groupStart) {
    std::vector<uint8_t> image =
        RepeatImage(strings, groupStart, 8, Image29C010Size, Level128Beats, 8,
                    [](const uint8_t* levels, uint8_t* out) { std::memcpy(out, levels, 8); });
    PermuteAddresses(image);
    return image;
}

std::vector<uint8_t> Build128Image(const TBeatStrings& strings, int groupStart) {
    // Same layout as the 128-level image; only the level kind chosen in WriteChipImages differs
    // (seven-bit rather than mapped).
    return Build128LevelImage(strings, groupStart);
}

std::vector<uint8_t> BuildR5M1Image(const TBeatStrings& strings, int groupStart, int fileNumber) {
    // No repetition here, so the cap is what fits after the header: 256 + 2645 x 3 = 8191 of 8192
    // bytes.
    if (strings.Count > R5M1Beats) throw ERefused(QStringLiteral("节拍太多"));
    if (groupStart < 0 || groupStart + 3 > strings.Length)
        throw ERefused(QStringLiteral("通道组超出节拍数据"));
    std::vector<uint8_t> image(R5M1ImageSize, 0);
    // Signature 0x55 0xAA, then the file number big-endian, cut to 16 bits; written at offsets 0
    // and 252.
    const auto header = [&](int at) {
        image[size_t(at)] = 0x55;
        image[size_t(at) + 1] = 0xAA;
        image[size_t(at) + 2] = uint8_t(fileNumber >> 8);
        image[size_t(at) + 3] = uint8_t(fileNumber);
    };
    header(0);
    // Bytes 4 and 5 are 1 and 0, then the beat count big-endian in bytes 6 and 7.
    image[4] = 1;
    image[5] = 0;
    image[6] = uint8_t(strings.Count >> 8);
    image[7] = uint8_t(strings.Count);
    header(252);
    for (int b = 0; b < strings.Count; ++b)
        std::memcpy(image.data() + R5M1HeaderSize + size_t(b) * 3, strings.Beat(b) + groupStart, 3);
    return image;
}

// ---------------------------------------------------------------- address lines

// The board's address order is VexoStudio's 29C010 chip's; the chip import reads it back.

namespace {

/// A 29C010 chip of the board's address order, for its permutation table.
const T29010JBVexo& Board() {
    // A function-local static, built on first use and shared by MapAddress(int) and
    // PermuteAddresses.
    static const T29010JBVexo board;
    return board;
}

/// The import's reading of the address order: bit (entry i) of a stored offset gives bit 11 - i.
const std::array<uint16_t, 4096>& UnmapTable() {
    // Built once by the immediately invoked lambda on first use.
    static const auto table = [] {
        std::array<uint16_t, 4096> t{};
        for (int j = 0; j < 4096; ++j) {
            int u = 0;
            for (int i = 0; i < 12; ++i)
                if (j & (1 << ChipConstants::AddressLineOrder[size_t(i)])) u |= 1 << (11 - i);
            t[size_t(j)] = uint16_t(u);
        }
        return t;
    }();
    return table;
}

} // namespace

QString AddressBits(int j) {
    return QString::fromStdString(TCustom29010Vexo::AddressBits(j));
}

int MapAddress(const QString& bits) {
    return TCustom29010Vexo::MapAddress(bits.toStdString(), ChipConstants::AddressLineOrder);
}

int MapAddress(int j) {
    // Masking to 12 bits maps any int, negative ones too, into 0 to 4095.
    return Board().AddressOrder[size_t(j & 4095)];
}

int UnmapAddress(int j) {
    // Masked the same way as MapAddress.
    return UnmapTable()[size_t(j & 4095)];
}

void PermuteAddresses(std::vector<uint8_t>& image) {
    Board().PermuteImage(image);
}

QString FileNumber(int g) {
    return TChipHelper::FileNumber(g);
}

// ---------------------------------------------------------------- writing

QString TChipNames::ImageName(int g) const {
    // Example: Folder "out/show", Base "show", g 3, Ext ".obj" give "out/show/show_003.obj".
    return QStringLiteral("%1/%2_%3%4").arg(Folder, Base, FileNumber(g), Ext);
}

TChipNames ChipNames(const QString& chosen, bool binary) {
    TChipNames n;
    // The extension test ignores case, so ".BIN" is cut off too.
    const bool bin = chosen.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive);
    const bool obj = chosen.endsWith(QStringLiteral(".obj"), Qt::CaseInsensitive);
    // Only a known extension is cut off: any other name is the folder itself.
    n.Folder = (bin || obj) ? chosen.left(chosen.size() - 4) : chosen;
    // A folder ending in a separator has an empty file name; WriteChipImages refuses that before
    // creating anything.
    n.Base = QFileInfo(n.Folder).fileName();
    n.Ext = binary ? QStringLiteral(".bin") : QStringLiteral(".obj");
    return n;
}

int GroupSize(TChipKind kind) {
    return kind == TChipKind::R5M1 ? 3 : 8;
}

bool GradientOnly(TChipKind kind) {
    // Every kind except Chip27C needs a gradient program.
    return kind != TChipKind::Chip27C;
}

QString ChipLimitMessage(TChipKind kind, const TLayer& layer) {
    // Normal-scan limits are checked only for Chip27C; the other kinds refuse normal scan through
    // GradientOnly.
    const int n = layer.FrameCount();
    const bool gradient = layer.ScanType == 1;
    switch (kind) {
    case TChipKind::Chip27C:
        if (gradient && n > Gradient27CBeats) return QStringLiteral("渐变程序节拍必须小于16384拍");
        if (!gradient && n > Normal27CBeats) return QStringLiteral("普通程序节拍必须小于8192拍");
        break;
    case TChipKind::Chip29C010:
        if (gradient && n > Gradient29C010Beats) return QStringLiteral("渐变程序节拍必须小于32768拍");
        break;
    case TChipKind::Level128:
        if (gradient && n > Level128Beats) return QStringLiteral("渐变程序节拍必须小于16384拍");
        break;
    case TChipKind::R5M1:
        if (gradient && n > R5M1Beats) return QStringLiteral("LED渐变程序节拍必须小于%1拍").arg(R5M1Beats);
        break;
    case TChipKind::Image128:
        if (gradient && n > Level128Beats)
            return QStringLiteral("LED渐变程序节拍必须小于%1拍").arg(Level128Beats);
        break;
    }
    return {};
}

QString TooManyChannelsMessage() {
    return TChipHelper::TooManyChannelsMessage();
}

QString NoChannelsMessage() {
    return TChipHelper::NoChannelsMessage();
}

namespace {

/// Images are derived from the program and made again on demand, so each is renamed into place
/// without waiting for the disk (an export writes hundreds of them).
void SaveImage(const QString& name, const std::vector<uint8_t>& image) {
    TSafeFileStream file(name, TSafeFileStream::TSync::Deferred);
    file.WriteBuffer(image.data(), int64_t(image.size()));
    // Nothing is renamed into place unless the whole buffer was written first.
    file.Commit();
}

} // namespace

QString ChipOutputRefusal(TChipKind kind, const TLayer& layer, const std::vector<TLineData>& channels) {
    // Normal-scan programs have no 16- or 128-step levels: these chips would get images that no
    // level fills (or, for R5M1, more beats than the image holds), so they are refused.
    if (GradientOnly(kind) && layer.ScanType != 1) return QStringLiteral("该输出只适用于渐变程序");
    // The scan check comes first. The beat limit is next, and an empty layer then returns empty
    // before the channel checks.
    const QString limit = ChipLimitMessage(kind, layer);
    if (!limit.isEmpty() || layer.FrameCount() == 0) return limit;
    if (channels.empty()) return NoChannelsMessage();
    if (int64_t(channels.size()) > MaxOutputChannels) return TooManyChannelsMessage();
    return {};
}

TChipRun WriteChipImages(TChipKind kind, const TLayer& layer, const std::vector<TLineData>& channels,
                         const TChipNames& names, const TLevelMaps& maps) {
    TChipRun run;
    run.Message = ChipOutputRefusal(kind, layer, channels);
    // An empty layer ends here with no message and no file.
    if (!run.Message.isEmpty() || layer.FrameCount() == 0) return run;
    // Raised before the folder is created, so a bad name leaves the disk untouched.
    if (names.Base.isEmpty())
        throw EFOpenError(QStringLiteral("无法创建文件“%1”：文件名无效").arg(names.Folder));
    TChipHelper::MakeImageFolder(names.Folder);

    const int group = GroupSize(kind);
    // 27C follows the scan type, 29C010 takes gradient and 128-level takes mapped levels; R5M1 and
    // "_128" take seven-bit levels.
    const TLevelKind level = kind == TChipKind::Chip27C
                                 ? (layer.ScanType == 1 ? TLevelKind::Gradient : TLevelKind::Normal)
                             : kind == TChipKind::Chip29C010 ? TLevelKind::Gradient
                             : kind == TChipKind::Level128   ? TLevelKind::Mapped
                                                             : TLevelKind::SevenBit;
    // Groups round up. For example, 20 channels in groups of 8 make 3 files, the third holding
    // channels 17 to 20 and four zero bytes.
    const int groups = PaddedLength(int(channels.size()), group) / group;
    // The strings of a run of files are built together, so memory stays bounded for long
    // programs with many channels.
    constexpr int FilesPerRun = 64;
    // For example, 130 groups are built in runs of 64, 64 and 2, each run needing one string set.
    for (int firstGroup = 0; firstGroup < groups; firstGroup += FilesPerRun) {
        const int runGroups = std::min(FilesPerRun, groups - firstGroup);
        const TBeatStrings strings =
            BuildStrings(layer, channels, level, maps, group, firstGroup * group, runGroups * group);
        for (int i = 0; i < runGroups; ++i) {
            // `g` numbers files from 1 across all runs, while `at` is the group's offset inside
            // this run's strings.
            const int g = firstGroup + i + 1;
            const int at = i * group;
            std::vector<uint8_t> image;
            switch (kind) {
            case TChipKind::Chip27C:
                image = FillChipImage(strings, at, layer.ScanType == 1);
                break;
            case TChipKind::Chip29C010:
                image = Build29C010Image(strings, at);
                break;
            case TChipKind::Level128:
                image = Build128LevelImage(strings, at);
                break;
            case TChipKind::Image128:
                image = Build128Image(strings, at);
                break;
            case TChipKind::R5M1:
                // With a group of 3 this number equals `g`.
                image = BuildR5M1Image(strings, at, (firstGroup + i) * group / 3 + 1);
                break;
            }
            const QString name = names.ImageName(g);
            // Each file is saved as soon as it is built, so a later failure leaves the earlier
            // files in place.
            SaveImage(name, image);
            run.Written << name;
            ++run.Files;
        }
    }
    return run;
}

} // namespace forge
