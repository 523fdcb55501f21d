/*
 * Renders each beat of a layer as a text line of one hexadecimal digit per output channel, either
 * on demand for a list view or streamed into a file. BeatDigits is the step that every path goes
 * through. The model stores a layer getter, the channels and a cached row count. SetListing, Clear
 * and Refresh change that count only between a model reset's begin and end. data builds a row's
 * line only when the view asks for it.
 */
#include "forge/CodeListUnit.h"

#include "forge/ChipOutputUnit.h"

namespace forge {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

TLevelKind ListingLevel(const TLayer& layer) {
    // Scan type 1 selects gradient levels; any other value lists normal levels.
    return layer.ScanType == 1 ? TLevelKind::Gradient : TLevelKind::Normal;
}

/// The digits of a beat into `out` (one byte per channel).
void BeatDigits(const TFrameData& beat, const std::vector<TLineData>& channels, TLevelKind kind,
                QByteArray& out) {
    out.resize(qsizetype(channels.size()));
    static const TLevelMaps noMaps;
    // Only the low four bits of each level are kept, so the digit index stays in 0 to 15; a level
    // of 17 would print as 1.
    for (size_t i = 0; i < channels.size(); ++i)
        out[qsizetype(i)] = HexDigits[ChannelLevel(beat, channels[i], kind, noMaps) & 15];
}

} // namespace

QString BuildBeatText(const TFrameData& beat, const std::vector<TLineData>& channels, bool gradient) {
    QByteArray digits;
    BeatDigits(beat, channels, gradient ? TLevelKind::Gradient : TLevelKind::Normal, digits);
    return QString::fromLatin1(digits);
}

void TCodeListModel::SetListing(TLayerSource layer, std::vector<TLineData> channels) {
    beginResetModel();
    Layer = std::move(layer);
    Channels = std::move(channels);
    const TLayer* l = Layer ? Layer() : nullptr;
    Beats = l ? l->FrameCount() : 0;
    endResetModel();
}

void TCodeListModel::Clear() {
    beginResetModel();
    Layer = nullptr;
    Channels.clear();
    Channels.shrink_to_fit();
    Beats = 0;
    endResetModel();
}

void TCodeListModel::Refresh() {
    const TLayer* l = Layer ? Layer() : nullptr;
    const int beats = l ? l->FrameCount() : 0;
    // When the count is unchanged, every row is repainted through dataChanged instead of resetting
    // the model.
    if (beats == Beats) {
        // Same rows, but their cells may have changed.
        if (Beats > 0) emit dataChanged(index(0), index(Beats - 1), {Qt::DisplayRole});
        return;
    }
    beginResetModel();
    Beats = beats;
    endResetModel();
}

QString TCodeListModel::Line(int beat) const {
    const TLayer* l = Layer ? Layer() : nullptr;
    // Checked against the layer's present count, since Beats can lag behind it until Refresh runs.
    if (!l || beat < 0 || beat >= l->FrameCount()) return {};
    QByteArray digits;
    BeatDigits(l->GetFrame(beat), Channels, ListingLevel(*l), digits);
    return QString::fromLatin1(digits);
}

int TCodeListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Beats;
}

QVariant TCodeListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Beats) return {};
    return Line(index.row());
}

void WriteCodeListing(TStream& stream, const TLayer& layer, const std::vector<TLineData>& channels) {
    const TLevelKind kind = ListingLevel(layer);
    QByteArray digits;
    for (int b = 0; b < layer.FrameCount(); ++b) {
        BeatDigits(layer.GetFrame(b), channels, kind, digits);
        digits.append("\r\n", 2);
        stream.WriteBuffer(digits.constData(), digits.size());
    }
}

void SaveCodeListing(const QString& fileName, const TLayer& layer, const std::vector<TLineData>& channels) {
    TSafeFileStream file(fileName);
    WriteCodeListing(file, layer, channels);
    file.Commit();
}

} // namespace forge
