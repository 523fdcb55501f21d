#pragma once

#include <cstdint>
#include <memory>

/// The running-light effects and the colour-push fills are built once and run on the beats of
/// both editors: VexoStudio's grid layers (7 bits per channel) and VexoForge's layers (8 bits
/// per channel). They reach beats only through these two small interfaces, which each editor
/// implements over its own frame model.
///
/// Colours are Windows colour values: red in bits 0-7, green in bits 8-15, blue in bits 16-23.
/// A beat stores them at its own depth, so a colour read back may differ from the one written
/// in its low bits (VexoStudio keeps 7 bits per channel); a colour read from a beat and written
/// to a beat of the same kind always comes back unchanged.

/// One beat: a grid of Rows x Cols cells.
class IBeat {
public:
    virtual ~IBeat() = default;

    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    /// A new beat of the same kind, size and cells, owned by the caller.
    virtual std::unique_ptr<IBeat> Clone() const = 0;
    /// The colour of the cell in row r, column c; black for a cell outside the beat.
    virtual uint32_t GetColor(int r, int c) const = 0;
    /// Stores the colour in the cell; a cell outside the beat is ignored.
    virtual void SetColor(int r, int c, uint32_t colour) = 0;
};

/// The run of beats an editor works on (VexoStudio: the current section of a grid layer;
/// VexoForge: a layer), with the grid size its beats have.
class IBeatSequence {
public:
    virtual ~IBeatSequence() = default;

    /// False when there is no run of beats to work on (a grid layer without a current
    /// section); the effects and fills then change nothing.
    virtual bool HasBeats() const = 0;
    /// Grid size of every beat.
    virtual int Rows() const = 0;
    virtual int Cols() const = 0;
    virtual int BeatCount() const = 0;
    /// The stored beat at the index, or null outside 0..BeatCount() - 1. The returned object is
    /// a handle onto the stored beat (edits through it change the stored beat); it must not
    /// outlive the beat nor be kept across inserts and deletions.
    virtual std::unique_ptr<IBeat> Beat(int index) = 0;
    /// A new black beat of the grid size, of the sequence's own kind, owned by the caller.
    virtual std::unique_ptr<IBeat> NewBeat() const = 0;
    /// Takes over the beat and puts it at index + 1 (index -1 puts it first); appends it when
    /// the sequence is empty or the index is at or past the last beat. The beat comes from Clone or NewBeat
    /// of this sequence's beats (same kind and size).
    virtual void InsertAfter(int index, std::unique_ptr<IBeat> beat) = 0;
    /// Removes and frees the beat at the index; an index outside the sequence is ignored.
    virtual void DeleteBeat(int index) = 0;
};
