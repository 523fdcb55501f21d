#pragma once

#include "editors/BlockActionUnit.h"

/// The block-action window laid out horizontally: the same controls and behaviour as
/// `TBlockActionFrm`, its groups side by side.
class THBlockActionFrm : public TBlockActionFrm {
    Q_OBJECT
public:
    explicit THBlockActionFrm(IBlockHost* host, QWidget* parent = nullptr);
};
