#pragma once

#include <QRect>

#include "forge/FrameDataUnit.h"

namespace forge {

class TUndo;

/// The beat and block commands that work on a range of beats of the selected layer: copy, cut,
/// clear and delete, beat doubling, colour removal, deleting odd or even beats, and pasting the
/// beat or block clipboard. Ranges are given by their first and last beat (0-based, inclusive);
/// a range the layer does not hold changes nothing. Every change that can be taken back is
/// journalled before it is made.
namespace RangeEdit {

/// True when first..last lies inside the layer and first <= last.
bool ValidRange(const TLayer& layer, int first, int last);

/// The block rectangle of beats first..last into the clipboard (emptied first).
bool CopyBlock(const TLayer& layer, int first, int last, const QRect& rect, TFrameList& clipboard);
/// Copy, then the rectangle of those beats black.
bool CutBlock(TLayer& layer, TUndo& undo, int first, int last, const QRect& rect, TFrameList& clipboard);
/// The rectangle of beats first..last black.
bool ClearBlock(TLayer& layer, TUndo& undo, int first, int last, const QRect& rect);

/// Whole beats first..last into the clipboard (emptied first).
bool CopyBeats(const TLayer& layer, int first, int last, TFrameList& clipboard);
/// Copy, then delete them; a layer left without beats keeps one blank beat.
bool CutBeats(TLayer& layer, TUndo& undo, int first, int last, TFrameList& clipboard);
/// Deletes beats first..last; a layer left without beats keeps one blank beat.
bool DeleteBeats(TLayer& layer, TUndo& undo, int first, int last);
/// True when a layer of `beats` beats of this grid stays within the paste limits below.
bool FitsInMemory(const TLayer& layer, int64_t beats);
/// Each beat of the range is followed by `times` copies of itself; false (nothing changed) when
/// the program would not fit in memory.
bool DoubleBeats(TLayer& layer, TUndo& undo, int first, int last, int times);

/// Levels 0..15 of the three channels.
struct TLevels {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};
/// Every cell of beats first..last whose colour, at four bits per channel, equals `from` takes
/// the colour of the levels `to` (each level times 17).
bool RemoveColour(TLayer& layer, TUndo& undo, int first, int last, const TLevels& from, const TLevels& to);
/// Deletes, from the last beat of the range back to the first, each beat whose number counted
/// from 1 is odd (`odd`) or even. Journalled as the range deleted and the kept beats inserted,
/// so two undo steps give the range back.
bool DeleteOddEven(TLayer& layer, TUndo& undo, int first, int last, bool odd);

/// "粘贴方向" of the paste dialogs.
enum TPasteDirection { pdNormal = 0, pdReversed = 1, pdMirrored = 2, pdFlipped = 3 };

struct TPasteOptions {
    bool Insert = true; ///< "插入", else "覆盖"
    int Direction = pdNormal;
    int Start = 0; ///< the beat the paste starts at
    int Times = 1; ///< "粘贴次数"
    /// Overwrite only: black clipboard cells leave the beat's cell.
    bool Transparent = false;
    /// Overwrite only: 0 copy, 1 larger of each channel, 2 smaller, 3 mask.
    int Operation = 0;
};

enum class TPasteOutcome { EmptyClipboard, WrongSize, TooLarge, NotPasted, Pasted };

/// Largest program a paste may leave: beats, and bytes of cells.
inline constexpr int64_t MaxPastedBeats = 1000000;
inline constexpr int64_t MaxPastedBytes = int64_t(4) << 30;
/// What the paste dialogs show for `TPasteOutcome::TooLarge`.
inline const char* const TooManyBeatsText = "粘贴后的节拍太多,无法粘贴";

/// Pastes the clipboard `Times` times into the rectangle, round i at beat Start + i x clipboard
/// count. Insert: new beats made from the start beat with the rectangle replaced, inserted before
/// the start beat (after it when it is the last beat), journalled as one record of exactly the
/// inserted beats. Overwrite: the layer's overwrite paste; the beats it overwrites are saved in
/// one record and beats it appends past the end in a second, so undo takes back all of it.
/// A rectangle of another size than the clipboard's shows the layer's size message.
TPasteOutcome Paste(TLayer& layer, TUndo& undo, const TFrameList& clipboard, const QRect& rect,
                    const TPasteOptions& options);

} // namespace RangeEdit
} // namespace forge
