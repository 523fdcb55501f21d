#pragma once

#include "studio/grid/FrameDataUnit.h"

class HostUi;
class TFrameDesignHelper;

/// What the block-action window and the beat-range and paste dialogs need of the grid editor
/// that opens them. VexoStudio's grid-program editor window and VexoForge's main window
/// implement it.
class IBlockHost {
public:
    virtual ~IBlockHost() = default;

    /// The editing engine (its current layer and section are the ones edited).
    virtual TFrameDesignHelper* BlockEngine() = 0;
    /// Where messages go.
    virtual HostUi* BlockUi() = 0;
    /// The shown beat (0-based).
    virtual int BlockCurrentBeat() const = 0;
    /// The editor's block rectangle.
    virtual TGridRect BlockArea() const = 0;
    virtual void SetBlockArea(const TGridRect& rect) = 0;
    /// True while block definition is armed or a block is defined (the "块定义" command is off).
    virtual bool BlockDefinitionArmed() const = 0;
    /// The number of beats changed: the beat scroll bar follows.
    virtual void BeatsChanged() = 0;
    /// The cells changed: the grid is repainted.
    virtual void GridChanged() = 0;
    /// Shows the block-action window of that layout (made when it does not exist) and closes
    /// the other one.
    virtual void ShowBlockActionWindow(bool horizontal) = 0;
    /// Rows and columns of the grid the block lies in; false without one. By default those of
    /// the engine's current layer.
    virtual bool BlockGridSize(int& rows, int& cols);
};
