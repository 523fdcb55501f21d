// libFuzzer target for the picture files the programs import: the designer's picture import,
// the picture of the text-to-beats window and the sampler's loaded pictures. The first byte
// chooses the file name's extension (the decoders go by content, the designer's alpha rule by
// name); the rest is the file.
// - The designer refuses with one of our own errors or gives a picture within the picture limits,
//   shrunk to fit 800 x 640.
// - The text-to-beats window gets a picture that fits 800 x 640, or none with a reason.
// - The sampler either loads the picture or raises one of our own errors with no frame; a loaded
//   picture is converted to a 4 x 5 grid and saved as a grid program, which reads back as one
//   beat of that grid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QTemporaryDir>

#include "platform/BitmapFile.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "sampler/SampleRecorder.h"
#include "studio/grid/FontPicture.h"
#include "studio/grid/GridDocument.h"
#include "studio/vector/DesignImport.h"
#include "support/FuzzCheck.h"
#include "support/FuzzGuiApplication.h"

namespace {

/// Largest picture decoded here.
constexpr int64_t MaxFuzzPixels = int64_t(1) << 22;

class TNoScreen : public sampler::TScreenGrabber {
public:
    QImage GrabScreen(const QRect&) override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    EnsureFuzzGuiApplication();
    static QTemporaryDir dir;
    static const char* const extensions[] = {"png", "bmp", "jpg", "gif"};
    const QString name = dir.filePath(QStringLiteral("picture.%1").arg(QLatin1String(extensions[data[0] % 4])));
    {
        TFileStream out(name, fmCreate);
        out.WriteBuffer(data + 1, int64_t(size - 1));
    }

    // Pictures of millions of pixels are within every reader's limits, but decoding one takes
    // seconds under the sanitizers: they are left out. Claims above the limits are still read,
    // since the readers must refuse them before decoding.
    const TClaimedSize claimed = ClaimedPictureSize(name);
    const int64_t claimedPixels = claimed.Known() ? claimed.Pixels() : 0;
    if (claimedPixels > MaxFuzzPixels && claimedPixels <= int64_t(64) << 20) return 0;

    TPictureBitmap fitted;
    try {
        LoadFittedPicture(name, fitted);
        FUZZ_CHECK(fitted.Width() >= 1 && fitted.Height() >= 1 && fitted.Width() <= 800 && fitted.Height() <= 640);
    } catch (const EVexoError&) {
    }

    QString error;
    const QImage forText = TFontPicture::LoadPicture(name, &error);
    FUZZ_CHECK(forText.isNull() ? !error.isEmpty() : (forText.width() <= 800 && forText.height() <= 640));

    // The sampler takes whatever its decoder can hold.
    if (claimedPixels > MaxFuzzPixels) return 0;
    TNoScreen screen;
    sampler::TSampleRecorder recorder(screen);
    try {
        recorder.LoadPictures({name});
    } catch (const EVexoError&) {
        FUZZ_CHECK(recorder.Frames.empty() && recorder.Counter == 0);
        return 0;
    }
    FUZZ_CHECK(recorder.Frames.size() == 1 && recorder.Counter == 1 && !recorder.Frames[0].isNull());
    const QString program = dir.filePath(QStringLiteral("sampled.tol"));
    recorder.ConvertAndSave(program, 4, 5);
    TGridDocument doc;
    doc.NewLayer(0, 0);
    doc.LoadGridFile(program);
    const TFrameDataLayer& layer = *doc.CurrentLayer();
    FUZZ_CHECK(layer.Rows() == 4 && layer.Cols() == 5 && layer.CurrentSection()->Count() == 1);
    return 0;
}
