#include "studio/vector/MovieFile.h"

#include <algorithm>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include "platform/Errors.h"
#include "platform/Gbk.h"
#include "platform/Stream.h"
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
// Longest attached file name taken from a file.
constexpr int32_t kMaxNameLength = 4096;
// The attached file is copied out of the body in pieces of this size.
constexpr int64_t kMusicPiece = TInflateStream::Piece;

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
    /// The attached-file part, when it was asked for and read.
    bool AttachedRead = false;
    uint8_t HasAttachedFile = 0;
    QString AttachedFile;
    /// The music file this read wrote: removed again unless the read replaces the document, so
    /// that a refused movie leaves no file of it behind.
    QString Written;
    ~TReadResult() {
        if (!Written.isEmpty()) QFile::remove(Written);
    }
};

QString TMovieFile::TooLargeText() {
    return QStringLiteral("动画文件解压后的内容超过%1 MB（图形、网格程序和附带的音乐合计），无法打开")
        .arg(MaxPlainBody >> 20);
}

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
// The body after the signature, inflated as it is read, with the busy cursor and the progress of
// the file's bytes used.
struct TBodyRead {
    TBodyRead(TStream& stream, HostUi* ui)
        : Busy(ui), Progress(ui), Body(stream, TMovieFile::MaxPlainBody, TMovieFile::TooLargeText(),
                                       [this](int percent) { Progress.Report(percent); }) {}
    TBusyCursor Busy;
    TProgressDisplay Progress;
    TInflateStream Body;
};
} // namespace

void TMovieFile::ReadBodyV1(TStream& stream, bool noLength) {
    RequireBindings();
    if (!noLength) stream.ReadInt32LE(); // the plain length is not needed: the body tells its end
    TBodyRead in(stream, Ui);
    TReadResult read;
    ReadLegacy(in.Body, read);
    Replace(read);
}

void TMovieFile::ReadLegacy(TStream& body, TReadResult& out) {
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
    if (beatBytes > 0 && !body.Holds(int64_t(n) * beatBytes))
        throw EFormatError(Corrupt(QStringLiteral("节拍数超过文件所含的数据")));
    TSection* section = layer->CurrentSection();
    for (int32_t i = 0; i < n; ++i) {
        auto frame = TFrameData::Create(rows, cols);
        frame->Read12Bit(body);
        section->Add(std::move(frame));
    }

    const int32_t layers = body.ReadInt32LE();
    if (layers < 0 || !body.Holds(int64_t(layers) * 4))
        throw EFormatError(Corrupt(QStringLiteral("图层数不对")));
    for (int32_t l = 0; l < layers; ++l) {
        auto drawing = NewReadLayer(out.Layers);
        const int32_t shapes = body.ReadInt32LE();
        if (shapes < 0 || !body.Holds(int64_t(shapes) * TShapeHeader::Size))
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
    TBodyRead in(stream, Ui);
    TReadResult read;
    ReadV6(in.Body, withAttachedFile, read);
    Replace(read);
}

void TMovieFile::ReadV6(TStream& body, bool withAttachedFile, TReadResult& out) {
    out.Width = body.ReadInt32LE();
    out.Height = body.ReadInt32LE();
    for (int32_t& b : out.Bounds)
        b = body.ReadInt32LE();
    out.ControlFlag = body.ReadByte();
    out.HasControlFlag = true;
    const int32_t layers = body.ReadInt32LE();
    if (layers > 0 && !body.Holds(int64_t(layers) * kMinLayerRecord))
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
        if (shapes < 0 || !body.Holds(int64_t(shapes) * kMinShapeRecord))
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
    ReadAttachedFile(body, withAttachedFile, out);
}

namespace {
// The attached-file part up to its data: the flag, the stored name made bare (empty when there is
// none or it is of no use) and the data length (0 when the part ends before it). Nothing more of
// the body is read once the part is found without a usable name; a part cut short reads as far as
// it goes.
void ReadAttachedHeader(TStream& body, uint8_t& flag, QString& name, int32_t& length) {
    try {
        flag = body.ReadByte();
        const int32_t n = body.ReadInt32LE();
        if (flag == 0 || n <= 0 || n > kMaxNameLength || !body.Holds(n)) return;
        QByteArray stored(n, Qt::Uninitialized);
        body.ReadBuffer(stored.data(), n);
        name = BareFileName(Gbk::Decode(stored));
        if (!name.isEmpty()) length = body.ReadInt32LE();
    } catch (const EReadError&) {
    }
}

// Copies `length` bytes of the body into a new file at `path`, a piece at a time. False, with no
// file left, when the body holds fewer or the file cannot be written; damaged data raises (the file
// removed).
bool CopyOut(TStream& body, const QString& path, int64_t length) {
    // Created only when nothing is there yet (no link followed); a failed write leaves no part.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    bool ok = true;
    try {
        std::vector<uint8_t> piece(size_t(std::min(length, kMusicPiece)));
        for (int64_t left = length; ok && left > 0;) {
            const int64_t n = body.Read(piece.data(), std::min(left, int64_t(piece.size())));
            ok = n > 0 && file.write(reinterpret_cast<const char*>(piece.data()), n) == n;
            left -= n;
        }
        ok = ok && file.flush();
    } catch (...) {
        file.remove();
        throw;
    }
    file.close();
    if (!ok) file.remove();
    return ok;
}
} // namespace

void TMovieFile::ReadAttachedFile(TStream& body, bool withAttachedFile, TReadResult& out) {
    uint8_t flag = 0;
    QString name;
    int32_t length = 0;
    ReadAttachedHeader(body, flag, name, length);
    // However the music is taken, the body may not unpack beyond the bound with it: such a movie
    // is refused before any of its music is inflated.
    if (length > 0 && body.Position() + length > MaxPlainBody) throw EFormatError(TooLargeText());
    if (!withAttachedFile) return;
    out.AttachedRead = true;
    out.HasAttachedFile = flag;
    if (name.isEmpty()) return;
    const QString path = WorkFolder::ProcessFolder() + name;
    out.AttachedFile = path;
    // A file already there keeps its bytes, and the movie still names it.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || length <= 0) return;
    // The music is carried along, not needed: a part cut short, or a file that cannot be written,
    // leaves the movie without music, and the movie still counts as loaded.
    if (!CopyOut(body, path, length)) {
        qWarning("movie: attached file not written");
        out.AttachedFile.clear();
        return;
    }
    out.Written = path;
    // The body's checksum follows the music: a damaged body is refused, and the music written
    // from it goes with the read.
    uint8_t after;
    body.Read(&after, 1);
}

void TMovieFile::Replace(TReadResult& read) {
    if (OnBeforeReplace) OnBeforeReplace();
    if (read.AttachedRead) {
        HasAttachedFile = read.HasAttachedFile;
        if (!read.AttachedFile.isEmpty()) AttachedFile = read.AttachedFile;
        read.Written.clear();
    }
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
    WriteAttachedFile(z);
    z.Finish();
}

void TMovieFile::WriteAttachedFile(TQVXCompressStream& z) {
    if (!AttachedFile.isEmpty()) HasAttachedFile = 1;
    z.WriteByte(HasAttachedFile);
    if (!HasAttachedFile || AttachedFile.isEmpty()) {
        z.WriteInt32LE(0);
        return;
    }
    const QString bare = QFileInfo(AttachedFile).fileName();
    const QByteArray name = Gbk::Encode(bare);
    z.WriteInt32LE(int32_t(name.size()));
    z.WriteBuffer(name.constData(), name.size());
    // A file that cannot be opened (or is no ordinary file) is carried without data.
    std::unique_ptr<QFile> file;
    try {
        file = OpenReadDevice(AttachedFile);
    } catch (const EFOpenError&) {
    }
    const int64_t size = file ? file->size() : 0;
    // A movie too large to be opened again is not written.
    if (z.Position() + 4 + size > MaxPlainBody)
        throw ERefused(QStringLiteral("音乐文件“%1”太大：动画文件解压后的内容将超过%2 MB，无法保存")
                           .arg(bare)
                           .arg(MaxPlainBody >> 20));
    z.WriteInt32LE(int32_t(size));
    // The music goes into the body a piece at a time; its length is written already, so a file
    // that gives fewer bytes than it had fails the save.
    std::vector<char> piece(size_t(std::min(size, kMusicPiece)));
    for (int64_t left = size; left > 0;) {
        const int64_t n = file->read(piece.data(), std::min(left, int64_t(piece.size())));
        if (n <= 0) throw EReadError(QStringLiteral("无法读取音乐文件“%1”").arg(bare));
        z.WriteBuffer(piece.data(), n);
        left -= n;
    }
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
