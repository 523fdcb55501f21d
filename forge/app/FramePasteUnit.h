#pragma once

#include "forge/app/BlockPasteUnit.h"

namespace forge {

/// "节拍粘贴": the paste dialog over the beat clipboard and the whole grid.
/// VexoStudio's `TFramePasteFrm` adds "透明色" for a transparent overwrite.
class TFramePasteFrm : public TBlockPasteFrm {
    Q_OBJECT
public:
    explicit TFramePasteFrm(IBeatDialogHost* host, QWidget* parent = nullptr);

protected:
    TFrameList& Clipboard() const override;
    QRect PasteRect() const override;
    QString EmptyText() const override { return QStringLiteral("节拍剪贴板为空"); }
};

} // namespace forge
