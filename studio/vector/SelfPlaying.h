#pragma once

#include <cstdint>
#include <vector>

#include <QString>

class TMovieFile;

/// Self-playing animations: a copy of the player executable (the stub, S bytes) with the movie
/// appended:
///
///     0      S      the player, byte for byte (but see below for bytes 252..255)
///     S      4      int32 L = file size - S - 4
///     S + 4  6      signature 'Q' 0 'V' 0 'X' 6
///     S + 10 L - 6  the version-6 movie body (`TMovieFile::WriteBody`)
///
/// Where S is recorded: a stub whose bytes 252..255 are zero and that is not an ELF executable
/// gets S written there (int32). An ELF player cannot carry it there: those bytes lie in its
/// program header table, and the copy would no longer start. So an ELF stub is copied unchanged
/// and S is its image size as its own headers give it (the end of the furthest header table,
/// segment or section); the loader ignores what follows the image, so the export still runs.
/// The import accepts both: S at offset 252 when the length check holds there, else the image
/// size of an ELF stub.
///
/// The designer window's "输出动画" and "打开输出动画" (`TMainFrm::ExportClick` and
/// `TMainFrm::OpenExportClick`) are thin layers over `Export` and `Import`.
namespace SelfPlaying {

/// Where S is written in a stub that can carry it.
constexpr int64_t StubSizeOffset = 252;

/// The player executable beside the running program ("VexoView").
QString DefaultStubPath();

/// Writes the stub and the movie's version-6 body to `outputPath` through a temporary file renamed
/// over it; the result is executable. The movie's bound grid layers, control layer, `Width` and
/// `Height` are written; `AttachedFile` is carried only when that file exists (otherwise it is
/// cleared and the body says there is no music). False, with nothing written, when the stub does
/// not exist. Raises `ERefused` for a stub that can record no size (an ELF file whose image does
/// not end at its end, or another file shorter than 256 bytes or with data at 252..255), and the
/// I/O errors of reading the stub or writing the output.
bool Export(const QString& stubPath, const QString& outputPath, TMovieFile& movie);

/// Reads a self-playing animation into the movie's bound document (with its music, extracted to
/// the work folder). True when the document was replaced: the caller takes `Width` × `Height` and
/// `AttachedFile`. False, leaving the document as it was, when the movie reader refused the
/// signature (it showed "文件格式错误" then). A file that holds no animation (any other file, a
/// plain player, an export cut short or lengthened) raises `EFormatError` with
/// `NoAnimationText`, and a damaged body raises its reader's error; the document stays as it was.
bool Import(const QString& path, TMovieFile& movie);
/// "文件…中没有动画": the refusal of a file that is no self-playing animation.
QString NoAnimationText(const QString& path);

/// The offset of the length field L in a self-playing file's bytes, or -1 when there is none.
int64_t FindMovieOffset(const std::vector<uint8_t>& file);
/// The same over bytes held elsewhere (a mapped executable, read in place).
int64_t FindMovieOffset(const uint8_t* data, int64_t size);

/// The size of the ELF image at the start of the bytes (the end of the furthest of its header,
/// header tables, segments and sections), or -1 when the bytes do not start with a little-endian
/// ELF image lying whole inside them.
int64_t ElfImageSize(const std::vector<uint8_t>& bytes);

} // namespace SelfPlaying
