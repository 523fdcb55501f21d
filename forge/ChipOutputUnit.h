#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "forge/FrameDataUnit.h"
#include "studio/grid/FrameDataUnit.h"

/// VexoForge's chip outputs: the levels of the output channels, the beat strings, the image
/// layouts of the 27C64, 27C512, 29C010, 128-level 29C010, R5M1 and "_128" chips with the
/// address-line order of the 29C010 boards, and the writing of one image file per channel group.
namespace forge {

/// The three 16-entry level maps (red, green, blue) of 128-level output: entry i is the output
/// level (0 to 127) of a channel whose 8-bit byte lies in step i (byte >> 4).
struct TLevelMaps {
    std::array<uint8_t, 16> Red{};
    std::array<uint8_t, 16> Green{};
    std::array<uint8_t, 16> Blue{};

    /// The default tables of the level-table dialog's "默认值".
    static TLevelMaps Defaults();
    /// The map of a primary: 0 red, 1 green, 2 blue.
    std::array<uint8_t, 16>& Map(int primary);
    const std::array<uint8_t, 16>& Map(int primary) const;
    /// Copies up to 16 entries of a table into a map, the rest 0.
    static void Assign(std::array<uint8_t, 16>& map, const std::vector<uint8_t>& table);
    bool operator==(const TLevelMaps&) const = default;
};

// Levels of a channel byte c (0 to 255).
inline uint8_t GradientLevel(uint8_t c) {
    return uint8_t(c >> 4);
}
inline uint8_t NormalLevel(uint8_t c) {
    return uint8_t(c / 254);
}
inline uint8_t SevenBitLevel(uint8_t c) {
    return uint8_t(c >> 1);
}
inline uint8_t FiveBitLevel(uint8_t c) {
    return uint8_t(c >> 3);
}
inline uint8_t MappedLevel(const TLevelMaps& maps, int primary, uint8_t c) {
    return maps.Map(primary)[c >> 4];
}

/// Which level a beat string holds for each channel.
enum class TLevelKind { Gradient, Normal, Mapped, SevenBit, FiveBit };

/// The byte of a channel entry's primary in its cell of the beat (0 for a cell outside the beat
/// or an entry without a primary).
uint8_t ChannelByte(const TFrameData& beat, const TLineData& entry);
/// The level of a channel entry in a beat.
uint8_t ChannelLevel(const TFrameData& beat, const TLineData& entry, TLevelKind kind, const TLevelMaps& maps);

/// One byte string per beat, all of one length: byte i of a beat is the level of channel
/// `First` + i (0-based), padded with 0 to a multiple of the group size.
class TBeatStrings {
public:
    int Count = 0;
    int Length = 0;
    int First = 0;
    std::vector<uint8_t> Bytes;

    const uint8_t* Beat(int index) const { return Bytes.data() + size_t(index) * size_t(Length); }
};

/// String length for `channels` channels padded to a multiple of `group`.
int PaddedLength(int channels, int group);
/// The strings of `count` channels from `first` (0-based) of the list, for every beat of the
/// layer; `count` is rounded up to a multiple of `group`, channels past the list read 0. A
/// `count` below 0 takes every channel from `first` on.
TBeatStrings BuildStrings(const TLayer& layer, const std::vector<TLineData>& channels, TLevelKind kind,
                          const TLevelMaps& maps, int group, int first = 0, int count = -1);
/// Gradient levels for a gradient program (scan type 1), normal levels otherwise.
TBeatStrings BuildBeatStrings(const TLayer& layer, const std::vector<TLineData>& channels, int group);
/// Mapped levels; zeros for a normal-scan program.
TBeatStrings BuildMappedStrings(const TLayer& layer, const std::vector<TLineData>& channels, int group,
                                const TLevelMaps& maps);
/// Seven-bit levels; zeros for a normal-scan program.
TBeatStrings BuildSevenBitStrings(const TLayer& layer, const std::vector<TLineData>& channels, int group);

// Image sizes and beat capacities.
inline constexpr int Gradient27CImageSize = 65536;
inline constexpr int Gradient27CBeats = 16384;
inline constexpr int Normal27CImageSize = 8192;
inline constexpr int Normal27CBeats = 8192;
inline constexpr int Image29C010Size = 131072;
inline constexpr int Gradient29C010Beats = 32768;
inline constexpr int Level128Beats = 16384;
inline constexpr int R5M1ImageSize = 8192;
inline constexpr int R5M1Beats = 2645;
inline constexpr int R5M1HeaderSize = 256;

/// Packs 8 gradient levels into 4 bytes: byte i = level(2i) x 16 + level(2i + 1).
void PackBeatBytes(const uint8_t* levels, uint8_t* out);
/// The 27C image of the group of 8 channels that starts at byte `groupStart` of the strings:
/// gradient programs 65536 bytes (4 packed bytes per beat, 16384 beats), normal-scan programs
/// 8192 bytes (one bit per channel, the first in bit 7, 8192 beats); the program repeated in beat
/// order to fill the chip, the last repetition cut short.
std::vector<uint8_t> FillChipImage(const TBeatStrings& strings, int groupStart, bool gradient);
/// 131072 bytes: 32768 beats of 4 packed gradient bytes, repeated, then the address permutation.
std::vector<uint8_t> Build29C010Image(const TBeatStrings& strings, int groupStart);
/// 131072 bytes: 16384 beats of the group's 8 levels, repeated, then the address permutation.
/// The same layout serves the 128-level 29C010 (mapped levels) and "_128" (seven-bit levels).
std::vector<uint8_t> Build128LevelImage(const TBeatStrings& strings, int groupStart);
std::vector<uint8_t> Build128Image(const TBeatStrings& strings, int groupStart);
/// 8192 bytes, zero-filled: the 256-byte board header with the file number and the beat count,
/// then every beat's 3 levels once. Raises `ERefused` for more beats than the image holds.
std::vector<uint8_t> BuildR5M1Image(const TBeatStrings& strings, int groupStart, int fileNumber);

/// j (0 to 4095) as 12 characters "0"/"1", most significant bit first.
QString AddressBits(int j);
/// Adds 2^(address-line order entry t) for every position t of the string holding "1"
/// (position 0 is address bit 11); 0 for a string that is not 12 characters long.
int MapAddress(const QString& bits);
/// The offset in its block where the byte at offset j (0 to 4095) of a program block goes.
int MapAddress(int j);
/// The inverse: bit (entry i) of a stored offset becomes bit 11 - i of the program offset, so
/// UnmapAddress(MapAddress(j)) = j.
int UnmapAddress(int j);
/// Moves every byte of each whole 4096-byte block to its mapped offset within the block.
void PermuteAddresses(std::vector<uint8_t>& image);

/// "00" + g up to 9, "0" + g for 10 to 99, g itself from 100.
QString FileNumber(int g);

/// The chip outputs that write one image per channel group.
enum class TChipKind {
    Chip27C,    ///< "27C64(芯片)" and "27C512(芯片)": the scan type decides the layout
    Chip29C010, ///< "29C010芯片"
    Level128,   ///< "128等级29C010"
    R5M1,       ///< "渐变R5M1_128等级"
    Image128,   ///< "渐变_128等级"
};

/// Where the images of a chosen name go: the folder (the name without its ".obj" or ".bin"),
/// the base name (the folder's last component) and the extension of the image files.
struct TChipNames {
    QString Folder;
    QString Base;
    QString Ext;
    /// Path of image file g.
    QString ImageName(int g) const;
};
/// The names for a chosen file name: ".bin" images when the save dialog ended on the ".bin"
/// entry of the two-entry filter (`binary`), otherwise ".obj". A name ending in ".obj" or ".bin"
/// loses that extension for the folder.
TChipNames ChipNames(const QString& chosen, bool binary);

/// Channels per image file of an output: 3 for R5M1, else 8.
int GroupSize(TChipKind kind);
/// The message of a program with more beats than the output allows; empty when it fits.
QString ChipLimitMessage(TChipKind kind, const TLayer& layer);
/// True for the outputs whose levels exist only in gradient programs.
bool GradientOnly(TChipKind kind);

/// Why the layer cannot be written with these channels (normal-scan programs where only
/// gradient levels exist, the beat limit, no channel, too many channels); empty when it can, or
/// when the layer holds no beats.
QString ChipOutputRefusal(TChipKind kind, const TLayer& layer, const std::vector<TLineData>& channels);

/// What a chip output did.
struct TChipRun {
    /// Message to show (caption "警告") when nothing was written; empty otherwise.
    QString Message;
    /// Image files written.
    int Files = 0;
    QStringList Written;
};

/// Writes the images of the layer for the expanded channel list under the chosen name: checks
/// the program against the output (`ChipOutputRefusal`), creates the folder and writes one image
/// file per channel group, each through a temporary file renamed over its target. File errors
/// raise; images already written stay.
TChipRun WriteChipImages(TChipKind kind, const TLayer& layer, const std::vector<TLineData>& channels,
                         const TChipNames& names, const TLevelMaps& maps);

/// Message of a wiring that expands to more channels than an output can take.
QString TooManyChannelsMessage();
/// Message of a wiring without any channel.
QString NoChannelsMessage();

} // namespace forge
