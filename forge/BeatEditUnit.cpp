/*
 * Beat edits done as free functions on a layer and its undo journal. Each function checks the
 * current beat first and returns without journalling when it is out of range. Otherwise it pushes
 * a journal entry (start, count, kind) covering exactly the beats it will change, and only then
 * changes the layer. Positions returned to the caller are clamped to the layer. ApplyMove builds
 * the effect and asks it for a beat before journalling, so an effect that gives nothing leaves the
 * journal untouched.
 */
#include "forge/BeatEditUnit.h"

#include <algorithm>

#include "forge/UndoUnit.h"
#include "studio/grid/VexoActionUnit.h"

namespace forge::BeatEdit {

namespace {

bool ValidBeat(const TLayer& layer, int current) {
    return current >= 0 && current < layer.FrameCount();
}

int LimitToLayer(const TLayer& layer, int position) {
    // Clamps to 0 .. FrameCount-1, and to 0 on an empty layer: with 5 beats, 7 gives 4.
    return std::clamp(position, 0, std::max(layer.FrameCount() - 1, 0));
}

/// Copies the rectangle's cells (clipped to the beats) from one beat to another.
void CopyCells(const TFrameData& source, TFrameData& target, const QRect& rect) {
    // Rows and columns are clipped to 0 and to the target beat's size; the source is read at the
    // same cells.
    for (int r = std::max(rect.top(), 0); r <= std::min(rect.bottom(), target.Rows() - 1); ++r)
        for (int c = std::max(rect.left(), 0); c <= std::min(rect.right(), target.Cols() - 1); ++c)
            target.SetCell(r, c, source.GetCell(r, c));
}

} // namespace

QString DirectionGlyph(int effect, int direction) {
    return ::DirectionGlyph(effect, direction);
}

QRect WholeGrid(const TLayer& layer) {
    return CellRect(0, 0, layer.Cols() - 1, layer.Rows() - 1);
}

QRect WorkRect(const TLayer& layer, bool blockMode, const QRect& block) {
    return blockMode ? block : WholeGrid(layer);
}

// With an increment of 3, presses 1 and 2 return false and press 3 returns true and resets the
// counter; an increment of 1 or less makes every press a step.
bool CountPress(int& counter, int actionIncrement) {
    ++counter;
    if (counter < actionIncrement) return false;
    counter = 0;
    return true;
}

bool RunsPastEnd(const TLayer& layer, int current, int count, bool insertMode) {
    // The 64-bit sum avoids overflow for huge counts. With 10 beats, current 7 and count 3: 10 >
    // 9, so the press runs past the end. Insert mode never does.
    return !insertMode && int64_t(current) + count > layer.FrameCount() - 1;
}

TMoveResult ApplyMove(TLayer& layer, TUndo& undo, const TMove& move) {
    TMoveResult result;
    // Set before the early returns, so even a refused press reports a valid beat.
    result.Position = LimitToLayer(layer, move.Current);
    if (!ValidBeat(layer, move.Current) || move.Count < 1) return result;
    const int n = move.Count;
    if (RunsPastEnd(layer, move.Current, n, move.InsertMode)) {
        result.PastEnd = true;
        return result;
    }

    // The command's Insert follows Step and its Apply follows InsertMode.
    TVexoCommand command(&layer);
    command.Insert = move.Step;
    command.UseCycle = move.UseCycle;
    command.Apply = move.InsertMode;
    command.UseFill = move.UseFill;
    command.FillColor = move.FillColor;
    IVexoCommand* effect = command.EffectByKind(move.Effect);
    if (!effect) return result;
    // The journal must only say what the press really does: an effect without a new beat for
    // these settings leaves the layer (and the journal) alone.
    std::unique_ptr<IBeat> probe =
        move.UseCycle  ? effect->Cycle(move.Direction, move.Current, move.Rect)
        : move.UseFill ? effect->StepFill(move.Direction, move.Current, move.FillColor, move.Rect)
                       : effect->Step(move.Direction, move.Current, move.Rect);
    // This trial beat only decides whether anything happens; Execute below produces the beats that
    // are actually written.
    if (!probe) return result;

    // Insert step: Count appended beats after the current one, or from 0 when a placeholder is
    // replaced. Overwrite step: the Count beats after the current one. Plain press: the current
    // beat alone.
    if (move.Step && move.InsertMode)
        undo.Push(layer.Placeholder() ? 0 : move.Current + 1, n, TUndo::ukAppended);
    else if (move.Step)
        undo.Push(move.Current + 1, n, TUndo::ukOverwriting);
    else
        undo.Push(move.Current, 1, TUndo::ukOverwriting);

    command.Execute(move.Direction, move.Current, effect, n, move.Rect);
    result.Changed = true;
    // Insert step with 10 beats, current 9 and Count 3 gives 13 beats and position 12; a plain
    // press stays on the current beat.
    result.Position = LimitToLayer(layer, move.Step ? move.Current + n : move.Current);
    return result;
}

int DeleteBeat(TLayer& layer, TUndo& undo, int current, bool& changed) {
    changed = false;
    // The placeholder beat is never deleted; the position is only clamped.
    if (!ValidBeat(layer, current) || layer.Placeholder()) return LimitToLayer(layer, current);
    undo.Push(current, 1, TUndo::ukDeleting);
    layer.DeleteFrame(current);
    changed = true;
    // Deleting the last beat moves the position back to the new last beat.
    return LimitToLayer(layer, current);
}

bool ClearBlock(TLayer& layer, TUndo& undo, int current, const QRect& rect) {
    if (!ValidBeat(layer, current)) return false;
    undo.Push(current, 1, TUndo::ukOverwriting);
    // A beat range from current to current, so only the current beat is cleared.
    layer.ClearRect(current, current, rect);
    return true;
}

bool FillBeat(TLayer& layer, TUndo& undo, int current, const QRect& rect, TColor colour) {
    if (!ValidBeat(layer, current)) return false;
    undo.Push(current, 1, TUndo::ukOverwriting);
    TFrameData& beat = layer.GetFrame(current);
    for (int r = std::max(rect.top(), 0); r <= std::min(rect.bottom(), beat.Rows() - 1); ++r)
        for (int c = std::max(rect.left(), 0); c <= std::min(rect.right(), beat.Cols() - 1); ++c)
            beat.SetCell(r, c, colour);
    // The beat is the user's now, even when the colour was black.
    if (layer.Placeholder()) beat.SetCell(0, 0, beat.GetCell(0, 0));
    return true;
}

TSaveResult SaveBeat(TLayer& layer, TUndo& undo, int current, int count, bool insertMode, const QRect& rect) {
    TSaveResult result;
    result.Position = LimitToLayer(layer, current);
    if (!ValidBeat(layer, current) || count < 1) return result;
    // The beat is copied before the layer changes, so every insertion and overwrite uses the
    // original content.
    const TFrameData copy(layer.GetFrame(current));
    if (insertMode) {
        // When the first insertion replaces a placeholder, the journal range starts at 0.
        undo.Push(layer.Placeholder() ? 0 : current + 1, count, TUndo::ukInserted);
        for (int i = 0; i < count; ++i)
            layer.InsertFrame(current, std::make_unique<TFrameData>(copy));
        result.Changed = true;
        result.Position = LimitToLayer(layer, current + count);
        return result;
    }
    // Only as many beats as actually follow are journalled: 10 beats, current 7 and count 5
    // journal 2.
    const int following = std::min(count, layer.FrameCount() - 1 - current);
    // On the last beat nothing follows: nothing to write and nothing to journal.
    if (following > 0) undo.Push(current + 1, following, TUndo::ukOverwriting);
    int position = current;
    for (int i = 0; i < count; ++i) {
        // Stops when no beat follows and flags that fewer than count were written.
        if (position + 1 >= layer.FrameCount()) {
            result.ReachedEnd = true;
            break;
        }
        CopyCells(copy, layer.GetFrame(position + 1), rect);
        ++position;
        result.Changed = true;
    }
    result.Position = position;
    return result;
}

} // namespace forge::BeatEdit
