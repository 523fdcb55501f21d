#include "studio/grid/FrameFontBeats.h"

#include <QPainter>

#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDataUnit.h"

namespace FrameFontBeats {

namespace {

TColor WinColorOf(QRgb pixel) {
    return TColor(qRed(pixel)) | (TColor(qGreen(pixel)) << 8) | (TColor(qBlue(pixel)) << 16);
}

/// The beat one line further: every cell moves one column left (`up` false) or one row up, the
/// freed last column or row black.
std::unique_ptr<TFrameData> Shifted(const TFrameData& beat, bool up) {
    auto next = TFrameData::Create(beat.Rows(), beat.Cols());
    const int dr = up ? 1 : 0, dc = up ? 0 : 1;
    for (int r = 0; r + dr < beat.Rows(); ++r)
        for (int c = 0; c + dc < beat.Cols(); ++c)
            next->SetRaw(r, c, beat.GetRaw(r + dr, c + dc));
    return next;
}

/// Runs the picture through the section one line per beat: line d of the picture enters as the
/// last column (or row) at offset `off`, then `tail` more shifts let it leave.
void Marquee(TFrameDataLayer& layer, TSection& section, const TFrameData& picture, bool up, int off) {
    const int lines = up ? picture.Rows() : picture.Cols();
    const int across = up ? picture.Cols() : picture.Rows();
    const int tail = up ? layer.Rows() : layer.Cols();
    const TFrameData* last = nullptr;
    for (int d = 0; d < lines; ++d) {
        auto beat = last ? Shifted(*last, up) : TFrameData::Create(layer.Rows(), layer.Cols());
        for (int i = 0; i < across; ++i) {
            if (up)
                beat->SetRaw(layer.Rows() - 1, off + i, picture.GetRaw(d, i));
            else
                beat->SetRaw(off + i, layer.Cols() - 1, picture.GetRaw(i, d));
        }
        last = beat.get();
        section.Add(std::move(beat));
    }
    for (int k = 0; k < tail && last; ++k) {
        auto beat = Shifted(*last, up);
        last = beat.get();
        section.Add(std::move(beat));
    }
    layer.RebuildFrameList();
}

/// Size of the slide's surface: the section's first beat, or the layer.
QSize SlideSurface(const TFrameDataLayer& layer) {
    const TSection* section = layer.CurrentSection();
    if (section && section->Count() > 0)
        return QSize(section->GetFrame(0)->Cols(), section->GetFrame(0)->Rows());
    return QSize(layer.Cols(), layer.Rows());
}

} // namespace

std::unique_ptr<TFrameData> PictureToFrame(const QImage& picture) {
    auto beat = TFrameData::Create(std::max(picture.height(), 0), std::max(picture.width(), 0));
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            beat->SetColor(y, x, WinColorOf(line[x]));
    }
    return beat;
}

int64_t HorizontalBeatCount(const TFrameDataLayer& layer, const TFrameData& picture) {
    return int64_t(picture.Cols()) + layer.Cols();
}

int64_t VerticalBeatCount(const TFrameDataLayer& layer, const TFrameData& picture) {
    return int64_t(picture.Rows()) + layer.Rows();
}

int64_t SlideBeatCount(const TFrameDataLayer& layer, const QImage& picture) {
    return int64_t(SlideSurface(layer).width()) + picture.width();
}

bool MarqueeHorizontal(TFrameDataLayer& layer, const TFrameData& picture) {
    TSection* section = layer.CurrentSection();
    if (!section || picture.Rows() > layer.Rows() || layer.Cols() < 1) return false;
    Marquee(layer, *section, picture, false, (layer.Rows() - picture.Rows()) / 2);
    return true;
}

bool MarqueeVertical(TFrameDataLayer& layer, const TFrameData& picture) {
    TSection* section = layer.CurrentSection();
    if (!section || picture.Cols() > layer.Cols() || layer.Rows() < 1) return false;
    Marquee(layer, *section, picture, true, (layer.Cols() - picture.Cols()) / 2);
    return true;
}

bool ScrollImageIntoBeats(TFrameDataLayer& layer, const QImage& picture) {
    TSection* section = layer.CurrentSection();
    if (!section) return false;
    const QSize size = SlideSurface(layer);
    const int W = size.width();
    QImage surface(size, QImage::Format_RGB32);
    auto append = [&](int at) {
        surface.fill(Qt::black);
        {
            QPainter painter(&surface);
            painter.drawImage(QPoint(at, at), picture);
        }
        section->Add(PictureToFrame(surface));
    };
    // In from the lower right: the width serves for both coordinates, a 45-degree path.
    for (int k = 0; k < W; ++k)
        append(W - k);
    for (int k = 0; k < picture.width(); ++k)
        append(-k);
    layer.RebuildFrameList();
    return true;
}

} // namespace FrameFontBeats
