#pragma once

#include "forge/app/BlockPasteUnit.h"

namespace forge {

/// "节拍粘贴": the paste dialog over the beat clipboard and the whole grid.
class TFramePasteFrm : public TBlockPasteFrm {
    Q_OBJECT
public:
    explicit TFramePasteFrm(TMainFrm* main);

protected:
    TFrameList& Clipboard() const override;
    QRect PasteRect() const override;
    QString EmptyText() const override { return QStringLiteral("节拍剪贴板为空"); }
};

} // namespace forge
