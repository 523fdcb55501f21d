#pragma once

#include <cstdint>
#include <memory>

#include <QImage>

class TFrameData;
class TFrameDataLayer;

/// The beats of the text-to-beats window: a picture (a rendered text, retouched or loaded) runs
/// through the current grid layer as a horizontal marquee, a vertical marquee or a diagonal
/// slide. Every beat goes to the end of the layer's current section; the beats already there
/// stay as they are.
namespace FrameFontBeats {

/// A beat of the picture's size, each cell the colour of its pixel.
std::unique_ptr<TFrameData> PictureToFrame(const QImage& picture);

/// Beats each run appends: picture width + layer columns, picture height + layer rows, and
/// surface width + picture width (the surface being the section's first beat, or the layer).
int64_t HorizontalBeatCount(const TFrameDataLayer& layer, const TFrameData& picture);
int64_t VerticalBeatCount(const TFrameDataLayer& layer, const TFrameData& picture);
int64_t SlideBeatCount(const TFrameDataLayer& layer, const QImage& picture);

/// The picture enters at the right edge one column per beat, vertically centred, and leaves at
/// the left edge. False (nothing appended) when the picture has more rows than the layer or the
/// layer has no current section.
bool MarqueeHorizontal(TFrameDataLayer& layer, const TFrameData& picture);
/// The same upwards: entering at the bottom, horizontally centred. False when the picture has
/// more columns than the layer or there is no current section.
bool MarqueeVertical(TFrameDataLayer& layer, const TFrameData& picture);
/// The picture slides in from the lower right along the diagonal and out at the upper left:
/// drawn on a black surface at (W - k, W - k) for k = 0 .. W - 1, then at (-k, -k) for k = 0 ..
/// picture width - 1. False when there is no current section.
bool ScrollImageIntoBeats(TFrameDataLayer& layer, const QImage& picture);

} // namespace FrameFontBeats
