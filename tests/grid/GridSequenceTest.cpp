/*
 * Drives the grid engine and a plain model with the same long random run of edits and checks after
 * every step that they still agree. GridRun owns both: its constructor gives them two matching
 * layers, Step sends one op to the engine and makes the same change in Model, and Compare checks
 * the current layer, the other layer, the grid size, every beat, both journal sizes and the
 * clipboard. Model::Push validates a record against the beat count and saves the beats it will
 * restore. Model::Replay pops a record, pushes its inverse onto the partner journal and applies
 * it. Where the engine's output is not predicted, Adopt copies the engine's bytes into the model,
 * so only counts and untouched beats are checked there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "platform/ScriptedHostUi.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/VexoActionUnit.h"
#include "support/SequenceCheck.h"

// Long runs of the edits the grid-program window makes, with undo and redo in between, checked
// after every step against a plain model: each beat a vector of cell bytes, each journal a
// stack of records that keep their beats as vectors. VEXO_SEQ_SEED and VEXO_SEQ_STEPS run any
// seed for any length.

using SequenceCheck::TFailure;
using SequenceCheck::TStep;

namespace {

// The ops the sequence checker draws, one per step. kOpNames and kWeights hold one entry each, in
// this order; opCount ends the list.
enum TOp {
    opPaint,          // paints a cell of a beat (kind 6)
    opDelete,         // deletes beats (kind 2)
    opCopy,           // copies beats or a block into the clipboard
    opCut,            // cuts beats (kind 2)
    opCutBlock,       // cuts a block: copied, then painted black (no record)
    opClearBlock,     // paints a block black (no record)
    opInsertPaste,    // insert paste in one of four forms (kind 1)
    opBeatOverwrite,  // the beat paste dialog's overwrite (kind 3 or 4)
    opBlockOverwrite, // the block paste dialog's overwrite (no record)
    opRunningLight,   // an effect step, inserting (kind 0) or in place (no record)
    opBeatSave,       // "保存(&Q)": copies inserted (journals forget) or cells copied onward
    opDouble,         // "节拍加倍" (journals forget)
    opColourChange,   // "颜色替换" (kind 0)
    opAddBeats,       // beats appended without a record (palette beats, generators)
    opCrop,           // "区域截取" (journals forget)
    opTranspose,      // "行列互换" (journals forget)
    opResize,         // "网格自由变换" back to the first size (journals forget)
    opUndo,
    opRedo,
    opUndoRun,      // several undos, then several redos
    opWhileCopying, // an edit tried while a copy runs: refused, nothing changes
    opSelectLayer,  // the beat-layer dialog makes the other layer current (journals kept)
    opCount
};

// Names indexed by TOp; Run puts the failing step's name in front of the problem text.
const std::vector<const char*> kOpNames = {
    "opPaint",        "opDelete",        "opCopy",           "opCut",          "opCutBlock", "opClearBlock",
    "opInsertPaste",  "opBeatOverwrite", "opBlockOverwrite", "opRunningLight", "opBeatSave", "opDouble",
    "opColourChange", "opAddBeats",      "opCrop",           "opTranspose",    "opResize",   "opUndo",
    "opRedo",         "opUndoRun",       "opWhileCopying",   "opSelectLayer"};

// One weight per op in TOp order, passed to RunPlan with the names; paint and undo carry the
// largest, 14 each.
const std::vector<int> kWeights = {14, 6, 5, 3, 2, 2, 6, 5, 2, 5, 1, 1, 2, 2, 1, 1, 1, 14, 8, 3, 2, 2};

// Both layers start at 3 rows by 4 columns, so a beat is 3 * 4 * 3 = 36 bytes; opResize returns
// the current layer to this size.
constexpr int kRows = 3, kCols = 4;
/// Edits that would grow the section past this many beats are left out, to keep runs quick.
constexpr int kCap = 30;

using MBeat = std::vector<uint8_t>;

// One journal record. Total is the beat count when it was made, Rows and Cols the grid size then,
// Layer the layer that was current, and Saved the beats that Replay writes back.
struct MRecord {
    int Kind = 0, Start = 0, Count = 0, Total = 0, Rows = 0, Cols = 0, Layer = 0;
    std::vector<MBeat> Saved;
};

/// A grid layer of the model: its size and the beats of its section.
struct MLayer {
    // Rows and Cols of the layer kept aside while the other one is current.
    int Rows = kRows, Cols = kCols;
    std::vector<MBeat> Beats;
};

/// The plain model: the current layer's grid and beats (the other layer kept aside), the
/// clipboard and the two journals.
struct Model {
    // Size of the current layer's grid; every beat in Beats holds Rows * Cols * 3 bytes, row by
    // row.
    int Rows = kRows, Cols = kCols;
    std::vector<MBeat> Beats;
    // Index, 0 or 1, of the layer whose grid and beats are held in Rows, Cols and Beats; Other
    // holds the rest.
    int Current = 0;
    MLayer Other;
    // Clipboard beats, each ClipRows * ClipCols * 3 bytes, cut from a rectangle of the beats
    // copied.
    std::vector<MBeat> Clip;
    int ClipRows = 0, ClipCols = 0;
    // The newest record of each journal is at the back.
    std::vector<MRecord> Undo, Redo;

    int N() const { return int(Beats.size()); }
    // An all-zero beat of the current grid size, used where the engine adds an empty beat.
    MBeat Black() const { return MBeat(size_t(Rows * Cols * 3), 0); }

    /// Makes layer 0 or 1 current.
    void Select(int layer) {
        // The swap is a toggle, so this early return is what makes selecting the current layer
        // again a no-op instead of swapping the layers back.
        if (layer == Current) return;
        std::swap(Rows, Other.Rows);
        std::swap(Cols, Other.Cols);
        std::swap(Beats, Other.Beats);
        Current = layer;
    }

    // Appends one record to j if its range fits the current beats and returns false otherwise. A
    // fresh edit clears partner; a replay (replaying true) keeps it.
    bool Push(std::vector<MRecord>& j, std::vector<MRecord>& partner, int kind, int start, int count,
              bool replaying) {
        // The end is computed in 64 bits, so start + count cannot overflow.
        const int64_t n = N(), st = start, end = int64_t(start) + count;
        // An overwrite that runs past the end becomes an overwrite-past record, and the next line
        // turns it back when it fits. Example: n = 10, start 8, count 4 gives end 12 > 10, so the
        // kind changes and 10 - 8 = 2 beats are saved.
        if (kind == ukOverwrite && st >= 0 && st <= n && count > 0 && end > n) kind = ukOverwritePast;
        if (kind == ukOverwritePast && end <= n) kind = ukOverwrite;
        bool ok = false;
        switch (kind) {
        case ukAppend:
        case ukInsert:
            ok = st >= 0 && st <= n && count > 0;
            break;
        case ukDelete:
        case ukOverwrite:
            ok = st >= 0 && count > 0 && end <= n;
            break;
        case ukOverwritePast:
            ok = st >= 0 && st <= n && count > 0;
            break;
        case ukOverwriteBack:
            // An overwrite-back record must leave at least count beats from start to the end.
            ok = st >= 0 && count > 0 && st <= n - count;
            break;
        case ukBeat:
            ok = st >= 0 && st < n;
            break;
        }
        if (!ok) return false;
        // Total keeps the count before the edit; Replay needs it to shrink or grow the section
        // back.
        MRecord r{kind, start, count, int(n), Rows, Cols, Current, {}};
        int saved = 0;
        if (kind == ukDelete || kind == ukOverwrite) saved = count;
        // Past and Back records save every beat from start to the end of the section; insert and
        // append records save none.
        if (kind == ukOverwritePast || kind == ukOverwriteBack) saved = int(n) - start;
        if (kind == ukBeat) saved = 1;
        r.Saved.assign(Beats.begin() + start, Beats.begin() + start + saved);
        // 60 records in two banks of 30: the 61st drops the older bank.
        if (j.size() >= 60) j.erase(j.begin(), j.begin() + 30);
        // A fresh edit ends the redo chain. When replaying, partner is the journal being replayed
        // from, so it must stay.
        if (!replaying) partner.clear();
        j.push_back(std::move(r));
        return true;
    }
    // Used by Step for each edit the engine records; called before the model changes, so Saved
    // holds the beats as they were.
    bool PushUndo(int kind, int start, int count) { return Push(Undo, Redo, kind, start, count, false); }

    // Pops the newest record of j, undoes it into the model and pushes the inverse onto partner.
    // The record is popped before any check, so a refused record is gone and false is returned. An
    // empty journal also returns false.
    bool Replay(std::vector<MRecord>& j, std::vector<MRecord>& partner) {
        if (j.empty()) return false;
        const MRecord r = j.back();
        j.pop_back();
        // A replay makes the record's layer current.
        Select(r.Layer);
        const int n = N(), start = r.Start, count = r.Count;
        // A record made on a grid of another size is refused.
        if (r.Rows != Rows || r.Cols != Cols) return false;
        bool fits = false;
        switch (r.Kind) {
        case ukAppend:
        case ukInsert:
        case ukOverwrite:
            // Undoing an insert or append removes start..start + count, so those beats must exist.
            fits = int64_t(start) + count <= n;
            break;
        case ukDelete:
            fits = start <= n;
            break;
        case ukOverwritePast:
            // Example: after an overwrite-past from 8 that grew 10 beats to 12, the record is (8,
            // 4, Total 10); here 8 + 4 == 12 and 10 <= 12, so it fits.
            fits = int64_t(start) + count == n && r.Total <= n;
            break;
        case ukOverwriteBack:
            // Fits only if the section is exactly count beats shorter than when the record was
            // made.
            fits = n == int64_t(r.Total) - count && start <= n;
            break;
        case ukBeat:
            fits = start < n;
            break;
        }
        if (!fits) return false;
        // The inverse is pushed before the beats change, so it saves them as they are now;
        // replaying is true so j is not cleared.
        auto pushPartner = [&](int kind, int st, int cnt) { Push(partner, j, kind, st, cnt, true); };
        switch (r.Kind) {
        case ukBeat:
            pushPartner(ukBeat, start, count);
            Beats[size_t(start)] = r.Saved[0];
            break;
        case ukAppend:
        case ukInsert:
            pushPartner(ukDelete, start, count);
            Beats.erase(Beats.begin() + start, Beats.begin() + start + count);
            break;
        case ukDelete:
            pushPartner(ukInsert, start, count);
            Beats.insert(Beats.begin() + start, r.Saved.begin(), r.Saved.end());
            break;
        case ukOverwrite:
            pushPartner(ukOverwrite, start, count);
            std::copy(r.Saved.begin(), r.Saved.end(), Beats.begin() + start);
            break;
        case ukOverwritePast:
            // Continuing the example: the inverse is Back(8, 12 - 10 = 2) with Total 12 and saves
            // beats 8..11. Then the two saved beats are written back and the section shrinks to
            // 10.
            pushPartner(ukOverwriteBack, start, n - r.Total);
            std::copy(r.Saved.begin(), r.Saved.end(), Beats.begin() + start);
            Beats.resize(size_t(r.Total));
            break;
        case ukOverwriteBack: {
            // Redoing that Back record pushes Past(8, 12 - 8 = 4) with Total 10. Then it writes
            // inPlace = 10 - 8 = 2 beats in place and appends the other 2, back to 12.
            pushPartner(ukOverwritePast, start, r.Total - start);
            const int inPlace = n - start;
            std::copy(r.Saved.begin(), r.Saved.begin() + inPlace, Beats.begin() + start);
            Beats.insert(Beats.end(), r.Saved.begin() + inPlace, r.Saved.end());
            break;
        }
        }
        return true;
    }

    void Forget() {
        Undo.clear();
        Redo.clear();
    }
};

// Maps any number to a cell level in 0..127; example 300 gives 44.
uint8_t Level(uint32_t v) {
    return uint8_t(v % 128);
}

// The raw bytes of a frame, in the same row-major, three-per-cell layout as a model beat.
MBeat BeatBytes(const TFrameData& f) {
    return MBeat(f.Data(), f.Data() + f.ByteSize());
}

// Overwrites the frame's bytes with a model beat; b must be the frame's full byte size.
void SetBytes(TFrameData& f, const MBeat& b) {
    std::copy(b.begin(), b.end(), f.Data());
}

/// A rectangle of the model's grid whose size and place come from the numbers.
TGridRect AnyRect(const Model& m, uint32_t a, uint32_t b) {
    // Width 1..Cols comes from a and height 1..Rows from a / 7. left and top are then chosen so
    // the rectangle fits. Example on 3x4: a = 10, b = 25 gives width 3, height 2, left 1, top 0,
    // so {1, 0, 3, 1} with inclusive edges.
    const int w = 1 + int(a % uint32_t(m.Cols)), h = 1 + int((a / 7) % uint32_t(m.Rows));
    const int left = int(b % uint32_t(m.Cols - w + 1)), top = int((b / 11) % uint32_t(m.Rows - h + 1));
    return TGridRect{left, top, left + w - 1, top + h - 1};
}

/// The cells of the rectangle of a beat as a beat of the rectangle's size.
MBeat CutOut(const Model& m, const MBeat& beat, const TGridRect& r) {
    // Walks the inclusive rectangle row by row, three bytes per cell, so the result has Height *
    // Width * 3 bytes.
    MBeat out;
    for (int row = r.Top; row <= r.Bottom; ++row)
        for (int col = r.Left; col <= r.Right; ++col)
            for (int ch = 0; ch < 3; ++ch)
                out.push_back(beat[size_t((row * m.Cols + col) * 3 + ch)]);
    return out;
}

/// Places a clipboard beat into the rectangle of a beat: form 2 mirrored, form 3 flipped.
void Place(const Model& m, MBeat& beat, const MBeat& clip, const TGridRect& r, int form) {
    // clip must be h * w * 3 bytes, and the rectangle must lie inside the grid. Forms other than 2
    // and 3 place the clip as it is.
    const int h = r.Height(), w = r.Width();
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const int si = form == 3 ? h - 1 - i : i, sj = form == 2 ? w - 1 - j : j;
            for (int ch = 0; ch < 3; ++ch)
                beat[size_t(((r.Top + i) * m.Cols + r.Left + j) * 3 + ch)] =
                    clip[size_t((si * w + sj) * 3 + ch)];
        }
}

// Sets every channel of each cell inside the inclusive rectangle to zero.
void FillBlack(const Model& m, MBeat& beat, const TGridRect& r) {
    for (int row = r.Top; row <= r.Bottom; ++row)
        for (int col = r.Left; col <= r.Right; ++col)
            for (int ch = 0; ch < 3; ++ch)
                beat[size_t((row * m.Cols + col) * 3 + ch)] = 0;
}

/// Runs one sequence on a fresh engine and model.
class GridRun {
public:
    /// Layer 0 of ten beats, current, and layer 1 of four.
    GridRun() {
        // Layer 0 is read from a program stream with the model's beats pushed alongside, so both
        // start with the same ten beats.
        E->NewLayer(kRows, kCols);
        ReadRandomBeats(10);
        // The model switches to layer 1 first, so AddRandomBeat pushes its beats into layer 1's
        // list.
        M.Select(1);
        E->NewLayer(kRows, kCols);
        for (int i = 0; i < 4; ++i)
            AddRandomBeat(uint32_t(i * 40503u + 7));
        // Both engine and model end with layer 0 current.
        SelectLayer(0);
    }

    // Steps run in order, and Compare runs only if the step itself found nothing. The first
    // problem returns its step index and op name; a clean run returns an empty TFailure.
    TFailure Run(const std::vector<TStep>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            Step(steps[i]);
            if (Problem.empty()) Compare();
            if (!Problem.empty())
                return TFailure{true, i, std::string(kOpNames[size_t(steps[i].Op)]) + ": " + Problem};
        }
        return {};
    }

private:
    // Declared before E, whose initializer takes its address. Members are built in declaration
    // order and destroyed in reverse, so Ui outlives E.
    ScriptedHostUi Ui;
    std::unique_ptr<TFrameDesignHelper> E = std::make_unique<TFrameDesignHelper>(&Ui);
    Model M;
    // The first mismatch found; empty while engine and model agree.
    std::string Problem;

    TFrameDataLayer& Layer() { return *E->CurrentLayer(); }
    // Every layer is deselected first, so exactly one is current. Then the model swaps to match.
    void SelectLayer(int i) {
        E->DeselectLayers();
        E->Layers.GetLayer(i)->Current = true;
        M.Select(i);
    }
    TSection& Section() { return *Layer().CurrentSection(); }

    // Keeps only the first message, so later steps cannot hide the one that failed first.
    void Fail(const std::string& what) {
        if (Problem.empty()) Problem = what;
    }
    // Fails when the engine's return value differs from what the model expects.
    void Expect(bool engine, bool model, const char* what) {
        if (engine != model)
            Fail(std::string(what) + ": engine " + (engine ? "true" : "false") + ", model " +
                 (model ? "true" : "false"));
    }

    /// Beats read from a program file, so that every edit also meets beats whose cells share the
    /// storage of that read (which must stay until the last of them is gone).
    void ReadRandomBeats(int n) {
        // The stream holds a header of n beats on the model's grid, then each beat's bytes. The
        // model receives the same bytes.
        TMemoryStream file;
        TGridFileHeader h;
        h.Beats = uint32_t(n);
        h.Rows = uint16_t(M.Rows);
        h.Cols = uint16_t(M.Cols);
        h.CellHeight = h.CellWidth = 10;
        h.ColorCount = 3;
        h.Write(file);
        for (int i = 0; i < n; ++i) {
            MBeat b(size_t(M.Rows * M.Cols * 3));
            // One generator per beat, seeded from its index; the product wraps in 32 bits.
            std::mt19937 rng(uint32_t(i * 2654435761u));
            for (auto& v : b)
                v = Level(rng());
            file.WriteBuffer(b.data(), int64_t(b.size()));
            M.Beats.push_back(b);
        }
        file.SetPosition(0);
        E->ReadGridStream(file);
        Layer().RebuildFrameList();
    }

    // Fills a new frame and the model with the same bytes from seed and appends it to both. No
    // journal record is made.
    void AddRandomBeat(uint32_t seed) {
        auto f = TFrameData::Create(M.Rows, M.Cols);
        MBeat b(size_t(M.Rows * M.Cols * 3));
        std::mt19937 rng(seed);
        for (auto& v : b)
            v = Level(rng());
        SetBytes(*f, b);
        Section().Add(std::move(f));
        Layer().RebuildFrameList();
        M.Beats.push_back(b);
    }

    /// The clipboard's rectangle in the grid, or an empty one when it does not fit.
    TGridRect ClipRect(uint32_t place) const {
        // An empty clipboard, or one larger than the grid, gives the empty rectangle {0, 0, -1,
        // -1}; callers test IsEmpty.
        if (M.Clip.empty() || M.ClipRows > M.Rows || M.ClipCols > M.Cols) return TGridRect{0, 0, -1, -1};
        // Example: a 2x3 clipboard on a 3x4 grid gives left = place % 2 and top = (place / 13) %
        // 2.
        const int left = int(place % uint32_t(M.Cols - M.ClipCols + 1));
        const int top = int((place / 13) % uint32_t(M.Rows - M.ClipRows + 1));
        return TGridRect{left, top, left + M.ClipCols - 1, top + M.ClipRows - 1};
    }

    // Models the clipboard after a copy of beats start..start + count - 1 limited to r. It reads
    // M.Beats, so it must run before a cut removes them.
    void SetClip(int start, int count, const TGridRect& r) {
        M.Clip.clear();
        for (int i = 0; i < count; ++i)
            M.Clip.push_back(CutOut(M, M.Beats[size_t(start + i)], r));
        M.ClipRows = r.Height();
        M.ClipCols = r.Width();
    }

    /// Beats [from, from + count) of the section as they are now: what the model takes over
    /// where an effect's output is not predicted.
    void Adopt(int from, int count) {
        // Bounded by both beat counts, so a count difference is reported by Compare rather than
        // indexing past the end.
        for (int i = from; i < from + count && i < Section().Count() && i < M.N(); ++i)
            M.Beats[size_t(i)] = BeatBytes(*Section().GetFrame(i));
    }

    void Step(const TStep& s) {
        // n is the beat count before the op; cases that first add a black beat use M.N() after it.
        const int n = M.N();
        switch (s.Op) {
        case opPaint: {
            // The window's paint: a black beat first in an empty section, then kind 6 and the cell.
            if (n == 0) {
                Section().Add(TFrameData::Create(M.Rows, M.Cols));
                Layer().RebuildFrameList();
                M.Beats.push_back(M.Black());
            }
            // s.A, s.B and s.C pick the beat, row and column; the low three bytes of s.D give the
            // three levels.
            const int beat = int(s.A % uint32_t(M.N()));
            const int row = int(s.B % uint32_t(M.Rows)), col = int(s.C % uint32_t(M.Cols));
            const TCellRGB cell{Level(s.D), Level(s.D >> 8), Level(s.D >> 16)};
            Expect(E->BeginBeatEdit(beat), true, "BeginBeatEdit");
            Section().GetFrame(beat)->SetRaw(row, col, cell);
            // Recorded before the cell changes, so the record saves the old beat.
            M.PushUndo(ukBeat, beat, 1);
            uint8_t* p = &M.Beats[size_t(beat)][size_t((row * M.Cols + col) * 3)];
            p[0] = cell.R;
            p[1] = cell.G;
            p[2] = cell.B;
            break;
        }
        case opDelete: {
            if (n == 0) {
                // Deleting from an empty section must be refused.
                Expect(E->DeleteFrames(0, 1), false, "DeleteFrames on an empty section");
                break;
            }
            // count is 1 up to min(beats left, 5). Example: n = 10, start 8 gives count 1 + B % 2.
            const int start = int(s.A % uint32_t(n)), count = 1 + int(s.B % uint32_t(std::min(n - start, 5)));
            Expect(E->DeleteFrames(start, count), true, "DeleteFrames");
            M.PushUndo(ukDelete, start, count);
            M.Beats.erase(M.Beats.begin() + start, M.Beats.begin() + start + count);
            break;
        }
        case opCopy:
        case opCut:
        case opCutBlock: {
            if (n == 0) break;
            const int start = int(s.A % uint32_t(n)), count = 1 + int(s.B % uint32_t(std::min(n - start, 4)));
            const TGridRect whole{0, 0, M.Cols - 1, M.Rows - 1};
            // A cut always takes whole beats; a copy or block cut takes whole beats when s.C is
            // odd, otherwise a rectangle from s.C and s.D.
            const TGridRect rect = s.Op == opCut || s.C % 2 ? whole : AnyRect(M, s.C, s.D);
            bool ok = false;
            if (s.Op == opCopy) ok = E->CopyBlock(start, count, rect);
            if (s.Op == opCut) ok = E->CutFrames(start, count);
            if (s.Op == opCutBlock) ok = E->CutBlock(start, count, rect);
            Expect(ok, true, "copy or cut");
            // The copy may still be running, so the step waits before the model and Compare read
            // the clipboard.
            E->WaitForCopy();
            // Taken before the cut's erase below, so the clipboard holds the beats as they were.
            SetClip(start, count, rect);
            if (s.Op == opCut) {
                M.PushUndo(ukDelete, start, count);
                M.Beats.erase(M.Beats.begin() + start, M.Beats.begin() + start + count);
            }
            if (s.Op == opCutBlock)
                for (int i = start; i < start + count; ++i)
                    FillBlack(M, M.Beats[size_t(i)], rect);
            break;
        }
        case opClearBlock: {
            if (n == 0) break;
            // Unlike delete and copy, count may reach every beat from start to the end.
            const int start = int(s.A % uint32_t(n)), count = 1 + int(s.B % uint32_t(n - start));
            const TGridRect rect = AnyRect(M, s.C, s.D);
            Expect(E->ClearBlock(start, count, rect), true, "ClearBlock");
            for (int i = start; i < start + count; ++i)
                FillBlack(M, M.Beats[size_t(i)], rect);
            break;
        }
        case opInsertPaste: {
            const TGridRect rect = ClipRect(s.D);
            // k clipboard beats are inserted times times; form picks plain, reversed, mirrored or
            // flipped.
            const int k = int(M.Clip.size()), times = 1 + int(s.B % 3), form = int(s.C % 4);
            if (rect.IsEmpty() || n + times * k > kCap) break;
            // start may be n, which appends after the last beat with no base beat.
            const int start = int(s.A % uint32_t(n + 1));
            const TFrameData* base = start < n ? Section().GetFrame(start) : nullptr;
            bool ok = false;
            if (form == 0) ok = E->PasteInsert(start, rect, times, base);
            if (form == 1) ok = E->PasteInsertReversed(start, rect, times, base);
            if (form == 2) ok = E->PasteInsertMirrored(start, rect, times, base);
            if (form == 3) ok = E->PasteInsertFlipped(start, rect, times, base);
            Expect(ok, true, "insert paste");
            // Pasting at the last beat inserts after it; any other start inserts before the beat.
            // Example n = 10: start 9 gives at 10, start 3 gives at 3.
            const int at = start + 1 == n ? start + 1 : start;
            M.PushUndo(ukInsert, at, times * k);
            // Each new beat is the base beat, or black with no base, with one clipboard beat
            // placed into the rectangle. Form 1 takes the clipboard beats in reverse order and
            // places them unmirrored.
            const MBeat b = start < n ? M.Beats[size_t(start)] : M.Black();
            std::vector<MBeat> added;
            for (int i = 0; i < times; ++i)
                for (int j = 0; j < k; ++j) {
                    MBeat beat = b;
                    Place(M, beat, M.Clip[size_t(form == 1 ? k - 1 - j : j)], rect, form == 1 ? 0 : form);
                    added.push_back(beat);
                }
            M.Beats.insert(M.Beats.begin() + at, added.begin(), added.end());
            break;
        }
        case opBeatOverwrite:
        case opBlockOverwrite: {
            const bool beatDialog = s.Op == opBeatOverwrite;
            // The beat paste dialog pastes whole beats only.
            if (beatDialog && (M.ClipRows != M.Rows || M.ClipCols != M.Cols)) break;
            const TGridRect rect = ClipRect(s.D);
            const int k = int(M.Clip.size()), times = 1 + int(s.B % 3);
            if (rect.IsEmpty() || n + times * k > kCap) break;
            // start may be n or n + 1, so the paste can begin past the end.
            const int start = int(s.A % uint32_t(n + 2));
            // s.C bits choose form, mode, whether the key is transparent and which of two keys is
            // used.
            const int form = int(s.C % 4), mode = int((s.C / 4) % 4);
            const bool transparent = (s.C / 16) % 2;
            const TColor key = (s.C / 32) % 2 ? 0 : 0x7F7F7F;
            // The written beats: each repetition overwrites from its start and appends the rest.
            std::vector<std::pair<int, int>> writes; // (beat, clipboard index)
            int m = n;
            for (int i = 0; i < times; ++i) {
                // f is the number of beats after e. If all k fit there they are overwritten in
                // place; otherwise f + 1 are overwritten (none when f is 0) and the rest appended
                // at m. Example: n = 10, start 8, k = 3 gives writes (8,0), (9,1), (10,2) and m =
                // 11.
                const int e = start + i * k, f = std::max(m - e - 1, 0);
                const int over = k <= f ? k : (f > 0 ? f + 1 : 0);
                for (int j = 0; j < over; ++j)
                    writes.push_back({e + j, j});
                for (int j = over; j < k; ++j)
                    writes.push_back({m + j - over, j});
                m += k - over;
            }
            if (beatDialog) {
                // The beat dialog records before pasting. Without growth the record is clipped to
                // n - start; with growth one Past record runs from min(start, n) to the new end m.
                // In the example that is Past(8, 3) with two beats saved.
                Expect(E->RecordOverwrite(start, times), true, "RecordOverwrite");
                if (m == n)
                    M.PushUndo(ukOverwrite, start, std::min(times * k, n - start));
                else
                    M.PushUndo(ukOverwritePast, std::min(start, n), m - std::min(start, n));
            }
            bool ok = false;
            if (form == 0) ok = E->PasteOverwrite(start, rect, times, mode, key, transparent);
            if (form == 1) ok = E->PasteOverwriteReversed(start, rect, times, mode, key, transparent);
            if (form == 2) ok = E->PasteOverwriteMirrored(start, rect, times, mode, key, transparent);
            if (form == 3) ok = E->PasteOverwriteFlipped(start, rect, times, mode, key, transparent);
            Expect(ok, true, "overwrite paste");
            // The cells of the written beats are taken over; everything else must stay.
            while (M.N() < m)
                M.Beats.push_back(M.Black());
            for (const auto& w : writes)
                Adopt(w.first, 1);
            break;
        }
        case opRunningLight: {
            // The window's effect step: a black beat first in an empty section; an inserting
            // step records the beats it really inserted after them (kind 0).
            if (n == 0) {
                Section().Add(TFrameData::Create(M.Rows, M.Cols));
                Layer().RebuildFrameList();
                M.Beats.push_back(M.Black());
            }
            // One to three beats. Inserting needs s.C odd and room under kCap; otherwise the step
            // works in place on one beat.
            const int count = 1 + int(s.B % 3);
            const bool insert = s.C % 2 && M.N() + count <= kCap;
            const int position = int(s.A % uint32_t(M.N()));
            // The engine's count before the step shows how many beats it really inserted.
            const int before = Section().Count();
            TFrameLayerBeats beats(&Layer());
            TVexoCommand command(&beats);
            command.Insert = insert;
            command.Apply = true;
            command.UseCycle = (s.C / 2) % 2;
            const TGridRect r =
                s.D % 2 ? TGridRect{0, 0, M.Cols - 1, M.Rows - 1} : AnyRect(M, s.D / 2, s.D / 64);
            // Two selectors taken from the upper parts of s.D are passed through as they are.
            command.DoKind(int(s.D / 4096 % 8), int(s.D / 32768 % 4), position, count,
                           RectLTRB(r.Left, r.Top, r.Right, r.Bottom));
            Layer().RebuildFrameList();
            const int inserted = Section().Count() - before;
            if (insert && inserted > 0) {
                // The effect step makes no record of its own, so the run pushes one for the
                // inserted beats into the engine's journal and mirrors it in the model.
                E->UndoStore->Push(position + 1, inserted, ukAppend);
                M.Beats.insert(M.Beats.begin() + position + 1, size_t(inserted), M.Black());
                Adopt(position + 1, inserted);
                // An append record saves no beats, so pushing it after the model's insert still
                // validates: position + 1 <= the new count.
                M.PushUndo(ukAppend, position + 1, inserted);
            } else {
                // An in-place step may rewrite only the beat at position, which the model adopts.
                if (inserted != 0) Fail("an effect step in place changed the beat count");
                Adopt(position, 1);
            }
            break;
        }
        case opBeatSave: {
            const int count = 1 + int(s.B % 3);
            if (s.C % 2) {
                // Insert mode: copies of the shown beat after it; beats moved without a record,
                // so the journals forget.
                if (n + count > kCap) break;
                if (n > 0) {
                    const int position = int(s.A % uint32_t(n));
                    // All clones copy the same beat, so the order they land in does not matter.
                    for (int k = 0; k < count; ++k)
                        Section().InsertAfter(position, Section().GetFrame(position)->Clone());
                    E->GridSizeChanged();
                    M.Beats.insert(M.Beats.begin() + position + 1, size_t(count), M.Beats[size_t(position)]);
                    // The beats moved without a record, so the journals are cleared.
                    M.Forget();
                } else {
                    // In an empty section black beats are appended and both journals are kept.
                    for (int k = 0; k < count; ++k)
                        Section().Add(TFrameData::Create(M.Rows, M.Cols));
                    M.Beats.insert(M.Beats.end(), size_t(count), M.Black());
                }
                Layer().RebuildFrameList();
                break;
            }
            // Overwrite mode: the rectangle of the shown beat copied into the following beats.
            if (n == 0) break;
            int position = int(s.A % uint32_t(n));
            const TGridRect rect =
                s.D % 2 ? TGridRect{0, 0, M.Cols - 1, M.Rows - 1} : AnyRect(M, s.D / 2, s.D / 64);
            // Both copies are taken once, so each following beat gets the original beat's
            // rectangle.
            const MBeat copy = M.Beats[size_t(position)];
            const auto source = Section().GetFrame(position)->Clone();
            // Stops at the last beat. Example: n = 10, position 8, count 3 writes only beat 9. No
            // record is made and the journals are kept.
            for (int k = 0; k < count && position < n - 1; ++k, ++position) {
                TFrameData* next = Section().GetFrame(position + 1);
                for (int row = rect.Top; row <= rect.Bottom; ++row)
                    for (int col = rect.Left; col <= rect.Right; ++col)
                        next->SetRaw(row, col, source->GetRaw(row, col));
                Place(M, M.Beats[size_t(position + 1)], CutOut(M, copy, rect), rect, 0);
            }
            break;
        }
        case opDouble: {
            if (n == 0) break;
            // The range spans one to three beats, and each beat is followed by times copies of
            // itself.
            const int first = int(s.A % uint32_t(n)),
                      last = first + int(s.B % uint32_t(std::min(n - first, 3)));
            const int times = 1 + int(s.C % 2);
            if (n + (last - first + 1) * times > kCap) break;
            Layer().MultiplyFrames(first, last, times);
            E->GridSizeChanged();
            Layer().RebuildFrameList();
            // Inserting from the last beat backwards keeps the earlier indices valid. Example:
            // first 2, last 3, times 1 turns A B C D into A B C C D D.
            for (int i = last; i >= first; --i)
                M.Beats.insert(M.Beats.begin() + i + 1, size_t(times), M.Beats[size_t(i)]);
            M.Forget();
            break;
        }
        case opColourChange: {
            // The colour change dialog: new beats made from the last beat, recorded as appended
            // where they really went.
            const TGridRect rect = ClipRect(s.D);
            const int k = int(M.Clip.size());
            if (rect.IsEmpty() || n + k > kCap) break;
            static const TColor colours[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                             0xFF0000, 0xFF00FF, 0xFFFFFF};
            // The new beats are made from the last beat, and start picks where they go, as in an
            // insert paste.
            const int start = int(s.A % uint32_t(n + 1));
            const TFrameData* base = n > 0 ? Section().GetFrame(n - 1) : nullptr;
            Expect(E->PasteChannel(start, rect, colours[s.B % 7], colours[s.C % 7], base), true,
                   "PasteChannel");
            const int first = start + 1 == n ? start + 1 : start;
            // Exactly k new beats, one per clipboard beat, are expected. The run records them as
            // appended since the engine does not.
            if (Section().Count() == n + k) {
                E->UndoStore->Push(first, k, ukAppend);
                M.Beats.insert(M.Beats.begin() + first, size_t(k), M.Black());
                Adopt(first, k);
                M.PushUndo(ukAppend, first, k);
            } else {
                Fail("the colour change inserted another number of beats");
            }
            Layer().RebuildFrameList();
            break;
        }
        case opAddBeats: {
            const int count = 1 + int(s.B % 3);
            // These beats carry no record and leave the journals as they are, just as
            // AddRandomBeat does.
            if (n + count > kCap) break;
            for (int i = 0; i < count; ++i)
                AddRandomBeat(s.A + uint32_t(i));
            break;
        }
        case opCrop: {
            // Grids of one or two cells are not cropped further.
            if (M.Rows * M.Cols <= 2) break;
            const TGridRect r = AnyRect(M, s.A, s.B);
            for (TFrameData* beat : Section())
                beat->Crop(r);
            Layer().SetCols(r.Width());
            Layer().SetRows(r.Height());
            Layer().RebuildFrameList();
            E->GridSizeChanged();
            // Every beat is cut to the rectangle before Rows and Cols change, because CutOut
            // indexes with the old width.
            for (MBeat& b : M.Beats)
                b = CutOut(M, b, r);
            M.Rows = r.Height();
            M.Cols = r.Width();
            M.Forget();
            break;
        }
        case opTranspose: {
            for (TFrameData* beat : Section())
                beat->Transpose();
            const int rows = Layer().Rows(), cols = Layer().Cols();
            Layer().SetRows(cols);
            Layer().SetCols(rows);
            Layer().RebuildFrameList();
            E->GridSizeChanged();
            for (MBeat& b : M.Beats) {
                MBeat t(b.size());
                // Cell (row, col) moves to (col, row) of a grid with Rows columns, so its new
                // index is col * Rows + row.
                for (int row = 0; row < M.Rows; ++row)
                    for (int col = 0; col < M.Cols; ++col)
                        for (int ch = 0; ch < 3; ++ch)
                            t[size_t((col * M.Rows + row) * 3 + ch)] =
                                b[size_t((row * M.Cols + col) * 3 + ch)];
                b = t;
            }
            std::swap(M.Rows, M.Cols);
            M.Forget();
            break;
        }
        case opResize: {
            // The engine's resized cells are not predicted: the model only sets the size and
            // zeroes each beat, then adopts the engine's bytes. s.A % 2 is passed through.
            Expect(E->ResizeFrames(kRows, kCols, s.A % 2), true, "ResizeFrames");
            M.Rows = kRows;
            M.Cols = kCols;
            for (MBeat& b : M.Beats)
                b.assign(size_t(kRows * kCols * 3), 0);
            Adopt(0, M.N());
            M.Forget();
            break;
        }
        case opUndo:
            // The model's Replay returns false both for an empty journal and for a refused record,
            // and the engine must agree.
            Expect(E->Undo(), M.Replay(M.Undo, M.Redo), "Undo");
            break;
        case opRedo:
            Expect(E->Redo(), M.Replay(M.Redo, M.Undo), "Redo");
            break;
        case opUndoRun: {
            // One to six undos, then zero to six redos, with a comparison after each and a stop at
            // the first problem.
            const int undos = 1 + int(s.A % 6), redos = int(s.B % 7);
            for (int i = 0; i < undos && Problem.empty(); ++i) {
                Expect(E->Undo(), M.Replay(M.Undo, M.Redo), "Undo");
                Compare();
            }
            for (int i = 0; i < redos && Problem.empty(); ++i) {
                Expect(E->Redo(), M.Replay(M.Redo, M.Undo), "Redo");
                Compare();
            }
            break;
        }
        case opWhileCopying:
            WhileCopying(s);
            break;
        case opSelectLayer:
            // Switching layers keeps both journals; each record names its layer and Replay selects
            // it.
            SelectLayer(int(s.A % 2));
            break;
        }
    }

    /// Holds a copy's worker, tries an edit that must be refused, then lets the copy finish.
    void WhileCopying(const TStep& s) {
        // Nothing is copied from an empty section.
        const int n = M.N();
        if (n == 0) return;
        std::atomic<bool> release{false};
        // The hook spins until release is set, which holds the copy's worker open while the edit
        // below is tried.
        E->CopyHoldHook = [&release] {
            while (!release)
                std::this_thread::yield();
        };
        const int start = int(s.A % uint32_t(n)), count = 1 + int(s.B % uint32_t(n - start));
        const TGridRect whole{0, 0, M.Cols - 1, M.Rows - 1};
        Expect(E->CopyFrames(start, count), true, "CopyFrames");
        // Journal sizes before the attempt, which must not change while the copy is held.
        const int undo = E->UndoStore->Count, redo = E->RedoStore->Count;
        const TGridRect rect = ClipRect(s.D);
        bool done = false;
        // s.C picks one of ten edits, and each must return false. The paste cases count as refused
        // without a call when the clipboard does not fit.
        switch (s.C % 10) {
        case 0:
            done = E->DeleteFrames(0, 1);
            break;
        case 1:
            done = E->BeginBeatEdit(0);
            break;
        case 2:
            done = E->Undo();
            break;
        case 3:
            done = E->Redo();
            break;
        case 4:
            done = !rect.IsEmpty() && E->PasteInsert(0, rect, 1, nullptr);
            break;
        case 5:
            done = !rect.IsEmpty() && E->PasteOverwrite(0, rect, 1, 0, 0, false);
            break;
        case 6:
            done = E->ClearBlock(0, 1, whole);
            break;
        case 7:
            done = E->CutFrames(0, 1) || E->CopyFrames(0, 1) || E->CutBlock(0, 1, whole);
            break;
        case 8:
            done = !rect.IsEmpty() && E->PasteChannel(0, rect, 0xFF, 0xFF, nullptr);
            break;
        case 9:
            done = E->ResizeFrames(2, 2, false) || E->TransformFrames(0, 0, 10, 0);
            break;
        }
        if (done) Fail("an edit was made while a copy ran");
        if (E->UndoStore->Count != undo || E->RedoStore->Count != redo)
            Fail("a journal changed while a copy ran");
        // release is set before waiting, or the held copy would never finish. The hook is then
        // cleared before release goes out of scope.
        release = true;
        E->WaitForCopy();
        E->CopyHoldHook = nullptr;
        // The finished copy replaces the clipboard with whole beats.
        SetClip(start, count, whole);
    }

    void Compare() {
        if (!Problem.empty()) return;
        std::ostringstream out;
        // The layer that is not current is checked in full: size, beat count and every beat.
        const TFrameDataLayer& other = *E->Layers.GetLayer(1 - M.Current);
        bool otherSame = other.Rows() == M.Other.Rows && other.Cols() == M.Other.Cols &&
                         other.CurrentSection()->Count() == int(M.Other.Beats.size());
        for (int i = 0; otherSame && i < int(M.Other.Beats.size()); ++i)
            otherSame = BeatBytes(*other.CurrentSection()->GetFrame(i)) == M.Other.Beats[size_t(i)];
        // Checks go in order and report only the first mismatch, starting with the current layer
        // and ending with single beats.
        if (E->CurrentLayerIndex() != M.Current)
            out << "layer " << E->CurrentLayerIndex() << " is current, model " << M.Current;
        else if (!otherSame)
            out << "the layer that is not current differs from the model";
        else if (Layer().Rows() != M.Rows || Layer().Cols() != M.Cols)
            out << "grid " << Layer().Rows() << "x" << Layer().Cols() << ", model " << M.Rows << "x"
                << M.Cols;
        else if (Section().Count() != M.N())
            out << Section().Count() << " beats, model " << M.N();
        else
            for (int i = 0; i < M.N(); ++i)
                if (BeatBytes(*Section().GetFrame(i)) != M.Beats[size_t(i)]) {
                    out << "beat " << i << " differs from the model";
                    break;
                }
        // Journals are compared only by record count; their contents show up through later undos
        // and redos.
        if (out.str().empty() && E->UndoStore->Count != int(M.Undo.size()))
            out << "undo journal holds " << E->UndoStore->Count << " records, model " << M.Undo.size();
        if (out.str().empty() && E->RedoStore->Count != int(M.Redo.size()))
            out << "redo journal holds " << E->RedoStore->Count << " records, model " << M.Redo.size();
        if (out.str().empty()) {
            // The clipboard is compared beat by beat against the model's cut-outs.
            const TSection& clip = *E->Clipboard;
            bool same = clip.Count() == int(M.Clip.size());
            for (int i = 0; same && i < clip.Count(); ++i)
                same = BeatBytes(*clip.GetFrame(i)) == M.Clip[size_t(i)];
            if (!same) out << "the clipboard differs from the model";
        }
        Problem = out.str();
    }
};

// Runs one fixed sequence on a fresh GridRun; an empty string means every step matched.
std::string Replay(const std::vector<TStep>& steps) {
    return SequenceCheck::Where(SequenceCheck::RunFresh<GridRun>, steps);
}

} // namespace

TEST(GridSequence, EditsUndoAndRedoFollowThePlainModel) {
    // The plan is built from seeds 1, 2 and 3 and the length 1000, and every sequence in it must
    // run without a report.
    const auto plan = SequenceCheck::Plan({1, 2, 3}, 1000);
    const std::string report =
        SequenceCheck::RunPlan(plan, kWeights, SequenceCheck::RunFresh<GridRun>, kOpNames);
    EXPECT_TRUE(report.empty()) << report;
}

// The shortest sequences of the faults the model found; each names what went wrong.

TEST(GridSequence, ASingleBeatRecordKeepsTheChainOfBankOffsets) {
    // From A..J: delete beats 2-3, paint a cell of beat 1, delete beats 4-5, undo three times.
    // The paint's record took offset 0, so the second deletion overwrote the first one's beats.
    EXPECT_EQ(Replay({{opDelete, 2, 1, 0, 0},
                      {opPaint, 1, 0, 0, 77},
                      {opDelete, 4, 1, 0, 0},
                      {opUndo, 0, 0, 0, 0},
                      {opUndo, 0, 0, 0, 0},
                      {opUndo, 0, 0, 0, 0}}),
              "");
}
