/*
 * Shared test helpers for the beat-sequence interface. TPlainBeats holds plain TPlainBeat cells in
 * a vector and hands out TPlainBeatRef handles. TStudioBeats wraps a real grid layer through the
 * TFrameLayerBeats adapter. Factories build either one, so one test can run against both. Grids
 * are written as strings of letters: AddBeat turns a grid into a beat and GridOf reads it back.
 * CheckEffect runs one TEffectCase from EffectTable through a TVexoCommand on a one-beat sequence.
 */
#pragma once

// A second, minimal implementation of the beat-sequence interface (full 32-bit colours in plain
// vectors) beside VexoStudio's grid layers, the letter notation of the effect tests, and the
// effect table that every implementation of the interface must pass.

#include "studio/grid/BeatSequence.h"
#include "studio/grid/FrameLayerBeats.h"
#include "studio/grid/VexoActionUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace EffectBeats {

/// A grid written as one string per row, one letter per cell.
using TGrid = std::vector<std::string>;

/// '.' is black; any other letter is a colour of its own whose channels are even, so that it
/// survives beats of 7 bits per channel as well.
inline uint32_t Colour(char letter) {
    // Maps the letter's byte to twice its value, so every non-black colour is even; for example
    // 'X' (88) becomes 176.
    return letter == '.' ? 0u : uint32_t(uint8_t(letter)) << 1;
}

// Inverse of Colour: a value that is odd or 256 or more cannot come from a letter under 128 and
// prints as '?', so an unexpected colour shows up in a failed comparison.
inline char Letter(uint32_t colour) {
    if (colour == 0) return '.';
    if (colour % 2 != 0 || colour >= 256) return '?';
    return char(colour >> 1);
}

// Row-major cells, initially black. Reads outside the grid return 0 and writes outside it are
// ignored, so an effect may probe past the edges.
class TPlainBeat : public IBeat {
public:
    TPlainBeat(int rows, int cols) : FRows(rows), FCols(cols), FCells(size_t(rows) * size_t(cols), 0) {}
    int Rows() const override { return FRows; }
    int Cols() const override { return FCols; }
    // Uses the copy constructor, so the clone owns its own cell vector.
    std::unique_ptr<IBeat> Clone() const override { return std::make_unique<TPlainBeat>(*this); }
    uint32_t GetColor(int r, int c) const override { return Inside(r, c) ? FCells[Index(r, c)] : 0; }
    void SetColor(int r, int c, uint32_t colour) override {
        if (Inside(r, c)) FCells[Index(r, c)] = colour;
    }

private:
    bool Inside(int r, int c) const { return r >= 0 && c >= 0 && r < FRows && c < FCols; }
    // Row-major offset; with 3 columns, cell (1,2) is at 1*3+2 = 5.
    size_t Index(int r, int c) const { return size_t(r) * size_t(FCols) + size_t(c); }
    int FRows, FCols;
    std::vector<uint32_t> FCells;
};

/// Handle onto a stored beat, as IBeatSequence::Beat hands out.
class TPlainBeatRef : public IBeat {
public:
    // Keeps a reference to the stored beat, so SetColor changes the beat inside the sequence. The
    // handle must not be used after that beat is deleted.
    explicit TPlainBeatRef(TPlainBeat& beat) : FBeat(beat) {}
    int Rows() const override { return FBeat.Rows(); }
    int Cols() const override { return FBeat.Cols(); }
    // Returns a TPlainBeat that is independent of the stored beat, not another handle.
    std::unique_ptr<IBeat> Clone() const override { return FBeat.Clone(); }
    uint32_t GetColor(int r, int c) const override { return FBeat.GetColor(r, c); }
    void SetColor(int r, int c, uint32_t colour) override { FBeat.SetColor(r, c, colour); }

private:
    TPlainBeat& FBeat;
};

// Owns its beats in order. Present only changes HasBeats, so a test can make the sequence report
// no beats while it still holds some.
class TPlainBeats : public IBeatSequence {
public:
    TPlainBeats(int rows, int cols) : FRows(rows), FCols(cols) {}
    bool Present = true;

    bool HasBeats() const override { return Present; }
    int Rows() const override { return FRows; }
    int Cols() const override { return FCols; }
    int BeatCount() const override { return int(FBeats.size()); }
    // Returns a new handle on each call, or null for an index out of range.
    std::unique_ptr<IBeat> Beat(int index) override {
        if (index < 0 || index >= BeatCount()) return nullptr;
        return std::make_unique<TPlainBeatRef>(*FBeats[size_t(index)]);
    }
    std::unique_ptr<IBeat> NewBeat() const override { return std::make_unique<TPlainBeat>(FRows, FCols); }
    // Only TPlainBeat can be stored. If another kind arrives, the gtest assertion fails and
    // returns, and the unique_ptr frees it. The release-and-rewrap changes the pointer's type
    // without copying.
    void InsertAfter(int index, std::unique_ptr<IBeat> beat) override {
        auto* plain = dynamic_cast<TPlainBeat*>(beat.get());
        ASSERT_NE(plain, nullptr) << "a beat of another kind was inserted";
        beat.release();
        std::unique_ptr<TPlainBeat> owned(plain);
        // An index at or past the last beat appends. Otherwise the beat goes at index+1, and
        // negative indices are clamped to the front: with beats a,b,c, InsertAfter(0) puts it
        // between a and b, and InsertAfter(-1) puts it first.
        if (FBeats.empty() || index >= BeatCount() - 1)
            FBeats.push_back(std::move(owned));
        else
            FBeats.insert(FBeats.begin() + std::max(index + 1, 0), std::move(owned));
    }
    // Out-of-range indices are ignored rather than treated as errors.
    void DeleteBeat(int index) override {
        if (index >= 0 && index < BeatCount()) FBeats.erase(FBeats.begin() + index);
    }

private:
    int FRows, FCols;
    std::vector<std::unique_ptr<TPlainBeat>> FBeats;
};

// A separate base that holds the layer, so the layer can exist before the adapter base is built.
struct TLayerHolder {
    std::unique_ptr<TFrameDataLayer> Owned = std::make_unique<TFrameDataLayer>();
};

/// A grid layer of the given size with one current, empty section, seen through the adapter.
class TStudioBeats : private TLayerHolder, public TFrameLayerBeats {
public:
    // TLayerHolder comes first in the base list, so Owned is built before TFrameLayerBeats
    // receives Owned.get(). Bases are destroyed in reverse order, so the adapter goes before the
    // layer. The single section added here is where beats go.
    TStudioBeats(int rows, int cols) : TFrameLayerBeats(Owned.get()) {
        Owned->SetRows(rows);
        Owned->SetCols(cols);
        Owned->AddSection(std::make_unique<TSection>());
    }
    TFrameDataLayer& Layer() { return *Owned; }
};

/// Builds a sequence of the beats (all of the same size) for one implementation of the
/// interface; the returned object owns everything it needs.
using TSequenceFactory = std::function<std::unique_ptr<IBeatSequence>(int rows, int cols)>;

// Builds the plain implementation of the interface.
inline std::unique_ptr<IBeatSequence> PlainFactory(int rows, int cols) {
    return std::make_unique<TPlainBeats>(rows, cols);
}

// Builds the grid-layer implementation, which owns its layer through TLayerHolder.
inline std::unique_ptr<IBeatSequence> StudioFactory(int rows, int cols) {
    return std::make_unique<TStudioBeats>(rows, cols);
}

// Appends: on an empty sequence the index is -1, which appends. Letters past the beat's size are
// ignored by SetColor.
inline void AddBeat(IBeatSequence& seq, const TGrid& grid) {
    auto beat = seq.NewBeat();
    for (int r = 0; r < int(grid.size()); ++r)
        for (int c = 0; c < int(grid[size_t(r)].size()); ++c)
            beat->SetColor(r, c, Colour(grid[size_t(r)][size_t(c)]));
    seq.InsertAfter(seq.BeatCount() - 1, std::move(beat));
}

// Builds a grid the size of the beat, one letter per cell, with unknown colours shown as '?'.
inline TGrid GridOf(const IBeat& beat) {
    TGrid grid(size_t(beat.Rows()), std::string(size_t(beat.Cols()), ' '));
    for (int r = 0; r < beat.Rows(); ++r)
        for (int c = 0; c < beat.Cols(); ++c)
            grid[size_t(r)][size_t(c)] = Letter(beat.GetColor(r, c));
    return grid;
}

// Takes the sequence size from the first grid, so beats must not be empty and all grids should
// share that size.
inline std::unique_ptr<IBeatSequence> MakeSequence(const TSequenceFactory& factory,
                                                   const std::vector<TGrid>& beats) {
    auto seq = factory(int(beats.front().size()), int(beats.front().front().size()));
    for (const TGrid& g : beats)
        AddBeat(*seq, g);
    return seq;
}

/// One effect on one beat: effect index 0..7 in the window's order, variant 'S' (Step),
/// 'F' (StepFill with X) or 'C' (Cycle); an empty rectangle means the whole grid; an empty
/// expected grid means the effect returns null.
struct TEffectCase {
    const char* Name;
    int Effect;
    // 0..3 for the table's valid cases; 4 and -1 appear only in the refusal cases.
    int Direction;
    // Any letter other than 'S' or 'F' runs Cycle.
    char Variant;
    QRect Rect;
    TGrid Input;
    TGrid Expected;
};

// The array order defines the effect index. Nothing checks the index, so callers must pass 0..7.
inline IVexoCommand* EffectOf(TVexoCommand& cmd, int effect) {
    IVexoCommand* effects[] = {cmd.Move.get(),      cmd.CenterTwo.get(), cmd.JiaoCuo.get(),
                               cmd.XieXiang.get(),  cmd.LuoXuan.get(),   cmd.SType.get(),
                               cmd.FangGuang.get(), cmd.VType.get()};
    return effects[effect];
}

/// Runs the case on a one-beat sequence made by the factory and compares the new beat; also
/// checks that the stored beat was left as it was.
inline void CheckEffect(const TSequenceFactory& factory, const TEffectCase& c) {
    SCOPED_TRACE(c.Name);
    auto seq = MakeSequence(factory, {c.Input});
    TVexoCommand cmd(seq.get());
    // A default QRect is null, which stands for the whole grid. For a 3-row, 4-column input this
    // gives RectLTRB(0, 0, 3, 2).
    const QRect rect = c.Rect.isNull() ? RectLTRB(0, 0, seq->Cols() - 1, seq->Rows() - 1) : c.Rect;
    IVexoCommand* effect = EffectOf(cmd, c.Effect);
    std::unique_ptr<IBeat> out;
    switch (c.Variant) {
    case 'S':
        // The 0 is the index of the single stored beat the effect reads.
        out = effect->Step(c.Direction, 0, rect);
        break;
    case 'F':
        out = effect->StepFill(c.Direction, 0, Colour('X'), rect);
        break;
    default:
        out = effect->Cycle(c.Direction, 0, rect);
        break;
    }
    if (c.Expected.empty()) {
        EXPECT_EQ(out, nullptr);
    } else {
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(GridOf(*out), c.Expected);
    }
    // Effects must return a new beat: the stored beat stays equal to the input and no beat is
    // inserted.
    EXPECT_EQ(GridOf(*seq->Beat(0)), c.Input);
    EXPECT_EQ(seq->BeatCount(), 1);
}

/// The fixtures of every effect, direction and variant, worked out by hand from the rules of
/// each effect.
inline const std::vector<TEffectCase>& EffectTable() {
    // Each grid is named by its rows and columns: g34 has 3 rows of 4 cells.
    const TGrid g34 = {"abcd", "efgh", "ijkl"};
    const TGrid g33 = {"abc", "def", "ghi"};
    const TGrid g44 = {"abcd", "efgh", "ijkl", "mnop"};
    const TGrid g24 = {"abcd", "efgh"};
    const TGrid g42 = {"ae", "bf", "cg", "dh"};
    const TGrid g23 = {"abc", "def"};
    // Null rectangle, so these cases cover the whole grid.
    const QRect all;
    // Built once on the first call, copying the local grids into the static table. For example,
    // "move 0" on "abcd" shifts right: Step keeps the vacated cell ("aabc"), Fill writes X there
    // ("Xabc"), and Cycle wraps the pushed-out cell in ("dabc"). In the refusal cases, direction 4
    // or -1, or a rectangle with right edge 3 on a 3-column grid, must give null.
    static const std::vector<TEffectCase> table = {
        // Effect 0: the plain shifts.
        {"move 0 step", 0, 0, 'S', all, g34, {"aabc", "eefg", "iijk"}},
        {"move 0 fill", 0, 0, 'F', all, g34, {"Xabc", "Xefg", "Xijk"}},
        {"move 0 cycle", 0, 0, 'C', all, g34, {"dabc", "hefg", "lijk"}},
        {"move 1 step", 0, 1, 'S', all, g34, {"bcdd", "fghh", "jkll"}},
        {"move 1 fill", 0, 1, 'F', all, g34, {"bcdX", "fghX", "jklX"}},
        {"move 1 cycle", 0, 1, 'C', all, g34, {"bcda", "fghe", "jkli"}},
        {"move 2 step", 0, 2, 'S', all, g34, {"abcd", "abcd", "efgh"}},
        {"move 2 fill", 0, 2, 'F', all, g34, {"XXXX", "abcd", "efgh"}},
        {"move 2 cycle", 0, 2, 'C', all, g34, {"ijkl", "abcd", "efgh"}},
        {"move 3 step", 0, 3, 'S', all, g34, {"efgh", "ijkl", "ijkl"}},
        {"move 3 fill", 0, 3, 'F', all, g34, {"efgh", "ijkl", "XXXX"}},
        {"move 3 cycle", 0, 3, 'C', all, g34, {"efgh", "ijkl", "abcd"}},
        {"move 0 cycle inside a block", 0, 0, 'C', RectLTRB(1, 0, 2, 1), g34, {"acbd", "egfh", "ijkl"}},
        {"move 3 fill inside a block", 0, 3, 'F', RectLTRB(1, 1, 3, 2), g34, {"abcd", "ejkl", "iXXX"}},

        // Effect 1: halves apart or together.
        {"centre 0 step", 1, 0, 'S', all, g24, {"bbcc", "ffgg"}},
        {"centre 0 fill", 1, 0, 'F', all, g24, {"bXXc", "fXXg"}},
        {"centre 0 cycle", 1, 0, 'C', all, g24, {"badc", "fehg"}},
        {"centre 1 step", 1, 1, 'S', all, g24, {"aadd", "eehh"}},
        {"centre 1 fill", 1, 1, 'F', all, g24, {"XadX", "XehX"}},
        {"centre 1 cycle", 1, 1, 'C', all, g24, {"cadc", "gehg"}},
        {"centre 2 step", 1, 2, 'S', all, g42, {"bf", "cg", "cg", "cg"}},
        {"centre 2 fill", 1, 2, 'F', all, g42, {"bf", "XX", "XX", "cg"}},
        {"centre 2 cycle", 1, 2, 'C', all, g42, {"bf", "ae", "dh", "cg"}},
        {"centre 3 step", 1, 3, 'S', all, g42, {"ae", "ae", "dh", "dh"}},
        {"centre 3 fill", 1, 3, 'F', all, g42, {"XX", "ae", "dh", "XX"}},
        {"centre 3 cycle", 1, 3, 'C', all, g42, {"bf", "ae", "dh", "cg"}},
        {"centre 0 step, odd width", 1, 0, 'S', all, {"abcde"}, {"bcccd"}},
        {"centre 0 fill, odd width", 1, 0, 'F', all, {"abcde"}, {"bcXcd"}},
        // One row high or one column wide: both parts are the whole line.
        {"centre 2 step, one row", 1, 2, 'S', all, {"abc"}, {"abc"}},
        {"centre 2 fill, one row", 1, 2, 'F', all, {"abc"}, {"XXX"}},
        {"centre 3 step, one row", 1, 3, 'S', all, {"abc"}, {"abc"}},
        {"centre 3 fill, one row", 1, 3, 'F', all, {"abc"}, {"XXX"}},
        {"centre 3 step, one row below another", 1, 3, 'S', RectLTRB(0, 1, 2, 1), g23, g23},
        {"centre 0 step, one column", 1, 0, 'S', all, {"a", "b", "c"}, {"a", "b", "c"}},
        {"centre 0 fill, one column", 1, 0, 'F', all, {"a", "b", "c"}, {"X", "X", "X"}},
        {"centre 1 fill, one column", 1, 1, 'F', all, {"a", "b", "c"}, {"X", "X", "X"}},

        // Effect 2: alternate lines in opposite directions.
        {"cross 0 step", 2, 0, 'S', all, g34, {"aabc", "fghh", "iijk"}},
        {"cross 0 fill", 2, 0, 'F', all, g34, {"Xabc", "fghX", "Xijk"}},
        {"cross 1 step", 2, 1, 'S', all, g34, {"bcdd", "eefg", "jkll"}},
        {"cross 1 fill", 2, 1, 'F', all, g34, {"bcdX", "Xefg", "jklX"}},
        {"cross 2 step", 2, 2, 'S', all, g34, {"afch", "ajcl", "ejgl"}},
        {"cross 2 fill", 2, 2, 'F', all, g34, {"XfXh", "ajcl", "eXgX"}},
        {"cross 3 step", 2, 3, 'S', all, g34, {"ebgd", "ibkd", "ifkh"}},
        {"cross 3 fill", 2, 3, 'F', all, g34, {"eXgX", "ibkd", "XfXh"}},
        {"cross 0 cycle", 2, 0, 'C', all, g34, {}},

        // Effect 3: diagonal stripes.
        {"diagonal 0 step", 3, 0, 'S', all, g33, {"hab", "gha", "ggh"}},
        {"diagonal 0 fill", 3, 0, 'F', all, g33, {"hab", "gha", "Xgh"}},
        {"diagonal 1 step", 3, 1, 'S', all, g33, {"bch", "chi", "hii"}},
        {"diagonal 1 fill", 3, 1, 'F', all, g33, {"bch", "chi", "hiX"}},
        {"diagonal 2 step", 3, 2, 'S', all, g33, {"aab", "abc", "bch"}},
        {"diagonal 2 fill", 3, 2, 'F', all, g33, {"Xab", "abc", "bch"}},
        {"diagonal 3 step", 3, 3, 'S', all, g33, {"bcc", "abc", "hab"}},
        {"diagonal 3 fill", 3, 3, 'F', all, g33, {"bcX", "abc", "hab"}},
        {"diagonal 0 cycle", 3, 0, 'C', all, g33, {}},

        // Effect 4: spirals.
        {"spiral 0 step", 4, 0, 'S', all, g33, {"aab", "gdc", "hif"}},
        {"spiral 0 fill", 4, 0, 'F', all, g33, {"Xab", "gdc", "hif"}},
        {"spiral 1 step", 4, 1, 'S', all, g33, {"bcf", "eei", "dgh"}},
        {"spiral 1 fill", 4, 1, 'F', all, g33, {"bcf", "eXi", "dgh"}},
        {"spiral 2 step", 4, 2, 'S', all, g33, {"acf", "abi", "dgh"}},
        {"spiral 2 fill", 4, 2, 'F', all, g33, {"Xcf", "abi", "dgh"}},
        {"spiral 3 step", 4, 3, 'S', all, g33, {"deb", "gec", "hif"}},
        {"spiral 3 fill", 4, 3, 'F', all, g33, {"deb", "gXc", "hif"}},
        {"spiral 0 cycle", 4, 0, 'C', all, g33, {}},
        {"spiral of one cell", 4, 0, 'S', RectLTRB(1, 1, 1, 1), g33, {}},

        // Effect 5: snakes.
        {"snake 0 step", 5, 0, 'S', all, g23, {"aab", "efc"}},
        {"snake 0 fill", 5, 0, 'F', all, g23, {"Xab", "efc"}},
        {"snake 1 step", 5, 1, 'S', all, g23, {"bcc", "ade"}},
        {"snake 1 fill", 5, 1, 'F', all, g23, {"bcX", "ade"}},
        {"snake 2 step", 5, 2, 'S', all, g23, {"aeb", "adc"}},
        {"snake 2 fill", 5, 2, 'F', all, g23, {"Xeb", "adc"}},
        {"snake 3 step", 5, 3, 'S', all, g23, {"daf", "dbe"}},
        {"snake 3 fill", 5, 3, 'F', all, g23, {"daf", "Xbe"}},
        {"snake 0 cycle", 5, 0, 'C', all, g23, {}},

        // Effect 6: rings and quarters.
        {"rays 0 step", 6, 0, 'S', all, g44, {"abcd", "eaah", "iaal", "mnop"}},
        {"rays 0 fill", 6, 0, 'F', all, g44, {"XXXX", "XaaX", "XaaX", "XXXX"}},
        {"rays 1 step", 6, 1, 'S', all, g44, {"ffff", "ffgf", "fjkf", "ffff"}},
        {"rays 1 fill", 6, 1, 'F', all, g44, {"ffff", "fXXf", "fXXf", "ffff"}},
        {"rays 2 step", 6, 2, 'S', all, g44, {"bffb", "ffff", "ffff", "bffb"}},
        {"rays 2 fill", 6, 2, 'F', all, g44, {"bffb", "fXXf", "fXXf", "bffb"}},
        {"rays 3 step", 6, 3, 'S', all, g44, {"aaaa", "abba", "abba", "aaaa"}},
        {"rays 3 fill", 6, 3, 'F', all, g44, {"XaaX", "abba", "abba", "XaaX"}},
        {"rays 2 step, odd size", 6, 2, 'S', all, g33, {"beb", "eee", "beb"}},
        {"rays 0 cycle", 6, 0, 'C', all, g44, {}},

        // Effect 7: one half, mirrored.
        {"vee 0 step", 7, 0, 'S', all, g44, {"efgc", "eefg", "eefg", "efgc"}},
        {"vee 0 fill", 7, 0, 'F', all, g44, {"efgc", "Xefg", "Xefg", "efgc"}},
        {"vee 1 step", 7, 1, 'S', all, g44, {"bfgh", "fghh", "fghh", "bfgh"}},
        {"vee 1 fill", 7, 1, 'F', all, g44, {"bfgh", "fghX", "fghX", "bfgh"}},
        {"vee 2 step", 7, 2, 'S', all, g44, {"cccc", "dccd", "hddh", "lhhl"}},
        {"vee 2 fill", 7, 2, 'F', all, g44, {"cXXc", "dccd", "hddh", "lhhl"}},
        {"vee 3 step", 7, 3, 'S', all, g44, {"bffb", "fjjf", "jnnj", "nnnn"}},
        {"vee 3 fill", 7, 3, 'F', all, g44, {"bffb", "fjjf", "jnnj", "nXXn"}},
        {"vee 0 cycle", 7, 0, 'C', all, g44, {}},

        // Refusals shared by every effect.
        {"direction 4", 0, 4, 'S', all, g23, {}},
        {"direction -1", 7, -1, 'F', all, g23, {}},
        {"rectangle past the grid", 0, 0, 'S', RectLTRB(0, 0, 3, 1), g23, {}},
        {"rectangle before the grid", 5, 0, 'S', RectLTRB(-1, 0, 1, 1), g23, {}},
    };
    return table;
}

} // namespace EffectBeats
