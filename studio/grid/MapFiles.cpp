/*
 * Presents a shared memory map as a stream. OpenMap opens or creates the backing file, or an
 * anonymous memfd when FileName is empty, sizes it, maps it shared and resets Pos; Read, Write and
 * Seek then move Pos within Size over View. Every open map holds a shared flock on its file, so a
 * failed exclusive try reveals another holder, and that decides whether OpenMap may size the file
 * and whether SetMapSize can resize in place with mremap or must close and reopen. A separate lock
 * file, named after the map, serves Lock, Unlock and Flush. CloseMap releases everything; the
 * destructor calls it and prints any error instead of throwing.
 */
#include "studio/grid/MapFiles.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE // mremap
#endif
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/HostUi.h"
#include "platform/WorkFolder.h"

namespace {

const char* const kEndOfFile = "Cannot read beyond end of file";
const QString kResizeCaption = QStringLiteral("Warning: attempt to resize open memory map");

// A signal can interrupt flock before it gets the lock; retrying on EINTR leaves callers only real
// failures, such as a refused non-blocking try.
int RetryFlock(int fd, int op) {
    int r;
    do {
        r = ::flock(fd, op);
    } while (r != 0 && errno == EINTR);
    return r;
}

/// Gives the file at least `size` bytes with its blocks reserved, so that writing through the
/// map can never meet a full disk (which would kill the process instead of raising). Returns 0,
/// or the system's reason of the failure.
int GrowFile(int fd, int64_t size) {
    // posix_fallocate returns its error code directly instead of setting errno.
    const int r = ::posix_fallocate(fd, 0, off_t(size));
    if (r == 0) return 0;
    // Filesystems without preallocation report EOPNOTSUPP or EINVAL; ftruncate then sets the
    // length without reserving blocks.
    if (r == EOPNOTSUPP || r == EINVAL) return ::ftruncate(fd, off_t(size)) == 0 ? 0 : errno;
    return r;
}

} // namespace

TMapStream::TMapStream(const QString& fileName, HostUi* ui) : FileName(fileName), Ui(ui) {
    // A map without a file is named Map, otherwise after the file's name part; Mtx is appended to
    // that name to form the lock file's name.
    MapName = FileName.isEmpty() ? QStringLiteral("Map") : QFileInfo(FileName).fileName();
    MutexName = MapName + QStringLiteral("Mtx");
}

TMapStream::~TMapStream() {
    // Destructors must not throw, so a close error is only printed.
    try {
        CloseMap();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TMapStream: %s\n", e.what());
    }
}

bool TMapStream::CheckHandles() {
    // True only when the fields agree with Active: an active map has a descriptor, a view and a
    // nonzero size, and an inactive one has none of them.
    if (Active) return FileHandle >= 0 && View != nullptr && Size != 0;
    return FileHandle < 0 && View == nullptr && Size == 0;
}

void TMapStream::SetActive(bool on) {
    if (on == Active) return;
    // OpenMap(0) keeps the file's own size, or DefaultSize for an empty file.
    if (on)
        OpenMap(0);
    else
        CloseMap();
}

int TMapStream::OpenFile(bool sizing) {
    int flags = ReadOnly ? O_RDONLY : O_RDWR;
    // With a requested size no create or truncate flag is added, so the file must already exist.
    if (!sizing) {
        switch (CreateMode) {
        case cmCreateNew:
            flags |= O_CREAT | O_EXCL;
            break;
        case cmCreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        case cmOpenAlways:
            flags |= O_CREAT;
            break;
        case cmTruncate:
            flags |= O_TRUNC;
            break;
        default:
            break; // open existing
        }
    }
    const QByteArray path = QFile::encodeName(FileName);
    // The 0600 mode applies only when O_CREAT makes the file; O_CLOEXEC keeps the descriptor out
    // of child processes.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0) throw EMemoryMappedFile(QStringLiteral("Could not open file %1").arg(FileName), errno);
    // Access hints are advisory, and their results are ignored.
    if (AccessHint == ahRandom) ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    if (AccessHint == ahSequential) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

void TMapStream::OpenMutex() {
    // The lock file is opened once and kept until CloseMap.
    if (MutexHandle >= 0) return;
    try {
        // If ProcessFolder throws, MutexHandle stays -1 and Lock then returns false.
        const QByteArray path = QFile::encodeName(WorkFolder::ProcessFolder() + MutexName);
        MutexHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } catch (const EVexoError& e) {
        std::fprintf(stderr, "TMapStream: no mutex for %s: %s\n", qPrintable(MapName), e.what());
    }
}

void TMapStream::OpenMap(int64_t size) {
    // Reopening closes the current map first, so every open starts from the closed state.
    if (Active) CloseMap();
    if (size < 0) throw EMemoryMappedFile(QStringLiteral("Invalid map size %1").arg(size));
    Existed = false;
    int64_t newSize = 0;
    // The reason is taken before anything here can change errno.
    auto fail = [this](const char* text, int error) {
        if (FileHandle >= 0) ::close(FileHandle);
        FileHandle = -1;
        if (MutexHandle >= 0) ::close(MutexHandle);
        MutexHandle = -1;
        MutexHeld = false;
        Size = 0;
        Pos = 0;
        throw EMemoryMappedFile(QString::fromLatin1(text), error);
    };

    if (!FileName.isEmpty()) {
        FileHandle = OpenFile(size > 0);
        // Every open map keeps a shared lock on its file; one that cannot get the lock
        // exclusively for a moment finds the map already open elsewhere.
        if (RetryFlock(FileHandle, LOCK_EX | LOCK_NB) != 0) Existed = true;
        // The shared lock is taken either way; flock turns an exclusive lock this descriptor just
        // got into a shared one.
        RetryFlock(FileHandle, LOCK_SH);
        struct stat st {};
        if (::fstat(FileHandle, &st) != 0) fail("Couldn't create map", errno);
        const int64_t fileSize = st.st_size;
        if (size > 0) {
            if (Existed) {
                if (Warnings && Ui)
                    Ui->MessageBox(QStringLiteral("Memory map %1 is open in another process - cannot resize")
                                       .arg(MapName),
                                   kResizeCaption, TMsgIcon::Warning);
                // A size of 0 means no view is mapped below.
                newSize = 0;
            } else {
                // A larger file is cut down to the requested size, except when read-only; a
                // smaller one is grown below.
                if (fileSize > size && !ReadOnly && ::ftruncate(FileHandle, off_t(size)) != 0)
                    fail("Couldn't create map", errno);
                newSize = size;
            }
        } else {
            newSize = fileSize > 0 ? fileSize : DefaultSize();
        }
        // Only the sole holder grows the file, and a read-only map refuses to grow with EACCES.
        if (!Existed && newSize > fileSize) {
            const int error = ReadOnly ? EACCES : GrowFile(FileHandle, newSize);
            if (error != 0) fail("Couldn't create map", error);
        }
    } else {
        // Without a file the map lives in anonymous shared memory of its own.
        newSize = size > 0 ? size : int64_t(::sysconf(_SC_PAGESIZE));
        FileHandle = ::memfd_create("Map", MFD_CLOEXEC);
        if (FileHandle < 0) fail("Couldn't create map", errno);
        if (const int error = GrowFile(FileHandle, newSize)) fail("Couldn't create map", error);
    }

    // Only a writable map opens the lock file here; Lock opens it on demand otherwise.
    if (!ReadOnly) OpenMutex();

    if (newSize > 0) {
        // Sizes above half of size_t's range are refused with ENOMEM before mmap is tried.
        if (uint64_t(newSize) > std::numeric_limits<size_t>::max() / 2)
            fail("Could not create map view", ENOMEM);
        const int prot = ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
        void* p = ::mmap(nullptr, size_t(newSize), prot, MAP_SHARED, FileHandle, 0);
        if (p == MAP_FAILED) fail("Could not create map view", errno);
        View = static_cast<uint8_t*>(p);
        ViewLength = newSize;
        if (AccessHint == ahRandom) ::madvise(p, size_t(newSize), MADV_RANDOM);
        if (AccessHint == ahSequential) ::madvise(p, size_t(newSize), MADV_SEQUENTIAL);
    }
    Size = newSize;
    Pos = 0;
    Active = true;
}

void TMapStream::CloseMap() {
    int closeError = 0;
    if (View) {
        // The view's pages are the file's own cache pages: scheduling them is enough here;
        // `Flush` waits for the disk.
        if (!ReadOnly) ::msync(View, size_t(ViewLength), MS_ASYNC);
        ::munmap(View, size_t(ViewLength));
    }
    // EINTR from close is not reported as a failure.
    if (FileHandle >= 0 && ::close(FileHandle) != 0 && errno != EINTR) closeError = errno;
    if (MutexHandle >= 0) ::close(MutexHandle);
    FileHandle = -1;
    MutexHandle = -1;
    MutexHeld = false;
    View = nullptr;
    ViewLength = 0;
    Pos = 0;
    Size = 0;
    Active = false;
    // The error is thrown only after every field is reset, so the stream ends closed either way.
    if (closeError != 0) throw EMemoryMappedFile(QStringLiteral("Couldn't close map handle"), closeError);
}

void TMapStream::SetMapSize(int64_t size) {
    if (!Active) throw EMemoryMappedFile("Can't change size while map is not active");
    if (size < 0) throw EMemoryMappedFile(QStringLiteral("Invalid map size %1").arg(size));
    if (size == Size) return;
    // Resizing an anonymous map reopens fresh memory, so the user is asked first; answering no
    // leaves the map unchanged.
    if (FileName.isEmpty() && Warnings && Ui &&
        Ui->MessageBox(QStringLiteral("You may lose any information in the existing map. Proceed?"),
                       kResizeCaption, TMsgIcon::Warning, TMsgButtons::YesNo) != TMsgResult::Yes)
        return;
    // The position is kept across the resize; after reopening, a position past the new size throws
    // EMMEndOfFile, e.g. Pos 100 after shrinking to 50.
    const int64_t old = Pos;
    // Only a file-backed, writable, mapped resize to a nonzero size tries mremap; every other
    // case, or a refused try, closes and reopens.
    if (!FileName.isEmpty() && View && !ReadOnly && size > 0 && ResizeInPlace(size)) {
        CheckPosition(old);
        Pos = old;
        return;
    }
    CloseMap();
    OpenMap(size);
    CheckPosition(old);
    Pos = old;
}

bool TMapStream::ResizeInPlace(int64_t size) {
    // Same result as closing and reopening the map at the new size, but the pages that stay
    // keep their mapping, so a resized clipboard does not fault every page in again. Only a map
    // that no other stream holds may be resized; otherwise the caller reopens it and warns.
    if (uint64_t(size) > std::numeric_limits<size_t>::max() / 2) return false;
    // The exclusive try fails while any other descriptor holds its shared lock; the shared lock is
    // restored before returning.
    if (RetryFlock(FileHandle, LOCK_EX | LOCK_NB) != 0) {
        RetryFlock(FileHandle, LOCK_SH);
        return false;
    }
    bool ok = true;
    // The file grows before the remap so that the new pages have blocks behind them.
    if (size > Size) ok = GrowFile(FileHandle, size) == 0;
    void* p = MAP_FAILED;
    if (ok) p = ::mremap(View, size_t(ViewLength), size_t(size), MREMAP_MAYMOVE);
    if (p != MAP_FAILED) {
        View = static_cast<uint8_t*>(p);
        ViewLength = size;
        // Shrinking truncates only after the view no longer covers the cut pages.
        if (size < Size) ::ftruncate(FileHandle, off_t(size));
        Size = size;
    }
    RetryFlock(FileHandle, LOCK_SH);
    return p != MAP_FAILED;
}

void TMapStream::CheckPosition(int64_t p) const {
    // Pos may equal Size, the end of the stream, but not pass it.
    if (p < 0) throw EMMEndOfFile("Cannot seek before beginning of file");
    if (p > Size) throw EMMEndOfFile(kEndOfFile);
}

int64_t TMapStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning:
        base = 0;
        break;
    case TSeekOrigin::soCurrent:
        base = Pos;
        break;
    case TSeekOrigin::soEnd:
        base = Size;
        break;
    }
    int64_t p = 0;
    // An overflowing base + offset counts as past the end; soEnd with offset -1 on Size 10 gives
    // 9.
    if (__builtin_add_overflow(base, offset, &p)) throw EMMEndOfFile(kEndOfFile);
    CheckPosition(p);
    Pos = p;
    return Pos;
}

int64_t TMapStream::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Comparing with Size - Pos avoids computing Pos + count; a short read throws instead of
    // copying part of the data.
    if (count > Size - Pos) throw EMMEndOfFile(kEndOfFile);
    std::memcpy(buffer, View + Pos, size_t(count));
    Pos += count;
    return count;
}

int64_t TMapStream::Write(const void* buffer, int64_t count) {
    // The read-only check comes first, so even a zero-byte write throws on a read-only map.
    if (ReadOnly) throw EMemoryMappedFile(QStringLiteral("The memory map %1 is readonly").arg(MapName));
    if (count <= 0) return 0;
    if (count > Size - Pos) throw EMMEndOfFile(kEndOfFile);
    std::memcpy(View + Pos, buffer, size_t(count));
    Pos += count;
    return count;
}

uint8_t* TMapStream::Memory() {
    // Points at the current position, not at the start of the view; null while no view is mapped.
    return View ? View + Pos : nullptr;
}

bool TMapStream::Flush() {
    if (!Active || !View) return false;
    // Flush takes the lock only if it is not held and releases only what it took, so it works
    // inside a Lock/Unlock pair; MS_SYNC waits for the disk.
    const bool held = MutexHeld;
    if (!held) Lock();
    const bool ok = ::msync(View, size_t(ViewLength), MS_SYNC) == 0;
    if (!held) Unlock();
    return ok;
}

bool TMapStream::Lock() {
    // Lock is not counted: a second Lock returns true, and one Unlock releases it.
    if (MutexHeld) return true;
    OpenMutex();
    if (MutexHandle < 0 || RetryFlock(MutexHandle, LOCK_EX) != 0) return false;
    MutexHeld = true;
    return true;
}

void TMapStream::Unlock() {
    if (MutexHandle >= 0 && MutexHeld) RetryFlock(MutexHandle, LOCK_UN);
    MutexHeld = false;
}
