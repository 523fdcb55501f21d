#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

#include "platform/HostUi.h"
#include "platform/Stream.h"
#include "studio/grid/CustomObjectList.h"
#include "studio/grid/FrameDataUnit.h"

/// Progress of a long operation as a percentage (0..100).
using TProgressEvent = std::function<void(int percent)>;

/// Orientation of the beats of an overwrite paste.
enum class TPasteOrientation { AsIs, Mirrored, Flipped };

/// One grid layer: a grid size, display cell size, base-colour count and scan type, a list of
/// sections of beats (owned), the wiring records of its cells and the frames painted when there is
/// nothing else to show. Every beat of every section is Rows x Cols.
class TFrameDataLayer : public TCustomObjectList<TSection> {
public:
    /// Empty layer: no sections, current, `Reserved` 16, an empty wiring list, a 0 x 0 `BlankFrame`.
    TFrameDataLayer();
    ~TFrameDataLayer() override;

    /// Flat list of the beats of all sections in order (a view: valid until beats are freed or
    /// sections change; `RebuildFrameList` before use). May hold a beat more than once after
    /// `RepeatToCount`.
    TFrameList FrameList;
    /// Progress of the grid-program export.
    TProgressEvent OnProgress;
    /// Colour of the grid lines (a Windows colour value).
    TColor GridColor = 0;
    /// Height of one cell on screen, in pixels.
    int32_t CellHeight = 0;
    /// Width of one cell on screen, in pixels.
    int32_t CellWidth = 0;
    /// Base colours of the controller, 1 to 3.
    int32_t ColorCount = 0;
    /// Kept in the movie stream; no other use.
    int32_t Reserved = 16;
    /// The wiring frame is shown instead of the current beat.
    bool ShowWiringFrame = false;
    /// Rows x Cols frame on which the wiring window paints the wired cells, or null.
    std::unique_ptr<TFrameData> WiringFrame;
    /// The wiring records of the layer.
    TCustomObjectList<TLineData> Wiring;
    /// Next output line number the wiring window assigns.
    int32_t NextLine = 0;
    /// `NextLine` for wiring that was read (neither a movie nor a wiring file stores it): the line
    /// after the highest wired line of the records, 1 when none is wired.
    void NextLineAfterWiring();
    /// Cells last selected in the wiring window.
    TGridRect WiringRect{0, 0, 0, 0};
    /// 0 normal, 1 gradient.
    uint8_t ScanType = 0;
    /// This layer is the current one of its list.
    bool Current = true;
    /// Rows x Cols black frame painted when the current section has no beats.
    TFrameData BlankFrame;

    /// Rows of every beat.
    int Rows() const { return FRows; }
    /// Columns of every beat.
    int Cols() const { return FCols; }
    /// When the value changes: stores it (negatives as 0) and gives `BlankFrame` the new size.
    void SetRows(int n);
    /// When the value changes: stores it (negatives as 0) and gives `BlankFrame` the new size.
    void SetCols(int n);
    /// The whole grid as a rectangle (0, 0, Cols - 1, Rows - 1).
    TGridRect WholeRect() const { return TGridRect{0, 0, FCols - 1, FRows - 1}; }

    /// Appends a section; returns its index.
    int AddSection(std::unique_ptr<TSection> section) { return Add(std::move(section)); }
    /// The section at an index; raises `EListError` outside the list.
    TSection* GetSection(int index) const { return GetItem(index); }
    /// The first section whose `Current` is set, or null.
    TSection* CurrentSection() const;
    /// The beat at an index of the current section; null without a current section, `EListError`
    /// outside it.
    TFrameData* GetFrame(int index) const;
    /// Beats of all sections together.
    int FrameCount() const;
    /// Clears `Current` of every section.
    void DeselectSections();
    /// `BlankFrame` becomes Rows x Cols and black.
    void ResetBlankFrame();
    /// Empties `FrameList`, then appends every beat of every section in order.
    void RebuildFrameList();
    /// Empties `FrameList`.
    void ClearFrameList() {
        FrameList.Clear();
        RepeatedLength = 0;
    }
    /// Repeats the entries of `FrameList` until it holds n entries (nothing when it is empty).
    void RepeatToCount(int n);
    /// The beat shown at step `beat` (from 0): the list's entry, or after
    /// `TFrameDataLayers::RebuildFrameLists` the list played over and over up to the longest
    /// layer's length, as `RepeatToCount` would have lengthened it. Null for a step outside.
    const TFrameData* PlayedBeat(int beat) const;
    /// Steps `PlayedBeat` repeats the list to (0: not repeated); a rebuilt or cleared list drops it.
    int RepeatedLength = 0;
    /// New section holding the rectangle of beats start..start+count-1 of the current section;
    /// null without a current section, when the beats do not exist or the rectangle is not inside.
    std::unique_ptr<TSection> CopyBlock(int start, int count, const TGridRect& rect) const;
    /// True when the rectangle has the frame's size; otherwise the warning "块复制的行数:..." goes to
    /// `ui` (when given) and false.
    bool CheckBlockSize(const TGridRect& rect, const TFrameData& frame, HostUi* ui) const;
    /// FrameCount * Rows * Cols * 3.
    int64_t DataSize() const;
    /// For each beat from `last` down to `first` of the current section, `count` clones of it are
    /// inserted right after it. Nothing without beats, when `last < first` or out of range.
    void MultiplyFrames(int first, int last, int count);

    /// Overwrite paste of `section` into the current section from beat `start`, `times` times.
    /// With transparency on, existing beats get `Paste` with mode 4 and the transparent colour.
    void PasteSection(int start, const TGridRect& rect, const TSection* section, int times, int mode,
                      TColor transparent, bool transparentOn, HostUi* ui);
    /// As `PasteSection`, beats mirrored left-right; transparency skips the transparent cells.
    void PasteSectionMirroredEx(int start, const TGridRect& rect, const TSection* section, int times,
                                int mode, TColor transparent, bool transparentOn, HostUi* ui);
    /// As `PasteSection`, beats upside down; transparency skips the transparent cells.
    void PasteSectionFlippedEx(int start, const TGridRect& rect, const TSection* section, int times, int mode,
                               TColor transparent, bool transparentOn, HostUi* ui);
    /// `PasteSectionMirroredEx` with mode 0 and transparency off.
    void PasteSectionMirrored(int start, const TGridRect& rect, const TSection* section, int times,
                              HostUi* ui);
    /// `PasteSectionFlippedEx` with mode 0 and transparency off.
    void PasteSectionFlipped(int start, const TGridRect& rect, const TSection* section, int times,
                             HostUi* ui);
    /// The repetitions shared by every overwrite paste; `reversed` hands the clipboard beats to
    /// each repetition's targets in reverse order (k - 1 down to 0).
    void PasteSectionOriented(int start, const TGridRect& rect, const TSection* section, int times, int mode,
                              TColor transparent, bool transparentOn, TPasteOrientation orientation,
                              bool reversed, HostUi* ui);

    /// Reads the layer's movie-stream form. Counts are checked before anything is allocated and the
    /// layer changes only when all of it was read (`EFormatError` / `EReadError` otherwise).
    void LoadFromStream(TStream& stream);
    /// Writes the layer's movie-stream form; refuses (`ERefused`) beats of another size than the grid.
    void SaveToStream(TStream& stream) const;

    /// Writes the layer as a grid-program file (.tol) through a temporary file renamed over the
    /// target, with the busy cursor of `ui` (when given) while it writes.
    void ExportToFile(const QString& name, HostUi* ui = nullptr);
    /// Writes one grid-program block (big-endian header, then every beat of every section) through
    /// an 8192-byte buffered writer, reporting progress after each beat. Refuses (`ERefused`, before
    /// writing anything) rows, columns or cell sizes outside 0..65535 and beats of another size.
    void ExportToStream(TStream& stream);
    /// Text of the refusal of grids and cells too large for the grid-program file.
    static QString TooLargeForGridFile();

private:
    friend class TFrameDataLayers;
    /// Reads a layer's movie-stream form into a new layer; its beats of no cells are taken from
    /// the budget (see `TSection::LoadFromStream`).
    static std::unique_ptr<TFrameDataLayer> ReadLayer(TStream& stream, int64_t& emptyBeatsLeft);
    /// Takes the stored fields, sections and (when it carried any) wiring of a layer just read.
    void TakeFrom(TFrameDataLayer& read);

    int FCols = 0;
    int FRows = 0;
};

/// The grid layers of a document (owned); the first one whose `Current` is set is current.
class TFrameDataLayers : public TCustomObjectList<TFrameDataLayer> {
public:
    /// The layer at an index; raises `EListError` outside the list.
    TFrameDataLayer* GetLayer(int index) const { return GetItem(index); }
    /// The first layer whose `Current` is set, or null.
    TFrameDataLayer* CurrentLayer() const;
    /// Frees all layers, then adds one new layer holding one new empty section.
    void Reset();
    /// Rebuilds every layer's `FrameList` and repeats each to the longest, so that all layers play
    /// the same number of steps.
    void EqualizeFrameCounts();
    /// Rebuilds every layer's `FrameList` and returns the longest's count: a playback of that many
    /// steps, each layer's beats repeating up to it (`TFrameDataLayer::PlayedBeat`), with no list
    /// lengthened.
    int RebuildFrameLists();
    /// Reads the movie-stream form of the layer list; on success the read layers replace the
    /// list's layers, on failure the list is unchanged.
    void LoadFromStream(TStream& stream);
    /// Writes the movie-stream form of the layer list.
    void SaveToStream(TStream& stream) const;

    /// Runs before any layer of the list is freed, detached or replaced, by whatever caller: the
    /// grid engine waits there for its block copy, which reads the layers' beats.
    std::function<void()> OnBeforeRemoval;

protected:
    void BeforeRemoval() override {
        if (OnBeforeRemoval) OnBeforeRemoval();
    }
};
