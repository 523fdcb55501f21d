#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

class TBlockActionFrm;
class TLineData;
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
class TFontFrm;
class TForgeBlockHost;
class TForgePaletteHost;
class TForgeBeatHost;
class TForgeRepeatHost;
class TForgeOptionsHost;

/// The dialogs of the main window's beat and block commands and its smaller windows; every one
/// is made when the window is built and lives as long as it.
class TMainDialogs : public QObject {
    Q_OBJECT
public:
    explicit TMainDialogs(TMainFrm* main);
    ~TMainDialogs() override;

    /// The window as the dialogs below see it; made first.
    std::unique_ptr<TForgeBeatHost> BeatHost;
    std::unique_ptr<TForgeRepeatHost> RepeatHost;
    std::unique_ptr<TForgeOptionsHost> OptionsHost;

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
    TFontFrm* Font;

    /// The animation designer VexoStudio beside the executable in `folder` (with its trailing
    /// separator); empty when it is not there.
    static QString DesignerProgram(const QString& folder);
    /// The help file "Help.chm" beside the executable.
    static QString HelpFile(const QString& folder);
    /// Brings the running designer's window to the front; false when none can be found (none
    /// runs, or, under Wayland, no program may look up another's windows).
    std::function<bool()> RaiseDesigner;
    /// Starts a program with no arguments in its own process; failures are not reported.
    std::function<void(const QString& program)> StartProgram;
    /// Opens a document with the program the desktop associates with it.
    std::function<void(const QString& document)> OpenDocument;
    /// The channels of the confirmed wiring, whose levels the code window lists; false when
    /// there is none to show (the reason was reported).
    std::function<bool(std::vector<TLineData>& channels)> CodeChannels;
    /// Writes the whole listing of the channels (from `CodeChannels`), one line per beat, to a
    /// text file.
    std::function<void(const QString& fileName, const std::vector<TLineData>& channels)> SaveCode;
};

} // namespace forge
