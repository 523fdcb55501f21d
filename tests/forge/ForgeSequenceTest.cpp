/*
 * Drives the real layer, the journals and the BeatEdit, RangeEdit and BeatTools calls through
 * random steps, with a plain Model following the same steps in parallel. Each step is run on the
 * engine first; the Model then applies the same effect itself, or copies the engine's beat through
 * Adopt where only the engine can compute the result (moves, colour replacement, brightness).
 * After every step, Compare checks beat count, beat contents, the placeholder flag, both journal
 * sizes and both clipboards, and keeps only the first difference. Run turns that first difference,
 * or an exception, into a TFailure naming the step and op. SequenceCheck supplies the plans and
 * the replay of a single sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "forge/BeatEditUnit.h"
#include "forge/BeatToolsUnit.h"
#include "forge/FrameDataUnit.h"
#include "forge/RangeEditUnit.h"
#include "forge/UndoUnit.h"
#include "support/SequenceCheck.h"

// Long runs of VexoForge's beat edits, range dialogs and tools on the selected layer, with undo
// and redo in between, checked after every step against a plain model: the beats as vectors of
// colour values, the placeholder flag, both clipboards and the two journals as stacks of
// records that keep their beats. VEXO_SEQ_SEED and VEXO_SEQ_STEPS run any seed for any length.

using namespace forge;
using SequenceCheck::TFailure;
using SequenceCheck::TStep;

namespace {

// kOpNames and kWeights are indexed by these values, so each holds 23 entries in exactly this
// order; opCount is not a step.
enum TOp {
    opAppend,         // beats appended by a generator (text beats, patterns): kind 0
    opPaint,          // a cell painted in the shown beat: kind 3 of it
    opDeleteBeat,     // "删除节拍"
    opClearCurrent,   // "删除当前块"
    opFillBeat,       // "全亮"
    opSaveBeat,       // "保存(&Q)", insert or overwrite mode
    opMove,           // a direction press: step or plain, insert or overwrite mode
    opCopyBeats,      // "节拍复制"
    opCopyBlock,      // "块复制"
    opCutBeats,       // "节拍剪切"
    opCutBlock,       // "块剪切"
    opClearRange,     // "块清除"
    opDeleteRange,    // "节拍删除"
    opDouble,         // "节拍加倍"
    opRemoveColour,   // "去除颜色"
    opOddEven,        // odd or even beats deleted
    opPaste,          // beat or block paste, insert or overwrite, four directions
    opReplaceColours, // "颜色替换"
    opStagger,        // "错位粘贴" (no record)
    opBrightness,     // brightness of every beat (no record)
    opUndo,
    opRedo,
    opUndoRun, // several undos, then several redos
    opCount
};

const std::vector<const char*> kOpNames = {
    "opAppend",      "opPaint",      "opDeleteBeat",   "opClearCurrent", "opFillBeat", "opSaveBeat",
    "opMove",        "opCopyBeats",  "opCopyBlock",    "opCutBeats",     "opCutBlock", "opClearRange",
    "opDeleteRange", "opDouble",     "opRemoveColour", "opOddEven",      "opPaste",    "opReplaceColours",
    "opStagger",     "opBrightness", "opUndo",         "opRedo",         "opUndoRun"};

// Relative chance of each op in a random plan. Undo, at 14, is the most frequent, so journals are
// replayed often.
const std::vector<int> kWeights = {6, 10, 4, 2, 2, 3, 6, 3, 3, 2, 2, 2, 4, 2, 2, 2, 8, 3, 1, 1, 14, 8, 3};

// Cells are stored row-major, so cell (row, col) is index row * kCols + col of a 12-entry beat.
constexpr int kRows = 3, kCols = 4;
/// Edits that would grow the layer past this many beats are left out, to keep runs quick.
constexpr int kCap = 40;

using FBeat = std::vector<TColor>;

// A journal entry as the Model keeps it. Kind is a TUndo kind, and Saved holds beat copies only
// for deleting and overwriting records.
struct FRecord {
    int Kind = 0, Start = 0, Count = 0;
    std::vector<FBeat> Saved;
    /// The layer's only beat was the untouched blank when the record was made.
    bool Placeholder = false;
};

/// The plain model of the layer: its beats, whether the only beat is the untouched blank, and
/// the journals.
struct Model {
    // The expected beats, in layer order, always at least one.
    std::vector<FBeat> Beats;
    bool Placeholder = false;
    // Clipboard contents: BlockClip holds sub-rectangles of BlockRows by BlockCols cells, stored
    // row-major.
    std::vector<FBeat> BeatClip, BlockClip;
    int BlockRows = 0, BlockCols = 0;
    // The back of each vector is the record that the next undo or redo replays.
    std::vector<FRecord> Undo, Redo;

    int N() const { return int(Beats.size()); }
    static FBeat Black() { return FBeat(size_t(kRows * kCols), 0); }

    // The layer's rules for its blank placeholder beat: an added beat takes its place, a write
    // makes it the user's, and a layer that loses its last beat gets a new one.
    void InsertAfter(int after, const FBeat& b) {
        // Example: with N = 3 and after = 2, the beat is pushed at the end. With after = -1 it is
        // inserted at the front, because of the max with 0.
        if (Placeholder)
            Beats[0] = b;
        else if (after + 1 < N())
            Beats.insert(Beats.begin() + std::max(after + 1, 0), b);
        else
            Beats.push_back(b);
        Placeholder = false;
    }
    // Erasing the last beat leaves a fresh black placeholder, so N() never drops to zero.
    void Delete(int i) {
        Beats.erase(Beats.begin() + i);
        Placeholder = false;
        if (Beats.empty()) {
            Beats.push_back(Black());
            Placeholder = true;
        }
    }
    // The placeholder takes the list's last beat and the rest go before it. Example: placeholder
    // plus {A, B} at 0 gives B in slot 0, then A inserted before it, which is {A, B}.
    void InsertAt(int at, std::vector<FBeat> list) {
        if (list.empty()) return;
        if (Placeholder) {
            Beats[0] = list.back();
            list.pop_back();
        }
        Placeholder = false;
        at = std::clamp(at, 0, N());
        Beats.insert(Beats.begin() + at, list.begin(), list.end());
    }

    // Deleting and overwriting records clamp their count to the beats that exist and save copies.
    // Example: N = 5, start 3, count 4 stores 2 beats; a start outside 0..N-1 stores none.
    void Push(std::vector<FRecord>& j, std::vector<FRecord>& partner, int kind, int start, int count,
              bool newEdit) {
        FRecord r{kind, start, count, {}, Placeholder};
        if (kind == TUndo::ukDeleting || kind == TUndo::ukOverwriting) {
            r.Count = (start < 0 || start >= N()) ? 0 : std::clamp(count, 0, N() - start);
            r.Saved.assign(Beats.begin() + start, Beats.begin() + start + r.Count);
        }
        // 200 records in two files of 100: the 201st drops the older 100.
        if (j.size() >= 200) j.erase(j.begin(), j.begin() + 100);
        j.push_back(std::move(r));
        // Only a new user edit empties the partner journal; replays pass false so redo survives
        // undo.
        if (newEdit) partner.clear();
    }
    void PushUndo(int kind, int start, int count) { Push(Undo, Redo, kind, start, count, true); }

    // Pops the newest record and pushes its inverse onto the partner journal before applying it. A
    // record that no longer fits the layer is dropped with nothing pushed and no change.
    void Replay(std::vector<FRecord>& j, std::vector<FRecord>& partner) {
        if (j.empty()) return;
        const FRecord r = j.back();
        j.pop_back();
        const int n = N();
        switch (r.Kind) {
        case TUndo::ukAppended:
        case TUndo::ukInserted:
            // The sum is taken in 64 bits so a large Start plus Count cannot wrap.
            if (int64_t(r.Start) + r.Count > n) return;
            Push(partner, j, TUndo::ukDeleting, r.Start, r.Count, false);
            // Deleting from the top index down keeps the lower indices valid while the range
            // shrinks.
            for (int i = r.Start + r.Count - 1; i >= r.Start; --i)
                Delete(i);
            break;
        case TUndo::ukDeleting:
            if (r.Start > n) return;
            Push(partner, j, TUndo::ukInserted, r.Start, r.Count, false);
            InsertAt(r.Start, r.Saved);
            // A record made on the untouched blank brings the placeholder flag back when one beat
            // remains.
            if (r.Placeholder && N() == 1) Placeholder = true;
            break;
        case TUndo::ukOverwriting:
            if (int64_t(r.Start) + r.Count > n) return;
            // The inverse of an overwrite is another overwrite, saving the current beats before
            // the copy restores the old ones.
            Push(partner, j, TUndo::ukOverwriting, r.Start, r.Count, false);
            std::copy(r.Saved.begin(), r.Saved.end(), Beats.begin() + r.Start);
            if (!r.Saved.empty()) Placeholder = false;
            if (r.Placeholder && N() == 1) Placeholder = true;
            break;
        }
    }
};

FBeat BeatOf(const TFrameData& f) {
    return f.Data();
}

// Rebuilds a frame row by row from a model beat, for the layer's AddFrame.
std::unique_ptr<TFrameData> FrameOf(const FBeat& b) {
    auto f = std::make_unique<TFrameData>(kRows, kCols);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            f->SetCell(r, c, b[size_t(r * kCols + c)]);
    return f;
}

// The same seed always gives the same beat. Red and green take 0, 127 or 254, and blue takes 0 or
// 255.
FBeat RandomBeat(uint32_t seed) {
    std::mt19937 rng(seed);
    FBeat b(size_t(kRows * kCols));
    // Few distinct levels, so that colour removal and the two-colour paste find their cells.
    for (auto& v : b)
        v = RGB(int(rng() % 3) * 127, int(rng() % 3) * 127, int(rng() % 2) * 255);
    return b;
}

// Width 1..4 and height 1..3, with the corner chosen so the rectangle fits. Example: a = 5, b = 3
// gives w 2, h 1, left 0, top 0, which is cells (0,0) to (1,0).
QRect AnyRect(uint32_t a, uint32_t b) {
    const int w = 1 + int(a % kCols), h = 1 + int((a / 7) % kRows);
    const int left = int(b % uint32_t(kCols - w + 1)), top = int((b / 11) % uint32_t(kRows - h + 1));
    return CellRect(left, top, left + w - 1, top + h - 1);
}

// Returns the rectangle's cells row-major, width by height entries, which is the layout Place
// reads.
FBeat CutOut(const FBeat& beat, const QRect& r) {
    FBeat out;
    for (int row = r.top(); row <= r.bottom(); ++row)
        for (int col = r.left(); col <= r.right(); ++col)
            out.push_back(beat[size_t(row * kCols + col)]);
    return out;
}

/// A clipboard beat placed into the rectangle of a beat in a paste direction.
void Place(FBeat& beat, const FBeat& clip, const QRect& r, int direction) {
    // Flipped reads the clip rows bottom first, and mirrored reads each row right to left. Any
    // other direction copies as is.
    const int h = r.height(), w = r.width();
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const int si = direction == RangeEdit::pdFlipped ? h - 1 - i : i;
            const int sj = direction == RangeEdit::pdMirrored ? w - 1 - j : j;
            beat[size_t((r.top() + i) * kCols + r.left() + j)] = clip[size_t(si * w + sj)];
        }
}

// One run: a selected layer bound to undo and redo journals, the engine's two clipboards and the
// Model they are compared against.
class ForgeRun {
public:
    /// A fresh program of one blank placeholder beat or, with `readBeats` > 0, a program of that
    /// many beats read from a program file's bytes (whose cells share the storage of that read).
    explicit ForgeRun(int readBeats = 0) {
        // A file program has no placeholder, so the Model's flag stays false on that path.
        if (readBeats > 0) {
            ReadProgram(readBeats);
        } else {
            TLayer& layer = *Layers.SelectedLayer();
            layer.SetRows(kRows);
            layer.SetCols(kCols);
            layer.AddBlankFrame();
            M.Beats.push_back(Model::Black());
            M.Placeholder = true;
        }
        // The journals are bound only after the layer has its beats.
        Journals.Bind(Layers.SelectedLayer());
        Journals.InitUndoFiles();
    }

    // An exception counts as a failure of its step. The returned index is the first step after
    // which Compare found a difference.
    TFailure Run(const std::vector<TStep>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            try {
                Step(steps[i]);
            } catch (const std::exception& e) {
                Fail(std::string("raised ") + e.what());
            }
            Compare();
            if (!Problem.empty())
                return TFailure{true, i, std::string(kOpNames[size_t(steps[i].Op)]) + ": " + Problem};
        }
        return {};
    }

private:
    /// The layer stream over bytes in memory.
    struct TBytesLayerStream : TOldLayerStream {
        using TOldLayerStream::TOldLayerStream;
        // Size is set from the byte stream before ReadLayers runs.
        void Read(TStream& bytes) {
            Size = bytes.GetSize();
            ReadLayers(bytes);
        }
    };

    // Builds program bytes in memory: the beat, row and column counts go into bytes 3, 5 and 7 of
    // the header, followed by three bytes per cell. Each Model beat is built with FileToLevel from
    // the same bytes, so it equals what the reader stores.
    void ReadProgram(int beats) {
        TMemoryStream file;
        const uint8_t header[14] = {0, 0, 0, uint8_t(beats), 0, kRows, 0, kCols, 0, 10, 0, 10, 3, 0};
        file.WriteBuffer(header, sizeof header);
        for (int i = 0; i < beats; ++i) {
            std::mt19937 rng(uint32_t(i) * 2654435761u + 1);
            FBeat beat;
            for (int c = 0; c < kRows * kCols; ++c) {
                // Levels 0, 127 and 255 as the file stores them.
                static const uint8_t kStored[3] = {0, 63, 127};
                uint8_t b[3];
                // Each beat's cells come from their own seeded generator, so the contents depend
                // only on the beat index.
                for (uint8_t& v : b)
                    v = kStored[rng() % 3];
                file.WriteBuffer(b, 3);
                beat.push_back(RGB(TFrameData::FileToLevel(b[0]), TFrameData::FileToLevel(b[1]),
                                   TFrameData::FileToLevel(b[2])));
            }
            M.Beats.push_back(beat);
        }
        file.SetPosition(0);
        TBytesLayerStream(&Layers).Read(file);
    }

    TLayers Layers;
    TJournals Journals;
    TFrameList BeatClip, BlockClip;
    Model M;
    // Holds the first mismatch only; Fail and Compare leave an existing message in place.
    std::string Problem;

    TLayer& L() { return *Layers.SelectedLayer(); }
    TUndo& U() { return *Journals.Undo; }

    void Fail(const std::string& what) {
        if (Problem.empty()) Problem = what;
    }
    void Expect(bool engine, bool model, const char* what) {
        if (engine != model)
            Fail(std::string(what) + ": engine " + (engine ? "true" : "false") + ", model " +
                 (model ? "true" : "false"));
    }
    // Copies the engine's beat into the Model where the effect is computed only by the engine.
    // Indices outside either side are skipped, and a count mismatch is then left for Compare.
    void Adopt(int i) {
        if (i >= 0 && i < L().FrameCount() && i < M.N()) M.Beats[size_t(i)] = BeatOf(L().GetFrame(i));
    }

    /// The beats an overwrite paste of k clipboard beats at s writes, as the layer pastes them:
    /// a gap before s filled with copies of the last beat, the beats from s on overwritten and
    /// the rest appended as copies of the last beat. Returns the indices written.
    std::vector<int> OverStructure(int s, int k) {
        // Example: N = 5, s = 3, k = 4 gives d = 1, so beats 3 and 4 are written and indices 5 and
        // 6 are appended. N = 2, s = 1 gives d = 0, so nothing is overwritten and all k beats are
        // appended.
        std::vector<int> written;
        s = std::max(s, 0);
        // A start past the end first pads with copies of the last beat, then d is -1 and every
        // pasted beat is appended.
        while (M.N() < s)
            M.Beats.push_back(M.Beats.back());
        const int d = M.N() - s - 1;
        int next = 0;
        if (k <= d) {
            next = k;
        } else if (d > 0) {
            next = d + 1;
        }
        for (int i = 0; i < next; ++i)
            written.push_back(s + i);
        const FBeat last = M.Beats.back();
        for (int i = next; i < k; ++i) {
            written.push_back(M.N());
            M.Beats.push_back(last);
        }
        // Writing, or having more than one beat, ends the placeholder state.
        if (!written.empty() || M.N() > 1) M.Placeholder = false;
        return written;
    }

    /// The new beats of an insert paste round at s, as the layer inserts them.
    void InsertStructure(int s, const std::vector<FBeat>& beats) {
        // Before the last beat, the round goes in at s. At or after it, the round is appended, and
        // a placeholder is replaced by the first beat.
        if (s < M.N() - 1) {
            M.Beats.insert(M.Beats.begin() + s, beats.begin(), beats.end());
        } else {
            auto it = beats.begin();
            if (M.Placeholder) M.Beats[0] = *it++;
            M.Beats.insert(M.Beats.end(), it, beats.end());
        }
        M.Placeholder = false;
    }

    // Valid because the Model always has at least one beat.
    int Current(uint32_t a) const { return int(a % uint32_t(M.N())); }
    QRect Whole() const { return CellRect(0, 0, kCols - 1, kRows - 1); }

    void Step(const TStep& s) {
        // n is the beat count before the step, which the cap checks and the record positions need.
        const int n = M.N();
        switch (s.Op) {
        case opAppend: {
            const int count = 1 + int(s.B % 3);
            if (n + count > kCap) break;
            // As the generators do: recorded as appended at the end, or in place of the blank.
            U().Push(L().Placeholder() ? 0 : L().FrameCount(), count, TUndo::ukAppended);
            M.PushUndo(TUndo::ukAppended, M.Placeholder ? 0 : n, count);
            for (int i = 0; i < count; ++i) {
                const FBeat b = RandomBeat(s.A + uint32_t(i));
                L().AddFrame(FrameOf(b));
                if (M.Placeholder)
                    M.Beats[0] = b;
                else
                    M.Beats.push_back(b);
                M.Placeholder = false;
            }
            break;
        }
        case opPaint: {
            // The window's paint: the shown beat recorded, then the cell.
            const int cur = Current(s.A), row = int(s.B % kRows), col = int(s.C % kCols);
            const TColor colour = RandomBeat(s.D)[0];
            // Recording before the cell changes lets undo restore the previous beat.
            U().Push(cur, 1, TUndo::ukOverwriting);
            M.PushUndo(TUndo::ukOverwriting, cur, 1);
            L().GetFrame(cur).SetCell(row, col, colour);
            M.Beats[size_t(cur)][size_t(row * kCols + col)] = colour;
            M.Placeholder = false;
            break;
        }
        case opDeleteBeat: {
            const int cur = Current(s.A);
            bool changed = false;
            BeatEdit::DeleteBeat(L(), U(), cur, changed);
            // Deleting the blank placeholder must report no change, and then no record is pushed.
            Expect(changed, !M.Placeholder, "DeleteBeat");
            if (!M.Placeholder) {
                M.PushUndo(TUndo::ukDeleting, cur, 1);
                M.Delete(cur);
            }
            break;
        }
        case opClearCurrent:
        case opFillBeat: {
            const int cur = Current(s.A);
            const QRect rect = s.B % 2 ? Whole() : AnyRect(s.C, s.D);
            const TColor colour = s.Op == opFillBeat ? RandomBeat(s.D)[1] : 0;
            if (s.Op == opFillBeat)
                Expect(BeatEdit::FillBeat(L(), U(), cur, rect, colour), true, "FillBeat");
            else
                Expect(BeatEdit::ClearBlock(L(), U(), cur, rect), true, "ClearBlock");
            M.PushUndo(TUndo::ukOverwriting, cur, 1);
            for (int row = rect.top(); row <= rect.bottom(); ++row)
                for (int col = rect.left(); col <= rect.right(); ++col)
                    M.Beats[size_t(cur)][size_t(row * kCols + col)] = colour;
            M.Placeholder = false;
            break;
        }
        case opSaveBeat: {
            const int cur = Current(s.A), count = 1 + int(s.B % 3);
            const bool insert = s.C % 2;
            // Only insert mode adds beats, so only it is checked against the cap.
            if (insert && n + count > kCap) break;
            const QRect rect = s.D % 2 ? Whole() : AnyRect(s.D / 2, s.D / 64);
            BeatEdit::SaveBeat(L(), U(), cur, count, insert, rect);
            const FBeat copy = M.Beats[size_t(cur)];
            if (insert) {
                M.PushUndo(TUndo::ukInserted, M.Placeholder ? 0 : cur + 1, count);
                for (int i = 0; i < count; ++i)
                    M.InsertAfter(cur, copy);
                break;
            }
            // Overwrite mode copies the rectangle into existing following beats only. Example: n =
            // 4, cur = 2, count 3 writes just beat 3.
            const int following = std::min(count, n - 1 - cur);
            if (following > 0) M.PushUndo(TUndo::ukOverwriting, cur + 1, following);
            for (int i = 1; i <= following; ++i)
                Place(M.Beats[size_t(cur + i)], CutOut(copy, rect), rect, 0);
            break;
        }
        case opMove: {
            BeatEdit::TMove move;
            move.Current = Current(s.A);
            move.Count = 1 + int(s.B % 3);
            // s.C packs the options: bit 0 step, bit 1 insert, bit 2 cycle, bits 3 to 5 effect,
            // bits 6 and 7 direction.
            move.Step = s.C % 2;
            move.InsertMode = (s.C / 2) % 2;
            move.UseCycle = (s.C / 4) % 2;
            move.Effect = int((s.C / 8) % 8);
            move.Direction = int((s.C / 64) % 4);
            move.Rect = s.D % 2 ? Whole() : AnyRect(s.D / 2, s.D / 64);
            if (move.Step && move.InsertMode && n + move.Count > kCap) break;
            // Captured before ApplyMove, which may replace the placeholder.
            const bool wasPlaceholder = M.Placeholder;
            const BeatEdit::TMoveResult result = BeatEdit::ApplyMove(L(), U(), move);
            if (!result.Changed) break;
            const int cur = move.Current, count = move.Count;
            // Black beats fix the Model's structure first; their contents are then taken from the
            // engine.
            if (move.Step && move.InsertMode) {
                M.PushUndo(TUndo::ukAppended, wasPlaceholder ? 0 : cur + 1, count);
                for (int i = 0; i < count; ++i)
                    M.InsertAfter(cur, Model::Black());
                for (int i = 0; i < count; ++i)
                    Adopt(wasPlaceholder ? i : cur + 1 + i);
            } else if (move.Step) {
                M.PushUndo(TUndo::ukOverwriting, cur + 1, count);
                for (int i = 1; i <= count; ++i)
                    Adopt(cur + i);
            } else {
                M.PushUndo(TUndo::ukOverwriting, cur, 1);
                Adopt(cur);
                M.Placeholder = false;
            }
            break;
        }
        case opCopyBeats:
        case opCopyBlock:
        case opCutBeats:
        case opCutBlock:
        case opClearRange:
        case opDeleteRange:
        case opDouble:
        case opRemoveColour:
        case opOddEven:
            Range(s);
            break;
        case opPaste:
            Paste(s);
            break;
        case opReplaceColours: {
            const bool block = s.B % 2;
            const TFrameList& clip = block ? BlockClip : BeatClip;
            const std::vector<FBeat>& mclip = block ? M.BlockClip : M.BeatClip;
            if (mclip.empty()) break;
            const int k = int(mclip.size());
            const QRect rect = block ? CellRect(0, 0, M.BlockCols - 1, M.BlockRows - 1) : Whole();
            const bool insert = (s.B / 2) % 2;
            if (n + k > kCap) break;
            const int start = Current(s.A);
            static const TColor colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                             RGB(255, 255, 255)};
            Expect(BeatTools::ReplaceColours(L(), U(), clip, rect, insert, start, colours[s.C % 4],
                                             colours[(s.C / 4) % 4]),
                   true, "ReplaceColours");
            if (insert) {
                // The inserted range starts at start, or after it when start is the last beat; on
                // the placeholder it starts at 0.
                M.PushUndo(TUndo::ukInserted, M.Placeholder ? 0 : (start == n - 1 ? start + 1 : start), k);
                const int before = M.N();
                const bool wasPlaceholder = M.Placeholder;
                InsertStructure(start, std::vector<FBeat>(size_t(k), Model::Black()));
                // Matches where InsertStructure put the round: 0 for the placeholder, start before
                // the last beat, and the old end otherwise.
                const int at = wasPlaceholder ? 0 : (start < before - 1 ? start : before);
                for (int i = 0; i < k; ++i)
                    Adopt(at + i);
            } else {
                // Overwriting that grows the layer makes two records, one for the overwritten
                // beats and one for those appended.
                M.PushUndo(TUndo::ukOverwriting, start, std::min(k, n - start));
                for (int i : OverStructure(start, k))
                    Adopt(i);
                if (M.N() > n) M.PushUndo(TUndo::ukAppended, n, M.N() - n);
            }
            break;
        }
        case opStagger: {
            // One row or column of the block clipboard pasted over the lines of the block, beat
            // after beat; the layer's overwrite paste, without a record.
            if (M.BlockClip.empty()) break;
            BeatTools::TStaggerOptions o;
            // Only a clipboard of one row or one column can be staggered; any other shape ends the
            // step.
            o.RowMode = M.BlockRows == 1;
            if (!o.RowMode && M.BlockCols != 1) break;
            const int k = int(M.BlockClip.size());
            const QRect block = o.RowMode ? CellRect(0, 0, M.BlockCols - 1, kRows - 1)
                                          : CellRect(0, 0, kCols - 1, M.BlockRows - 1);
            o.Forward = s.B % 2;
            o.Start = Current(s.A);
            o.Offsets = BeatTools::EqualOffsets(BeatTools::StaggerCount(block, o.RowMode), int(s.C % 3));
            // The furthest paste ends at Start + last offset + k, so that is the bound checked
            // against the cap.
            if (o.Start + int64_t(o.Offsets.empty() ? 0 : o.Offsets.back()) + k > kCap) break;
            Expect(BeatTools::StaggeredPaste(L(), BlockClip, block, o) == BeatTools::TStagger::Pasted, true,
                   "StaggeredPaste");
            // Each offset is an overwrite paste at Start + off; no record is pushed, matching the
            // engine.
            for (int64_t off : o.Offsets)
                for (int i : OverStructure(int(o.Start + off), k))
                    Adopt(i);
            break;
        }
        case opBrightness: {
            // Every beat may change, so the Model copies them all and the placeholder ends; no
            // record is pushed.
            BeatTools::Brightness(L(), int(s.A % 150), int(s.B % 150), int(s.C % 150));
            for (int i = 0; i < M.N(); ++i)
                Adopt(i);
            M.Placeholder = false;
            break;
        }
        case opUndo:
            // Both sides pop; if the journals had drifted apart, Compare reports it at this step.
            U().PopRecord();
            M.Replay(M.Undo, M.Redo);
            break;
        case opRedo:
            Journals.Redo->PopRecord();
            M.Replay(M.Redo, M.Undo);
            break;
        case opUndoRun: {
            // Between 1 and 6 undos and between 0 and 6 redos, compared after each so that a
            // failure names a point inside the run.
            const int undos = 1 + int(s.A % 6), redos = int(s.B % 7);
            for (int i = 0; i < undos && Problem.empty(); ++i) {
                U().PopRecord();
                M.Replay(M.Undo, M.Redo);
                Compare();
            }
            for (int i = 0; i < redos && Problem.empty(); ++i) {
                Journals.Redo->PopRecord();
                M.Replay(M.Redo, M.Undo);
                Compare();
            }
            break;
        }
        }
    }

    /// The range dialogs over beats first..last.
    void Range(const TStep& s) {
        const int n = M.N();
        // The range spans 1 to 5 beats and never passes the end. Example: n = 3, first 1 gives
        // last 1 or 2.
        const int first = int(s.A % uint32_t(n)), last = first + int(s.B % uint32_t(std::min(n - first, 5)));
        const int count = last - first + 1;
        const QRect rect = s.C % 2 ? Whole() : AnyRect(s.C / 2, s.D);
        switch (s.Op) {
        case opCopyBeats:
            Expect(RangeEdit::CopyBeats(L(), first, last, BeatClip), true, "CopyBeats");
            M.BeatClip.assign(M.Beats.begin() + first, M.Beats.begin() + last + 1);
            break;
        case opCopyBlock:
        case opCutBlock:
            if (s.Op == opCopyBlock)
                Expect(RangeEdit::CopyBlock(L(), first, last, rect, BlockClip), true, "CopyBlock");
            else
                Expect(RangeEdit::CutBlock(L(), U(), first, last, rect, BlockClip), true, "CutBlock");
            M.BlockClip.clear();
            for (int i = first; i <= last; ++i)
                M.BlockClip.push_back(CutOut(M.Beats[size_t(i)], rect));
            // The block's size is kept for the later paste, stagger and colour replacement.
            M.BlockRows = rect.height();
            M.BlockCols = rect.width();
            if (s.Op == opCopyBlock) break;
            // A cut block also clears its rectangle, sharing the clearing, record and placeholder
            // reset with opClearRange.
            [[fallthrough]];
        case opClearRange:
            if (s.Op == opClearRange)
                Expect(RangeEdit::ClearBlock(L(), U(), first, last, rect), true, "ClearBlock");
            M.PushUndo(TUndo::ukOverwriting, first, count);
            for (int i = first; i <= last; ++i)
                Place(M.Beats[size_t(i)], FBeat(size_t(rect.width() * rect.height()), 0), rect, 0);
            M.Placeholder = false;
            break;
        case opCutBeats:
        case opDeleteRange:
            if (s.Op == opCutBeats) {
                Expect(RangeEdit::CutBeats(L(), U(), first, last, BeatClip), true, "CutBeats");
                M.BeatClip.assign(M.Beats.begin() + first, M.Beats.begin() + last + 1);
            } else {
                Expect(RangeEdit::DeleteBeats(L(), U(), first, last), true, "DeleteBeats");
            }
            M.PushUndo(TUndo::ukDeleting, first, count);
            // Deleting back to front keeps first..last pointing at the intended beats.
            for (int i = last; i >= first; --i)
                M.Delete(i);
            break;
        case opDouble: {
            const int times = 1 + int(s.D % 2);
            if (n + count * times > kCap) break;
            Expect(RangeEdit::DoubleBeats(L(), U(), first, last, times), true, "DoubleBeats");
            // The range is recorded as deleted and then as inserted times + 1 over. Example: beats
            // A B, times 1 become A A B B, with an inserted count of 4; undo deletes the 4 and
            // then restores the 2.
            M.PushUndo(TUndo::ukDeleting, first, count);
            M.PushUndo(TUndo::ukInserted, first, count * (times + 1));
            M.Placeholder = false;
            // Going from last down to first means copies placed after beat i do not shift the
            // beats still to be doubled.
            for (int i = last; i >= first; --i)
                for (int k = 0; k < times; ++k)
                    M.InsertAfter(i, M.Beats[size_t(i)]);
            break;
        }
        case opRemoveColour: {
            // The colour to remove is taken from a cell of the range, at four bits a channel.
            const TColor cell = M.Beats[size_t(first)][size_t(s.D % (kRows * kCols))];
            // A colour matches when all three four-bit levels are equal; the replacement scales
            // each level by 17, so 15 becomes 255.
            const RangeEdit::TLevels from{int(cell & 0xFF) >> 4, int((cell >> 8) & 0xFF) >> 4,
                                          int((cell >> 16) & 0xFF) >> 4};
            const RangeEdit::TLevels to{int(s.C % 16), int((s.C / 16) % 16), int((s.C / 256) % 16)};
            Expect(RangeEdit::RemoveColour(L(), U(), first, last, from, to), true, "RemoveColour");
            M.PushUndo(TUndo::ukOverwriting, first, count);
            const TColor replacement = RGB(to.Red * 17, to.Green * 17, to.Blue * 17);
            for (int i = first; i <= last; ++i)
                for (TColor& v : M.Beats[size_t(i)])
                    if (int(v & 0xFF) >> 4 == from.Red && int((v >> 8) & 0xFF) >> 4 == from.Green &&
                        int((v >> 16) & 0xFF) >> 4 == from.Blue) {
                        v = replacement;
                        M.Placeholder = false;
                    }
            break;
        }
        case opOddEven: {
            const bool odd = s.D % 2;
            int deleted = 0;
            // Odd means a beat whose 1-based number (i + 1) is odd. The engine must report a
            // change exactly when something was deleted.
            for (int i = first; i <= last; ++i)
                if (((i + 1) % 2 == 1) == odd) ++deleted;
            Expect(RangeEdit::DeleteOddEven(L(), U(), first, last, odd), deleted > 0, "DeleteOddEven");
            if (deleted == 0) break;
            M.PushUndo(TUndo::ukDeleting, first, count);
            // The whole range is recorded as deleted and the survivors as reinserted. Example:
            // first 0, last 3, odd deletes indices 0 and 2 and records 2 inserted.
            if (count - deleted > 0) M.PushUndo(TUndo::ukInserted, first, count - deleted);
            for (int i = last; i >= first; --i)
                if (((i + 1) % 2 == 1) == odd) M.Delete(i);
            break;
        }
        }
    }

    void Paste(const TStep& s) {
        const bool block = s.B % 2;
        const TFrameList& clip = block ? BlockClip : BeatClip;
        const std::vector<FBeat>& mclip = block ? M.BlockClip : M.BeatClip;
        RangeEdit::TPasteOptions o;
        // s.B packs the options: bit 0 block, bit 1 insert, bits 2 and 3 direction, bits 4 and 5
        // times 1 to 3, bit 6 transparent, bits 7 and 8 operation.
        o.Insert = (s.B / 2) % 2;
        o.Direction = int((s.B / 4) % 4);
        o.Times = 1 + int((s.B / 16) % 3);
        o.Transparent = (s.B / 64) % 2;
        o.Operation = int((s.B / 128) % 4);
        o.Start = Current(s.A);
        const int n = M.N(), k = int(mclip.size());
        int left = 0, top = 0;
        if (block && k > 0) {
            // The corner is chosen so the block stays inside the 3 by 4 grid.
            left = int(s.C % uint32_t(kCols - M.BlockCols + 1));
            top = int(s.D % uint32_t(kRows - M.BlockRows + 1));
        }
        const QRect rect =
            block ? CellRect(left, top, left + M.BlockCols - 1, top + M.BlockRows - 1) : Whole();
        // The cap is checked before the engine runs, so a skipped paste changes neither side.
        if (n + o.Times * k > kCap) return;
        const RangeEdit::TPasteOutcome outcome = RangeEdit::Paste(L(), U(), clip, rect, o);
        // An empty clipboard must be reported as such and leaves both sides unchanged.
        if (k == 0) {
            Expect(outcome == RangeEdit::TPasteOutcome::EmptyClipboard, true, "Paste of an empty clipboard");
            return;
        }
        Expect(outcome == RangeEdit::TPasteOutcome::Pasted, true, "Paste");
        const int total = o.Times * k;
        if (o.Insert) {
            M.PushUndo(TUndo::ukInserted, M.Placeholder ? 0 : (o.Start == n - 1 ? o.Start + 1 : o.Start),
                       total);
            // Each inserted beat is the start beat with one clipboard beat placed in the
            // rectangle. Reversed takes the clipboard beats last first.
            const FBeat templ = M.Beats[size_t(o.Start)];
            for (int i = 0; i < o.Times; ++i) {
                std::vector<FBeat> beats;
                for (int j = 0; j < k; ++j) {
                    FBeat b = templ;
                    Place(b, mclip[size_t(o.Direction == RangeEdit::pdReversed ? k - 1 - j : j)], rect,
                          o.Direction);
                    beats.push_back(b);
                }
                // Round i goes in at Start + i * k, just after the previous round.
                InsertStructure(o.Start + i * k, beats);
            }
            return;
        }
        M.PushUndo(TUndo::ukOverwriting, o.Start, std::min(total, n - o.Start));
        for (int i = 0; i < o.Times; ++i)
            for (int w : OverStructure(o.Start + i * k, k))
                Adopt(w);
        if (M.N() > n) M.PushUndo(TUndo::ukAppended, n, M.N() - n);
    }

    void Compare() {
        // Once a problem is recorded it is kept, and later checks cannot overwrite it.
        if (!Problem.empty()) return;
        std::ostringstream out;
        if (L().FrameCount() != M.N()) {
            out << L().FrameCount() << " beats, model " << M.N();
        } else {
            for (int i = 0; i < M.N(); ++i)
                if (BeatOf(L().GetFrame(i)) != M.Beats[size_t(i)]) {
                    out << "beat " << i << " differs from the model";
                    break;
                }
        }
        // Each later check runs only if the earlier ones found nothing, so the message names the
        // first kind of difference.
        if (out.str().empty() && L().Placeholder() != M.Placeholder)
            out << "placeholder " << L().Placeholder() << ", model " << M.Placeholder;
        if (out.str().empty() && U().Count() != int(M.Undo.size()))
            out << "undo journal holds " << U().Count() << " records, model " << M.Undo.size();
        if (out.str().empty() && Journals.Redo->Count() != int(M.Redo.size()))
            out << "redo journal holds " << Journals.Redo->Count() << " records, model " << M.Redo.size();
        auto same = [](const TFrameList& a, const std::vector<FBeat>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (a[i]->Data() != b[i]) return false;
            return true;
        };
        if (out.str().empty() && (!same(BeatClip, M.BeatClip) || !same(BlockClip, M.BlockClip)))
            out << "a clipboard differs from the model";
        Problem = out.str();
    }
};

// An empty result means every step of the sequence matched the Model.
std::string Replay(const std::vector<TStep>& steps) {
    return SequenceCheck::Where(SequenceCheck::RunFresh<ForgeRun>, steps);
}

} // namespace

TEST(ForgeSequence, EditsUndoAndRedoFollowThePlainModel) {
    const auto plan = SequenceCheck::Plan({1, 2, 3}, 400);
    // An empty report means every planned run matched the Model.
    const std::string report =
        SequenceCheck::RunPlan(plan, kWeights, SequenceCheck::RunFresh<ForgeRun>, kOpNames);
    EXPECT_TRUE(report.empty()) << report;
}

TEST(ForgeSequence, EditsOfAProgramReadFromAFileFollowThePlainModel) {
    struct FileRun : ForgeRun {
        // The run starts from six beats read from file bytes, not from the blank placeholder.
        FileRun() : ForgeRun(6) {}
    };
    const auto plan = SequenceCheck::Plan({11, 12}, 200);
    const std::string report = SequenceCheck::RunPlan(plan, kWeights, SequenceCheck::RunFresh<FileRun>, kOpNames);
    EXPECT_TRUE(report.empty()) << report;
}

// The shortest sequences of the faults the model found.

TEST(ForgeSequence, UndoGivesBackTheBlankPlaceholderBeat) {
    // Fresh program: delete beat 1, double beat 1 once, undo three times: one beat, the blank.
    EXPECT_EQ(Replay({{opDeleteRange, 0, 0, 1, 0},
                      {opDouble, 0, 0, 1, 0},
                      {opUndo, 0, 0, 0, 0},
                      {opUndo, 0, 0, 0, 0},
                      {opUndo, 0, 0, 0, 0}}),
              "");
}
