#pragma once

#include <QObject>

namespace forge {

class TMainFrm;
class TBlockCopyFrm;
class TBlockCutFrm;
class TBlockClearFrm;
class TFrameCopyFrm;
class TFrameCutFrm;
class TFrameDeleteFrm;
class TFramesFrm;
class TQuColorFrm;
class TJIouFrm;
class TBlockPasteFrm;
class TFramePasteFrm;

/// The dialogs of the main window's beat and block commands and its smaller windows; every one
/// is made when the window is built and lives as long as it.
class TMainDialogs : public QObject {
    Q_OBJECT
public:
    explicit TMainDialogs(TMainFrm* main);

    TBlockCopyFrm* BlockCopy;
    TBlockCutFrm* BlockCut;
    TBlockClearFrm* BlockClear;
    TFrameCopyFrm* FrameCopy;
    TFrameCutFrm* FrameCut;
    TFrameDeleteFrm* FrameDelete;
    TFramesFrm* Frames;
    TQuColorFrm* QuColor;
    TJIouFrm* JIou;
    TBlockPasteFrm* BlockPaste;
    TFramePasteFrm* FramePaste;
};

} // namespace forge
