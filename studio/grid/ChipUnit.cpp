#include "studio/grid/ChipUnit.h"

#include <algorithm>
#include <cstring>

#include <QDir>
#include <QFileInfo>

#include "platform/Errors.h"
#include "studio/grid/ChipConstants.h"

namespace {

constexpr uint8_t RedBit = 1;
constexpr uint8_t GreenBit = 2;
constexpr uint8_t BlueBit = 4;

/// A level table of exactly 16 entries: the first 16 of the source, padded with 0.
TLineArray CopyLevels(const TLineArray& table) {
    TLineArray r(16, 0);
    std::copy_n(table.begin(), std::min<size_t>(table.size(), 16), r.begin());
    return r;
}

/// Refuses beat strings that the chip cannot hold or whose group lies outside them; gives the
/// group's place within the strings.
int LocalGroup(const TCustomChip& chip, const TBeatStrings& beats, int groupStart) {
    if (beats.Count > chip.MaxBeats)
        throw ERefused(QStringLiteral("程序节拍必须小于%1拍").arg(chip.MaxBeats));
    const int64_t local = int64_t(groupStart) - beats.First;
    if (local < 0 || local + chip.ChannelsPerFile > beats.Length)
        throw ERefused("Channel group outside the beat strings");
    return int(local);
}

} // namespace

// ---------------------------------------------------------------- TCustomChip

TCustomChip::TCustomChip(int32_t imageSize, int32_t maxBeats, int32_t levels, int32_t channelsPerFile)
    : ImageSize(imageSize), MaxBeats(maxBeats), Levels(levels), ChannelsPerFile(channelsPerFile) {}

int32_t TCustomChip::BytesPerBeat() const {
    switch (Levels) {
    case 2:
        return ChannelsPerFile / 8;
    case 16:
        return ChannelsPerFile / 2;
    default:
        return ChannelsPerFile;
    }
}

void TCustomChip::Pack(const uint8_t* beat, int groupStart, uint8_t* out, int channelsPerFile) const {
    const uint8_t* g = beat + groupStart;
    switch (Levels) {
    case 2:
        // Eight channels as bits, the group's first channel in bit 7.
        for (int i = 0; i < channelsPerFile / 8; ++i) {
            uint8_t b = 0;
            for (int k = 0; k < 8; ++k)
                if (g[i * 8 + k] != 0) b |= uint8_t(0x80 >> k);
            out[i] = b;
        }
        break;
    case 16:
        // Two channels per byte, the first of a pair in the high nibble.
        for (int i = 0; i < channelsPerFile / 2; ++i)
            out[i] = uint8_t((g[2 * i] & 0x0F) << 4 | (g[2 * i + 1] & 0x0F));
        break;
    default:
        std::memcpy(out, g, size_t(channelsPerFile));
        break;
    }
}

int TCustomChip::Component(const TLineData& channel, const TFrameData& beat) {
    // Wiring may come from another program: a cell outside the beat is never read.
    if (channel.Row < 0 || channel.Col < 0 || channel.Row >= beat.Rows() || channel.Col >= beat.Cols())
        return -1;
    const TColor c = beat.GetColor(channel.Row, channel.Col);
    if (channel.Flags & RedBit) return int(c & 0xFF);
    if (channel.Flags & GreenBit) return int((c >> 8) & 0xFF);
    if (channel.Flags & BlueBit) return int((c >> 16) & 0xFF);
    return -1;
}

uint8_t TCustomChip::Level(const TLineData& channel, const TFrameData& beat) const {
    const int c = Component(channel, beat);
    if (c < 0) return 0;
    switch (Levels) {
    case 2:
        return uint8_t(c / 254);
    case 16:
        return uint8_t(c / 16);
    default:
        return uint8_t(c / 2);
    }
}

void TCustomChip::WriteImage(const TBeatStrings&, TStream&, int) {}

void TCustomChip::WriteWhole(TStream& stream, const std::vector<uint8_t>& image) {
    stream.SetSize(int64_t(image.size()));
    stream.SetPosition(0);
    stream.WriteBuffer(image.data(), int64_t(image.size()));
}

// ---------------------------------------------------------------- TCustomVexoChip

void TCustomVexoChip::FillImage(const TBeatStrings& beats, int groupStart,
                                std::vector<uint8_t>& image) const {
    const int local = LocalGroup(*this, beats, groupStart);
    image.assign(size_t(ImageSize), 0);
    const int n = beats.Count;
    if (n <= 0) return;
    const size_t bpb = size_t(BytesPerBeat());
    const size_t block = size_t(n) * bpb;
    for (int i = 0; i < n; ++i)
        Pack(beats.Beat(i), local, image.data() + size_t(i) * bpb, ChannelsPerFile);
    // The program repeated to fill the chip, the last repetition cut short. The filled part is
    // always whole blocks, so copying its start continues the repetition.
    size_t filled = block;
    const size_t total =
        std::min(size_t(ImageSize), size_t(MaxBeats / n) * block + size_t(MaxBeats % n) * bpb);
    while (filled < total) {
        const size_t piece = std::min(filled, total - filled);
        std::memcpy(image.data() + filled, image.data(), piece);
        filled += piece;
    }
}

void TCustomVexoChip::WriteImage(const TBeatStrings& beats, TStream& stream, int groupStart) {
    FillImage(beats, groupStart, Image);
    WriteWhole(stream, Image);
}

// ---------------------------------------------------------------- TCustom29010Vexo

TCustom29010Vexo::TCustom29010Vexo(int32_t imageSize, int32_t maxBeats, int32_t levels,
                                   int32_t channelsPerFile)
    : TCustomVexoChip(imageSize, maxBeats, levels, channelsPerFile) {
    BuildPermutation(ChipConstants::AddressLineOrder);
}

void TCustom29010Vexo::BuildPermutation(const std::array<int, 12>& table) {
    // A table that is not a permutation would send two bytes to one place and lose one.
    std::array<bool, 12> seen{};
    for (int v : table) {
        if (v < 0 || v > 11 || seen[size_t(v)])
            throw ERefused("Address-bit table is not a permutation of 0..11");
        seen[size_t(v)] = true;
    }
    for (int j = 0; j < 4096; ++j)
        AddressOrder[size_t(j)] = MapAddress(AddressBits(j), table);
}

std::string TCustom29010Vexo::AddressBits(int j) {
    std::string s(12, '0');
    for (int k = 0; k < 12; ++k)
        if (j & (1 << (11 - k))) s[size_t(k)] = '1';
    return s;
}

int TCustom29010Vexo::MapAddress(const std::string& bits, const std::array<int, 12>& table) {
    if (bits.size() != 12) return 0;
    int r = 0;
    for (size_t k = 0; k < 12; ++k)
        if (bits[k] == '1') r |= 1 << table[k];
    return r;
}

void TCustom29010Vexo::PermuteImage(std::vector<uint8_t>& image) const {
    constexpr size_t block = size_t(ChipConstants::AddressBlockSize);
    std::array<uint8_t, block> source;
    for (size_t base = 0; base + block <= image.size(); base += block) {
        std::memcpy(source.data(), image.data() + base, block);
        uint8_t* out = image.data() + base;
        for (size_t j = 0; j < block; ++j)
            out[AddressOrder[j]] = source[j];
    }
}

void TCustom29010Vexo::WriteImage(const TBeatStrings& beats, TStream& stream, int groupStart) {
    FillImage(beats, groupStart, Image);
    PermuteImage(Image);
    WriteWhole(stream, Image);
}

// ---------------------------------------------------------------- the five kinds

T27C64PutongVexo::T27C64PutongVexo() : TCustomVexoChip(8192, 8192, 2, 8) {}

T27C512JBVexo::T27C512JBVexo() : TCustomVexoChip(65536, 16384, 16, 8) {}

T29010JBVexo::T29010JBVexo() : TCustom29010Vexo(131072, 32768, 16, 8) {}

T29010JB_128Vexo::T29010JB_128Vexo()
    : TCustom29010Vexo(131072, 16384, 128, 8), RedLevels(16, 0), GreenLevels(16, 0), BlueLevels(16, 0) {}

void T29010JB_128Vexo::SetRedLevels(const TLineArray& table) {
    RedLevels = CopyLevels(table);
}
void T29010JB_128Vexo::SetGreenLevels(const TLineArray& table) {
    GreenLevels = CopyLevels(table);
}
void T29010JB_128Vexo::SetBlueLevels(const TLineArray& table) {
    BlueLevels = CopyLevels(table);
}

uint8_t T29010JB_128Vexo::Level(const TLineData& channel, const TFrameData& beat) const {
    const int c = Component(channel, beat);
    if (c < 0) return 0;
    const TLineArray& table = (channel.Flags & RedBit)     ? RedLevels
                              : (channel.Flags & GreenBit) ? GreenLevels
                                                           : BlueLevels;
    const size_t step = size_t(c >> 4);
    return step < table.size() ? table[step] : 0;
}

TJBR5M1_128::TJBR5M1_128() : TCustomChip(8192, 2645, 128, 3) {}

void TJBR5M1_128::WriteImage(const TBeatStrings& beats, TStream& stream, int groupStart) {
    const int local = LocalGroup(*this, beats, groupStart);
    constexpr int header = 256;
    std::vector<uint8_t>& image = Image;
    image.assign(size_t(ImageSize), 0);
    const int f = groupStart / 3 + 1;
    const int n = beats.Count;
    image[0] = 0x55;
    image[1] = 0xAA;
    image[2] = uint8_t(f >> 8);
    image[3] = uint8_t(f);
    image[4] = 1;
    image[5] = 0;
    image[6] = uint8_t(n >> 8);
    image[7] = uint8_t(n);
    image[252] = 0x55;
    image[253] = 0xAA;
    image[254] = uint8_t(f >> 8);
    image[255] = uint8_t(f);
    const size_t bpb = size_t(BytesPerBeat());
    for (int i = 0; i < n; ++i)
        Pack(beats.Beat(i), local, image.data() + header + size_t(i) * bpb, ChannelsPerFile);
    WriteWhole(stream, image);
}

// ---------------------------------------------------------------- TChipHelper

TChipHelper::TChipHelper(HostUi* ui) : Ui(ui) {}

TChipHelper::~TChipHelper() = default;

void TChipHelper::SelectChip(int kind) {
    switch (kind) {
    case 0:
        Chip = std::make_unique<T27C64PutongVexo>();
        break;
    case 1:
        Chip = std::make_unique<T27C512JBVexo>();
        break;
    case 2:
        Chip = std::make_unique<T29010JBVexo>();
        break;
    case 3: {
        auto chip = std::make_unique<T29010JB_128Vexo>();
        chip->SetRedLevels(RedLevels);
        chip->SetGreenLevels(GreenLevels);
        chip->SetBlueLevels(BlueLevels);
        Chip = std::move(chip);
        break;
    }
    case 4:
        Chip = std::make_unique<TJBR5M1_128>();
        break;
    default:
        Chip.reset();
        break;
    }
}

void TChipHelper::Export() {
    if (!Chip || !Chip->Layer || !Chip->Wiring || !Ui) return;
    const QString name = Ui->SaveFileName(QString(), QStringLiteral("芯片文件(*.obj)|*.obj"), QString(),
                                          QStringLiteral("obj"));
    if (name.isEmpty()) return;
    try {
        WriteImages(name);
    } catch (const EVexoError& e) {
        Ui->Error(e.Message());
    }
}

void TChipHelper::ExpandChannels(const TLineData& record, std::vector<TLineData>& list) {
    static constexpr uint8_t orders[6][3] = {{RedBit, GreenBit, BlueBit}, {RedBit, BlueBit, GreenBit},
                                             {GreenBit, RedBit, BlueBit}, {GreenBit, BlueBit, RedBit},
                                             {BlueBit, RedBit, GreenBit}, {BlueBit, GreenBit, RedBit}};
    if (record.ColorOrder < 1 || record.ColorOrder > 6) return;
    for (uint8_t bit : orders[record.ColorOrder - 1]) {
        if (!(record.Flags & bit)) continue;
        const int32_t count = bit == RedBit     ? record.RedCount
                              : bit == GreenBit ? record.GreenCount
                                                : record.BlueCount;
        for (int32_t i = 0; i < count; ++i) {
            TLineData channel;
            channel.Row = record.Row;
            channel.Col = record.Col;
            channel.Flags = bit;
            list.push_back(channel);
        }
    }
}

TBeatStrings TChipHelper::BuildBeatStrings(const std::vector<TLineData>& list, int channelsPerFile) const {
    return BuildBeatStrings(list, 0, int(list.size()), channelsPerFile);
}

TBeatStrings TChipHelper::BuildBeatStrings(const std::vector<TLineData>& list, int first, int count,
                                           int channelsPerFile) const {
    TBeatStrings r;
    FillBeatStrings(list, first, count, channelsPerFile, r);
    return r;
}

void TChipHelper::FillBeatStrings(const std::vector<TLineData>& list, int first, int count,
                                  int channelsPerFile, TBeatStrings& r) const {
    r.First = first;
    r.Count = 0;
    r.Length = 0;
    r.Bytes.clear();
    const TSection* section = Chip && Chip->Layer ? Chip->Layer->CurrentSection() : nullptr;
    if (!section || channelsPerFile <= 0 || first < 0 || count < 0 ||
        size_t(first) + size_t(count) > list.size())
        return;
    const int l = count;
    r.Length = int32_t((int64_t(l) + channelsPerFile - 1) / channelsPerFile * channelsPerFile);
    r.Count = section->Count();
    r.Bytes.assign(size_t(r.Count) * size_t(r.Length), 0);
    if (l == 0 || r.Count == 0) return;

    // Every kind's level depends only on the stored byte of the channel's colour, so the chip's
    // `Level` is asked once per colour and byte value, and the beats are read through that table.
    std::array<std::array<uint8_t, 256>, 3> table{};
    {
        TFrameData probe(1, 1);
        TLineData channel;
        for (int k = 0; k < 3; ++k) {
            channel.Flags = uint8_t(1 << k);
            for (int v = 0; v < 256; ++v) {
                uint8_t* cell = probe.CellPtr(0, 0);
                cell[0] = cell[1] = cell[2] = 0;
                cell[k] = uint8_t(v);
                table[size_t(k)][size_t(v)] = Chip->Level(channel, probe);
            }
        }
    }
    const TFrameData& beat0 = *section->GetFrame(0);
    const int rows = beat0.Rows(), cols = beat0.Cols();
    // For each channel the byte of its colour in a beat of the first beat's size and the table
    // that turns it into a level. A cell outside the grid or a channel without a colour reads
    // byte 0 through a table of zeros (level 0).
    static constexpr std::array<uint8_t, 256> dark{};
    struct TSource {
        int64_t Offset = 0;
        const uint8_t* Table = dark.data();
    };
    std::vector<TSource> sources(size_t(l), TSource{});
    for (int i = 0; i < l; ++i) {
        const TLineData& ch = list[size_t(first + i)];
        const int k = (ch.Flags & RedBit) ? 0 : (ch.Flags & GreenBit) ? 1 : (ch.Flags & BlueBit) ? 2 : -1;
        if (k < 0 || ch.Row < 0 || ch.Col < 0 || ch.Row >= rows || ch.Col >= cols) continue;
        sources[size_t(i)] = {(int64_t(ch.Col) + int64_t(ch.Row) * cols) * 3 + k, table[size_t(k)].data()};
    }
    for (int b = 0; b < r.Count; ++b) {
        const TFrameData& beat = *section->GetFrame(b);
        uint8_t* s = r.Beat(b);
        if (beat.Rows() != rows || beat.Cols() != cols || rows == 0 || cols == 0) {
            // A beat of another size: ask the chip channel by channel.
            for (int i = 0; i < l; ++i)
                s[i] = Chip->Level(list[size_t(first + i)], beat);
            continue;
        }
        const uint8_t* cells = beat.Data();
        for (int i = 0; i < l; ++i)
            s[i] = sources[size_t(i)].Table[cells[sources[size_t(i)].Offset]];
    }
}

void TChipHelper::Warn(const QString& text) {
    if (Ui) Ui->MessageBox(text, QStringLiteral("警告"), TMsgIcon::Warning);
}

QString TChipHelper::FileNumber(int n) {
    if (n <= 9) return QStringLiteral("00") + QString::number(n);
    if (n <= 99) return QStringLiteral("0") + QString::number(n);
    return QString::number(n);
}

void TChipHelper::WriteImages(const QString& name) {
    if (!Chip || !Chip->Layer || !Chip->Wiring) return;
    const TSection* section = Chip->Layer->CurrentSection();
    if (!section || section->Count() <= 0) return;

    // The folder is the chosen name without its ".obj"; a name without it is the folder itself.
    QString folder = name;
    if (folder.endsWith(QStringLiteral(".obj"), Qt::CaseInsensitive)) folder.chop(4);
    const QString base = QFileInfo(folder).fileName();
    if (base.isEmpty()) throw EFOpenError(QStringLiteral("Cannot create file \"%1\"").arg(name));

    const int n = section->Count();
    if (n > Chip->MaxBeats) {
        Warn(QStringLiteral("程序节拍必须小于%1拍").arg(Chip->MaxBeats));
        return;
    }

    // Wiring is outside input: count its channels before expanding, so absurd line counts are
    // refused instead of exhausting memory.
    int64_t total = 0;
    for (const auto& record : *Chip->Wiring) {
        const TLineData& r = *record;
        if (r.ColorOrder < 1 || r.ColorOrder > 6) continue;
        if ((r.Flags & RedBit) && r.RedCount > 0) total += r.RedCount;
        if ((r.Flags & GreenBit) && r.GreenCount > 0) total += r.GreenCount;
        if ((r.Flags & BlueBit) && r.BlueCount > 0) total += r.BlueCount;
    }
    if (total > MaxChannels) {
        Warn(QStringLiteral("输出线路数不能超过%1路").arg(MaxChannels));
        return;
    }
    if (total == 0) {
        Warn(QStringLiteral("没有可输出的线路"));
        return;
    }

    std::vector<TLineData> channels;
    channels.reserve(size_t(total));
    for (const auto& record : *Chip->Wiring)
        ExpandChannels(*record, channels);

    if (!QDir().mkpath(folder))
        throw EFOpenError(
            QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // The beat strings are built for a run of files at a time, so memory stays bounded however
    // many channels the wiring has; each file gets the bytes it would get from the strings of
    // all channels.
    const int perFile = Chip->ChannelsPerFile;
    const int l = int(channels.size());
    const int files = (l + perFile - 1) / perFile;
    TMemoryStream image;
    TBeatStrings beats;
    for (int firstFile = 1; firstFile <= files; firstFile += FilesPerRun) {
        const int first = (firstFile - 1) * perFile;
        FillBeatStrings(channels, first, std::min(FilesPerRun * perFile, l - first), perFile, beats);
        for (int f = firstFile; f < firstFile + FilesPerRun && f <= files; ++f) {
            Chip->WriteImage(beats, image, (f - 1) * perFile);
            image.SaveToFile(QStringLiteral("%1/%2_%3.obj").arg(folder, base, FileNumber(f)));
        }
    }
}
