#include "view/AviFile.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace view {

namespace {

using i128 = __int128;

[[noreturn]] void Refuse(const QString& detail) {
    throw EAviOpenError(detail);
}

/// What an FFmpeg error code means to the user, in Chinese (FFmpeg's own texts are English).
QString ErrorText(int code) {
    if (code == AVERROR_INVALIDDATA) return QStringLiteral("视频数据已损坏");
    if (code == AVERROR_EOF) return QStringLiteral("文件提前结束，可能被截断");
    if (code == AVERROR(ENOMEM)) return QStringLiteral("内存不足");
    if (code == AVERROR_DECODER_NOT_FOUND) return QStringLiteral("没有这种视频的解码器");
    if (code == AVERROR_PATCHWELCOME || code == AVERROR(ENOSYS)) return QStringLiteral("不支持这种视频格式");
    if (code == AVERROR(EIO)) return QStringLiteral("文件读取出错");
    return QStringLiteral("视频数据无法读取（错误码%1）").arg(code);
}

/// A four-character code as text: its letters when they are printable, else its number.
QString FourCCText(uint32_t code) {
    QString text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((code >> (8 * i)) & 0xFF);
        if (c < 0x20 || c > 0x7E) return QStringLiteral("0x%1").arg(code, 8, 16, QChar('0'));
        text += QLatin1Char(c);
    }
    return QStringLiteral("\"%1\"").arg(text);
}

int64_t Clamp64(i128 v) {
    return int64_t(
        std::clamp<i128>(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

bool SizeInRange(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= TAviFile::MaxSide && h <= TAviFile::MaxSide && w * h <= TAviFile::MaxArea;
}

struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using TFramePtr = std::unique_ptr<AVFrame, FrameFree>;
using TPacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using TCodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

TFramePtr NewFrame() {
    TFramePtr f(av_frame_alloc());
    if (!f) throw EAviError(QStringLiteral("内存不足，无法读取视频画面"));
    return f;
}

/// One reading position in the file: FFmpeg's AVI demuxer reading the shared stream through
/// callbacks, so that the picture and the sound each keep their own place in the file.
class TDemux {
public:
    TDemux(TStream& stream, int64_t size) : Stream(stream), Size(size) {}
    ~TDemux() { Close(); }
    TDemux(const TDemux&) = delete;
    TDemux& operator=(const TDemux&) = delete;

    /// Opens the demuxer at the start of the file; gives FFmpeg's error code (0 on success).
    int Open() {
        Close();
        Pos = 0;
        constexpr int kBufferSize = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        if (!buffer) return AVERROR(ENOMEM);
        Io = avio_alloc_context(buffer, kBufferSize, 0, this, &TDemux::ReadPacket, nullptr, &TDemux::SeekTo);
        if (!Io) {
            av_free(buffer);
            return AVERROR(ENOMEM);
        }
        Fmt = avformat_alloc_context();
        if (!Fmt) return AVERROR(ENOMEM);
        Fmt->pb = Io;
        Fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        // The index lives in memory; a file cannot list more entries than its size allows.
        Fmt->max_index_size = unsigned(std::clamp<int64_t>(Size, 1 << 20, 64 << 20));
        const int r = avformat_open_input(&Fmt, nullptr, av_find_input_format("avi"), nullptr);
        if (r < 0) Fmt = nullptr; // freed by FFmpeg
        return r;
    }
    void Close() {
        if (Fmt) avformat_close_input(&Fmt);
        if (Io) {
            av_freep(&Io->buffer);
            avio_context_free(&Io);
        }
    }
    /// The next packet of stream `index` (false at the end of the file or on a read error).
    bool NextPacket(AVPacket* packet, int index) {
        for (;;) {
            av_packet_unref(packet);
            if (av_read_frame(Fmt, packet) < 0) return false;
            // An empty chunk (a dropped frame) is no packet: the decoder would take it for the end.
            if (packet->stream_index == index && packet->size > 0) return true;
        }
    }

    AVFormatContext* Fmt = nullptr;

private:
    static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
        auto* d = static_cast<TDemux*>(opaque);
        int64_t n = 0;
        try {
            d->Stream.SetPosition(d->Pos);
            n = d->Stream.Read(buffer, size);
        } catch (const EVexoError&) {
            return AVERROR(EIO);
        }
        if (n <= 0) return AVERROR_EOF;
        d->Pos += n;
        return int(n);
    }
    static int64_t SeekTo(void* opaque, int64_t offset, int whence) {
        auto* d = static_cast<TDemux*>(opaque);
        if (whence & AVSEEK_SIZE) return d->Size;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = d->Pos;
            break;
        case SEEK_END:
            base = d->Size;
            break;
        default:
            return AVERROR(EINVAL);
        }
        const i128 pos = i128(base) + offset;
        if (pos < 0 || pos > d->Size) return AVERROR(EINVAL);
        d->Pos = int64_t(pos);
        return d->Pos;
    }

    TStream& Stream;
    const int64_t Size;
    int64_t Pos = 0;
    AVIOContext* Io = nullptr;
};

constexpr uint32_t kDibCode = MKTAG('D', 'I', 'B', ' ');

uint32_t U32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

/// Reads `n` bytes at `at` of a stream of `size` bytes; false when they do not lie inside it.
bool ReadAt(TStream& stream, int64_t size, int64_t at, uint8_t* out, int64_t n) {
    if (at < 0 || n > size - at) return false;
    stream.SetPosition(at);
    return stream.Read(out, n) == n;
}

/// Walks the RIFF chunks from `at` to `end`, calling `visit(code, kind, data offset, data size)`
/// (kind: a list's kind, else 0) until it returns true; `budget` bounds the chunks looked at.
template <class F>
bool WalkChunks(TStream& stream, int64_t size, int64_t at, int64_t end, int& budget, F&& visit) {
    end = std::min(end, size);
    uint8_t h[12];
    while (at + 8 <= end && --budget > 0) {
        if (!ReadAt(stream, size, at, h, 8)) return false;
        const int64_t len = U32(h + 4);
        const bool list = U32(h) == MKTAG('L', 'I', 'S', 'T');
        if (list && (len < 4 || !ReadAt(stream, size, at + 8, h + 8, 4))) return false;
        if (visit(U32(h), list ? U32(h + 8) : 0u, at + (list ? 12 : 8), list ? len - 4 : len)) return true;
        at += 8 + len + (len & 1);
    }
    return false;
}

/// Whether the first video stream of the AVI file in `stream` stores its rows bottom-up: its
/// bitmap header's height is positive (also when the header is not found).
bool VideoRowsBottomUp(TStream& stream, int64_t size) {
    constexpr uint32_t kList = MKTAG('L', 'I', 'S', 'T');
    int budget = 4096;
    bool bottomUp = true;
    try {
        WalkChunks(stream, size, 12, size, budget,
                   [&](uint32_t code, uint32_t kind, int64_t at, int64_t len) {
                       if (code != kList || kind != MKTAG('h', 'd', 'r', 'l')) return false;
                       WalkChunks(stream, size, at, at + len, budget,
                                  [&](uint32_t c, uint32_t k, int64_t a, int64_t l) {
                                      if (c != kList || k != MKTAG('s', 't', 'r', 'l')) return false;
                                      bool video = false, found = false;
                                      WalkChunks(stream, size, a, a + l, budget,
                                                 [&](uint32_t c2, uint32_t, int64_t a2, int64_t l2) {
                                                     uint8_t b[12];
                                                     if (c2 == MKTAG('s', 't', 'r', 'h') && l2 >= 4 &&
                                                         ReadAt(stream, size, a2, b, 4))
                                                         video = U32(b) == MKTAG('v', 'i', 'd', 's');
                                                     if (c2 == MKTAG('s', 't', 'r', 'f') && video &&
                                                         l2 >= 12 && ReadAt(stream, size, a2, b, 12)) {
                                                         bottomUp = int32_t(U32(b + 8)) > 0;
                                                         found = true;
                                                     }
                                                     return found;
                                                 });
                                      return found;
                                  });
                       return true;
                   });
    } catch (const EVexoError&) {
    }
    return bottomUp;
}

/// A decoder for stream `st`; null with `error` set when FFmpeg has none or it does not open.
TCodecPtr OpenDecoder(const AVStream* st, int threads, QString& error) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        error = QStringLiteral("没有%1格式视频的解码器").arg(FourCCText(st->codecpar->codec_tag));
        return nullptr;
    }
    TCodecPtr dec(avcodec_alloc_context3(codec));
    if (!dec) {
        error = ErrorText(AVERROR(ENOMEM));
        return nullptr;
    }
    int r = avcodec_parameters_to_context(dec.get(), st->codecpar);
    if (r >= 0) {
        dec->thread_count = threads;
        dec->pkt_timebase = st->time_base;
        // The decoder refuses pictures larger than the player takes before it allocates them.
        dec->max_pixels = TAviFile::MaxArea;
        r = avcodec_open2(dec.get(), codec, nullptr);
    }
    if (r < 0) {
        error = ErrorText(r);
        return nullptr;
    }
    return dec;
}

} // namespace

// ---------------------------------------------------------------- TAviFileInfo

int64_t TAviFileInfo::LengthMs() const {
    if (Rate == 0) return 0;
    return Clamp64((i128(Length) * Scale * 1000 + Rate / 2) / Rate);
}

int TAviFileInfo::FrameIntervalMs() const {
    if (Rate == 0) return 1;
    const int64_t ms = Clamp64((i128(Scale) * 1000 + Rate / 2) / Rate);
    return int(std::clamp<int64_t>(ms, 1, std::numeric_limits<int>::max()));
}

int TAviFileInfo::FrameAt(int64_t ms) const {
    if (Length <= 0 || Scale == 0 || ms <= 0) return 0;
    const i128 frame = i128(ms) * Rate / (i128(Scale) * 1000);
    return int(std::min<i128>(frame, Length - 1));
}

int64_t TAviFileInfo::FrameStartMs(int index) const {
    if (Rate == 0 || index <= 0) return 0;
    const i128 span = i128(index) * Scale * 1000;
    return Clamp64((span + Rate - 1) / Rate);
}

// ---------------------------------------------------------------- TAviFile

struct TAviFile::TImpl {
    ~TImpl() { av_buffer_pool_uninit(&Pool); }
    std::unique_ptr<TStream> Stream;
    int64_t Size = 0;
    int Threads = 0;

    // The picture.
    std::unique_ptr<TDemux> Video;
    int VideoIndex = -1;
    int64_t StartPts = 0;
    TCodecPtr VideoDec;
    TPacketPtr Packet;
    TFramePtr Cur, Next; // the frame reached and one decoded past it
    int64_t CurIndex = -1, NextIndex = -1;
    std::deque<int64_t> SentSlots; // slots of the chunks sent that gave no picture yet
    bool VideoEnd = false;
    bool AtStart = true; // nothing read since the demuxer opened
    QString DecodeError;
    std::unique_ptr<SwsContext, SwsFree> Sws;
    AVBufferPool* Pool = nullptr; // freed once its last picture is gone
    size_t PoolBytes = 0;
    QImage Shown;
    int64_t ShownRequest = -1, ShownFrame = -1;

    // The sound (its own reading position, opened when first asked for).
    int AudioIndex = -1;
    std::unique_ptr<TDemux> Audio;
    TCodecPtr AudioDec;
    std::unique_ptr<SwrContext, SwrFree> Swr;
    TAviAudioFormat OutFormat;
    std::vector<uint8_t> Pending;
    size_t PendingAt = 0;
    int64_t SkipSamples = 0; // output samples before the seek target still to drop
    int64_t AudioTargetMs = 0;
    bool AudioEnd = true, AudioFlushed = false;

    /// The frame slot of a picture the decoder gives. An AVI stores no display times, only the
    /// slot of each chunk in decoding order. A decoder that reorders (B-frames) gives its
    /// pictures in display order, so the n-th picture out takes the n-th slot sent in (the slots
    /// of a run from a key frame are the same set in either order, and a dropped frame's slot is
    /// never sent); the timestamps it guesses lag by its delay and are missing for the pictures
    /// drained at the end. Any other decoder gives each picture with its own chunk's time.
    int64_t FrameIndexOf(const AVFrame* f) {
        int64_t sent = AV_NOPTS_VALUE;
        if (!SentSlots.empty()) sent = SentSlots.front(), SentSlots.pop_front();
        if (VideoDec->has_b_frames > 0 && sent != AV_NOPTS_VALUE) return sent;
        const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        if (ts != AV_NOPTS_VALUE) return ts - StartPts;
        return sent != AV_NOPTS_VALUE ? sent : CurIndex + 1;
    }
    /// Notes the slot of a chunk the decoder took.
    void Sent(const AVPacket* p) {
        const int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        if (ts != AV_NOPTS_VALUE)
            SentSlots.push_back(ts - StartPts);
        else
            SentSlots.push_back(SentSlots.empty() ? CurIndex + 1 : SentSlots.back() + 1);
        // A decoder holds only a few pictures; chunks that gave none (damaged data) are forgotten.
        if (SentSlots.size() > 64) SentSlots.pop_front();
    }
    void ResetVideo() {
        Cur.reset(), Next.reset();
        CurIndex = NextIndex = -1;
        VideoEnd = false;
        SentSlots.clear();
        avcodec_flush_buffers(VideoDec.get());
    }
    /// Moves the picture's reading position to the key frame at or before `index`.
    void SeekVideo(int64_t index) {
        ResetVideo();
        AtStart = false;
        if (av_seek_frame(Video->Fmt, VideoIndex, StartPts + index, AVSEEK_FLAG_BACKWARD) >= 0) return;
        if (av_seek_frame(Video->Fmt, VideoIndex, StartPts, AVSEEK_FLAG_BACKWARD) >= 0) return;
        // A file that cannot seek at all is read again from its start.
        if (const int r = Video->Open(); r < 0)
            throw EAviError(QStringLiteral("AVI视频无法读取：%1").arg(ErrorText(r)));
        AtStart = true;
    }
    /// Whether reaching `index` from the frame reached is quicker by seeking: a key frame lies
    /// beyond the next frame (the next frame itself is one decode either way).
    bool SeekIsShorter(int64_t index) const {
        // The first packets carry what the decoder needs once (a colour table): a fresh
        // demuxer decodes from the start.
        if (AtStart && CurIndex < 0) return false;
        if (CurIndex < 0 || index < CurIndex) return true;
        const AVStream* st = Video->Fmt->streams[VideoIndex];
        const int entry =
            av_index_search_timestamp(const_cast<AVStream*>(st), StartPts + index, AVSEEK_FLAG_BACKWARD);
        if (entry < 0) return false;
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(st), entry);
        return e && e->timestamp - StartPts > CurIndex + 1;
    }
    /// Decodes forward until the frame reached is the last one at or before `index` (or the
    /// first one of all when every frame lies after it).
    void Advance(int64_t index) {
        int errors = 0;
        for (;;) {
            if (Next) {
                if (NextIndex > index && Cur) return;
                Cur = std::move(Next), CurIndex = NextIndex;
                NextIndex = -1;
            }
            if (Cur && CurIndex >= index) return;
            if (VideoEnd) return;
            TFramePtr f = NewFrame();
            const int r = avcodec_receive_frame(VideoDec.get(), f.get());
            if (r == 0) {
                if (!SizeInRange(f->width, f->height)) continue;
                Next = std::move(f), NextIndex = FrameIndexOf(Next.get());
                continue;
            }
            if (r == AVERROR_EOF) {
                VideoEnd = true;
                return;
            }
            if (r != AVERROR(EAGAIN)) {
                DecodeError = ErrorText(r);
                if (++errors > 10000) return;
                continue;
            }
            if (!Video->NextPacket(Packet.get(), VideoIndex)) {
                avcodec_send_packet(VideoDec.get(), nullptr); // drain what the decoder holds
                continue;
            }
            if (const int s = avcodec_send_packet(VideoDec.get(), Packet.get()); s >= 0) {
                Sent(Packet.get());
            } else if (s != AVERROR(EAGAIN)) {
                DecodeError = ErrorText(s);
                if (++errors > 10000) return;
            }
        }
    }
    QImage Convert(const AVFrame* f) {
        const auto format = AVPixelFormat(f->format);
        // The scaler's vector code writes a little past the end of a row, so the picture lives
        // in a buffer of aligned rows with padding after the last one.
        const int stride = FFALIGN(f->width * 4, 64);
        const size_t bytes = size_t(stride) * size_t(f->height) + 256;
        // Buffers come from a pool: a picture given back when its last copy goes is used again.
        if (!Pool || PoolBytes != bytes) {
            av_buffer_pool_uninit(&Pool);
            Pool = av_buffer_pool_init(bytes, nullptr);
            PoolBytes = bytes;
        }
        AVBufferRef* buffer = Pool ? av_buffer_pool_get(Pool) : nullptr;
        if (!buffer) throw EAviError(QStringLiteral("内存不足，无法读取视频画面"));
        uchar* pixels = buffer->data;
        QImage img(
            pixels, f->width, f->height, stride, QImage::Format_RGB32,
            [](void* b) {
                auto* ref = static_cast<AVBufferRef*>(b);
                av_buffer_unref(&ref);
            },
            buffer);
        // Qt's 32-bit pixels lie in memory as B, G, R, A on this byte order.
        constexpr AVPixelFormat kTarget = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
        // Same size, so only colour conversion; bilinear chroma (the fast variant mixes up full-range 4:4:4).
        Sws.reset(sws_getCachedContext(Sws.release(), f->width, f->height, format, f->width, f->height,
                                       kTarget, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!Sws) throw EAviError(QStringLiteral("视频画面的像素格式无法识别"));
        uint8_t* dst[4] = {pixels, nullptr, nullptr, nullptr};
        const int dstStride[4] = {stride, 0, 0, 0};
        sws_scale(Sws.get(), f->data, f->linesize, 0, f->height, dst, dstStride);
        // A video's alpha (or a colour table's) is not shown: every pixel is opaque.
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
        if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA))
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    line[x] |= 0xFF000000u;
            }
        return img;
    }

    bool OpenAudio(const TAviAudioFormat& format) {
        if (AudioIndex < 0) return false;
        if (!Audio) {
            auto demux = std::make_unique<TDemux>(*Stream, Size);
            QString error;
            if (demux->Open() < 0) return false;
            TCodecPtr dec = OpenDecoder(demux->Fmt->streams[AudioIndex], 1, error);
            if (!dec) return false;
            Audio = std::move(demux), AudioDec = std::move(dec);
        }
        if (!Swr || format.SampleRate != OutFormat.SampleRate || format.Channels != OutFormat.Channels) {
            AVChannelLayout in{}, out{};
            if (AudioDec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
                av_channel_layout_check(&AudioDec->ch_layout) == 0)
                av_channel_layout_default(&in, AudioDec->ch_layout.nb_channels);
            else
                av_channel_layout_copy(&in, &AudioDec->ch_layout);
            av_channel_layout_default(&out, format.Channels);
            SwrContext* swr = nullptr;
            const int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, format.SampleRate, &in,
                                              AudioDec->sample_fmt, AudioDec->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&out);
            Swr.reset(swr);
            if (r < 0 || swr_init(Swr.get()) < 0) {
                Swr.reset();
                return false;
            }
            OutFormat = format;
        }
        return true;
    }
    /// Decodes the next piece of sound into `Pending`; false at the end.
    bool DecodeAudio() {
        TFramePtr f = NewFrame();
        for (int errors = 0; errors < 10000;) {
            const int r = avcodec_receive_frame(AudioDec.get(), f.get());
            if (r == 0) {
                // Samples may change format mid-stream; the converter follows the first one.
                if (f->sample_rate != AudioDec->sample_rate || f->format != AudioDec->sample_fmt ||
                    f->ch_layout.nb_channels != AudioDec->ch_layout.nb_channels)
                    continue;
                // Drop what lies before the seek target.
                if (f->best_effort_timestamp != AV_NOPTS_VALUE && SkipSamples < 0) {
                    const AVRational tb = Audio->Fmt->streams[AudioIndex]->time_base;
                    const int64_t start =
                        av_rescale_q(f->best_effort_timestamp, tb, {1, OutFormat.SampleRate});
                    const int64_t target = av_rescale(AudioTargetMs, OutFormat.SampleRate, 1000);
                    SkipSamples = std::max<int64_t>(0, target - start);
                }
                SkipSamples = std::max<int64_t>(SkipSamples, 0);
                return Resample(const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
            }
            if (r == AVERROR_EOF) {
                if (AudioFlushed) return false;
                AudioFlushed = true;
                return Resample(nullptr, 0);
            }
            if (r != AVERROR(EAGAIN)) {
                ++errors;
                continue;
            }
            if (!Audio->NextPacket(Packet.get(), AudioIndex)) {
                if (AudioEnd) return false;
                AudioEnd = true;
                avcodec_send_packet(AudioDec.get(), nullptr);
                continue;
            }
            if (avcodec_send_packet(AudioDec.get(), Packet.get()) < 0) ++errors;
        }
        return false;
    }
    bool Resample(const uint8_t** in, int samples) {
        const int room = swr_get_out_samples(Swr.get(), samples);
        if (room <= 0) return in != nullptr;
        Pending.resize(size_t(room) * size_t(OutFormat.BytesPerFrame()));
        uint8_t* out[1] = {Pending.data()};
        const int got = swr_convert(Swr.get(), out, room, in, samples);
        Pending.resize(size_t(std::max(got, 0)) * size_t(OutFormat.BytesPerFrame()));
        const int64_t skip = std::min<int64_t>(SkipSamples, std::max(got, 0));
        SkipSamples -= skip;
        PendingAt = size_t(skip) * size_t(OutFormat.BytesPerFrame());
        return true;
    }
};

TAviFile::TAviFile() : D(std::make_unique<TImpl>()) {}
TAviFile::~TAviFile() = default;

std::unique_ptr<TAviFile> TAviFile::Open(const QString& fileName) {
    std::unique_ptr<TStream> stream;
    try {
        stream = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyNone);
    } catch (const EIOError& e) {
        Refuse(e.Message());
    }
    return Read(std::move(stream));
}

std::unique_ptr<TAviFile> TAviFile::Read(std::unique_ptr<TStream> stream, int threads) {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        // No single block FFmpeg allocates for a video the player takes is larger than a
        // picture of the largest area at 8 bytes a pixel; a header that claims more (a chunk
        // size of a damaged file) is refused instead of being allocated and cleared.
        av_max_alloc(size_t(MaxArea) * 8 + (size_t(16) << 20));
        return true;
    }();
    (void)quiet;
    std::unique_ptr<TAviFile> file(new TAviFile);
    TImpl& d = *file->D;
    d.Stream = std::move(stream);
    d.Threads = threads;
    uint8_t h[12];
    int64_t got = 0;
    try {
        d.Size = d.Stream->GetSize();
        d.Stream->SetPosition(0);
        got = d.Stream->Read(h, 12);
    } catch (const EIOError& e) {
        Refuse(QStringLiteral("文件无法读取：") + e.Message());
    }
    if (d.Size < 12 || got != 12) Refuse(QStringLiteral("文件太短，不是完整的AVI视频"));
    if (std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "AVI ", 4) != 0)
        Refuse(QStringLiteral("这个文件不是AVI视频"));

    d.Video = std::make_unique<TDemux>(*d.Stream, d.Size);
    if (const int r = d.Video->Open(); r < 0)
        Refuse(QStringLiteral("视频文件无法读取：%1").arg(ErrorText(r)));
    AVFormatContext* fmt = d.Video->Fmt;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVMediaType type = fmt->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && d.VideoIndex < 0) d.VideoIndex = int(i);
        if (type == AVMEDIA_TYPE_AUDIO && d.AudioIndex < 0) d.AudioIndex = int(i);
    }
    if (d.VideoIndex < 0) Refuse(QStringLiteral("文件中没有视频"));
    AVStream* st = fmt->streams[d.VideoIndex];
    const AVCodecParameters* par = st->codecpar;
    if (!SizeInRange(par->width, par->height))
        Refuse(QStringLiteral("画面大小%1×%2超出范围").arg(par->width).arg(par->height));
    if (st->time_base.num <= 0 || st->time_base.den <= 0)
        Refuse(QStringLiteral("视频没有帧率"));
    // Uncompressed frames marked "DIB " (as older writers mark them) are the same pixels as
    // frames of compression 0: FFmpeg knows no decoder by that code, so they go to the raw
    // decoder as such, bottom-up unless the header says otherwise.
    if (par->codec_id == AV_CODEC_ID_NONE && par->codec_tag == kDibCode) {
        AVCodecParameters* raw = st->codecpar;
        raw->codec_id = AV_CODEC_ID_RAWVIDEO;
        raw->codec_tag = 0;
        if (VideoRowsBottomUp(*d.Stream, d.Size)) {
            static const char kBottomUp[9] = "BottomUp";
            const int at = std::max(raw->extradata_size, 0);
            auto* data = static_cast<uint8_t*>(
                av_mallocz(size_t(at) + sizeof kBottomUp + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!data) Refuse(ErrorText(AVERROR(ENOMEM)));
            if (at > 0) std::memcpy(data, raw->extradata, size_t(at));
            std::memcpy(data + at, kBottomUp, sizeof kBottomUp);
            av_free(raw->extradata);
            raw->extradata = data;
            raw->extradata_size = at + int(sizeof kBottomUp);
        }
    }
    QString error;
    d.VideoDec = OpenDecoder(st, threads, error);
    if (!d.VideoDec) Refuse(QStringLiteral("视频无法解码：%1").arg(error));
    d.Packet.reset(av_packet_alloc());
    if (!d.Packet) Refuse(ErrorText(AVERROR(ENOMEM)));
    d.StartPts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;

    // Every video chunk of an AVI is one tick of the stream's time base, the frame time.
    TAviFileInfo& info = file->FileInfo;
    info.Width = par->width;
    info.Height = par->height;
    info.Scale = uint32_t(st->time_base.num);
    info.Rate = uint32_t(st->time_base.den);
    // The length: after the last frame the index lists, else as the header gives it; a file
    // cannot hold more frames than it has 8-byte chunk headers.
    int64_t length = 0;
    if (const int entries = avformat_index_get_entries_count(st); entries > 0)
        length = avformat_index_get_entry(st, entries - 1)->timestamp - d.StartPts + 1;
    if (length <= 0 && st->duration != AV_NOPTS_VALUE) length = st->duration;
    if (length <= 0) length = st->nb_frames;
    length = std::min<int64_t>({length, d.Size / 8, std::numeric_limits<int32_t>::max()});
    if (length <= 0) Refuse(QStringLiteral("视频中没有画面"));
    info.Length = int32_t(length);

    if (d.AudioIndex >= 0) {
        const AVCodecParameters* a = fmt->streams[d.AudioIndex]->codecpar;
        if (!avcodec_find_decoder(a->codec_id) || a->sample_rate < 1 || a->sample_rate > 768000 ||
            a->ch_layout.nb_channels < 1 || a->ch_layout.nb_channels > 64)
            d.AudioIndex = -1;
    }

    // A video whose frames do not decode is refused now, not while it plays.
    try {
        (void)file->DecodeFrame(0);
    } catch (const EAviError&) {
        Refuse(QStringLiteral("视频的画面无法解码：%1")
                   .arg(d.DecodeError.isEmpty() ? QStringLiteral("视频数据中没有画面")
                                                : d.DecodeError));
    }
    return file;
}

QImage TAviFile::DecodeFrame(int index) {
    if (index < 0 || index >= FileInfo.Length) throw EAviError("视频画面序号超出范围");
    TImpl& d = *D;
    if (index == d.ShownRequest) return d.Shown;
    if (!d.Video->Fmt) throw EAviError(QStringLiteral("AVI视频无法再次读取"));
    if (d.SeekIsShorter(index)) d.SeekVideo(index);
    d.Advance(index);
    if (!d.Cur) {
        // The seek may have landed past the file's only decodable frames: try from the start.
        d.SeekVideo(0);
        d.Advance(index);
    }
    if (!d.Cur) throw EAviError(QStringLiteral("视频第%1帧无法解码").arg(index));
    if (d.CurIndex != d.ShownFrame || d.Shown.isNull()) {
        d.Shown = d.Convert(d.Cur.get());
        d.ShownFrame = d.CurIndex;
    }
    d.ShownRequest = index;
    return d.Shown;
}

bool TAviFile::HasAudio() const {
    return D->AudioIndex >= 0;
}

TAviAudioFormat TAviFile::NativeAudioFormat() const {
    if (D->AudioIndex < 0) return {};
    const AVCodecParameters* a = D->Video->Fmt->streams[D->AudioIndex]->codecpar;
    return {a->sample_rate, std::min(a->ch_layout.nb_channels, 2)};
}

void TAviFile::SeekAudio(int64_t ms, const TAviAudioFormat& format) {
    TImpl& d = *D;
    d.Pending.clear();
    d.PendingAt = 0;
    d.AudioEnd = true;
    if (format.SampleRate < 1 || format.Channels < 1 || format.Channels > 2 || !d.OpenAudio(format)) return;
    const AVStream* st = d.Audio->Fmt->streams[d.AudioIndex];
    const int64_t ts = av_rescale_q(std::max<int64_t>(ms, 0), {1, 1000}, st->time_base);
    if (av_seek_frame(d.Audio->Fmt, d.AudioIndex, ts, AVSEEK_FLAG_BACKWARD) < 0 && d.Audio->Open() < 0)
        return;
    avcodec_flush_buffers(d.AudioDec.get());
    swr_init(d.Swr.get());
    d.AudioTargetMs = std::max<int64_t>(ms, 0);
    d.SkipSamples = -1; // set from the first frame's time
    d.AudioEnd = d.AudioFlushed = false;
}

int64_t TAviFile::ReadAudio(char* buffer, int64_t bytes) {
    TImpl& d = *D;
    if (!d.Swr || d.OutFormat.Channels < 1) return 0;
    const int64_t frameBytes = d.OutFormat.BytesPerFrame();
    bytes -= bytes % frameBytes;
    int64_t done = 0;
    while (done < bytes) {
        if (d.PendingAt >= d.Pending.size()) {
            d.Pending.clear(), d.PendingAt = 0;
            if (!d.DecodeAudio()) break;
            continue;
        }
        const int64_t n = std::min<int64_t>(bytes - done, int64_t(d.Pending.size() - d.PendingAt));
        std::memcpy(buffer + done, d.Pending.data() + d.PendingAt, size_t(n));
        d.PendingAt += size_t(n);
        done += n;
    }
    return done;
}

QString AviTotalTimeText(int64_t lengthMs) {
    const int64_t seconds = (std::max<int64_t>(lengthMs, 0) + 500) / 1000;
    const int64_t h = seconds / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    QString text = QStringLiteral("总时间");
    if (h > 0) text += QStringLiteral("%1小时").arg(h);
    text += QStringLiteral("%1分%2秒").arg(m).arg(s);
    return text;
}

} // namespace view
