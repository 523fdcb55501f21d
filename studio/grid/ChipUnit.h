#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "platform/HostUi.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"

/// A level table of 128-level output: entry i is the output level of channel step i.
using TLineArray = std::vector<uint8_t>;

/// The wiring list of a grid layer, as the chips read it.
using TWiringList = decltype(TFrameDataLayer::Wiring);

/// One byte string per beat of a section, all of the same length: byte i of a beat is the level
/// of output channel First + i in that beat.
class TBeatStrings {
public:
    int32_t Count = 0;
    int32_t Length = 0;
    /// Channel (0-based) of each string's first byte: 0 unless the strings cover a later run of files.
    int32_t First = 0;
    std::vector<uint8_t> Bytes;

    const uint8_t* Beat(int index) const { return Bytes.data() + size_t(index) * size_t(Length); }
    uint8_t* Beat(int index) { return Bytes.data() + size_t(index) * size_t(Length); }
};

/// Base of the chip image writers: the parameters of one chip kind and the levels of its
/// channels. An image file holds `ChannelsPerFile` output channels of every beat.
class TCustomChip {
public:
    TCustomChip(int32_t imageSize, int32_t maxBeats, int32_t levels, int32_t channelsPerFile);
    virtual ~TCustomChip() = default;
    TCustomChip(const TCustomChip&) = delete;
    TCustomChip& operator=(const TCustomChip&) = delete;

    int32_t ImageSize;
    int32_t MaxBeats;
    /// Brightness levels per channel: 2, 16 or 128.
    int32_t Levels;
    /// The layer whose current section is written (not owned).
    const TFrameDataLayer* Layer = nullptr;
    int32_t ChannelsPerFile;
    /// The layer's wiring records (not owned).
    const TWiringList* Wiring = nullptr;

    /// Writes the bytes of one beat for the channel group starting at byte `groupStart` of the beat
    /// string into `out`: `BytesPerBeat()` bytes.
    virtual void Pack(const uint8_t* beat, int groupStart, uint8_t* out, int channelsPerFile) const;
    /// The level of a channel (a single-colour wiring entry) in a beat; 0 for a cell outside it.
    virtual uint8_t Level(const TLineData& channel, const TFrameData& beat) const;
    /// Writes the whole image of the channel group starting at channel `groupStart` (0-based),
    /// which the beat strings must cover.
    void WriteImage(const TBeatStrings& beats, TStream& stream, int groupStart);
    /// The image of the channel group starting at channel `groupStart` from the group's levels:
    /// `ChannelsPerFile` levels of every one of `beats` beats, beat after beat. The image is kept
    /// in the chip until the next call, which makes it anew: a caller may take its memory (swap
    /// it out). An empty image means the chip writes no file.
    virtual std::vector<uint8_t>& GroupImage(const uint8_t* levels, int beats, int groupStart);
    /// Packs `beats` beats of group levels (`ChannelsPerFile` each) into `out`, `BytesPerBeat()`
    /// bytes a beat, as `Pack` does beat by beat.
    virtual void PackGroup(const uint8_t* levels, int beats, uint8_t* out) const;

    /// Bytes one beat takes in an image: one bit, one nibble or one byte per channel.
    int32_t BytesPerBeat() const;

protected:
    /// The 8-bit component of the channel's colour in the beat's cell (stored level times 2);
    /// -1 when the cell lies outside the beat or the channel names no colour.
    static int Component(const TLineData& channel, const TFrameData& beat);
    /// Replaces the stream's content with the image.
    static void WriteWhole(TStream& stream, const std::vector<uint8_t>& image);
    /// Refuses more beats than the chip holds.
    void CheckBeats(int beats) const;

    /// The image being built, kept between files so that its memory is reused.
    std::vector<uint8_t> Image;

private:
    /// The levels of one group gathered from beat strings.
    std::vector<uint8_t> GroupLevels;
};

/// Chips whose image holds the program repeated until the chip is full.
class TCustomVexoChip : public TCustomChip {
public:
    using TCustomChip::TCustomChip;

    std::vector<uint8_t>& GroupImage(const uint8_t* levels, int beats, int groupStart) override;

protected:
    /// The repeating image: every beat's packed bytes in beat order, the block repeated
    /// `MaxBeats` div N times, then cut to `ImageSize` bytes.
    void FillImage(const uint8_t* levels, int beats, std::vector<uint8_t>& image) const;
};

/// 29C010 chips: the repeating image with the byte offsets of every 4096-byte block
/// rearranged after the board's address-line order.
class TCustom29010Vexo : public TCustomVexoChip {
public:
    TCustom29010Vexo(int32_t imageSize, int32_t maxBeats, int32_t levels, int32_t channelsPerFile);

    /// Entry j: the offset within its block where the byte at offset j goes.
    std::array<int32_t, 4096> AddressOrder{};

    /// Fills `AddressOrder` from a 12-entry address-bit table (a permutation of 0..11);
    /// raises `ERefused` for a table that is not one.
    void BuildPermutation(const std::array<int, 12>& table);
    /// j as 12 characters '0' and '1', most significant bit first.
    static std::string AddressBits(int j);
    /// The offset whose bit table[k] is set for every position k of `bits` holding '1';
    /// 0 for a string that is not 12 characters long.
    static int MapAddress(const std::string& bits, const std::array<int, 12>& table);
    /// Rearranges every whole 4096-byte block of the image through `AddressOrder`.
    void PermuteImage(std::vector<uint8_t>& image) const;

    std::vector<uint8_t>& GroupImage(const uint8_t* levels, int beats, int groupStart) override;

private:
    /// Rearranges the whole 4096-byte blocks of `size` bytes of `source` into `out`.
    void PermuteInto(const uint8_t* source, uint8_t* out, size_t size) const;

    /// Bytes that keep their order inside a block: 2^n when the table leaves the n lowest
    /// offset bits on their own lines, so blocks are rearranged in pieces of that size.
    int32_t Piece = 1;
    /// The image in program order, before the address order.
    std::vector<uint8_t> Linear;
};

/// Kind 0, "27C64(芯片)": on/off channels, eight to a byte.
class T27C64PutongVexo : public TCustomVexoChip {
public:
    T27C64PutongVexo();
};

/// Kind 1, "27C512(芯片)": 16 levels, two channels to a byte.
class T27C512JBVexo : public TCustomVexoChip {
public:
    T27C512JBVexo();
};

/// Kind 2, "29C010芯片": 16 levels, two channels to a byte, address order of the board.
class T29010JBVexo : public TCustom29010Vexo {
public:
    T29010JBVexo();
};

/// Kind 3, "128等级29C010": one byte per channel, the level taken from the colour's level table.
class T29010JB_128Vexo : public TCustom29010Vexo {
public:
    T29010JB_128Vexo();

    TLineArray RedLevels;
    TLineArray GreenLevels;
    TLineArray BlueLevels;

    /// Each copies the first 16 entries of a table, padding a shorter one with 0.
    void SetRedLevels(const TLineArray& table);
    void SetGreenLevels(const TLineArray& table);
    void SetBlueLevels(const TLineArray& table);

    uint8_t Level(const TLineData& channel, const TFrameData& beat) const override;
};

/// Kind 4, "渐变R5M1_128等级": a 256-byte board header, then three 7-bit channels per beat.
class TJBR5M1_128 : public TCustomChip {
public:
    TJBR5M1_128();

    std::vector<uint8_t>& GroupImage(const uint8_t* levels, int beats, int groupStart) override;
};

/// Drives chip output: the chip kind, the target name, the channel expansion of the wiring,
/// the beat limit and one image file per group of channels.
class TChipHelper {
public:
    /// Most bytes of levels built together: the files of a run share one pass over the beats,
    /// so the program is read once when its levels fit; memory stays bounded however many
    /// channels the wiring has.
    size_t RunBytes = size_t(16) << 20;
    /// Files of the first run; the runs after it double up to `RunBytes`.
    static constexpr int FirstRunFiles = 4;

    /// An empty chip exporter; `ui` answers the file dialog and shows the messages.
    explicit TChipHelper(HostUi* ui);
    ~TChipHelper();
    TChipHelper(const TChipHelper&) = delete;
    TChipHelper& operator=(const TChipHelper&) = delete;

    int32_t Reserved = 0;
    std::unique_ptr<TCustomChip> Chip;
    TLineArray RedLevels;
    TLineArray GreenLevels;
    TLineArray BlueLevels;

    /// Creates the chip of kind 0-4 (none for another kind); kind 3 gets copies of the level tables.
    void SelectChip(int kind);
    /// With a chip, a layer and a wiring list: refuses a program the chip cannot take, asks for
    /// the file name, writes the images and tells how many files went into which folder. A
    /// failure while writing is shown to the user; files already written stay.
    void Export();
    /// Why the chip's layer and wiring cannot be written (too many beats, more channels than
    /// `ChipConstants::MaxOutputChannels`, no channel); empty when they can.
    QString Refusal() const;
    /// Writes the images of the chip's layer under the chosen name and returns how many files it
    /// wrote; a refusal is shown instead (nothing written); raises the file errors.
    int WriteImages(const QString& name);
    /// The folder of the images of a chosen name: the name without its ".obj".
    static QString ImageFolder(const QString& name);
    /// Makes the folder of the images and whichever folders above it are missing; raises
    /// `EFOpenError` with the system's reason when one cannot be made.
    static void MakeImageFolder(const QString& folder);
    /// Messages of a wiring with too many channels and with none.
    static QString TooManyChannelsMessage();
    static QString NoChannelsMessage();
    /// Tells the user how many chip files were written and the folder they are in.
    static void ReportFilesWritten(HostUi* ui, int files, const QString& folder);
    /// Builds the image of every file of the expanded channels, in file order, and hands each
    /// to `sink` with its file number (from 1); the sink may take the image's memory.
    void BuildImages(const std::vector<TLineData>& channels,
                     const std::function<void(int, std::vector<uint8_t>&)>& sink);
    /// Appends the record's output channels to the list, in the record's colour order.
    static void ExpandChannels(const TLineData& record, std::vector<TLineData>& list);
    /// The same, never letting the list grow beyond `limit` entries; false when it stopped there.
    static bool ExpandChannels(const TLineData& record, std::vector<TLineData>& list, int64_t limit);
    /// One byte string per beat of the current section, padded to a multiple of the group size.
    TBeatStrings BuildBeatStrings(const std::vector<TLineData>& list, int channelsPerFile) const;
    /// The beat strings of `count` channels of the list from `first`, padded the same way.
    TBeatStrings BuildBeatStrings(const std::vector<TLineData>& list, int first, int count,
                                  int channelsPerFile) const;
    /// `BuildBeatStrings` into strings whose memory is reused.
    void FillBeatStrings(const std::vector<TLineData>& list, int first, int count, int channelsPerFile,
                         TBeatStrings& r) const;
    /// "00" + n up to 9, "0" + n for 10 to 99, n itself from 100.
    static QString FileNumber(int n);

private:
    /// A warning box (caption "警告", OK button).
    void Warn(const QString& text);
    /// Output channels the wiring expands to, counted without expanding it.
    int64_t ChannelCount() const;
    /// The levels of `count` channels of the list from `first` for every beat of the current
    /// section into `out`: the level of channel i in beat b goes to
    /// out[(i div group) * fileStride + b * beatStride + i mod group]. When the groups of a beat
    /// follow one another (fileStride == group) channels that read no byte are left as they are,
    /// so `out` must hold zeros; otherwise every byte of each group's beats is written (0 past
    /// the last channel).
    void FillLevels(const std::vector<TLineData>& list, int first, int count, int group, size_t beatStride,
                    size_t fileStride, uint8_t* out) const;

    HostUi* Ui;
    /// The levels of a run of files, kept so that later exports reuse the memory.
    std::vector<uint8_t> RunLevels;
    /// `FillLevels`' lines of levels in channel order, kept for the same reason.
    mutable std::vector<uint8_t> Lines;
    /// Image buffers the file writer hands back, reused by the next export (at most the
    /// writer's queue of images).
    std::vector<std::vector<uint8_t>> SpareImages;
};
