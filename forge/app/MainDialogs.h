#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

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
class TFontFrm;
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
    TFontFrm* Font;

    /// The animation designer beside the executable in `folder` (with its trailing separator):
    /// "VexoDesign", else "VexoDesign.exe"; empty when neither is there.
    static QString DesignerProgram(const QString& folder);
    /// The help file "Help.chm" beside the executable.
    static QString HelpFile(const QString& folder);
    /// Brings a top-level window of that title to the front; false when there is none. This
    /// platform offers no look-up of other programs' windows, so by default there is none.
    std::function<bool(const QString& title)> RaiseWindow;
    /// Starts a program with no arguments in its own process; failures are not reported.
    std::function<void(const QString& program)> StartProgram;
    /// Opens a document with the program the desktop associates with it.
    std::function<void(const QString& document)> OpenDocument;
    /// The code listing the code window shows, for the confirmed wiring's channels; false when
    /// there is none to show (the reason was reported).
    std::function<bool(QStringList& lines)> CodeLines;
    /// Writes the whole listing, one line per beat, to a text file; false when nothing was written.
    std::function<bool(const QString& fileName)> SaveCode;
};

} // namespace forge
