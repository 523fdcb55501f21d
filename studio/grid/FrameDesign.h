#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QString>

#include "platform/Bitmap32.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"
#include "studio/grid/GridDocument.h"
#include "studio/grid/MapFiles.h"

class HostUi;
class QObject;
class TFrameDesignHelper;

/// Kinds of grid undo records.
enum TUndoKind : uint8_t {
    ukAppend = 0,        ///< beats were appended at the end: replay deletes them
    ukInsert = 1,        ///< beats were inserted: replay deletes them
    ukDelete = 2,        ///< beats are about to be removed: replay inserts the saved beats
    ukOverwrite = 3,     ///< beats are about to be overwritten: replay reads the saved cells back
    ukOverwritePast = 4, ///< an overwrite that appends past the end: restores and drops the tail
    ukOverwriteBack = 5, ///< the inverse of kind 4: overwrites again and appends the tail back
    ukBeat = 6,          ///< a single beat is about to change: its copy waits in the queue
};

/// One record of a grid undo journal (in memory only).
struct TUndoRecord {
    uint8_t Kind = 0;
    /// Where the record's beats start in its bank's file.
    int64_t Offset = 0;
    int32_t LayerIndex = 0;
    int32_t Start = 0;
    int32_t Count = 0;
    /// The whole grid of the layer when the record was made.
    TGridRect Rect;
    /// The section's beat count when the record was made.
    int32_t BeatTotal = 0;
    /// Names the record, kept when it is copied between banks (`TSerial::Next`).
    uint64_t Serial = 0;
};

/// Bounded queue of beat copies of a journal (kind 6 records); the newest copy is taken first.
class TFrameDataQueue {
public:
    int32_t Capacity = 60;
    std::deque<std::unique_ptr<TFrameData>> Items;

    /// Appends a copy of the beat; when full, the oldest copy is reused as the newest.
    void Push(const TFrameData& beat);
    /// The newest copy, or null.
    TFrameData* Peek();
    /// Removes and returns the newest copy (null when empty).
    std::unique_ptr<TFrameData> Pop();
};

/// A grid undo journal. An edit is recorded before it is made: a small record and, where the
/// edit destroys beats, a copy of them in the bank file of the record's half (or, for a single
/// beat, in the queue). Replaying a record restores the beats and records the inverse edit in
/// the partner journal, so that undo feeds redo and redo feeds undo.
///
/// 60 records live in two banks of 30, each with its own file; when both are full the older
/// bank is dropped and the files swap roles. Within a bank the beats of a record follow those
/// of the record before it, so the files never grow past the beats of 30 records.
class TUndo {
public:
    explicit TUndo(TFrameDesignHelper* engine);
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;

    /// Records an edit of the current layer's current section before it is made; returns
    /// whether a record was made. Kinds 2, 3 and 6 need 0 <= start and start + count <= N,
    /// kinds 0 and 1 need 0 <= start <= N; an overwrite (kind 3) that runs past the end is
    /// recorded as kind 4. A new edit (a push that is not a replay's inverse) empties the
    /// partner. Write errors of the bank file are raised; nothing is recorded then.
    bool Push(int start, int count, int kind);
    /// Replays the newest record and records its inverse in the partner; returns whether a
    /// record was replayed. Does nothing while a block copy runs.
    bool Undo();
    /// True when a record is held.
    bool CanUndo() const { return Count > 0; }
    /// Forgets every record of this journal and its partner.
    void Reset();
    /// The record at position p (by bank).
    TUndoRecord& GetRecord(int p);
    /// Stores a record at position p (by bank).
    void PutRecord(int p, const TUndoRecord& record);
    /// The bank file of position p.
    const QString& CurrentFile(int p) const;

    int32_t Capacity = 60;
    QString FileName1;
    QString FileName2;
    TUndo* Partner = nullptr;
    int32_t Count = 0;
    TFrameDataQueue Queue;
    TFrameDesignHelper* Engine;
    std::array<TUndoRecord, 30> Bank1;
    std::array<TUndoRecord, 30> Bank2;
    /// Start beat of the record replayed last; the window scrolls there.
    int32_t LastStart = 0;

private:
    void Rotate();
    int64_t NextOffset(int p) const;
    std::vector<std::unique_ptr<TFrameData>> ReadBeats(const TUndoRecord& r, int count);
    bool Replaying = false; // the push comes from a replay of the partner
};

/// The worker that copies beats, or the rectangle of beats, into the block clipboard held in
/// the mapped clipboard file. The beats it reads are resolved on the main thread when the copy
/// is asked for; the worker fills a section of views into the map of its own, and the engine
/// takes it over on the main thread when the worker is done (a queued call). Only a cut
/// reports its completion to the window.
class TCopyThread {
public:
    explicit TCopyThread(TFrameDesignHelper* engine);
    /// Stops and joins the worker.
    ~TCopyThread();
    TCopyThread(const TCopyThread&) = delete;
    TCopyThread& operator=(const TCopyThread&) = delete;

    /// Stores the fields and starts the worker over `source` (beat copies, `cut` false) or
    /// over the detached beats of a cut.
    void Launch(int start, int count, bool cut, std::unique_ptr<TSection> detached, const TGridRect& rect,
                std::vector<const TFrameData*> source);
    /// As `Launch` for a block cut: after copying, the rectangle of the source beats is painted
    /// with the fill colour (on the main thread, when the engine takes the clipboard over).
    void LaunchClearing(int start, TColor fillColor, bool clear, const TGridRect& rect, int count,
                        std::vector<TFrameData*> source);
    /// The worker's body.
    void Execute();
    /// Fills `into` with views into the map and writes the source rectangles there.
    void CopyToClipboard(const std::vector<const TFrameData*>& source, TSection& into);
    /// Paints the rectangle of the source beats with the fill colour (main thread).
    void ClearSource();
    /// Asks the worker to stop at the next beat.
    void Terminate() { Terminated = true; }
    /// Waits for the worker to end.
    void Join();

    TFrameDesignHelper* Engine;
    int32_t Start = 0;
    int32_t Count = 0;
    TGridRect Rect;
    bool Cut = false;
    std::unique_ptr<TSection> Detached;
    TColor FillColor = 0;
    bool ClearAfter = false;
    std::atomic<bool> Terminated{false};

    /// Results, written by the worker before it ends and read by the main thread after `Join`.
    std::unique_ptr<TSection> Filled;
    QString Error;

    /// Where a cut came from, so that a failed cut can put its beats back (only while the
    /// section still belongs to a layer of the engine): the section's serial, never its address,
    /// which a section made after it was freed may have.
    uint64_t CutSection = 0;
    int32_t CutStart = 0;
    /// The serial of the undo record of the cut's removal; 0 when none was made.
    uint64_t CutRecord = 0;

private:
    std::vector<const TFrameData*> Source;
    std::vector<TFrameData*> ClearTargets;
    std::thread Worker;
};

/// The grid editing engine behind the grid-program window: on the document's grid layers, the
/// block clipboard and its pastes, beat deletion, undo and redo, and the block-copy worker.
///
/// While a block copy runs (`CopyRunning`), every operation of the engine that changes beats or
/// the clipboard is refused: it changes nothing, shows a short note and returns false. Freeing,
/// detaching or replacing a layer of `Layers`, by any caller, waits for the copy instead, and so
/// does every edit the window runs through `RunEdit`.
class TFrameDesignHelper : public TGridDocument {
public:
    explicit TFrameDesignHelper(HostUi* ui = nullptr);
    /// Stops and joins a running copy before anything is freed; removes the work files.
    ~TFrameDesignHelper();
    TFrameDesignHelper(const TFrameDesignHelper&) = delete;
    TFrameDesignHelper& operator=(const TFrameDesignHelper&) = delete;

    // ---- grid-program files: the document's readers, refused while a copy runs; a program
    // read from a file replaces the beats the journals describe, so both journals forget.
    void LoadGridFile(const QString& name);
    void ReadGridStream(TStream& stream);
    QStringList LoadGridFiles(const QStringList& names);

    /// Forgets both journals; called whenever the grid size of a layer changes.
    void GridSizeChanged();

    // ---- copy and cut (Block-copy worker)
    /// Starts a copy of the whole beats into the clipboard.
    bool CopyFrames(int start, int count);
    /// Starts a copy of the rectangle of the beats into the clipboard.
    bool CopyBlock(int start, int count, const TGridRect& rect);
    /// Records the removal, detaches the beats and starts copying them into the clipboard.
    bool CutFrames(int start, int count);
    /// Starts a copy of the rectangle that afterwards paints it black in the source beats.
    bool CutBlock(int start, int count, const TGridRect& rect);
    /// The shared entry of copies and beat cuts.
    bool StartCopyThread(int start, int count, bool cut, const TGridRect& rect);
    /// True while a copy or cut runs.
    bool CopyRunning() const { return CopyThread != nullptr; }
    /// Waits, with the busy cursor, until a running copy has ended and takes it over on the
    /// spot. Everything that frees or replaces layers of `Layers` calls it first (through the
    /// list's `OnBeforeRemoval`), so the worker never reads a freed beat.
    void WaitForCopy();
    /// Runs an edit that paints beats of the layers in place, or adds or removes beats: the
    /// window's commands, effects, generators and painting. A running copy, whose worker reads
    /// the beats, is waited for first (`WaitForCopy`), so the edit never changes a beat under it.
    void RunEdit(const std::function<void()>& edit);

    // ---- beat edits
    /// Records kind 2, then deletes and frees the beats; an emptied section shows a black beat.
    bool DeleteFrames(int start, int count);
    /// Paints the rectangle black in the beats (no undo record).
    bool ClearBlock(int start, int count, const TGridRect& rect);
    /// Before a beat of the current section is painted: records kind 6 of the beat. Refused (false,
    /// with the note) while a copy runs, which may be reading that beat.
    bool BeginBeatEdit(int index);
    /// True, with the note, while a copy runs: the window's own beat edits wait as well.
    bool Refused();
    /// Records kind 1 for an insertion at start.
    bool RecordInsert(int start, int count);
    /// Records an overwrite paste of the clipboard at start, times repetitions, before it is
    /// made: kind 3 for the beats it overwrites, kind 4 when it also appends beats.
    bool RecordOverwrite(int start, int times);

    // ---- pastes (the base beat may be null: a black beat)
    bool PasteInsert(int start, const TGridRect& rect, int times, const TFrameData* base);
    bool PasteInsertReversed(int start, const TGridRect& rect, int times, const TFrameData* base);
    bool PasteInsertMirrored(int start, const TGridRect& rect, int times, const TFrameData* base);
    bool PasteInsertFlipped(int start, const TGridRect& rect, int times, const TFrameData* base);
    bool PasteInsertFrames(int start, const TFrameData* base, int times);
    bool PasteInsertReversedFrames(int start, const TFrameData* base, int times);
    bool PasteInsertMirroredFrames(int start, const TFrameData* base, int times);
    bool PasteInsertFlippedFrames(int start, const TFrameData* base, int times);
    bool PasteOverwrite(int start, const TGridRect& rect, int times, int mode, TColor transparentColor,
                        bool transparent);
    bool PasteOverwriteReversed(int start, const TGridRect& rect, int times, int mode,
                                TColor transparentColor, bool transparent);
    bool PasteOverwriteMirrored(int start, const TGridRect& rect, int times, int mode,
                                TColor transparentColor, bool transparent);
    bool PasteOverwriteFlipped(int start, const TGridRect& rect, int times, int mode, TColor transparentColor,
                               bool transparent);
    /// `PasteOverwrite` with mode 0 and transparency off.
    bool PasteOverwriteSimple(int start, const TGridRect& rect, int times);
    /// Inserts one new beat per clipboard beat whose rectangle takes one channel of the
    /// clipboard cells in the target colour.
    bool PasteChannel(int start, const TGridRect& rect, TColor targetColor, TColor sourceColor,
                      const TFrameData* base);
    /// The level of the channel that the source colour names (red, green or blue), else 0.
    static int ChannelByColor(TColor sourceColor, TColor color);
    /// The target colour at level L; black for a colour that is not one of the seven.
    static TColor LevelColor(TColor targetColor, int level);

    // ---- whole-program transforms (unit FrameTransform); no undo records of their own
    /// A beat as a picture of one pixel per cell (`FrameTransform::FrameToBitmap`).
    static void FrameToBitmap(const TFrameData& beat, TBitmap32& picture);
    /// A picture of the beat's size back into the beat (`FrameTransform::BitmapToFrame`).
    static void BitmapToFrame(const TBitmap32& picture, TFrameData& beat);
    /// Resizes every beat of every section of the current layer to rows x cols (linear or
    /// nearest resampling) and forgets both journals; false for a size that is not positive, without
    /// a current layer or section, and while a copy runs.
    bool ResizeFrames(int rows, int cols, bool linear);
    /// Kind 0 over beats first..last of the current section.
    bool SwirlFrames(int first, int last, int amount);
    /// Kind 1 over beats first..last of the current section.
    bool ShearFrames(int first, int last);
    /// Kinds 0 to 8 over beats first..last of the current section; nothing without a current
    /// layer or section, for a range outside the section, and while a copy runs.
    bool TransformFrames(int first, int last, int amount, int kind);

    // ---- undo and redo
    /// Replays the newest undo record.
    bool Undo() { return UndoStore->Undo(); }
    /// Replays the newest redo record.
    bool Redo() { return RedoStore->Undo(); }

    std::unique_ptr<TMapStream> ClipMap;
    std::unique_ptr<TCopyThread> CopyThread;
    std::unique_ptr<TUndo> UndoStore;
    std::unique_ptr<TUndo> RedoStore;
    /// Runs on the main thread when a cut has filled the clipboard.
    std::function<void()> OnCopyDone;
    /// The clipboard file ("FrameCopyFile.Dat" in the engine's Data folder of the work folder).
    QString ClipFileName;
    /// The block clipboard: views into `ClipMap`.
    std::unique_ptr<TSection> Clipboard;
    int32_t WireBlockFrom = 0;
    int32_t WireBlockTo = 0;
    int32_t LineBlockFrom = 0;
    int32_t LineBlockTo = 0;
    std::unique_ptr<TCustomObjectList<TLineData>> WiringClipboard;

    /// Told true when a copy starts and false when it has been taken over, so the window can
    /// show that it is busy.
    std::function<void(bool)> OnCopyBusy;
    /// Called by the worker before it copies (tests hold the worker there).
    std::function<void()> CopyHoldHook;

private:
    friend class TCopyThread;
    friend class TCopyReceiver;
    friend class TUndo;
    TSection* EditSection() const;
    TGridRect WholeGrid() const;
    bool ValidRange(const TSection& s, int start, int count) const;
    bool PasteReady(const TGridRect& rect);
    bool InsertPaste(int start, const TGridRect& rect, int times, const TFrameData* base, int form);
    bool OverwritePaste(int start, const TGridRect& rect, int times, int mode, TColor transparentColor,
                        bool transparent, int orientation, bool reversed);
    void FramesRemoved(TFrameDataLayer& layer, TSection& section);
    /// Takes a finished copy over on the main thread.
    void CopyFinished();
    /// Puts the beats of a failed cut back and drops its record.
    void PutBack(TCopyThread& t);
    /// True (with a warning) when a section of that many beats would be too large.
    bool TooManyBeats(int64_t beats);

    QString WorkDir;
    std::unique_ptr<QObject> MainThreadReceiver;
};
