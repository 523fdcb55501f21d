#include "studio/grid/ChipUnit.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/Errors.h"
#include "studio/grid/ChipConstants.h"

namespace {

/// Makes the folder and whichever folders above it are missing; 0, or the system's reason why one
/// of them cannot be made: a file of the folder's own name exists (EEXIST), a file stands where a
/// folder above it must be (ENOTDIR).
int MakeFolder(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error == std::errc::not_a_directory && QFileInfo(folder).isFile()) return EEXIST;
    return error.value();
}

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
        throw ERefused("通道组超出了节拍数据的范围");
    return int(local);
}

/// Writes image files on a thread of its own while the next images are built, and on the
/// building thread too once everything is built (`Finish`). The first failure stops the
/// writing: files written before it stay, the next `Write` or `Finish` raises it. Destroyed
/// without `Finish`, it still writes what it was given.
class TImageFileWriter {
public:
    /// `spare` holds image buffers to reuse; the writer adds the buffers of the files it wrote,
    /// so a later export finds its memory in place.
    explicit TImageFileWriter(std::vector<std::vector<uint8_t>>& spare) : Spare(spare), Thread([this] { Run(); }) {}
    ~TImageFileWriter() {
        if (!Thread.joinable()) return;
        {
            std::lock_guard lock(M);
            Closing = true;
        }
        Cv.notify_all();
        Thread.join();
    }
    TImageFileWriter(const TImageFileWriter&) = delete;
    TImageFileWriter& operator=(const TImageFileWriter&) = delete;

    /// Takes the image (leaving a spare buffer in its place); waits while many bytes are still
    /// to be written.
    void Write(const QString& name, std::vector<uint8_t>& image) {
        std::unique_lock lock(M);
        if (QueuedBytes >= MaxQueuedBytes && !Failure) {
            // Waits until half the queue is written, not for each file.
            WriterWaits = true;
            Cv.wait(lock, [&] { return QueuedBytes <= MaxQueuedBytes / 2 || Failure; });
            WriterWaits = false;
        }
        if (Failure) std::rethrow_exception(Failure);
        std::vector<uint8_t> bytes;
        if (!Spare.empty()) {
            bytes = std::move(Spare.back());
            Spare.pop_back();
        }
        bytes.swap(image);
        QueuedBytes += bytes.size();
        Queue.emplace_back(name, std::move(bytes));
        // Only a waiting thread is woken: a wake-up per file costs more than writing a small file.
        const bool wake = SaverWaits;
        lock.unlock();
        if (wake) Cv.notify_all();
    }

    /// Waits until every file is written, writing files on the calling thread too (nothing is
    /// left to build then); raises the failure that stopped the writing.
    void Finish() {
        {
            std::lock_guard lock(M);
            Closing = true;
        }
        Cv.notify_all();
        while (WriteNext(false)) {
        }
        Thread.join();
        if (Failure) std::rethrow_exception(Failure);
    }

private:
    /// Images waiting for the disk: enough for the writer to keep busy while the next run of
    /// images is built, bounded however large the export.
    static constexpr size_t MaxQueuedBytes = size_t(32) << 20;

    void Run() {
        while (WriteNext(true)) {
        }
    }

    /// Writes the next queued file; false when there is none left to write (or writing has
    /// stopped). `wait` waits for a file while more may come.
    bool WriteNext(bool wait) {
        std::unique_lock lock(M);
        if (wait && !Closing && Queue.empty()) {
            SaverWaits = true;
            Cv.wait(lock, [&] { return Closing || !Queue.empty(); });
            SaverWaits = false;
        }
        if (Queue.empty() || Failure) return false;
        auto [name, bytes] = std::move(Queue.front());
        Queue.pop_front();
        QueuedBytes -= bytes.size();
        const bool wake = WriterWaits && QueuedBytes <= MaxQueuedBytes / 2;
        lock.unlock();
        if (wake) Cv.notify_all();
        try {
            // Images are derived from the program and made again on demand, so each is put in
            // place without waiting for the disk.
            TSafeFileStream file(name, TSafeFileStream::TSync::Deferred);
            file.WriteBuffer(bytes.data(), int64_t(bytes.size()));
            file.Commit();
        } catch (...) {
            lock.lock();
            if (!Failure) Failure = std::current_exception();
            Queue.clear();
            QueuedBytes = 0;
            lock.unlock();
            Cv.notify_all();
            return false;
        }
        lock.lock();
        Spare.push_back(std::move(bytes));
        return true;
    }

    std::mutex M;
    std::condition_variable Cv;
    std::deque<std::pair<QString, std::vector<uint8_t>>> Queue;
    size_t QueuedBytes = 0;
    std::vector<std::vector<uint8_t>>& Spare;
    bool Closing = false;
    bool WriterWaits = false; ///< the building thread waits for room in the queue
    bool SaverWaits = false;  ///< the saving thread waits for a file
    std::exception_ptr Failure;
    std::thread Thread; // last, so it starts once the rest is built
};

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

void TCustomChip::PackGroup(const uint8_t* levels, int beats, uint8_t* out) const {
    const size_t per = size_t(ChannelsPerFile), bpb = size_t(BytesPerBeat());
    if constexpr (std::endian::native == std::endian::little) {
        if (per == 8 && Levels == 2) {
            int b = 0;
#if defined(__SSE2__)
            // Two beats at a time: one bit per non-zero level, the first channel in bit 0, then
            // each byte's bits reversed so that the first channel lands in bit 7.
            static constexpr auto reversed = [] {
                std::array<uint8_t, 256> t{};
                for (int v = 0; v < 256; ++v)
                    for (int k = 0; k < 8; ++k)
                        if (v & (1 << k)) t[size_t(v)] |= uint8_t(0x80 >> k);
                return t;
            }();
            const __m128i zero = _mm_setzero_si128();
            for (; b + 2 <= beats; b += 2) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + size_t(b) * 8));
                const unsigned lit = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
                out[b] = reversed[lit & 0xFF];
                out[b + 1] = reversed[(lit >> 8) & 0xFF];
            }
#endif
            // Each level byte folded to its lowest bit (set when any bit is), then the eight bits
            // gathered by one multiplication: byte k lands on bit 7 - k of the top byte.
            for (; b < beats; ++b) {
                uint64_t x;
                std::memcpy(&x, levels + size_t(b) * 8, 8);
                x |= x >> 4;
                x |= x >> 2;
                x |= x >> 1;
                x &= 0x0101010101010101ULL;
                out[b] = uint8_t((x * 0x8040201008040201ULL) >> 56);
            }
            return;
        }
        if (per == 8 && Levels == 16) {
            // Bytes 0, 2, 4, 6 give the high nibbles, bytes 1, 3, 5, 7 the low ones.
            for (int b = 0; b < beats; ++b) {
                uint64_t x;
                std::memcpy(&x, levels + size_t(b) * 8, 8);
                const uint64_t y = (x & 0x000F000F000F000FULL) << 4 | ((x >> 8) & 0x000F000F000F000FULL);
                const uint64_t z = y | y >> 8;
                const uint16_t lo = uint16_t(z), hi = uint16_t(z >> 32);
                std::memcpy(out + size_t(b) * 4, &lo, 2);
                std::memcpy(out + size_t(b) * 4 + 2, &hi, 2);
            }
            return;
        }
    }
    if (Levels != 2 && Levels != 16 && bpb == per) {
        std::memcpy(out, levels, size_t(beats) * per);
        return;
    }
    for (int b = 0; b < beats; ++b)
        Pack(levels + size_t(b) * per, 0, out + size_t(b) * bpb, ChannelsPerFile);
}

void TCustomChip::CheckBeats(int beats) const {
    if (beats > MaxBeats) throw ERefused(QStringLiteral("程序节拍必须小于%1拍").arg(MaxBeats));
}

std::vector<uint8_t>& TCustomChip::GroupImage(const uint8_t*, int, int) {
    Image.clear();
    return Image;
}

void TCustomChip::WriteImage(const TBeatStrings& beats, TStream& stream, int groupStart) {
    const int local = LocalGroup(*this, beats, groupStart);
    const size_t per = size_t(ChannelsPerFile);
    GroupLevels.resize(size_t(beats.Count) * per);
    for (int b = 0; b < beats.Count; ++b)
        std::memcpy(GroupLevels.data() + size_t(b) * per, beats.Beat(b) + local, per);
    const std::vector<uint8_t>& image = GroupImage(GroupLevels.data(), beats.Count, groupStart);
    if (!image.empty()) WriteWhole(stream, image);
}

void TCustomChip::WriteWhole(TStream& stream, const std::vector<uint8_t>& image) {
    stream.SetSize(int64_t(image.size()));
    stream.SetPosition(0);
    stream.WriteBuffer(image.data(), int64_t(image.size()));
}

// ---------------------------------------------------------------- TCustomVexoChip

void TCustomVexoChip::FillImage(const uint8_t* levels, int beats, std::vector<uint8_t>& image) const {
    CheckBeats(beats);
    image.resize(size_t(ImageSize));
    const int n = beats;
    if (n <= 0) {
        std::fill(image.begin(), image.end(), 0);
        return;
    }
    const size_t bpb = size_t(BytesPerBeat());
    const size_t block = size_t(n) * bpb;
    if (block > image.size()) throw ERefused("程序太大，芯片装不下");
    PackGroup(levels, n, image.data());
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
    std::fill(image.begin() + std::ptrdiff_t(filled), image.end(), 0);
}

std::vector<uint8_t>& TCustomVexoChip::GroupImage(const uint8_t* levels, int beats, int) {
    FillImage(levels, beats, Image);
    return Image;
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
    // The lowest offset bits that stay on their own lines keep runs of bytes together.
    Piece = 1;
    while (Piece < 4096 &&
           table[size_t(11 - std::countr_zero(unsigned(Piece)))] == std::countr_zero(unsigned(Piece)))
        Piece *= 2;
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

void TCustom29010Vexo::PermuteInto(const uint8_t* source, uint8_t* out, size_t size) const {
    constexpr size_t block = size_t(ChipConstants::AddressBlockSize);
    size_t base = 0;
    for (; base + block <= size; base += block) {
        const uint8_t* in = source + base;
        uint8_t* to = out + base;
        if (Piece == 16) {
            // The usual board order: a copy of a known size is a single move.
            for (size_t j = 0; j < block; j += 16)
                std::memcpy(to + AddressOrder[j], in + j, 16);
        } else if (Piece > 1) {
            const size_t piece = size_t(Piece);
            for (size_t j = 0; j < block; j += piece)
                std::memcpy(to + AddressOrder[j], in + j, piece);
        } else {
            for (size_t j = 0; j < block; ++j)
                to[AddressOrder[j]] = in[j];
        }
    }
    // Bytes after the last whole block stay where they are.
    std::memcpy(out + base, source + base, size - base);
}

void TCustom29010Vexo::PermuteImage(std::vector<uint8_t>& image) const {
    const std::vector<uint8_t> source = image;
    PermuteInto(source.data(), image.data(), image.size());
}

std::vector<uint8_t>& TCustom29010Vexo::GroupImage(const uint8_t* levels, int beats, int) {
    FillImage(levels, beats, Linear);
    Image.resize(Linear.size());
    PermuteInto(Linear.data(), Image.data(), Linear.size());
    return Image;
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

std::vector<uint8_t>& TJBR5M1_128::GroupImage(const uint8_t* levels, int beats, int groupStart) {
    CheckBeats(beats);
    constexpr int header = 256;
    std::vector<uint8_t>& image = Image;
    image.assign(size_t(ImageSize), 0);
    const int f = groupStart / 3 + 1;
    const int n = beats;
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
    if (n > 0) PackGroup(levels, n, image.data() + header);
    return image;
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
    // A program the chip cannot take is refused before a file name is asked for.
    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        Warn(refusal);
        return;
    }
    // The chosen name is not written itself: it names the folder the images go to.
    const QString name = Ui->SaveFileName(QString(), QStringLiteral("芯片文件(*.obj)|*.obj"), QString(),
                                          QStringLiteral("obj"), nullptr, TReplaceQuestion::Caller);
    if (name.isEmpty()) return;
    try {
        const int files = WriteImages(name);
        if (files > 0) ReportFilesWritten(Ui, files, ImageFolder(name));
    } catch (const EVexoError& e) {
        Ui->Error(e.Message());
    }
}

QString TChipHelper::TooManyChannelsMessage() {
    return QStringLiteral("输出线路数不能超过%1路").arg(ChipConstants::MaxOutputChannels);
}

QString TChipHelper::NoChannelsMessage() {
    return QStringLiteral("没有可输出的线路");
}

void TChipHelper::ReportFilesWritten(HostUi* ui, int files, const QString& folder) {
    if (ui)
        ui->MessageBox(QStringLiteral("已输出%1个芯片文件,保存在文件夹:\n%2")
                           .arg(files)
                           .arg(QDir::toNativeSeparators(folder)),
                       QStringLiteral("提示"), TMsgIcon::Information);
}

QString TChipHelper::ImageFolder(const QString& name) {
    // The folder is the chosen name without its ".obj"; a name without it is the folder itself.
    QString folder = name;
    if (folder.endsWith(QStringLiteral(".obj"), Qt::CaseInsensitive)) folder.chop(4);
    return folder;
}

void TChipHelper::MakeImageFolder(const QString& folder) {
    if (const int error = MakeFolder(folder))
        throw EFOpenError(QStringLiteral("无法创建文件夹“%1”：%2")
                              .arg(QDir::toNativeSeparators(folder), SystemErrorText(error)));
}

QString TChipHelper::Refusal() const {
    const TSection* section = Chip && Chip->Layer ? Chip->Layer->CurrentSection() : nullptr;
    if (!section || !Chip->Wiring) return {};
    if (section->Count() > Chip->MaxBeats) return QStringLiteral("程序节拍必须小于%1拍").arg(Chip->MaxBeats);
    // Wiring is outside input: its channels are counted before anything is expanded, so absurd
    // line counts are refused instead of exhausting memory.
    const int64_t total = ChannelCount();
    if (total > ChipConstants::MaxOutputChannels) return TooManyChannelsMessage();
    if (total == 0) return NoChannelsMessage();
    return {};
}

int64_t TChipHelper::ChannelCount() const {
    int64_t total = 0;
    for (const auto& record : *Chip->Wiring) {
        const TLineData& r = *record;
        if (r.ColorOrder < 1 || r.ColorOrder > 6) continue;
        if ((r.Flags & RedBit) && r.RedCount > 0) total += r.RedCount;
        if ((r.Flags & GreenBit) && r.GreenCount > 0) total += r.GreenCount;
        if ((r.Flags & BlueBit) && r.BlueCount > 0) total += r.BlueCount;
    }
    return total;
}

void TChipHelper::ExpandChannels(const TLineData& record, std::vector<TLineData>& list) {
    ExpandChannels(record, list, INT64_MAX);
}

bool TChipHelper::ExpandChannels(const TLineData& record, std::vector<TLineData>& list, int64_t limit) {
    static constexpr uint8_t orders[6][3] = {{RedBit, GreenBit, BlueBit}, {RedBit, BlueBit, GreenBit},
                                             {GreenBit, RedBit, BlueBit}, {GreenBit, BlueBit, RedBit},
                                             {BlueBit, RedBit, GreenBit}, {BlueBit, GreenBit, RedBit}};
    if (record.ColorOrder < 1 || record.ColorOrder > 6) return true;
    for (uint8_t bit : orders[record.ColorOrder - 1]) {
        if (!(record.Flags & bit)) continue;
        const int32_t count = bit == RedBit     ? record.RedCount
                              : bit == GreenBit ? record.GreenCount
                                                : record.BlueCount;
        if (count < 1) continue;
        const int64_t room = std::max<int64_t>(0, limit - int64_t(list.size()));
        const int64_t n = std::min<int64_t>(count, room);
        TLineData channel;
        channel.Row = record.Row;
        channel.Col = record.Col;
        channel.Flags = bit;
        list.insert(list.end(), size_t(n), channel);
        if (n < count) return false;
    }
    return true;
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
    r.Length = int32_t((int64_t(count) + channelsPerFile - 1) / channelsPerFile * channelsPerFile);
    r.Count = section->Count();
    r.Bytes.assign(size_t(r.Count) * size_t(r.Length), 0);
    FillLevels(list, first, count, channelsPerFile, size_t(r.Length), size_t(channelsPerFile),
               r.Bytes.data());
}

namespace {

/// How a chip turns the stored byte of each colour (a 7-bit level) into a level: one table per
/// colour, and the arithmetic the tables amount to when all three agree, which is done without a
/// table look-up: on/off (lit at the top level), 16 steps, or the 7-bit level itself.
struct TLevelRule {
    enum class TForm { Tables, OneTable, Top, Steps16, Low7 };
    std::array<std::array<uint8_t, 256>, 3> Table{};
    TForm Form = TForm::Tables;
    /// Whether each colour's level depends only on four bits of its byte, from bit
    /// `NibbleShift` up (16-entry tables, `Table16`), which a byte shuffle looks up 16 bytes at
    /// a time.
    bool Nibble = false;
    int NibbleShift = 0;
    alignas(16) std::array<std::array<uint8_t, 16>, 3> Table16{};
};

#if defined(__x86_64__)
/// The 16-entry look-up of `TLevelRule::Nibble` for 16 bytes at a time: each colour's table
/// is looked up for every byte, and each byte keeps the result of its own colour.
__attribute__((target("ssse3"))) int NibbleTableLevels(const TLevelRule& rule, const uint8_t* src,
                                                        uint8_t* dst, int n, int colour) {
    const __m128i tables[3] = {_mm_load_si128(reinterpret_cast<const __m128i*>(rule.Table16[0].data())),
                               _mm_load_si128(reinterpret_cast<const __m128i*>(rule.Table16[1].data())),
                               _mm_load_si128(reinterpret_cast<const __m128i*>(rule.Table16[2].data()))};
    // masks[p][k]: the lanes of colour k when the first lane has colour p.
    alignas(16) uint8_t lanes[3][3][16];
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 16; ++i)
                lanes[p][k][i] = (p + i) % 3 == k ? 0xFF : 0;
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i shift = _mm_cvtsi32_si128(rule.NibbleShift);
    int phase = colour % 3;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i index = _mm_and_si128(_mm_srl_epi16(v, shift), low);
        __m128i out = _mm_setzero_si128();
        for (int k = 0; k < 3; ++k)
            out = _mm_or_si128(out, _mm_and_si128(_mm_shuffle_epi8(tables[k], index),
                                                  _mm_load_si128(reinterpret_cast<const __m128i*>(lanes[phase][k]))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
        phase = (phase + 1) % 3; // 16 lanes move the colour on by one
    }
    return i;
}
#endif

TLevelRule LevelRule(const TCustomChip& chip) {
    TLevelRule rule;
    TFrameData probe(1, 1);
    TLineData channel;
    for (int k = 0; k < 3; ++k) {
        channel.Flags = uint8_t(1 << k);
        for (int v = 0; v < 256; ++v) {
            uint8_t* cell = probe.CellPtr(0, 0);
            cell[0] = cell[1] = cell[2] = 0;
            cell[k] = uint8_t(v);
            rule.Table[size_t(k)][size_t(v)] = chip.Level(channel, probe);
        }
    }
    for (int shift = 0; shift <= 4 && !rule.Nibble; ++shift) {
        bool nibble = true;
        for (int k = 0; k < 3 && nibble; ++k)
            for (int v = 0; v < 256 && nibble; ++v)
                nibble = rule.Table[size_t(k)][size_t(v)] == rule.Table[size_t(k)][size_t(v & (0x0F << shift))];
        if (!nibble) continue;
        rule.Nibble = true;
        rule.NibbleShift = shift;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 16; ++j)
                rule.Table16[size_t(k)][size_t(j)] = rule.Table[size_t(k)][size_t(j << shift)];
    }
    if (rule.Table[0] != rule.Table[1] || rule.Table[0] != rule.Table[2]) return rule;
    const auto matches = [&](auto f) {
        for (int v = 0; v < 256; ++v)
            if (rule.Table[0][size_t(v)] != f(v)) return false;
        return true;
    };
    rule.Form = matches([](int v) { return (v & 0x7F) == 0x7F ? 1 : 0; }) ? TLevelRule::TForm::Top
                : matches([](int v) { return (v & 0x7F) >> 3; })          ? TLevelRule::TForm::Steps16
                : matches([](int v) { return v & 0x7F; })                 ? TLevelRule::TForm::Low7
                                                                          : TLevelRule::TForm::OneTable;
    return rule;
}

/// Channels that read consecutive bytes of a beat (or no byte at all: Offset < 0); Dest is the
/// place of the first one's level in the beat's line of levels.
struct TSegment {
    int64_t Offset = -1;
    int32_t Length = 0;
    size_t Dest = 0;
};

/// Levels of `n` consecutive bytes of a beat from `src` into `dst`; `colour` is the colour of
/// the first byte (bytes go red, green, blue).
void SegmentLevels(const TLevelRule& rule, const uint8_t* src, uint8_t* dst, int n, int colour) {
    switch (rule.Form) {
    case TLevelRule::TForm::Top:
        for (int i = 0; i < n; ++i)
            dst[i] = uint8_t((src[i] & 0x7F) == 0x7F);
        break;
    case TLevelRule::TForm::Steps16:
        for (int i = 0; i < n; ++i)
            dst[i] = uint8_t((src[i] & 0x7F) >> 3);
        break;
    case TLevelRule::TForm::Low7:
        for (int i = 0; i < n; ++i)
            dst[i] = uint8_t(src[i] & 0x7F);
        break;
    case TLevelRule::TForm::OneTable: {
        const uint8_t* t = rule.Table[0].data();
        for (int i = 0; i < n; ++i)
            dst[i] = t[src[i]];
        break;
    }
    case TLevelRule::TForm::Tables: {
        int i = 0;
#if defined(__x86_64__)
        static const bool shuffle = __builtin_cpu_supports("ssse3");
        if (rule.Nibble && shuffle) {
            i = NibbleTableLevels(rule, src, dst, n, colour);
            for (; i < n; ++i)
                dst[i] = rule.Table[size_t((colour + i) % 3)][src[i]];
            break;
        }
#endif
        // Whole cells at a time once the run reaches a red byte.
        for (; i < n && (colour + i) % 3 != 0; ++i)
            dst[i] = rule.Table[size_t((colour + i) % 3)][src[i]];
        const uint8_t *r = rule.Table[0].data(), *g = rule.Table[1].data(), *b = rule.Table[2].data();
        for (; i + 3 <= n; i += 3) {
            dst[i] = r[src[i]];
            dst[i + 1] = g[src[i + 1]];
            dst[i + 2] = b[src[i + 2]];
        }
        for (; i < n; ++i)
            dst[i] = rule.Table[size_t((colour + i) % 3)][src[i]];
        break;
    }
    }
}

} // namespace

void TChipHelper::FillLevels(const std::vector<TLineData>& list, int first, int count, int group,
                             size_t beatStride, size_t fileStride, uint8_t* out) const {
    const TSection* section = Chip && Chip->Layer ? Chip->Layer->CurrentSection() : nullptr;
    if (!section || count <= 0 || section->Count() == 0) return;
    const TLevelRule rule = LevelRule(*Chip);
    const TFrameData& beat0 = *section->GetFrame(0);
    const int gridRows = beat0.Rows(), cols = beat0.Cols();

    // The channels as runs over consecutive bytes of a beat of the first beat's size. A cell
    // outside the grid or a channel without a colour reads nothing and keeps level 0.
    std::vector<TSegment> segments;
    for (int i = 0; i < count; ++i) {
        const TLineData& ch = list[size_t(first + i)];
        const int k = (ch.Flags & RedBit) ? 0 : (ch.Flags & GreenBit) ? 1 : (ch.Flags & BlueBit) ? 2 : -1;
        int64_t offset = -1;
        if (k >= 0 && ch.Row >= 0 && ch.Col >= 0 && ch.Row < gridRows && ch.Col < cols)
            offset = (int64_t(ch.Col) + int64_t(ch.Row) * cols) * 3 + k;
        if (!segments.empty()) {
            TSegment& last = segments.back();
            if ((last.Offset < 0 && offset < 0) ||
                (last.Offset >= 0 && offset == last.Offset + last.Length)) {
                ++last.Length;
                continue;
            }
        }
        segments.push_back({offset, 1, size_t(i)});
    }

    // Levels of a beat go straight to their places when the groups of a beat follow one another;
    // otherwise they are made in channel order for a block of beats and then dealt out group by
    // group, so that each group's levels are written one after another.
    const bool direct = fileStride == size_t(group);
    const int beats = section->Count();
    const int block = direct ? 1 : std::clamp(int((size_t(256) << 10) / size_t(count)), 1, 64);
    // Every level of a line is written below, so the buffer kept from earlier calls is not cleared.
    std::vector<uint8_t>& lines = Lines;
    if (!direct && lines.size() < size_t(count) * size_t(block)) lines.resize(size_t(count) * size_t(block));
    const int groups = (count + group - 1) / group;
    for (int b0 = 0; b0 < beats; b0 += block) {
        const int b1 = std::min(beats, b0 + block);
        for (int b = b0; b < b1; ++b) {
            const TFrameData& beat = *section->GetFrame(b);
            uint8_t* line =
                direct ? out + size_t(b) * beatStride : lines.data() + size_t(b - b0) * size_t(count);
            if (beat.Rows() != gridRows || beat.Cols() != cols || gridRows == 0 || cols == 0) {
                // A beat of another size: ask the chip channel by channel.
                for (int i = 0; i < count; ++i)
                    line[i] = Chip->Level(list[size_t(first + i)], beat);
                continue;
            }
            const uint8_t* cells = beat.Data();
            for (const TSegment& seg : segments) {
                if (seg.Offset >= 0)
                    SegmentLevels(rule, cells + seg.Offset, line + seg.Dest, seg.Length, int(seg.Offset % 3));
                else if (!direct)
                    std::memset(line + seg.Dest, 0, size_t(seg.Length));
            }
        }
        if (direct) continue;
        for (int g = 0; g < groups; ++g) {
            uint8_t* to = out + size_t(g) * fileStride + size_t(b0) * beatStride;
            const uint8_t* from = lines.data() + size_t(g) * size_t(group);
            const size_t n = size_t(std::min(group, count - g * group));
            if (n == 8) {
                for (int b = b0; b < b1; ++b, to += beatStride, from += count)
                    std::memcpy(to, from, 8);
            } else {
                // A last group with fewer channels than its width: the lines past them are 0.
                for (int b = b0; b < b1; ++b, to += beatStride, from += count) {
                    std::memcpy(to, from, n);
                    std::memset(to + n, 0, size_t(group) - n);
                }
            }
        }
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

int TChipHelper::WriteImages(const QString& name) {
    if (!Chip || !Chip->Layer || !Chip->Wiring) return 0;
    const TSection* section = Chip->Layer->CurrentSection();
    if (!section || section->Count() <= 0) return 0;

    const QString folder = ImageFolder(name);
    const QString base = QFileInfo(folder).fileName();
    if (base.isEmpty()) throw EFOpenError(QStringLiteral("无法创建文件“%1”：文件名无效").arg(name));

    const QString refusal = Refusal();
    if (!refusal.isEmpty()) {
        Warn(refusal);
        return 0;
    }

    std::vector<TLineData> channels;
    channels.reserve(size_t(ChannelCount()));
    for (const auto& record : *Chip->Wiring)
        ExpandChannels(*record, channels);

    MakeImageFolder(folder);
    // The files are written while the next images are built.
    TImageFileWriter writer(SpareImages);
    int files = 0;
    BuildImages(channels, [&](int f, std::vector<uint8_t>& image) {
        writer.Write(QStringLiteral("%1/%2_%3.obj").arg(folder, base, FileNumber(f)), image);
        ++files;
    });
    writer.Finish();
    return files;
}

void TChipHelper::BuildImages(const std::vector<TLineData>& channels,
                              const std::function<void(int, std::vector<uint8_t>&)>& sink) {
    // The levels are built for a run of files at a time (at most `RunBytes`); each run holds,
    // file after file, the levels of the file's channels beat after beat.
    const TSection* section = Chip && Chip->Layer ? Chip->Layer->CurrentSection() : nullptr;
    const int n = section ? section->Count() : 0;
    if (n <= 0) return;
    const int perFile = Chip->ChannelsPerFile;
    const int l = int(channels.size());
    const int files = (l + perFile - 1) / perFile;
    const size_t groupBytes = size_t(n) * size_t(perFile);
    // Files' levels a cache line further apart than their size, so that the levels of one beat,
    // dealt out to every file, do not all fall into the same cache sets.
    const size_t fileStride = groupBytes + 64;
    const int filesPerRun = int(std::clamp<size_t>(RunBytes / fileStride, 1, size_t(files)));
    // The first runs are short, so that the first files reach the file writer early and are
    // written while the longer runs after them are built; each run is twice the one before.
    int runLength = std::min(filesPerRun, FirstRunFiles);
    for (int firstFile = 1; firstFile <= files;
         firstFile += runLength, runLength = std::min(filesPerRun, runLength * 2)) {
        const int first = (firstFile - 1) * perFile;
        const int count = int(std::min<int64_t>(int64_t(runLength) * perFile, l - first));
        const int runFiles = (count + perFile - 1) / perFile;
        // Each file's levels are written whole, so the memory kept from earlier runs and exports
        // is not cleared first.
        if (RunLevels.size() < size_t(runFiles) * fileStride) RunLevels.resize(size_t(runFiles) * fileStride);
        FillLevels(channels, first, count, perFile, size_t(perFile), fileStride, RunLevels.data());
        for (int k = 0; k < runFiles; ++k) {
            const int f = firstFile + k;
            std::vector<uint8_t>& image =
                Chip->GroupImage(RunLevels.data() + size_t(k) * fileStride, n, (f - 1) * perFile);
            if (!image.empty()) sink(f, image);
        }
    }
}
