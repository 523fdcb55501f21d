// libFuzzer target for VexoForge's program files (.tol): the bytes are opened as a program over a
// layer list that already holds one. A refused file leaves the program, its file name and layers
// as they were and says "文件格式错误", the grid's message for a file without beats whose blank
// beat would have more than `MaxBlankBeatCells` cells, or the memory message when its beats need
// more than the memory budget (counting that blank beat); a file whose header promises beats but
// that holds not one whole beat is refused. An accepted one holds one layer of the
// first header's geometry with (size - 14) / 3 / rows / columns beats (at least one), each channel
// b read as (b << 1) | (b & 1). Saving it and opening the saved file gives the same program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QTemporaryDir>

#include "forge/FrameDataUnit.h"
#include "forge/ProgramFiles.h"
#include "platform/ByteOrder.h"
#include "platform/ScriptedHostUi.h"
#include "platform/Stream.h"
#include "support/FuzzCheck.h"

namespace {

/// Every layer's name, geometry, fields and beats.
TFuzzSnapshot Snapshot(const forge::TLayers& layers) {
    TFuzzSnapshot s;
    s.Add(layers.Count());
    for (int i = 0; i < layers.Count(); ++i) {
        const forge::TLayer& l = layers.Layer(i);
        for (int64_t v : {int64_t(l.Rows()), int64_t(l.Cols()), int64_t(l.CellHeight), int64_t(l.CellWidth),
                          int64_t(l.BaseColors), int64_t(l.ScanType), int64_t(l.Selected), int64_t(l.FrameCount())})
            s.Add(v);
        s.AddBytes(l.Name.constData(), size_t(l.Name.size()) * sizeof(QChar));
        for (int f = 0; f < l.FrameCount(); ++f)
            s.AddBytes(l.GetFrame(f).Data().data(), l.GetFrame(f).Data().size() * sizeof(forge::TColor));
    }
    return s;
}

/// Memory the beats of a program read here may take: larger grids are refused before their
/// first beat is made, as they would be on a machine without that memory.
constexpr uint64_t FuzzMemoryBudget = uint64_t(16) << 20;
/// Largest grid saved and opened again.
constexpr int64_t MaxRoundTripCells = int64_t(1) << 16;

const QString& Folder() {
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/");
    return path;
}

void WriteFile(const QString& name, const uint8_t* data, size_t size) {
    TFileStream out(name, fmCreate);
    out.WriteBuffer(data, int64_t(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name = Folder() + QStringLiteral("in.tol");
    WriteFile(name, data, size);

    forge::TLayers layers;
    forge::TLayer& old = layers.AddLayer(QStringLiteral("old"));
    old.SetRows(2);
    old.SetCols(2);
    old.AddBlankFrame();
    old.GetFrame(0).SetCell(1, 1, forge::RGB(10, 20, 30));
    ScriptedHostUi ui;
    forge::TProgramFiles files(layers, &ui);
    files.FileName = QStringLiteral("old.tol");
    files.MemoryBudget = FuzzMemoryBudget;
    const TFuzzSnapshot before = Snapshot(layers);
    // The beats a file holds by its size, and whether it is one without beats on a grid too large.
    const int headerRows = size >= 14 ? ByteOrder::LoadBE16(data + 4) : 0;
    const int headerCols = size >= 14 ? ByteOrder::LoadBE16(data + 6) : 0;
    const int64_t held =
        headerRows > 0 && headerCols > 0 ? int64_t(size - 14) / 3 / headerRows / headerCols : 0;
    const bool blankTooLarge = headerRows > 0 && headerCols > 0 && held == 0 &&
                               ByteOrder::LoadBE32(data) == 0 &&
                               int64_t(headerRows) * headerCols > forge::MaxBlankBeatCells;
    if (!files.OpenProgram(name)) {
        FUZZ_CHECK(Snapshot(layers) == before && files.FileName == QStringLiteral("old.tol"));
        if (blankTooLarge) {
            FUZZ_CHECK(ui.LastText() == forge::BlankBeatTooLargeMessage(headerRows, headerCols));
            return 0;
        }
        FUZZ_CHECK(ui.LastText() == QStringLiteral("文件格式错误") ||
                   (ui.LastText().startsWith(QStringLiteral("内存不足")) &&
                    forge::ProgramMemory(held, headerRows, headerCols) > FuzzMemoryBudget));
        return 0;
    }
    FUZZ_CHECK(!blankTooLarge);

    FUZZ_CHECK(size >= 14 && layers.Count() == 1 && files.FileName == name && !files.Modified);
    const forge::TLayer& layer = *layers.SelectedLayer();
    const int rows = ByteOrder::LoadBE16(data + 4), cols = ByteOrder::LoadBE16(data + 6);
    FUZZ_CHECK(layer.Rows() == rows && layer.Cols() == cols);
    FUZZ_CHECK(layer.CellHeight == ByteOrder::LoadBE16(data + 8) && layer.CellWidth == ByteOrder::LoadBE16(data + 10));
    FUZZ_CHECK(layer.BaseColors == data[12] && layer.ScanType == data[13]);
    const int64_t beats = int64_t(size - 14) / 3 / rows / cols;
    FUZZ_CHECK(beats > 0 || ByteOrder::LoadBE32(data) == 0);
    FUZZ_CHECK(layer.FrameCount() == std::max<int64_t>(beats, 1));
    const uint8_t* p = data + 14;
    for (int64_t f = 0; f < beats; ++f)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c, p += 3)
                FUZZ_CHECK(layer.GetFrame(int(f)).GetCell(r, c) ==
                           forge::RGB(forge::TFrameData::FileToLevel(p[0]), forge::TFrameData::FileToLevel(p[1]),
                                      forge::TFrameData::FileToLevel(p[2])));

    // Saved and opened again: the same program. Large grids are left out here: writing and
    // reading their beats would take seconds under the sanitizers.
    if (int64_t(rows) * cols > MaxRoundTripCells) return 0;
    const QString saved = Folder() + QStringLiteral("saved.tol");
    QFile::remove(saved);
    QFile::remove(saved + QStringLiteral(".bak"));
    const TFuzzSnapshot read = Snapshot(layers);
    FUZZ_CHECK(files.SaveProgram(saved));
    forge::TLayers again;
    forge::TProgramFiles reopened(again, &ui);
    FUZZ_CHECK(reopened.OpenProgram(saved));
    const TFuzzSnapshot readAgain = Snapshot(again);
    FUZZ_CHECK(readAgain == read);
    return 0;
}
