#pragma once

#include <QRect>
#include <QString>

#include "forge/FrameDataUnit.h"

namespace forge {

class TUndo;

/// The beat edits of the main window's second tool bar and its direction buttons, on the
/// selected layer. Each edit first pushes onto the undo journal what it is about to change, so
/// that "撤消" restores exactly that; an edit that will change nothing pushes nothing.
namespace BeatEdit {

/// Effects of the "动作选择" box, in its order.
enum TEffect { efMove, efCenterTwo, efJiaoCuo, efXieXiang, efLuoXuan, efSType, efFangGuang, efVType };
inline constexpr int EffectCount = 8;

/// The glyph the direction button of `direction` (0 right, 1 left, 2 down, 3 up) shows for the
/// effect: where that effect moves the colours. Empty outside the tables.
QString DirectionGlyph(int effect, int direction);

/// The whole grid of the layer as a cell rectangle.
QRect WholeGrid(const TLayer& layer);
/// The rectangle the edits work on: the block while one exists, else the whole grid.
QRect WorkRect(const TLayer& layer, bool blockMode, const QRect& block);

/// Counts a direction press: the counter goes up by one; when it reaches the action increment
/// it returns to 0 and the press is a step (true), otherwise a plain press (false).
bool CountPress(int& counter, int actionIncrement);

/// Overwrite mode only: true when `count` beats after the current one run past the last beat.
bool RunsPastEnd(const TLayer& layer, int current, int count, bool insertMode);

/// One direction press.
struct TMove {
    int Direction = 0; ///< 0 right, 1 left, 2 down, 3 up
    int Effect = efMove;
    int Current = 0;   ///< the current beat
    int Count = 1;     ///< "节拍增量"
    QRect Rect;        ///< cells the effect works on
    bool Step = false; ///< a step (inserts or overwrites Count beats) or a plain press
    bool InsertMode = true;
    bool UseCycle = false;
    bool UseFill = false;
    TColor FillColor = 0;
};

struct TMoveResult {
    bool Changed = false;
    /// Overwrite mode: the press would run past the last beat; nothing was written.
    bool PastEnd = false;
    /// The beat to show next.
    int Position = 0;
};

/// Runs the effect of the press on the current beat and puts its new beat into the layer:
/// insert mode, step: Count copies inserted after the current beat (the first replacing a
/// placeholder beat), position Count beats on; insert mode, plain press: the current beat
/// becomes the new beat; overwrite mode, step: the rectangle copied into the Count beats after
/// the current one, position Count beats on; overwrite mode, plain press: into the current beat.
/// An effect that gives no new beat (no wrap-around for this effect, a rectangle off the grid)
/// changes and journals nothing.
TMoveResult ApplyMove(TLayer& layer, TUndo& undo, const TMove& move);

/// "删除节拍": deletes the current beat unless it is the untouched placeholder. Returns the beat
/// to show (the old position, limited to the new last beat); `changed` says whether a beat went.
int DeleteBeat(TLayer& layer, TUndo& undo, int current, bool& changed);

/// "删除当前块": the rectangle of the current beat becomes black.
bool ClearBlock(TLayer& layer, TUndo& undo, int current, const QRect& rect);

/// "全亮": every cell of the rectangle of the current beat takes the colour.
bool FillBeat(TLayer& layer, TUndo& undo, int current, const QRect& rect, TColor colour);

struct TSaveResult {
    bool Changed = false;
    /// Overwrite mode: the end of the layer came before `count` beats were written.
    bool ReachedEnd = false;
    int Position = 0;
};

/// "保存(&Q)": insert mode puts `count` copies of the current beat after it (the first replacing
/// a placeholder beat) and moves on by `count`; overwrite mode copies the rectangle of the
/// current beat into the following beats one by one, up to `count` of them or the last beat.
TSaveResult SaveBeat(TLayer& layer, TUndo& undo, int current, int count, bool insertMode, const QRect& rect);

} // namespace BeatEdit
} // namespace forge
