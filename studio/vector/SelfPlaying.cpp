#include "studio/vector/SelfPlaying.h"

#include <algorithm>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "studio/vector/MovieFile.h"

namespace SelfPlaying {

namespace {

// The bytes of a file: a vector read whole or a mapped file, read in place.
struct TBytes {
    const uint8_t* Data;
    uint64_t Size;
    uint8_t operator[](uint64_t i) const { return Data[i]; }
};

uint64_t Load(TBytes b, uint64_t at, int size) {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | b[at + uint64_t(i)];
    return v;
}

int32_t LoadInt32(TBytes b, int64_t at) {
    return int32_t(uint32_t(Load(b, uint64_t(at), 4)));
}

bool IsElf(TBytes b) {
    return b.Size >= 4 && b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F';
}

// True when L at `at` names exactly the bytes after it.
bool LengthMatches(TBytes file, int64_t at) {
    const int64_t size = int64_t(file.Size);
    if (at <= 0 || at > size - 4) return false;
    return int64_t(LoadInt32(file, at)) == size - at - 4;
}

int64_t ElfImageSize(TBytes b) {
    if (!IsElf(b) || b.Size < 52 || b[5] != 1) return -1; // little-endian only
    const bool wide = b[4] == 2;
    if (!wide && b[4] != 1) return -1;
    const uint64_t size = b.Size;
    const uint64_t ehsize = wide ? 64 : 52;
    if (size < ehsize) return -1;
    const int word = wide ? 8 : 4;
    const uint64_t phoff = Load(b, wide ? 32 : 28, word);
    const uint64_t shoff = Load(b, wide ? 40 : 32, word);
    const uint64_t phentsize = Load(b, wide ? 54 : 42, 2), phnum = Load(b, wide ? 56 : 44, 2);
    const uint64_t shentsize = Load(b, wide ? 58 : 46, 2), shnum = Load(b, wide ? 60 : 48, 2);
    const uint64_t phmin = wide ? 56 : 32, shmin = wide ? 64 : 40;
    uint64_t end = ehsize;
    // Every table and every piece must lie inside the bytes; offsets are checked before use.
    auto extend = [&](uint64_t offset, uint64_t length) {
        if (offset > size || length > size - offset) return false;
        end = std::max(end, offset + length);
        return true;
    };
    if (phnum > 0) {
        if (phentsize < phmin || !extend(phoff, phentsize * phnum)) return -1;
        for (uint64_t i = 0; i < phnum; ++i) {
            const uint64_t at = phoff + i * phentsize;
            const uint64_t offset = Load(b, at + (wide ? 8 : 4), word);
            const uint64_t filesz = Load(b, at + (wide ? 32 : 16), word);
            if (!extend(offset, filesz)) return -1;
        }
    }
    if (shnum > 0) {
        if (shentsize < shmin || !extend(shoff, shentsize * shnum)) return -1;
        for (uint64_t i = 0; i < shnum; ++i) {
            const uint64_t at = shoff + i * shentsize;
            const uint64_t type = Load(b, at + 4, 4);
            if (type == 0 || type == 8) continue; // no section, or one without bytes in the file
            const uint64_t offset = Load(b, at + (wide ? 24 : 16), word);
            const uint64_t length = Load(b, at + (wide ? 32 : 20), word);
            if (!extend(offset, length)) return -1;
        }
    }
    return int64_t(end);
}

} // namespace

QString DefaultStubPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/VexoView");
}

int64_t FindMovieOffset(const uint8_t* data, int64_t size) {
    const TBytes file{data, uint64_t(std::max<int64_t>(size, 0))};
    if (size >= StubSizeOffset + 4) {
        const int64_t a = LoadInt32(file, StubSizeOffset);
        if (a > 0 && LengthMatches(file, a)) return a;
    }
    if (IsElf(file)) {
        // The image ends where the appended part starts; the image size itself is read from the
        // headers of the whole file, which a movie after the image does not change.
        const int64_t s = ElfImageSize(file);
        if (s > 0 && LengthMatches(file, s)) return s;
    }
    return -1;
}

int64_t FindMovieOffset(const std::vector<uint8_t>& file) {
    return FindMovieOffset(file.data(), int64_t(file.size()));
}

int64_t ElfImageSize(const std::vector<uint8_t>& bytes) {
    return ElfImageSize(TBytes{bytes.data(), bytes.size()});
}

bool Export(const QString& stubPath, const QString& outputPath, TMovieFile& movie) {
    if (!QFileInfo(stubPath).isFile()) return false;
    TMemoryStream stub;
    stub.LoadFromFile(stubPath);
    std::vector<uint8_t>& bytes = stub.Data();
    const int64_t s = int64_t(bytes.size());
    if (s > INT32_MAX) throw ERefused(QStringLiteral("播放器文件过大，无法附加动画"));
    const TBytes stubBytes{bytes.data(), bytes.size()};
    if (IsElf(stubBytes)) {
        if (ElfImageSize(stubBytes) != s) throw ERefused(QStringLiteral("播放器文件无法附加动画"));
    } else {
        if (s < StubSizeOffset + 4 || LoadInt32(stubBytes, StubSizeOffset) != 0)
            throw ERefused(QStringLiteral("播放器文件无法附加动画"));
        ByteOrder::StoreLE32(&bytes[size_t(StubSizeOffset)], uint32_t(s));
    }

    // Music is carried only while its file is there.
    if (!movie.AttachedFile.isEmpty() && QFileInfo(movie.AttachedFile).isFile()) {
        movie.HasAttachedFile = 1;
    } else {
        movie.AttachedFile.clear();
        movie.HasAttachedFile = 0;
    }

    TSafeFileStream out(outputPath);
    out.WriteBuffer(bytes.data(), s);
    out.WriteInt32LE(0);
    const uint8_t signature[6] = {0x51, 0x00, 0x56, 0x00, 0x58, 0x06};
    out.WriteBuffer(signature, 6);
    movie.WriteBody(out);
    const int64_t l = out.GetSize() - s - 4;
    if (l > INT32_MAX) throw ERefused(QStringLiteral("动画过大，无法输出"));
    out.SetPosition(s);
    out.WriteInt32LE(int32_t(l));
    out.Commit();
    // An executable like the player it was made from, as far as the user's file mask allows.
    QFile::setPermissions(outputPath, QFile::permissions(outputPath) | QFileDevice::ExeOwner |
                                          QFileDevice::ExeUser | QFileDevice::ReadOwner);
    return true;
}

QString NoAnimationText(const QString& path) {
    return QStringLiteral("文件%1中没有动画").arg(QFileInfo(path).fileName());
}

bool Import(const QString& path, TMovieFile& movie) {
    if (QFileInfo(path).isDir()) throw EFormatError(NoAnimationText(path));
    // Opened as a file stream: it says why a file cannot be read (a device or a pipe is never
    // read), and keeps writers away; the file is mapped through the stream's handle.
    TFileStream guard(path, fmOpenRead | fmShareDenyWrite);
    QFile file;
    if (!file.open(guard.Handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw EFormatError(NoAnimationText(path));
    const int64_t size = file.size();
    // The file is mapped, not read: whatever was chosen, only its headers are looked at until an
    // appended movie is found, and only the movie is then read into memory.
    const uchar* bytes = size > 0 ? file.map(0, size) : nullptr;
    const int64_t at = bytes ? FindMovieOffset(bytes, size) : -1;
    if (at < 0) throw EFormatError(NoAnimationText(path));
    TMemoryStream body(std::vector<uint8_t>(bytes + at + 4, bytes + size));
    file.unmap(const_cast<uchar*>(bytes));
    return movie.LoadFromStream(body, true);
}

} // namespace SelfPlaying
