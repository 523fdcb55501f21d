#pragma once

#include <cstdint>
#include <vector>

#include <QStringList>

#include "studio/grid/FrameDataUnit.h"

class HostUi;
class QDialog;
class TFrameDataLayer;
class TFrameDesignHelper;

/// What the grid editor's own dialogs (deform, repeat, colour change, beat layers, doubling,
/// grid scaling, palette stacking, text to beats) read of the grid-program editor and call on it.
/// The editor window implements it; the dialogs never see the window itself.
class IGridDialogHost {
public:
    virtual ~IGridDialogHost() = default;

    // ---- the document
    /// The editing engine with its grid layers, journals and block clipboard.
    virtual TFrameDesignHelper& GridEngine() = 0;
    /// The current grid layer of the engine, or null.
    virtual TFrameDataLayer* CurrentLayer() const = 0;
    /// The shown beat (the beat scroll bar's position).
    virtual int CurrentBeat() const = 0;
    virtual void SetCurrentBeat(int index) = 0;
    /// `BlockRect` while a block is defined, else the whole grid; clipped to the grid.
    virtual TGridRect CommandRect() const = 0;
    /// The block rectangle while block definition is armed or done, else the whole grid (the
    /// rectangle of "颜色替换").
    virtual TGridRect DefinedBlockOrGrid() const = 0;
    /// The palette of the palette strip (may be empty).
    virtual std::vector<TColor> Palette() const = 0;
    /// True when the current section can take that many more beats; else a warning and false.
    virtual bool BeatsFit(int64_t added) = 0;

    // ---- showing what changed
    /// Repaints the grid; the beat view layer shows the beat at the scroll bar's position.
    virtual void RedrawGrid(int beatIndex = 0) = 0;
    /// Beat scroll bar range after beats were added or removed.
    virtual void UpdateBeatRange() = 0;
    /// Canvas and colour panel after the current layer's rows, columns or cell size changed.
    virtual void LayerGeometryChanged() = 0;
    /// Refreshes the beat-layer dialog's list when it exists.
    virtual void RefreshLayerList() = 0;

    // ---- commands the dialogs start
    /// Repeats the last effect step (its direction, the chosen effect kind). True while another
    /// step can follow: false once an overwriting step has reached the last beat.
    virtual bool RepeatLastStep() = 0;
    /// "新建图层": the new-grid dialog for one more grid layer.
    virtual void AddGridLayer() = 0;
    /// Reads the files as one more grid layer and shows it.
    virtual bool OpenGridFilesAsLayer(const QStringList& files) = 0;
    /// Tells the window's owner that the grid layer at index was removed.
    virtual void DataLayerDeleted(int index) = 0;

    // ---- the user
    /// Message boxes and file names.
    virtual HostUi* Ui() = 0;
    /// Shows a dialog modally (tests answer instead).
    virtual int ExecDialog(QDialog& dialog) = 0;
};
