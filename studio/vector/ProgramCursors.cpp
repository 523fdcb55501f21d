/*
 * Makes the program's numbered cursors as drawn pictures and keeps the ones in use in a table of
 * screen cursors. Each number in `CursorRuns` gets a look from `LookOf`, a path from `FigurePath`
 * and one or two pictures from `DrawPlain` and `DrawRich`, which `Groups` builds once, on first
 * use. `LoadProgramCursor` turns a group's picture into a `QCursor`, and `RegisterProgramCursors`
 * stores one for every number through `SetScreenCursor`. `InitProgramCursors` registers only on
 * its first call; `ScreenCursor` falls back to the arrow for a number with no stored cursor.
 */
#include "studio/vector/ProgramCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

/// Runs of cursor numbers; the numbers between the runs have no cursor.
constexpr int CursorRuns[][2] = {{247, 256}, {258, 266}, {268, 288}, {290, 299}, {301, 310}, {313, 313},
                                 {315, 330}, {333, 335}, {337, 339}, {341, 358}, {362, 365}, {367, 369},
                                 {371, 371}, {374, 374}, {380, 387}, {389, 398}};

// Side of every picture in pixels; the centred figures turn about its middle, (16, 16).
constexpr int CursorSize = 32;

enum class TFigure { Pointer, Anchor, Handle, Pan, Move, Corner, Resize, Skew, Rotate };

// What a number looks like: the figure, how it is turned, whether the anchor square is solid, and
// whether a second picture is drawn.
struct TCursorLook {
    TFigure Figure = TFigure::Pointer;
    // Qt's rotate turns clockwise on the y-down image, so 90 points the figure south; 381 gets an
    // upright resize arrow.
    double Angle = 0; // degrees, clockwise from east
    bool Filled = false;
    bool Rich = false; // the group has a second, coloured picture
};

/// What cursor `id` shows: the designer's frame, point and perspective cursors have their own
/// figures; the other numbers show the pointer with a mark of their own.
TCursorLook LookOf(int id) {
    TCursorLook look;
    switch (id) {
    case 248:
    case 287:
        look = {TFigure::Anchor, 0, true, false};
        break;
    case 249:
    case 285:
        look = {TFigure::Anchor, 0, false, false};
        break;
    case 342:
        look = {TFigure::Handle, 0, false, true};
        break;
    case 252:
        look = {TFigure::Pan, 0, false, true};
        break;
    case 313:
        look = {TFigure::Move, 0, false, true};
        break;
    case 288:
        look = {TFigure::Corner, 0, false, true};
        break;
    case 381:
        look = {TFigure::Resize, 90, false, true};
        break;
    case 382:
        look = {TFigure::Resize, 0, false, true};
        break;
    case 383:
        look = {TFigure::Resize, 45, false, true};
        break;
    case 384:
        look = {TFigure::Resize, -45, false, true};
        break;
    case 385:
        look = {TFigure::Skew, 0, false, true};
        break;
    case 386:
        look = {TFigure::Skew, 90, false, true};
        break;
    default:
        break;
    }
    // Rotate cursors 391 … 398: east, south-east, south, south-west, west, north-west, north, north-east.
    if (id >= 391 && id <= 398) look = {TFigure::Rotate, 45.0 * (id - 391), false, true};
    // Numbers not named above keep the default: the plain pointer with no second picture.
    return look;
}

// A horizontal double-headed arrow centred on the origin, `len` from tip to tip; the shaft is 3
// wide and each head 6 deep.
QPainterPath DoubleArrow(double len) {
    QPainterPath p;
    const double h = len / 2, w = 3, head = 6;
    p.moveTo(-h, 0);
    p.lineTo(-h + head, -head);
    p.lineTo(-h + head, -w / 2);
    p.lineTo(h - head, -w / 2);
    p.lineTo(h - head, -head);
    p.lineTo(h, 0);
    p.lineTo(h - head, head);
    p.lineTo(h - head, w / 2);
    p.lineTo(-h + head, w / 2);
    p.lineTo(-h + head, head);
    p.closeSubpath();
    return p;
}

// The arrow outline with its tip at the origin, which is where the pointer figures put their hot
// spot.
QPainterPath PointerPath() {
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(0, 17);
    p.lineTo(4, 13);
    p.lineTo(7, 20);
    p.lineTo(10, 19);
    p.lineTo(7, 12);
    p.lineTo(12, 12);
    p.closeSubpath();
    return p;
}

/// The figure of `id` in cursor coordinates, and its hot spot.
QPainterPath FigurePath(int id, const TCursorLook& look, QPoint& hot) {
    QPainterPath p;
    const QPointF c(CursorSize / 2.0, CursorSize / 2.0);
    switch (look.Figure) {
    case TFigure::Resize:
    case TFigure::Skew: {
        QPainterPath arrow = DoubleArrow(look.Figure == TFigure::Resize ? 24 : 20);
        if (look.Figure == TFigure::Skew) {
            // Two opposite arrows side by side, as the sides slide against each other.
            QPainterPath upper = arrow.translated(0, -5), lower = arrow.translated(0, 5);
            arrow = upper.united(lower);
        }
        // Both arrows are built about the origin and turned before being moved to the centre, so
        // they turn about the picture's middle.
        p = QTransform().translate(c.x(), c.y()).rotate(look.Angle).map(arrow);
        hot = c.toPoint();
        break;
    }
    case TFigure::Move:
    case TFigure::Pan: {
        QPainterPath arrow = DoubleArrow(look.Figure == TFigure::Move ? 26 : 20);
        // The arrow and a copy turned a quarter turn are joined into one cross before the move to
        // the centre.
        p = arrow.united(QTransform().rotate(90).map(arrow)).translated(c);
        if (look.Figure == TFigure::Pan) p.addEllipse(c, 5, 5);
        hot = c.toPoint();
        break;
    }
    case TFigure::Rotate: {
        // A three-quarter arc with an arrow head, turned to the direction of the mouse.
        QPainterPath arc;
        // The arc starts at 30° and sweeps 240°; its end, read below, is where the arrow head
        // sits, so the head follows the arc when `Angle` turns it.
        arc.arcMoveTo(QRectF(-9, -9, 18, 18), 30);
        arc.arcTo(QRectF(-9, -9, 18, 18), 30, 240);
        QPainterPathStroker stroker;
        stroker.setWidth(3);
        QPainterPath ring = stroker.createStroke(arc);
        QPainterPath head;
        const QPointF e = arc.currentPosition();
        head.moveTo(e + QPointF(-6, -2));
        head.lineTo(e + QPointF(5, -3));
        head.lineTo(e + QPointF(1, 7));
        head.closeSubpath();
        p = QTransform().translate(c.x(), c.y()).rotate(look.Angle).map(ring.united(head));
        hot = c.toPoint();
        break;
    }
    case TFigure::Corner: {
        p.addRect(QRectF(c.x() - 1, 4, 2, 24));
        p.addRect(QRectF(4, c.y() - 1, 24, 2));
        // The two bars overlap in the middle; merging them into one outline keeps the crossing
        // filled under Qt's default odd-even fill. The square is added afterwards and does not
        // touch the bars.
        p = p.simplified();
        p.addRect(QRectF(c.x() + 3, c.y() + 3, 7, 7));
        hot = c.toPoint();
        break;
    }
    case TFigure::Anchor:
    case TFigure::Handle:
    case TFigure::Pointer: {
        p = PointerPath();
        hot = QPoint(0, 0);
        QPainterPath mark;
        // An unfilled anchor becomes an 8-pixel square with a 4-pixel hole.
        if (look.Figure == TFigure::Anchor) {
            mark.addRect(QRectF(15, 15, 8, 8));
            if (!look.Filled) {
                QPainterPath inner;
                inner.addRect(QRectF(17, 17, 4, 4));
                mark = mark.subtracted(inner);
            }
        } else if (look.Figure == TFigure::Handle)
            mark.addEllipse(QRectF(15, 15, 9, 9));
        else {
            // The plain pointers carry a row of dots that tells their number apart.
            const int code = id - 246;
            // Each set bit of the number less 246 adds a 3-pixel dot, four to a row. Example: 250
            // gives 4, only bit 2, so one dot at (22, 16). The largest number, 398, gives 152 and
            // fits the eight bits.
            for (int bit = 0; bit < 8; ++bit)
                if (code & (1 << bit)) mark.addRect(QRectF(14 + (bit % 4) * 4, 16 + (bit / 4) * 4, 3, 3));
        }
        p.addPath(mark);
        break;
    }
    }
    return p;
}

/// The plain picture: black figure, white outline, everything else transparent.
TCursorImage DrawPlain(int id, const TCursorLook& look) {
    TCursorImage out;
    QImage img(CursorSize, CursorSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QPainterPath path = FigurePath(id, look, out.HotSpot);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // No antialiasing and a white outline around the black figure, so the picture needs no partial
    // alpha.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::black);
    painter.drawPath(path);
    painter.end();
    out.Image = img;
    return out;
}

/// The richer picture: a coloured, antialiased figure over a soft shadow.
TCursorImage DrawRich(int id, const TCursorLook& look) {
    TCursorImage out;
    QImage img(CursorSize, CursorSize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QPainterPath path = FigurePath(id, look, out.HotSpot);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    // The shadow is the same path moved 1.5 pixels right and down at alpha 70, drawn first so the
    // figure covers all but its edge.
    painter.drawPath(path.translated(1.5, 1.5));
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.setBrush(QColor(20, 90, 200));
    painter.drawPath(path);
    painter.end();
    out.Image = img;
    return out;
}

std::map<int, TCursorGroup>& Groups() {
    // Built once, on the first call, from the full number list: every number gets its plain
    // picture first, and rich looks get the coloured one second.
    static std::map<int, TCursorGroup> groups = [] {
        std::map<int, TCursorGroup> made;
        for (int id : ProgramCursorIds()) {
            const TCursorLook look = LookOf(id);
            TCursorGroup& g = made[id];
            g.Images.push_back(DrawPlain(id, look));
            if (look.Rich) g.Images.push_back(DrawRich(id, look));
        }
        return made;
    }();
    return groups;
}

// The cursors handed to the screen, by number; a number is present only after `SetScreenCursor`
// stored one.
std::map<int, QCursor>& Screen() {
    static std::map<int, QCursor> screen;
    return screen;
}

// How many `InitProgramCursors` calls have no matching `FinalizeProgramCursors` yet.
int InitCount = 0;

} // namespace

// All numbers of the runs in ascending order, expanded once; 247 to 256 gives ten numbers, and 257
// has none.
const std::vector<int>& ProgramCursorIds() {
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (const auto& run : CursorRuns)
            for (int id = run[0]; id <= run[1]; ++id)
                all.push_back(id);
        return all;
    }();
    return ids;
}

// Null for any number outside the runs.
const TCursorGroup* FindCursorGroup(int id) {
    const auto& groups = Groups();
    const auto it = groups.find(id);
    return it == groups.end() ? nullptr : &it->second;
}

std::optional<QCursor> LoadProgramCursor(int id, bool preferSecond) {
    const TCursorGroup* group = FindCursorGroup(id);
    if (!group || group->Images.empty()) return std::nullopt;
    // The second picture when asked for and present, otherwise the first: a group with one picture
    // gives index min(1, 0) = 0 even with `preferSecond`.
    const size_t index = std::min<size_t>(preferSecond ? 1 : 0, group->Images.size() - 1);
    const TCursorImage& image = group->Images[index];
    if (image.Image.isNull()) return std::nullopt;
    // The hot spot is where the figure was drawn: (0, 0) for the pointer figures, the middle for
    // the others.
    return QCursor(QPixmap::fromImage(image.Image), image.HotSpot.x(), image.HotSpot.y());
}

void RegisterProgramCursors() {
    // Every windowing system this program runs on shows colour cursors with alpha.
    const bool preferSecond = true;
    // A number whose picture cannot be made is erased from the table instead of keeping an old
    // cursor.
    for (int id : ProgramCursorIds())
        SetScreenCursor(id, LoadProgramCursor(id, preferSecond));
}

void InitProgramCursors() {
    // Only the first call draws and registers; nested calls only count, and a call after the count
    // fell back to 0 registers again.
    if (InitCount++ == 0) RegisterProgramCursors();
}

void FinalizeProgramCursors() {
    // The count never goes below zero; the registered cursors stay in the table.
    if (InitCount > 0) --InitCount;
}

QCursor ScreenCursor(int id) {
    const auto& screen = Screen();
    const auto it = screen.find(id);
    // A copy of the stored cursor, or the standard arrow when the number has none.
    return it == screen.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

bool HasScreenCursor(int id) {
    return Screen().count(id) != 0;
}

// An empty cursor erases the number, so `ScreenCursor` then gives the arrow and `HasScreenCursor`
// false.
void SetScreenCursor(int id, const std::optional<QCursor>& cursor) {
    if (cursor)
        Screen()[id] = *cursor;
    else
        Screen().erase(id);
}
