#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <QStringList>

#include "platform/ui/QtHostUi.h"
#include "studio/app/ColorLabel.h"
#include "studio/app/CommandIds.h"
#include "studio/app/CommandTable.h"
#include "editors/PaletteHost.h"
#include "editors/WiringHost.h"
#include "studio/app/GridDialogHost.h"
#include "studio/grid/FrameDataUnit.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;
class TFrameDataLayer;
class TFrameDesignHelper;
class TFrameLayer;
class TImgView;
class TUndo;
class TColorFrm;
struct TNewGrid;


/// Where the grid editor's commands show (`TCommandPlaces` bits); the sub-menus are places too.
namespace ProgramPlace {
enum : TCommandPlaces {
    None = 0,
    FileMenu = 1u << 0,
    AddLayerMenu = 1u << 1, ///< "文件" > "添加动画层"
    BeatMenu = 1u << 2,
    JumpMenu = 1u << 3, ///< "节拍编辑" > "跳动块"
    BlockMenu = 1u << 4,
    AutoMenu = 1u << 5,
    ToolsMenu = 1u << 6,
    LineMenu = 1u << 7,
    CompileMenu = 1u << 8,
    OutputMenu = 1u << 9,      ///< "程序编译" > "编译并输出(&O)"
    NormalScanMenu = 1u << 10, ///< … > "普通扫描(&N)"
    GradientMenu = 1u << 11,   ///< … > "渐变扫描"
    NewGradientMenu = 1u << 12, ///< … > "新渐变"
    AnimMenu = 1u << 13,
    ViewMenu = 1u << 14,
    HelpMenu = 1u << 15,
    Popup = 1u << 16,
    ToolBar1 = 1u << 17, ///< a button of the first tool bar runs it
    ToolBar2 = 1u << 18, ///< a button of the second tool bar runs it
};
}

/// VexoStudio's grid-program editor window ("网格程序"): shows and paints the beats of the
/// current grid layer of its editing engine, plays them, and hosts the beat, block, wiring and
/// chip commands of its menus.
class TProgramFrm : public QMainWindow, public IPaletteHost, public IGridDialogHost {
    Q_OBJECT
public:
    explicit TProgramFrm(QWidget* parent = nullptr);
    ~TProgramFrm() override;

    // ---- services other windows, dialogs and generators call
    /// The current grid layer of the engine, or null.
    TFrameDataLayer* CurrentLayer() const override;
    /// Repaints the view; the beat view layer shows the beat at the scroll bar's position.
    void RedrawGrid(int beatIndex = 0) override;
    /// Scroll bar range 0 .. beats - 1 of the current section (0 with none; the beat box shows
    /// "0" when there are no beats).
    void UpdateBeatRange() override;
    /// Appends one beat per frame: a black beat whose cells inside rect take the frame's colours
    /// (frames[f][r - top][c - left]); the rectangle is clipped to the grid and frames too small
    /// for it are skipped. No undo record.
    void AddFrames(const std::vector<std::vector<std::vector<TColor>>>& frames, const TGridRect& rect);
    /// Adds the copied wiring block moved by the offsets, its lines after the layer's last line.
    void PasteLineBlock(int rowOffset, int colOffset);
    /// Chip output of the 128-level 29C010 kind with the window's level tables.
    void Compile128Level();
    /// A grid bitmap of (width + 7) x (height + 7) pixels, view background black.
    void SetCanvasSize(int width, int height);
    /// Canvas from the current layer's size and cell size, then `ResetColorPanel`.
    void LayerGeometryChanged() override;
    /// Colour labels for the layer, the palette strip drawn empty and the palette emptied.
    void ResetColorPanel();
    /// Base-colour and quick-colour labels for the current layer's base-colour count.
    void SetupColorLabels();
    /// Refreshes the beat-layer dialog's list when it exists.
    void RefreshLayerList() override;
    /// F6: plays the document in the play window.
    void StartDemo();
    /// Shows the window maximised and in front (F11 in the designer, "返回网格区").
    void ShowEditor();
    /// Whether the grid program changed since it was opened, saved or made (compared by what a
    /// save would store, so an edit undone again is no change). A .tol save counts only for what
    /// the file holds of its layer: wiring, sections and the grid colour stay changed.
    bool GridModified() const;
    /// Notes the present grid program as saved (a movie saved or opened, a program opened or made).
    void MarkGridSaved();
    /// Notes what a .tol file holds of the layer as saved.
    void MarkGridFileSaved(const TFrameDataLayer& layer);
    /// Before the grid program is replaced: when it changed, asks "程序文件已修改,是否保存文件?";
    /// yes saves the current layer (through the save dialog), no drops the changes, cancel keeps
    /// everything. True when the program may go.
    bool ConfirmDiscardGrid();
    /// At the last open, save or new: what the .tol file of each layer holds, and the rest.
    std::vector<QByteArray> SavedGridFiles;
    QByteArray SavedGridRest;
    /// The title names the grid file last opened or saved ("网格编程[name]"), or none
    /// ("网格程序") when an empty name is given: a new program, or one that a movie brought.
    void ShowGridFileName(const QString& file);
    /// Reads the files into the current layer (or a new one, by `ReplaceLayer`) and refreshes
    /// the window; the current document stays when the first file cannot be read. The files after
    /// the first that were left out (another grid size, unreadable) go to `skipped`.
    bool OpenGridFiles(const QStringList& files, QStringList* skipped = nullptr);
    /// "确定" of "网格规格": a new grid layer (in place of every layer when `ReplaceLayer` is set)
    /// with cells no larger than the canvas allows, shown with an empty undo store.
    void NewGridLayer(const TNewGrid& grid);
    /// "确定" of "调整网格大小": the current layer's cells take the size (within what the canvas
    /// allows) and the canvas follows.
    void ChangeCellSize(int cellWidth, int cellHeight);
    /// Switches between the beat commands (no block) and the block commands (a block defined).
    void SetBlockActive(bool active);

    /// The cell under a view point (see `ProgramLogic::CellAtBitmapPoint`).
    bool CellAtPoint(const QPoint& viewPoint, bool clamp, int& row, int& col) const;
    /// Fill mode of the toolbar: 0 normal, 1 row, 2 column.
    int FillMode() const;
    /// Paints the recorded cell (`CellRow`, `CellCol`) in the beat: one undo record of the beat,
    /// then by fill mode the cell, its row or its column inside rect.
    void PaintCell(int fillMode, int beatIndex, const TGridRect& rect, TColor color);
    /// `PaintCell` over the whole grid.
    void PaintCellInGrid(int fillMode, int beatIndex, TColor color);
    /// The next palette colour (wrapping), also made the current colour; black for an empty palette.
    TColor NextPaletteColor();
    /// The current colour (`LabDQ`).
    TColor CurrentColor() const;
    void SetCurrentColor(TColor color) override;
    /// The shown beat (the scroll bar's position).
    int CurrentBeat() const override;
    void SetCurrentBeat(int index) override;
    /// Status bar panel i's text.
    QString PanelText(int i) const;
    void SetPanelText(int i, const QString& text);
    /// The action of a command (its menu items and tool button).
    QAction* Command(TProgramCommand id) const { return Commands[id]; }
    /// Runs a command's handler whether or not its action is enabled. Its action runs it here too,
    /// and every command runs as an edit of the engine (`TFrameDesignHelper::RunEdit`: a running
    /// block copy is waited for first), as do the beat buttons of the second tool bar, a press
    /// that paints and the automatic patterns window's runs.
    void RunCommand(TProgramCommand id);
    /// A sub-menu, by its place (`ProgramPlace`), or null.
    QMenu* SubMenu(TCommandPlaces place) const;
    /// The menu, tool bar or pop-up menu that shows a place.
    QWidget* PlaceWidget(TCommandPlaces place) const { return Commands.PlaceWidget(place); }
    using TCommandRow = ::TCommandRow<TProgramCommand, TProgramFrm>;
    /// The window's commands, one row each, in the order of `TProgramCommand`.
    static const std::vector<TCommandRow>& CommandTable();
    /// The order of the commands in each menu, sub-menu and the pop-up menu.
    static const std::vector<TCommandLayout<TProgramCommand>>& CommandLayouts();
    HostUi* Ui() override { return FHost; }

    // ---- the grid dialogs' host (the rest of `IGridDialogHost` is above)
    TFrameDesignHelper& GridEngine() override { return *Engine; }
    TGridRect DefinedBlockOrGrid() const override;
    bool RepeatLastStep() override;
    void AddGridLayer() override { N36Click(); }
    bool OpenGridFilesAsLayer(const QStringList& files) override;
    void DataLayerDeleted(int index) override;

    // ---- the palette window's host
    TPaletteLayer PaletteLayer() const override;
    std::vector<TColor> Palette() const override { return FPalette; } // both hosts
    void SetPalette(const std::vector<TColor>& colours) override;
    void DrawPaletteStrip() override;
    /// The palette window (made on first use).
    TColorFrm* ColorFrm();
    void SetHostUi(HostUi* ui);

    // ---- state other Parts read and write in place
    std::unique_ptr<TFrameDesignHelper> Engine;
    bool BlockActive = false;
    TGridRect BlockRect{0, 0, 0, 0};
    TGridRect SelectRect{0, 0, 0, 0};
    bool SelectionDragging = false;
    bool SelectionOnce = false;
    bool RubberBand = false;
    QPoint RubberStart, RubberEnd;
    bool Painting = false;
    int CellRow = -1;
    int CellCol = -1;
    uint8_t MouseMode = 0;
    bool ReplaceLayer = false;
    /// The palette of the palette strip (may be empty).
    std::vector<TColor> FPalette;
    int PaletteIndex = 0;
    int StepCounter = 0;
    int LastDirection = 0;
    std::vector<uint8_t> RedLevels, GreenLevels, BlueLevels;
    QStringList WiringLines;

    // ---- controls
    TImgView* ImgView = nullptr;
    TFrameLayer* BeatLayer = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QComboBox* ScaleCombo = nullptr;
    QLineEdit* Edit1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* SPXunHuan = nullptr;
    QToolButton* ToolButtonNormal = nullptr;
    QToolButton* ToolButtonRow = nullptr;
    QToolButton* ToolButtonCol = nullptr;
    QToolButton* SpeedBInsert = nullptr;
    QToolButton* SpeedBoverwrite = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    TColorLabel* LabDQ = nullptr;
    TColorLabel* LabJS[3] = {};
    TColorLabel* LabHc[8] = {};
    TClickImage* Image2 = nullptr;
    QLabel* StatusPanels[7] = {};
    QProgressBar* ProgressBar = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    QAction* ActionSaveFrame = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionCut = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionPaste = nullptr;
    QAction* ActionDel = nullptr;
    QAction* BlockSetAction = nullptr;
    QAction* BlockModeAction = nullptr;
    QAction* BlockDelAction = nullptr;
    QAction* BlockCutAction = nullptr;
    QAction* BlockCopyAction = nullptr;
    QAction* BlockPasteAction = nullptr;
    QAction* BlockCuoWeiAction = nullptr;
    QAction* BlockClearAction = nullptr;
    QAction* ActionLeft = nullptr;
    QAction* ActionRight = nullptr;
    QAction* ActionUp = nullptr;
    QAction* ActionDown = nullptr;
    QAction* Play = nullptr;
    QAction* ActionDonghua = nullptr;
    QAction* ShowWiringInfo = nullptr;

    // ---- event handlers of the window
    void ScrollBar1Change();
    void SpinEdit1Change();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void Timer1Timer();
    void Timer2Timer();
    void ScaleComboChange();
    /// The zoom box shows the zoom in use ("440%").
    void ShowZoom();
    void ImgViewMouseDown(QMouseEvent* event);
    void ImgViewMouseMove(QMouseEvent* event);
    void ImgViewMouseUp(QMouseEvent* event);
    void ImgViewMouseWheel(int steps);
    void ImgViewKeyUp(QKeyEvent* event);
    void LabHcClick(TColorLabel* label);
    void Image2MouseDown(Qt::MouseButton button, QPoint position);
    void SpeedButton2Click();
    void ComboBox1Change();
    /// The A, D, W and S buttons show the glyphs of the effect kind chosen in `ComboBox1`.
    void SetDirectionGlyphs();
    void ActionDonghuaExecute();
    void PlayExecute();
    void ApplicationEvents1Idle();
    void ShowProgress(int percent);
    void CopyDone();
    void DrawBlockFrame(const TGridRect& rect);
    void DrawDashedRect(const QPoint& p1, const QPoint& p2);
    /// The cells a Ctrl selection being dragged covers (from `RubberStart` to `RubberEnd`).
    TGridRect SelectionCells() const;
    /// Draws (or, drawn again, erases) the dragged Ctrl selection's frame on the cells' edges.
    void DrawSelectionFrame();
    void ShowCellWiring(int row, int col);
    void ShowPaletteCursor(int index);
    void PaintOverlay(QImage& buffer);

    // ---- beat and block commands (ProgramCommands.cpp)
    void N2Click();
    void N36Click();
    void OpenFileClick();
    void N37Click();
    /// "保存(&Q)": the current layer as a .tol file; true when it was written.
    bool ActionSaveFrameExecute();
    void N5Click();
    void N15Click();
    void N41Click();
    void ActionUndoExecute();
    void ActionRedoExecute();
    void ActionCopyExecute();
    void ActionCutExecute();
    void ActionDelExecute();
    void ActionPasteExecute();
    void FrameJiaBeiClick();
    void N33Click();
    void ChangeColorClick();
    void N3Click();
    void N8Click();
    void N12Click();
    void N27Click();
    void N29Click();
    /// "跳动块": asks for the beat count, then `GenerateJumpBlocks` over the whole grid.
    void JumpBlocksCommand(bool allColumns);
    void N18Click();
    void N19Click();
    void RegionCutClick();
    void RowColChangeClick();
    void RowColResizeClick();
    void N20Click();
    void BlockSetActionExecute();
    void BlockModeActionExecute();
    void BlockDelActionExecute();
    void BlockCopyActionExecute();
    void BlockCutActionExecute();
    void BlockPasteActionExecute();
    void BlockCuoWeiActionExecute();
    void BlockClearActionExecute();
    void SpeedBDeleteClick();
    void SpeedBDelBlockClick();
    void ToolButtonSaveClick();
    void ToolButton24Click();
    void RunMotionStep(int direction, int kind);
    /// Jumping blocks: appends `beats` beats in which every chosen column of rect shows one
    /// bouncing cell in a palette colour (all columns, or every second column).
    void GenerateJumpBlocks(const TGridRect& rect, int beats, bool allColumns);
    /// The rectangle of the commands: `BlockRect` while a block is defined, else the whole grid;
    /// clipped to the grid.
    TGridRect CommandRect() const override;
    /// True when the current section can take that many more beats; else a warning and false.
    bool BeatsFit(int64_t added) override;
    /// Shows a dialog modally; `DialogHook`, when set, answers instead (tests).
    int ExecDialog(QDialog& dialog) override;
    /// A one-line input box; `InputHook`, when set, answers instead (tests).
    bool InputQuery(const QString& caption, const QString& prompt, QString& value);
    std::function<int(class QDialog&)> DialogHook;
    std::function<bool(const QString& caption, const QString& prompt, QString& value)> InputHook;
    /// Open the text-to-beats window and the automatic patterns window (with the layer's rows and
    /// columns) in place of the editor's own when set (tests).
    std::function<void()> ShowTextWindow;
    std::function<void(int rows, int cols)> ShowAutoPatterns;
    /// Told the index of a grid layer the beat-layer dialog removed.
    std::function<void(int index)> OnDataLayerDeleted;
    /// Whether the designer's drawing is one layer without shapes (F6 then asks for shapes first).
    std::function<bool()> DrawingIsEmpty;
    /// The beat-layer dialog while it is open.
    class TFrameLayerFrm* FrameLayerFrm = nullptr;

    // ---- beat-range, paste and block-action windows (ProgramBlockCommands.cpp)
    class TBlockHost;
    /// The editor as the beat-range and paste dialogs and the block-action window see it
    /// (made on first use, a child of the window).
    TBlockHost* BlockHost();
    /// The beat-range dialog in mode 0, 1, 3, 4 or 5; modal, freed when closed.
    void ShowBlockCopyDialog(int mode);
    /// The block clear dialog (mode 2); modal, freed when closed.
    void ShowBlockClearDialog();
    TBlockHost* FBlockHost = nullptr;

    // ---- wiring and chip commands (ProgramWiring.cpp)
    /// Default level tables and the menu state of a window without wiring.
    void InitWiring();
    void LineDefineClick();
    void LineSetActionExecute();
    void LineModifyClick();
    void LineOKClick();
    void LineSaveFileClick();
    void LineFromFileClick();
    void N45Click();
    void N46Click();
    void N47Click();
    void N48Click();
    void N12829C0101Click();
    /// Chip output of kind 0-4 of the current layer through `TChipHelper`.
    void CompileToChip(int kind);
    /// Shows the cell's `WiringLines` in the wiring information window while "显示线路信息" is
    /// checked; hides the window otherwise.
    void ShowWiringInfoWindow(int row, int col);
    /// Enables or disables a sub-menu of the compile menu (by its place).
    void SetSubMenuEnabled(TCommandPlaces place, bool enabled);
    std::unique_ptr<IWiringHost> WiringHost;
    class TLineFrm* LineFrm = nullptr;
    class TLineBlockPasteFrm* LineBlockPasteFrm = nullptr;
    /// The level-table dialog while it is shown.
    class TChangeFrm* ChangeFrm = nullptr;
    /// The wiring information window, or null.
    class TForm2* Form2 = nullptr;

signals:
    /// The designer window is asked to show itself (F12).
    void ShowDesigner();
    /// The play window is asked to play the document (F6).
    void PlayDocument();
    /// A grid program was opened or made, or a layer added from a file or anew.
    void ProgramReplaced();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateColorPanel();
    void CreateStatusBar();
    void ReplayJournal(TUndo& store);
    void MouseModeFromShift(Qt::KeyboardModifiers modifiers);
    void PaintMouseDown(QMouseEvent* event);
    void BlockMouseUp();
    void WiringMouseDown(QMouseEvent* event);
    void WiringMouseUp();
    void MeasureMouseDown(const QPoint& point);
    void MeasureMouseUp(Qt::MouseButton button);

    QtHostUi FUi;
    HostUi* FHost = &FUi;
    TCommandSet<TProgramCommand, TProgramFrm> Commands;
    bool BlockArmed = false;
    TColorFrm* FColorFrm = nullptr;
};
