#include "studio/vector/DocumentFingerprint.h"

#include <QCryptographicHash>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/GraphicLayers.h"

namespace {

// A write-only stream that hashes what is written to it, so a fingerprint never holds a copy of
// the document in memory. The savers only ever ask for the position.
class THashStream : public TStream {
public:
    int64_t Read(void*, int64_t) override { throw ERefused("A fingerprint stream cannot be read"); }
    int64_t Write(const void* buffer, int64_t count) override {
        if (count <= 0) return 0;
        Hash.addData(QByteArrayView(static_cast<const char*>(buffer), qsizetype(count)));
        Written += count;
        return count;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        if (offset != 0 && !(origin == TSeekOrigin::soBeginning && offset == Written))
            throw ERefused("A fingerprint stream cannot seek");
        return Written;
    }
    QByteArray Result() const { return Hash.result(); }

private:
    QCryptographicHash Hash{QCryptographicHash::Sha1};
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

} // namespace DocumentFingerprint
