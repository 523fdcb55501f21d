#include "forge/RangeEditUnit.h"

#include <algorithm>

#include "forge/UndoUnit.h"

namespace forge::RangeEdit {

namespace {

int Count(int first, int last) {
    return last - first + 1;
}

/// A beat that is the user's from now on: the layer no longer treats it as the untouched blank.
void Claim(TLayer& layer) {
    if (layer.Placeholder()) {
        TFrameData& beat = layer.GetFrame(0);
        beat.SetCell(0, 0, beat.GetCell(0, 0));
    }
}

} // namespace

bool ValidRange(const TLayer& layer, int first, int last) {
    return first >= 0 && first <= last && last < layer.FrameCount();
}

bool CopyBlock(const TLayer& layer, int first, int last, const QRect& rect, TFrameList& clipboard) {
    if (!ValidRange(layer, first, last)) return false;
    layer.CopyBlock(first, Count(first, last), rect, clipboard);
    return true;
}

bool CutBlock(TLayer& layer, TUndo& undo, int first, int last, const QRect& rect, TFrameList& clipboard) {
    if (!CopyBlock(layer, first, last, rect, clipboard)) return false;
    undo.Push(first, Count(first, last), TUndo::ukOverwriting);
    layer.ClearRect(first, last, rect);
    return true;
}

bool ClearBlock(TLayer& layer, TUndo& undo, int first, int last, const QRect& rect) {
    if (!ValidRange(layer, first, last)) return false;
    undo.Push(first, Count(first, last), TUndo::ukOverwriting);
    layer.ClearRect(first, last, rect);
    return true;
}

bool CopyBeats(const TLayer& layer, int first, int last, TFrameList& clipboard) {
    if (!ValidRange(layer, first, last)) return false;
    layer.CopyBeats(first, Count(first, last), clipboard);
    return true;
}

bool CutBeats(TLayer& layer, TUndo& undo, int first, int last, TFrameList& clipboard) {
    if (!CopyBeats(layer, first, last, clipboard)) return false;
    return DeleteBeats(layer, undo, first, last);
}

bool DeleteBeats(TLayer& layer, TUndo& undo, int first, int last) {
    if (!ValidRange(layer, first, last)) return false;
    undo.Push(first, Count(first, last), TUndo::ukDeleting);
    layer.DeleteFrames(first, Count(first, last));
    return true;
}

bool FitsInMemory(const TLayer& layer, int64_t beats) {
    return beats <= MaxPastedBeats &&
           beats * layer.Rows() * layer.Cols() * int64_t(sizeof(TColor)) <= MaxPastedBytes;
}

bool DoubleBeats(TLayer& layer, TUndo& undo, int first, int last, int times) {
    if (!ValidRange(layer, first, last) || times < 1) return false;
    const int n = Count(first, last);
    if (!FitsInMemory(layer, layer.FrameCount() + int64_t(n) * times)) return false;
    undo.Push(first, n, TUndo::ukDeleting);
    undo.Push(first, n * (times + 1), TUndo::ukInserted);
    // A copy of the blank placeholder beat must be inserted, not taken into the placeholder.
    Claim(layer);
    for (int i = last; i >= first; --i) {
        const TFrameData beat(layer.GetFrame(i));
        for (int k = 0; k < times; ++k)
            layer.InsertFrame(i, std::make_unique<TFrameData>(beat));
    }
    return true;
}

bool RemoveColour(TLayer& layer, TUndo& undo, int first, int last, const TLevels& from, const TLevels& to) {
    if (!ValidRange(layer, first, last)) return false;
    undo.Push(first, Count(first, last), TUndo::ukOverwriting);
    const TColor replacement = RGB(to.Red * 17, to.Green * 17, to.Blue * 17);
    for (int i = first; i <= last; ++i) {
        TFrameData& beat = layer.GetFrame(i);
        for (int r = 0; r < beat.Rows(); ++r)
            for (int c = 0; c < beat.Cols(); ++c) {
                const TColor cell = beat.GetCell(r, c);
                if (int(cell & 0xFF) >> 4 == from.Red && int((cell >> 8) & 0xFF) >> 4 == from.Green &&
                    int((cell >> 16) & 0xFF) >> 4 == from.Blue)
                    beat.SetCell(r, c, replacement);
            }
    }
    return true;
}

bool DeleteOddEven(TLayer& layer, TUndo& undo, int first, int last, bool odd) {
    if (!ValidRange(layer, first, last)) return false;
    const int n = Count(first, last);
    int deleted = 0;
    for (int i = first; i <= last; ++i)
        if (((i + 1) % 2 == 1) == odd) ++deleted;
    if (deleted == 0) return false;
    // Later records must still find their beats: the range goes out and the kept beats come back
    // in, both in the journal.
    undo.Push(first, n, TUndo::ukDeleting);
    if (n - deleted > 0) undo.Push(first, n - deleted, TUndo::ukInserted);
    for (int i = last; i >= first; --i)
        if (((i + 1) % 2 == 1) == odd) layer.DeleteFrame(i);
    return true;
}

TPasteOutcome Paste(TLayer& layer, TUndo& undo, const TFrameList& clipboard, const QRect& rect,
                    const TPasteOptions& o) {
    if (clipboard.empty()) return TPasteOutcome::EmptyClipboard;
    const int beats = layer.FrameCount();
    if (beats == 0 || o.Start < 0 || o.Start >= beats || o.Times < 1) return TPasteOutcome::NotPasted;
    if (!layer.CheckPasteSize(rect, *clipboard[0])) return TPasteOutcome::WrongSize;
    const int k = int(clipboard.size());
    const int64_t total = int64_t(o.Times) * k;
    // A paste of a long clipboard many times over must not grow the program beyond memory.
    const int64_t after = beats + (o.Insert ? total : std::max<int64_t>(0, total - (beats - o.Start)));
    if (!FitsInMemory(layer, after)) return TPasteOutcome::TooLarge;

    if (o.Insert) {
        // The new beats land before the start beat, after it when it is the last one, and in
        // place of a blank placeholder beat.
        const int at = layer.Placeholder() ? 0 : (o.Start == beats - 1 ? o.Start + 1 : o.Start);
        undo.Push(at, int(total), TUndo::ukInserted);
        const TFrameData templ(layer.GetFrame(o.Start));
        for (int i = 0; i < o.Times; ++i) {
            const int s = o.Start + i * k;
            switch (o.Direction) {
            case pdReversed:
                layer.PasteInsertReversed(s, clipboard, templ, rect);
                break;
            case pdMirrored:
                layer.PasteInsertMirrored(s, clipboard, templ, rect);
                break;
            case pdFlipped:
                layer.PasteInsertFlipped(s, clipboard, templ, rect);
                break;
            default:
                layer.PasteInsert(s, clipboard, templ, rect);
            }
        }
        return TPasteOutcome::Pasted;
    }

    undo.Push(o.Start, int(std::min<int64_t>(total, beats - o.Start)), TUndo::ukOverwriting);
    for (int i = 0; i < o.Times; ++i) {
        const int s = o.Start + i * k;
        switch (o.Direction) {
        case pdReversed:
            layer.PasteOverReversed(s, clipboard, rect, o.Transparent, o.Operation);
            break;
        case pdMirrored:
            layer.PasteOverMirrored(s, clipboard, rect, o.Transparent, o.Operation);
            break;
        case pdFlipped:
            layer.PasteOverFlipped(s, clipboard, rect, o.Transparent, o.Operation);
            break;
        default:
            layer.PasteOver(s, clipboard, rect, o.Transparent, o.Operation);
        }
    }
    // Beats appended past the old end: a record of its own, so undo removes them as well. It
    // names beats only, so making it after the paste says the same as before it.
    if (layer.FrameCount() > beats) undo.Push(beats, layer.FrameCount() - beats, TUndo::ukAppended);
    return TPasteOutcome::Pasted;
}

} // namespace forge::RangeEdit
