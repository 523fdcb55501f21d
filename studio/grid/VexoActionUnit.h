#pragma once

#include "studio/grid/BeatSequence.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

/// A cell packed as row * 65536 + column.
using TCellList = std::vector<int32_t>;
/// A list of cell lists: stripes or rings, each passing its colour on as a whole.
using TCellLists = std::vector<TCellList>;

/// The rectangle with the given inclusive corners.
QRect RectLTRB(int left, int top, int right, int bottom);
int32_t PackCell(int row, int col);

/// The glyph a direction button (direction 0 right, 1 left, 2 down, 3 up) shows for an effect
/// (0 "移动" to 7 "V型移动", in the order of the editors' effect boxes): where that effect moves
/// the colours. Empty outside the tables.
QString DirectionGlyph(int effect, int direction);

/// One running-light effect. Each operation computes the next beat from beat `index` of the layer
/// inside the rectangle (left, top, right, bottom inclusive) and returns it as a new beat owned by
/// the caller, or null: for a rectangle outside the grid, a missing layer or beat, a direction
/// outside 0..3, and for Cycle of the effects that have no wrap-around.
class IVexoCommand {
public:
    virtual ~IVexoCommand() = default;
    /// Cells entering the moving area keep their old values.
    virtual std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) = 0;
    /// Cells entering the moving area get the colour.
    virtual std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) = 0;
    /// Cells entering the moving area get the cells that leave it (wrap-around).
    virtual std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) = 0;
};

/// Pushes one colour into a rectangle from one side and inserts the result after the beat.
class IMoveColor {
public:
    virtual ~IMoveColor() = default;
    virtual void PushFromBottom(int index, const QRect& rect, uint32_t colour) = 0;
    virtual void PushFromLeft(int index, const QRect& rect, uint32_t colour) = 0;
    virtual void PushFromRight(int index, const QRect& rect, uint32_t colour) = 0;
    virtual void PushFromTop(int index, const QRect& rect, uint32_t colour) = 0;
};

/// What happens to the cells that enter a shifted area.
enum class TEntering { Keep, Fill, Wrap };

/// Base of every effect: the layer worked on, the rectangle check, the snake and spiral paths
/// with their steps, the stripe lists and the list shift.
class TVexoAction {
public:
    explicit TVexoAction(IBeatSequence* layer);
    virtual ~TVexoAction();
    TVexoAction(const TVexoAction&) = delete;
    TVexoAction& operator=(const TVexoAction&) = delete;

    /// The beats worked on; not owned; may be null (every operation then does nothing).
    IBeatSequence* Layer = nullptr;

    /// True when a layer is set and the rectangle is non-empty and lies inside its grid.
    bool CheckRect(const QRect& rect) const;
    /// Beat `index` of the layer when the rectangle passes the check and the beat exists.
    std::unique_ptr<IBeat> SourceBeat(int index, const QRect& rect) const;

    /// The snake of direction 0..3 over the rectangle (row by row for 0 and 1, column by column
    /// for 2 and 3), starting at its first cell.
    static TCellList SnakePath(int direction, const QRect& rect);
    /// Spiral A: down the left column, right along the bottom, up the right column, left along
    /// the top, then inwards. Spiral B: right along the top, down the right column, left along
    /// the bottom, up the left column, then inwards.
    static TCellList SpiralA(const QRect& rect);
    static TCellList SpiralB(const QRect& rect);
    /// Forward: every cell of the path takes the old colour of the one before it, the first
    /// cell entering; backward: of the one after it, the last cell entering. Fill gives the
    /// entering cell the colour, otherwise it keeps its colour.
    static std::unique_ptr<IBeat> PathStep(const IBeat& beat, const TCellList& path, bool forward, bool fill,
                                           uint32_t colour);

    /// The "/" stripes (row - top + column - left = d) from the top-left corner, and the "\"
    /// stripes (row - top + right - column = d) from the top-right corner. A stripe is listed
    /// from its uppermost cell while d <= h, from its lowest cell after. Nothing for a rectangle
    /// that fails the check.
    TCellLists AntiDiagonalStripes(const QRect& rect) const;
    TCellLists DiagonalStripes(const QRect& rect) const;
    /// Each list passes on the old colour of its first listed cell (black for an empty first
    /// list, the previous list's colour for an empty list midway). Forward: list k takes the
    /// colour of list k - 1, list 0 keeps; backward: list k takes that of list k + 1, the last
    /// list keeps.
    static std::unique_ptr<IBeat> ListShift(const IBeat& beat, const TCellLists& lists, bool forward);
};

/// The twelve one-cell shifts of a rectangle: right, left, down and up, each with entering cells
/// kept, filled with a colour or wrapped round from the opposite edge.
class TCustomVexoAction : public TVexoAction {
public:
    using TVexoAction::TVexoAction;

    std::unique_ptr<IBeat> ShiftRight(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftLeft(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftDown(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftUp(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftRightFill(const IBeat& beat, const QRect& rect, uint32_t colour) const;
    std::unique_ptr<IBeat> ShiftLeftFill(const IBeat& beat, const QRect& rect, uint32_t colour) const;
    std::unique_ptr<IBeat> ShiftDownFill(const IBeat& beat, const QRect& rect, uint32_t colour) const;
    std::unique_ptr<IBeat> ShiftUpFill(const IBeat& beat, const QRect& rect, uint32_t colour) const;
    std::unique_ptr<IBeat> ShiftRightCycle(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftLeftCycle(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftDownCycle(const IBeat& beat, const QRect& rect) const;
    std::unique_ptr<IBeat> ShiftUpCycle(const IBeat& beat, const QRect& rect) const;

protected:
    /// Side 0 right, 1 left, 2 down, 3 up: writes into `target` the cells of `beat` moved by
    /// one inside the rectangle, and the entering edge as `entering` says.
    static void ShiftInto(const IBeat& beat, IBeat& target, const QRect& rect, int side, TEntering entering,
                          uint32_t colour);
    static std::unique_ptr<IBeat> Shift(const IBeat& beat, const QRect& rect, int side, TEntering entering,
                                        uint32_t colour);
};

class TCustomSTypeAction : public TVexoAction {
public:
    using TVexoAction::TVexoAction;
};

class TCustomXieXiangAction : public TVexoAction {
public:
    using TVexoAction::TVexoAction;
};

/// Adds the rings and the quarter operations; stripes and list shifts go through an inner
/// diagonal action on the same layer.
class TCustomFangGuangAction : public TVexoAction {
public:
    explicit TCustomFangGuangAction(IBeatSequence* layer);
    ~TCustomFangGuangAction() override;

    std::unique_ptr<TCustomXieXiangAction> XieXiang;

    /// ceil(min(h + 1, w + 1) / 2) rings from the outermost in; ring i is the border of the
    /// rectangle shrunk by i on every side, listed clockwise from its top-left corner.
    TCellLists RingLists(const QRect& rect) const;
    /// The top-left quarter: ceil((h + 1) / 2) rows by ceil((w + 1) / 2) columns.
    static QRect TopLeftQuarter(const QRect& rect);
    /// Copies the top-left quarter into the other three: mirrored left-right (top-right), turned
    /// by half a turn (bottom-right) and mirrored top-bottom (bottom-left).
    static void QuarterMirror(IBeat& beat, const QRect& rect);
};

/// Effect 0, "移动": the rectangle shifts right, left, down or up.
class TVexoMove : public TCustomVexoAction, public IVexoCommand {
public:
    using TCustomVexoAction::TCustomVexoAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, TEntering entering,
                               uint32_t colour);
};

/// Effect 1, "中对称移动": the two halves shift apart (0, 2) or together (1, 3), sideways (0, 1)
/// or up and down (2, 3).
class TVexoCenterTwo : public TCustomVexoAction, public IVexoCommand {
public:
    using TCustomVexoAction::TCustomVexoAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, TEntering entering,
                               uint32_t colour);
};

/// Effect 2, "交错移动": alternate rows (0, 1) or columns (2, 3) shift in opposite directions.
class TVexoJiaoCuo : public TCustomVexoAction, public IVexoCommand {
public:
    using TCustomVexoAction::TCustomVexoAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, TEntering entering,
                               uint32_t colour);
};

/// Effect 3, "斜向移动": colours flow along the diagonal stripes towards a corner.
class TVexoXieXiang : public TCustomXieXiangAction, public IVexoCommand {
public:
    using TCustomXieXiangAction::TCustomXieXiangAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, bool fill, uint32_t colour);
};

/// Effect 4, "螺旋移动": cells run along a spiral, inwards (0, 2) or outwards (1, 3).
class TVexoLuoXuan : public TCustomVexoAction, public IVexoCommand {
public:
    using TCustomVexoAction::TCustomVexoAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, bool fill, uint32_t colour);
};

/// Effect 5, "S型移动": cells run forward along a snake.
class TVexoSType : public TCustomSTypeAction, public IVexoCommand {
public:
    using TCustomSTypeAction::TCustomSTypeAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, bool fill, uint32_t colour);
};

/// Effect 6, "放光芒移动": colours flow inwards (0) or outwards (1) over the rings, or out to
/// (2) or in from (3) the four corners.
class TVexoFangGuang : public TCustomFangGuangAction, public IVexoCommand {
public:
    using TCustomFangGuangAction::TCustomFangGuangAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, bool fill, uint32_t colour);
};

/// Effect 7, "V型移动": one half runs a stripe flow and is mirrored into the other half.
class TVexoVType : public TCustomFangGuangAction, public IVexoCommand {
public:
    using TCustomFangGuangAction::TCustomFangGuangAction;
    std::unique_ptr<IBeat> Step(int direction, int index, const QRect& rect) override;
    std::unique_ptr<IBeat> StepFill(int direction, int index, uint32_t colour, const QRect& rect) override;
    std::unique_ptr<IBeat> Cycle(int direction, int index, const QRect& rect) override;

private:
    std::unique_ptr<IBeat> Run(int direction, int index, const QRect& rect, bool fill, uint32_t colour);
};

/// Pushes a colour into a rectangle from one side; the new beat goes right after the beat.
class TMoveColorAction : public TCustomVexoAction, public IMoveColor {
public:
    using TCustomVexoAction::TCustomVexoAction;
    void PushFromBottom(int index, const QRect& rect, uint32_t colour) override;
    void PushFromLeft(int index, const QRect& rect, uint32_t colour) override;
    void PushFromRight(int index, const QRect& rect, uint32_t colour) override;
    void PushFromTop(int index, const QRect& rect, uint32_t colour) override;

private:
    void Push(int index, const QRect& rect, int side, uint32_t colour);
};

/// Runs one effect on a beat and puts the result into the layer: inserted after it, replacing
/// it, or (with Apply off) only its rectangle copied into the following beats or the beat itself.
class TVexoCommand {
public:
    /// Creates the eight effects on the layer; none with a null layer.
    explicit TVexoCommand(IBeatSequence* layer);
    ~TVexoCommand();
    TVexoCommand(const TVexoCommand&) = delete;
    TVexoCommand& operator=(const TVexoCommand&) = delete;

    uint32_t FillColor = 0;
    bool Apply = false;
    IBeatSequence* Layer = nullptr;
    std::unique_ptr<IVexoCommand> CenterTwo, FangGuang, JiaoCuo, LuoXuan, Move, SType, VType, XieXiang;
    bool UseFill = false;
    /// Has priority over UseFill.
    bool UseCycle = false;
    bool Insert = false;

    void DoMove(int direction, int index, int count, const QRect& rect);
    void DoCenterTwo(int direction, int index, int count, const QRect& rect);
    void DoJiaoCuo(int direction, int index, int count, const QRect& rect);
    void DoXieXiang(int direction, int index, int count, const QRect& rect);
    void DoLuoXuan(int direction, int index, int count, const QRect& rect);
    void DoSType(int direction, int index, int count, const QRect& rect);
    void DoFangGuang(int direction, int index, int count, const QRect& rect);
    void DoVType(int direction, int index, int count, const QRect& rect);
    /// The effect of a kind in the order of the editors' effect box (0 "移动" .. 7 "V型移动"),
    /// or null for any other kind.
    IVexoCommand* EffectByKind(int kind) const;
    /// `Execute` with the effect of the kind; nothing for an unknown kind.
    void DoKind(int kind, int direction, int index, int count, const QRect& rect);
    /// Computes the new beat from beat `index` with the effect (Cycle, StepFill or Step as the
    /// flags say) and, when there is one, puts it into the layer `count` times or once.
    void Execute(int direction, int index, IVexoCommand* effect, int count, const QRect& rect);
    /// Copies the rectangle's cells from source to target.
    static void CopyRectTo(const IBeat& source, IBeat& target, const QRect& rect);
};
