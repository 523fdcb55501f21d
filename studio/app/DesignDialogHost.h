#pragma once

#include <cstdint>

#include <QSize>
#include <QString>

#include "studio/grid/FrameDataUnit.h"
#include "studio/vector/MovieCanvas.h"

class HostUi;
class TDesign;
class TProgramFrm;

/// What the designer's dialogs read of the grid editor: its current grid layer and the Ctrl
/// selection (first column, first row, last column, last row of cells).
struct TGridTarget {
    bool HasLayer = false;
    /// Index of the current grid layer (`TFrameDesignHelper::CurrentLayerIndex`).
    int LayerIndex = -1;
    int Rows = 0;
    int Cols = 0;
    TGridRect Selection{0, 0, 0, 0};
};

/// The grid editor's current layer and selection (`TProgramFrm::SelectRect`).
TGridTarget GridTargetOf(const TProgramFrm& editor);

/// What the designer's dialogs (tiling, graphic split, canvas size, run selection, new animation,
/// text) need of the designer window that opens them. The designer window implements it.
class IDesignDialogHost {
public:
    virtual ~IDesignDialogHost() = default;

    /// The designer's editing engine (never null).
    virtual TDesign* Design() = 0;
    /// Where messages go.
    virtual HostUi* DialogUi() = 0;
    /// Size of the canvas bitmap in pixels.
    virtual QSize CanvasSize() = 0;
    /// Repaints the designer view.
    virtual void RedrawCanvas() = 0;
    /// Brings the designer window to the front.
    virtual void ShowDesigner() = 0;
    /// The pen colour of the designer view's canvas (a Windows colour value).
    virtual uint32_t CanvasPenColor() = 0;
    virtual void SetCanvasPenColor(uint32_t colour) = 0;
    /// The canvas bitmap takes the size and is cleared to black; the shapes stay.
    virtual void ResizeCanvas(int width, int height) = 0;
    /// A new, empty drawing on a canvas of the size filled with the colour (a 32-bit colour,
    /// alpha in the top byte).
    virtual void NewCanvas(int width, int height, uint32_t colour) = 0;
    /// Forgets the attached music file.
    virtual void ClearMusicFile() = 0;
    /// The text the text dialog last turned into shapes.
    virtual QString LastText() = 0;
    virtual void SetLastText(const QString& text) = 0;
    /// The grid editor's current layer and selection, read when a dialog needs them.
    virtual TGridTarget GridTarget() = 0;
};

/// The largest canvas side the designer offers, in pixels: the bound every movie reader keeps.
constexpr int MaxCanvasSide = MovieCanvas::MaxSide;
