/*
 * Builds VexoForge's main window and runs its editing commands. BuildActions makes one QAction per
 * command-table row and wires it to its handler. The tool bars, canvas, beat scroll bar, colour
 * panel and status bar are then built around those actions. Every entry point (actions, timers,
 * mouse, dialogs) goes through RunCommand, which catches failures with an emergency save and then
 * refreshes undo and redo. Command enabling lives in States, and ApplyStates pushes it onto the
 * actions and widgets. The current beat is the BeatScroll value; SetPosition moves it and the
 * canvas redraws that beat. Beat edits go through BeatEdit with the undo journal, followed by
 * UpdateBeatRange, ShowBeat and SetModified.
 */
#include "forge/app/MainUnit.h"

#include <algorithm>
#include <cstdio>

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "forge/BeatEditUnit.h"
#include "editors/ChangeSizeUnit.h"
#include "editors/NewUnit.h"
#include "forge/app/CodeUnit.h"
#include "forge/app/DialogFolders.h"
#include "forge/app/MainDialogs.h"
#include "forge/app/PaletteStrip.h"
#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/WorkFolder.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/ImgView.h"
#include "platform/ui/CommandMenu.h"
#include "platform/ui/QtHostUi.h"

namespace forge {

namespace {
const QString Warn = QStringLiteral("警告");
// Each caption alternates with its patterns, separated by '|'.
const QString OpenFilter = QStringLiteral("所有网格文件(*.tol,*.bak)|*.tol;*.tol.bak|网格文件（*.tol)|*.tol|"
                                          "网格备份文件(*.bak)|*.tol.bak|*.*|*.*");
const QString SaveFilter = QStringLiteral("网格文件(*.tol)|*.tol");

// A style sheet that fills a label or button with colour `c` inside a thin border.
QString Swatch(TColor c) {
    return QStringLiteral("background-color: %1; border: 1px solid #404040;").arg(ToQColor(c).name());
}
} // namespace

// ---------------------------------------------------------------- construction

TMainFrm::TMainFrm(HostUi* ui, QWidget* parent)
    : QMainWindow(parent), OwnUi(ui ? nullptr : std::make_unique<QtHostUi>(this)),
      Folders(std::make_unique<TDialogFolders>(ui ? ui : OwnUi.get())), Ui(Folders.get()),
      Files(Layers, Ui, &Journals), States(ProgramCommandIds()) {
    // From here on, Ui is the TDialogFolders wrapper around the given UI, or around OwnUi when
    // none was given. Every dialog and message therefore goes through it.
    Layers.SetHostUi(Ui);
    setWindowTitle(QStringLiteral("VexoCraft"));

    // The order matters. The later builders look up actions by id and connect to them. BuildCentre
    // needs the ShowPalette action, SetEffectGlyphs needs EffectBox, and History is set in
    // BuildActions before it is filled below.
    BuildActions();
    BuildToolBars();
    BuildCentre();
    BuildStatusBar();

    // No program yet: the program commands and the compile commands are off, the colour panel
    // hidden. The layer list holds its one layer, so no save writes an empty grid.
    for (ECmd c : {ECmd::ViewCode, ECmd::SaveCode, ECmd::OutputMenu})
        States.Set(c, false);
    // The wiring commands and Undo/Redo also start off. UpdateUndoActions switches Undo/Redo on as
    // the journals fill.
    for (ECmd c : {ECmd::LineContinuous, ECmd::LineBlockBegin, ECmd::LineBlockEnd, ECmd::LineBlockPaste,
                   ECmd::LineMove, ECmd::LineBlockModify, ECmd::LineModify, ECmd::LineConfirm, ECmd::LineSave,
                   ECmd::Undo, ECmd::Redo})
        States.Set(c, false);
    // Applies every state above to its action, with both clipboards' contents taken into account.
    EnableCommands(false);
    ColourBox->hide();

    // Where HandleException writes its copy of the program after a failed command.
    EmergencyName = WorkFolder::DataFolder() + QStringLiteral("tmpFile.tol");
    // The journals are bound to the current layer before their files are set up; NewProgram
    // repeats both steps.
    Journals.Bind(CurrentLayer());
    Journals.InitUndoFiles();

    // Timer1 advances one beat per tick during playback. Timer2 redraws the XOR block outline
    // every 500 ms, so the outline blinks. Both ticks run through RunCommand.
    Timer1.setInterval(20);
    connect(&Timer1, &QTimer::timeout, this, [this] { RunCommand([this] { Timer1Tick(); }); });
    Timer2.setInterval(500);
    connect(&Timer2, &QTimer::timeout, this, [this] { RunCommand([this] { Timer2Tick(); }); });

    // The chosen grid `g` is copied into the inner lambda, so NewProgram sees its values when the
    // command runs.
    NewFrm = new ::TNewFrm(
        [this](const TNewGrid& g) {
            RunCommand([this, g] {
                NewProgram(g.Rows, g.Cols, g.CellWidth, g.CellHeight, g.ColorCount, g.ScanType, g.GridColor);
            });
        },
        this, 22, 35, QStringLiteral("定义网格"));
    ChangeSizeFrm = new ::TchangeSizeFrm(
        [this](int width, int height) { RunCommand([=, this] { ChangeCellSize(width, height); }); }, this);

    // The recent list as it stands, so earlier files can be reopened from the start.
    const QStringList recent = TRecentFiles::Load(HistoryFileName());
    for (const QString& name : recent)
        History->addAction(name, this, [this, name] { RunCommand([this, name] { OpenRecentFile(name); }); });

    // Dialogs stays null until this call, which is why SetModified, UpdateBeatRange and
    // RefreshPaletteWindow test it.
    MakeDialogs();
    MakeWiringWindows();
    MakeChipDialogs();
    MakePatternWindows();
}

TMainFrm::~TMainFrm() = default;

// Each submenu row records its menu under row.Opens, so a later row whose Menu names that id lands
// inside it. A row must therefore come after the submenu it names; otherwise menus.at throws
// std::out_of_range.
void TMainFrm::BuildActions() {
    // Every command comes from its table row: the menus in row order, the others on the window
    // so that their keys work wherever it has the focus; a trigger runs the row's handler.
    std::map<EMenu, QMenu*> menus;
    for (const TMenuRow& m : ForgeMenus())
        menus[m.Id] = AddCommandMenu(menuBar(), QString::fromUtf8(m.Caption));
    for (const TCmdRow& row : CommandTable()) {
        const QString caption = QString::fromUtf8(row.Caption);
        QMenu* menu = row.Menu == EMenu::None ? nullptr : menus.at(row.Menu);
        // The separator is added before the widget check, so a widget row can still leave a
        // separator in its menu.
        if (menu && row.SeparatorBefore) menu->addSeparator();
        if (row.Kind == ECmdKind::Widget) continue;
        QAction* action = nullptr;
        if (row.Kind == ECmdKind::Submenu) {
            QMenu* sub = AddCommandMenu(menu, caption);
            menus[row.Opens] = sub;
            action = sub->menuAction();
        } else {
            action = new QAction(caption, this);
            if (!row.Keys.isEmpty()) action->setShortcuts(row.Keys);
            action->setCheckable(row.Checkable);
            action->setChecked(row.Checked);
            if (row.ToolTip) action->setToolTip(QString::fromUtf8(row.ToolTip));
            // Rows without a menu are added to the window itself, so their shortcuts still work.
            if (menu)
                menu->addAction(action);
            else
                addAction(action);
            // Every trigger runs inside RunCommand, so a failing handler is caught and undo and
            // redo are refreshed afterwards.
            if (row.Run)
                connect(action, &QAction::triggered, this,
                        [this, run = row.Run] { RunCommand([this, run] { run(*this); }); });
        }
        Actions[size_t(row.Id)] = action;
    }
    // The HistoryMenu row must be a submenu row; otherwise menu() gives no menu here.
    History = Action(ECmd::HistoryMenu)->menu();

    // The groups make the three fill modes, and insert versus overwrite, exclusive. FillMode and
    // InsertMode read which one is checked.
    FillGroup = new QActionGroup(this);
    for (ECmd id : {ECmd::FillNormal, ECmd::FillRow, ECmd::FillCol})
        FillGroup->addAction(Action(id));
    InsertGroup = new QActionGroup(this);
    for (ECmd id : {ECmd::InsertBeats, ECmd::OverwriteBeats})
        InsertGroup->addAction(Action(id));

    // The pop-up holds the block commands, then a separator before LineSet. It opens on a right
    // click in block or wiring mode.
    Popup = new TCommandMenu(this);
    for (ECmd id : PopupCommands()) {
        if (id == ECmd::LineSet) Popup->addSeparator();
        Popup->addAction(Action(id));
    }
}

const std::vector<ECmd>& TMainFrm::PopupCommands() {
    static const std::vector<ECmd> ids = {ECmd::BlockDefine,      ECmd::BlockAction, ECmd::BlockCancel,
                                          ECmd::BlockCut,         ECmd::BlockCopy,   ECmd::BlockPaste,
                                          ECmd::BlockOffsetPaste, ECmd::BlockClear,  ECmd::LineSet};
    return ids;
}

// The tool bars show the same QAction objects as the menus, so enabling and check state always
// agree between the two.
void TMainFrm::AddToolBarCommands(QToolBar* bar, std::initializer_list<ECmd> ids) {
    for (ECmd id : ids)
        bar->addAction(Action(id));
}

void TMainFrm::BuildToolBars() {
    // Tool bar 1 ("编辑工具"): files, blocks, zoom, playback.
    Tools1 = addToolBar(Caption(ECmd::ShowEditTools));
    AddToolBarCommands(Tools1, {ECmd::NewFile, ECmd::OpenFile, ECmd::SaveFile});
    Tools1->addSeparator();
    AddToolBarCommands(Tools1, {ECmd::BlockDefine, ECmd::BlockAction, ECmd::BlockCancel, ECmd::BlockCut,
                                ECmd::BlockCopy, ECmd::BlockPaste, ECmd::BlockOffsetPaste, ECmd::BlockClear});
    Tools1->addSeparator();
    AddToolBarCommands(Tools1, {ECmd::ZoomOut, ECmd::ZoomIn, ECmd::Zoom100});
    // A read-only display of the zoom. LayoutCanvas writes the percentage into it.
    ZoomBox = new QLineEdit(QStringLiteral("100%"));
    ZoomBox->setReadOnly(true);
    ZoomBox->setFocusPolicy(Qt::NoFocus);
    ZoomBox->setAlignment(Qt::AlignRight);
    // Wide enough for "0000%", plus a margin.
    ZoomBox->setMaximumWidth(ZoomBox->fontMetrics().horizontalAdvance(QStringLiteral("0000%")) + 12);
    Tools1->addWidget(ZoomBox);
    Tools1->addSeparator();
    AddToolBarCommands(Tools1, {ECmd::Play, ECmd::Pause, ECmd::Stop, ECmd::FirstBeat, ECmd::Back,
                                ECmd::Forward, ECmd::LastBeat});
    Tools1->addWidget(new QLabel(QStringLiteral(" 播放速度 ")));
    Speed = new QSpinBox;
    // Each speed step is 20 ms per beat once the user changes the value. For example, 5 gives
    // Timer1 a 100 ms interval.
    Speed->setRange(1, 8);
    Speed->setValue(3);
    Speed->setToolTip(QStringLiteral("播放速度"));
    connect(Speed, &QSpinBox::valueChanged, this, [this](int v) { Timer1.setInterval(v * 20); });
    Tools1->addWidget(Speed);

    // Tool bar 2 ("快捷工具"): beat editing.
    addToolBarBreak();
    Tools2 = addToolBar(Caption(ECmd::ShowQuickTools));
    const std::initializer_list<ECmd> steps = {ECmd::StepA, ECmd::StepD, ECmd::StepW, ECmd::StepS};
    AddToolBarCommands(Tools2, steps);
    EffectBox = new QComboBox;
    EffectBox->setToolTip(Caption(ECmd::EffectChoice));
    EffectBox->addItems(
        {"移动", "中对称移动", "交错移动", "斜向移动", "螺旋移动", "S型移动", "放光芒移动", "V型移动"});
    Tools2->addWidget(EffectBox);
    // EffectBox has no action, so ApplyStates switches it through StateWidgets under the
    // EffectChoice id.
    StateWidgets[ECmd::EffectChoice] = EffectBox;
    // Changing the effect redraws the glyphs of the four step buttons.
    connect(EffectBox, &QComboBox::currentIndexChanged, this, [this] { SetEffectGlyphs(); });
    // The letter stays beside the effect's glyph.
    for (ECmd id : steps)
        if (auto* b = qobject_cast<QToolButton*>(Tools2->widgetForAction(Action(id))))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetEffectGlyphs();
    Tools2->addWidget(new QLabel(QStringLiteral(" 节拍增量 ")));
    BeatIncrement = new QSpinBox;
    BeatIncrement->setRange(1, 100);
    BeatIncrement->setValue(1);
    Tools2->addWidget(BeatIncrement);
    Tools2->addWidget(new QLabel(QStringLiteral(" 动作增量 ")));
    ActionIncrement = new QSpinBox;
    ActionIncrement->setRange(1, 100);
    ActionIncrement->setValue(1);
    Tools2->addWidget(ActionIncrement);
    CycleAction = Action(ECmd::Cycle);
    // Cycle and palette cycle exclude each other: turning Cycle on clears PaletteCycle, and
    // PaletteCycleToggled clears Cycle. PaletteCycle is made later, in BuildCentre, hence the null
    // check.
    connect(CycleAction, &QAction::toggled, this, [this](bool down) {
        CycleAction->setToolTip(down ? QStringLiteral("循环有效") : QStringLiteral("循环无效"));
        if (down && PaletteCycle && PaletteCycle->isChecked()) PaletteCycle->setChecked(false);
    });
    Tools2->addAction(CycleAction);
    Tools2->addSeparator();
    AddToolBarCommands(Tools2, {ECmd::InsertBeats, ECmd::OverwriteBeats, ECmd::DeleteBeat, ECmd::ClearBlock,
                                ECmd::FillBeat});
    Tools2->addSeparator();
    AddToolBarCommands(
        Tools2, {ECmd::FillNormal, ECmd::FillRow, ECmd::FillCol, ECmd::SaveBeat, ECmd::Undo, ECmd::Redo});

    // The View check items only show or hide the tool bars and, below, the colour panel and status
    // bar.
    connect(Action(ECmd::ShowQuickTools), &QAction::toggled, Tools2, &QWidget::setVisible);
    connect(Action(ECmd::ShowEditTools), &QAction::toggled, Tools1, &QWidget::setVisible);
}

void TMainFrm::BuildCentre() {
    auto* centre = new QWidget;
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);

    Canvas = new TImgView;
    Canvas->SetOverSize(5);
    Canvas->SetBackground(Qt::black);
    auto layer = std::make_unique<TBeatViewLayer>();
    // The canvas asks for its frame at each paint. The wiring view takes precedence; otherwise the
    // current beat is shown, clamped into range. With no beats, nothing is drawn.
    layer->Frame = [this]() -> const TFrameData* {
        if (const TFrameData* wiring = WiringDisplay()) return wiring;
        const TLayer* l = CurrentLayer();
        if (!l || l->FrameCount() == 0) return nullptr;
        return &l->GetFrame(std::clamp(Position(), 0, l->FrameCount() - 1));
    };
    BeatLayer = static_cast<TBeatViewLayer*>(Canvas->AddLayer(std::move(layer)));
    // Hidden until ShowProgram, so nothing is drawn before a program exists.
    BeatLayer->Visible = false;
    // The event pointer is captured by value, but the lambda runs at once inside RunCommand, while
    // the event still exists.
    connect(Canvas, &TImgView::MouseDown, this,
            [this](QMouseEvent* e) { RunCommand([=, this] { CanvasMouseDown(e); }); });
    connect(Canvas, &TImgView::MouseMove, this,
            [this](QMouseEvent* e) { RunCommand([=, this] { CanvasMouseMove(e); }); });
    connect(Canvas, &TImgView::MouseUp, this,
            [this](QMouseEvent* e) { RunCommand([=, this] { CanvasMouseUp(e); }); });
    layout->addWidget(Canvas, 1);

    auto* nav = new QHBoxLayout;
    nav->addWidget(new QLabel(QStringLiteral("当前节拍")));
    CurrentBeatBox = new QLineEdit;
    CurrentBeatBox->setReadOnly(true);
    CurrentBeatBox->setFixedWidth(70);
    nav->addWidget(CurrentBeatBox);
    BeatScroll = new QScrollBar(Qt::Horizontal);
    BeatScroll->setRange(0, 0);
    // One beat a page: the thumb stands for one beat of the program and moves the whole groove
    // from the first beat to the last. A larger page would make the thumb of a program of few
    // beats fill most of the groove, so that only the gap beside it seemed to move.
    BeatScroll->setPageStep(1);
    // Every SetPosition ends here. The box shows the beat 1-based (value 0 reads "1"), and the
    // canvas redraws.
    connect(BeatScroll, &QScrollBar::valueChanged, this, [this](int v) {
        CurrentBeatBox->setText(QString::number(v + 1));
        RunCommand([this, v] { ShowBeat(v); });
    });
    nav->addWidget(BeatScroll, 1);
    layout->addLayout(nav);

    ColourBox = new QWidget;
    auto* colours = new QHBoxLayout(ColourBox);
    colours->setContentsMargins(4, 2, 4, 2);
    // Swatch of the current colour, set by SetCurrentColour.
    LabDQ = new QLabel;
    LabDQ->setObjectName(QStringLiteral("LabDQ"));
    LabDQ->setFixedSize(36, 22);
    colours->addWidget(LabDQ);
    colours->addWidget(new QLabel(QStringLiteral("基本色")));
    // Three base-colour swatches; SetupColourLabels hides any the program does not use.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel;
        l->setFixedSize(18, 18);
        Base.push_back(l);
        colours->addWidget(l);
    }
    colours->addWidget(new QLabel(QStringLiteral("合成色")));
    // Eight composite-colour buttons. Fewer colours may be in use, so the index is checked against
    // CompositeColours. Picking one turns palette cycling off.
    for (int i = 0; i < 8; ++i) {
        auto* b = new QToolButton;
        b->setFixedSize(20, 20);
        Composite.push_back(b);
        colours->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            RunCommand([this, i] {
                if (size_t(i) >= CompositeColours.size()) return;
                SetCurrentColour(CompositeColours[size_t(i)]);
                PaletteCycle->setChecked(false);
            });
        });
    }
    Strip = new TPaletteStrip;
    // A null event is a request to repaint the strip; a real press picks or opens the palette.
    connect(Strip, &TPaletteStrip::Pressed, this, [this](QMouseEvent* e) {
        RunCommand([=, this] {
            if (e)
                PaletteStripClick(e);
            else
                RepaintPaletteStrip();
        });
    });
    colours->addWidget(Strip, 1);
    PaletteCycle = new QToolButton;
    PaletteCycle->setText(QStringLiteral("色盘"));
    PaletteCycle->setCheckable(true);
    PaletteCycle->setToolTip(QStringLiteral("色盘无效"));
    connect(PaletteCycle, &QToolButton::toggled, this,
            [this](bool down) { RunCommand([this, down] { PaletteCycleToggled(down); }); });
    colours->addWidget(PaletteCycle);
    layout->addWidget(ColourBox);
    connect(Action(ECmd::ShowPalette), &QAction::toggled, ColourBox, &QWidget::setVisible);

    setCentralWidget(centre);
    // Only after every colour widget exists are the swatches, the current colour and the strip
    // filled in.
    SetupColourLabels();
    SetCurrentColour(CurrentColour);
    RepaintPaletteStrip();
}

// Seven panels, indexed 0–6 by SetStatus. Panel 0 holds the grid size, 1 the row and column, 2 the
// cell colour and 3 the beat count; 6 is cleared when the mouse leaves the drawing.
void TMainFrm::BuildStatusBar() {
    // Each panel is at least its width and grows with a longer text ("总结拍是:20000拍").
    for (int width : {120, 100, 150, 100, 100, 50, 100}) {
        auto* panel = new QLabel;
        panel->setMinimumWidth(width);
        Panels.push_back(panel);
        statusBar()->addWidget(panel);
    }
    connect(Action(ECmd::ShowStatus), &QAction::toggled, statusBar(), &QWidget::setVisible);
}

// ---------------------------------------------------------------- enabling

QAction* TMainFrm::Action(ECmd id) const {
    return Actions[size_t(id)];
}

// States.Set changes nothing visible on its own; this pass copies every state onto its action and
// onto any widget registered in StateWidgets.
void TMainFrm::ApplyStates() {
    for (const auto& [id, on] : States.All()) {
        if (QAction* a = Action(id)) a->setEnabled(on);
        auto w = StateWidgets.find(id);
        if (w != StateWidgets.end() && w->second) w->second->setEnabled(on);
    }
}

// The clipboard flags let the paste commands come on only when there is something to paste.
void TMainFrm::EnableCommands(bool on) {
    States.EnableCommands(on, !BeatClipboard.empty(), !BlockClipboard.empty());
    ApplyStates();
}

void TMainFrm::EnableBlockActions(bool on) {
    States.EnableBlockActions(on, !BlockClipboard.empty());
    ApplyStates();
}

void TMainFrm::EnableBeatPaste(bool on) {
    States.EnableBeatPaste(on);
    ApplyStates();
}

void TMainFrm::EnableBlockPaste(bool on) {
    States.EnableBlockPaste(on);
    ApplyStates();
}

// When States reports no change, nothing is applied. Leaving block mode also stops the outline
// blink.
void TMainFrm::SetBlockMode(bool on) {
    if (!States.SetBlockMode(on, !BeatClipboard.empty())) return;
    if (!on) Timer2.stop();
    ApplyStates();
}

// Called after every edit: the code window is refreshed, the file is marked modified and Save
// comes on.
void TMainFrm::SetModified() {
    if (Dialogs) Dialogs->Code->Refresh();
    Files.Modified = true;
    States.Set(ECmd::SaveFile, true);
    ApplyStates();
}

// In wiring mode, Undo and Redo follow the wiring rules, so they are left alone. The states are
// applied only when they differ from the journals, which avoids a full ApplyStates after every
// command.
void TMainFrm::UpdateUndoActions() {
    if (WiringMode) return;
    const bool undo = Journals.Undo->Count() > 0, redo = Journals.Redo->Count() > 0;
    if (States.Enabled(ECmd::Undo) == undo && States.Enabled(ECmd::Redo) == redo) return;
    States.Set(ECmd::Undo, undo);
    States.Set(ECmd::Redo, redo);
    ApplyStates();
}

// A program means a layer with at least one beat. After Layers.Reset there is none until
// AddBlankFrame.
bool TMainFrm::HasProgram() const {
    const TLayer* l = CurrentLayer();
    return l && l->FrameCount() > 0;
}

// The current beat is 0-based; it is 0 while the scroll bar is not yet built.
int TMainFrm::Position() const {
    return BeatScroll ? BeatScroll->value() : 0;
}

// The values match PaintCells: 0 for a single cell, 1 for the whole row, 2 for the whole column.
int TMainFrm::FillMode() const {
    if (Action(ECmd::FillRow)->isChecked()) return 1;
    if (Action(ECmd::FillCol)->isChecked()) return 2;
    return 0;
}

// `panel` must be 0–6; there is no range check.
void TMainFrm::SetStatus(int panel, const QString& text) {
    Panels[size_t(panel)]->setText(text);
}

// ---------------------------------------------------------------- commands

void TMainFrm::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (...) {
        HandleException(CaughtErrorMessage());
    }
    UpdateUndoActions();
}

// InEmergency keeps a failure raised while one is being handled from saving again; such a failure
// is only printed. Painting and Dragging are cleared so a stroke or drag in progress does not
// continue.
void TMainFrm::HandleException(const QString& what) {
    std::fprintf(stderr, "VexoForge: command failed: %s\n", qPrintable(what));
    if (InEmergency) return;
    InEmergency = true;
    Painting = Dragging = false;
    try {
        // The copy goes to its own file: the user's program file is never written here.
        RenameNoReplace(EmergencyName, EmergencyName + QStringLiteral(".bak"));
        TOldLayerStream stream(&Layers);
        stream.SaveToFile(EmergencyName);
        Ui->MessageBox(QStringLiteral("命令执行失败:%1\n程序已保存到%2").arg(what, EmergencyName),
                       QStringLiteral("错误"), TMsgIcon::Error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VexoForge: emergency save failed: %s\n", e.what());
        try {
            Ui->MessageBox(QStringLiteral("命令执行失败:%1\n程序无法保存到%2").arg(what, EmergencyName),
                           QStringLiteral("错误"), TMsgIcon::Error);
        } catch (...) {
        }
    }
    InEmergency = false;
}

QString TMainFrm::HistoryFileName() {
    return WorkFolder::DataFolder() + QStringLiteral("History.txt");
}

// Resets the whole view for the current layer: grid colour, 100% zoom, canvas size, colour labels
// and an empty palette. It also leaves block mode and turns the program commands on.
void TMainFrm::ShowProgram() {
    const TLayer& layer = *CurrentLayer();
    // A new or opened program shows its own colours, not the wiring view of the one before.
    WiringMode = false;
    Dragging = false;
    States.Set(ECmd::LineConfirm, false);
    Geometry.Rows = layer.Rows();
    Geometry.Cols = layer.Cols();
    GridColour = NewFrm->GridColour();
    BeatLayer->GridColour = GridColour;
    BeatLayer->Visible = true;
    ScaleValue = 1.0;
    Geometry.CellWidth = ScaledCell(layer.CellWidth, ScaleValue);
    Geometry.CellHeight = ScaledCell(layer.CellHeight, ScaleValue);
    UpdateBeatRange();
    LayoutCanvas();
    ShowBeat(Position());
    SetupColourLabels();
    Palette.clear();
    PaletteIndex = 0;
    RepaintPaletteStrip();
    // The library of an open palette window follows the new program's base colours.
    RefreshPaletteWindow();
    // Block mode goes first, so the block actions of a block of the previous program go too.
    SetBlockMode(false);
    Timer2.stop();
    EnableCommands(true);
    SetStatus(0, QStringLiteral("网格规格%1行X%2列").arg(layer.Rows()).arg(layer.Cols()));
    // The cell, colour and wiring panels spoke of the program before; they fill again as the
    // mouse moves over this one.
    for (int panel : {1, 2})
        SetStatus(panel, {});
    ForgetWiringInfo();
    ColourBox->show();
}

// Layers.Reset leaves a layer with no beats, so one blank beat is added to make HasProgram true.
// Any scan type other than 0 is stored as 1. The journals are then rebound and restarted for this
// layer.
void TMainFrm::NewProgram(int rows, int cols, int cellWidth, int cellHeight, int baseColors, int scanType,
                          TColor gridColour) {
    NewFrm->SetGridColour(gridColour);
    Layers.Reset();
    TLayer& layer = *CurrentLayer();
    layer.SetRows(rows);
    layer.SetCols(cols);
    layer.CellWidth = cellWidth;
    layer.CellHeight = cellHeight;
    layer.BaseColors = baseColors;
    layer.ScanType = uint8_t(scanType == 0 ? 0 : 1);
    layer.AddBlankFrame();
    Journals.Bind(&layer);
    Journals.InitUndoFiles();
    Wiring.Steps.clear();
    // Position 0 first, so ShowProgram shows the new single beat.
    BeatScroll->setValue(0);
    ShowProgram();
    // Comes after ShowProgram: the new program has no file name, and Save stays off until an edit.
    ForgetProgramFile();
}

// Beat cut and copy come back when the block goes; beat paste comes back only if the beat
// clipboard holds something.
void TMainFrm::CancelBlock() {
    SetBlockMode(false);
    Timer2.stop();
    ShowBeat(Position());
    SetModified();
    States.Set(ECmd::BeatCut, true);
    States.Set(ECmd::BeatCopy, true);
    States.Set(ECmd::BeatPaste, !BeatClipboard.empty());
    ApplyStates();
}

void TMainFrm::ForgetProgramFile() {
    setWindowTitle(QStringLiteral("网格编程"));
    Files.FileName.clear();
    Files.Title.clear();
    Files.Backup = false;
    Files.Modified = false;
    States.Set(ECmd::SaveFile, false);
    ApplyStates();
}

// Repaints first so the window is current while the file loads. After a successful open, Save is
// off because the program matches its file.
bool TMainFrm::OpenProgram(const QString& name) {
    repaint();
    if (!Files.OpenProgram(name)) return false;
    ShowProgram();
    ShowFileTitle();
    States.Set(ECmd::SaveFile, false);
    ApplyStates();
    return true;
}

// Only the first of the chosen files is opened.
void TMainFrm::OpenCommand() {
    if (!ConfirmDiscard()) return;
    const QStringList names = Ui->OpenFileNames(QStringLiteral("打开文件"), OpenFilter);
    if (names.isEmpty()) return;
    if (!OpenProgram(names.first())) return;
    UpdateRecentFiles();
}

// A missing or empty name is reported before the discard question, so nothing unsaved is put at
// risk.
void TMainFrm::OpenRecentFile(const QString& name) {
    if (name.isEmpty() || !QFile::exists(name)) {
        Ui->MessageBox(QStringLiteral("文件%1不存在").arg(name), Warn, TMsgIcon::Warning);
        return;
    }
    if (!ConfirmDiscard() || !OpenProgram(name)) return;
    UpdateRecentFiles();
}

// The current file moves into the list through TRecentFiles::Update, and the History menu is
// rebuilt from the result.
void TMainFrm::UpdateRecentFiles() {
    const QString path = HistoryFileName();
    const QStringList list = TRecentFiles::Update(TRecentFiles::Load(path), Files.FileName);
    try {
        TRecentFiles::Save(path, list);
    } catch (const std::exception& e) {
        // The list is a convenience: a read-only data folder must not fail the save or open.
        std::fprintf(stderr, "VexoForge: %s\n", e.what());
    }
    History->clear();
    for (const QString& name : list)
        History->addAction(name, this, [this, name] { RunCommand([this, name] { OpenRecentFile(name); }); });
}

// Returns true to write, either because the file is new or the user answered Yes. No returns
// false, so the caller asks for another name. Cancel also sets `cancelled`.
bool TMainFrm::AskOverwrite(const QString& name, bool& cancelled) {
    cancelled = false;
    if (!QFile::exists(name)) return true;
    switch (Ui->MessageBox(QStringLiteral("程序文件已存在,是否覆盖它?"), Warn, TMsgIcon::Warning,
                           TMsgButtons::YesNoCancel)) {
    case TMsgResult::Yes:
        return true;
    case TMsgResult::No:
        return false;
    default:
        cancelled = true;
        return false;
    }
}

// A program opened from a backup whose file still exists drops its name, so the dialog asks for a
// new one, prefilled with the backup's. Otherwise, a named program is written in place.
bool TMainFrm::SaveCommand() {
    repaint();
    if (Files.Saving || !HasProgram()) return false;
    QString prefill;
    if (Files.Backup && QFile::exists(Files.FileName)) {
        Files.Backup = false;
        prefill = Files.FileName;
        Files.FileName.clear();
    }
    bool saved = false;
    if (!Files.FileName.isEmpty()) {
        saved = Files.SaveProgram(Files.FileName);
    } else {
        bool renamed = false;
        for (;;) {
            const QString name = Ui->SaveFileName(QStringLiteral("保存文件"), SaveFilter, prefill,
                                                  QStringLiteral("tol"), nullptr, TReplaceQuestion::Caller);
            // Cancelled: nothing saved and the name stays as it was, so a declined name is never
            // written without a question.
            if (name.isEmpty()) break;
            bool cancelled = false;
            if (AskOverwrite(name, cancelled)) {
                Files.FileName = name;
                saved = Files.SaveProgram(name);
                renamed = true;
                break;
            }
            if (cancelled) {
                Files.FileName = name;
                renamed = true;
                break;
            }
            // No: the dialog opens again with the refused name prefilled.
            prefill = name;
        }
        // After the first save through the dialog later saves go to a "_1.tol" sibling.
        if (renamed && Files.FileName.size() >= 4)
            Files.FileName = Files.FileName.chopped(4) + QStringLiteral("_1.tol");
    }
    ShowFileTitle();
    if (saved) {
        States.Set(ECmd::SaveFile, false);
        ApplyStates();
        // After a save, the journals start empty, so undo cannot reach past the saved state.
        Journals.InitUndoFiles();
        Journals.Reset();
        UpdateRecentFiles();
    }
    return saved;
}

// A program opened from a backup keeps the title it already has.
void TMainFrm::ShowFileTitle() {
    if (!Files.Backup) Files.Title = Files.FileName;
    setWindowTitle(Files.FileName.isEmpty() ? QStringLiteral("网格编程") : Files.Title);
}

// No asks again with the name prefilled; Cancel or an empty name gives false. Only a successful
// write switches the program to the new name.
bool TMainFrm::SaveAsCommand() {
    if (Files.Saving || !HasProgram()) return false;
    QString prefill;
    for (;;) {
        const QString name = Ui->SaveFileName(QStringLiteral("文件另存为"), SaveFilter, prefill,
                                              QStringLiteral("tol"), nullptr, TReplaceQuestion::Caller);
        if (name.isEmpty()) return false;
        bool cancelled = false;
        if (AskOverwrite(name, cancelled)) {
            const bool saved = Files.SaveProgram(name);
            if (saved) {
                // The program goes by its new name from now on, in the title too.
                Files.FileName = name;
                Files.Backup = false;
                ShowFileTitle();
                States.Set(ECmd::SaveFile, false);
                ApplyStates();
            }
            return saved;
        }
        if (cancelled) return false;
        prefill = name;
    }
}

void TMainFrm::ChangeCellSize(int cellWidth, int cellHeight) {
    if (!HasProgram()) return;
    TLayer& layer = *CurrentLayer();
    layer.CellWidth = cellWidth;
    layer.CellHeight = cellHeight;
    Geometry.CellWidth = cellWidth;
    Geometry.CellHeight = cellHeight;
    LayoutCanvas();
    ShowBeat(Position());
    // The cell size is part of the file: the change must be offered for saving.
    SetModified();
}

// ---------------------------------------------------------------- beat editing

bool TMainFrm::InsertMode() const {
    return Action(ECmd::InsertBeats)->isChecked();
}

// Direction indexes: D is 0, A is 1, S is 2 and W is 3. The glyph depends on both the direction
// and the current effect.
void TMainFrm::SetEffectGlyphs() {
    static const std::pair<ECmd, int> buttons[] = {
        {ECmd::StepD, 0}, {ECmd::StepA, 1}, {ECmd::StepS, 2}, {ECmd::StepW, 3}};
    for (const auto& [id, direction] : buttons) {
        Action(id)->setIcon(
            DialogKit::GlyphIcon(BeatEdit::DirectionGlyph(EffectBox->currentIndex(), direction)));
    }
}

void TMainFrm::DirectionStep(int direction) {
    LastDirection = direction;
    ApplyMoveAction(direction, EffectBox->currentIndex());
}

// Builds one move from the tool bar: step from the press counter and action increment, beat count,
// block or whole grid, insert mode. A move that would run past the last beat in overwrite mode is
// refused with a message.
void TMainFrm::ApplyMoveAction(int direction, int effect) {
    if (!HasProgram()) return;
    TLayer& layer = *CurrentLayer();
    BeatEdit::TMove move;
    move.Step = BeatEdit::CountPress(PressCounter, ActionIncrement->value());
    move.Direction = direction;
    move.Effect = effect;
    move.Current = Position();
    move.Count = BeatIncrement->value();
    move.Rect = BeatEdit::WorkRect(layer, States.BlockFlag, BlockRect);
    move.InsertMode = InsertMode();
    if (BeatEdit::RunsPastEnd(layer, move.Current, move.Count, move.InsertMode)) {
        Ui->MessageBox(QStringLiteral("覆盖到节拍末尾"), Warn, TMsgIcon::None, TMsgButtons::Ok);
        ShowBeat(Position());
        return;
    }
    move.UseCycle = CycleAction->isChecked();
    move.UseFill = PaletteCycle->isChecked();
    // Palette fill takes the next palette colour, advancing the strip's tag, even if the move then
    // changes nothing.
    if (move.UseFill) move.FillColor = NextPaletteColour();
    const BeatEdit::TMoveResult result = BeatEdit::ApplyMove(layer, *Journals.Undo, move);
    if (!result.Changed) return;
    // Only insert mode changes the number of beats, so only it needs the range updated before
    // SetPosition clamps.
    if (move.InsertMode) UpdateBeatRange();
    SetPosition(result.Position);
    CurrentBeatBox->setText(QString::number(Position() + 1));
    ShowBeat(Position());
    SetModified();
}

void TMainFrm::DeleteBeatCommand() {
    if (!HasProgram()) return;
    bool changed = false;
    const int position = BeatEdit::DeleteBeat(*CurrentLayer(), *Journals.Undo, Position(), changed);
    if (!changed) return;
    UpdateBeatRange();
    SetPosition(position);
    ShowBeat(Position());
    SetModified();
}

void TMainFrm::ClearBlockCommand() {
    // The block as last defined, also while no block is defined.
    if (!HasProgram() || !BeatEdit::ClearBlock(*CurrentLayer(), *Journals.Undo, Position(), BlockRect))
        return;
    ShowBeat(Position());
    SetModified();
}

void TMainFrm::FillBeatCommand() {
    if (!HasProgram()) return;
    TLayer& layer = *CurrentLayer();
    if (!BeatEdit::FillBeat(layer, *Journals.Undo, Position(),
                            BeatEdit::WorkRect(layer, States.BlockFlag, BlockRect), CurrentColour))
        return;
    ShowBeat(Position());
    SetModified();
}

// In insert mode, the range is refreshed unconditionally. The position moves even when the save
// reached the end, which is reported with a warning.
void TMainFrm::SaveBeatCommand() {
    if (!HasProgram()) return;
    TLayer& layer = *CurrentLayer();
    const bool insert = InsertMode();
    const BeatEdit::TSaveResult result =
        BeatEdit::SaveBeat(layer, *Journals.Undo, Position(), BeatIncrement->value(), insert,
                           BeatEdit::WorkRect(layer, States.BlockFlag, BlockRect));
    if (insert) UpdateBeatRange();
    SetPosition(result.Position);
    if (result.ReachedEnd)
        Ui->MessageBox(QStringLiteral("覆盖保存到结尾"), Warn, TMsgIcon::Warning, TMsgButtons::Ok);
    ShowBeat(Position());
    if (result.Changed) SetModified();
}

// In wiring mode, only undo acts, through the wiring steps, and redo is ignored. Otherwise, the
// chosen journal's last record is popped and the beat it names is shown.
void TMainFrm::UndoCommand(bool redo) {
    if (WiringMode) {
        if (!redo) WiringUndo();
        return;
    }
    if (!HasProgram()) return;
    TUndo& journal = redo ? *Journals.Redo : *Journals.Undo;
    if (journal.Count() == 0) return;
    journal.PopRecord();
    UpdateBeatRange();
    SetPosition(journal.BeatToShow);
    ShowBeat(Position());
    SetModified();
}

// True when the program is unmodified. Otherwise, ConfirmSave decides, and its save callback runs
// SaveCommand under RunCommand, so a failed save comes back as false.
bool TMainFrm::ConfirmDiscard() {
    return !Files.Modified || Ui->ConfirmSave(QStringLiteral("程序文件已修改,是否保存文件?"), [this] {
        bool saved = false;
        RunCommand([&] { saved = SaveCommand(); });
        return saved;
    });
}

// The timers stop once the close is accepted, so no tick runs on a closing window.
void TMainFrm::closeEvent(QCloseEvent* event) {
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    Timer1.stop();
    Timer2.stop();
    event->accept();
}

// ---------------------------------------------------------------- drawing and navigation

void TMainFrm::LayoutCanvas() {
    // For example, a ScaleValue of 1.5 shows "150%".
    ZoomBox->setText(QStringLiteral("%1%").arg(qRound(ScaleValue * 100)));
    BeatLayer->Geometry = Geometry;
    Canvas->SetBitmapSize(Geometry.DrawnWidth(), Geometry.DrawnHeight());
}

void TMainFrm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (Canvas) Canvas->Repaint();
}

void TMainFrm::UpdateBeatRange() {
    const int count = CurrentLayer()->FrameCount();
    if (Dialogs) Dialogs->Code->Refresh();
    SetStatus(3, QStringLiteral("总结拍是:%1拍").arg(count));
    // With no beats, the range is 0..0.
    BeatScroll->setRange(0, std::max(0, count - 1));
    CurrentBeatBox->setText(QString::number(Position() + 1));
}

// The argument is ignored: the canvas always takes the beat from Position() through the frame
// supplier.
void TMainFrm::ShowBeat(int) {
    if (!HasProgram()) return;
    Canvas->Repaint();
}

void TMainFrm::SetPosition(int position) {
    // Clamped into the range. With beats 0..9, asking for 12 gives 9. The scroll bar then signals
    // only if the value changed.
    BeatScroll->setValue(std::clamp(position, BeatScroll->minimum(), BeatScroll->maximum()));
}

QPoint TMainFrm::CellCentre(int row, int col) const {
    const QRect r = Geometry.CellPixels(row, col);
    // Integer halves: a cell at left 40, width 15 gives x 47 before the view mapping.
    return Canvas->BitmapToViewPoint(QPointF(r.left() + r.width() / 2, r.top() + r.height() / 2));
}

void TMainFrm::DrawBlockOutline() {
    // The not-XOR rectangle is undone by drawing it again, which is how Timer2 makes the outline
    // blink.
    const QRect o = Geometry.Outline(BlockRect);
    Canvas->DrawNotXorRect(Canvas->BitmapToViewPoint(o.topLeft()),
                           Canvas->BitmapToViewPoint(o.bottomRight()));
}

void TMainFrm::DrawRubberBand() {
    // The band is drawn once at the old end to erase it and once at the new end; CanvasMouseMove
    // keeps this pairing.
    Canvas->DrawNotXorRect(Canvas->BitmapToViewPoint(DragStart), Canvas->BitmapToViewPoint(DragEnd));
}

void TMainFrm::ZoomSmallerCommand() {
    if (!HasProgram()) return;
    ScaleValue = ZoomSmaller(ScaleValue);
    ApplyZoom();
}

void TMainFrm::ZoomLargerCommand() {
    if (!HasProgram()) return;
    ScaleValue = ZoomLarger(ScaleValue);
    ApplyZoom();
}

void TMainFrm::Zoom100Command() {
    if (!HasProgram()) return;
    ScaleValue = 1.0;
    ApplyZoom();
}

void TMainFrm::ApplyZoom() {
    const TLayer& layer = *CurrentLayer();
    Geometry.CellWidth = ScaledCell(layer.CellWidth, ScaleValue);
    Geometry.CellHeight = ScaledCell(layer.CellHeight, ScaleValue);
    LayoutCanvas();
    ShowBeat(Position());
}

// The quick tool bar and colour panel are hidden while playing, and the block outline stops
// blinking. Pause restores both.
void TMainFrm::PlayCommand() {
    if (!HasProgram()) return;
    Timer1.start();
    States.Set(ECmd::Pause, true);
    States.Set(ECmd::Stop, true);
    States.Set(ECmd::Play, false);
    ApplyStates();
    Tools2->hide();
    ColourBox->hide();
    if (States.BlockFlag) Timer2.stop();
}

void TMainFrm::PauseCommand() {
    Timer1.stop();
    States.Set(ECmd::Pause, false);
    States.Set(ECmd::Stop, false);
    States.Set(ECmd::Play, true);
    ApplyStates();
    ColourBox->show();
    Tools2->show();
    if (States.BlockFlag) Timer2.start();
}

void TMainFrm::StopCommand() {
    PauseCommand();
    // Stop is a pause followed by a jump to the first beat.
    SetPosition(BeatScroll->minimum());
}

void TMainFrm::Timer1Tick() {
    const int p = Position();
    // Playback loops: past the last beat it wraps to the first.
    SetPosition(p >= BeatScroll->maximum() ? BeatScroll->minimum() : p + 1);
}

void TMainFrm::Timer2Tick() {
    if (States.BlockFlag) DrawBlockOutline();
}

// ---------------------------------------------------------------- mouse

TCellHit TMainFrm::HitAt(const QPoint& bitmapPoint, bool clamp) const {
    const QSize drawn(Geometry.DrawnWidth(), Geometry.DrawnHeight());
    return CellAt(bitmapPoint, drawn, Geometry, CurrentLayer()->Rows(), CurrentLayer()->Cols(), clamp);
}

// `rect` is in cells, with x as column and y as row. Nothing happens when the mouse cell lies
// outside it. Modes 1 and 2 fill the row or column within `rect`. The file is marked modified
// whenever the cell is inside.
void TMainFrm::PaintCells(int fillMode, TFrameData& beat, const QRect& rect, TColor colour) {
    if (!rect.contains(QPoint(MouseCol, MouseRow))) return;
    switch (fillMode) {
    case 1:
        for (int c = rect.left(); c <= rect.right(); ++c)
            beat.SetCell(MouseRow, c, colour);
        break;
    case 2:
        for (int r = rect.top(); r <= rect.bottom(); ++r)
            beat.SetCell(r, MouseCol, colour);
        break;
    default:
        if (beat.GetCell(MouseRow, MouseCol) != colour) beat.SetCell(MouseRow, MouseCol, colour);
    }
    SetModified();
}

// There are three cases. In wiring mode, a right click opens the pop-up and a left drag starts the
// wiring rectangle. In block mode, or while BlockDefine is on, the click paints. Otherwise, a drag
// defines the block.
void TMainFrm::CanvasMouseDown(QMouseEvent* event) {
    if (!HasProgram()) return;
    const QPoint p = Canvas->ViewToBitmapPoint(event->position().toPoint());
    TLayer& layer = *CurrentLayer();
    if (WiringMode) {
        if (event->button() == Qt::RightButton) {
            Popup->popup(event->globalPosition().toPoint());
            ShowBeat(Position());
            Dragging = false;
            return;
        }
        const TCellHit hit = HitAt(p, true);
        if (hit.Row < 0 || hit.Col < 0) return;
        Dragging = true;
        DragStart = DragEnd = p;
        ShowBeat(Position());
        return;
    }
    const QRect whole = CellRect(0, 0, layer.Cols() - 1, layer.Rows() - 1);
    if (States.BlockFlag || States.Enabled(ECmd::BlockDefine)) {
        if (States.BlockFlag && event->button() == Qt::RightButton) {
            Popup->popup(event->globalPosition().toPoint());
        } else {
            // One overwriting record for this beat is pushed before the stroke, so the whole drag
            // undoes at once. It is pushed even when the click misses every cell.
            Journals.Undo->Push(Position(), 1, TUndo::ukOverwriting);
            const TCellHit hit = HitAt(p, false);
            MouseRow = hit.Row;
            MouseCol = hit.Col;
            // With palette cycling on, each press takes the next palette colour.
            if (PaletteCycle->isChecked()) NextPaletteColour();
            if (hit.OnCell)
                PaintCells(FillMode(), layer.GetFrame(Position()), States.BlockFlag ? BlockRect : whole,
                           CurrentColour);
            Painting = true;
        }
        ShowBeat(Position());
        SetModified();
        return;
    }
    // Block definition armed: the drag defines the block.
    const TCellHit hit = HitAt(p, true);
    if (hit.Row < 0 || hit.Col < 0) return;
    Dragging = true;
    DragStart = DragEnd = p;
    ShowBeat(Position());
}

void TMainFrm::CanvasMouseMove(QMouseEvent* event) {
    if (!HasProgram()) return;
    const QPoint p = Canvas->ViewToBitmapPoint(event->position().toPoint());
    TLayer& layer = *CurrentLayer();
    const TCellHit hit = HitAt(p, false);
    if (hit.OnCell) {
        MouseRow = hit.Row;
        MouseCol = hit.Col;
        SetStatus(1, QStringLiteral("行:%1,列:%2").arg(hit.Row + 1).arg(hit.Col + 1));
        TFrameData& beat = layer.GetFrame(Position());
        // Dragging paints single cells only, whatever the fill mode, and stays inside the block in
        // block mode.
        if (Painting && (!States.BlockFlag || BlockRect.contains(QPoint(hit.Col, hit.Row)))) {
            beat.SetCell(hit.Row, hit.Col, CurrentColour);
            ShowBeat(Position());
        }
        const TColor c = beat.GetCell(hit.Row, hit.Col);
        // The cell colour holds red in the low byte, green in the next and blue in the third; each
        // shows as its top four bits, 0–15. For 0x1080F0, that is red 15, green 8, blue 1.
        SetStatus(2, QStringLiteral("红为:%1,绿为:%2,蓝为:%3")
                         .arg((c & 0xFF) >> 4)
                         .arg(((c >> 8) & 0xFF) >> 4)
                         .arg(((c >> 16) & 0xFF) >> 4));
    } else {
        SetStatus(1, {});
        SetStatus(2, {});
    }
    if (Dragging) {
        DrawRubberBand();
        DragEnd = p;
        DrawRubberBand();
    }
    if (hit.OnCell && Wiring.AnswersMouse()) ShowWiringInfo(hit.Row, hit.Col);
    if (!QRect(0, 0, Geometry.DrawnWidth(), Geometry.DrawnHeight()).contains(p)) SetStatus(6, {});
}

// Only a left-button release that ends a drag counts. The two end cells are normalised into one
// cell rectangle.
void TMainFrm::CanvasMouseUp(QMouseEvent* event) {
    const bool wasDragging = Dragging;
    Painting = Dragging = false;
    if (!HasProgram() || !wasDragging || event->button() != Qt::LeftButton) return;
    const TCellHit a = HitAt(DragStart, true), b = HitAt(DragEnd, true);
    const QRect rect = NormaliseCells(QPoint(a.Col, a.Row), QPoint(b.Col, b.Row));
    if (WiringMode) {
        WiringRect = rect;
        ShowBeat(Position());
        WiringRectChosen();
        return;
    }
    // Defining a block turns the beat clipboard commands and BlockDefine off, draws the outline,
    // enters block mode and starts the blink.
    BlockRect = rect;
    ShowBeat(Position());
    States.Set(ECmd::BeatCut, false);
    States.Set(ECmd::BeatCopy, false);
    States.Set(ECmd::BeatPaste, false);
    DrawBlockOutline();
    SetBlockMode(true);
    EnableBlockActions(true);
    States.Set(ECmd::BlockDefine, false);
    ApplyStates();
    Timer2.start();
}

// ---------------------------------------------------------------- colours

void TMainFrm::SetCurrentColour(TColor colour) {
    CurrentColour = colour;
    LabDQ->setStyleSheet(Swatch(colour));
}

// The swatches follow the program's number of base colours, or 3 with no layer. If no swatch lists
// exist for that count, the labels stay as they were. Unused labels and buttons are hidden.
void TMainFrm::SetupColourLabels() {
    const int count = CurrentLayer() ? CurrentLayer()->BaseColors : 3;
    const auto base = BaseSwatches(count);
    const auto composite = CompositeSwatches(count);
    if (!base || !composite) return;
    for (size_t i = 0; i < Base.size(); ++i) {
        Base[i]->setVisible(i < base->size());
        if (i < base->size()) Base[i]->setStyleSheet(Swatch((*base)[i]));
    }
    CompositeColours = *composite;
    for (size_t i = 0; i < Composite.size(); ++i) {
        Composite[i]->setVisible(i < CompositeColours.size());
        if (i < CompositeColours.size()) Composite[i]->setStyleSheet(Swatch(CompositeColours[i]));
    }
}

void TMainFrm::SetPalette(const std::vector<TColor>& colours) {
    Palette = colours;
    PaletteIndex = 0;
    RepaintPaletteStrip();
}

void TMainFrm::RepaintPaletteStrip() {
    // At least 1x1, so the image and painter are always valid. Slots cover a PaletteBackground
    // fill.
    const QSize size = Strip->size().expandedTo(QSize(1, 1));
    Strip->Image = QImage(size, QImage::Format_RGB32);
    Strip->Image.fill(ToQColor(PaletteBackground));
    QPainter p(&Strip->Image);
    const int count = int(Palette.size());
    for (int i = 0; i < count; ++i)
        p.fillRect(PaletteSlot(i, size.width(), size.height(), count), ToQColor(Palette[size_t(i)]));
    p.end();
    Strip->update();
}

// The "1" mark is drawn into the current strip image, so it must follow RepaintPaletteStrip, which
// would erase it.
void TMainFrm::TagPaletteSlot(int index) {
    const int count = int(Palette.size());
    if (index < 0 || index >= count) return;
    QPainter p(&Strip->Image);
    p.setPen(Qt::white);
    p.drawText(PaletteSlot(index, Strip->Image.width(), Strip->Image.height(), count), Qt::AlignCenter,
               QStringLiteral("1"));
    p.end();
    Strip->update();
}

// A right click opens the palette window. A left click picks the slot under the mouse, makes it
// the current colour and marks it.
void TMainFrm::PaletteStripClick(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        ShowPaletteWindow();
        return;
    }
    if (Palette.empty()) return;
    const QPoint pos = event->position().toPoint();
    const bool onBackground =
        !Strip->Image.valid(pos) || FromQColor(Strip->Image.pixelColor(pos)) == PaletteBackground;
    PaletteIndex = PaletteIndexAt(pos.x(), Strip->Image.width(), int(Palette.size()), onBackground);
    SetCurrentColour(Palette[size_t(PaletteIndex)]);
    RepaintPaletteStrip();
    TagPaletteSlot(PaletteIndex);
}

void TMainFrm::PaletteCycleToggled(bool down) {
    PaletteCycle->setToolTip(down ? QStringLiteral("色盘有效") : QStringLiteral("色盘无效"));
    if (!down) return;
    if (Palette.empty()) {
        Ui->MessageBox(QStringLiteral("请载入调色盘"), Warn, TMsgIcon::None, TMsgButtons::Ok);
        PaletteCycle->setChecked(false);
        return;
    }
    // The index is set to the last slot, so the first NextPaletteColour wraps to 0. With five
    // colours, the index is 4 and the next is 0. Turning palette cycling on clears Cycle.
    PaletteIndex = int(Palette.size()) - 1;
    SetCurrentColour(Palette[0]);
    RepaintPaletteStrip();
    TagPaletteSlot(0);
    CycleAction->setChecked(false);
}

// Advances with wraparound, repaints and marks the new slot, and makes it current. With an empty
// palette, the current colour is returned unchanged.
TColor TMainFrm::NextPaletteColour() {
    if (Palette.empty()) return CurrentColour;
    PaletteIndex = PaletteIndex + 1 >= int(Palette.size()) ? 0 : PaletteIndex + 1;
    RepaintPaletteStrip();
    TagPaletteSlot(PaletteIndex);
    SetCurrentColour(Palette[size_t(PaletteIndex)]);
    return CurrentColour;
}

} // namespace forge
