#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "forge/FrameDataUnit.h"
#include "forge/MainRules.h"
#include "forge/PatternUnit.h"
#include "forge/ProgramFiles.h"
#include "forge/UndoUnit.h"
#include "forge/WiringUnit.h"
#include "forge/app/MainCommands.h"
#include "platform/Random.h"

class HostUi;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QScrollBar;
class QSpinBox;
class QToolBar;
class QToolButton;
class TAutoFrm;
class TFireFrm;
class TImgView;
class TLineData;
class TNewFrm;
class TchangeSizeFrm;

namespace forge {

class TPaletteStrip;

/// VexoForge's main window: one grid program in a layer list, drawn as a grid of cells that the
/// mouse paints, with block definition by dragging, beat navigation and playback, the colour
/// panel, zoom, the file commands and the recent-file list. Every command runs through
/// `RunCommand`, so an exception escaping one ends in the emergency save.
class TMainFrm : public QMainWindow {
    Q_OBJECT
    // First, so the program files can be given the host UI.
    std::unique_ptr<HostUi> OwnUi;
    /// Every dialog of the window reaches the host through it, so file dialogs open where the
    /// user last opened or saved that kind of file.
    std::unique_ptr<class TDialogFolders> Folders;
    HostUi* Ui;

public:
    /// `ui` answers messages and file dialogs; without one the window shows Qt's own.
    explicit TMainFrm(HostUi* ui = nullptr, QWidget* parent = nullptr);
    ~TMainFrm() override;

    // ---- services of the host
    /// The selected layer: the layer of every command.
    TLayer* CurrentLayer() const { return Layers.SelectedLayer(); }
    /// Beat count in status panel 3 and the beat scroll bar's range (the position stays inside).
    void UpdateBeatRange();
    /// Draws the layer's beat at `position` when the layer holds beats.
    void ShowBeat(int position);
    /// Modified flag on and "保存文件" enabled.
    void SetModified();
    void SetBlockMode(bool on);
    void EnableCommands(bool on);
    void EnableBlockActions(bool on);
    void EnableBeatPaste(bool on);
    void EnableBlockPaste(bool on);
    /// Moves the palette index on (back to 0 after the last), shows and tags it on the strip and
    /// makes that colour current; the current colour while the palette is empty.
    TColor NextPaletteColour();
    /// Replaces the palette colours (the palette window's colour library) and repaints the strip.
    void SetPalette(const std::vector<TColor>& colours);

    // ---- beat editing
    /// The direction buttons show the glyphs of the effect selected in "动作选择".
    void SetEffectGlyphs();
    /// A direction button ("A" 1, "D" 0, "W" 3, "S" 2): remembers the direction and runs the
    /// effect of "动作选择" in it.
    void DirectionStep(int direction);
    /// One effect press (directions 0 right, 1 left, 2 down, 3 up; effects in the order of
    /// "动作选择"), counted against "动作增量", in the mode of "插入节拍" / "覆盖节拍".
    void ApplyMoveAction(int direction, int effect);
    /// "删除节拍", "删除当前块", "全亮" and "保存(&Q)".
    void DeleteBeatCommand();
    void ClearBlockCommand();
    void FillBeatCommand();
    void SaveBeatCommand();
    /// True while "插入节拍" is down.
    bool InsertMode() const;

    // ---- beat range dialogs, small commands and other windows (MainDialogs.cpp)
    void MakeDialogs();
    /// Where the dialogs' messages go.
    HostUi* DialogUi() const { return Ui; }
    /// The folders the file dialogs open in, kind by kind.
    TDialogFolders& DialogFolders() const { return *Folders; }
    /// The range, paste and other dialogs, made at start-up (MainDialogs.h).
    class TMainDialogs* Dialogs = nullptr;
    /// "块动作": the vertical block-action window beside the screen's right edge, while a block
    /// exists.
    void BlockActionCommand();
    /// Shows the block-action window of that layout and hides the other.
    void ShowBlockActionWindow(bool horizontal);
    /// The palette window, not modal (a right click on the palette strip).
    void ShowPaletteWindow();
    /// An open palette window builds its colour library again for the current layer.
    void RefreshPaletteWindow();
    /// Makes a colour of the palette window the current colour.
    void SetPaletteColour(TColor colour);

    // ---- program lifecycle
    /// A new program of one blank beat (the new-program dialog's "确定").
    void NewProgram(int rows, int cols, int cellWidth, int cellHeight, int baseColors, int scanType,
                    TColor gridColour);
    /// Opens a .tol program and shows it; false (with "文件格式错误") when it cannot be read.
    bool OpenProgram(const QString& name);
    /// "打开文件(&O)".
    void OpenCommand();
    /// "保存文件"; true when the program was written.
    bool SaveCommand();
    /// "文件另存为(&A)"; true when the program was written.
    bool SaveAsCommand();
    /// The close question for a modified program ("程序文件已修改,是否保存文件?"): yes saves, no
    /// drops the changes, cancel keeps them. True when the program may be replaced or closed.
    bool ConfirmDiscard();
    /// Opens an entry of "历史纪录"; a missing or empty entry is reported and skipped.
    void OpenRecentFile(const QString& name);
    /// Moves the current file to the top of "History.txt" and rebuilds "历史纪录".
    void UpdateRecentFiles();
    /// The cell size dialog's "确定".
    void ChangeCellSize(int cellWidth, int cellHeight);

    // ---- wiring (MainWiring.cpp)
    void MakeWiringWindows();
    /// The wiring list, next line number, display frame, step stack and wiring blocks.
    TWiring Wiring;
    /// "线路定义(&A)": enters wiring mode with an empty wiring and a black display frame.
    void LineDefineCommand();
    /// "线路设置": the wiring dialog, modal, in wiring mode.
    void LineSetCommand();
    /// "线路确认(&O)": leaves wiring mode and opens the compile commands of the scan type.
    void LineConfirmCommand();
    /// "线路修改(&P)": discards the wiring and closes the compile commands.
    void LineModifyCommand();
    /// "线路保存", "线路加载", "线路多文件加载".
    void LineSaveCommand();
    void LineLoadCommand();
    void LineMultiLoadCommand();
    /// "定义线路块", "结束定义线路块", "线路块修改", "粘贴线路块", "线路移动".
    void BeginLineBlockCommand();
    void EndLineBlockCommand();
    void LineBlockModifyCommand();
    void PasteLineBlockCommand();
    void LineMoveCommand();
    /// One step of the wiring dialog over the wiring rectangle, lines from `from` on: "撤消"
    /// enabled, the display frame redrawn, continuous wiring on while "线路连续设置" is ticked.
    /// False (with a warning, nothing changed) when the step would pass the limits.
    bool WiringStep(const TLineSetup& setup, int32_t from);
    /// A drag in wiring mode ended on `WiringRect`: outlines it and, in continuous wiring,
    /// numbers it at once with the dialog's settings.
    void WiringRectChosen();
    /// "撤消" in wiring mode.
    void WiringUndo();
    /// Pastes the wiring-block clipboard with its first record at (rows, cols).
    void PasteLineBlock(int rows, int cols);
    /// Moves the wiring and the display frame down by `rows` and right by `cols`.
    void MoveWiring(int rows, int cols);
    /// Paints a rectangle of the display frame and redraws it.
    void FillWiringRect(const QRect& rect, TColor colour);
    /// Lights every record's cell on the display frame with its wired primaries.
    void ShowWiredCells();
    /// Status panel 6 and, while "线路信息" is ticked, the floating window: the wiring of a cell.
    void ShowWiringInfo(int row, int col);
    /// Another program is shown: a wiring kept from the one before stays for the outputs, but
    /// its information no longer answers the mouse, and the panel and floating window empty.
    void ForgetWiringInfo();
    /// "查看代码(&V)", "编译并输出(&O)", "渐变扫描", "普通扫描(&N)" and "编码另存为" disabled.
    void DisableCompileMenus();
    /// Enters wiring mode with a list read from wiring files (the end of "线路加载").
    void EnterLoadedWiring(TLineList&& list);
    /// The wiring display frame while wiring mode shows it.
    const TFrameData* WiringDisplay() const { return WiringMode ? Wiring.Display.get() : nullptr; }
    class TLineFrm* LineFrm = nullptr;
    class TXianLuMoveFrm* XianLuMoveFrm = nullptr;
    /// The shared wiring-block paste window ("线路块粘贴") and wiring information window.
    QWidget* LineBlockPasteFrm = nullptr;
    QWidget* Form2 = nullptr;

    /// Runs one command; an exception escaping it ends in the emergency save.
    void RunCommand(const std::function<void()>& command);
    /// The emergency save: writes the program to "tmpFile.tol" in the data folder and tells the
    /// user that the command failed and where the copy went. Never re-enters itself.
    void HandleException(const QString& what);
    /// Path of the emergency copy.
    QString EmergencyFileName() const { return EmergencyName; }
    /// Path of the recent-file list.
    static QString HistoryFileName();

    // ---- zoom and playback
    void ZoomSmallerCommand();
    void ZoomLargerCommand();
    void Zoom100Command();
    void PlayCommand();
    void PauseCommand();
    void StopCommand();
    void Timer1Tick();
    void Timer2Tick();

    // ---- chip outputs and chip import (MainChips.cpp)
    void MakeChipDialogs();
    /// The wiring records the outputs expand, in wiring order.
    std::vector<TLineData>& WiringRecords();
    /// The wiring expanded into channel entries; false (with the message) when a record lies
    /// outside the program's grid (`WiringFitsGrid`) or it expands to more channels than an
    /// output can take.
    bool ExpandChannelList(std::vector<TLineData>& channels);
    /// Whether every wiring record lies in the grid of the program shown; otherwise false after
    /// a warning naming both sizes. Every output and wiring save asks it first.
    bool WiringFitsGrid();
    /// "27C64(芯片)" (two-entry filter) and "27C512(芯片)": the scan type decides the layout.
    void Write27CImages(bool twoEntryFilter);
    void Write29C010Images();
    /// "128等级29C010": the level maps zeroed, the defaults loaded, the level dialog shown; its
    /// "确定" runs `Write128LevelImages`.
    void ShowLevelDialog();
    void Write128LevelImages();
    void WriteR5M1Images();
    void Write128Images();
    /// "序号连续" 0, "序号跳" 1, "序号循环" 2; "RA32V256自走格式".
    void AskPXNumberedFile(int mode);
    void WritePXNumberedFile(const QString& name);
    void AskPXSelfRunFile();
    void WritePXSelfRunFile(const QString& name);
    /// Writes an RA32V256 file of the expanded wiring through `save`, unless there is no channel
    /// or `limitOf` names a limit the program passes; file errors are shown.
    void WritePXFile(const std::function<QString(const TLayer&, int)>& limitOf,
                     const std::function<void(const TLayer&, const std::vector<TLineData>&)>& save);
    /// "2.0版芯片转成程序": after the save question for a changed program (`ConfirmDiscard`), the
    /// chip-import dialog, modal.
    void ShowChipImport();
    /// Replaces the selected layer's beats by the chip files' program (see `TForm3`).
    void ImportChipFiles(const QString& wiringName, const QStringList& chipNames);
    /// The wiring file written beside 128-level images: the .lnf form, the display frame and the
    /// next line number.
    void SaveWiringWithFrame(const QString& name);
    /// The level maps become the defaults of the level dialog's "默认值".
    void DefaultLevelTables();
    /// The level table of a colour (0 red, 1 green, 2 blue).
    std::vector<uint8_t>& LevelTable(int colour);
    HostUi* ChipUi() const { return Ui; }
    /// The level dialog and the chip-import dialog (created with the window).
    QWidget* LevelForm() const;
    QWidget* ChipImportForm() const;
    struct TChipParts;
    std::shared_ptr<TChipParts> ChipParts;

    // ---- state (the window's fields)
    TLayers Layers;
    TJournals Journals;
    TProgramFiles Files;
    TActionStates States;
    TCanvasGeometry Geometry;
    TColor GridColour = RGB(128, 128, 128);
    double ScaleValue = 1.0;
    int MouseRow = -1;
    int MouseCol = -1;
    QPoint DragStart, DragEnd; ///< bitmap pixels of the rubber band
    bool Dragging = false;
    bool Painting = false;
    QRect BlockRect = CellRect(0, 0, 0, 0);
    bool WiringMode = false;
    QRect WiringRect = CellRect(0, 0, 0, 0);
    TFrameList BeatClipboard;
    TFrameList BlockClipboard;
    std::vector<TColor> Palette;
    int PaletteIndex = 0;
    TColor CurrentColour = RGB(255, 0, 0);
    int PressCounter = 0;
    int LastDirection = 0;
    /// Fill mode of "正常" / "行" / "列": 0, 1, 2.
    int FillMode() const;
    bool HasProgram() const;
    int Position() const;

    // ---- widgets (for the dialogs and tests)
    /// The action of a command (a submenu's menu action); null for a tool-bar widget row.
    QAction* Action(ECmd id) const;
    /// The window's commands, one row per id, each with its handler (MainCommands.cpp).
    static const std::vector<TCmdRow>& CommandTable();
    /// The pop-up menu's commands in order.
    static const std::vector<ECmd>& PopupCommands();
    QMenu* PopupMenu() const { return Popup; }
    TImgView* View() const { return Canvas; }
    QScrollBar* BeatBar() const { return BeatScroll; }
    /// The read-only box beside the zoom buttons: the zoom scale in percent.
    QLineEdit* ZoomDisplay() const { return ZoomBox; }
    QSpinBox* SpeedBox() const { return Speed; }
    QSpinBox* BeatIncrementBox() const { return BeatIncrement; }
    QSpinBox* ActionIncrementBox() const { return ActionIncrement; }
    QComboBox* EffectSelector() const { return EffectBox; }
    QTimer& PlayTimer() { return Timer1; }
    QTimer& BlinkTimer() { return Timer2; }
    QLabel* StatusPanel(int index) const { return Panels[size_t(index)]; }
    QWidget* ColourPanel() const { return ColourBox; }
    QToolBar* ToolBar1() const { return Tools1; }
    QToolBar* ToolBar2() const { return Tools2; }
    QMenu* HistoryMenu() const { return History; }
    QToolButton* CompositeSwatch(int index) const { return Composite[size_t(index)]; }
    QToolButton* PaletteCycleButton() const { return PaletteCycle; }
    TPaletteStrip* PaletteStrip() const { return Strip; }
    ::TNewFrm* NewForm() const { return NewFrm; }
    ::TchangeSizeFrm* ChangeSizeForm() const { return ChangeSizeFrm; }
    QPoint CellCentre(int row, int col) const; ///< view pixel of a cell's centre

    // ---- automatic patterns and whole-program transforms (MainPatterns.cpp)
    void MakePatternWindows();
    /// Appends one black beat per frame with the frame's cells inside the rectangle (row and
    /// column relative to its top-left), then updates the beat range and redraws.
    void AddFrames(const TFrameArray& frames, const QRect& r);
    /// "节拍自动生成" (false) and "透明节拍自动生成" (true).
    void PaletteBeatsCommand(bool transparent);
    /// "跳动块" > "所有列" (true) / "奇数列" (false): asks for the beat count, then `JumpingBlocks`.
    void JumpingBlocksCommand(bool allColumns);
    /// Appends `beats` beats of jumping cells over the whole grid, journalled as one undo step.
    void JumpingBlocks(int beats, bool allColumns);
    /// "随机块": the block clipboard's first frame bouncing over the grid.
    void RandomBlock();
    /// "行列互换".
    void SwapRowsColsCommand();
    /// "16等级转为64等级" (4) and "16等级转为32等级" (2).
    void ConvertLevelsCommand(int steps);
    /// The generators' input box for a beat count: false (silently) when cancelled or not a
    /// number, false with a message when the count cannot be generated.
    bool AskBeatCount(int& beats);
    /// Answers the input box instead of the user when set (tests).
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> PatternInputHook;
    /// The pseudo-random generator of the pattern commands.
    TRandom PatternRandom;
    /// "跳动火焰设置", made at start-up and kept.
    ::TFireFrm* FireForm() const { return FireFrm; }
    ::TFireFrm* FireFrm = nullptr;
    /// The window's message boxes, for its pattern windows.
    HostUi* PatternUi() const { return Ui; }
    /// "自动花样", made at start-up and kept; "自动花样生成" shows it modeless.
    ::TAutoFrm* AutoFrm = nullptr;
    /// "自动花样生成": the area rows and columns set to the current layer's, the window shown.
    void AutoPatternsCommand();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildActions();
    void BuildToolBars();
    void BuildCentre();
    void BuildStatusBar();
    void AddToolBarCommands(QToolBar* bar, std::initializer_list<ECmd> ids);
    void ApplyStates();
    void ApplyZoom();
    void UpdateUndoActions();
    void ShowProgram();
    /// The title names the file the next "保存文件" writes to ("网格编程" while it will ask);
    /// an opened backup shows its program's name.
    void ShowFileTitle();
    /// A program that has no file yet: the plain title, no file name or backup, not modified,
    /// "保存文件" disabled.
    void ForgetProgramFile();
    /// "块取消": the block goes, the beat is shown again and the beat commands come back.
    void CancelBlock();
    void LayoutCanvas();
    void SetupColourLabels();
    void SetCurrentColour(TColor colour);
    void RepaintPaletteStrip();
    void TagPaletteSlot(int index);
    void PaletteStripClick(QMouseEvent* event);
    void PaletteCycleToggled(bool down);
    void SetPosition(int position);
    void DrawBlockOutline();
    void DrawRubberBand();
    void PaintCells(int fillMode, TFrameData& beat, const QRect& rect, TColor colour);
    void CanvasMouseDown(QMouseEvent* event);
    void CanvasMouseMove(QMouseEvent* event);
    void CanvasMouseUp(QMouseEvent* event);
    TCellHit HitAt(const QPoint& bitmapPoint, bool clamp) const;
    bool AskOverwrite(const QString& name, bool& cancelled);
    void UndoCommand(bool redo);
    void SetStatus(int panel, const QString& text);

    QString EmergencyName;
    bool InEmergency = false;

    /// Each command's action by id, made from its table row.
    std::array<QAction*, size_t(ECmd::Count)> Actions{};
    std::map<ECmd, QWidget*> StateWidgets;
    TImgView* Canvas = nullptr;
    TBeatViewLayer* BeatLayer = nullptr;
    QScrollBar* BeatScroll = nullptr;
    QLineEdit* CurrentBeatBox = nullptr;
    QLineEdit* ZoomBox = nullptr;
    QSpinBox* Speed = nullptr;
    QSpinBox* BeatIncrement = nullptr;
    QSpinBox* ActionIncrement = nullptr;
    QComboBox* EffectBox = nullptr;
    QToolBar* Tools1 = nullptr;
    QToolBar* Tools2 = nullptr;
    QWidget* ColourBox = nullptr;
    QLabel* LabDQ = nullptr;
    std::vector<QLabel*> Base;
    std::vector<QToolButton*> Composite;
    std::vector<TColor> CompositeColours;
    TPaletteStrip* Strip = nullptr;
    QToolButton* PaletteCycle = nullptr;
    QAction* CycleAction = nullptr;
    QActionGroup* FillGroup = nullptr;
    QActionGroup* InsertGroup = nullptr;
    std::vector<QLabel*> Panels;
    QMenu* History = nullptr;
    QMenu* Popup = nullptr;
    QTimer Timer1;
    QTimer Timer2;
    ::TNewFrm* NewFrm = nullptr;
    ::TchangeSizeFrm* ChangeSizeFrm = nullptr;
};

} // namespace forge
