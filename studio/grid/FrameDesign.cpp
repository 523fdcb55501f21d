#include "studio/grid/FrameDesign.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <climits>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "studio/grid/BufferedStream.h"
#include "studio/grid/FrameTransform.h"
#include "studio/grid/Functs.h"

namespace {

constexpr int kBankSize = 30;
/// The most beats a paste may leave in a section; larger requests are refused.
constexpr int64_t kMaxBeats = 1000000;
/// The most cell bytes a paste may leave in a section.
constexpr int64_t kMaxSectionBytes = int64_t(4) << 30;
const QString kBusyText = QStringLiteral("正在复制节拍,请稍后再试");
const QString kNoteCaption = QStringLiteral("提示");

// Small adapters over the layer classes, so the engine reads them in one way.
int LayerRows(const TFrameDataLayer& l) {
    return l.Rows();
}
int LayerCols(const TFrameDataLayer& l) {
    return l.Cols();
}

/// Number of beats a record keeps in its bank file.
int64_t SavedBeats(const TUndoRecord& r) {
    switch (r.Kind) {
    case ukDelete:
    case ukOverwrite:
        return r.Count;
    case ukOverwritePast:
    case ukOverwriteBack:
        return int64_t(r.BeatTotal) - r.Start;
    default:
        return 0;
    }
}

int64_t SavedBytes(const TUndoRecord& r) {
    return SavedBeats(r) * int64_t(r.Rect.Width()) * r.Rect.Height() * 3;
}

/// Moves the cells of whole beats between a bank file and memory at an offset, many beats per
/// system call (the beats are separate blocks of memory, one file range). A write that fails (a
/// full disk) says why and takes off what it wrote: the file ends where the write began.
void TransferBeats(TFileStream& file, int64_t offset, const std::vector<TFrameData*>& beats, bool write) {
    const int64_t begin = offset;
    std::vector<iovec> iov;
    iov.reserve(std::min<size_t>(beats.size(), IOV_MAX));
    size_t next = 0;
    while (next < beats.size()) {
        iov.clear();
        int64_t want = 0;
        for (size_t i = next; i < beats.size() && iov.size() < size_t(IOV_MAX); ++i) {
            iov.push_back(iovec{beats[i]->Data(), size_t(beats[i]->ByteSize())});
            want += beats[i]->ByteSize();
        }
        next += iov.size();
        // Partial transfers continue where they stopped.
        size_t first = 0;
        while (want > 0) {
            const ssize_t n =
                write ? ::pwritev(file.Handle(), iov.data() + first, int(iov.size() - first), offset)
                      : ::preadv(file.Handle(), iov.data() + first, int(iov.size() - first), offset);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (write) {
                    const int error = n < 0 ? errno : ENOSPC;
                    if (::ftruncate(file.Handle(), begin) != 0)
                        std::fprintf(stderr, "undo journal: %s not cut back\n", qPrintable(file.FileName()));
                    throw EWriteError(
                        QStringLiteral("无法写入临时文件“%1”：%2")
                            .arg(QDir::toNativeSeparators(file.FileName()), SystemErrorText(error)));
                }
                throw EReadError(QStringLiteral("无法读取临时文件“%1”").arg(file.FileName()));
            }
            offset += n;
            want -= n;
            size_t done = size_t(n);
            while (first < iov.size() && done >= iov[first].iov_len)
                done -= iov[first++].iov_len;
            if (first < iov.size()) {
                iov[first].iov_base = static_cast<uint8_t*>(iov[first].iov_base) + done;
                iov[first].iov_len -= done;
            }
        }
    }
}

} // namespace

/// Lives on the main thread and takes a finished copy over there.
class TCopyReceiver : public QObject {
    Q_OBJECT
public:
    explicit TCopyReceiver(TFrameDesignHelper* engine) : Engine(engine) {}
public slots:
    void CopyFinished() { Engine->CopyFinished(); }

private:
    TFrameDesignHelper* Engine;
};

// ================================================================ TFrameDataQueue

void TFrameDataQueue::Push(const TFrameData& beat) {
    if (int(Items.size()) < Capacity) {
        Items.push_back(beat.Clone());
        return;
    }
    std::unique_ptr<TFrameData> oldest = std::move(Items.front());
    Items.pop_front();
    oldest->Assign(beat);
    Items.push_back(std::move(oldest));
}

TFrameData* TFrameDataQueue::Peek() {
    return Items.empty() ? nullptr : Items.back().get();
}

std::unique_ptr<TFrameData> TFrameDataQueue::Pop() {
    if (Items.empty()) return nullptr;
    std::unique_ptr<TFrameData> newest = std::move(Items.back());
    Items.pop_back();
    return newest;
}

// ================================================================ TUndo

TUndo::TUndo(TFrameDesignHelper* engine) : Engine(engine) {}

TUndoRecord& TUndo::GetRecord(int p) {
    return p < kBankSize ? Bank1[size_t(p)] : Bank2[size_t(p - kBankSize)];
}

void TUndo::PutRecord(int p, const TUndoRecord& record) {
    GetRecord(p) = record;
}

const QString& TUndo::CurrentFile(int p) const {
    return p < kBankSize ? FileName1 : FileName2;
}

void TUndo::Reset() {
    Count = 0;
    Queue.Items.clear();
    if (Partner) {
        Partner->Count = 0;
        Partner->Queue.Items.clear();
    }
}

void TUndo::Rotate() {
    // The older half of the history goes; the newer bank becomes the first, and its file with it.
    Bank1 = Bank2;
    Bank2 = {};
    Count = kBankSize;
    std::swap(FileName1, FileName2);
}

int64_t TUndo::NextOffset(int p) const {
    if (p % kBankSize == 0) return 0;
    const TUndoRecord& prev = const_cast<TUndo*>(this)->GetRecord(p - 1);
    return prev.Offset + SavedBytes(prev);
}

bool TUndo::Push(int start, int count, int kind) {
    TFrameDataLayer* layer = Engine ? Engine->CurrentLayer() : nullptr;
    TSection* s = Engine ? Engine->EditSection() : nullptr;
    if (!layer || !s) return false;
    const int64_t n = s->Count();
    const int64_t st = start, end = int64_t(start) + count;
    if (kind == ukOverwrite && st >= 0 && st <= n && count > 0 && end > n) kind = ukOverwritePast;
    if (kind == ukOverwritePast && end <= n) kind = ukOverwrite;
    bool ok = false;
    switch (kind) {
    case ukAppend:
    case ukInsert:
        ok = st >= 0 && st <= n && count > 0;
        break;
    case ukDelete:
    case ukOverwrite:
        ok = st >= 0 && count > 0 && end <= n;
        break;
    case ukOverwritePast:
        ok = st >= 0 && st <= n && count > 0;
        break;
    case ukOverwriteBack:
        ok = st >= 0 && count > 0 && st <= n - count;
        break;
    case ukBeat:
        ok = st >= 0 && st < n;
        break;
    default:
        break;
    }
    if (!ok) return false;

    TUndoRecord r;
    r.Kind = uint8_t(kind);
    r.LayerIndex = Engine->CurrentLayerIndex();
    r.Start = start;
    r.Count = count;
    r.Rect = TGridRect{0, 0, LayerCols(*layer) - 1, LayerRows(*layer) - 1};
    r.BeatTotal = int32_t(n);
    r.Serial = TSerial::Next();

    const int64_t saved = SavedBeats(r);
    for (int64_t i = 0; i < saved; ++i) {
        const TFrameData* f = s->GetFrame(int(st + i));
        // A beat of another size than its layer cannot be replayed: do not record it.
        if (f->Rows() != r.Rect.Height() || f->Cols() != r.Rect.Width()) return false;
    }

    if (Count >= Capacity) Rotate();

    // Every record takes the offset after the record before it, also a kind-6 record that keeps
    // its beat in the queue: the next record that saves beats must not start the file again.
    r.Offset = NextOffset(Count);
    if (kind == ukBeat) {
        Queue.Push(*s->GetFrame(start));
    } else if (saved > 0) {
        const QString& name = CurrentFile(Count);
        // The first beats of a bank start the file afresh; later ones follow the record before.
        TFileStream file(name,
                         r.Offset == 0 ? unsigned(fmCreate) : unsigned(fmOpenReadWrite | fmShareExclusive));
        std::vector<TFrameData*> beats;
        for (int64_t i = 0; i < saved; ++i)
            beats.push_back(s->GetFrame(int(st + i)));
        TransferBeats(file, r.Offset, beats, true);
    }
    if (!Replaying && Partner) Partner->Count = 0; // a new edit: what was undone cannot be redone
    PutRecord(Count, r);
    ++Count;
    return true;
}

std::vector<std::unique_ptr<TFrameData>> TUndo::ReadBeats(const TUndoRecord& r, int count) {
    std::vector<std::unique_ptr<TFrameData>> beats;
    if (count <= 0) return beats;
    std::vector<TFrameData*> into;
    for (int i = 0; i < count; ++i) {
        beats.push_back(TFrameData::Create(r.Rect.Height(), r.Rect.Width()));
        into.push_back(beats.back().get());
    }
    TFileStream file(CurrentFile(Count), fmOpenRead | fmShareDenyWrite);
    TransferBeats(file, r.Offset, into, false);
    return beats;
}

bool TUndo::Undo() {
    if (!Engine || Engine->Refused()) return false;
    if (Count <= 0) {
        Count = 0;
        return false;
    }
    --Count;
    const TUndoRecord r = GetRecord(Count);
    if (r.LayerIndex < 0 || r.LayerIndex >= Engine->LayerCount()) return false;
    TFrameDataLayer* layer = Engine->Layers.GetLayer(r.LayerIndex);
    if (Engine->CurrentLayer() != layer) {
        Engine->DeselectLayers();
        layer->Current = true;
    }
    TSection* s = layer->CurrentSection();
    if (!s) return false;
    // A record made on another grid size does not fit the beats any more.
    if (r.Rect != TGridRect{0, 0, LayerCols(*layer) - 1, LayerRows(*layer) - 1}) return false;
    const int n = s->Count();
    const int start = r.Start, count = r.Count;

    // Checks that the section is in the state the record left it in; a record that does not
    // fit is dropped rather than replayed onto the wrong beats.
    bool fits = false;
    switch (r.Kind) {
    case ukAppend:
    case ukInsert:
        fits = int64_t(start) + count <= n;
        break;
    case ukDelete:
        fits = start <= n;
        break;
    case ukOverwrite:
        fits = int64_t(start) + count <= n;
        break;
    case ukOverwritePast:
        fits = int64_t(start) + count == n && r.BeatTotal <= n;
        break;
    case ukOverwriteBack:
        fits = n == int64_t(r.BeatTotal) - count && start <= n;
        break;
    case ukBeat:
        fits = start < n;
        break;
    default:
        break;
    }
    if (!fits) return false;

    auto partnerPush = [this](int st, int cnt, int kind) {
        if (!Partner) return;
        Partner->Replaying = true;
        try {
            Partner->Push(st, cnt, kind);
        } catch (...) {
            Partner->Replaying = false;
            throw;
        }
        Partner->Replaying = false;
    };

    if (r.Kind == ukBeat) {
        partnerPush(start, count, ukBeat);
        if (std::unique_ptr<TFrameData> copy = Queue.Pop()) s->GetFrame(start)->Assign(*copy);
        return true;
    }

    // A missing or short bank file cannot replay the record: it is dropped, nothing changes.
    const int64_t saved = SavedBeats(r);
    if (saved > 0 && QFileInfo(CurrentFile(Count)).size() < r.Offset + SavedBytes(r)) return false;
    // Beats read back in place must have the record's size.
    const int inPlace = r.Kind == ukOverwrite       ? count
                        : r.Kind == ukOverwritePast ? int(saved)
                        : r.Kind == ukOverwriteBack ? n - start
                                                    : 0;
    for (int i = 0; i < inPlace; ++i) {
        const TFrameData* f = s->GetFrame(start + i);
        if (f->Rows() != r.Rect.Height() || f->Cols() != r.Rect.Width()) return false;
    }
    // Beats that come back as new objects are read before anything changes.
    std::vector<std::unique_ptr<TFrameData>> beats;
    if (r.Kind == ukDelete) beats = ReadBeats(r, count);
    LastStart = start;
    try {
        switch (r.Kind) {
        case ukAppend:
        case ukInsert:
            partnerPush(start, count, ukDelete);
            break;
        case ukDelete:
            partnerPush(start, count, ukInsert);
            break;
        case ukOverwrite:
            partnerPush(start, count, ukOverwrite);
            break;
        case ukOverwritePast:
            partnerPush(start, n - r.BeatTotal, ukOverwriteBack);
            break;
        case ukOverwriteBack:
            partnerPush(start, r.BeatTotal - start, ukOverwritePast);
            break;
        default:
            break;
        }
    } catch (...) {
        ++Count; // the record stays for another try
        throw;
    }

    // The overwrite kinds read the saved cells straight into the beats: the partner holds
    // their present content already, and the file was seen to hold every byte.
    // A kind-5 tail comes back as new beats after them.
    std::vector<std::unique_ptr<TFrameData>> tail;
    if (saved > 0 && r.Kind != ukDelete) {
        std::vector<TFrameData*> into;
        for (int i = 0; i < inPlace; ++i)
            into.push_back(s->GetFrame(start + i));
        for (int64_t i = inPlace; i < saved; ++i) {
            tail.push_back(TFrameData::Create(r.Rect.Height(), r.Rect.Width()));
            into.push_back(tail.back().get());
        }
        TFileStream file(CurrentFile(Count), fmOpenRead | fmShareDenyWrite);
        TransferBeats(file, r.Offset, into, false);
    }

    switch (r.Kind) {
    case ukAppend:
    case ukInsert:
        for (int i = start + count - 1; i >= start; --i)
            s->Delete(i);
        Engine->FramesRemoved(*layer, *s);
        break;
    case ukDelete:
        for (int i = 0; i < count; ++i)
            s->Insert(start + i, std::move(beats[size_t(i)]));
        break;
    case ukOverwrite:
        break;
    case ukOverwritePast:
        // The beats up to the old end are back; the beats appended after it go.
        for (int i = n - 1; i >= r.BeatTotal; --i)
            s->Delete(i);
        Engine->FramesRemoved(*layer, *s);
        break;
    case ukOverwriteBack:
        // The beats up to the present end are back; the saved tail is appended.
        for (auto& f : tail)
            s->Add(std::move(f));
        break;
    default:
        break;
    }
    return true;
}

// ================================================================ TCopyThread

TCopyThread::TCopyThread(TFrameDesignHelper* engine) : Engine(engine) {}

TCopyThread::~TCopyThread() {
    Terminate();
    Join();
}

void TCopyThread::Join() {
    if (Worker.joinable()) Worker.join();
}

void TCopyThread::Launch(int start, int count, bool cut, std::unique_ptr<TSection> detached,
                         const TGridRect& rect, std::vector<const TFrameData*> source) {
    Start = start;
    Count = count;
    Cut = cut;
    Detached = std::move(detached);
    Rect = rect;
    Source = std::move(source);
    if (Cut && Detached)
        for (const TFrameData* f : *Detached)
            Source.push_back(f);
    Worker = std::thread([this] { Execute(); });
}

void TCopyThread::LaunchClearing(int start, TColor fillColor, bool clear, const TGridRect& rect, int count,
                                 std::vector<TFrameData*> source) {
    FillColor = fillColor;
    ClearAfter = clear;
    ClearTargets = source;
    Launch(start, count, false, nullptr, rect, std::vector<const TFrameData*>(source.begin(), source.end()));
}

void TCopyThread::CopyToClipboard(const std::vector<const TFrameData*>& source, TSection& into) {
    TMapStream& map = *Engine->ClipMap;
    const int rows = Rect.Height(), cols = Rect.Width();
    const int64_t beatBytes = int64_t(rows) * cols * 3;
    for (const TFrameData* f : source) {
        if (Terminated) throw EVexoError("复制已停止");
        auto view = TFrameData::CreateEx(rows, false, cols);
        view->SetData(map.Memory(), beatBytes);
        into.Add(std::move(view));
        f->WriteRect(map, Rect);
    }
}

void TCopyThread::Execute() {
    try {
        if (Engine->CopyHoldHook) Engine->CopyHoldHook();
        if (!Engine->ClipMap) {
            // The clipboard file lies in the engine's own work folder, which nothing else uses.
            auto map = std::make_unique<TMapStream>(Engine->ClipFileName);
            map->CreateMode = TMapStream::cmOpenAlways;
            map->Warnings = false; // no boxes from the worker; a failure comes back as an error
            map->SetActive(true);
            Engine->ClipMap = std::move(map);
        }
        TMapStream& map = *Engine->ClipMap;
        map.SetPosition(0);
        map.SetMapSize(int64_t(Rect.Height()) * Rect.Width() * 3 * Count);
        // A map that another process holds keeps its size (and the stream makes it 0).
        if (map.Size != int64_t(Rect.Height()) * Rect.Width() * 3 * Count)
            throw EMemoryMappedFile(QStringLiteral("Couldn't create map"), EWOULDBLOCK);
        auto filled = std::make_unique<TSection>();
        CopyToClipboard(Source, *filled);
        Filled = std::move(filled);
    } catch (const EMemoryMappedFile& e) {
        // The stream's own texts are English: they go to the log, the user reads why in Chinese.
        std::fprintf(stderr, "block copy: %s\n", e.what());
        Filled.reset();
        const QString file = QDir::toNativeSeparators(Engine->ClipFileName);
        Error = e.SystemError != 0
                    ? QStringLiteral("无法写入临时文件“%1”：%2").arg(file, SystemErrorText(e.SystemError))
                    : QStringLiteral("无法写入临时文件“%1”").arg(file);
    } catch (const std::exception& e) {
        Filled.reset();
        Error = UserMessage(e);
    }
    if (Terminated) return; // the engine is going away and joins without taking anything over
    // A queued call by name: the event is made and delivered by Qt alone; what the main thread
    // reads of the worker's results it reads after joining it.
    QMetaObject::invokeMethod(Engine->MainThreadReceiver.get(), "CopyFinished", Qt::QueuedConnection);
}

void TCopyThread::ClearSource() {
    for (TFrameData* f : ClearTargets)
        f->FillRect(Rect, FillColor);
}

// ================================================================ TFrameDesignHelper

TFrameDesignHelper::TFrameDesignHelper(HostUi* ui)
    : UndoStore(std::make_unique<TUndo>(this)), RedoStore(std::make_unique<TUndo>(this)),
      Clipboard(std::make_unique<TSection>()),
      WiringClipboard(std::make_unique<TCustomObjectList<TLineData>>()),
      MainThreadReceiver(std::make_unique<TCopyReceiver>(this)) {
    Ui = ui;
    UndoStore->Partner = RedoStore.get();
    RedoStore->Partner = UndoStore.get();
    // Each engine keeps its work files in a folder of its own under the process's work
    // folder, made exclusively: "Data", or "Data-2", "Data-3", ... when another engine of
    // the process holds it.
    const QString base = Functs::GetTempDir();
    for (int i = 1; i < 1000 && WorkDir.isEmpty(); ++i) {
        const QString dir = base + (i == 1 ? QStringLiteral("Data") : QStringLiteral("Data-%1").arg(i));
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0)
            WorkDir = dir + QLatin1Char('/');
        else if (errno != EEXIST)
            break;
    }
    if (WorkDir.isEmpty()) throw EIOError(QStringLiteral("无法在“%1”中创建工作文件夹").arg(base));
    ClipFileName = WorkDir + QStringLiteral("FrameCopyFile.Dat");
    UndoStore->FileName1 = WorkDir + QStringLiteral("undo001.tmp");
    UndoStore->FileName2 = WorkDir + QStringLiteral("undo002.tmp");
    RedoStore->FileName1 = WorkDir + QStringLiteral("redo001.tmp");
    RedoStore->FileName2 = WorkDir + QStringLiteral("redo002.tmp");
    // The worker reads beats of the layers: whoever frees or replaces a layer waits for it first.
    Layers.OnBeforeRemoval = [this] { WaitForCopy(); };
}

TFrameDesignHelper::~TFrameDesignHelper() {
    Layers.OnBeforeRemoval = nullptr;
    if (CopyThread) {
        CopyThread->Terminate();
        CopyThread->Join();
        CopyThread.reset();
    }
    MainThreadReceiver.reset(); // drops a completion that was posted but not yet run
    Clipboard.reset();
    ClipMap.reset();
    if (!WorkDir.isEmpty()) QDir(WorkDir).removeRecursively();
}

// ---------------------------------------------------------------- layers

void TFrameDesignHelper::LoadGridFile(const QString& name) {
    if (Refused()) return;
    TGridDocument::LoadGridFile(name);
    GridSizeChanged();
}

void TFrameDesignHelper::ReadGridStream(TStream& stream) {
    if (Refused()) return;
    TGridDocument::ReadGridStream(stream);
    GridSizeChanged();
}

QStringList TFrameDesignHelper::LoadGridFiles(const QStringList& names) {
    if (Refused()) return {};
    QStringList skipped = TGridDocument::LoadGridFiles(names);
    GridSizeChanged();
    return skipped;
}

void TFrameDesignHelper::GridSizeChanged() {
    UndoStore->Reset();
}

void TFrameDesignHelper::FrameToBitmap(const TFrameData& beat, TBitmap32& picture) {
    FrameTransform::FrameToBitmap(beat, picture);
}

void TFrameDesignHelper::BitmapToFrame(const TBitmap32& picture, TFrameData& beat) {
    FrameTransform::BitmapToFrame(picture, beat);
}

bool TFrameDesignHelper::ResizeFrames(int rows, int cols, bool linear) {
    if (Refused()) return false;
    return FrameTransform::ResizeFrames(CurrentLayer(), rows, cols, linear, OnProgress,
                                        [this] { GridSizeChanged(); });
}

bool TFrameDesignHelper::SwirlFrames(int first, int last, int amount) {
    return TransformFrames(first, last, amount, 0);
}

bool TFrameDesignHelper::ShearFrames(int first, int last) {
    return TransformFrames(first, last, 0, 1);
}

bool TFrameDesignHelper::TransformFrames(int first, int last, int amount, int kind) {
    TSection* section = EditSection();
    if (!section || first < 0 || first > last || last >= section->Count() || kind < 0 || kind > 8)
        return false;
    if (Refused()) return false;
    FrameTransform::TransformFrames(*section, first, last, amount, kind, OnProgress);
    return true;
}

TSection* TFrameDesignHelper::EditSection() const {
    TFrameDataLayer* layer = CurrentLayer();
    return layer ? layer->CurrentSection() : nullptr;
}

TGridRect TFrameDesignHelper::WholeGrid() const {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return {};
    return TGridRect{0, 0, LayerCols(*layer) - 1, LayerRows(*layer) - 1};
}

bool TFrameDesignHelper::Refused() {
    if (!CopyThread) return false;
    if (Ui) Ui->MessageBox(kBusyText, kNoteCaption, TMsgIcon::Information);
    return true;
}

bool TFrameDesignHelper::ValidRange(const TSection& s, int start, int count) const {
    return start >= 0 && count > 0 && int64_t(start) + count <= s.Count();
}

void TFrameDesignHelper::FramesRemoved(TFrameDataLayer& layer, TSection& section) {
    // The flat frame list shares the beats; it must not keep pointers to freed ones.
    layer.ClearFrameList();
    if (section.Count() == 0) layer.ResetBlankFrame();
}

// ---------------------------------------------------------------- copy and cut

bool TFrameDesignHelper::CopyFrames(int start, int count) {
    return CopyBlock(start, count, WholeGrid());
}

bool TFrameDesignHelper::CopyBlock(int start, int count, const TGridRect& rect) {
    return StartCopyThread(start, count, false, rect);
}

bool TFrameDesignHelper::CutFrames(int start, int count) {
    return StartCopyThread(start, count, true, WholeGrid());
}

bool TFrameDesignHelper::StartCopyThread(int start, int count, bool cut, const TGridRect& rect) {
    if (Refused()) return false;
    TFrameDataLayer* layer = CurrentLayer();
    TSection* s = EditSection();
    if (!layer || !s || s->Count() == 0 || !ValidRange(*s, start, count)) return false;
    const TGridRect whole = WholeGrid();
    if (rect.IsEmpty() || rect.Left < 0 || rect.Top < 0 || rect.Right > whole.Right ||
        rect.Bottom > whole.Bottom)
        return false;

    auto thread = std::make_unique<TCopyThread>(this);
    if (cut) {
        const bool recorded = UndoStore->Push(start, count, ukDelete);
        auto detached = std::make_unique<TSection>();
        for (auto& f : s->DeleteRange(start, count))
            detached->Add(std::move(f));
        FramesRemoved(*layer, *s);
        thread->CutSection = s->Serial;
        thread->CutStart = start;
        thread->CutRecord = recorded ? UndoStore->GetRecord(UndoStore->Count - 1).Serial : 0;
        Clipboard->FreeAll(); // views into the map that the worker resizes
        try {
            thread->Launch(0, count, true, std::move(detached), rect, {});
        } catch (...) {
            PutBack(*thread);
            throw;
        }
    } else {
        std::vector<const TFrameData*> source;
        for (int i = 0; i < count; ++i)
            source.push_back(s->GetFrame(start + i));
        Clipboard->FreeAll();
        thread->Launch(start, count, false, nullptr, rect, std::move(source));
    }
    CopyThread = std::move(thread);
    if (OnCopyBusy) OnCopyBusy(true);
    return true;
}

bool TFrameDesignHelper::CutBlock(int start, int count, const TGridRect& rect) {
    if (Refused()) return false;
    TSection* s = EditSection();
    if (!s || s->Count() == 0 || !ValidRange(*s, start, count)) return false;
    const TGridRect whole = WholeGrid();
    if (rect.IsEmpty() || rect.Left < 0 || rect.Top < 0 || rect.Right > whole.Right ||
        rect.Bottom > whole.Bottom)
        return false;
    std::vector<TFrameData*> source;
    for (int i = 0; i < count; ++i)
        source.push_back(s->GetFrame(start + i));
    Clipboard->FreeAll();
    auto thread = std::make_unique<TCopyThread>(this);
    thread->LaunchClearing(start, 0, true, rect, count, std::move(source));
    CopyThread = std::move(thread);
    if (OnCopyBusy) OnCopyBusy(true);
    return true;
}

void TFrameDesignHelper::CopyFinished() {
    if (!CopyThread) return;
    std::unique_ptr<TCopyThread> t = std::move(CopyThread);
    t->Join();
    const bool ok = t->Filled != nullptr;
    Clipboard->FreeAll();
    if (ok) {
        for (auto& f : t->Filled->Clear())
            Clipboard->Add(std::move(f));
        if (t->ClearAfter) t->ClearSource();
    } else {
        PutBack(*t);
        std::fprintf(stderr, "block copy failed: %s\n", qPrintable(t->Error));
        if (Ui)
            Ui->MessageBox(QStringLiteral("节拍复制失败:%1").arg(t->Error), QStringLiteral("错误"),
                           TMsgIcon::Error);
    }
    const bool signal = t->Cut || t->ClearAfter;
    t.reset();
    if (OnCopyBusy) OnCopyBusy(false);
    if (signal && OnCopyDone) OnCopyDone();
}

void TFrameDesignHelper::PutBack(TCopyThread& t) {
    // A cut that could not fill the clipboard puts its beats back where they were, and its
    // record goes.
    if (!t.Cut || !t.Detached) return;
    // The section must still belong to a layer of the document, and the beats must have that
    // layer's grid; otherwise there is nowhere to put them and they go with the worker.
    TFrameDataLayer* owner = nullptr;
    TSection* section = nullptr;
    for (TFrameDataLayer* l : Layers)
        for (TSection* s : *l)
            if (!section && s->Serial == t.CutSection) {
                owner = l;
                section = s;
            }
    bool fits = owner != nullptr;
    for (const TFrameData* f : *t.Detached)
        fits = fits && f->Rows() == owner->Rows() && f->Cols() == owner->Cols();
    if (fits) {
        int at = std::min(t.CutStart, section->Count());
        for (auto& f : t.Detached->Clear())
            section->Insert(at++, std::move(f));
    } else {
        std::fprintf(stderr, "block cut failed and its section is gone: %d beats dropped\n",
                     t.Detached->Count());
    }
    if (t.CutRecord != 0 && UndoStore->Count > 0 &&
        UndoStore->GetRecord(UndoStore->Count - 1).Serial == t.CutRecord)
        --UndoStore->Count;
}

bool TFrameDesignHelper::TooManyBeats(int64_t beats) {
    TFrameDataLayer* layer = CurrentLayer();
    const int64_t beatBytes = layer ? int64_t(layer->Rows()) * layer->Cols() * 3 : 0;
    if (beats <= kMaxBeats && (beatBytes == 0 || beats <= kMaxSectionBytes / beatBytes)) return false;
    if (Ui)
        Ui->MessageBox(QStringLiteral("粘贴后的节拍太多,无法粘贴"), QStringLiteral("警告"),
                       TMsgIcon::Warning);
    return true;
}

void TFrameDesignHelper::WaitForCopy() {
    if (!CopyThread) return;
    // A long copy keeps the busy cursor up while the caller waits for it.
    TBusyCursor busy(Ui);
    CopyThread->Join();
    // The worker posted its completion before it ended: it is taken over here instead, and the
    // posted call must not reach a copy started later.
    QCoreApplication::removePostedEvents(MainThreadReceiver.get(), QEvent::MetaCall);
    CopyFinished();
}

void TFrameDesignHelper::RunEdit(const std::function<void()>& edit) {
    WaitForCopy();
    edit();
}

// ---------------------------------------------------------------- beat edits

bool TFrameDesignHelper::DeleteFrames(int start, int count) {
    if (Refused()) return false;
    TFrameDataLayer* layer = CurrentLayer();
    TSection* s = EditSection();
    if (!layer || !s || s->Count() == 0 || !ValidRange(*s, start, count)) return false;
    UndoStore->Push(start, count, ukDelete);
    for (int i = start + count - 1; i >= start; --i)
        s->Delete(i);
    FramesRemoved(*layer, *s);
    return true;
}

bool TFrameDesignHelper::ClearBlock(int start, int count, const TGridRect& rect) {
    if (Refused()) return false;
    TSection* s = EditSection();
    if (!s || !ValidRange(*s, start, count)) return false;
    for (int i = start; i < start + count; ++i)
        s->GetFrame(i)->FillRect(rect, 0);
    return true;
}

bool TFrameDesignHelper::BeginBeatEdit(int index) {
    if (Refused()) return false;
    UndoStore->Push(index, 1, ukBeat);
    return true;
}

bool TFrameDesignHelper::RecordInsert(int start, int count) {
    if (!CurrentLayer()) return false;
    return UndoStore->Push(start, count, ukInsert);
}

bool TFrameDesignHelper::RecordOverwrite(int start, int times) {
    TSection* s = EditSection();
    const int k = Clipboard->Count();
    if (!s || k == 0 || times <= 0 || start < 0) return false;
    // Follows the repetitions of the overwrite paste to find what it changes.
    const int64_t n0 = s->Count();
    int64_t m = n0;
    for (int64_t i = 0; i < times && m <= kMaxBeats; ++i) {
        const int64_t e = start + i * k;
        int64_t f = m - e - 1;
        if (f < 0) f = 0;
        if (k <= f) continue;
        m += f > 0 ? k - f - 1 : k;
    }
    if (m > kMaxBeats) return false;
    if (m == n0)
        return UndoStore->Push(start, int(std::min<int64_t>(int64_t(times) * k, n0 - start)), ukOverwrite);
    const int64_t st = std::min<int64_t>(start, n0);
    return UndoStore->Push(int(st), int(m - st), ukOverwritePast);
}

// ---------------------------------------------------------------- pastes

bool TFrameDesignHelper::PasteReady(const TGridRect& rect) {
    if (Refused()) return false;
    TSection* s = EditSection();
    if (!s || Clipboard->Count() == 0) return false;
    const TGridRect whole = WholeGrid();
    if (!CheckBlockSize(rect, *Clipboard->GetFrame(0))) return false;
    // The block must also lie inside the grid.
    return !rect.IsEmpty() && rect.Left >= 0 && rect.Top >= 0 && rect.Right <= whole.Right &&
           rect.Bottom <= whole.Bottom;
}

bool TFrameDesignHelper::InsertPaste(int start, const TGridRect& rect, int times, const TFrameData* base,
                                     int form) {
    if (!PasteReady(rect)) return false;
    TFrameDataLayer* layer = CurrentLayer();
    TSection* s = EditSection();
    const int k = Clipboard->Count();
    const int n = s->Count();
    if (times <= 0 || start < 0 || start > n) return false;
    if (TooManyBeats(int64_t(n) + int64_t(times) * k)) return false;
    const int rows = LayerRows(*layer), cols = LayerCols(*layer);
    if (base && (base->Rows() != rows || base->Cols() != cols)) return false;
    // On the last beat the new beats follow it: that is where the record must say they went.
    RecordInsert(start + 1 == n ? start + 1 : start, times * k);
    // The base beat may be one of the section's own: it is cloned before anything moves.
    std::unique_ptr<TFrameData> b = base ? base->Clone() : TFrameData::Create(rows, cols);
    for (int i = 0; i < times; ++i) {
        const int p = start + i * k;
        const bool append = p + 1 == s->Count();
        for (int j = 0; j < k; ++j) {
            const TFrameData& clip = *Clipboard->GetFrame(form == 1 ? k - 1 - j : j);
            auto beat = b->Clone();
            if (form == 2)
                beat->PlaceMirrored(clip, rect);
            else if (form == 3)
                beat->PlaceFlipped(clip, rect);
            else
                beat->Place(clip, rect);
            s->Insert(append ? p + 1 + j : p + j, std::move(beat));
        }
    }
    return true;
}

bool TFrameDesignHelper::PasteInsert(int start, const TGridRect& rect, int times, const TFrameData* base) {
    return InsertPaste(start, rect, times, base, 0);
}
bool TFrameDesignHelper::PasteInsertReversed(int start, const TGridRect& rect, int times,
                                             const TFrameData* base) {
    return InsertPaste(start, rect, times, base, 1);
}
bool TFrameDesignHelper::PasteInsertMirrored(int start, const TGridRect& rect, int times,
                                             const TFrameData* base) {
    return InsertPaste(start, rect, times, base, 2);
}
bool TFrameDesignHelper::PasteInsertFlipped(int start, const TGridRect& rect, int times,
                                            const TFrameData* base) {
    return InsertPaste(start, rect, times, base, 3);
}
bool TFrameDesignHelper::PasteInsertFrames(int start, const TFrameData* base, int times) {
    return PasteInsert(start, WholeGrid(), times, base);
}
bool TFrameDesignHelper::PasteInsertReversedFrames(int start, const TFrameData* base, int times) {
    return PasteInsertReversed(start, WholeGrid(), times, base);
}
bool TFrameDesignHelper::PasteInsertMirroredFrames(int start, const TFrameData* base, int times) {
    return PasteInsertMirrored(start, WholeGrid(), times, base);
}
bool TFrameDesignHelper::PasteInsertFlippedFrames(int start, const TFrameData* base, int times) {
    return PasteInsertFlipped(start, WholeGrid(), times, base);
}

bool TFrameDesignHelper::OverwritePaste(int start, const TGridRect& rect, int times, int mode,
                                        TColor transparentColor, bool transparent, int orientation,
                                        bool reversed) {
    if (!PasteReady(rect)) return false;
    TSection* s = EditSection();
    if (times <= 0 || start < 0) return false;
    if (TooManyBeats(int64_t(s->Count()) + int64_t(times) * Clipboard->Count())) return false;
    const TPasteOrientation o = orientation == 1   ? TPasteOrientation::Mirrored
                                : orientation == 2 ? TPasteOrientation::Flipped
                                                   : TPasteOrientation::AsIs;
    CurrentLayer()->PasteSectionOriented(start, rect, Clipboard.get(), times, mode, transparentColor,
                                         transparent, o, reversed, Ui);
    return true;
}

bool TFrameDesignHelper::PasteOverwrite(int start, const TGridRect& rect, int times, int mode,
                                        TColor transparentColor, bool transparent) {
    return OverwritePaste(start, rect, times, mode, transparentColor, transparent, 0, false);
}
bool TFrameDesignHelper::PasteOverwriteReversed(int start, const TGridRect& rect, int times, int mode,
                                                TColor transparentColor, bool transparent) {
    return OverwritePaste(start, rect, times, mode, transparentColor, transparent, 0, true);
}
bool TFrameDesignHelper::PasteOverwriteMirrored(int start, const TGridRect& rect, int times, int mode,
                                                TColor transparentColor, bool transparent) {
    return OverwritePaste(start, rect, times, mode, transparentColor, transparent, 1, false);
}
bool TFrameDesignHelper::PasteOverwriteFlipped(int start, const TGridRect& rect, int times, int mode,
                                               TColor transparentColor, bool transparent) {
    return OverwritePaste(start, rect, times, mode, transparentColor, transparent, 2, false);
}
bool TFrameDesignHelper::PasteOverwriteSimple(int start, const TGridRect& rect, int times) {
    return PasteOverwrite(start, rect, times, 0, 0, false);
}

int TFrameDesignHelper::ChannelByColor(TColor sourceColor, TColor color) {
    switch (sourceColor & 0xFFFFFF) {
    case 0x0000FF: // red
    case 0x00FFFF: // yellow
    case 0xFF00FF: // magenta
        return int(color & 0xFF);
    case 0x00FF00: // green
    case 0xFFFF00: // cyan
        return int((color >> 8) & 0xFF);
    case 0xFF0000: // blue
    case 0xFFFFFF: // white
        return int((color >> 16) & 0xFF);
    default:
        return 0;
    }
}

TColor TFrameDesignHelper::LevelColor(TColor targetColor, int level) {
    const TColor l = TColor(level & 0xFF);
    switch (targetColor & 0xFFFFFF) {
    case 0x0000FF:
        return l; // red
    case 0x00FFFF:
        return l | l << 8; // yellow
    case 0x00FF00:
        return l << 8; // green
    case 0xFFFF00:
        return l << 8 | l << 16; // cyan
    case 0xFF0000:
        return l << 16; // blue
    case 0xFF00FF:
        return l | l << 16; // magenta
    case 0xFFFFFF:
        return l | l << 8 | l << 16; // white
    default:
        return 0;
    }
}

bool TFrameDesignHelper::PasteChannel(int start, const TGridRect& rect, TColor targetColor,
                                      TColor sourceColor, const TFrameData* base) {
    if (!PasteReady(rect)) return false;
    TFrameDataLayer* layer = CurrentLayer();
    TSection* s = EditSection();
    const int k = Clipboard->Count();
    const int n = s->Count();
    if (start < 0 || start > n || TooManyBeats(int64_t(n) + k)) return false;
    const int rows = LayerRows(*layer), cols = LayerCols(*layer);
    if (base && (base->Rows() != rows || base->Cols() != cols)) return false;
    std::unique_ptr<TFrameData> b = base ? base->Clone() : TFrameData::Create(rows, cols);
    const bool append = start + 1 == n;
    for (int j = 0; j < k; ++j) {
        const TFrameData& clip = *Clipboard->GetFrame(j);
        auto beat = b->Clone();
        for (int r = 0; r < clip.Rows(); ++r)
            for (int c = 0; c < clip.Cols(); ++c)
                beat->SetColor(rect.Top + r, rect.Left + c,
                               LevelColor(targetColor, ChannelByColor(sourceColor, clip.GetColor(r, c))));
        s->Insert(append ? start + 1 + j : start + j, std::move(beat));
    }
    return true;
}

#include "FrameDesign.moc"
