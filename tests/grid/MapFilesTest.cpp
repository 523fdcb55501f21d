/*
 * Exercises a stream over a memory-mapped file: activating it maps the file, growing an empty file
 * to 64 bytes, and reads, writes and seeks must stay inside the mapped view. SetMapSize remaps at
 * a new size and keeps the position, but only while the stream is active, and only when no other
 * stream holds the same map. Further cases cover create modes, read-only maps, two streams sharing
 * one map, a map with no file, and the lock mutex. Every failure is thrown, and ErrorText turns it
 * into text so each case can compare the exact message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/ScriptedHostUi.h"
#include "studio/grid/MapFiles.h"
#include "support/TestFiles.h"

namespace {

/// The text of the failure `f` raises; `systemError`, when given, takes the reason it carries.
std::string ErrorText(const std::function<void()>& f, int* systemError = nullptr) {
    // The end-of-file handler is tried first, so those failures carry the "EOF:" prefix that the
    // expected strings rely on.
    try {
        f();
    } catch (const EMMEndOfFile& e) {
        if (systemError) *systemError = e.SystemError;
        return std::string("EOF:") + e.what();
    } catch (const EMemoryMappedFile& e) {
        if (systemError) *systemError = e.SystemError;
        return e.what();
    }
    // A call that throws nothing yields this text, so a test expecting a message fails visibly
    // instead of passing.
    return "no error";
}

// Each test gets a fresh temporary directory, and Path names files inside it, so no file is shared
// between tests.
struct MapFiles : ::testing::Test {
    QTemporaryDir Dir;
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(MapFiles, EmptyFileMapsDefaultSizeAndResizeKeepsPosition) {
    TestFiles::WriteAll(Path("f.dat"), {});
    TMapStream m(Path("f.dat"));
    EXPECT_TRUE(m.CheckHandles());
    m.SetActive(true);
    EXPECT_TRUE(m.CheckHandles());
    // The empty file is grown to 64 bytes both in the view and on disk. The map name is the bare
    // file name, and the mutex name appends "Mtx" to it.
    EXPECT_EQ(m.Size, 64);
    EXPECT_EQ(QFileInfo(Path("f.dat")).size(), 64);
    EXPECT_EQ(m.MapName, "f.dat");
    EXPECT_EQ(m.MutexName, "f.datMtx");

    m.Seek(10, TSeekOrigin::soBeginning);
    m.WriteBuffer("abc", 3);
    m.Seek(10, TSeekOrigin::soBeginning);
    // Growing from 64 to 1000 bytes keeps position 10 and the bytes already written there, which
    // the read below confirms.
    m.SetMapSize(1000);
    EXPECT_EQ(m.Position(), 10);
    EXPECT_EQ(m.Size, 1000);
    EXPECT_EQ(QFileInfo(Path("f.dat")).size(), 1000);
    char back[3];
    m.ReadBuffer(back, 3);
    EXPECT_EQ(std::string(back, 3), "abc");

    m.Seek(10, TSeekOrigin::soBeginning);
    // Shrinking to 5 bytes while the position is 10 fails, because the position would lie past the
    // new view.
    EXPECT_EQ(ErrorText([&] { m.SetMapSize(5); }), "EOF:Cannot read beyond end of file");
}

TEST_F(MapFiles, ReadsAndWritesStayInsideTheView) {
    TestFiles::WriteAll(Path("f.dat"), std::vector<uint8_t>(16, 7));
    TMapStream m(Path("f.dat"));
    m.SetActive(true);
    ASSERT_EQ(m.Size, 16);

    m.Seek(-2, TSeekOrigin::soEnd);
    // From position 14 in a 16-byte view, a 4-byte write is refused whole and the position stays
    // at 14. The 2-byte write then fits exactly.
    EXPECT_EQ(ErrorText([&] { m.Write("wxyz", 4); }), "EOF:Cannot read beyond end of file");
    EXPECT_EQ(m.Position(), 14);
    EXPECT_EQ(m.Write("wx", 2), 2);

    EXPECT_EQ(m.Seek(0, TSeekOrigin::soEnd), 16);
    uint8_t b;
    EXPECT_EQ(ErrorText([&] { m.Read(&b, 1); }), "EOF:Cannot read beyond end of file");
    // Zero or negative counts return 0 instead of throwing.
    EXPECT_EQ(m.Read(&b, 0), 0);
    EXPECT_EQ(m.Read(&b, -1), 0);
    EXPECT_EQ(m.Write(&b, -1), 0);

    // Seeking past either end throws and leaves the position where it was, at 16.
    EXPECT_EQ(ErrorText([&] { m.Seek(17, TSeekOrigin::soBeginning); }), "EOF:Cannot read beyond end of file");
    EXPECT_EQ(ErrorText([&] { m.Seek(-1, TSeekOrigin::soBeginning); }),
              "EOF:Cannot seek before beginning of file");
    EXPECT_EQ(m.Position(), 16);

    m.Seek(3, TSeekOrigin::soBeginning);
    // Memory() points into the view at the current position.
    EXPECT_EQ(m.Memory(), m.View + 3);
    EXPECT_TRUE(m.Flush());
    // Deactivating unmaps the file. Flush then reports false, and Size, Position and View reset,
    // while the bytes written earlier stay in the file at offsets 14 and 15.
    m.SetActive(false);
    EXPECT_FALSE(m.Flush());
    EXPECT_EQ(m.Size, 0);
    EXPECT_EQ(m.Position(), 0);
    EXPECT_EQ(m.View, nullptr);
    const auto bytes = TestFiles::ReadAll(Path("f.dat"));
    EXPECT_EQ(std::string(bytes.begin() + 14, bytes.end()), "wx");
}

// A new or truncated file maps at the default 64 bytes, and an existing 10-byte file that is
// opened keeps its size. The raw mode value 9 opens the existing file at 10 bytes.
TEST_F(MapFiles, CreateModes) {
    struct Case {
        uint8_t Mode;
        bool Exists;
        int64_t SizeAfter; // -1: opening fails
        int Reason = 0;    // why opening fails
    };
    const Case cases[] = {
        {TMapStream::cmCreateNew, false, 64},        {TMapStream::cmCreateNew, true, -1, EEXIST},
        {TMapStream::cmCreateAlways, true, 64},      {TMapStream::cmOpenExisting, false, -1, ENOENT},
        {TMapStream::cmOpenExisting, true, 10},      {TMapStream::cmOpenAlways, false, 64},
        {TMapStream::cmOpenAlways, true, 10},        {TMapStream::cmTruncate, true, 64},
        {TMapStream::cmTruncate, false, -1, ENOENT}, {9, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.Mode) << " exists " << c.Exists);
        const QString name = Path("m.dat");
        // Removing the file left by the previous case means only Exists decides whether the file
        // is present.
        QFile::remove(name);
        if (c.Exists) TestFiles::WriteAll(name, std::vector<uint8_t>(10, 1));
        TMapStream m(name);
        m.CreateMode = c.Mode;
        if (c.SizeAfter < 0) {
            int reason = 0;
            // A failed open carries the system's errno, leaves the stream inactive and keeps its
            // handles consistent.
            EXPECT_EQ(ErrorText([&] { m.SetActive(true); }, &reason),
                      ("Could not open file " + name).toStdString());
            EXPECT_EQ(reason, c.Reason);
            EXPECT_FALSE(m.Active);
            EXPECT_TRUE(m.CheckHandles());
        } else {
            m.SetActive(true);
            EXPECT_EQ(m.Size, c.SizeAfter);
        }
    }
}

TEST_F(MapFiles, ReadOnlyAndInactiveMapsRefuse) {
    TestFiles::WriteAll(Path("r.dat"), {1, 2, 3, 4});
    TMapStream m(Path("r.dat"));
    // Resizing requires an active map. A read-only map still reads, but it refuses writes and
    // rejects a negative size.
    EXPECT_EQ(ErrorText([&] { m.SetMapSize(10); }), "Can't change size while map is not active");
    m.ReadOnly = true;
    m.SetActive(true);
    EXPECT_EQ(m.ReadByte(), 1);
    EXPECT_EQ(ErrorText([&] { m.Write("x", 1); }), "The memory map r.dat is readonly");
    EXPECT_EQ(ErrorText([&] { m.SetMapSize(-1); }), "Invalid map size -1");
}

// Both streams see the same bytes. Existed is false for the first opener and true for the second,
// so it reports whether the map already existed, not whether the file did.
TEST_F(MapFiles, SecondStreamOnAnOpenMapCannotResizeIt) {
    TestFiles::WriteAll(Path("s.dat"), std::vector<uint8_t>(100, 5));
    TMapStream first(Path("s.dat"));
    first.SetActive(true);
    EXPECT_FALSE(first.Existed);

    ScriptedHostUi ui;
    TMapStream second(Path("s.dat"), &ui);
    second.SetActive(true);
    EXPECT_TRUE(second.Existed);
    EXPECT_EQ(second.Size, 100);
    EXPECT_EQ(second.ReadByte(), 5); // both see the same bytes
    first.WriteByte(9);
    second.SetPosition(0);
    EXPECT_EQ(second.ReadByte(), 9);

    second.SetPosition(0);
    // While the first stream holds the map, the resize only warns through the host UI. It leaves
    // the second stream at size 0, so its reads fail, and the file stays at 100 bytes.
    second.SetMapSize(200);
    EXPECT_EQ(second.Size, 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Memory map s.dat is open in another process - cannot resize");
    EXPECT_EQ(ui.Messages[0].Caption, "Warning: attempt to resize open memory map");
    EXPECT_EQ(ui.Messages[0].Icon, TMsgIcon::Warning);
    EXPECT_EQ(QFileInfo(Path("s.dat")).size(), 100);
    uint8_t b;
    EXPECT_EQ(ErrorText([&] { second.Read(&b, 1); }), "EOF:Cannot read beyond end of file");

    // Once the other map is closed, the file may be resized again.
    first.SetActive(false);
    // Once the first stream is closed, the same resize goes through and the file grows.
    second.SetMapSize(200);
    EXPECT_EQ(second.Size, 200);
    EXPECT_EQ(QFileInfo(Path("s.dat")).size(), 200);
}

// Without a file name, the map takes the name "Map" and a nonzero size. Resizing asks Yes/No
// first: No keeps the size, and Yes doubles it while keeping position 1.
TEST_F(MapFiles, MapWithoutFileAsksBeforeResizing) {
    ScriptedHostUi ui;
    TMapStream m(QString(), &ui);
    EXPECT_EQ(m.MapName, "Map");
    EXPECT_EQ(m.MutexName, "MapMtx");
    m.SetActive(true);
    EXPECT_GT(m.Size, 0);
    const int64_t initial = m.Size;
    m.WriteByte(42);

    ui.Answers = {TMsgResult::No};
    m.SetMapSize(initial * 2);
    EXPECT_EQ(m.Size, initial);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "You may lose any information in the existing map. Proceed?");
    EXPECT_EQ(ui.Messages[0].Buttons, TMsgButtons::YesNo);

    ui.Answers = {TMsgResult::Yes};
    m.SetMapSize(initial * 2);
    EXPECT_EQ(m.Size, initial * 2);
    EXPECT_EQ(m.Position(), 1);
}

// Lock sets MutexHeld. Flush leaves MutexHeld exactly as it found it, held or not.
TEST_F(MapFiles, MutexFollowsLockAndUnlock) {
    TestFiles::WriteAll(Path("l.dat"), {});
    TMapStream a(Path("l.dat"));
    a.SetActive(true);
    EXPECT_TRUE(a.Lock());
    EXPECT_TRUE(a.MutexHeld);
    EXPECT_TRUE(a.Flush()); // already held: no second wait
    EXPECT_TRUE(a.MutexHeld);
    a.Unlock();
    EXPECT_FALSE(a.MutexHeld);
    EXPECT_TRUE(a.Flush());
    EXPECT_FALSE(a.MutexHeld);
}

// Mapping 2^62 bytes fails with a nonzero system reason, deactivates the stream and leaves the
// file at 8 bytes.
TEST_F(MapFiles, AbsurdSizesFailWithoutTouchingMemory) {
    TestFiles::WriteAll(Path("h.dat"), std::vector<uint8_t>(8, 1));
    TMapStream m(Path("h.dat"));
    m.SetActive(true);
    int reason = 0;
    EXPECT_EQ(ErrorText([&] { m.SetMapSize(int64_t(1) << 62); }, &reason), "Couldn't create map");
    EXPECT_NE(reason, 0) << "the system's reason comes with the failure";
    EXPECT_FALSE(m.Active);
    EXPECT_TRUE(m.CheckHandles());
    EXPECT_EQ(QFileInfo(Path("h.dat")).size(), 8);
}
