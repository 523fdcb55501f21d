#include "studio/vector/DocumentFingerprint.h"

#include <QHashFunctions>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"

namespace {

// A write-only stream that hashes what is written to it, so a fingerprint never holds a copy of
// the document in memory. The savers only ever ask for the position. The hash is Qt's fast
// seeded one, chained over the writes: a program of hundreds of megabytes is fingerprinted at
// memory speed on every open and save, and a fingerprint is only ever compared within one
// process.
class THashStream : public TStream {
public:
    int64_t Read(void*, int64_t) override { throw ERefused("A fingerprint stream cannot be read"); }
    int64_t Write(const void* buffer, int64_t count) override {
        if (count <= 0) return 0;
        Hash = qHashBits(buffer, size_t(count), Hash ^ size_t(count));
        Written += count;
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        if (offset != 0 && !(origin == TSeekOrigin::soBeginning && offset == Written))
            throw ERefused("A fingerprint stream cannot seek");
        return Written;
    }
    QByteArray Result() const {
        const quint64 value = quint64(Hash) ^ (quint64(Written) << 1);
        return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    }

private:
    size_t Hash = 0x9E3779B97F4A7C15u;
    int64_t Written = 0;
};

} // namespace

namespace DocumentFingerprint {

QByteArray Drawing(TControlLayer& control, QSize canvas, const QString& musicPath) {
    THashStream s;
    s.WriteInt32LE(canvas.width());
    s.WriteInt32LE(canvas.height());
    const QByteArray music = musicPath.toUtf8();
    s.WriteInt32LE(int32_t(music.size()));
    s.WriteBuffer(music.constData(), music.size());
    s.WriteByte(control.ControlFlag);
    s.WriteInt32LE(control.GetCount());
    for (int i = 0; i < control.GetCount(); ++i)
        control.GetLayer(i)->SaveToStream(s);
    return s.Result();
}

QByteArray Grid(const TFrameDataLayers& layers) {
    THashStream s;
    try {
        layers.SaveToStream(s);
    } catch (const EVexoError&) {
        // A program that cannot be saved as it stands (a beat of another size than its layer) is
        // fingerprinted by what was written before the refusal and its layer count.
        s.WriteByte(0xFF);
        s.WriteInt32LE(layers.Count());
    }
    return s.Result();
}

QByteArray GridFile(const TFrameDataLayer& layer) {
    THashStream s;
    for (int32_t v : {layer.Rows(), layer.Cols(), layer.CellHeight, layer.CellWidth, layer.ColorCount})
        s.WriteInt32LE(v);
    s.WriteByte(layer.ScanType);
    // The file runs the beats of all sections together; a beat of another size than its layer
    // is told apart by its own size.
    for (const TSection* section : layer)
        for (const TFrameData* beat : *section) {
            s.WriteInt32LE(beat->Rows());
            s.WriteInt32LE(beat->Cols());
            beat->WriteToStream(s);
        }
    return s.Result();
}

std::vector<QByteArray> GridFiles(const TFrameDataLayers& layers) {
    std::vector<QByteArray> files;
    files.reserve(size_t(layers.Count()));
    for (const TFrameDataLayer* layer : layers)
        files.push_back(GridFile(*layer));
    return files;
}

QByteArray GridBeyondFiles(const TFrameDataLayers& layers) {
    THashStream s;
    s.WriteInt32LE(layers.Count());
    for (const TFrameDataLayer* layer : layers) {
        s.WriteByte(layer->Current ? 1 : 0);
        s.WriteInt32LE(layer->Reserved);
        s.WriteUInt32LE(layer->GridColor);
        s.WriteInt32LE(layer->Count());
        // Where each section ends; the last one ends with the beats, which the file holds.
        int left = layer->Count();
        for (const TSection* section : *layer) {
            s.WriteByte(section->Current ? 1 : 0);
            s.WriteInt32LE(section->LevelCount);
            if (--left > 0) s.WriteInt32LE(section->Count());
        }
        s.WriteInt32LE(layer->Wiring.Count());
        for (const TLineData* line : layer->Wiring)
            line->SaveToStream(s);
    }
    return s.Result();
}

} // namespace DocumentFingerprint
