#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "platform/HostUi.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"

/// The 14-byte header of one block of a grid-program file (.tol), big-endian on disk.
struct TGridFileHeader {
    uint32_t Beats = 0;
    uint16_t Rows = 0;
    uint16_t Cols = 0;
    uint16_t CellHeight = 0;
    uint16_t CellWidth = 0;
    uint8_t ColorCount = 0;
    uint8_t ScanType = 0;

    /// Bytes of the header.
    static constexpr int Size = 14;
    /// Reads a header; `EReadError` when the stream holds fewer than 14 bytes.
    static TGridFileHeader Read(TStream& stream);
    /// Writes the header.
    void Write(TStream& stream) const;
    /// Bytes of one beat (Rows * Cols * 3).
    int64_t BeatBytes() const { return int64_t(Rows) * Cols * 3; }
};

/// The grid half of a VexoStudio document: the grid layers with their current layer, progress
/// reporting, and the reading of grid-program files (.tol) into the current layer. An engine that
/// keeps its own layer list calls the static forms of the readers with it.
///
/// Reading follows two rules: a file that promises more beats than it holds (or cannot be read to
/// its end) changes nothing and raises `EFormatError` with a message for the user; a header with 0
/// rows or columns reads as a program without beats.
class TGridDocument {
public:
    TGridDocument() = default;
    virtual ~TGridDocument() = default;
    TGridDocument(const TGridDocument&) = delete;
    TGridDocument& operator=(const TGridDocument&) = delete;

    /// The grid layers of the document (owned).
    TFrameDataLayers Layers;
    /// Progress of long operations, 0..100, then 0 at the end.
    TProgressEvent OnProgress;
    /// Where messages go (not owned); none are shown when null.
    HostUi* Ui = nullptr;

    /// Appends a layer of rows x cols holding one empty current section and makes it the only
    /// current layer.
    TFrameDataLayer* NewLayer(int rows, int cols);
    /// The first layer whose `Current` is set, or null.
    TFrameDataLayer* CurrentLayer() const { return Layers.CurrentLayer(); }
    /// Index of the current layer, or -1.
    int CurrentLayerIndex() const;
    /// Number of layers.
    int LayerCount() const { return Layers.Count(); }
    /// Clears `Current` of every layer.
    void DeselectLayers();
    /// `Layers.EqualizeFrameCounts`.
    void EqualizeFrameCounts() { Layers.EqualizeFrameCounts(); }
    /// The current layer's block-size check, with its warning through `Ui`; false without a layer.
    bool CheckBlockSize(const TGridRect& rect, const TFrameData& frame) const;
    /// When `OnProgress` is bound and first < last: (current - first) / (last - first) * 100, rounded.
    void ReportProgress(int64_t first, int64_t last, int64_t current);
    /// `OnProgress` with 0, when bound.
    void ProgressDone();

    /// Opens the file for reading and reads its first block into the current layer.
    void LoadGridFile(const QString& name);
    /// Reads one block into the current layer: its grid and cell sizes, base colours and scan type,
    /// and its beats into the current section (reusing beat objects; a new current section when
    /// there is none). Beats of the layer's other sections are brought to the new grid size
    /// (cropped or padded with black). `ERefused` without a current layer.
    void ReadGridStream(TStream& stream);
    /// Opens the first file as `LoadGridFile` does, then appends the beats of every further file
    /// of the same grid size to the current section. Further files of another size, too short or
    /// unreadable are skipped; afterwards one warning through `Ui` names them. Returns them.
    QStringList LoadGridFiles(const QStringList& names);
    /// `ReadGridStream` into the current layer of any layer list (for an engine that keeps its own).
    static void ReadGridStream(TFrameDataLayers& layers, TStream& stream, const TProgressEvent& onProgress);
    /// `LoadGridFile` into the current layer of any layer list.
    static void LoadGridFile(TFrameDataLayers& layers, const QString& name, const TProgressEvent& onProgress);
    /// `LoadGridFiles` into the current layer of any layer list; the warning goes to `ui` when given.
    static QStringList LoadGridFiles(TFrameDataLayers& layers, const QStringList& names,
                                     const TProgressEvent& onProgress, HostUi* ui);
    /// True when the 16-bit rows and columns at offsets 4 and 6 equal the given size (false for a
    /// stream too short to hold them).
    static bool SameGridSize(TStream& stream, int rows, int cols);
    /// Reads a whole block and appends its beats to the section (all of them or none).
    static void AppendGridStream(TStream& stream, TSection& section);
    /// The bytes of a 32-bit value reversed.
    static uint32_t SwapInt32(uint32_t value);
    /// The bytes of a 16-bit value reversed.
    static uint16_t SwapInt16(uint16_t value);

private:
    /// Reads the beats a header announces into new beats, after checking that the stream holds
    /// them; `progress` runs after each beat with its index.
    static std::vector<std::unique_ptr<TFrameData>> ReadBeats(TStream& stream, const TGridFileHeader& header,
                                                              const std::function<void(int64_t)>& progress);
};
