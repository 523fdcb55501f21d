/*
 * Checks the stream layer: the byte order of integer reads and writes in memory, the
 * commit-or-abandon behaviour of TSafeFileStream, open failures and share modes of TFileStream,
 * and a rename that refuses to overwrite. Each test works inside its own QTemporaryDir. The
 * safe-stream tests check the folder listing as well as the file contents, so a temporary file
 * left beside the target fails them just as wrong bytes would.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QTemporaryDir>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "support/TestFiles.h"

TEST(MemoryStream, IntegersInBothByteOrders) {
    TMemoryStream m;
    m.WriteInt32LE(0x01020304);
    m.WriteInt32BE(0x01020304);
    m.WriteInt16BE(-2);
    // 0x01020304 written little-endian gives 4, 3, 2, 1 and big-endian gives 1, 2, 3, 4; -2 as a
    // big-endian 16-bit value is 0xFFFE, so FF comes before FE.
    const std::vector<uint8_t> expected{4, 3, 2, 1, 1, 2, 3, 4, 0xFF, 0xFE};
    EXPECT_EQ(m.Data(), expected);
    m.SetPosition(0);
    EXPECT_EQ(m.ReadInt32LE(), 0x01020304);
    EXPECT_EQ(m.ReadInt32BE(), 0x01020304);
    EXPECT_EQ(m.ReadInt16BE(), -2);
    // All ten bytes have been read back, so the position is at the end and one more byte must
    // raise EReadError instead of returning a value.
    EXPECT_THROW(m.ReadByte(), EReadError);
}

TEST(SafeFileStream, CommitReplacesAndAbandonKeepsOldFile) {
    QTemporaryDir dir;
    const QString name = dir.filePath("a.bin");
    TestFiles::WriteAll(name, {1, 2, 3});
    {
        TSafeFileStream s(name);
        s.WriteByte(9);
        // Not committed: the old content stays.
    }
    // The stream was destroyed without Commit, so the target still holds its three old bytes.
    EXPECT_EQ(TestFiles::ReadAll(name), (std::vector<uint8_t>{1, 2, 3}));
    {
        TSafeFileStream s(name);
        s.WriteByte(9);
        s.Commit();
    }
    EXPECT_EQ(TestFiles::ReadAll(name), (std::vector<uint8_t>{9}));
    // Hidden files are listed too, so any temporary file left next to the target would count as a
    // second entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SafeFileStream, NewTargetAppearsOnlyWhenCommittedWithTheUsualMode) {
    QTemporaryDir dir;
    const QString name = dir.filePath("new.bin");
    // Both sync modes must give the same visible result for a target that does not exist yet.
    for (const auto sync : {TSafeFileStream::TSync::Durable, TSafeFileStream::TSync::Deferred}) {
        {
            TSafeFileStream s(name, sync);
            s.WriteByte(7);
            // Nothing shows in the folder before the commit, and nothing stays when abandoned.
            EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        }
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        {
            TSafeFileStream s(name, sync);
            s.WriteByte(7);
            s.Commit();
        }
        EXPECT_EQ(TestFiles::ReadAll(name), (std::vector<uint8_t>{7}));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // umask can only be read by setting it, so the old mask is put back on the next line.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        // The committed file gets the mode a plain create would give: 0666 with the umask bits
        // cleared, for example 0644 under umask 022.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        // The target is removed so that the second sync mode starts again from a missing file.
        QFile::remove(name);
    }
}

TEST(SafeFileStream, ALargeFileWrittenInPiecesArrivesWhole) {
    // Past a few megabytes a durable file starts its write-out to the disk while it is written.
    QTemporaryDir dir;
    const QString name = dir.filePath("large.bin");
    std::vector<uint8_t> expected;
    {
        TSafeFileStream s(name);
        std::vector<uint8_t> piece(300007);
        // The loop stops only once more than twice WritebackBytes plus 5 bytes have been written,
        // so the total passes the write-back size at least twice.
        for (int k = 0; int64_t(expected.size()) < 2 * TSafeFileStream::WritebackBytes + 5; ++k) {
            // Each byte depends on both its index and the piece number k, so a piece that is
            // dropped, repeated or reordered changes the file's contents.
            for (size_t i = 0; i < piece.size(); ++i)
                piece[i] = uint8_t(i * 7 + size_t(k));
            s.WriteBuffer(piece.data(), int64_t(piece.size()));
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
        s.Commit();
    }
    EXPECT_TRUE(TestFiles::ReadAll(name) == expected);
}

TEST(SafeFileStream, CommitIntoAMissingFolderFails) {
    // The constructor itself throws EFOpenError, before anything is written, because the parent
    // folder does not exist.
    EXPECT_THROW(TSafeFileStream("/nonexistent/x.bin"), EFOpenError);
}

TEST(FileStream, MissingFileRaisesOpenError) {
    EXPECT_THROW(TFileStream("/nonexistent/x.bin", fmOpenRead), EFOpenError);
}

TEST(FileStream, DenyWriteReaderExcludesWriter) {
    QTemporaryDir dir;
    const QString name = dir.filePath("a.bin");
    TestFiles::WriteAll(name, {1});
    TFileStream writer(name, fmOpenWrite);
    // While a writer holds the file open, a reader that denies writing cannot be opened.
    EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    TestFiles::WriteAll(a, {1});
    TestFiles::WriteAll(b, {2});
    // With b present, the rename fails and leaves b's content unchanged; after b is removed the
    // rename succeeds and a no longer exists.
    EXPECT_FALSE(RenameNoReplace(a, b));
    EXPECT_EQ(TestFiles::ReadAll(b), (std::vector<uint8_t>{2}));
    QFile::remove(b);
    EXPECT_TRUE(RenameNoReplace(a, b));
    EXPECT_EQ(TestFiles::ReadAll(b), (std::vector<uint8_t>{1}));
    EXPECT_FALSE(QFile::exists(a));
}
