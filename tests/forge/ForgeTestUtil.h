#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "forge/FrameDataUnit.h"

/// Layers of small grids written out as cell values, beat after beat, row after row.
namespace ForgeTestUtil {

using TBeat = std::vector<forge::TColor>;
using TBeats = std::vector<TBeat>;

inline std::unique_ptr<forge::TFrameData> Frame(int rows, int cols, const TBeat& cells) {
    auto f = std::make_unique<forge::TFrameData>(rows, cols);
    for (int i = 0; i < rows * cols; ++i)
        f->SetCell(i / cols, i % cols, cells[size_t(i)]);
    return f;
}

inline void Fill(forge::TLayer& layer, int rows, int cols, const TBeats& beats) {
    layer.SetRows(rows);
    layer.SetCols(cols);
    layer.ClearFrames();
    for (const TBeat& b : beats)
        layer.AddFrame(Frame(rows, cols, b));
}

inline forge::TFrameList List(int rows, int cols, const TBeats& beats) {
    forge::TFrameList list;
    for (const TBeat& b : beats)
        list.push_back(Frame(rows, cols, b));
    return list;
}

inline TBeats Dump(const forge::TLayer& layer) {
    TBeats out;
    for (int i = 0; i < layer.FrameCount(); ++i)
        out.push_back(layer.GetFrame(i).Data());
    return out;
}

/// A program file's header: beat count (big-endian 32-bit), rows and columns (big-endian
/// 16-bit), cells of 10 x 10, 3 base colours, normal scan.
inline std::vector<uint8_t> ProgramHeader(uint32_t beats, uint16_t rows, uint16_t cols) {
    std::vector<uint8_t> h;
    for (int shift : {24, 16, 8, 0})
        h.push_back(uint8_t(beats >> shift));
    for (uint16_t v : {rows, cols, uint16_t(10), uint16_t(10)}) {
        h.push_back(uint8_t(v >> 8));
        h.push_back(uint8_t(v));
    }
    h.push_back(3);
    h.push_back(0);
    return h;
}

/// A file that opening must refuse, keeping the program that is open.
struct THostileProgram {
    const char* What;
    std::vector<uint8_t> Bytes;
    /// The refusal shown: "文件格式错误", or for a file without beats the message naming its grid.
    QString Message = QStringLiteral("文件格式错误");
    /// Most heap bytes the refusal may hold at once.
    int64_t HeapCap = int64_t(1) << 20;
};

/// The memory budget the hostile programs are opened under: more than any machine has, so that
/// what refuses them is what they hold, not the memory the machine has free.
inline constexpr uint64_t HostileMemoryBudget = uint64_t(1) << 50;

/// Files whose header promises beats they do not hold, and files without beats whose blank beat
/// would be larger than any grid a user makes (the largest, 3000 x 3000, opens).
inline std::vector<THostileProgram> HostilePrograms() {
    auto padded = [](std::vector<uint8_t> bytes, size_t size, uint8_t fill) {
        bytes.resize(size, fill);
        return bytes;
    };
    // A text file: "Go t" is read as a beat count, "o " and "th" as 28448 rows and 29800 columns.
    std::string text;
    while (text.size() < 660)
        text += "Go to the shop and buy rice, tea and eggs.\n";
    text.resize(660);
    const QString largest =
        QStringLiteral("文件中没有节拍,网格规格65535行X65535列超过能编辑的大小(最多9000000个格子)");
    return {
        {"1 KB promising 100000 beats of 65535 x 65535",
         padded(ProgramHeader(100000, 65535, 65535), 1024, 0x55)},
        {"660-byte text", std::vector<uint8_t>(text.begin(), text.end())},
        {"2 beats of 2 x 2 promised, a byte short of one", padded(ProgramHeader(2, 2, 2), 14 + 11, 1)},
        {"1 beat promised, header only", ProgramHeader(1, 1, 2)},
        {"a count that reads negative, header only", ProgramHeader(0xFFFFFFFFu, 3, 3)},
        // Each blank beat would take 12.9 GB, or 27 MB.
        {"0 beats of 65535 x 65535, header only", ProgramHeader(0, 65535, 65535), largest},
        {"0 beats of 65535 x 65535, 1000 bytes behind", padded(ProgramHeader(0, 65535, 65535), 1014, 0x55),
         largest},
        {"0 beats of 3000 x 3001, header only", ProgramHeader(0, 3000, 3001),
         QStringLiteral("文件中没有节拍,网格规格3000行X3001列超过能编辑的大小(最多9000000个格子)")},
    };
}

} // namespace ForgeTestUtil
