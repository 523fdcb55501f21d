#include "view/SuiteMovie.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "studio/vector/MovieCanvas.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"
#include "view/ImagePanel.h"
#include "view/PlayerFiles.h"

namespace view {

TSuiteMovie::TSuiteMovie() {
    // Masked layers read from the movie draw through this bitmap.
    Drawing.MaskBitmap = &MaskBitmap;
}

void TSuiteMovie::RenderFrame(int index, TCanvas& frame) {
    frame.Fill(0);
    if (!Frames.Playing || index < 0 || index >= BeatCount) return;
    Frames.RenderFrame(index);
    const TBitmap32& beat = Frames.DemoBitmap;
    QPainter* p = frame.Painter();
    if (!p || beat.Empty()) return;
    // Drawn over black, as the play window shows it; the bitmap is read in place.
    const QImage image(reinterpret_cast<const uchar*>(beat.Bits()), beat.Width(), beat.Height(),
                       qsizetype(beat.Width()) * 4, QImage::Format_ARGB32);
    p->drawImage(0, 0, image);
}

std::unique_ptr<TPlayerDocument> ReadSuiteMovie(TStream& stream) {
    const int64_t start = stream.Position();
    const int version = TMovieFile::ReadSignature(stream);
    if (version != 3 && version != 6) {
        stream.SetPosition(start);
        return nullptr;
    }
    auto suite = std::make_unique<TSuiteMovie>();
    TMovieFile movie;
    movie.ControlLayer = &suite->Drawing;
    movie.GridLayers = &suite->Grid;
    movie.CanvasBitmap = &suite->CanvasBitmap;
    // The player plays no music: an attached file is not extracted.
    if (version == 3)
        movie.ReadBodyV1(stream, true);
    else
        movie.ReadBodyV6(stream, false);

    // The reader refused canvases the designer cannot make; every other one plays.
    const int64_t w = movie.Width, h = movie.Height;
    if (!MovieCanvas::Allowed(w, h)) throw EFormatError(MovieCanvas::Refusal(w, h));
    suite->Width = int32_t(w);
    suite->Height = int32_t(h);
    suite->CanvasBitmap.SetSize(int(w), int(h));
    suite->CanvasBitmap.Clear(clBlack32);
    // The bitmap of masked layers takes the canvas's size when a masked layer is first drawn: a
    // movie without one never needs it.
    if (suite->Frames.Prepare(&suite->Drawing, &suite->Grid, QSize(int(w), int(h))))
        suite->BeatCount = suite->Frames.Start();

    auto doc = std::make_unique<TPlayerDocument>();
    doc->MovieMode = true;
    if (const TFrameDataLayer* grid = suite->Grid.CurrentLayer()) {
        doc->Rows = grid->Rows();
        doc->Cols = grid->Cols();
        doc->CellWidth = grid->CellWidth;
        doc->CellHeight = grid->CellHeight;
    }
    doc->Width = doc->Right = suite->Width;
    doc->Height = doc->Bottom = suite->Height;
    doc->Suite = std::move(suite);
    return doc;
}

std::unique_ptr<TPlayerDocument> LoadSelfPlayingMovie(const QString& exeName) {
    const std::unique_ptr<QFile> opened = OpenReadDevice(exeName);
    QFile& exe = *opened;
    const int64_t size = exe.size();
    // The executable is mapped, not read: only its headers and the movie are touched.
    const uchar* bytes = size > 0 ? exe.map(0, size) : nullptr;
    if (!bytes) return nullptr;
    const int64_t at = SelfPlaying::FindMovieOffset(bytes, size);
    if (at < 0) return nullptr;
    TMemoryStream movie(std::vector<uint8_t>(bytes + at + 4, bytes + size));
    if (TMovieFile::ReadSignature(movie) != 6) return nullptr;
    movie.SetPosition(0);
    return ReadSuiteMovie(movie);
}

} // namespace view
