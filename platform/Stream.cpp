/*
 * Provides byte streams over memory and files. The base class builds all-or-throw buffer
 * transfers, fixed-width little- and big-endian values and copying out of the Read, Write and Seek
 * that each kind supplies. The memory stream keeps a growable byte vector and a position that may
 * pass its end. The handle stream owns a POSIX descriptor, and the file stream opens only ordinary
 * files and takes non-waiting flock locks for share modes. The safe file stream writes to an
 * unnamed or hidden temporary file beside the target, only Commit makes it the target, and
 * destroying it uncommitted discards the data.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"

// ---------------------------------------------------------------- TStream

namespace {

QString WriteFailedText() {
    return QStringLiteral("无法写入数据：磁盘可能已满或没有权限");
}

} // namespace

// Measures by seeking to the end and then back, so any stream with Seek has a size and its
// position is left where it was.
int64_t TStream::GetSize() {
    const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return size;
}

void TStream::SetSize(int64_t) {
    throw EIOError("这种数据流不能改变大小");
}

// Clamped at zero because a seek may put a memory stream's position past its end.
int64_t TStream::Remaining() {
    return std::max<int64_t>(0, GetSize() - Position());
}

// Read may return fewer bytes than asked, so this loops; a return of zero or less before count
// bytes have arrived throws, so callers get every byte or an exception, never a partial buffer.
void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0) throw EReadError(ReadErrorText());
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t n = Read(p + done, count - done);
        if (n <= 0) throw EReadError(ReadErrorText());
        done += n;
    }
}

// The same loop for writing: a write that moves no bytes throws.
void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0) throw EWriteError(WriteFailedText());
    auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t n = Write(p + done, count - done);
        if (n <= 0) throw EWriteError(WriteFailedText());
        done += n;
    }
}

// A count of zero means the whole source from its start: the source is rewound, its full size is
// copied and that size is returned. Data passes through a buffer of at most 1 MiB, so 3 MiB takes
// three rounds, and a source shorter than count throws from ReadBuffer.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    std::vector<uint8_t> buf(size_t(std::min<int64_t>(count, 1 << 20)));
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, int64_t(buf.size()));
        source.ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        left -= n;
    }
    return count;
}

uint8_t TStream::ReadByte() {
    uint8_t b;
    ReadBuffer(&b, 1);
    return b;
}
// Each typed reader takes its exact width through ReadBuffer, so a short stream throws instead of
// giving a partial value, and ByteOrder assembles the bytes whatever the machine's own order.
int16_t TStream::ReadInt16LE() {
    uint8_t b[2];
    ReadBuffer(b, 2);
    return int16_t(ByteOrder::LoadLE16(b));
}
int32_t TStream::ReadInt32LE() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    return int32_t(ByteOrder::LoadLE32(b));
}
uint32_t TStream::ReadUInt32LE() {
    return uint32_t(ReadInt32LE());
}
int16_t TStream::ReadInt16BE() {
    uint8_t b[2];
    ReadBuffer(b, 2);
    return int16_t(ByteOrder::LoadBE16(b));
}
int32_t TStream::ReadInt32BE() {
    uint8_t b[4];
    ReadBuffer(b, 4);
    return int32_t(ByteOrder::LoadBE32(b));
}
float TStream::ReadFloatLE() {
    const uint32_t u = ReadUInt32LE();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
double TStream::ReadDoubleLE() {
    uint8_t b[8];
    ReadBuffer(b, 8);
    // Assembled from two little-endian halves, the low word first.
    const uint64_t u = uint64_t(ByteOrder::LoadLE32(b)) | (uint64_t(ByteOrder::LoadLE32(b + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
void TStream::WriteByte(uint8_t v) {
    WriteBuffer(&v, 1);
}
void TStream::WriteInt16LE(int16_t v) {
    uint8_t b[2];
    ByteOrder::StoreLE16(b, uint16_t(v));
    WriteBuffer(b, 2);
}
void TStream::WriteInt32LE(int32_t v) {
    uint8_t b[4];
    ByteOrder::StoreLE32(b, uint32_t(v));
    WriteBuffer(b, 4);
}
void TStream::WriteUInt32LE(uint32_t v) {
    WriteInt32LE(int32_t(v));
}
void TStream::WriteInt16BE(int16_t v) {
    uint8_t b[2];
    ByteOrder::StoreBE16(b, uint16_t(v));
    WriteBuffer(b, 2);
}
void TStream::WriteInt32BE(int32_t v) {
    uint8_t b[4];
    ByteOrder::StoreBE32(b, uint32_t(v));
    WriteBuffer(b, 4);
}
void TStream::WriteFloatLE(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    WriteUInt32LE(u);
}
void TStream::WriteDoubleLE(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    // Stored as two little-endian halves, the low word first, to match ReadDoubleLE.
    ByteOrder::StoreLE32(b, uint32_t(u));
    ByteOrder::StoreLE32(b + 4, uint32_t(u >> 32));
    WriteBuffer(b, 8);
}

// ---------------------------------------------------------------- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // At or past the end nothing is read, and ReadBuffer treats that as running out of data.
    if (count <= 0 || Pos >= int64_t(Bytes.size())) return 0;
    const int64_t n = std::min<int64_t>(count, int64_t(Bytes.size()) - Pos);
    std::memcpy(buffer, Bytes.data() + Pos, size_t(n));
    Pos += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    // Writing beyond the end grows the vector; resize fills any gap between the old end and the
    // position with zeros.
    if (Pos + count > int64_t(Bytes.size())) Bytes.resize(size_t(Pos + count));
    std::memcpy(Bytes.data() + Pos, buffer, size_t(count));
    Pos += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent) base = Pos;
    if (origin == TSeekOrigin::soEnd) base = int64_t(Bytes.size());
    const int64_t target = base + offset;
    // Seeking before the start throws; seeking past the end is allowed, and only a later write
    // grows the data.
    if (target < 0) throw EIOError(ReadErrorText());
    Pos = target;
    return Pos;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) throw EIOError("数据大小不能为负数");
    Bytes.resize(size_t(size));
    Pos = std::min(Pos, size);
}

void TMemoryStream::Clear() {
    Bytes.clear();
    Bytes.shrink_to_fit();
    Pos = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
    // The shared lock keeps out writers that also lock. The bytes replace the stream's only once
    // the whole file is in, so a failed load leaves the stream unchanged.
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    std::vector<uint8_t> bytes(size_t(f.GetSize()));
    f.ReadBuffer(bytes.data(), int64_t(bytes.size()));
    Bytes = std::move(bytes);
    Pos = 0;
}

void TMemoryStream::SaveToFile(const QString& fileName) {
    // Saved through a safe file stream, so the target is replaced only when Commit succeeds, and a
    // throw before that leaves it untouched.
    TSafeFileStream f(fileName);
    f.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    f.Commit();
}

// ---------------------------------------------------------------- TFileStream

namespace {

std::string NativePath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

[[noreturn]] void RaiseOpen(const QString& name, bool create, const QString& why) {
    const QString text = create ? QStringLiteral("无法创建文件“%1”：%2") : QStringLiteral("无法打开文件“%1”：%2");
    throw EFOpenError(text.arg(name, why));
}

[[noreturn]] void RaiseOpen(const QString& name, bool create) {
    RaiseOpen(name, create, SystemErrorText(errno));
}

} // namespace

int OpenOrdinaryFile(const QString& fileName, int flags) {
    const bool create = (flags & O_CREAT) != 0;
    const std::string path = NativePath(fileName);
    // Without waiting: opening a named pipe waits in the kernel until the other end is opened.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0) {
        // A pipe opened for writing without waiting, or a device without its hardware, says
        // "no such device": it is said for what it is.
        const int error = errno;
        if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            RaiseOpen(fileName, create, NotOrdinaryFileText(st.st_mode));
        // errno is restored because the stat call may have changed it before the message is made.
        errno = error;
        RaiseOpen(fileName, create);
    }
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        RaiseOpen(fileName, create);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder opens for reading but reads nothing: it is refused by name, not taken for a
        // damaged file, and so is anything else that is not an ordinary file.
        RaiseOpen(fileName, create,
                  S_ISDIR(st.st_mode) ? SystemErrorText(EISDIR) : NotOrdinaryFileText(st.st_mode));
    }
    // The reads and writes of an ordinary file wait as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The caller owns the returned descriptor and must close it.
    return fd;
}

// Only checks that the name opens for reading as an ordinary file, throwing otherwise; the
// descriptor is closed at once.
void RequireOrdinaryFile(const QString& fileName) {
    ::close(OpenOrdinaryFile(fileName, O_RDONLY));
}

std::unique_ptr<QFile> OpenReadDevice(const QString& fileName) {
    const int fd = OpenOrdinaryFile(fileName, O_RDONLY);
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile closes the descriptor when it closes; if it cannot take the
    // descriptor, the descriptor is closed here.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw EFOpenError(QStringLiteral("无法打开文件“%1”").arg(fileName));
    }
    return file;
}

TFileStream::TFileStream(const QString& fileName, unsigned mode) {
    Name = fileName;
    // fmCreate opens read/write and truncates; otherwise the low two bits of mode choose read,
    // write or both.
    const bool create = (mode & fmCreate) == fmCreate;
    int flags = 0;
    if (create)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    else if ((mode & 3) == fmOpenWrite)
        flags |= O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    Fd = OpenOrdinaryFile(fileName, flags);

    // Share modes: readers that deny writers hold a shared lock, writers an exclusive one.
    const unsigned share = create ? 0 : (mode & 0xF0);
    const bool writes = create || (mode & 3) != fmOpenRead;
    int lock = 0;
    // Any mode with fmShareExclusive, and a writer whose share bits are not fmShareDenyNone, take
    // an exclusive lock. A reader with fmShareDenyWrite takes a shared lock, and other readers
    // take none. Share bits are ignored for fmCreate.
    if (share == fmShareExclusive || (writes && share != fmShareDenyNone))
        lock = LOCK_EX;
    else if (share == fmShareDenyWrite)
        lock = LOCK_SH;
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting, and the open is
    // reported as failed. flock locks are advisory and bind only others that also lock.
    if (lock != 0 && ::flock(Fd, lock | LOCK_NB) != 0) {
        const int err = errno;
        ::close(Fd);
        // Cleared so that the destructor does not close the descriptor a second time.
        Fd = -1;
        errno = err;
        RaiseOpen(fileName, create);
    }
}

THandleStream::~THandleStream() {
    if (Fd >= 0) ::close(Fd);
}

int64_t THandleStream::Read(void* buffer, int64_t count) {
    // Calls interrupted by a signal are retried; any other error reads as zero bytes, which
    // ReadBuffer turns into an exception.
    if (count <= 0) return 0;
    ssize_t n;
    do {
        n = ::read(Fd, buffer, size_t(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    ssize_t n;
    do {
        n = ::write(Fd, buffer, size_t(count));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? 0 : n;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t r = ::lseek(Fd, off_t(offset), whence);
    if (r < 0) throw EIOError(QStringLiteral("无法读取文件“%1”").arg(Name));
    return r;
}

int64_t THandleStream::GetSize() {
    struct stat st {};
    if (::fstat(Fd, &st) != 0) throw EIOError(QStringLiteral("无法读取文件“%1”的大小").arg(Name));
    return st.st_size;
}

void THandleStream::SetSize(int64_t size) {
    // A negative size is refused before ftruncate, which either truncates or extends the file.
    if (size < 0 || ::ftruncate(Fd, off_t(size)) != 0)
        throw EWriteError(QStringLiteral("无法写入文件“%1”").arg(Name));
}

void TFileStream::Sync() {
    if (::fsync(Fd) != 0) throw EWriteError(QStringLiteral("无法写入文件“%1”：%2").arg(Name, SystemErrorText(errno)));
}

// ---------------------------------------------------------------- TSafeFileStream

TSafeFileStream::TSafeFileStream(const QString& fileName, TSync sync) : Sync(sync) {
    Name = fileName;
    TargetPath = NativePath(fileName);
    // An unnamed file in the target's folder, with the permissions a new file gets (0666 less
    // the umask), so that linking it in needs no change of mode.
    const std::string folder = NativePath(QFileInfo(fileName).absolutePath());
    // Linking an unnamed file in goes through its /proc entry.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    // O_TMPFILE makes a file with no name in the folder. When it is refused, or /proc cannot be
    // used, a hidden named file is made instead.
    if (canLink) Fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    // O_EXCL fails on a name already taken, so CreateHidden tries another name.
    if (Fd < 0 && !CreateHidden([this](const std::string& path) {
            Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return Fd >= 0;
        }))
        RaiseOpen(fileName, true);
}

bool TSafeFileStream::CreateHidden(const std::function<bool(const std::string&)>& create) {
    // The hidden name is the target's name with a leading dot, followed by a dot and six
    // characters, in the same folder: /d/a.txt gives /d/.a.txt. and then six letters or digits.
    const size_t slash = TargetPath.rfind('/') + 1;
    const std::string prefix = TargetPath.substr(0, slash) + "." + TargetPath.substr(slash) + ".";
    // Hidden names beside the target that no other file has, tried until one can be made.
    static std::atomic<uint64_t> next{uint64_t(::getpid()) << 32 ^
                                      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Up to 100 names are tried; any failure other than an existing name stops at once, leaving
    // errno for the caller's message.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The shared counter gives each attempt, in any thread, its own value, and that value is
        // written as six base-62 characters.
        uint64_t v = next.fetch_add(0x9E3779B97F4A7C15ULL) * 0xBF58476D1CE4E5B9ULL;
        std::string suffix(6, '0');
        for (char& c : suffix) {
            c = digits[v % 62];
            v /= 62;
        }
        const std::string path = prefix + suffix;
        if (create(path)) {
            // TempPath is set only for a named temporary, which the destructor removes and Commit
            // renames.
            TempPath = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

TSafeFileStream::~TSafeFileStream() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    // An uncommitted named temporary is removed; an unnamed one disappears when its descriptor
    // closes.
    if (!Committed && !TempPath.empty()) ::unlink(TempPath.c_str());
}

int64_t TSafeFileStream::Write(const void* buffer, int64_t count) {
    const int64_t n = THandleStream::Write(buffer, count);
    // In Durable mode, write-out is started each time WritebackBytes have been written since the
    // last start, so the final fsync has less left to push.
    if (Sync == TSync::Durable && n > 0 && (Unpushed += n) >= WritebackBytes) {
        // Only a hint to start the write-out of the file's dirty pages: a failure costs nothing
        // but time, and the flush in `Commit` still decides whether the save succeeded.
        (void)::sync_file_range(Fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        Unpushed = 0;
    }
    return n;
}

void TSafeFileStream::Commit() {
    if (Committed) return;
    // Deferred skips fsync, so the data may reach the disk after the new name does.
    bool ok = Sync == TSync::Deferred || ::fsync(Fd) == 0;
    if (ok && TempPath.empty()) {
        // The unnamed file becomes the target when there is none yet; an existing target is
        // replaced through a hidden name and a rename, as a named temporary file would be.
        const std::string self = "/proc/self/fd/" + std::to_string(Fd);
        // linkat through /proc fails when the target already exists; the file is then linked under
        // a hidden name, which the rename below moves over the target.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, TargetPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            Committed = true;
        } else {
            ok = CreateHidden([&](const std::string& path) {
                return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
            });
        }
    }
    // Fd is cleared before closing so the destructor never closes it again, and a failed close
    // counts as a failed save.
    const int fd = Fd;
    Fd = -1;
    if (::close(fd) != 0) ok = false;
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (ok && !Committed && ::rename(TempPath.c_str(), TargetPath.c_str()) != 0) ok = false;
    if (!ok) {
        const int error = errno;
        // A target made by linkat in this call is removed again when the close failed, so a failed
        // save leaves no new file.
        if (Committed) ::unlink(TargetPath.c_str());
        Committed = false;
        throw EWriteError(QStringLiteral("无法保存文件“%1”：%2").arg(Name, SystemErrorText(error)));
    }
    Committed = true;
}

// ---------------------------------------------------------------- RenameNoReplace

bool RenameNoReplace(const QString& from, const QString& to) {
    const std::string a = NativePath(from), b = NativePath(to);
    // RENAME_NOREPLACE fails with EEXIST instead of overwriting, and false then tells the caller
    // that the target exists.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target exists.
    if (::link(a.c_str(), b.c_str()) != 0) return false;
    ::unlink(a.c_str());
    return true;
}
