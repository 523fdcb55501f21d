#pragma once

#include "studio/app/BlockCopyUnit.h"

/// The block clear dialog "块清除": the beat range and "填充色"; paints the block of every beat of
/// the range with the fill colour (no undo record).
/// VexoForge's `forge::TBlockClearFrm` has no "填充色": it clears the block to black as one undo step.
class TBlockClearFrm : public TBlockCopyFrm {
    Q_OBJECT
public:
    explicit TBlockClearFrm(IBlockHost* host, QWidget* parent = nullptr);

    void OkClick() override;

    TDialogColorLabel* FillColorLabel = nullptr; ///< "填充色", black at start
};
