// libFuzzer target: the first byte chooses what the rest is. 0: a plain version-6 body, 1: a plain
// legacy body, 3: a plain version-6 body whose attached file is extracted (bodies are deflated
// here, so that the readers rather than zlib see the bytes), 2: a whole self-playing file for the
// layout search, 4: a whole self-playing file imported from disk. Every input either loads or
// raises one of our own errors, and a refused or damaged movie leaves the bound document as it
// was; a loaded movie's canvas is one the designer can make. A loaded movie is drawn, saved, read again and saved again: both saves are the same bytes.
// An extracted attached file lies in the process's work folder under a bare name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include "platform/Bitmap32.h"
#include "platform/Errors.h"
#include "platform/WorkFolder.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/MovieCanvas.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"
#include "support/FuzzCheck.h"
#include "support/FuzzGuiApplication.h"

namespace {

/// A document the movie is read into: drawing layers, grid layers and the canvas.
struct TDocument {
    TLayerCollection Collection;
    TControlLayer Control{&Collection};
    TFrameDataLayers Grid;
    TBitmap32 Canvas{32, 32};
    TMovieFile Movie;
    TDocument() {
        Movie.ControlLayer = &Control;
        Movie.GridLayers = &Grid;
        Movie.LayerCollection = &Collection;
        Movie.CanvasBitmap = &Canvas;
    }
    bool Empty() const { return Control.GetCount() == 0 && Grid.Count() == 0; }
    /// The version-6 body of what the document holds.
    std::vector<uint8_t> Saved() {
        TMemoryStream out;
        Movie.WriteBody(out);
        return out.Data();
    }
};

std::vector<uint8_t> Deflated(int version, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> file = {0x51, 0x00, 0x56, 0x00, 0x58, uint8_t(version)};
    uLongf packed = compressBound(uLong(body.size()));
    std::vector<uint8_t> z(packed);
    compress2(z.data(), &packed, body.data(), uLong(body.size()), 1);
    file.insert(file.end(), z.begin(), z.begin() + ptrdiff_t(packed));
    return file;
}

/// The loaded document drawn, saved, read again into a new document and saved again.
void UseLoaded(TDocument& doc) {
    // Every reader keeps the designer's canvas bound; the frame is drawn when it is small.
    FUZZ_CHECK(MovieCanvas::Allowed(doc.Movie.Width, doc.Movie.Height));
    if (int64_t(doc.Movie.Width) * doc.Movie.Height <= (int64_t(1) << 20)) {
        TBitmap32 frame(doc.Movie.Width, doc.Movie.Height);
        doc.Control.Paint(frame);
    }
    // A version-6 body without drawing layers reads as a canvas of 800 x 600, whatever it stores.
    if (doc.Control.GetCount() == 0) {
        doc.Movie.Width = 800;
        doc.Movie.Height = 600;
    }
    const std::vector<uint8_t> saved = doc.Saved();
    TDocument again;
    TMemoryStream in(saved);
    again.Movie.ReadBodyV6(in, false);
    // Read without its attached file, the movie keeps the first one's music and flag.
    again.Movie.AttachedFile = doc.Movie.AttachedFile;
    again.Movie.HasAttachedFile = doc.Movie.HasAttachedFile;
    FUZZ_CHECK(again.Saved() == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    EnsureFuzzGuiApplication();
    const std::vector<uint8_t> rest(data + 1, data + size);
    const int kind = data[0] % 5;
    if (kind == 2) {
        SelfPlaying::ElfImageSize(rest);
        SelfPlaying::FindMovieOffset(rest);
        return 0;
    }
    TDocument doc;
    bool loaded = false;
    try {
        if (kind == 4) {
            static QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("movie.exe"));
            {
                TFileStream out(path, fmCreate);
                out.WriteBuffer(rest.data(), int64_t(rest.size()));
            }
            loaded = SelfPlaying::Import(path, doc.Movie);
        } else {
            TMemoryStream stream(Deflated(kind == 1 ? 3 : 6, rest));
            loaded = doc.Movie.LoadFromStream(stream, kind == 3);
        }
    } catch (const EVexoError&) {
        FUZZ_CHECK(doc.Empty());
        return 0;
    }
    if (!loaded) {
        FUZZ_CHECK(doc.Empty());
        return 0;
    }
    if (!doc.Movie.AttachedFile.isEmpty()) {
        const QFileInfo extracted(doc.Movie.AttachedFile);
        FUZZ_CHECK(extracted.absolutePath() + QStringLiteral("/") == WorkFolder::ProcessFolder());
        // The next input may extract a file of the same name.
        QFile::remove(doc.Movie.AttachedFile);
    }
    UseLoaded(doc);
    return 0;
}
