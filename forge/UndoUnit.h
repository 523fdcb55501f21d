#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QString>

#include "platform/Stream.h"

namespace forge {

class TLayer;

/// One of VexoForge's two journals (undo or redo). Every beat edit of the current layer first
/// pushes a record that says how to take it back; a pop applies the newest record to the layer
/// and pushes its inverse onto the partner journal. Records are block-compressed and kept in two
/// files of 100 records each, so that a pop reads one record without scanning.
class TUndo {
public:
    /// What a record says about its beats.
    enum TKind : uint8_t {
        ukAppended = 0,   ///< the beats were appended
        ukInserted = 1,   ///< the beats were inserted
        ukDeleting = 2,   ///< the beats are about to be deleted (saved)
        ukOverwriting = 3 ///< the beats are about to be overwritten (saved)
    };
    static constexpr int MaxRecords = 200;
    static constexpr int TableSize = 100;

    /// A journal over two files (full paths).
    TUndo(const QString& firstFile, const QString& secondFile);

    /// While false, push and pop do nothing.
    bool Enabled = true;
    /// The beat a replay left to be shown (never below 0).
    int BeatToShow = 0;
    /// The layer the records apply to (not owned).
    TLayer* Layer = nullptr;
    /// The other journal (not owned).
    TUndo* Partner = nullptr;

    int Count() const { return RecordCount; }
    /// Forgets every record (new, opened or saved program; undo switched off).
    void Reset() { RecordCount = 0; }
    /// Empties both files on disk.
    void InitFiles();
    const QString& FirstFileName() const { return FirstFile; }
    const QString& SecondFileName() const { return SecondFile; }

    /// Records an edit of the layer before it is made; a new edit also empties the partner
    /// (redo) journal. Kinds 2 and 3 save the beats start..start+count-1, count clamped to the
    /// layer.
    void Push(int start, int count, int kind);
    /// Takes back the newest record (on the redo journal: does it again).
    void PopRecord();
    /// Applies one record read from an uncompress stream; a record that does not fit the layer
    /// (kind, start, count or frame size) is dropped and false returned. `placeholder` says that
    /// the record was made while the layer's only beat was its untouched blank: beats put back
    /// by kinds 2 and 3 then leave that blank as it was, so that the next added beat replaces it.
    bool Replay(TStream& stream, bool placeholder = false);

private:
    struct TEntry {
        int32_t Offset = 0;
        int32_t Length = 0;
        /// The layer held only its blank placeholder beat when the record was made.
        bool Placeholder = false;
    };

    void PushRecord(int start, int count, int kind);
    TEntry& Entry(int index) {
        return index < TableSize ? FirstTable[size_t(index)] : SecondTable[size_t(index - TableSize)];
    }
    const QString& FileOf(int index) const { return index < TableSize ? FirstFile : SecondFile; }

    QString FirstFile;
    std::array<TEntry, TableSize> FirstTable{};
    int RecordCount = 0;
    QString SecondFile;
    std::array<TEntry, TableSize> SecondTable{};
};

/// The undo and redo journals of the main window, linked as partners, with their files
/// "undo00.dat", "undo01.dat", "redo00.dat" and "redo01.dat" in the process's private work
/// folder.
struct TJournals {
    TJournals();
    std::unique_ptr<TUndo> Undo;
    std::unique_ptr<TUndo> Redo;

    /// Both journals apply to `layer` from now on, with no records.
    void Bind(TLayer* layer);
    /// Both journals lose their records.
    void Reset();
    /// Empties the four files.
    void InitUndoFiles();
    /// Switching undo off disables both journals and forgets their records; on enables both.
    void SetEnabled(bool on);
};

} // namespace forge
