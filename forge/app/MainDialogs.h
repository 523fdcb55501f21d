#pragma once

#include <memory>

#include <QObject>

class TBlockActionFrm;
class THBlockActionFrm;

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
class TColorFrm;
class TChangeColorFrm;
class TCuoWeiPasteFrm;
class TCaozuoFrm;
class TOptionFrm;
class TForm1;
class TCodeFrm;
class TForgeBlockHost;
class TForgePaletteHost;

/// The dialogs of the main window's beat and block commands and its smaller windows; every one
/// is made when the window is built and lives as long as it.
class TMainDialogs : public QObject {
    Q_OBJECT
public:
    explicit TMainDialogs(TMainFrm* main);
    ~TMainDialogs() override;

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

    std::unique_ptr<TForgeBlockHost> BlockHost;
    std::unique_ptr<TForgePaletteHost> PaletteHost;
    /// "块操作", vertical and horizontal; closing one only hides it.
    ::TBlockActionFrm* BlockAction;
    ::THBlockActionFrm* HBlockAction;
    /// "调色盘" and, inside it, the palette-file chooser.
    TColorFrm* Color;
    TChangeColorFrm* ChangeColor;
    TCuoWeiPasteFrm* CuoWeiPaste;
    TCaozuoFrm* Caozuo;
    TOptionFrm* Option;
    /// "节拍亮度调整"
    TForm1* Brightness;
    TCodeFrm* Code;
};

} // namespace forge
