#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QImage>

#include "sampler/FrameDataUnit.h"

namespace sampler {

/// Progress of a long operation in percent.
using TProgressEvent = std::function<void(int percent)>;

/// One picture as a beat of rows × cols cells: the picture is stretched over a white grid of
/// cols × rows pixels (each cell takes the pixel nearest to its centre, see-through pixels show
/// the white) and each pixel keeps the high four bits of its channels. A null picture gives a
/// white beat. Raises `ERefused` "行数:%d或列数:%d小于1" for rows or cols below 1.
std::unique_ptr<TFrameData> FrameFromPicture(const QImage& picture, int rows, int cols);

/// The first `count` pictures as a layer list of one layer named "底管": rows × cols beats,
/// cell size 10 × 10, 3 base colours, gradient scan. Progress is reported before each picture.
std::unique_ptr<TLayers> ConvertPictures(const std::vector<QImage>& pictures, int count, int rows, int cols,
                                         const TProgressEvent& progress = {});

} // namespace sampler
