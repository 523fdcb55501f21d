// libFuzzer target of VexoView's path for the movies VexoStudio saves (versions 3 and 6): the first
// byte chooses what the rest is. 0: a plain version-6 body, 1: a plain version-3 body (both
// deflated here, so that the reader rather than zlib sees the bytes), 2: a whole .ctl file as it
// lies on disk. Every input opens or raises one of our own errors. An opened movie has a canvas
// the designer can make, plays as many beats as its longest grid layer holds (none when it has no
// drawing or its current grid layer no beats), and its first and last beats draw through the
// player's renderer; a beat drawn again from the same chaser positions of its light strips (which
// step on every frame) gives the same picture, unless a light swings (which moves on every frame).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QImage>

#include <zlib.h>

#include "platform/Errors.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/CustomState.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/LEDGraphic.h"
#include "studio/vector/MovieCanvas.h"
#include "support/FuzzCheck.h"
#include "support/FuzzGuiApplication.h"
#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"
#include "view/SuiteMovie.h"

namespace {

std::vector<uint8_t> Deflated(int version, const uint8_t* body, size_t size) {
    std::vector<uint8_t> file = {0x51, 0x00, 0x56, 0x00, 0x58, uint8_t(version)};
    uLongf packed = compressBound(uLong(size));
    std::vector<uint8_t> z(packed);
    compress2(z.data(), &packed, body, uLong(size), 1);
    file.insert(file.end(), z.begin(), z.begin() + ptrdiff_t(packed));
    return file;
}

// Where a light strip's chaser stands; drawing a frame moves it on.
struct TChaser {
    TDengDaiState* State;
    int32_t Phase, Tick, TurnTick;
    uint8_t Forward;
    void Restore() const {
        State->Phase = Phase;
        State->Tick = Tick;
        State->TurnTick = TurnTick;
        State->Forward = Forward;
    }
};

// What drawing a frame moves on: lights that swing, and the chasers of light strips.
struct TMoving {
    bool Light = false;
    std::vector<TChaser> Chasers;
};

TMoving MovingShapes(TControlLayer& drawing) {
    TMoving moving;
    for (int l = 0; l < drawing.GetCount(); ++l)
        for (int s = 0; s < drawing.GetLayer(l)->GetCount(); ++s)
            ForEachShape(drawing.GetLayer(l)->GetItem(s), [&](TGraphicBase* shape) {
                moving.Light = moving.Light || dynamic_cast<TLightGraphic*>(shape);
                if (auto* st = dynamic_cast<TDengDaiState*>(shape->State.get()))
                    moving.Chasers.push_back({st, st->Phase, st->Tick, st->TurnTick, st->Forward});
            });
    return moving;
}

// Canvases up to this many pixels are drawn; larger ones are only read (the bound is checked).
constexpr int64_t kMaxDrawnPixels = int64_t(1) << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    EnsureFuzzGuiApplication();
    const int kind = data[0] % 3;
    const std::vector<uint8_t> file =
        kind == 2 ? std::vector<uint8_t>(data + 1, data + size) : Deflated(kind == 0 ? 6 : 3, data + 1, size - 1);
    TMemoryStream stream(file);
    std::unique_ptr<view::TPlayerDocument> doc;
    try {
        doc = view::ReadSuiteMovie(stream);
    } catch (const EVexoError&) {
        return 0;
    }
    if (!doc) return 0; // another version: the player's own reader takes it
    FUZZ_CHECK(doc->Suite);
    view::TSuiteMovie& suite = *doc->Suite;
    FUZZ_CHECK(MovieCanvas::Allowed(suite.Width, suite.Height));
    FUZZ_CHECK(doc->Width == suite.Width && doc->Height == suite.Height);

    int longest = 0;
    for (int i = 0; i < suite.Grid.Count(); ++i)
        longest = std::max(longest, suite.Grid.GetLayer(i)->FrameCount());
    const TFrameDataLayer* current = suite.Grid.CurrentLayer();
    const bool plays = suite.Drawing.GetCount() > 0 && current && current->FrameCount() > 0;
    FUZZ_CHECK(doc->FrameCount() == (plays ? longest : 0));
    // The beat lists hold each layer's own beats once, however long the longest layer is.
    for (int i = 0; i < suite.Grid.Count(); ++i)
        FUZZ_CHECK(suite.Grid.GetLayer(i)->FrameList.Count() <= suite.Grid.GetLayer(i)->FrameCount());

    if (int64_t(suite.Width) * suite.Height > kMaxDrawnPixels) return 0;
    view::TFrameRenderer renderer;
    renderer.PrepareMovieShapes(*doc);
    auto draw = [&](int beat) {
        renderer.RenderMovieFrame(*doc, beat);
        renderer.Frame.EndPaint();
        return renderer.Frame.Bitmap().copy();
    };
    const int beats = doc->FrameCount();
    const TMoving moving = MovingShapes(suite.Drawing);
    const QImage first = draw(0);
    if (beats > 1) draw(1);
    if (beats > 2) draw(beats - 1);
    draw(beats); // past the end: black
    for (const TChaser& chaser : moving.Chasers)
        chaser.Restore();
    if (!moving.Light) FUZZ_CHECK(draw(0) == first);
    return 0;
}
