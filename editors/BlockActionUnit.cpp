/*
 * Lets the user grow, shrink and move the block area of the current grid layer one direction at a
 * time, and shows these commands in a small tool window. Directions are tags 1 to 8 going
 * clockwise from the top-left corner (2 top, 4 right, 6 bottom, 8 left), and each is kept as bit
 * `tag` of a mask. The functions in `BlockAction` work only on a `TGridRect` and the grid size.
 * The window reads the area through `IBlockHost`, changes it, writes it back and then tells the
 * host the grid changed. The direction buttons stay disabled until their group's button is
 * pressed, which enables only the directions the area can still take.
 */
#include "editors/BlockActionUnit.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "editors/BlockHost.h"
#include "platform/ui/DialogKit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

namespace BlockAction {

namespace {
// Builds a mask with bit t set for each tag t, so bit 0 is never used; for example {1, 8, 7} gives
// 0x182.
constexpr unsigned Bits(std::initializer_list<int> tags) {
    unsigned m = 0;
    for (int t : tags)
        m |= 1u << t;
    return m;
}
constexpr unsigned kAll = Bits({1, 2, 3, 4, 5, 6, 7, 8});
constexpr unsigned kLeftEdge = Bits({1, 8, 7});
constexpr unsigned kTopEdge = Bits({1, 2, 3});
constexpr unsigned kRightEdge = Bits({3, 4, 5});
constexpr unsigned kBottomEdge = Bits({7, 6, 5});

// Clears the directions that would push an edge already lying on the grid border; for example, an
// area with Left 0 loses tags 1, 8 and 7.
unsigned EdgeMask(const TGridRect& r, int rows, int cols) {
    unsigned m = kAll;
    if (r.Left == 0) m &= ~kLeftEdge;
    if (r.Top == 0) m &= ~kTopEdge;
    if (r.Right == cols - 1) m &= ~kRightEdge;
    if (r.Bottom == rows - 1) m &= ~kBottomEdge;
    return m;
}
} // namespace

// Moves the edges that `tag` names outward by `d`. With `centre`, a side tag also moves the
// opposite edge, so the area grows evenly; corner tags ignore it. The result is then clamped to
// the grid. An unknown tag returns before clamping and leaves `r` as it was.
void Grow(TGridRect& r, int tag, int d, bool centre, int rows, int cols) {
    switch (tag) {
    case 1:
        r.Left -= d, r.Top -= d;
        break;
    case 2:
        r.Top -= d;
        if (centre) r.Bottom += d;
        break;
    case 3:
        r.Top -= d, r.Right += d;
        break;
    case 4:
        r.Right += d;
        if (centre) r.Left -= d;
        break;
    case 5:
        r.Right += d, r.Bottom += d;
        break;
    case 6:
        r.Bottom += d;
        if (centre) r.Top -= d;
        break;
    case 7:
        r.Left -= d, r.Bottom += d;
        break;
    case 8:
        r.Left -= d;
        if (centre) r.Right += d;
        break;
    default:
        return;
    }
    if (r.Left < 0) r.Left = 0;
    if (r.Top < 0) r.Top = 0;
    if (r.Right >= cols) r.Right = cols - 1;
    if (r.Bottom >= rows) r.Bottom = rows - 1;
}

// Moves the edges that `tag` names inward by `d` without letting one pass its opposite edge. For
// example, Left 2, Right 4, d 5 and tag 8 give Left min(7, 4) = 4, a single column. Tags outside 1
// to 8 change nothing.
void Shrink(TGridRect& r, int tag, int d) {
    const bool left = tag == 1 || tag == 7 || tag == 8;
    const bool top = tag == 1 || tag == 2 || tag == 3;
    const bool right = tag == 3 || tag == 4 || tag == 5;
    const bool bottom = tag == 5 || tag == 6 || tag == 7;
    if (left) r.Left = std::min(r.Left + d, r.Right);
    if (top) r.Top = std::min(r.Top + d, r.Bottom);
    if (right) r.Right = std::max(r.Right - d, r.Left);
    if (bottom) r.Bottom = std::max(r.Bottom - d, r.Top);
}

// Shifts the whole area by `d` along the tag's direction, then pushes it back inside the grid so
// its size is kept. For example, Left 1, d 3 and tag 8 give Left -2, and the offset of +2 brings
// Left back to 0 and Right two columns back.
void Move(TGridRect& r, int tag, int d, int rows, int cols) {
    // Index 0 is unused, so the tables can be indexed by tag directly.
    static const int dx[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
    static const int dy[9] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
    if (tag < 1 || tag > 8) return;
    auto offset = [&r](int x, int y) {
        r.Left += x, r.Right += x;
        r.Top += y, r.Bottom += y;
    };
    offset(dx[tag] * d, dy[tag] * d);
    if (r.Left <= 0) offset(-r.Left, 0);
    if (r.Top <= 0) offset(0, -r.Top);
    if (r.Right >= cols) offset(cols - 1 - r.Right, 0);
    if (r.Bottom >= rows) offset(0, rows - 1 - r.Bottom);
}

unsigned GrowMask(const TGridRect& r, int rows, int cols) {
    return EdgeMask(r, rows, cols);
}

// The centre toggle is enabled only when no edge lies on the grid border.
bool GrowCentreEnabled(const TGridRect& r, int rows, int cols) {
    return r.Left != 0 && r.Top != 0 && r.Right != cols - 1 && r.Bottom != rows - 1;
}

// A single column can't lose a left or right edge, which leaves only tags 2 and 6. A single row
// leaves only tags 4 and 8. A single cell leaves no tags at all.
unsigned ShrinkMask(const TGridRect& r) {
    unsigned m = kAll;
    if (r.Left == r.Right) m &= ~Bits({1, 3, 4, 5, 7, 8});
    if (r.Top == r.Bottom) m &= ~Bits({1, 2, 3, 5, 6, 7});
    return m;
}

unsigned MoveMask(const TGridRect& r, int rows, int cols) {
    return EdgeMask(r, rows, cols);
}

} // namespace BlockAction

// ---------------------------------------------------------------- window

TBlockActionFrm::TBlockActionFrm(IBlockHost* host, QWidget* parent) : TBlockActionFrm(host, false, parent) {}

// The window is an always-on-top tool window that frees itself when closed. `horizontal` chooses
// whether the three groups are stacked or placed side by side.
TBlockActionFrm::TBlockActionFrm(IBlockHost* host, bool horizontal, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FHost(host), FHorizontal(horizontal) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("块操作"));
    Build();
}

void TBlockActionFrm::Build() {
    // Grid cell of each tag around the centre (row, column).
    static const int pos[9][2] = {{1, 1}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}};
    // Shrink arrows point inward, because tag 1 moves the top-left corner toward the bottom right.
    static const char* const outward[9] = {"", "↖", "↑", "↗", "→", "↘", "↓", "↙", "←"};
    static const char* const inward[9] = {"", "↘", "↓", "↙", "←", "↖", "↑", "↗", "→"};
    static const char* const growNames[9] = {
        "",          "SpeedBDUL",   "SpeedBDup", "SpeedBDUR",  "SpeedBDRight",
        "SpeedBDDR", "SpeedBDDown", "SpeedBDDL", "SpeedBDLeft"};
    static const char* const shrinkNames[9] = {"",          "SpeedBXDR",   "SpeedBXDown",
                                               "SpeedBXDL", "SpeedBXLeft", "SpeedBXuL",
                                               "SpeedBXUP", "SpeedBXUR",   "SpeedBXRight"};
    static const char* const moveNames[9] = {
        "",          "SpeedBMUL",   "SpeedBMup", "SpeedBMUR",  "SpeedBMRight",
        "SpeedBMDR", "SpeedBMDown", "SpeedBMDL", "SpeedBMLeft"};

    // Builds a 3×3 grid of the eight tag buttons around a centre button. Each button passes its
    // tag to `click` and starts disabled.
    auto group = [this](QToolButton** buttons, const char* const* names, const char* const* arrows,
                        QToolButton*& centre, const char* centreName, void (TBlockActionFrm::*click)(int)) {
        auto* grid = new QGridLayout;
        grid->setSpacing(2);
        for (int tag = 1; tag <= 8; ++tag) {
            auto* b = new QToolButton(this);
            b->setObjectName(QString::fromLatin1(names[tag]));
            b->setText(QString::fromUtf8(arrows[tag]));
            b->setEnabled(false);
            connect(b, &QToolButton::clicked, this, [this, click, tag] { (this->*click)(tag); });
            grid->addWidget(b, pos[tag][0], pos[tag][1]);
            buttons[tag] = b;
        }
        centre = new QToolButton(this);
        centre->setObjectName(QString::fromLatin1(centreName));
        centre->setText(QStringLiteral("●"));
        centre->setEnabled(false);
        grid->addWidget(centre, 1, 1);
        return grid;
    };
    auto button = [this](const QString& text, void (TBlockActionFrm::*click)()) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };

    QGridLayout* growGrid =
        group(GrowButtons, growNames, outward, SpeedBDCenter, "SpeedBDCenter", &TBlockActionFrm::GrowClick);
    // Only the grow centre can be checked; `GrowClick` reads its state as the `centre` flag of
    // `Grow`.
    SpeedBDCenter->setCheckable(true);
    QGridLayout* shrinkGrid =
        group(ShrinkButtons, shrinkNames, inward, SpeedBXcent, "SpeedBXcent", &TBlockActionFrm::ShrinkClick);
    QGridLayout* moveGrid =
        group(MoveButtons, moveNames, outward, SpeedBMCent, "SpeedBMCent", &TBlockActionFrm::MoveClick);
    GrowGroupButton = button(QStringLiteral("块扩张"), &TBlockActionFrm::GrowGroupClick);
    ShrinkGroupButton = button(QStringLiteral("块收缩"), &TBlockActionFrm::ShrinkGroupClick);
    MoveGroupButton = button(QStringLiteral("块移动"), &TBlockActionFrm::MoveGroupClick);
    LayoutButton = button(QStringLiteral("横列"), &TBlockActionFrm::LayoutClick);
    // The distance `d` that every grow, shrink and move uses, from 1 to 200 cells.
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(1, 200);
    SpinEdit1->setValue(1);
    auto* distance = new QHBoxLayout;
    distance->addWidget(new QLabel(QStringLiteral("距离"), this));
    distance->addWidget(SpinEdit1);

    // Vertical: the groups one under another; horizontal: side by side. Under them, room as wide
    // as the title: the vertical groups alone are narrower than "块操作" in a title bar.
    auto* window = new QVBoxLayout(this);
    auto* outer = new QBoxLayout(FHorizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    window->addLayout(outer);
    // A spacer as wide as the title bar needs, so the window never gets narrower than its title.
    TitleRoom = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    window->addItem(TitleRoom);
    FitTitle();
    auto column = [outer](QLayout* top, QWidget* under) {
        auto* v = new QVBoxLayout;
        v->addLayout(top);
        v->addWidget(under);
        outer->addLayout(v);
    };
    if (FHorizontal) {
        column(growGrid, GrowGroupButton);
        column(shrinkGrid, ShrinkGroupButton);
        auto* v = new QVBoxLayout;
        v->addLayout(moveGrid);
        v->addLayout(distance);
        v->addWidget(MoveGroupButton);
        outer->addLayout(v);
        outer->addWidget(LayoutButton);
    } else {
        outer->addLayout(growGrid);
        outer->addWidget(GrowGroupButton);
        outer->addLayout(shrinkGrid);
        outer->addWidget(ShrinkGroupButton);
        outer->addLayout(moveGrid);
        outer->addLayout(distance);
        outer->addWidget(MoveGroupButton);
        outer->addWidget(LayoutButton);
    }
}

// Resizes the title spacer to the width of the current title and font, then lets the layout work
// out the window's least size again.
void TBlockActionFrm::FitTitle() {
    TitleRoom->changeSize(DialogKit::TitleBarWidth(windowTitle()), 0, QSizePolicy::Minimum,
                          QSizePolicy::Fixed);
    if (!layout()) return;
    layout()->invalidate();
    // A shown window takes its new least size at once.
    if (isVisible()) layout()->activate();
}

// The base class handles the event first. The `TitleRoom` check covers events that come before
// `Build` has made the spacer, such as the title set in the constructor.
bool TBlockActionFrm::event(QEvent* event) {
    const bool done = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ApplicationFontChange:
    case QEvent::FontChange:
    case QEvent::WindowTitleChange:
        if (TitleRoom) FitTitle();
        break;
    default:
        break;
    }
    return done;
}

// Rows and columns come from the engine's current layer. The result is false, with both set to 0,
// when there is no engine, no layer or an empty layer.
bool IBlockHost::BlockGridSize(int& rows, int& cols) {
    rows = cols = 0;
    TFrameDesignHelper* engine = BlockEngine();
    TFrameDataLayer* layer = engine ? engine->CurrentLayer() : nullptr;
    if (!layer) return false;
    rows = layer->Rows();
    cols = layer->Cols();
    return rows > 0 && cols > 0;
}

// False when the window has no host.
bool TBlockActionFrm::GridSize(int& rows, int& cols) const {
    rows = cols = 0;
    return FHost && FHost->BlockGridSize(rows, cols);
}

// Enables each tag button whose bit is set in the mask.
void TBlockActionFrm::ApplyMask(QToolButton* const* buttons, unsigned mask) {
    for (int tag = 1; tag <= 8; ++tag)
        buttons[tag]->setEnabled((mask >> tag) & 1u);
}

// Works out from the present area which grow directions are possible, and whether the even-growth
// centre can be used.
void TBlockActionFrm::GrowGroupClick() {
    int rows, cols;
    if (!GridSize(rows, cols)) return;
    const TGridRect r = FHost->BlockArea();
    ApplyMask(GrowButtons, BlockAction::GrowMask(r, rows, cols));
    SpeedBDCenter->setEnabled(BlockAction::GrowCentreEnabled(r, rows, cols));
}

void TBlockActionFrm::ShrinkGroupClick() {
    int rows, cols;
    if (!GridSize(rows, cols)) return;
    ApplyMask(ShrinkButtons, BlockAction::ShrinkMask(FHost->BlockArea()));
}

void TBlockActionFrm::MoveGroupClick() {
    int rows, cols;
    if (!GridSize(rows, cols)) return;
    ApplyMask(MoveButtons, BlockAction::MoveMask(FHost->BlockArea(), rows, cols));
}

// The area is written back before the group is refreshed, because the refresh reads it from the
// host. After it the refresh disables any direction that has reached the border.
void TBlockActionFrm::GrowClick(int tag) {
    int rows, cols;
    if (!GridSize(rows, cols)) return;
    TGridRect r = FHost->BlockArea();
    BlockAction::Grow(r, tag, SpinEdit1->value(), SpeedBDCenter->isChecked(), rows, cols);
    FHost->SetBlockArea(r);
    GrowGroupClick();
    FHost->GridChanged();
}

void TBlockActionFrm::ShrinkClick(int tag) {
    int rows, cols;
    if (!GridSize(rows, cols)) return;
    TGridRect r = FHost->BlockArea();
    BlockAction::Shrink(r, tag, SpinEdit1->value());
    FHost->SetBlockArea(r);
    ShrinkGroupClick();
    FHost->GridChanged();
}

void TBlockActionFrm::MoveClick(int tag) {
    int rows, cols;
    if (!GridSize(rows, cols)) return;
    TGridRect r = FHost->BlockArea();
    BlockAction::Move(r, tag, SpinEdit1->value(), rows, cols);
    FHost->SetBlockArea(r);
    MoveGroupClick();
    FHost->GridChanged();
}

// Asks the host to show the window in the other orientation.
void TBlockActionFrm::LayoutClick() {
    if (FHost) FHost->ShowBlockActionWindow(!FHorizontal);
}
