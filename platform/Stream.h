#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

class QFile;

/// Origin of a seek, as the platform's byte streams take it.
enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

/// Abstract byte stream: the base of file, memory, mapped, buffered and compressed streams.
/// `Read` and `Write` move what they can and return the count; `ReadBuffer` and `WriteBuffer`
/// insist on the whole count and raise `EReadError` / `EWriteError` otherwise.
class TStream {
public:
    virtual ~TStream() = default;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t GetSize();
    virtual void SetSize(int64_t size);

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    /// Bytes between the position and the end (0 when the position lies past the end).
    int64_t Remaining();
    /// Whether at least `count` bytes lie between the position and the end. A stream that learns
    /// its end only by reading on (an inflating stream) reads ahead as far as the question needs.
    virtual bool Holds(int64_t count) { return count <= Remaining(); }

    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    /// Copies `count` bytes from `source` (all of it from its start when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);

    uint8_t ReadByte();
    int16_t ReadInt16LE();
    int32_t ReadInt32LE();
    uint32_t ReadUInt32LE();
    int16_t ReadInt16BE();
    int32_t ReadInt32BE();
    float ReadFloatLE();
    double ReadDoubleLE();
    void WriteByte(uint8_t v);
    void WriteInt16LE(int16_t v);
    void WriteInt32LE(int32_t v);
    void WriteUInt32LE(uint32_t v);
    void WriteInt16BE(int16_t v);
    void WriteInt32BE(int32_t v);
    void WriteFloatLE(float v);
    void WriteDoubleLE(double v);
};

/// Growable stream over a byte vector held in memory.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return int64_t(Bytes.size()); }
    void SetSize(int64_t size) override;

    void Clear();
    uint8_t* Memory() { return Bytes.data(); }
    const std::vector<uint8_t>& Data() const { return Bytes; }
    std::vector<uint8_t>& Data() { return Bytes; }
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

private:
    std::vector<uint8_t> Bytes;
    int64_t Pos = 0;
};

/// File open modes. A share mode adds an advisory lock (flock) that keeps writers of our own
/// programs away from a file being read, and the other way round.
enum TFileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFF00,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyNone = 0x0040,
};

/// Stream over an open file handle (64-bit positions); the base of the file streams.
class THandleStream : public TStream {
public:
    ~THandleStream() override;
    THandleStream(const THandleStream&) = delete;
    THandleStream& operator=(const THandleStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t size) override;
    int Handle() const { return Fd; }

protected:
    THandleStream() = default;
    /// The name that error texts give.
    QString Name;
    int Fd = -1;
};

/// Stream over a file of the file system.
class TFileStream : public THandleStream {
public:
    /// Opens or creates the file as `OpenOrdinaryFile` does; raises `EFOpenError` with the file's
    /// name on failure.
    TFileStream(const QString& fileName, unsigned mode);

    const QString& FileName() const { return Name; }
    /// Flushes what the system holds of the file to the disk; raises on failure.
    void Sync();
};

/// Writes a file through a temporary file in the same folder that `Commit` puts in place of the
/// target. Destroyed without `Commit`, the temporary file is removed and the target is untouched,
/// so a failed save never destroys the previous file. Where the file system allows it the
/// temporary file has no name until `Commit` links it in (nothing is left behind even by a
/// crash); otherwise it is a hidden file beside the target, renamed over it.
class TSafeFileStream : public THandleStream {
public:
    /// Whether `Commit` waits for the data to reach the disk before the rename. Files that are
    /// made again from a saved document on demand (exports of many small files) may skip the wait:
    /// the rename still never leaves a half-written file in place of the previous one.
    enum class TSync { Durable, Deferred };

    explicit TSafeFileStream(const QString& fileName, TSync sync = TSync::Durable);
    ~TSafeFileStream() override;

    /// Flushes the temporary file and renames it over the target; raises `EWriteError` on failure.
    void Commit();
    const QString& FileName() const { return Name; }
    /// Writes as the handle stream does; a durable file also starts taking every few megabytes
    /// written to the disk while the rest is still being written (without waiting), so that the
    /// flush in `Commit` finds little left to do.
    int64_t Write(const void* buffer, int64_t count) override;
    /// How many bytes a durable file takes in before it starts the next of those writes.
    static constexpr int64_t WritebackBytes = int64_t(8) << 20;

private:
    /// Tries hidden names beside the target with `create` (which makes the file and sets errno
    /// on failure) until one is made, which becomes `TempPath`; false when none could be made.
    bool CreateHidden(const std::function<bool(const std::string&)>& create);

    std::string TargetPath;
    /// The hidden temporary file; empty while the temporary file has no name.
    std::string TempPath;
    TSync Sync;
    bool Committed = false;
    /// Bytes written since the disk was last asked to take the file's written pages.
    int64_t Unpushed = 0;
};

/// Opens a file (open(2) `flags`; with O_CREAT a new file gets mode 0644) without waiting, and
/// keeps it only when it is an ordinary file once links are followed: a named pipe would hold the
/// program until a writer came, and a device or a socket holds no document. Raises `EFOpenError`
/// naming the file and why ("这是一个管道，不是普通文件", "这是一个文件夹，不是文件"); returns the
/// descriptor, whose reads and writes wait as usual. Every file the programs open goes through it.
int OpenOrdinaryFile(const QString& fileName, int flags);

/// Raises as `OpenOrdinaryFile` does unless the file opens for reading as an ordinary file (it
/// is opened and closed again), for a file that is kept by name and read later.
void RequireOrdinaryFile(const QString& fileName);

/// An existing ordinary file opened for reading (`OpenOrdinaryFile`) as a Qt device, for the
/// readers that take one (pictures, mapped files); raises `EFOpenError`.
std::unique_ptr<QFile> OpenReadDevice(const QString& fileName);

/// Renames `from` to `to` unless `to` already exists; returns false (and changes nothing) then
/// or on any other failure.
bool RenameNoReplace(const QString& from, const QString& to);
