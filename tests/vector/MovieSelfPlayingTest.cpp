/*
 * Checks self-playing files, laid out as a player stub, a 32-bit little-endian length and then a
 * version-6 movie file (signature plus deflated body). A stub that is no ELF image carries its own
 * size at byte 252, while an ELF stub is copied unchanged and located through the extent its
 * headers describe. Export builds that layout from a bound document and a stub on disk. Import
 * finds the movie, refuses any file whose length does not match, and only then hands the movie to
 * the reader. The helpers build stubs and whole files by hand so that both directions can be
 * checked byte by byte.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/ByteOrder.h"
#include "platform/Errors.h"
#include "studio/vector/SelfPlaying.h"
#include "support/TestFiles.h"
#include "tests/vector/MovieFixtures.h"

using namespace movietest;

namespace {

/// A stub that is no ELF file: 300 bytes of a pattern, zero at 252..255.
std::vector<uint8_t> PlainStub(size_t size = 300) {
    // The pattern is i × 7 + 1 modulo 256, so neighbouring bytes always differ and a copied stub
    // is easy to compare.
    std::vector<uint8_t> b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(i * 7 + 1);
    // Bytes 252..255 are the slot for the stub size. A stub shorter than 256 bytes gets no slot at
    // all, which PlainStub(200) in the refusal test relies on.
    if (size >= 256) std::fill(b.begin() + 252, b.begin() + 256, 0);
    return b;
}

/// A 64-bit little-endian ELF image of `size` bytes: the 64-byte header, one program header at 64
/// whose segment covers the whole file, no section headers. Bytes 252..255 are not zero.
std::vector<uint8_t> ElfStub(uint32_t size = 400) {
    Bytes b;
    b.raw({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Executable type, then the machine and version fields of the 64-bit header.
    b.i16(2).i16(62).i32(1);
    b.i32(0x1000).i32(0); // entry
    b.i32(64).i32(0);     // program headers at 64
    b.i32(0).i32(0);      // no section headers
    // Flags, then header size 64, program-header entry size 56 with one entry, and section-header
    // entry size 64 with none. The image-size test patches the offsets written here and just
    // above.
    b.i32(0).i16(64).i16(56).i16(1).i16(64).i16(0).i16(0);
    b.i32(1).i32(5);             // PT_LOAD, read + execute
    b.i32(0).i32(0);             // offset 0
    b.i32(0x400000).i32(0);      // vaddr
    b.i32(0x400000).i32(0);      // paddr
    b.i32(int32_t(size)).i32(0); // filesz
    b.i32(int32_t(size)).i32(0); // memsz
    b.i32(0x1000).i32(0);        // align
    // Padding bytes run 0xA0..0xD1 and are never zero, so export visibly leaves the size slot at
    // 252..255 of an ELF stub untouched.
    while (b.v.size() < size)
        b.u8(uint8_t(0xA0 + b.v.size() % 50));
    return b.v;
}

/// A self-playing file laid out by hand: the stub with S at 252 (non-ELF stubs), L, the movie.
std::vector<uint8_t> HandMade(std::vector<uint8_t> stub, const Bytes& body, bool recordS = true) {
    // The stub size becomes S. With recordS false, the slot keeps whatever the stub already had
    // there.
    const uint32_t s = uint32_t(stub.size());
    if (recordS) ByteOrder::StoreLE32(&stub[252], s);
    auto movie = V6File(body).v;
    Bytes f;
    f.v = stub;
    // The length L counts the whole movie file, signature included, so for a 300-byte stub it
    // reads file size minus 304.
    f.i32(int32_t(movie.size()));
    f.v.insert(f.v.end(), movie.begin(), movie.end());
    return f.v;
}

// Each fixture owns a fresh temporary folder, removed with it, so paths never clash between tests.
struct Fixture {
    QTemporaryDir Dir;
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
};

// Width and height are set here because the export writes whatever the movie object holds.
void ExportDocument(const QString& stub, const QString& out, TDoc& doc, const QString& music = {}) {
    TMovieFile movie;
    doc.Bind(movie);
    movie.Width = 640;
    movie.Height = 480;
    movie.AttachedFile = music;
    // An ASSERT inside a void helper only returns from the helper, so the calling test carries on
    // after a failed export.
    ASSERT_TRUE(SelfPlaying::Export(stub, out, movie));
}

} // namespace

// A hand-made file with attached music must load. The replace hook fires exactly once, the
// sentinel document gives way to the file's one layer of two shapes, and the music is written out
// under its stored name with its three bytes.
TEST(SelfPlaying, HandMadeFileImportsWithItsMusic) {
    Fixture f;
    const QString path = f.Path("show.exe");
    TestFiles::WriteAll(path, HandMade(PlainStub(), V6Body(Attached("hand.mp3", {4, 5, 6}))));
    TDoc doc;
    doc.FillSentinel();
    TMovieFile movie;
    doc.Bind(movie);
    int replaced = 0;
    movie.OnBeforeReplace = [&] { ++replaced; };
    ASSERT_TRUE(SelfPlaying::Import(path, movie));
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(movie.Width, 640);
    EXPECT_EQ(movie.Height, 480);
    ASSERT_EQ(doc.Control.GetCount(), 1);
    EXPECT_EQ(doc.Control.GetLayer(0)->GetCount(), 2);
    EXPECT_EQ(doc.Grid.GetLayer(0)->Rows(), 1);
    EXPECT_EQ(QFileInfo(movie.AttachedFile).fileName(), QStringLiteral("hand.mp3"));
    EXPECT_EQ(TestFiles::ReadAll(movie.AttachedFile), (std::vector<uint8_t>{4, 5, 6}));
    // The extracted music file is removed so it does not outlive the test.
    QFile::remove(movie.AttachedFile);
}

// Round trip from a loaded body to an exported file, using the offsets for a 300-byte stub: stub
// at 0..299 with 300 stored at 252, length at 300..303, signature at 304..309, deflated body from
// 310.
TEST(SelfPlaying, ExportLaysOutStubSizeLengthSignatureAndBody) {
    Fixture f;
    const QString stub = f.Path("VexoView"), out = f.Path("out.exe");
    const auto stubBytes = PlainStub();
    TestFiles::WriteAll(stub, stubBytes);
    TDoc doc;
    TMovieFile in;
    doc.Bind(in);
    TMemoryStream s(V6File(V6Body()).v);
    ASSERT_TRUE(in.LoadFromStream(s, true));
    ExportDocument(stub, out, doc);

    const auto file = TestFiles::ReadAll(out);
    ASSERT_GT(file.size(), 310u);
    auto expectedStub = stubBytes;
    ByteOrder::StoreLE32(&expectedStub[252], 300);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 300), expectedStub);
    EXPECT_EQ(ByteOrder::LoadLE32(&file[300]), file.size() - 304);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 304, file.begin() + 310), Signature(6).v);
    // Inflating the tail gives back exactly the bytes of V6Body, so the writer reproduces the body
    // it read, byte for byte.
    EXPECT_EQ(InflateAll(file.data() + 310, file.size() - 310), V6Body().v);
    // The output must carry execute permission, since it is run directly.
    EXPECT_TRUE(QFileInfo(out).isExecutable());
    EXPECT_EQ(SelfPlaying::FindMovieOffset(file), 300);
}

// Every malformed case must raise EFormatError naming the file, leave the sentinel document as it
// was and show no UI message. Refusal therefore happens before anything is read into the document.
TEST(SelfPlaying, ImportRefusesFilesWithoutAMatchingLengthAndKeepsTheDocument) {
    Fixture f;
    const auto good = HandMade(PlainStub(), V6Body());
    auto cut = good;
    // Dropping one byte makes L exceed what follows it by one, and adding one makes L fall short
    // by one.
    cut.pop_back();
    auto longer = good;
    longer.push_back(0);
    auto wrongS = good;
    // An S of 299 points one byte before the real length field, so the bytes read as L no longer
    // match.
    ByteOrder::StoreLE32(&wrongS[252], 299);
    auto negativeS = good;
    // As a signed 32-bit value this is negative, while 0x7FFFFFFF below lies far past the end of
    // the file.
    ByteOrder::StoreLE32(&negativeS[252], 0xFFFFFFF0u);
    auto hugeS = good;
    ByteOrder::StoreLE32(&hugeS[252], 0x7FFFFFFFu);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"plain player", PlainStub()},
        {"plain ELF player", ElfStub()},
        {"last byte cut", cut},
        {"a byte more", longer},
        {"S off by one", wrongS},
        {"S negative", negativeS},
        {"S past the end", hugeS},
        {"shorter than the header area", std::vector<uint8_t>(100, 0)},
        {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        const QString path = f.Path("in.exe");
        TestFiles::WriteAll(path, bytes);
        TDoc doc;
        doc.FillSentinel();
        TMovieFile movie;
        doc.Bind(movie);
        // Only EFormatError counts as a pass. A normal return, true or false, is reported as a
        // failure, and any other exception escapes the loop and fails the test.
        try {
            SelfPlaying::Import(path, movie);
            ADD_FAILURE() << what << ": read as an animation";
        } catch (const EFormatError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("文件in.exe中没有动画")) << what;
        }
        EXPECT_TRUE(doc.IsSentinel()) << what;
        EXPECT_TRUE(doc.Ui.Messages.empty()) << what;
    }
    // A folder is no file at all: refused the same way, never read.
    TDoc doc;
    TMovieFile movie;
    doc.Bind(movie);
    // A folder path must throw the same exception type.
    EXPECT_THROW(SelfPlaying::Import(f.Dir.path(), movie), EFormatError);
}

// When the layout is right but the version byte is not, the offset check passes and the movie
// reader itself refuses. Import then returns false instead of throwing, the reader's format
// message reaches the UI, and the document stays as it was.
TEST(SelfPlaying, ImportOfAWrongSignatureGivesTheReadersMessage) {
    Fixture f;
    auto bytes = HandMade(PlainStub(), V6Body());
    // 304 + 5 is the last signature byte, the version, because the length field ends at 303.
    bytes[304 + 5] = 0; // version 0
    const QString path = f.Path("v0.exe");
    TestFiles::WriteAll(path, bytes);
    TDoc doc;
    doc.FillSentinel();
    TMovieFile movie;
    doc.Bind(movie);
    EXPECT_FALSE(SelfPlaying::Import(path, movie));
    EXPECT_TRUE(doc.IsSentinel());
    EXPECT_EQ(doc.Ui.LastText(), QStringLiteral("文件格式错误"));
    // The movie's size stays at what the fresh object holds, not at the 640 × 480 of the refused
    // body.
    EXPECT_EQ(movie.Width, 800);
    EXPECT_EQ(movie.Height, 600);
}

// An ELF stub needs no S slot. Export copies all 400 bytes unchanged and puts the length at
// 400..403, and the movie offset is found from the image size, as the re-import then confirms.
TEST(SelfPlaying, ElfStubIsCopiedUnchangedAndFoundByItsImageSize) {
    Fixture f;
    const QString stub = f.Path("VexoView"), out = f.Path("elf.exe");
    const auto stubBytes = ElfStub();
    EXPECT_EQ(SelfPlaying::ElfImageSize(stubBytes), 400);
    TestFiles::WriteAll(stub, stubBytes);
    TDoc doc;
    TMovieFile in;
    doc.Bind(in);
    TMemoryStream s(V6File(V6Body()).v);
    ASSERT_TRUE(in.LoadFromStream(s, true));
    ExportDocument(stub, out, doc);

    const auto file = TestFiles::ReadAll(out);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 400), stubBytes);
    EXPECT_EQ(ByteOrder::LoadLE32(&file[400]), file.size() - 404);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 404, file.begin() + 410), Signature(6).v);
    EXPECT_EQ(SelfPlaying::FindMovieOffset(file), 400);

    TDoc back;
    back.FillSentinel();
    TMovieFile movie;
    back.Bind(movie);
    ASSERT_TRUE(SelfPlaying::Import(out, movie));
    EXPECT_EQ(back.Control.GetLayer(0)->GetCount(), 2);
    EXPECT_EQ(movie.Width, 640);
}

// The image size is the end of the bytes the headers describe. A table or segment reaching past
// the file, a big-endian image, a missing magic, or a file shorter than the header each give -1.
TEST(SelfPlaying, ElfImageSizeRefusesTablesOutsideTheFile) {
    // The vector is taken by value, so each case patches its own copy of the good stub.
    auto patch32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        ByteOrder::StoreLE32(&b[at], v);
        return b;
    };
    // Patched offsets: 32 is the program-header offset (390 + 56 > 400), 64 + 32 the segment's
    // file size (401), 64 + 12 the high half of the segment offset, and 40 with 60 the
    // section-table offset and count (380 + 64 > 400).
    const auto good = ElfStub();
    EXPECT_EQ(SelfPlaying::ElfImageSize(good), 400);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"program headers past the end", patch32(good, 32, 390)},
        {"segment past the end", patch32(good, 64 + 32, 401)},
        {"segment offset huge", patch32(good, 64 + 12, 0xFFFFFFFFu)},
        {"section headers past the end", patch32(patch32(good, 40, 380), 60, 1)},
        {"big-endian",
         [&] {
             // Byte 5 is the ELF data-encoding field, and 2 there marks big-endian.
             auto b = good;
             b[5] = 2;
             return b;
         }()},
        {"no ELF", PlainStub()},
        {"too short", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_EQ(SelfPlaying::ElfImageSize(bytes), -1) << what;
}

// Exports the running test binary as the stub and runs the result with a filter that selects one
// quick test. A normal exit with code 0 shows the appended movie leaves the executable loadable.
TEST(SelfPlaying, ExportedRealExecutableStillRuns) {
    // The running test program is a real ELF player stand-in: the export must leave it runnable.
    Fixture f;
    const QString self = QCoreApplication::applicationFilePath();
    const auto bytes = TestFiles::ReadAll(self);
    // The test binary's headers must cover the whole file, so the movie is expected right at its
    // end.
    ASSERT_EQ(SelfPlaying::ElfImageSize(bytes), int64_t(bytes.size()));
    TDoc doc;
    const QString out = f.Path("runs.exe");
    ExportDocument(self, out, doc);
    EXPECT_EQ(SelfPlaying::FindMovieOffset(TestFiles::ReadAll(out)), int64_t(bytes.size()));
    QProcess p;
    p.start(out, {QStringLiteral("--gtest_filter=SelfPlaying.ElfImageSizeRefusesTablesOutsideTheFile")});
    // Two-minute limit on the child process.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Music named in the movie but deleted before export is dropped. The flag is cleared and the
// attached part is written empty, as one zero flag byte and a zero i32, which become the body's
// last five bytes.
TEST(SelfPlaying, ExportCarriesMusicOnlyWhileItsFileExists) {
    Fixture f;
    const QString stub = f.Path("VexoView");
    TestFiles::WriteAll(stub, PlainStub());
    const QString music = f.Path("gone.mp3");
    TestFiles::WriteAll(music, {1});
    QFile::remove(music);
    TDoc doc;
    TMovieFile movie;
    doc.Bind(movie);
    movie.AttachedFile = music;
    movie.HasAttachedFile = 1;
    ASSERT_TRUE(SelfPlaying::Export(stub, f.Path("m.exe"), movie));
    EXPECT_EQ(movie.HasAttachedFile, 0);
    const auto file = TestFiles::ReadAll(f.Path("m.exe"));
    // 310 is where the body starts after the 300-byte plain stub: 300 + 4 length bytes + 6
    // signature bytes.
    const auto body = InflateAll(file.data() + 310, file.size() - 310);
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(std::vector<uint8_t>(body.end() - 5, body.end()), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
}

// A missing stub makes Export return false without creating the output. A stub that exists but
// cannot carry the layout throws ERefused and leaves an existing output file untouched.
TEST(SelfPlaying, ExportWithoutAUsableStubWritesNothing) {
    Fixture f;
    TDoc doc;
    TMovieFile movie;
    doc.Bind(movie);
    EXPECT_FALSE(SelfPlaying::Export(f.Path("missing"), f.Path("a.exe"), movie));
    EXPECT_FALSE(QFileInfo::exists(f.Path("a.exe")));

    auto dirty = PlainStub();
    dirty[253] = 1;
    std::vector<uint8_t> elfWithTail = ElfStub();
    elfWithTail.push_back(0);
    // The three refusals: 200 bytes leave no slot at 252..255, a slot byte is not zero, and a
    // 400-byte ELF image sits in a 401-byte file.
    for (const auto& stub : {PlainStub(200), dirty, elfWithTail}) {
        TestFiles::WriteAll(f.Path("stub"), stub);
        TestFiles::WriteAll(f.Path("b.exe"), {42});
        EXPECT_THROW(SelfPlaying::Export(f.Path("stub"), f.Path("b.exe"), movie), ERefused);
        EXPECT_EQ(TestFiles::ReadAll(f.Path("b.exe")), (std::vector<uint8_t>{42}));
    }
}
