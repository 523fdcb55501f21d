#include "studio/vector/MovieFile.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include "platform/Errors.h"
#include "platform/Gbk.h"
#include "platform/WorkFolder.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBaseFactory.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/MovieCanvas.h"
#include "studio/vector/VRCompress.h"

namespace {

constexpr uint8_t kSignature[5] = {0x51, 0x00, 0x56, 0x00, 0x58};
constexpr int kSignatureSize = 6;
// The smallest version-6 shape record: header and common part.
constexpr int64_t kMinShapeRecord = TShapeHeader::Size + 90;
// The smallest drawing layer: masked byte and shape count.
constexpr int64_t kMinLayerRecord = 5;
// zlib cannot expand data by more than about 1032 times.
constexpr int64_t kMaxInflateRatio = 1032;
// Longest attached file name taken from a file.
constexpr int32_t kMaxNameLength = 4096;

QString Corrupt(const QString& why) {
    return QStringLiteral("文件格式错误：") + why;
}

void WriteSignature(TStream& stream, uint8_t version) {
    stream.WriteBuffer(kSignature, 5);
    stream.WriteByte(version);
}

QString LayerName(int n) {
    return QStringLiteral("第%1层").arg(n);
}

// A new drawing layer as the reader makes them: numbered and named by its place in the file, the
// last one read being the current one. Only the layer read before it was current, so only that one
// stops being current: a file of many layers is read in time linear in their number.
std::unique_ptr<TLayer> NewReadLayer(std::vector<std::unique_ptr<TLayer>>& layers) {
    if (!layers.empty()) layers.back()->Current = false;
    auto layer = std::make_unique<TLayer>();
    layer->Number = int32_t(layers.size()) + 1;
    layer->Name = LayerName(layer->Number);
    layer->Current = true;
    return layer;
}

// The stored name reduced to a bare file name: no folder part, not empty, not "." or "..", no
// control characters. Empty when nothing usable is left.
QString BareFileName(const QString& stored) {
    QString name = stored;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    if (name == QLatin1String(".") || name == QLatin1String("..")) return {};
    for (QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) return {};
    return name;
}

} // namespace

struct TMovieFile::TReadResult {
    int32_t Width = 800;
    int32_t Height = 600;
    int32_t Bounds[4] = {0, 0, 0, 0};
    uint8_t ControlFlag = 1;
    bool HasControlFlag = false;
    std::vector<std::unique_ptr<TLayer>> Layers;
    TFrameDataLayers Grid;
};

int TMovieFile::ReadSignature(TStream& stream) {
    uint8_t b[kSignatureSize];
    if (stream.Read(b, kSignatureSize) != kSignatureSize) return -1;
    if (std::memcmp(b, kSignature, 5) != 0) return -1;
    switch (b[5]) {
    case 1:
    case 3:
    case 6:
        return b[5];
    default:
        return -1;
    }
}

void TMovieFile::RequireBindings() const {
    if (!GridLayers || !ControlLayer) throw ERefused("The movie file has no document bound");
}

void TMovieFile::Refuse() {
    Width = 800;
    Height = 600;
    if (Ui) Ui->MessageBox(QStringLiteral("文件格式错误"), QStringLiteral("警告"), TMsgIcon::Warning);
}

bool TMovieFile::Dispatch(TStream& stream, bool withAttachedFile) {
    RequireBindings();
    switch (ReadSignature(stream)) {
    case 1:
        ReadBodyV1(stream, false);
        return true;
    case 3:
        ReadBodyV1(stream, true);
        return true;
    case 6:
        ReadBodyV6(stream, withAttachedFile);
        return true;
    default:
        Refuse();
        return false;
    }
}

bool TMovieFile::LoadFromFile(const QString& path, bool withAttachedFile) {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    return Dispatch(file, withAttachedFile);
}

bool TMovieFile::LoadFromStream(TMemoryStream& stream, bool withAttachedFile) {
    return Dispatch(stream, withAttachedFile);
}

namespace {
// Inflates the rest of the stream, telling `progress` (when given) how much of it was used.
std::unique_ptr<TMemoryStream> InflateRest(TStream& stream, TProgressDisplay* progress) {
    const int64_t packed = stream.Remaining();
    std::vector<uint8_t> in(size_t(std::max<int64_t>(packed, 0)));
    stream.ReadBuffer(in.data(), int64_t(in.size()));
    const int64_t limit = std::min(TMovieFile::MaxPlainBody, std::max<int64_t>(packed, 1) * kMaxInflateRatio);
    // The output grows with what the compressed bytes really produce, so no stored size makes
    // the reader allocate.
    std::vector<uint8_t> out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EFormatError(Corrupt(QStringLiteral("无法解压动画数据")));
    z.next_in = in.data();
    z.avail_in = uInt(in.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        const size_t done = out.size();
        if (int64_t(done) >= limit) {
            inflateEnd(&z);
            throw EFormatError(Corrupt(QStringLiteral("动画数据过大")));
        }
        const size_t chunk = size_t(std::min<int64_t>(limit - int64_t(done), 1 << 20));
        out.resize(done + chunk);
        z.next_out = out.data() + done;
        z.avail_out = uInt(chunk);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(done + (chunk - z.avail_out));
        if (progress && !in.empty()) progress->Report(int((in.size() - z.avail_in) * 100 / in.size()));
    }
    inflateEnd(&z);
    // A stream that ends early (Z_BUF_ERROR: no more input) keeps what it gave; the body's reader
    // then finds out whether it is whole. Damaged data is refused here.
    if (rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        throw EFormatError(Corrupt(QStringLiteral("动画数据已损坏")));
    return std::make_unique<TMemoryStream>(std::move(out));
}

} // namespace

std::unique_ptr<TMemoryStream> TMovieFile::Inflate(TStream& stream) {
    return InflateRest(stream, nullptr);
}

void TMovieFile::ReadBodyV1(TStream& stream, bool noLength) {
    RequireBindings();
    TBusyCursor busy(Ui);
    TProgressDisplay progress(Ui);
    if (!noLength) stream.ReadInt32LE(); // the plain length is not needed: the body tells its end
    auto body = InflateRest(stream, &progress);
    TReadResult read;
    ReadLegacy(*body, read);
    Replace(read);
}

void TMovieFile::ReadLegacy(TMemoryStream& body, TReadResult& out) {
    // However many text outlines the file holds, finding their areas takes one file's budget.
    TFontGraphic::TReadBudget outlines;
    const int32_t n = body.ReadInt32LE();
    const int32_t rows = body.ReadInt32LE();
    const int32_t cols = body.ReadInt32LE();
    if (n < 0 || rows < 0 || cols < 0 || int64_t(rows) * cols > MaxGridCells)
        throw EFormatError(Corrupt(QStringLiteral("网格大小不对")));
    out.Grid.Reset();
    TFrameDataLayer* layer = out.Grid.GetLayer(0);
    layer->SetRows(rows);
    layer->SetCols(cols);
    out.Width = body.ReadInt32LE();
    out.Height = body.ReadInt32LE();
    if (!MovieCanvas::Allowed(out.Width, out.Height))
        throw EFormatError(MovieCanvas::Refusal(out.Width, out.Height));
    for (int32_t& b : out.Bounds)
        b = body.ReadInt32LE();
    layer->CellWidth = body.ReadInt32LE();
    layer->CellHeight = body.ReadInt32LE();
    const uint8_t scan = body.ReadByte();
    if (scan == 1)
        layer->ScanType = 1;
    else if (scan == 0)
        layer->ScanType = 0;
    layer->GridColor = 0x808080;
    layer->ColorCount = body.ReadInt32LE();
    uint8_t reserved[12];
    body.ReadBuffer(reserved, 12);

    const int64_t beatBytes = int64_t(rows) * cols * 2;
    // A grid without cells holds beats of no bytes: their count is bounded on its own.
    if (beatBytes == 0 && n > TSection::MaxEmptyBeats) throw EFormatError(TSection::TooManyEmptyBeats());
    if (beatBytes > 0 && n > body.Remaining() / beatBytes)
        throw EFormatError(Corrupt(QStringLiteral("节拍数超过文件所含的数据")));
    TSection* section = layer->CurrentSection();
    for (int32_t i = 0; i < n; ++i) {
        auto frame = TFrameData::Create(rows, cols);
        frame->Read12Bit(body);
        section->Add(std::move(frame));
    }

    const int32_t layers = body.ReadInt32LE();
    if (layers < 0 || layers > body.Remaining() / 4)
        throw EFormatError(Corrupt(QStringLiteral("图层数不对")));
    for (int32_t l = 0; l < layers; ++l) {
        auto drawing = NewReadLayer(out.Layers);
        const int32_t shapes = body.ReadInt32LE();
        if (shapes < 0 || shapes > body.Remaining() / TShapeHeader::Size)
            throw EFormatError(Corrupt(QStringLiteral("图形数不对")));
        for (int32_t s = 0; s < shapes; ++s) {
            TShapeHeader header;
            header.Read(body);
            // A legacy code that makes no shape is a header alone; the next record follows.
            TGraphicBaseFactory::CreateGraphic(header, body, false, &drawing->Shapes, LayerCollection);
        }
        out.Layers.push_back(std::move(drawing));
    }
}

void TMovieFile::ReadBodyV6(TStream& stream, bool withAttachedFile) {
    RequireBindings();
    TBusyCursor busy(Ui);
    TProgressDisplay progress(Ui);
    auto body = InflateRest(stream, &progress);
    TReadResult read;
    ReadV6(*body, withAttachedFile, read);
    Replace(read);
}

void TMovieFile::ReadV6(TMemoryStream& body, bool withAttachedFile, TReadResult& out) {
    out.Width = body.ReadInt32LE();
    out.Height = body.ReadInt32LE();
    for (int32_t& b : out.Bounds)
        b = body.ReadInt32LE();
    out.ControlFlag = body.ReadByte();
    out.HasControlFlag = true;
    const int32_t layers = body.ReadInt32LE();
    if (layers > body.Remaining() / kMinLayerRecord)
        throw EFormatError(Corrupt(QStringLiteral("图层数不对")));
    // A body without drawing layers shows the default canvas, whatever it stores; any other
    // stored canvas must be one the designer can make.
    if (layers <= 0) {
        out.Width = 800;
        out.Height = 600;
    } else if (!MovieCanvas::Allowed(out.Width, out.Height)) {
        throw EFormatError(MovieCanvas::Refusal(out.Width, out.Height));
    }
    for (int32_t l = 0; l < layers; ++l) {
        auto drawing = NewReadLayer(out.Layers);
        const bool masked = body.ReadByte() != 0;
        drawing->SetMasked(masked);
        const int32_t shapes = body.ReadInt32LE();
        if (shapes < 0 || shapes > body.Remaining() / kMinShapeRecord)
            throw EFormatError(Corrupt(QStringLiteral("图形数不对")));
        for (int32_t s = 0; s < shapes; ++s) {
            TShapeHeader header;
            header.Read(body);
            // A version-6 record carries no length: after a code that makes no shape nothing that
            // follows can be found, so the file is refused rather than read out of step.
            if (!TGraphicBaseFactory::CreateGraphic(header, body, true, &drawing->Shapes, LayerCollection))
                throw EFormatError(Corrupt(QStringLiteral("第%1层第%2个图形的类型%3无法识别")
                                               .arg(l + 1)
                                               .arg(s + 1)
                                               .arg(header.TypeCode)));
        }
        drawing->SetContextBitmap(CanvasBitmap);
        if (masked) {
            for (int i = 0; i < drawing->GetCount(); ++i)
                drawing->GetItem(i)->AttachToLayer(drawing.get());
            drawing->LayerBitmap = ControlLayer->MaskBitmap;
        }
        out.Layers.push_back(std::move(drawing));
    }
    if (layers <= 0) out.Layers.clear();
    out.Grid.LoadFromStream(body);
    if (withAttachedFile) {
        try {
            ReadAttachedFile(body);
        } catch (const EVexoError& e) {
            // The music is carried along, not needed: the movie still counts as loaded.
            qWarning("movie: attached file not read: %s", e.what());
        }
    }
}

void TMovieFile::ReadAttachedFile(TMemoryStream& body) {
    HasAttachedFile = body.ReadByte();
    const int32_t n = body.ReadInt32LE();
    if (HasAttachedFile == 0 || n <= 0) return;
    if (n > kMaxNameLength || n > body.Remaining()) throw EFormatError("文件已损坏：附带文件的名称超出范围");
    QByteArray stored(n, Qt::Uninitialized);
    body.ReadBuffer(stored.data(), n);
    const QString name = BareFileName(Gbk::Decode(stored));
    if (name.isEmpty()) throw EFormatError("文件已损坏：附带文件的名称无法使用");
    const QString path = WorkFolder::ProcessFolder() + name;
    AttachedFile = path;
    const int32_t m = body.ReadInt32LE();
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || m <= 0) return;
    if (m > body.Remaining()) {
        AttachedFile.clear();
        throw EFormatError("文件已损坏或被截断：附带的文件不完整");
    }
    // Created only when nothing is there yet (no link followed); a failed write leaves no part.
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (ok) {
        const auto* data = reinterpret_cast<const char*>(body.Memory() + body.Position());
        ok = file.write(data, m) == m && file.flush();
        file.close();
        if (!ok) file.remove();
    }
    body.Seek(m, TSeekOrigin::soCurrent);
    if (!ok) {
        AttachedFile.clear();
        throw EIOError("无法保存附带的文件");
    }
}

void TMovieFile::Replace(TReadResult& read) {
    if (OnBeforeReplace) OnBeforeReplace();
    Width = read.Width;
    Height = read.Height;
    std::copy(std::begin(read.Bounds), std::end(read.Bounds), std::begin(Bounds));
    if (read.HasControlFlag) ControlLayer->ControlFlag = read.ControlFlag;
    ControlLayer->Clear();
    for (auto& layer : read.Layers)
        ControlLayer->AddLayer(std::move(layer));
    GridLayers->FreeAll();
    for (auto& layer : read.Grid.Clear())
        GridLayers->Add(std::move(layer));
}

// ---------------------------------------------------------------- writing

void TMovieFile::SaveToFile(const QString& path) {
    RequireBindings();
    TSafeFileStream file(path);
    WriteSignature(file, 6);
    WriteBody(file);
    file.Commit();
}

void TMovieFile::WriteBody(TStream& stream) {
    RequireBindings();
    TQVXCompressStream z(stream);
    z.WriteInt32LE(Width);
    z.WriteInt32LE(Height);
    for (int32_t b : Bounds)
        z.WriteInt32LE(b);
    z.WriteByte(ControlLayer->ControlFlag);
    z.WriteInt32LE(ControlLayer->GetCount());
    for (int i = 0; i < ControlLayer->GetCount(); ++i)
        ControlLayer->GetLayer(i)->SaveToStream(z);
    GridLayers->SaveToStream(z);

    if (!AttachedFile.isEmpty()) HasAttachedFile = 1;
    z.WriteByte(HasAttachedFile);
    if (HasAttachedFile && !AttachedFile.isEmpty()) {
        const QByteArray name = Gbk::Encode(QFileInfo(AttachedFile).fileName());
        z.WriteInt32LE(int32_t(name.size()));
        z.WriteBuffer(name.constData(), name.size());
        // A file that cannot be read whole (or is too large for the length field) is carried
        // without data.
        QByteArray data;
        QFile file(AttachedFile);
        if (file.open(QIODevice::ReadOnly) && file.size() <= INT32_MAX) {
            data = file.readAll();
            if (data.size() != file.size()) data.clear();
        }
        z.WriteInt32LE(int32_t(data.size()));
        z.WriteBuffer(data.constData(), data.size());
    } else {
        z.WriteInt32LE(0);
    }
    z.Finish();
}

void TMovieFile::SaveToFileV1(const QString& path) {
    RequireBindings();
    TMemoryStream plain;
    WriteBodyV1(plain);
    const auto& bytes = plain.Data();
    if (bytes.size() > size_t(INT32_MAX)) throw ERefused("动画太大，无法保存为这种格式");
    uLongf packedSize = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, bytes.data(), uLong(bytes.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        throw EWriteError("动画数据压缩失败");
    TSafeFileStream file(path);
    WriteSignature(file, 1);
    file.WriteInt32LE(int32_t(bytes.size()));
    file.WriteBuffer(packed.data(), int64_t(packedSize));
    file.Commit();
}

void TMovieFile::WriteBodyV1(TMemoryStream& stream) {
    RequireBindings();
    TBusyCursor busy(Ui);
    TFrameDataLayer* layer = GridLayers->CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    const int32_t beats = section ? section->Count() : 0;
    if (layer && section)
        for (TFrameData* f : *section)
            if (f->Rows() != layer->Rows() || f->Cols() != layer->Cols())
                throw ERefused("网格层中有节拍的大小与网格不一致");
    stream.WriteInt32LE(beats);
    stream.WriteInt32LE(layer ? layer->Rows() : 0);
    stream.WriteInt32LE(layer ? layer->Cols() : 0);
    stream.WriteInt32LE(Width);
    stream.WriteInt32LE(Height);
    // The drawing's bounds, 20 pixels larger each way (right and bottom exclusive).
    QRect box;
    ControlLayer->GetBoundsRect(box);
    const int32_t bounds[4] = {box.x() - 20, box.y() - 20, box.x() + box.width() + 20,
                               box.y() + box.height() + 20};
    std::copy(std::begin(bounds), std::end(bounds), std::begin(Bounds));
    for (int32_t b : bounds)
        stream.WriteInt32LE(b);
    stream.WriteInt32LE(layer ? layer->CellWidth : 0);
    stream.WriteInt32LE(layer ? layer->CellHeight : 0);
    stream.WriteByte(layer ? layer->ScanType : 0);
    stream.WriteInt32LE(layer ? layer->ColorCount : 3);
    const uint8_t reserved[12] = {};
    stream.WriteBuffer(reserved, 12);
    if (section)
        for (TFrameData* f : *section)
            f->Write12Bit(stream);
    stream.WriteInt32LE(ControlLayer->GetCount());
    for (int i = 0; i < ControlLayer->GetCount(); ++i) {
        TLayer* drawing = ControlLayer->GetLayer(i);
        stream.WriteInt32LE(StoredRecordCount(drawing->Shapes));
        for (int s = 0; s < drawing->GetCount(); ++s)
            drawing->GetItem(s)->SaveOldRecord(stream);
    }
}
