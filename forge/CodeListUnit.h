#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QString>

#include "forge/FrameDataUnit.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataUnit.h"

/// VexoForge's code listing: the beat strings of the output channels as text, one line per beat
/// with one hexadecimal digit per channel in channel order (the gradient level 0 to F for a
/// gradient program, the normal level 0 or 1 otherwise), not padded to any group size.
namespace forge {

/// The listing line of one beat.
QString BuildBeatText(const TFrameData& beat, const std::vector<TLineData>& channels, bool gradient);

/// The listing as a list model for the code window: one row per beat, its line made from the
/// beat when the view asks for it, so memory stays at the rows on screen whatever the size of
/// the program (a listing of a thousand channels by thousands of beats is billions of digits).
/// The layer is fetched at every request, so a program replaced meanwhile is never read through
/// a stale pointer; rows beyond the layer's beats read as empty lines.
class TCodeListModel : public QAbstractListModel {
public:
    using TLayerSource = std::function<const TLayer*()>;

    explicit TCodeListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    /// Lists the layer's beats for these channels (the gradient or normal level by the layer's
    /// scan type at the time of the request).
    void SetListing(TLayerSource layer, std::vector<TLineData> channels);
    /// No rows.
    void Clear();
    /// The rows follow the layer's present beat count.
    void Refresh();

    /// The line of a beat; empty outside the layer.
    QString Line(int beat) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TLayerSource Layer;
    std::vector<TLineData> Channels;
    int Beats = 0;
};

/// Writes every beat's line, each ended by CR LF, to the stream; the lines are made one at a
/// time, so memory stays at one line whatever the program's size.
void WriteCodeListing(TStream& stream, const TLayer& layer, const std::vector<TLineData>& channels);

/// Writes the whole listing to a text file through a temporary file renamed over it.
void SaveCodeListing(const QString& fileName, const TLayer& layer, const std::vector<TLineData>& channels);

} // namespace forge
