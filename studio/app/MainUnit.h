#pragma once

#include <functional>
#include <memory>

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSettings>

#include "platform/Bitmap32.h"
#include "platform/ui/QtHostUi.h"
#include "platform/ui/SkinData.h"
#include "studio/app/CommandIds.h"
#include "studio/app/CommandTable.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/grid/FrameDataLayer.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;
class TDesign;
class TFontFrm;
class TMovieFile;
class TPingPuFrm;
class TPropertyFrm;
class TSknSetupFrm;
class TGraphicBase;
class TImgDesignView;
class TImgView;
class TPlayFrm;
class TProgramFrm;

/// The colour grid of the left panel: 2 × 8 swatches; a left click chooses the foreground colour.
class TColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit TColorGrid(QWidget* parent = nullptr);
    /// The chosen colour as a Windows colour value (red in the low byte).
    uint32_t ForegroundColor() const;
    int ForegroundIndex() const { return Index; }
    void SetForegroundIndex(int index);
    static constexpr int Columns = 8, Rows = 2;

signals:
    void Change();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int Index = 0;
};


/// Where the designer's commands show (`TCommandPlaces` bits).
namespace MainPlace {
enum : TCommandPlaces {
    None = 0,
    FileMenu = 1u << 0,
    EditMenu = 1u << 1,
    ArrangeMenu = 1u << 2,
    TransformMenu = 1u << 3,
    EffectsMenu = 1u << 4,
    InsertMenu = 1u << 5,
    ProgramMenu = 1u << 6,
    ToolsMenu = 1u << 7,
    ToolBar = 1u << 8,
    Popup = 1u << 9,
    PopupArrange = 1u << 10, ///< the pop-up menu's "排列"
};
}

/// VexoStudio's main window, the designer ("动画设计"): owns the drawing half of the document (the
/// editing engine with its drawing layers and shapes), the canvas bitmap shown in the image view
/// and the attached music path; routes the view's mouse and keys to the engine and offers the
/// drawing commands of its menus, tool bar, tool panel and right panel.
class TMainFrm : public QMainWindow, public IDesignDialogHost {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

    // ---- life and services
    /// New, empty drawing on a canvas of the given size filled with the colour (0xAARRGGBB).
    void NewCanvas(int width, int height, uint32_t colour) override;
    /// The right panel 30 pixels wide (only its header) or 205 pixels wide.
    void CollapseToolPanel();
    void ExpandToolPanel();
    bool ToolPanelCollapsed() const;
    /// Reads the stored skin and applies it; missing or unreadable values leave it off.
    void LoadSkinSettings();
    /// Refills the layers page's list from the drawing layers (names, visible, current).
    void RefreshLayerList();
    /// Marks the image view changed so that it repaints.
    void RedrawCanvas() override;
    /// The undo and redo stacks' state events.
    void UndoStateChange(bool notEmpty);
    void RedoStateChange(bool notEmpty);

    /// The grid editor and the play window this window switches to (F11, F6).
    void BindProgramFrm(TProgramFrm& program);
    void BindPlayFrm(TPlayFrm& play);
    /// The property sheet, made at start-up after the other windows.
    void BindPropertyFrm(TPropertyFrm& property);
    /// Fills the property sheet from the selection and picks its pages.
    void FillPropertySheet();
    /// Opens a movie file into the document, as the open command does after its dialog; false
    /// (with the reader's message shown) when the file was not read.
    bool OpenMovie(const QString& file);
    /// Opens the file named by the first argument after the program's own name: a movie (.ctl)
    /// in this window, any other file as a grid program in the grid editor, which is then shown.
    /// A file that is missing, cannot be read or is not in its format is reported and nothing
    /// opens; false then, or when no file is named.
    bool OpenCommandLine(const QStringList& arguments);
    /// The canvas size (the view bitmap's).
    QSize CanvasSize() override;

    // ---- unsaved work
    /// Whether the movie changed since it was opened, saved or made (compared by what a save would
    /// store, so an edit undone again is no change): its drawing, or its grid program since the
    /// movie was last opened or saved; the grid editor's .tol saves do not count, since a .tol
    /// holds neither the drawing nor the wiring, sections and grid colour. While the document has
    /// no movie behind it (never opened or saved since the last new) and its drawing is unchanged,
    /// the grid program stands alone and the grid editor's own state decides, its .tol opens and
    /// saves included.
    bool DocumentModified();
    /// Notes the present drawing, and with `grid` the grid program too, as saved.
    void MarkDocumentSaved(bool grid = true);
    /// Before the document is closed or replaced: when it changed, asks "动画文件已修改,是否保存
    /// 文件?"; yes saves (through the save dialog), no drops the changes, cancel keeps everything.
    /// True when the document may go.
    bool ConfirmDiscard();
    /// The drawing's fingerprint at its last open, save or new.
    QByteArray SavedDrawing;
    /// The grid program's fingerprint at the movie's last open or save.
    QByteArray SavedGrid;
    /// The document was opened from or saved to a movie (or a self-playing export) since the last
    /// new: its grid program belongs to that movie.
    bool MovieBacked = false;
    /// The movie file the document was last opened from or saved to; the title names it and the
    /// save dialog offers it. Empty for a new document and for one imported from a self-playing
    /// export.
    QString MovieFileName;
    /// The scale of the image view (1.0 = 100 %).
    double ViewScale() const;
    void SetViewScale(double scale);
    /// The action of a command (its menu items and tool button).
    QAction* Command(TMainCommand id) const { return Commands[id]; }
    using TCommandRow = ::TCommandRow<TMainCommand, TMainFrm>;
    /// The window's commands, one row each, in the order of `TMainCommand`.
    static const std::vector<TCommandRow>& CommandTable();
    /// The order of the commands in each menu, the tool bar and the pop-up menu.
    static const std::vector<TCommandLayout<TMainCommand>>& CommandLayouts();
    /// The menu, tool bar or pop-up menu that shows a place.
    QWidget* PlaceWidget(TCommandPlaces place) const { return Commands.PlaceWidget(place); }
    /// Status bar panel i's text.
    QString PanelText(int i) const;
    HostUi* Ui() { return FHost; }
    void SetHostUi(HostUi* ui);

    /// Shows a dialog modally; `DialogHook`, when set, answers instead (tests).
    int ExecDialog(QDialog& dialog);
    std::function<int(QDialog&)> DialogHook;
    /// Pops up a menu at a screen point; `PopupHook`, when set, is called instead (tests).
    void PopupAt(QMenu& menu, const QPoint& screenPoint);
    std::function<void(QMenu&, const QPoint&)> PopupHook;
    /// Opens the skin settings (the user's configuration; tests give a file of their own).
    std::function<std::unique_ptr<QSettings>()> OpenSettings;
    /// The form that counts as active for the commands that work only in the active designer;
    /// by default the application's active window.
    std::function<QWidget*()> ActiveForm;

    // ---- the document's drawing half
    std::unique_ptr<TDesign> FDesign;
    /// The shared layer bitmap of masked drawing layers; it takes the size of the bitmap a masked
    /// layer is painted on (the view's buffer, the play window's demo bitmap).
    TBitmap32 MaskBitmap;
    /// The canvas: the view bitmap, its size the document's canvas size.
    TBitmap32 CanvasBitmap;
    /// The full path of the attached music file; empty when none.
    QString MusicPath;
    /// The text last entered in the text dialog.
    QString FLastText;
    /// The pen colour of the canvas that the text dialog takes (a Windows colour value).
    uint32_t FCanvasPenColor = 0x0000FF;
    /// The grid layers the document uses when no grid editor is bound.
    TFrameDataLayers OwnGridLayers;
    bool PanFlag = false;
    bool Panning = false;
    QPoint LastPanPoint;
    TSkinData SkinData1;
    TProgramFrm* ProgramFrm = nullptr;
    TPlayFrm* PlayFrm = nullptr;
    TPropertyFrm* PropertyFrm = nullptr;
    /// The skin dialog while it is open (it frees itself when it closes).
    QPointer<TSknSetupFrm> SkinFrm;
    /// The text dialog while it is open (it frees itself when it closes).
    QPointer<TFontFrm> FontFrm;
    /// The tiling dialog, made on first use and kept.
    TPingPuFrm* PingPuFrm = nullptr;

    // ---- what the designer's dialogs ask of the window
    TDesign* Design() override { return FDesign.get(); }
    HostUi* DialogUi() override { return FHost; }
    void ShowDesigner() override;
    uint32_t CanvasPenColor() override { return FCanvasPenColor; }
    void SetCanvasPenColor(uint32_t colour) override { FCanvasPenColor = colour; }
    /// The canvas takes the size, cleared to opaque black; the shapes stay.
    void ResizeCanvas(int width, int height) override;
    void ClearMusicFile() override { MusicPath.clear(); }
    QString LastText() override { return FLastText; }
    void SetLastText(const QString& text) override { FLastText = text; }
    TGridTarget GridTarget() override;
    /// The document's grid layers: the grid editor's, or the window's own without one.
    TFrameDataLayers* GridLayers();

    // ---- input and idle events
    void ImgViewMouseDown(QMouseEvent* event);
    void ImgViewMouseMove(QMouseEvent* event);
    void ImgViewMouseUp(QMouseEvent* event);
    void ImgViewKeyDown(QKeyEvent* event);
    void ImgViewKeyUp(QKeyEvent* event);
    void ImgViewMouseWheelDown();
    void ImgViewMouseWheelUp();
    void ApplicationEvents1Idle();
    /// Status panels 1 and 3 for a mouse position (view coordinates).
    void UpdateStatus(const QPoint& viewPoint);
    /// F11: the grid editor, maximised.
    void ActionWanggeExecute();
    /// F6: the grid editor's demo with the designer's drawing.
    void PlayExecute();

    // ---- commands (MainCommands.cpp)
    void BindCommands();
    void SelectTool(QToolButton* button);
    void SBPointerClick();
    void SBRatoteClick();
    void SpeedButton3Click();
    void DrawKindClick(uint8_t kind, QToolButton* button);
    void SBImageClick();
    void SBFontClick();
    void ColorGrid1Change();
    void CheckBox1Click();
    void ActionSelectAllExecute();
    void UngroupClick();
    void ZoomIn();
    void ZoomOut();
    /// The scale box shows the present scale ("100%").
    void ShowScale();
    void ScaleComboChange();
    void PropertyClick();
    /// Shows a page of the right panel ("变形" with an inner page, or "图层"), expanding it.
    void ShowTransformPage(int outer, int inner);
    void OpenMovieClick();
    /// "保存文件"; true when the movie was written.
    bool SaveMovieClick();
    bool SaveMovieAsClick();
    void AddMusicClick();
    void DeleteMusicClick();
    void SkinClick();
    void ExtractPictureClick();
    void ExportClick();
    void OpenExportClick();
    void NewClick();
    void IntervalSelectClick();
    void CanvasSizeClick();
    void SplitClick();
    void TileClick();
    void MapToCellsClick();
    /// Takes a loaded document's canvas size and music, scale 100 %, and refreshes both windows.
    void DocumentLoaded(const TMovieFile& movie);
    /// The document is that movie file now: the title names it, the next save offers it, and
    /// nothing is left to save.
    void MovieFileOpenedOrSaved(const QString& file);
    /// Points a movie file about to be read at this window's document, layers and dialogs.
    void PrepareMovieLoad(TMovieFile& movie);
    /// Fills a movie file about to be written with this window's document and canvas size.
    void PrepareMovieSave(TMovieFile& movie);
    /// The selection frame rotates (rotate tool) or scales (pointer tool).
    void SetFrameRotate(bool on);
    /// Arrow keys: move the selection, resize it, or step to the previous or next shape.
    void KeyMove(int dx, int dy);
    void KeyResize(int dx, int dy);
    void KeyPreviousNext(bool previous);
    /// Layers page events.
    void CheckListBox1Click();
    void CheckListBox1ClickCheck();

    // ---- controls
    TImgView* ImgView = nullptr;
    std::unique_ptr<TImgDesignView> DesignView;
    QToolBar* ToolBar1 = nullptr;
    QComboBox* ScaleCombo = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QButtonGroup* ToolGroup = nullptr;
    QToolButton* SBPointer = nullptr;
    QToolButton* SBRatote = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SBLine = nullptr;
    QToolButton* SBRect = nullptr;
    QToolButton* SBPolyLines = nullptr;
    QToolButton* SBEllipse = nullptr;
    QToolButton* SBBezier = nullptr;
    QToolButton* SBArc = nullptr;
    QToolButton* SBPolyGon = nullptr;
    QToolButton* SBPolyStar = nullptr;
    QToolButton* SBImage = nullptr;
    QToolButton* SBFont = nullptr;
    TColorGrid* ColorGrid1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* StatusPanels[4] = {};
    QMenu* PopupMenu1 = nullptr;
    // Move page.
    QSpinBox* SpinEditMoveH = nullptr;
    QSpinBox* SpinEditMoveV = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QRadioButton* RadioEnlarge = nullptr;
    QRadioButton* RadioShrink = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    // Rotate page.
    QLineEdit* Edit1 = nullptr;
    QButtonGroup* RadioGroup2 = nullptr;
    // Mirror page.
    QToolButton* SpeedButtonHMirror = nullptr;
    QToolButton* SpeedButtonVMirror = nullptr;
    // Layers page.
    QListWidget* CheckListBox1 = nullptr;
    QCheckBox* CheckShowAll = nullptr;
    // Cut pages.
    QProgressBar* Gauge1 = nullptr;
    QProgressBar* Gauge2 = nullptr;
    QCheckBox* CheckDeleteInside = nullptr;

    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionWangge = nullptr;
    QAction* Actiondonghua = nullptr;
    QAction* Play = nullptr;
    QAction* ActionSelectAll = nullptr;

protected:
    /// Closing asks about unsaved work first; cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    /// The tool letters reach the canvas's keys from wherever the focus is in this window, except
    /// from a field that types text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Sizes canvas and view (kept within 1 … `MaxCanvasSide`), the canvas cleared; the mask bitmap
    /// gives its pixels back until a masked layer is painted again.
    void SizeCanvas(int width, int height, uint32_t colour);
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateToolPanel();
    void CreateRightPanel();
    void CreateStatusBar();
    QToolButton* NewToolButton(QWidget* parent, const QString& name, const QString& hint,
                               const QString& glyph);

    QByteArray DrawingFingerprint();
    QByteArray GridFingerprint();

    QtHostUi FUi{this};
    HostUi* FHost = &FUi;
    /// What the engine asks of the user goes through here to the present host.
    std::unique_ptr<HostUi> UiRelay;
    TCommandSet<TMainCommand, TMainFrm> Commands;
    bool LayerListUpdating = false;
};
