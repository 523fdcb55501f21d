#pragma once

#include <QWidget>

#include "studio/grid/FrameDataUnit.h"

class IBlockHost;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QToolButton;

/// The arithmetic of the block-action window: grow, shrink and move the block rectangle in one
/// of eight directions (tags 1 top left, 2 top, 3 top right, 4 right, 5 bottom right, 6 bottom,
/// 7 bottom left, 8 left), and which direction buttons stay enabled. A mask has bit (1 << tag)
/// set for each enabled tag.
namespace BlockAction {
/// Moves the sides outward by d (with the centre toggle also the opposite side of tags 2, 4, 6,
/// 8), then limits the rectangle to the grid.
void Grow(TGridRect& rect, int tag, int d, bool centre, int rows, int cols);
/// Moves the edges that tag names inward by d, each stopping at its opposite edge.
void Shrink(TGridRect& rect, int tag, int d);
/// Offsets the rectangle by d in the tag's direction and pushes it back inside the grid
/// without changing its size.
void Move(TGridRect& rect, int tag, int d, int rows, int cols);
/// Grow buttons that do not push a side already at the grid edge.
unsigned GrowMask(const TGridRect& rect, int rows, int cols);
/// The grow centre toggle: only when no side touches an edge.
bool GrowCentreEnabled(const TGridRect& rect, int rows, int cols);
/// Shrink buttons: none that move the left or right edge of a one-column block, none that move
/// the top or bottom edge of a one-row block.
unsigned ShrinkMask(const TGridRect& rect);
/// Move buttons that do not head into an edge the block already touches.
unsigned MoveMask(const TGridRect& rect, int rows, int cols);
} // namespace BlockAction

/// The block-action window "块操作": grows, shrinks and moves the editor's block rectangle by
/// "距离" cells; it never changes cells. Stays on top, frees itself when closed.
class TBlockActionFrm : public QWidget {
    Q_OBJECT
public:
    explicit TBlockActionFrm(IBlockHost* host, QWidget* parent = nullptr);

    /// True for the horizontal layout.
    bool Horizontal() const { return FHorizontal; }

    // ---- handlers
    void GrowGroupClick();   ///< "块扩张"
    void ShrinkGroupClick(); ///< "块收缩"
    void MoveGroupClick();   ///< "块移动"
    void GrowClick(int tag);
    void ShrinkClick(int tag);
    void MoveClick(int tag);
    void LayoutClick(); ///< "横列"

    /// Direction buttons by tag (index 0 unused).
    QToolButton* GrowButtons[9] = {};
    QToolButton* ShrinkButtons[9] = {};
    QToolButton* MoveButtons[9] = {};
    QToolButton* SpeedBDCenter = nullptr;
    QToolButton* SpeedBXcent = nullptr;
    QToolButton* SpeedBMCent = nullptr;
    QPushButton* GrowGroupButton = nullptr;
    QPushButton* ShrinkGroupButton = nullptr;
    QPushButton* MoveGroupButton = nullptr;
    QPushButton* LayoutButton = nullptr;
    QSpinBox* SpinEdit1 = nullptr;

protected:
    TBlockActionFrm(IBlockHost* host, bool horizontal, QWidget* parent);
    bool event(QEvent* event) override;

private:
    void Build();
    // The window is never narrower than its title needs, in the font it is drawn in now.
    void FitTitle();
    bool GridSize(int& rows, int& cols) const;
    void ApplyMask(QToolButton* const* buttons, unsigned mask);

    IBlockHost* FHost;
    bool FHorizontal;
    QSpacerItem* TitleRoom = nullptr;
};
