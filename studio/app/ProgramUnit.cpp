/*
 * Runs the grid-program editor window: it builds the menus, toolbars, colour panel and status bar,
 * then turns mouse, key, timer and palette events into changes on the current beat of the current
 * grid layer. Menu commands go through RunCommand, and the beat buttons through editButton, into
 * Engine->RunEdit, while ProgramLogic does the cell, zoom and playback arithmetic. Press, move and
 * release handlers share CellRow/CellCol, BlockRect, RubberStart/RubberEnd, SelectRect and the
 * MouseMode chosen at each press, so a release is handled by the mode its press picked.
 * ScrollBar1's value is the current beat index; Edit1 shows it 1-based, and the frame layer's
 * BeatSource reads it.
 */
#include "studio/app/ProgramUnit.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Errors.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ImgView.h"
#include "editors/ColorUnit.h"
#include "studio/app/ProgramLogic.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameLayer.h"
#include "studio/grid/Functs.h"
#include "studio/grid/PaletteFile.h"
#include "studio/grid/VexoActionUnit.h"

namespace {

// The fixed colours the colour labels are set from; ClBlack is the zero TColor, the same value
// NextPaletteColor returns when the palette is empty.
const TColor ClRed = RGBColor(255, 0, 0), ClYellow = RGBColor(255, 255, 0), ClGreen = RGBColor(0, 255, 0),
             ClCyan = RGBColor(0, 255, 255), ClBlue = RGBColor(0, 0, 255), ClMagenta = RGBColor(255, 0, 255),
             ClWhite = RGBColor(255, 255, 255), ClBlack = 0;

} // namespace

// ---------------------------------------------------------------- creation

TProgramFrm::TProgramFrm(QWidget* parent) : QMainWindow(parent), FUi(this) {
    // The order of the steps below matters: toolbars must exist before the frame layer reads
    // ScrollBar1, and Panel1 must exist before it is looked up by name.
    setWindowTitle(QStringLiteral("网格程序"));

    // Engine is handed the current host; SetHostUi later repoints FHost and Engine->Ui together,
    // so both always name the same host.
    Engine = std::make_unique<TFrameDesignHelper>(FHost);
    Engine->OnCopyDone = [this] { CopyDone(); };
    Engine->OnProgress = [this](int percent) { ShowProgress(percent); };

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ImgView = new TImgView(central);
    ImgView->SetOverSize(15);
    ImgView->SetBackground(Qt::black);
    layout->addWidget(ImgView, 1);
    setCentralWidget(central);

    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateColorPanel();
    // findChild finds the panel by the object name CreateColorPanel gave it, so this line must
    // come after that call or it gets null.
    layout->addWidget(findChild<QWidget*>(QStringLiteral("Panel1")));
    CreateStatusBar();

    Timer1 = new QTimer(this);
    // 30 ms is what SpinEdit1Change would set for the spin box's default of 3 (3 × 10); the
    // default is set before the spin box is connected, so the handler does not run at startup.
    Timer1->setInterval(30);
    connect(Timer1, &QTimer::timeout, this, &TProgramFrm::Timer1Timer);
    Timer2 = new QTimer(this);
    // Each 500 ms tick redraws the block frame while a block is active (Timer2Timer), which makes
    // the frame blink.
    Timer2->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, &TProgramFrm::Timer2Timer);

    auto layer = std::make_unique<TFrameLayer>(Engine.get());
    // The layer asks for the beat when it paints, so it always shows whichever beat the scroll bar
    // is on; ScrollBar1 was made in CreateToolBars.
    layer->BeatSource = [this] { return ScrollBar1->value(); };
    layer->OnPaint = [this](QImage& buffer) { PaintOverlay(buffer); };
    // The view owns the layer after AddLayer; BeatLayer is only a pointer to it, cleared in the
    // destructor once the view has dropped its layers.
    BeatLayer = static_cast<TFrameLayer*>(ImgView->AddLayer(std::move(layer)));

    connect(ImgView, &TImgView::MouseDown, this, &TProgramFrm::ImgViewMouseDown);
    connect(ImgView, &TImgView::MouseMove, this, &TProgramFrm::ImgViewMouseMove);
    connect(ImgView, &TImgView::MouseUp, this, &TProgramFrm::ImgViewMouseUp);
    // The keyboard modifiers of a wheel turn are dropped, so zooming ignores Ctrl and Shift.
    connect(ImgView, &TImgView::MouseWheel, this,
            [this](int steps, Qt::KeyboardModifiers) { ImgViewMouseWheel(steps); });
    connect(ImgView, &TImgView::KeyUp, this, &TProgramFrm::ImgViewKeyUp);

    // The undo and redo actions follow the journals whenever the event loop is idle.
    auto* idle = new QTimer(this);
    idle->setInterval(100);
    connect(idle, &QTimer::timeout, this, &TProgramFrm::ApplicationEvents1Idle);
    idle->start();

    // SetBlockActive(false) needs the actions from CreateActions; SetupColorLabels runs before any
    // layer exists and so takes the three-colour set; ApplicationEvents1Idle sets the undo and
    // redo actions now rather than on the first 100 ms tick.
    InitWiring();
    SetBlockActive(false);
    SetupColorLabels();
    DrawPaletteStrip();
    ApplicationEvents1Idle();
    MarkGridSaved();
}

TProgramFrm::~TProgramFrm() {
    // Timers are stopped first so no timeout reaches a window being torn down; clearing the layers
    // drops the frame layer whose callbacks capture this window.
    Timer1->stop();
    Timer2->stop();
    ImgView->ClearLayers();
    BeatLayer = nullptr;
}

void TProgramFrm::SetHostUi(HostUi* ui) {
    // A null host brings back the window's own FUi, so FHost is never left null by this call.
    FHost = ui ? ui : &FUi;
    Engine->Ui = FHost;
}

void TProgramFrm::CreateActions() {
    // Every built command is routed through RunCommand, so each one runs inside Engine->RunEdit.
    Commands.Dispatch = [this](TProgramCommand id) { RunCommand(id); };
    Commands.Build(*this, CommandTable());
    using C = TProgramCommand;
    // Named pointers are kept for the commands that later code enables, disables or places on
    // toolbar buttons.
    ActionSaveFrame = Command(C::SaveProgram);
    ActionUndo = Command(C::Undo);
    ActionRedo = Command(C::Redo);
    ActionCut = Command(C::BeatCut);
    ActionCopy = Command(C::BeatCopy);
    ActionPaste = Command(C::BeatPaste);
    ActionDel = Command(C::BeatDelete);
    BlockSetAction = Command(C::BlockSet);
    BlockModeAction = Command(C::BlockMode);
    BlockDelAction = Command(C::BlockCancel);
    BlockCutAction = Command(C::BlockCut);
    BlockCopyAction = Command(C::BlockCopy);
    BlockPasteAction = Command(C::BlockPaste);
    BlockCuoWeiAction = Command(C::BlockStagger);
    BlockClearAction = Command(C::BlockClear);
    ActionLeft = Command(C::EffectLeft);
    ActionRight = Command(C::EffectRight);
    ActionUp = Command(C::EffectUp);
    ActionDown = Command(C::EffectDown);
    Play = Command(C::Play);
    ActionDonghua = Command(C::Designer);
    ShowWiringInfo = Command(C::ShowWiringInfo);
}

void TProgramFrm::CreateMenus() {
    namespace P = ProgramPlace;
    // Each menu is filled with the commands listed for its place; the padding spaces in the titles
    // are part of the shown text and '&' marks the Qt accelerator letter.
    const auto& layouts = CommandLayouts();
    const std::pair<const char*, TCommandPlaces> menus[] = {
        {"  文件(&F)  ", P::FileMenu},   {"  节拍编辑(&M)  ", P::BeatMenu}, {"  区域编辑(&B)  ", P::BlockMenu},
        {"自动花样", P::AutoMenu},       {"   工具     ", P::ToolsMenu},    {"线路设置(&C)", P::LineMenu},
        {"程序编译(&X)", P::CompileMenu}, {"动画制作(&L)", P::AnimMenu},    {"视图(&V)", P::ViewMenu},
        {"帮助(&H)", P::HelpMenu}};
    for (const auto& [title, place] : menus)
        Commands.Fill(AddCommandMenu(menuBar(), QString::fromUtf8(title)), place, layouts);
    // The popup holds the Popup-place commands and is opened by a right press in block mode or in
    // wiring mode.
    PopupMenu1 = new TCommandMenu(this);
    Commands.Fill(PopupMenu1, P::Popup, layouts);
}

QMenu* TProgramFrm::SubMenu(TCommandPlaces place) const {
    // qobject_cast gives null when the widget registered for the place is not a menu, such as a
    // toolbar.
    return qobject_cast<QMenu*>(Commands.PlaceWidget(place));
}

void TProgramFrm::RunCommand(TProgramCommand id) {
    // CommandTable().at throws std::out_of_range for an id past the end of the table; the
    // command's Run is wrapped in Engine->RunEdit.
    Engine->RunEdit([this, id] { CommandTable().at(size_t(id)).Run(*this); });
}

void TProgramFrm::CreateToolBars() {
    // Adds a plain button to the bar; a tooltip is set only when a hint is given.
    auto button = [this](QToolBar* bar, const QString& text, const QString& hint = {}) {
        auto* b = new QToolButton(bar);
        b->setText(text);
        if (!hint.isEmpty()) b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    // A button that runs a command and shows its caption.
    auto commandButton = [&button](QToolBar* bar, QAction* command) {
        QToolButton* b = button(bar, command->text());
        b->setDefaultAction(command);
        return b;
    };
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    Commands.AddPlace(ProgramPlace::ToolBar1, ToolBar1);
    ToolBar1->setMovable(false);
    // "新建" and "打开": the file menu's "新建动画层" and "打开文件(&O)" under short captions.
    QToolButton* newButton = button(ToolBar1, QStringLiteral("新建"));
    newButton->setObjectName(QStringLiteral("ToolNew"));
    // These two buttons are not bound to an action, so each calls RunCommand itself to keep the
    // RunEdit wrapping.
    connect(newButton, &QToolButton::clicked, this, [this] { RunCommand(TProgramCommand::NewProgramLayer); });
    QToolButton* openButton = button(ToolBar1, QStringLiteral("打开"));
    openButton->setObjectName(QStringLiteral("ToolOpen"));
    connect(openButton, &QToolButton::clicked, this, [this] { RunCommand(TProgramCommand::OpenFile); });
    commandButton(ToolBar1, ActionSaveFrame);
    ToolBar1->addSeparator();
    // Play, pause and stop drive Timer1 directly and only move the beat shown; they are not
    // wrapped as edits.
    connect(button(ToolBar1, QStringLiteral("▶")), &QToolButton::clicked, this,
            &TProgramFrm::ToolButton5Click);
    connect(button(ToolBar1, QStringLiteral("❚❚")), &QToolButton::clicked, this,
            &TProgramFrm::ToolButton6Click);
    connect(button(ToolBar1, QStringLiteral("■")), &QToolButton::clicked, this,
            &TProgramFrm::ToolButton7Click);
    // Buttons with a blank caption and no connection, placed for spacing.
    for (int i = 0; i < 2; ++i)
        button(ToolBar1, QStringLiteral(" ")); // picture-only buttons
    ToolBar1->addSeparator();
    commandButton(ToolBar1, ActionUndo);
    commandButton(ToolBar1, ActionRedo);
    for (int i = 0; i < 2; ++i)
        button(ToolBar1, QStringLiteral(" "));
    ToolBar1->addWidget(new QLabel(QStringLiteral("播放速度"), ToolBar1));
    SpinEdit1 = new QSpinBox(ToolBar1);
    // Speed 1 to 8 maps to a Timer1 interval of 10 to 80 ms, so a larger number plays more slowly.
    SpinEdit1->setRange(1, 8);
    SpinEdit1->setValue(3);
    ToolBar1->addWidget(SpinEdit1);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TProgramFrm::SpinEdit1Change);
    ScaleCombo = new QComboBox(ToolBar1);
    ScaleCombo->setEditable(true);
    // ParseZoomText removes every '%' and blank, so the padded item "  100%" reads as 100 and sets
    // scale 1.0.
    ScaleCombo->addItems({QStringLiteral("    25%"), QStringLiteral("    50%"), QStringLiteral("    75%"),
                          QStringLiteral("  100%"), QStringLiteral("  200%"), QStringLiteral("  300%"),
                          QStringLiteral("  400%"), QStringLiteral("  800%")});
    // Index 3 is the "  100%" item, matching the view's starting zoom.
    ScaleCombo->setCurrentIndex(3);
    // What is typed is a zoom, not an item to keep: once the typing ends the box shows the zoom in
    // use, so a text that is no zoom or one out of range does not stay as if it were.
    ScaleCombo->setInsertPolicy(QComboBox::NoInsert);
    ToolBar1->addWidget(ScaleCombo);
    connect(ScaleCombo, &QComboBox::currentTextChanged, this, &TProgramFrm::ScaleComboChange);
    // When typing ends the box is rewritten from the scale in use; typing "abc" parses as -1,
    // ScaleFromZoom keeps the current scale, and the box returns to, for example, "100%".
    connect(ScaleCombo->lineEdit(), &QLineEdit::editingFinished, this, &TProgramFrm::ShowZoom);
    commandButton(ToolBar1, Play);
    commandButton(ToolBar1, ActionDonghua);
    ToolBar1->addWidget(new QLabel(QStringLiteral("当前节拍"), ToolBar1));
    // Disabled: the box only shows the 1-based current beat, set by ScrollBar1Change and
    // UpdateBeatRange.
    Edit1 = new QLineEdit(QStringLiteral("1"), ToolBar1);
    Edit1->setEnabled(false);
    Edit1->setFixedWidth(60);
    ToolBar1->addWidget(Edit1);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, ToolBar1);
    // Range 0..0 until a layer with beats is loaded; UpdateBeatRange and OpenGridFiles set the
    // maximum to beats - 1.
    ScrollBar1->setRange(0, 0);
    ScrollBar1->setFixedWidth(200);
    ToolBar1->addWidget(ScrollBar1);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TProgramFrm::ScrollBar1Change);
    ToolBar1->addWidget(new QLabel(QStringLiteral("节拍增量"), ToolBar1));
    SpinEdit2 = new QSpinBox(ToolBar1);
    SpinEdit3 = new QSpinBox(ToolBar1);
    for (QSpinBox* s : {SpinEdit2, SpinEdit3}) {
        s->setRange(1, 100);
        s->setValue(1);
        ToolBar1->addWidget(s);
    }

    // The second toolbar starts on its own row.
    addToolBarBreak();
    ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    Commands.AddPlace(ProgramPlace::ToolBar2, ToolBar2);
    ToolBar2->setMovable(false);
    ToolBar2->addWidget(new QLabel(QStringLiteral("动作选择"), ToolBar2));
    ComboBox1 = new QComboBox(ToolBar2);
    ComboBox1->addItems({QStringLiteral("移动"), QStringLiteral("中对称移动"), QStringLiteral("交错移动"),
                         QStringLiteral("斜向移动"), QStringLiteral("螺旋移动"), QStringLiteral("S型移动"),
                         QStringLiteral("放光芒移动"), QStringLiteral("V型移动")});
    ToolBar2->addWidget(ComboBox1);
    // Changing the move kind re-picks the arrow glyphs on the four effect buttons.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TProgramFrm::ComboBox1Change);
    for (QAction* a : {ActionLeft, ActionRight, ActionUp, ActionDown}) {
        QToolButton* b = commandButton(ToolBar2, a);
        // The letter stays beside the effect's glyph.
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    // Called once here so the arrows have glyphs before the combo box ever changes.
    SetDirectionGlyphs();
    SPXunHuan = button(ToolBar2, QStringLiteral("循环"));
    SPXunHuan->setCheckable(true);
    // The beat buttons change beats: each runs as an edit.
    auto editButton = [this](QToolButton* b, void (TProgramFrm::*handler)()) {
        connect(b, &QToolButton::clicked, this,
                [this, handler] { Engine->RunEdit([this, handler] { (this->*handler)(); }); });
    };
    editButton(button(ToolBar2, QStringLiteral("保存(&Q)")), &TProgramFrm::ToolButtonSaveClick);
    editButton(button(ToolBar2, QStringLiteral("全亮"), QStringLiteral("整节拍填充")),
               &TProgramFrm::ToolButton24Click);
    ToolButtonNormal = button(ToolBar2, QStringLiteral("正常"), QStringLiteral("正常填充模式"));
    ToolButtonRow = button(ToolBar2, QStringLiteral("行"), QStringLiteral("行填充模式"));
    ToolButtonCol = button(ToolBar2, QStringLiteral("列"), QStringLiteral("列填充模式"));
    // Auto-exclusive, so exactly one fill mode is checked at a time; FillMode maps Normal, Row and
    // Col to 0, 1 and 2.
    for (QToolButton* b : {ToolButtonNormal, ToolButtonRow, ToolButtonCol}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    ToolButtonNormal->setChecked(true);
    // Insert and overwrite form a second exclusive pair, insert checked by default.
    SpeedBInsert = button(ToolBar2, QStringLiteral("插入"), QStringLiteral("插入节拍"));
    SpeedBoverwrite = button(ToolBar2, QStringLiteral("覆盖"), QStringLiteral("覆盖节拍"));
    for (QToolButton* b : {SpeedBInsert, SpeedBoverwrite}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    SpeedBInsert->setChecked(true);
    editButton(button(ToolBar2, QStringLiteral("删除"), QStringLiteral("删除节拍")),
               &TProgramFrm::SpeedBDeleteClick);
    editButton(button(ToolBar2, QStringLiteral("删块"), QStringLiteral("删除当前块")),
               &TProgramFrm::SpeedBDelBlockClick);
    commandButton(ToolBar2, BlockSetAction);
    commandButton(ToolBar2, BlockModeAction);
    commandButton(ToolBar2, BlockDelAction);
}

void TProgramFrm::CreateColorPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    // LabDQ holds the current paint colour, starting red; CurrentColor and SetCurrentColor read
    // and write it.
    LabDQ = new TColorLabel(panel);
    LabDQ->setFixedSize(34, 34);
    LabDQ->SetColor(ClRed);
    row->addWidget(LabDQ);
    row->addWidget(new QLabel(QStringLiteral("基本色"), panel));
    // SetupColorLabels indexes LabJS 0..2 and LabHc 0..7, so the arrays must hold at least three
    // and eight labels.
    for (auto& l : LabJS) {
        l = new TColorLabel(panel);
        row->addWidget(l);
    }
    row->addWidget(new QLabel(QStringLiteral("合成色"), panel));
    for (auto& l : LabHc) {
        l = new TColorLabel(panel);
        row->addWidget(l);
        connect(l, &TColorLabel::Clicked, this, &TProgramFrm::LabHcClick);
    }
    SpeedButton2 = new QToolButton(panel);
    SpeedButton2->setText(QStringLiteral("调色板"));
    SpeedButton2->setCheckable(true);
    connect(SpeedButton2, &QToolButton::clicked, this, &TProgramFrm::SpeedButton2Click);
    row->addWidget(SpeedButton2);
    // A 353 x 34 picture the palette strip is drawn into; its width is what PaletteSlotWidth and
    // PaletteIndexAt divide among the colours.
    Image2 = new TClickImage(353, 34, panel);
    connect(Image2, &TClickImage::MouseDown, this, &TProgramFrm::Image2MouseDown);
    row->addWidget(Image2);
    row->addStretch(1);
}

void TProgramFrm::CreateStatusBar() {
    // Panel 1 shows the cell under the mouse, panel 2 its levels, panel 5 carries the progress bar
    // and panel 6, with stretch 1, takes the spare width and shows wiring text.
    const int widths[7] = {120, 150, 150, 100, 100, 100, 100};
    // Each panel is at least its width and grows with a longer text; the progress bar's panel
    // holds no text and keeps its width.
    for (int i = 0; i < 7; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setMinimumWidth(widths[i]);
        if (i == 1) StatusPanels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(StatusPanels[i], i == 6 ? 1 : 0);
    }
    // The progress bar sits in panel 5.
    ProgressBar = new QProgressBar(StatusPanels[5]);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    // The bar is pinned to panel 5's minimum width and a 16 px height, since the label has no
    // layout to size it.
    ProgressBar->setGeometry(0, 0, widths[5], 16);
}

QString TProgramFrm::PanelText(int i) const {
    // An index outside 0..6 gives an empty text instead of reading past the panel array.
    return i >= 0 && i < 7 ? StatusPanels[i]->text() : QString();
}

void TProgramFrm::SetPanelText(int i, const QString& text) {
    if (i >= 0 && i < 7) StatusPanels[i]->setText(text);
}

// Playback stops so Timer1 does not move the beat while the window is hidden; block state and
// Timer2 are left as they are.
void TProgramFrm::closeEvent(QCloseEvent* event) {
    // The editor lives as long as the program; closing only hides it.
    Timer1->stop();
    event->accept();
}

// ---------------------------------------------------------------- services

TFrameDataLayer* TProgramFrm::CurrentLayer() const {
    return Engine->CurrentLayer();
}

// The argument is ignored; the whole view is repainted every time.
void TProgramFrm::RedrawGrid(int) {
    ImgView->Repaint();
}

void TProgramFrm::UpdateBeatRange() {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    const int beats = section ? section->Count() : 0;
    ScrollBar1->setMinimum(0);
    // Five beats give a maximum of 4; no beats give 0, and the box then shows "0" rather than "1".
    ScrollBar1->setMaximum(std::max(beats - 1, 0));
    // The beat box follows even when the position did not move (beats added to an empty program).
    Edit1->setText(beats == 0 ? QStringLiteral("0") : QString::number(ScrollBar1->value() + 1));
}

// Each frame is rows of colours placed from rect's top-left corner; cells outside the grid or past
// a frame's size keep the new beat's default. With rect.Left = -2 the clipped r.Left is 0, so fc
// starts at 2 and the frame's first two columns are dropped.
void TProgramFrm::AddFrames(const std::vector<std::vector<std::vector<TColor>>>& frames,
                            const TGridRect& rect) {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    if (!section) return;
    // Only the part of the rectangle inside the grid is painted.
    const TGridRect r = ProgramLogic::ClipToGrid(rect, layer->Rows(), layer->Cols());
    for (const auto& frame : frames) {
        auto beat = TFrameData::Create(layer->Rows(), layer->Cols());
        // A rect with no width or height still appends blank beats, one per frame, to the end of
        // the current section.
        if (!r.IsEmpty() && rect.Height() > 0 && rect.Width() > 0) {
            for (int row = r.Top; row <= r.Bottom; ++row) {
                const size_t fr = size_t(row - rect.Top);
                if (fr >= frame.size()) break;
                for (int col = r.Left; col <= r.Right; ++col) {
                    const size_t fc = size_t(col - rect.Left);
                    if (fc >= frame[fr].size()) break;
                    beat->SetColor(row, col, frame[fr][fc]);
                }
            }
        }
        section->Add(std::move(beat));
    }
    // The frame list is rebuilt once after all frames are added, then the scroll range and view
    // catch up.
    layer->RebuildFrameList();
    UpdateBeatRange();
    RedrawGrid();
}

void TProgramFrm::SetCanvasSize(int width, int height) {
    // Seven extra pixels each way; 32 columns of 20 px give 640, so the bitmap is 647 wide.
    // Negative sizes count as 0.
    ImgView->SetBitmapSize(std::max(width, 0) + 7, std::max(height, 0) + 7);
    ImgView->SetBackground(Qt::black);
}

void TProgramFrm::LayerGeometryChanged() {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // The canvas is cells × cell size in each direction, and the colour labels and palette are
    // reset for the layer's colour count.
    SetCanvasSize(layer->Cols() * layer->CellWidth, layer->Rows() * layer->CellHeight);
    ResetColorPanel();
}

void TProgramFrm::ResetColorPanel() {
    SetupColorLabels();
    // The palette is emptied so colours picked for an earlier layer do not carry over to one with
    // a different colour count.
    FPalette.clear();
    DrawPaletteStrip();
    if (FColorFrm) FColorFrm->RefreshLibrary();
}

void TProgramFrm::SetupColorLabels() {
    TFrameDataLayer* layer = CurrentLayer();
    // ColorCount 1, 2 or 3 picks a label set; any other value returns early and leaves the labels
    // as they were. With no layer the three-colour set is used.
    const int count = layer ? layer->ColorCount : 3;
    std::vector<TColor> base, quick;
    switch (count) {
    case 1:
        base = {ClRed};
        quick = {ClRed, ClBlack};
        break;
    case 2:
        base = {ClRed, ClGreen};
        quick = {ClRed, ClYellow, ClGreen, ClBlack};
        break;
    case 3:
        base = {ClRed, ClGreen, ClBlue};
        quick = {ClRed, ClYellow, ClGreen, ClCyan, ClBlue, ClMagenta, ClWhite, ClBlack};
        break;
    default:
        return;
    }
    // Labels past the set's size are hidden, not recoloured.
    for (int i = 0; i < 3; ++i) {
        LabJS[i]->setVisible(i < int(base.size()));
        if (i < int(base.size())) LabJS[i]->SetColor(base[size_t(i)]);
    }
    for (int i = 0; i < 8; ++i) {
        LabHc[i]->setVisible(i < int(quick.size()));
        if (i < int(quick.size())) LabHc[i]->SetColor(quick[size_t(i)]);
    }
}

// Local playback stops first; DrawingIsEmpty is checked only when it is set, and PlayDocument is
// emitted only after both checks pass.
void TProgramFrm::StartDemo() {
    Timer1->stop();
    if (DrawingIsEmpty && DrawingIsEmpty()) {
        FHost->MessageBox(QStringLiteral("请先添加图元"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    if (!CurrentLayer()) {
        FHost->MessageBox(ProgramLogic::NoGridLayerText(), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    emit PlayDocument();
}

// Returns true only when a layer is current after loading. With ReplaceLayer false each open gets
// a fresh layer; with it true files go into the current layer, and a layer is made only when there
// is none.
bool TProgramFrm::OpenGridFiles(const QStringList& files, QStringList* skipped) {
    // Refused before a layer is added for the file, so that nothing is left behind.
    if (files.isEmpty() || Engine->Refused()) return false;
    TBusyCursor busy(FHost);
    // A file opened as a new layer gets its own layer; the previous current layer is noted so
    // that a file that cannot be read leaves the document as it was.
    const int previous = Engine->CurrentLayerIndex();
    bool added = false;
    if (!ReplaceLayer) {
        Engine->DeselectLayers();
        Engine->NewLayer(0, 0);
        added = true;
    } else if (Engine->LayerCount() == 0) {
        Engine->NewLayer(0, 0);
        added = true;
    }
    try {
        const QStringList left = Engine->LoadGridFiles(files);
        // The caller may pass null; otherwise it receives the list LoadGridFiles returned.
        if (skipped) *skipped = left;
    } catch (const EVexoError& e) {
        // Only EVexoError is caught here. The last layer is deleted, and the noted index, when it
        // still exists, is marked current again.
        if (added) {
            Engine->Layers.Delete(Engine->Layers.Count() - 1);
            if (previous >= 0 && previous < Engine->Layers.Count())
                Engine->Layers.GetLayer(previous)->Current = true;
        }
        FHost->MessageBox(e.Message(), QStringLiteral("错误"), TMsgIcon::Error);
        return false;
    }
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return false;
    emit ProgramReplaced();
    // The view rewinds to the first beat of the loaded section; an empty section shows "0".
    const int beats = layer->CurrentSection() ? layer->CurrentSection()->Count() : 0;
    ScrollBar1->setMaximum(std::max(beats - 1, 0));
    ScrollBar1->setValue(0);
    Edit1->setText(beats > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    // Large enough cells to see; the canvas stays small enough to allocate (4096 pixels a side).
    if (layer->Cols() > 0 && 4096 / layer->Cols() > layer->CellWidth) layer->CellWidth = 4096 / layer->Cols();
    if (layer->Rows() > 0 && 4096 / layer->Rows() > layer->CellHeight)
        layer->CellHeight = 4096 / layer->Rows();
    ProgramLogic::ClampCellSize(*layer);
    // After every open the grid lines are set to mid grey.
    layer->GridColor = RGBColor(128, 128, 128);
    SetCanvasSize(layer->Cols() * layer->CellWidth, layer->Rows() * layer->CellHeight);
    RedrawGrid();
    ResetColorPanel();
    RefreshLayerList();
    return true;
}

// The beat clipboard commands are enabled only with no block, the block commands only with one, so
// the two sets are never both on.
void TProgramFrm::SetBlockActive(bool active) {
    BlockActive = active;
    for (QAction* a : {ActionCopy, ActionCut, ActionPaste, ActionDel})
        a->setEnabled(!active);
    for (QAction* a :
         {BlockCopyAction, BlockCutAction, BlockPasteAction, BlockClearAction, BlockCuoWeiAction})
        a->setEnabled(active);
}

// ---------------------------------------------------------------- cells and painting

bool TProgramFrm::CellAtPoint(const QPoint& viewPoint, bool clamp, int& row, int& col) const {
    // Both outputs are set to -1 first, so a caller sees -1 when there is no layer.
    row = col = -1;
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return false;
    // CellAtBitmapPoint works in bitmap pixels, so the view point is converted before the cell
    // arithmetic.
    const QPointF b = ImgView->ViewToBitmap(QPointF(viewPoint));
    const ProgramLogic::TCellHit hit = ProgramLogic::CellAtBitmapPoint(
        b.x(), b.y(), layer->Rows(), layer->Cols(), layer->CellWidth, layer->CellHeight, clamp);
    row = hit.Row;
    col = hit.Col;
    return hit.Found;
}

// The returned number is the case PaintCell switches on.
int TProgramFrm::FillMode() const {
    if (ToolButtonRow->isChecked()) return 1;
    if (ToolButtonCol->isChecked()) return 2;
    return 0;
}

TColor TProgramFrm::CurrentColor() const {
    return LabDQ->Color();
}
void TProgramFrm::SetCurrentColor(TColor color) {
    LabDQ->SetColor(color);
}
int TProgramFrm::CurrentBeat() const {
    return ScrollBar1->value();
}
void TProgramFrm::SetCurrentBeat(int index) {
    ScrollBar1->setValue(index);
}

// Paints at CellRow/CellCol, which the caller sets first; a cell outside the clipped rect changes
// nothing, which is how a block limits painting. Row mode fills CellRow from r.Left to r.Right;
// column mode fills CellCol from r.Top to r.Bottom.
void TProgramFrm::PaintCell(int fillMode, int beatIndex, const TGridRect& rect, TColor color) {
    TFrameDataLayer* layer = CurrentLayer();
    TSection* section = layer ? layer->CurrentSection() : nullptr;
    // A running copy may be reading the beat: a press waits for it first (`RunEdit`), a paint
    // that comes any other way while it runs is refused.
    if (!section || Engine->Refused()) return;
    // Only the part of the rectangle inside the grid counts.
    const TGridRect r = ProgramLogic::ClipToGrid(rect, layer->Rows(), layer->Cols());
    if (CellRow < r.Top || CellRow > r.Bottom || CellCol < r.Left || CellCol > r.Right) return;
    // The first paint on an empty section makes beat 0, so a new program can be drawn on at once.
    if (section->Count() == 0) {
        section->Add(TFrameData::Create(layer->Rows(), layer->Cols()));
        layer->RebuildFrameList();
        Edit1->setText(QStringLiteral("1"));
        UpdateBeatRange();
    }
    if (beatIndex < 0 || beatIndex >= section->Count()) return;
    // BeginBeatEdit is given the scroll bar's beat; when it returns false the beat is left
    // untouched.
    if (!Engine->BeginBeatEdit(CurrentBeat())) return;
    TFrameData* beat = section->GetFrame(beatIndex);
    switch (fillMode) {
    case 0:
        // The stored cell is compared with the colour after an encode/decode round trip, so a
        // colour that would store the same value writes nothing.
        if (beat->GetColor(CellRow, CellCol) != DecodeCell(EncodeCell(color)))
            beat->SetColor(CellRow, CellCol, color);
        break;
    case 1:
        for (int c = r.Left; c <= r.Right; ++c)
            beat->SetColor(CellRow, c, color);
        break;
    case 2:
        for (int row = r.Top; row <= r.Bottom; ++row)
            beat->SetColor(row, CellCol, color);
        break;
    default:
        break;
    }
}

// The whole grid is the rect, so only the grid's own bounds limit the paint.
void TProgramFrm::PaintCellInGrid(int fillMode, int beatIndex, TColor color) {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    PaintCell(fillMode, beatIndex, layer->WholeRect(), color);
}

// ---------------------------------------------------------------- navigation, playback, zoom

void TProgramFrm::ScrollBar1Change() {
    // The box is 1-based: scroll value 0 shows "1".
    Edit1->setText(QString::number(ScrollBar1->value() + 1));
    RedrawGrid();
}

void TProgramFrm::SpinEdit1Change() {
    // Interval is speed × 10 ms, so speed 5 gives 50 ms per beat.
    Timer1->setInterval(SpinEdit1->value() * 10);
}
void TProgramFrm::ToolButton5Click() {
    Timer1->start();
}
void TProgramFrm::ToolButton6Click() {
    Timer1->stop();
}

// Stop also rewinds to beat 0, unlike pause.
void TProgramFrm::ToolButton7Click() {
    Timer1->stop();
    ScrollBar1->setValue(0);
}

void TProgramFrm::Timer1Timer() {
    // With maximum 4, position 4 goes to 0, so playback loops over every beat.
    ScrollBar1->setValue(ProgramLogic::NextPlaybackPosition(ScrollBar1->value(), ScrollBar1->maximum()));
}

void TProgramFrm::Timer2Timer() {
    // Each tick draws the frame again with the not-xor raster, and a second such draw undoes the
    // first, so the frame alternates on and off.
    if (BlockActive) DrawBlockFrame(BlockRect);
}

void TProgramFrm::ScaleComboChange() {
    // An empty text (-2) is ignored; a non-number (-1) keeps the current scale through
    // ScaleFromZoom; "250%" sets 2.5.
    const int v = ProgramLogic::ParseZoomText(ScaleCombo->currentText());
    if (v == -2) return;
    ImgView->SetScale(ProgramLogic::ScaleFromZoom(v, ImgView->Scale()));
    RedrawGrid();
}

void TProgramFrm::ImgViewMouseWheel(int steps) {
    double scale = ImgView->Scale();
    // Each wheel step applies one 1.1 factor, negative steps counting as down: scale 1.0 with
    // steps -2 becomes 1.21, shown as "121%".
    for (int i = 0; i < std::abs(steps); ++i)
        scale = ProgramLogic::WheelScale(scale, steps < 0);
    ImgView->SetScale(scale);
    ShowZoom();
}

void TProgramFrm::ShowZoom() {
    // The blocker stops setEditText from firing currentTextChanged and re-parsing the text through
    // ScaleComboChange.
    const QSignalBlocker block(ScaleCombo);
    ScaleCombo->setEditText(ProgramLogic::ZoomText(ImgView->Scale()));
}

// ---------------------------------------------------------------- mouse

void TProgramFrm::MouseModeFromShift(Qt::KeyboardModifiers modifiers) {
    // Ctrl gives measure mode 2; otherwise wiring mode 1 when the layer shows its wiring frame,
    // else paint mode 0. With no layer MouseMode keeps its last value.
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    if (modifiers & Qt::ControlModifier)
        MouseMode = 2;
    else
        MouseMode = layer->ShowWiringFrame ? 1 : 0;
}

// The mode chosen at the press is the one ImgViewMouseUp later switches on.
void TProgramFrm::ImgViewMouseDown(QMouseEvent* event) {
    ImgView->setFocus();
    MouseModeFromShift(event->modifiers());
    switch (MouseMode) {
    case 0:
        // Only paint mode is wrapped as an edit; wiring and measuring change no beat data.
        Engine->RunEdit([this, event] { PaintMouseDown(event); });
        break;
    case 1:
        WiringMouseDown(event);
        break;
    case 2:
        MeasureMouseDown(event->pos());
        break;
    default:
        break;
    }
    RedrawGrid();
}

void TProgramFrm::PaintMouseDown(QMouseEvent* event) {
    int row, col;
    // In block mode a right press opens the popup; a left press paints the cell under it, clipped
    // to BlockRect.
    if (BlockActive) {
        if (event->button() == Qt::RightButton) {
            PopupMenu1->popup(event->globalPosition().toPoint());
            return;
        }
        if (CellAtPoint(event->pos(), false, row, col)) {
            CellRow = row;
            CellCol = col;
            PaintCell(FillMode(), CurrentBeat(), BlockRect, CurrentColor());
        }
        // Painting lets ImgViewMouseMove keep painting while dragging; it stays off while a copy
        // is running.
        Painting = !Engine->CopyRunning();
        return;
    }
    // With a block armed, a press on the grid starts a rubber band in view coordinates that
    // BlockMouseUp turns into BlockRect.
    if (BlockArmed) {
        if (CellAtPoint(event->pos(), true, row, col) && row >= 0 && col >= 0) {
            RubberBand = true;
            RubberStart = RubberEnd = event->pos();
            RedrawGrid();
        }
        return;
    }
    // With the palette button on, each press first moves to the next palette colour, so successive
    // cells cycle through it.
    if (SpeedButton2->isChecked()) NextPaletteColor();
    // The cell under the press is the one painted.
    if (CellAtPoint(event->pos(), false, row, col)) {
        CellRow = row;
        CellCol = col;
        PaintCellInGrid(FillMode(), CurrentBeat(), CurrentColor());
    }
    // With clamp, a point past the grid still counts as found, so drag painting can start from a
    // press off the cells; the move handler paints only cells it finds.
    Painting = !Engine->CopyRunning() && CellAtPoint(event->pos(), true, row, col);
}

void TProgramFrm::ImgViewMouseMove(QMouseEvent* event) {
    int row = -1, col = -1;
    // Ctrl drag: the old frame is erased by drawing it again, the end moves, the new frame is
    // drawn. Width is |col + 1 - SelectRect.Left|, so a press at column 2 and the mouse at column
    // 5 show 4.
    if (event->modifiers() & Qt::ControlModifier) {
        if (!SelectionDragging) return;
        DrawSelectionFrame();
        RubberEnd = ImgView->ViewToBitmapPoint(event->pos());
        DrawSelectionFrame();
        if (CellAtPoint(event->pos(), false, row, col))
            SetPanelText(1, QStringLiteral("行:%1,列:%2,宽:%3,高:%4")
                                .arg(row + 1)
                                .arg(col + 1)
                                .arg(std::abs(col + 1 - SelectRect.Left))
                                .arg(std::abs(row + 1 - SelectRect.Top)));
        return;
    }
    const bool found = CellAtPoint(event->pos(), false, row, col);
    if (found) SetPanelText(1, ProgramLogic::CellText(row, col));
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // The previous band is erased by redrawing it, then drawn at the new end.
    if (RubberBand) {
        DrawDashedRect(RubberStart, RubberEnd);
        RubberEnd = event->pos();
        DrawDashedRect(RubberStart, RubberEnd);
    }
    TSection* section = layer->CurrentSection();
    if (section && section->Count() > 0) {
        if (found) {
            CellRow = row;
            CellCol = col;
            // The beat index is clamped into range, so a scroll value past the last beat still
            // reads a beat.
            const int beatIndex = std::clamp(CurrentBeat(), 0, section->Count() - 1);
            TFrameData* beat = section->GetFrame(beatIndex);
            // Drag painting needs Painting set, no running copy and, with a block active, a cell
            // inside BlockRect.
            if (Painting && !Engine->CopyRunning() &&
                (!BlockActive || (col >= BlockRect.Left && col <= BlockRect.Right && row >= BlockRect.Top &&
                                  row <= BlockRect.Bottom))) {
                beat->SetColor(row, col, CurrentColor());
                RedrawGrid();
            }
            // Panel 2 shows the stored levels of the cell, each divided by 17 by LevelText.
            SetPanelText(2, ProgramLogic::LevelText(beat->GetRaw(row, col)));
        } else {
            SetPanelText(1, QString());
            SetPanelText(2, QString());
        }
        // Runs with row and col still -1 when no cell is found, and only when the layer has wiring
        // entries.
        if (layer->Wiring.Count() > 0) ShowCellWiring(row, col);
    }
}

void TProgramFrm::ImgViewMouseUp(QMouseEvent* event) {
    // Uses the MouseMode set at the press, whatever keys are held now.
    switch (MouseMode) {
    case 0:
        BlockMouseUp();
        break;
    case 1:
        WiringMouseUp();
        break;
    case 2:
        MeasureMouseUp(event->button());
        break;
    default:
        break;
    }
}

// Both corners are found with clamp and normalised, so dragging from bottom-right to top-left
// gives the same block as the reverse; then the block turns on, the set command turns off and the
// frame starts blinking.
void TProgramFrm::BlockMouseUp() {
    if (RubberBand) {
        int r1, c1, r2, c2;
        CellAtPoint(RubberStart, true, r1, c1);
        CellAtPoint(RubberEnd, true, r2, c2);
        BlockRect = TGridRect{c1, r1, c2, r2};
        ProgramLogic::NormaliseRect(BlockRect);
        RedrawGrid();
        SetBlockActive(true);
        DrawBlockFrame(BlockRect);
        BlockSetAction->setEnabled(false);
        BlockArmed = false;
        Timer2->start();
    }
    // Every paint-mode release ends the band and stops drag painting.
    RubberBand = false;
    Painting = false;
}

void TProgramFrm::WiringMouseDown(QMouseEvent* event) {
    TFrameDataLayer* layer = CurrentLayer();
    int row, col;
    if (!layer || !layer->ShowWiringFrame) return;
    if (!CellAtPoint(event->pos(), true, row, col) || row < 0 || col < 0) return;
    RubberBand = true;
    RubberStart = RubberEnd = event->pos();
    // A right press opens the popup and cancels the band it just started.
    if (event->button() == Qt::RightButton) {
        PopupMenu1->popup(event->globalPosition().toPoint());
        RubberBand = false;
    }
}

// The band is erased, both ends are turned into clamped cells and normalised, and the result
// becomes the layer's WiringRect and is framed.
void TProgramFrm::WiringMouseUp() {
    if (RubberBand) DrawDashedRect(RubberStart, RubberEnd);
    RubberBand = false;
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    int r1, c1, r2, c2;
    CellAtPoint(RubberStart, true, r1, c1);
    CellAtPoint(RubberEnd, true, r2, c2);
    TGridRect rect{c1, r1, c2, r2};
    ProgramLogic::NormaliseRect(rect);
    layer->WiringRect = rect;
    DrawBlockFrame(rect);
}

// Measuring keeps its points as bitmap points; ImgViewKeyUp converts them back to view points
// before finding cells. A second press while dragging only moves the end.
void TProgramFrm::MeasureMouseDown(const QPoint& point) {
    int row, col;
    if (!CellAtPoint(point, true, row, col) || row < 0 || col < 0) return;
    if (SelectionDragging) {
        RubberEnd = ImgView->ViewToBitmapPoint(point);
        return;
    }
    SelectionDragging = true;
    RubberStart = RubberEnd = ImgView->ViewToBitmapPoint(point);
    SelectRect.Left = col;
    SelectRect.Top = row;
}

// A right release with a band and a drag both set ends the measurement without committing it.
void TProgramFrm::MeasureMouseUp(Qt::MouseButton button) {
    if (RubberBand && button == Qt::RightButton && SelectionDragging) {
        RubberBand = false;
        SelectionDragging = false;
    }
}

// Releasing Ctrl commits the measurement into SelectRect; SelectionOnce makes the next
// PaintOverlay draw it once more and then end the drag.
void TProgramFrm::ImgViewKeyUp(QKeyEvent* event) {
    TFrameDataLayer* layer = CurrentLayer();
    if (event->key() == Qt::Key_Control && SelectionDragging) {
        int r1, c1, r2, c2;
        CellAtPoint(ImgView->BitmapToViewPoint(RubberStart), true, r1, c1);
        CellAtPoint(ImgView->BitmapToViewPoint(RubberEnd), true, r2, c2);
        SelectRect = TGridRect{c1, r1, c2, r2};
        ProgramLogic::NormaliseRect(SelectRect);
        RubberBand = false;
        Painting = false;
        DrawBlockFrame(SelectRect);
        SelectionOnce = true;
        ImgView->Repaint();
    } else if (event->key() == Qt::Key_F2) {
        ToolButtonSaveClick();
    } else if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier) &&
               !(event->modifiers() & Qt::KeypadModifier) && layer) {
        SelectRect = layer->WholeRect();
        DrawBlockFrame(SelectRect);
        SelectionOnce = true;
    }
}

// Cells become pixels from Left × CellWidth to (Right + 1) × CellWidth so the last column is
// inside: columns 2..4 at 10 px span 20..50.
void TProgramFrm::DrawBlockFrame(const TGridRect& rect) {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    const QPoint p1 =
        ImgView->BitmapToViewPoint(QPointF(rect.Left * layer->CellWidth, rect.Top * layer->CellHeight));
    const QPoint p2 = ImgView->BitmapToViewPoint(
        QPointF((rect.Right + 1) * layer->CellWidth, (rect.Bottom + 1) * layer->CellHeight));
    DrawDashedRect(p1, p2);
}

void TProgramFrm::DrawDashedRect(const QPoint& p1, const QPoint& p2) {
    // The start corner is moved one pixel right and down before drawing.
    ImgView->DrawNotXorRect(p1 + QPoint(1, 1), p2);
}

// RubberStart and RubberEnd are bitmap points here; x = 47 with CellWidth 10 gives column 4. Cell
// sizes count as at least 1 so the division never divides by zero, and {0, 0, -1, -1} is the empty
// answer with no grid.
TGridRect TProgramFrm::SelectionCells() const {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer || layer->Rows() < 1 || layer->Cols() < 1) return TGridRect{0, 0, -1, -1};
    // The cells under the two ends of the drag (bitmap points), kept inside the grid.
    auto cell = [layer](const QPoint& p) {
        const int col = std::clamp(p.x() / std::max(layer->CellWidth, 1), 0, layer->Cols() - 1);
        const int row = std::clamp(p.y() / std::max(layer->CellHeight, 1), 0, layer->Rows() - 1);
        return QPoint(col, row);
    };
    const QPoint a = cell(RubberStart), b = cell(RubberEnd);
    TGridRect r{a.x(), a.y(), b.x(), b.y()};
    ProgramLogic::NormaliseRect(r);
    return r;
}

void TProgramFrm::DrawSelectionFrame() {
    // The frame of a Ctrl selection follows the edges of the cells it covers, as a block's does.
    const TGridRect cells = SelectionCells();
    if (!cells.IsEmpty()) DrawBlockFrame(cells);
}

// While a Ctrl selection is being dragged its frame is drawn into the paint buffer, so a repaint
// does not wipe it; the outline is 2 px smaller than the cell span.
void TProgramFrm::PaintOverlay(QImage& buffer) {
    const TGridRect cells = SelectionDragging ? SelectionCells() : TGridRect{0, 0, -1, -1};
    if (!cells.IsEmpty()) {
        TFrameDataLayer* layer = CurrentLayer();
        QPainter p(&buffer);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(Qt::red, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // The same outline as `DrawBlockFrame` draws through the view (`TImgView::DrawNotXorRect`).
        const QPoint a = ImgView->BitmapToViewPoint(
                             QPointF(cells.Left * layer->CellWidth, cells.Top * layer->CellHeight)) +
                         QPoint(1, 1);
        const QPoint b = ImgView->BitmapToViewPoint(
            QPointF((cells.Right + 1) * layer->CellWidth, (cells.Bottom + 1) * layer->CellHeight));
        const QRect r = QRect(a, b).normalized();
        p.drawRect(r.x(), r.y(), std::max(r.width() - 2, 0), std::max(r.height() - 2, 0));
    }
    // After a committed selection has been drawn once, the drag state is cleared so later repaints
    // no longer draw it.
    if (SelectionOnce) {
        SelectionOnce = false;
        SelectionDragging = false;
    }
}

// ---------------------------------------------------------------- colour panel

void TProgramFrm::LabHcClick(TColorLabel* label) {
    // Picking a quick colour turns palette cycling off.
    SetCurrentColor(label->Color());
    if (SpeedButton2->isChecked()) SpeedButton2->setChecked(false);
}

void TProgramFrm::DrawPaletteStrip() {
    DrawPalette(FPalette, Image2->Picture());
    Image2->Refresh();
}

TPaletteLayer TProgramFrm::PaletteLayer() const {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return {};
    // The third field is true only when ScanType is 1; with no layer the default TPaletteLayer is
    // returned.
    return TPaletteLayer{true, layer->ColorCount, layer->ScanType == 1};
}

void TProgramFrm::SetPalette(const std::vector<TColor>& colours) {
    FPalette = colours;
    // An index past the new palette's end falls back to the first colour.
    if (PaletteIndex >= int(FPalette.size())) PaletteIndex = 0;
}

TColorFrm* TProgramFrm::ColorFrm() {
    // Made on first use with this window as parent and then reused.
    if (!FColorFrm) FColorFrm = new TColorFrm(this, FHost, this);
    return FColorFrm;
}

void TProgramFrm::ShowPaletteCursor(int index) {
    if (FPalette.empty()) return;
    QImage& img = Image2->Picture();
    // The marker "1" is drawn centred in the slot of the given index, each slot being w pixels
    // wide.
    const int w = PaletteFile::PaletteSlotWidth(img.width(), int(FPalette.size()));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(QRect(w * index, 0, std::max(w, 1), img.height()), Qt::AlignCenter, QStringLiteral("1"));
    p.end();
    Image2->Refresh();
}

void TProgramFrm::Image2MouseDown(Qt::MouseButton button, QPoint position) {
    TFrameDataLayer* layer = CurrentLayer();
    if (button == Qt::RightButton) {
        if (!layer) return;
        TSection* section = layer->CurrentSection();
        // A right click opens the colour dialog with the section's LevelCount, or 16 when there is
        // no section.
        ColorFrm()->Execute(section ? section->LevelCount : 16);
        return;
    }
    if (FPalette.empty()) return;
    // The colour drawn under the click; the background right of the last slot takes the first.
    const int n = int(FPalette.size());
    // The index is clamped to 0..n-1 before FPalette is read.
    const int index = PaletteFile::PaletteIndexAt(position.x(), Image2->Picture().width(), n);
    PaletteIndex = std::clamp(index, 0, n - 1);
    SetCurrentColor(FPalette[size_t(PaletteIndex)]);
    DrawPaletteStrip();
    ShowPaletteCursor(PaletteIndex);
}

void TProgramFrm::SpeedButton2Click() {
    if (SpeedButton2->isChecked() && FPalette.empty()) {
        FHost->MessageBox(QStringLiteral("请载入调色盘"), QStringLiteral("警告"), TMsgIcon::Warning);
        SpeedButton2->setChecked(false);
        return;
    }
    if (FPalette.empty()) return;
    // The index is set to the last slot so the next NextPaletteColor wraps to 0: with five colours
    // it goes from 4 to 0, matching the first colour shown now.
    PaletteIndex = int(FPalette.size()) - 1;
    SetCurrentColor(FPalette.front());
    DrawPaletteStrip();
    ShowPaletteCursor(0);
    // Turning the palette on unchecks the 循环 button.
    if (SpeedButton2->isChecked()) SPXunHuan->setChecked(false);
}

TColor TProgramFrm::NextPaletteColor() {
    if (FPalette.empty()) return 0;
    // Wraps to 0 after the last colour.
    PaletteIndex = PaletteIndex + 1 >= int(FPalette.size()) ? 0 : PaletteIndex + 1;
    DrawPaletteStrip();
    ShowPaletteCursor(PaletteIndex);
    SetCurrentColor(FPalette[size_t(PaletteIndex)]);
    return FPalette[size_t(PaletteIndex)];
}

void TProgramFrm::ComboBox1Change() {
    SetDirectionGlyphs();
}

void TProgramFrm::SetDirectionGlyphs() {
    // "移动", "交错移动" and "V型移动" share the plain arrows; every other kind has its own set.
    const int kind = ComboBox1->currentIndex();
    // Kinds 2 and 7 fall back to set 0; every other kind uses its own index, so kind 3 uses set 3.
    const int set = kind == 2 || kind == 7 ? 0 : kind;
    const std::pair<QAction*, int> buttons[] = {
        {ActionRight, 0}, {ActionLeft, 1}, {ActionDown, 2}, {ActionUp, 3}};
    for (const auto& [action, direction] : buttons)
        action->setIcon(DialogKit::GlyphIcon(DirectionGlyph(set, direction)));
}

void TProgramFrm::ShowCellWiring(int row, int col) {
    TFrameDataLayer* layer = CurrentLayer();
    if (!layer) return;
    // Every wiring entry on the cell is collected and the last one found is shown; last tracks the
    // final entry of the list whether it matches or not.
    WiringLines.clear();
    const TLineData* last = nullptr;
    for (int i = 0; i < layer->Wiring.Count(); ++i) {
        const TLineData* w = layer->Wiring.GetItem(i);
        last = w;
        if (w->Row != row || w->Col != col) continue;
        WiringLines << QStringLiteral("红路:%1-%2,绿路:%3-%4,蓝路:%5-%6")
                           .arg(w->RedFirst)
                           .arg(w->RedLast)
                           .arg(w->GreenFirst)
                           .arg(w->GreenLast)
                           .arg(w->BlueFirst)
                           .arg(w->BlueLast);
    }
    QString text =
        WiringLines.isEmpty() ? QStringLiteral("红路:未定义,绿路:未定义,蓝路:未定义") : WiringLines.back();
    ShowWiringInfoWindow(row, col);
    if (last)
        text += QStringLiteral("  共") + QString::number(layer->NextLine - 1) + QStringLiteral("路 ") +
                QStringLiteral("最后网格行:%1,列:%2").arg(last->Row + 1).arg(last->Col + 1);
    SetPanelText(6, text);
}

// ---------------------------------------------------------------- other events

void TProgramFrm::ShowEditor() {
    // Maximises the window if needed, then shows it and brings it to the front.
    if (!isMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
    show();
    activateWindow();
    raise();
}

void TProgramFrm::ActionDonghuaExecute() {
    emit ShowDesigner();
}

void TProgramFrm::PlayExecute() {
    StartDemo();
}

void TProgramFrm::ApplicationEvents1Idle() {
    // Each action is on only when its store exists and has something to replay; the redo store is
    // also asked through CanUndo.
    ActionUndo->setEnabled(Engine->UndoStore && Engine->UndoStore->CanUndo());
    ActionRedo->setEnabled(Engine->RedoStore && Engine->RedoStore->CanUndo());
}

void TProgramFrm::ShowProgress(int percent) {
    const int value = std::clamp(percent, 0, 100);
    // An unchanged value returns early, so repeated reports cause no repaint.
    if (value == ProgressBar->value()) return;
    ProgressBar->setValue(value);
    // Long reads and writes run on this thread: the bar is drawn now, not once they are done.
    if (ProgressBar->isVisible()) ProgressBar->repaint();
}

void TProgramFrm::CopyDone() {
    RedrawGrid();
}

// ---------------------------------------------------------------- undo, redo and block definition

void TProgramFrm::ActionUndoExecute() {
    // Undo and redo share ReplayJournal and differ only in the store they replay; the store
    // pointer is read without a null check here.
    ReplayJournal(*Engine->UndoStore);
}

void TProgramFrm::ActionRedoExecute() {
    ReplayJournal(*Engine->RedoStore);
}

void TProgramFrm::ReplayJournal(TUndo& store) {
    const int layerBefore = Engine->CurrentLayerIndex();
    store.Undo();
    UpdateBeatRange();
    // The view jumps to the first beat the replayed change touched, held at most to the last beat.
    if (store.LastStart >= 0) SetCurrentBeat(std::min(store.LastStart, ScrollBar1->maximum()));
    if (Engine->CurrentLayerIndex() != layerBefore) RefreshLayerList();
    ApplicationEvents1Idle();
    RedrawGrid();
}

void TProgramFrm::BlockSetActionExecute() {
    // The next plain drag on the grid draws the block.
    BlockArmed = true;
    // The set command stays off until the block is cancelled, so only one block is drawn at a
    // time.
    BlockSetAction->setEnabled(false);
}

// Cancelling clears both block flags, stops the blinking and repaints so the frame disappears.
void TProgramFrm::BlockDelActionExecute() {
    SetBlockActive(false);
    BlockArmed = false;
    BlockSetAction->setEnabled(true);
    Timer2->stop();
    RedrawGrid();
}
