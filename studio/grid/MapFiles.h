#pragma once

#include <cstdint>

#include <QString>

#include "platform/Errors.h"
#include "platform/Stream.h"

class HostUi;

/// Failure of a mapped file stream. Its texts are English, for the log; `SystemError` says why in
/// a form a window can put in the user's words (`SystemErrorText`).
class EMemoryMappedFile : public EIOError {
public:
    using EIOError::EIOError;
    EMemoryMappedFile(const QString& text, int systemError) : EIOError(text), SystemError(systemError) {}
    /// The `errno` of the system call that failed; 0 when none did (a request the stream refuses).
    int SystemError = 0;
};

/// A read or write past the end of a mapped file stream.
class EMMEndOfFile : public EMemoryMappedFile {
public:
    using EMemoryMappedFile::EMemoryMappedFile;
};

/// Stream over a file mapped whole into memory; reads and writes copy bytes to and from the
/// mapped view, and the map can be resized while it is open.
///
/// A map is known by its name, the file-name part of the backing file ("Map" without a file).
/// Every open map holds a shared lock on its backing file, so a second stream that opens the
/// same file while the first has it mapped sees `Existed` and may not resize it. The mutex
/// named `MutexName` is an exclusive lock on a lock file of that name in the process's work
/// folder; it serialises flushes. A map without a file lives in anonymous shared memory that
/// belongs to this stream alone.
class TMapStream : public TStream {
public:
    /// Create modes of the backing file.
    enum : uint8_t {
        cmCreateNew = 0,
        cmCreateAlways = 1,
        cmOpenExisting = 2,
        cmOpenAlways = 3,
        cmTruncate = 4
    };
    /// Access hints of the backing file.
    enum : uint8_t { ahNormal = 0, ahRandom = 1, ahSequential = 2 };

    /// Sets the fields from the file name; opens nothing. `ui` shows the warning boxes (none
    /// when null).
    explicit TMapStream(const QString& fileName, HostUi* ui = nullptr);
    ~TMapStream() override;
    TMapStream(const TMapStream&) = delete;
    TMapStream& operator=(const TMapStream&) = delete;

    /// Size given to an empty file when it is mapped without a size.
    virtual int64_t DefaultSize() { return 64; }
    /// True when an active map has its file, view and a non-zero size, or an inactive one has
    /// none of them.
    virtual bool CheckHandles();

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return Size; }
    /// Same as `SetMapSize`.
    void SetSize(int64_t size) override { SetMapSize(size); }

    /// On: `OpenMap(0)`; off: `CloseMap`; nothing when the state does not change.
    void SetActive(bool on);
    /// Opens the file and maps it; a size of 0 keeps the file's size. See the source.
    void OpenMap(int64_t size);
    /// Flushes (unless read-only), unmaps and closes everything; `Size` and the position become 0.
    void CloseMap();
    /// Reopens the map at another size, keeping the position (which must still lie inside).
    void SetMapSize(int64_t size);
    /// Address of the byte at the position in the view.
    uint8_t* Memory();
    /// Writes the view out to the file under the mutex; returns whether that succeeded.
    bool Flush();
    /// Takes the mutex, waiting without limit; returns whether it is held.
    bool Lock();
    /// Releases the mutex.
    void Unlock();

    bool Active = false;
    QString FileName;
    uint8_t CreateMode = cmOpenExisting;
    uint8_t AccessHint = ahNormal;
    bool MutexHeld = false;
    QString MapName;
    QString MutexName;
    bool ReadOnly = false;
    bool Warnings = true;
    /// Mapped size in bytes.
    int64_t Size = 0;
    bool Existed = false;
    uint8_t* View = nullptr;

protected:
    /// Opens the backing file with the create mode (open existing when `sizing`); raises
    /// "Could not open file %s" with the system's reason.
    int OpenFile(bool sizing);

private:
    void CheckPosition(int64_t p) const;
    bool ResizeInPlace(int64_t size);
    void OpenMutex();

    HostUi* Ui;
    int FileHandle = -1;  // backing file, held open (and share-locked) while the map is open
    int MutexHandle = -1; // lock file of the mutex
    int64_t Pos = 0;
    int64_t ViewLength = 0; // bytes actually mapped at `View`
};
