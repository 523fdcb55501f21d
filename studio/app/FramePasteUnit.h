#pragma once

#include "studio/app/BlockPasteUnit.h"

class TDialogColorLabel;

/// The beat paste dialog: `TBlockPasteFrm` over whole beats, with "透明色" for the transparent
/// overwrite. An overwrite is recorded for undo before it is made.
/// VexoForge's `forge::TFramePasteFrm` has no "透明色": it only turns the block paste to the beat clipboard and
/// the whole grid.
class TFramePasteFrm : public TBlockPasteFrm {
    Q_OBJECT
public:
    explicit TFramePasteFrm(IBlockHost* host, QWidget* parent = nullptr);

    void OkClick() override;

    TDialogColorLabel* TransparentColorLabel = nullptr; ///< "透明色", black at start
};
