#include "forge/CodeListUnit.h"

#include "forge/ChipOutputUnit.h"

namespace forge {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

TLevelKind ListingLevel(const TLayer& layer) {
    return layer.ScanType == 1 ? TLevelKind::Gradient : TLevelKind::Normal;
}

/// The digits of a beat into `out` (one byte per channel).
void BeatDigits(const TFrameData& beat, const std::vector<TLineData>& channels, TLevelKind kind,
                QByteArray& out) {
    out.resize(qsizetype(channels.size()));
    static const TLevelMaps noMaps;
    for (size_t i = 0; i < channels.size(); ++i)
        out[qsizetype(i)] = HexDigits[ChannelLevel(beat, channels[i], kind, noMaps) & 15];
}

} // namespace

QString BuildBeatText(const TFrameData& beat, const std::vector<TLineData>& channels, bool gradient) {
    QByteArray digits;
    BeatDigits(beat, channels, gradient ? TLevelKind::Gradient : TLevelKind::Normal, digits);
    return QString::fromLatin1(digits);
}

QString CodeCutLine(int shown, int beats) {
    return QStringLiteral("……共%1拍，这里只显示前%2拍，完整代码请用“编码另存为”保存").arg(beats).arg(shown);
}

TCodeListing BuildCodeListing(const TLayer& layer, const std::vector<TLineData>& channels, int64_t maxChars) {
    TCodeListing r;
    r.Beats = layer.FrameCount();
    const TLevelKind kind = ListingLevel(layer);
    const int64_t perLine = int64_t(channels.size());
    QByteArray digits;
    int64_t used = 0;
    for (int b = 0; b < r.Beats; ++b) {
        if (b > 0 && used + perLine > maxChars) break;
        BeatDigits(layer.GetFrame(b), channels, kind, digits);
        r.Lines << QString::fromLatin1(digits);
        used += perLine;
        ++r.Shown;
    }
    if (r.Shown < r.Beats) r.Lines << CodeCutLine(r.Shown, r.Beats);
    return r;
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
