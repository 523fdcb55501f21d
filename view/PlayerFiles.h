#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QSize>
#include <QString>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "view/FrameDataUnit.h"
#include "view/ImagePanel.h"

namespace view {

class TSuiteMovie;

/// What the player shows: the frames of a movie or grid program, the grid and cell sizes, the
/// part of the drawing shown and the shapes read from a movie. Every load makes a new document,
/// so a failed load leaves the shown one as it was.
struct TPlayerDocument {
    TPlayerDocument();
    ~TPlayerDocument();

    bool MovieMode = false;
    std::vector<std::unique_ptr<TFrameData>> Frames;
    int32_t Rows = 0, Cols = 0;
    int32_t CellWidth = 0, CellHeight = 0;
    int32_t Width = 0, Height = 0;
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    /// Every shape of every layer of a movie, in file order; emptied once the display list is built.
    TLayer Shapes;
    /// The beat count a grid program's header gave when the file holds fewer (it was cut short);
    /// 0 when the file holds every beat it announces.
    uint32_t HeaderBeats = 0;
    /// A movie of the versions VexoStudio saves, with its own drawing and beats; null otherwise.
    std::unique_ptr<TSuiteMovie> Suite;

    int FrameCount() const;
};

/// A file that is not a movie of version 0 or 1; its text is the player's message.
class EMovieSignatureError : public EFormatError {
public:
    EMovieSignatureError() : EFormatError(QStringLiteral("文件格式不正确")) {}
};

/// The trailer at the end of the player's own executable.
struct TMovieTrailer {
    static constexpr uint32_t Magic = 0x51565800;
    static constexpr int Size = 12;
    int64_t Offset = 0;
    int64_t Length = 0;
};

/// Limits on what a file may make the player allocate beyond its own bytes.
struct TPlayerLimits {
    /// Largest plain movie body a version-1 file may inflate to.
    static constexpr int64_t MaxPlainBody = int64_t(512) << 20;
    /// zlib cannot expand data by more than about 1032 times.
    static constexpr int64_t MaxInflateRatio = 1032;
    /// Largest side and area of the frame bitmap.
    static constexpr int64_t MaxBitmapSide = 16384;
    static constexpr int64_t MaxBitmapArea = int64_t(16) << 20;
};

/// Reads the six-byte signature: 0 or 1 for the two movie versions the player reads, -1 otherwise.
int ReadMovieSignature(TStream& stream);
/// Replaces a stream holding a version-1 body (uint32 plain size, zlib stream) by a stream holding
/// the plain body, positioned at 0. Raises `EFormatError` on damaged data, a short stream or an
/// absurd size.
std::unique_ptr<TMemoryStream> InflateMovieBody(std::unique_ptr<TMemoryStream> stream);
/// Reads a movie of `length` bytes (signature included) from the stream's position. A wrong
/// signature raises `EMovieSignatureError`; any other fault raises `EFormatError` or `EReadError`.
std::unique_ptr<TPlayerDocument> ReadMovie(TStream& source, int64_t length, TCanvas* canvas);
/// Parses a plain movie body into a new document.
std::unique_ptr<TPlayerDocument> ReadMovieBody(TStream& body, TCanvas* canvas);
/// A .ctl file: versions 0 and 1 through the player's own reader, 3 and 6 through VexoStudio's
/// (`ReadSuiteMovie`); any other signature raises `EMovieSignatureError`.
std::unique_ptr<TPlayerDocument> LoadMovieFile(const QString& name, TCanvas* canvas);
/// A grid program (.tol, .cbt) of `fileSize` bytes from the stream's position: its first block,
/// cells fitted to 80 % of the screen. A file that ends before its header's beat count gives the
/// whole beats it holds, with `HeaderBeats` set; one that holds no whole beat of a non-zero count,
/// a grid of 0 rows or columns, or a grid too large to show raises `EFormatError`
/// (a header cut short raises `EReadError`). Nothing is allocated for beats the file lacks. `progress`, when
/// given, is told the percentage of beats read.
std::unique_ptr<TPlayerDocument> ReadGridProgram(TStream& file, int64_t fileSize, QSize screen,
                                                 const std::function<void(int)>& progress = {});
/// Opens the file and `ReadGridProgram`.
std::unique_ptr<TPlayerDocument> LoadGridProgram(const QString& name, QSize screen,
                                                 const std::function<void(int)>& progress = {});
/// Cell sizes fitted so that the grid takes at most 80 % of the screen each way (never below 1).
void FitCells(TPlayerDocument& doc, QSize screen);
/// Looks for the trailer at the end of the stream. False when the magic is absent; raises
/// `EFormatError` when the trailer's offset and length do not lie inside the stream.
bool ReadTrailer(TStream& exe, TMovieTrailer& trailer);
/// The movie appended to an executable: by the player's own trailer, else in the layout of
/// VexoStudio's self-playing export (`LoadSelfPlayingMovie`); null when it carries neither.
std::unique_ptr<TPlayerDocument> LoadEmbeddedMovie(const QString& exeName, TCanvas* canvas);

} // namespace view
