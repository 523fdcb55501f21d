/*
 * Checks the buffered reader and writer that sit on top of another stream. Only reading, writing
 * and setting the position are supported, and every other stream call raises an EVexoError with a
 * fixed message. The writer holds small writes in its buffer and flushes them when a write is too
 * large, when the position is set and when it is destroyed, while Finish raises if the underlying
 * stream accepts fewer bytes. The reader refills its buffer across reads, drops it on a reposition
 * and raises on a short read, and a file cannot be opened for reading while a writer holds it
 * open.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/Errors.h"
#include "studio/grid/BufferedStream.h"
#include "support/TestFiles.h"

TEST(BufferedStream, EverythingButReadWriteAndSetPositionRaises) {
    TMemoryStream m;
    TBufferedWriter w(m, 16);
    TBufferedReader r(m, 16);
    // Turns a call into the message of the EVexoError it raises, or into "no error", so a call
    // that stops raising fails the comparison rather than passing silently.
    auto text = [](auto&& f) {
        try {
            f();
        } catch (const EVexoError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    char b[1] = {0};
    // The messages are compared word for word, so changing any message text breaks these checks.
    EXPECT_EQ(text([&] { r.GetSize(); }), "don't uses getSize");
    EXPECT_EQ(text([&] { w.GetSize(); }), "don't uses GetSize");
    EXPECT_EQ(text([&] { r.SetSize(1); }), "don't uses SetSize");
    EXPECT_EQ(text([&] { w.SetSize(1); }), "don't uses SetSize");
    EXPECT_EQ(text([&] { r.Write(b, 1); }), "BufferedRead don't write Data");
    EXPECT_EQ(text([&] { w.Read(b, 1); }), "BufferedRead don't Read Data");
    EXPECT_EQ(text([&] { r.Seek(0, TSeekOrigin::soBeginning); }), "don't uses seek");
    EXPECT_EQ(text([&] { w.Seek(0, TSeekOrigin::soCurrent); }), "don't uses seek");
}

TEST(BufferedStream, WriterFlushesOnDestructionAndSetPosition) {
    TMemoryStream m;
    {
        TBufferedWriter w(m, 4);
        // Three bytes fit in the four-byte buffer, so nothing reaches the stream yet.
        w.WriteBuffer("abc", 3);
        EXPECT_EQ(m.GetSize(), 0);
        w.WriteBuffer("defgh", 5); // larger than the buffer: passes straight through
        // The buffered "abc" is written before the large block, which keeps the order: 3 + 5 = 8
        // bytes.
        EXPECT_EQ(m.GetSize(), 8);
        w.WriteBuffer("X", 1);
        // Setting the position first flushes the buffered "X" at offset 8; the "Z" then overwrites
        // offset 0 when the writer is destroyed.
        w.SetPosition(0);
        w.WriteBuffer("Z", 1);
    }
    const std::string s(m.Data().begin(), m.Data().end());
    EXPECT_EQ(s, "ZbcdefghX");
}

TEST(BufferedStream, ReaderShortReadAndReposition) {
    TMemoryStream m(std::vector<uint8_t>{1, 2, 3, 4, 5});
    TBufferedReader r(m, 2);
    uint8_t out[5];
    // Reading three bytes through a two-byte buffer needs a refill part way through.
    r.ReadBuffer(out, 3);
    EXPECT_EQ(out[2], 3);
    // Repositioning drops the buffered bytes, so the next read starts at the second byte.
    r.SetPosition(1);
    EXPECT_EQ(r.ReadByte(), 2);
    // Only three bytes remain after that, so asking for five raises.
    EXPECT_THROW(r.ReadBuffer(out, 5), EReadError);
}

TEST(BufferedStream, FileReaderDeniesWritersAndFinishReportsFailure) {
    QTemporaryDir dir;
    const QString name = dir.filePath("f.bin");
    TestFiles::WriteAll(name, {7, 8});
    {
        TFileStream writer(name, fmOpenWrite);
        // While the file is open for writing, the reader cannot open it.
        EXPECT_THROW(TBufferedReader::CreateFromFile(name), EFOpenError);
    }
    // Once the writer goes out of scope, the file opens and reads from its first byte.
    auto reader = TBufferedReader::CreateFromFile(name);
    EXPECT_EQ(reader->ReadByte(), 7);

    // A stream that takes nothing: Finish raises instead of reporting success.
    struct FullDisk : TMemoryStream {
        int64_t Write(const void*, int64_t) override { return 0; }
    } full;
    TBufferedWriter w(full, 8);
    // Two bytes fit in the eight-byte buffer, so nothing is written until Finish, which then finds
    // that no byte was accepted.
    w.WriteBuffer("ab", 2);
    EXPECT_THROW(w.Finish(), EWriteError);
}
