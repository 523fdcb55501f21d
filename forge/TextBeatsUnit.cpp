/*
 * Turns a text into cells and scrolls them into the layer as new beats. SplitCharacters sorts each
 * character into full- or half-width by the first byte of its encoding. PictureSize and
 * RenderPicture lay those characters out along one axis and draw them into a black picture.
 * PictureToGrid thresholds that picture into a grid in one colour, and AppendScroll journals and
 * then appends the beats in which the grid enters from one edge and leaves by the other, so the
 * calls run in that order, each taking the previous result.
 */
#include "forge/TextBeatsUnit.h"

#include <algorithm>

#include <QFont>
#include <QPainter>

#include "forge/RangeEditUnit.h"
#include "forge/UndoUnit.h"
#include "platform/Gbk.h"

namespace forge::TextBeats {

std::vector<TCharacter> SplitCharacters(const QString& text) {
    std::vector<TCharacter> out;
    // Character by character (surrogate pairs kept together), each judged by its first byte in
    // the system's code page.
    for (int i = 0; i < text.size();) {
        // A high surrogate followed by another unit takes two units, so a character outside the
        // basic plane is encoded whole; a high surrogate at the very end is taken alone.
        const int n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        const QByteArray bytes = Gbk::Encode(ch);
        // A character that encodes to nothing counts as half-width.
        out.push_back({ch, !bytes.isEmpty() && uint8_t(bytes[0]) >= 0x80});
        i += n;
    }
    return out;
}

QSize PictureSize(const std::vector<TCharacter>& chars, const TTextStyle& s) {
    // Every character advances by its size + S, so the picture reaches the far end of the
    // furthest character and, with a positive spacing, the gap after the last one.
    int64_t pos = 1, end = 1;
    for (const TCharacter& c : chars) {
        // With W=16, S=2 and "A中" horizontally: A spans 1..9, 中 spans 11..27, pos ends at 29, so
        // the picture is 29 wide.
        const int64_t size = s.Horizontal ? (c.FullWidth ? s.Width : s.Width / 2) : s.Height;
        end = std::max(end, pos + size);
        pos += size + s.Spacing;
    }
    end = std::max(end, pos);
    // Capped one past the limit so a very long text still fits in int and RenderPicture can refuse
    // it by a side above MaxPictureSide.
    const int64_t clamped = std::clamp<int64_t>(end, 1, MaxPictureSide + 1);
    return s.Horizontal ? QSize(int(clamped), s.Height) : QSize(s.Width, int(clamped));
}

QImage RenderPicture(const std::vector<TCharacter>& chars, const TTextStyle& s) {
    const QSize size = PictureSize(chars, s);
    // Yields a null picture, which PictureToGrid turns into nullptr.
    if (size.width() > MaxPictureSide || size.height() > MaxPictureSide || s.Width < 1 || s.Height < 1)
        return {};
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const int W = s.Width, H = s.Height;
    QImage glyph(W, W, QImage::Format_RGB32);
    QFont font(s.Name);
    // Point size for W pixels at the given dpi: W=16 at 96 dpi gives 12 points; never below 1.
    font.setPointSize(std::max(1, W * 72 / std::max(s.Dpi, 1)));
    font.setBold(s.Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    // Red is read from the lowest byte, green from the next, blue from the third.
    const QColor colour(int(s.Colour & 0xFF), int((s.Colour >> 8) & 0xFF), int((s.Colour >> 16) & 0xFF));
    QPainter out(&picture);
    int pos = 1;
    for (const TCharacter& c : chars) {
        glyph.fill(Qt::black);
        // The glyph's resolution matches Dpi so the point size above draws at about W pixels.
        glyph.setDotsPerMeterX(int(s.Dpi / 0.0254));
        glyph.setDotsPerMeterY(int(s.Dpi / 0.0254));
        QPainter g(&glyph);
        g.setFont(font);
        g.setPen(colour);
        const int shift = (!s.Horizontal && !c.FullWidth) ? W / 4 : 0;
        g.drawText(QRect(shift, 0, W, W), Qt::AlignLeft | Qt::AlignTop, c.Text);
        g.end();
        if (s.Horizontal) {
            const int w = c.FullWidth ? W : W / 2;
            // The glyph's left w columns, stretched from W rows to the cell height H.
            out.drawImage(QRect(pos, 0, w, H), glyph, QRect(0, 0, w, W));
            pos += w + s.Spacing;
        } else {
            if (c.FullWidth)
                out.drawImage(QRect(0, pos, W, H), glyph, QRect(0, 0, W, W));
            else
                out.drawImage(QRect(W / 4, pos, W / 2, H), glyph, QRect(W / 4, 0, W / 2, W));
            pos += H + s.Spacing;
        }
    }
    return picture;
}

std::unique_ptr<TFrameData> PictureToGrid(const QImage& picture, TColor colour) {
    if (picture.isNull()) return nullptr;
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    // TFrameData takes rows first, so the picture's height is the grid's row count.
    auto grid = std::make_unique<TFrameData>(p.height(), p.width());
    int channel[3], threshold[3];
    for (int k = 0; k < 3; ++k) {
        channel[k] = int((colour >> (8 * k)) & 0xFF);
        threshold[k] = (channel[k] + 1) / 3; // round(c / 3): c / 3 never ends in a half
    }
    for (int y = 0; y < p.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            const int px[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            int out[3];
            for (int k = 0; k < 3; ++k)
                out[k] = px[k] > threshold[k] ? channel[k] : 0;
            grid->SetCell(y, x, RGB(out[0], out[1], out[2]));
        }
    }
    return grid;
}

TAppend AppendScroll(TLayer& layer, TUndo& undo, const TFrameData& grid, bool horizontal, int* appended) {
    const int R = layer.Rows(), C = layer.Cols(), r = grid.Rows(), c = grid.Cols();
    // Only the cross axis must fit; the grid may be any length along the scroll.
    if (horizontal ? r > R : c > C) return TAppend::TooLarge;
    // Grid length plus layer length lets the grid enter whole and leave completely: a 30-column
    // grid in a 16-column layer gives 46 beats, column 29 entering at k=29 and shifted out by
    // k=45, which is all black.
    const int64_t n = horizontal ? int64_t(c) + C : int64_t(r) + R;
    const int64_t after = layer.FrameCount() + n;
    if (!RangeEdit::FitsInMemory(layer, after)) return TAppend::TooMany;
    // Journalled before any beat is added; with only the blank placeholder present the record
    // starts at 0, where the first added beat takes the blank's place.
    undo.Push(layer.Placeholder() ? 0 : layer.FrameCount(), int(n), TUndo::ukAppended);
    TFrameData beat(R, C);
    // Centring offset: 16 layer rows and 12 grid rows give 2.
    const int o = horizontal ? (R - r) / 2 : (C - c) / 2;
    for (int64_t k = 0; k < n; ++k) {
        if (k > 0) {
            // Everything moves one column left (one row up); the far edge comes in black.
            auto next = std::make_unique<TFrameData>(R, C);
            for (int y = 0; y < R; ++y)
                for (int x = 0; x < C; ++x)
                    next->SetCell(y, x, horizontal ? beat.GetCell(y, x + 1) : beat.GetCell(y + 1, x));
            beat.Assign(*next);
        }
        const int line = int(k);
        if (horizontal && line < c)
            for (int i = 0; i < r; ++i)
                beat.SetCell(o + i, C - 1, grid.GetCell(i, line));
        if (!horizontal && line < r)
            for (int j = 0; j < c; ++j)
                beat.SetCell(R - 1, o + j, grid.GetCell(line, j));
        // Each appended beat is its own copy, so later shifts leave it unchanged.
        layer.AddFrame(std::make_unique<TFrameData>(beat));
    }
    if (appended) *appended = int(n);
    return TAppend::Appended;
}

} // namespace forge::TextBeats
