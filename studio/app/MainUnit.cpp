/*
 * Builds and runs the designer's main window: a central TImgView paints the canvas bitmap under
 * the shapes of a TDesign engine, which draws through a TImgDesignView and takes the view's mouse
 * and key events as the window's handlers pass them on. The window's actions come from a command
 * table and fill the menus, the popup and the tool bar; a left panel holds the tool buttons and a
 * colour grid, and a collapsible right panel holds transform, layer and cut pages. Unsaved work is
 * found by comparing fingerprints of the drawing and the grid program with baselines taken at each
 * save. The grid editor and play window are linked in afterwards through BindProgramFrm and
 * BindPlayFrm, and the engine keeps pointers into the mask bitmap and the view, so it must go
 * before them.
 */
#include "studio/app/MainUnit.h"

#include <algorithm>
#include <utility>

#include <QAbstractEventDispatcher>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "platform/ui/ImgView.h"
#include "studio/app/ImgDesignView.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/SkinSetupUnit.h"
#include "studio/grid/FrameDesign.h"
#include "studio/vector/CustomState.h"
#include "studio/vector/Design.h"
#include "studio/vector/DesignCommands.h"
#include "studio/vector/DocumentFingerprint.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

// The 16 colours of the colour grid, Windows colour values, row by row.
constexpr uint32_t GridColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                      0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                      0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Hands every request to the window's present host, so tests can swap the host after start.
class TUiRelay : public HostUi {
public:
    // Keeps the address of the window's host pointer rather than the host itself, so every call
    // reads whatever SetHostUi last stored there.
    explicit TUiRelay(HostUi** host) : Host(host) {}
    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons) override {
        return (*Host)->MessageBox(text, caption, icon, buttons);
    }
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder) override {
        return (*Host)->OpenFileName(title, filter, folder);
    }
    QStringList OpenFileNames(const QString& title, const QString& filter, const QString& folder) override {
        return (*Host)->OpenFileNames(title, filter, folder);
    }
    QString ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                               const QString& defaultExt, int* chosenFilter) override {
        return (*Host)->ChooseSaveFileName(title, filter, fileName, defaultExt, chosenFilter);
    }
    void BeginBusy() override { (*Host)->BeginBusy(); }
    void EndBusy() override { (*Host)->EndBusy(); }
    void Progress(int percent) override { (*Host)->Progress(percent); }

private:
    HostUi** Host;
};

// Windows colour values keep red in the low byte and blue in the third, so 0x800000 gives red 0,
// green 0, blue 128 (dark blue) and 0x0000FF gives pure red.
QColor QColorOfWin(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The letters that choose a drawing tool (or start the perspective) on the canvas.
bool IsToolKey(int key) {
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_B:
    case Qt::Key_E:
    case Qt::Key_I:
    case Qt::Key_L:
    case Qt::Key_N:
    case Qt::Key_P:
    case Qt::Key_R:
    case Qt::Key_T:
    case Qt::Key_V:
        return true;
    default:
        return false;
    }
}

// A control in which a letter is typed as text (a field, a spin box, an editable list box).
bool TypesText(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    // Any other widget counts as a text field when it asks for input-method input, which covers
    // text controls not named above.
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

// ---- colour grid

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
    // With the two columns of eight described in paintEvent, this is 49 by 49 pixels, which
    // paintEvent splits into cells 48 / 2 = 24 wide and 48 / 8 = 6 high; the one extra pixel each
    // way leaves room for the last cell's outline.
    setFixedSize(Columns * 6 + 1, Rows * 24 + 1);
    setToolTip(QStringLiteral("颜色"));
}

// Returns the raw Windows colour value; callers convert it (QColorOfWin does so for painting).
uint32_t TColorGrid::ForegroundColor() const {
    return GridColours[Index];
}

void TColorGrid::SetForegroundIndex(int index) {
    // Out-of-range indexes are dropped and a repeat of the current index does nothing, so Change
    // fires only on a real change of colour.
    if (index < 0 || index >= Columns * Rows || index == Index) return;
    Index = index;
    update();
    emit Change();
}

void TColorGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Columns counts the cells down one column and Rows the columns across, which is why the width
    // is divided by Rows and the height by Columns.
    const int cw = (width() - 1) / Rows, ch = (height() - 1) / Columns;
    // Two columns of eight, filled column by column, so the grid fits the narrow tool panel.
    for (int i = 0; i < Columns * Rows; ++i) {
        const QRect r((i / Columns) * cw, (i % Columns) * ch, cw, ch);
        p.fillRect(r, QColorOfWin(GridColours[i]));
        p.setPen(i == Index ? Qt::red : Qt::gray);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// Maps the press back to a cell by the same column-by-column order paintEvent uses: with 24 by 6
// cells, a press at (30, 13) gives column 1, row 2 and index 1 * Columns + 2.
void TColorGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cw = (width() - 1) / Rows, ch = (height() - 1) / Columns;
    // The divisor is kept at least 1 so that a widget squeezed below one cell per row or column
    // does not divide by zero.
    const int col = int(event->position().x()) / std::max(cw, 1);
    const int row = int(event->position().y()) / std::max(ch, 1);
    if (col >= 0 && col < Rows && row >= 0 && row < Columns) SetForegroundIndex(col * Columns + row);
}

// ---- the window

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("MainFrm"));
    resize(1024, 720);
    // The settings source and the active-window lookup are replaceable function members; these are
    // their defaults.
    OpenSettings = OpenSkinSettings;
    ActiveForm = [] { return QApplication::activeWindow(); };

    ImgView = new TImgView(this);
    setCentralWidget(ImgView);
    // The command table must be built before the tool bar and menus, which fill themselves from
    // it, and before the panels whose buttons BindCommands later connects.
    CreateActions();
    CreateToolBar();
    CreateToolPanel();
    CreateRightPanel();
    CreateMenus();
    CreateStatusBar();

    // FormCreate: the mask bitmap (a member) and the editing engine.
    UiRelay = std::make_unique<TUiRelay>(&FHost);
    // The engine gets the relay, not the host, so a later SetHostUi still reaches the engine's
    // dialogs and progress reports.
    FDesign = std::make_unique<TDesign>(UiRelay.get());
    // The view wants the arrow keys, takes the focus when clicked, 15 pixels around the canvas.
    ImgView->setFocusPolicy(Qt::StrongFocus);
    ImgView->SetOverSize(15);
    ImgView->DoubleClickPress = true;
    // The canvas paints under the shapes: its layer goes first.
    ImgView->AddLayer(std::make_unique<TCanvasBitmapLayer>(&CanvasBitmap));
    DesignView = std::make_unique<TImgDesignView>(ImgView);
    DesignView->OnMoved = [this] {
        // View-mapped shapes take the new scale and shift into their transformation; while the
        // play window holds the shapes they stay in canvas coordinates.
        if (FDesign && !(PlayFrm && PlayFrm->Frames.Prepared)) FDesign->GetControlLayer()->SetViewMapped(true);
    };
    FDesign->SetView(DesignView.get());
    // The control layer paints masked layers through the window's own mask bitmap, which
    // SizeCanvas resets on each new canvas size.
    FDesign->GetControlLayer()->MaskBitmap = &MaskBitmap;
    // The stacks report when they turn empty or non-empty, and the undo and redo actions follow
    // them from then on.
    FDesign->GetUndoStack().OnStateChange = [this](bool on) { UndoStateChange(on); };
    FDesign->GetRedoStack().OnStateChange = [this](bool on) { RedoStateChange(on); };
    ActionUndo->setEnabled(false);
    ActionRedo->setEnabled(false);

    connect(ImgView, &TImgView::MouseDown, this, &TMainFrm::ImgViewMouseDown);
    connect(ImgView, &TImgView::MouseMove, this, &TMainFrm::ImgViewMouseMove);
    connect(ImgView, &TImgView::MouseUp, this, &TMainFrm::ImgViewMouseUp);
    connect(ImgView, &TImgView::KeyDown, this, &TMainFrm::ImgViewKeyDown);
    connect(ImgView, &TImgView::KeyUp, this, &TMainFrm::ImgViewKeyUp);
    connect(ImgView, &TImgView::MouseWheel, this, [this](int steps, Qt::KeyboardModifiers) {
        // The wheel turned towards the user zooms in, away from the user zooms out.
        if (steps < 0)
            ImgViewMouseWheelDown();
        else
            ImgViewMouseWheelUp();
    });
    // aboutToBlock is emitted each time the event loop is about to wait for events, so the status
    // text is refreshed once per burst of events; without a dispatcher no idle refresh takes
    // place.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainFrm::ApplicationEvents1Idle);

    BindCommands();
    // Binding enabled every command; undo and redo follow their stacks, empty at start.
    ActionUndo->setEnabled(false);
    ActionRedo->setEnabled(false);
    // The first drawing is an 800 by 600 black canvas; the right panel then starts collapsed and
    // the skin settings are read.
    NewCanvas(800, 600, clBlack32);
    CollapseToolPanel();
    LoadSkinSettings();
    // Takes the saved baselines once the starting document is complete, so a fresh window asks
    // nothing when closed.
    MarkDocumentSaved();
    // Key presses anywhere in the window pass here first (the tool letters, see `eventFilter`).
    qApp->installEventFilter(this);
}

TMainFrm::~TMainFrm() {
    // Removed first so that no key press reaches the filter while members are being torn down.
    qApp->removeEventFilter(this);
    // The engine goes first: its control layer points into the mask bitmap and the view.
    if (FDesign && ImgView) {
        FDesign->SetView(nullptr);
    }
    FDesign.reset();
    if (ImgView) ImgView->OnBeforePaint = nullptr;
    DesignView.reset();
}

void TMainFrm::SetHostUi(HostUi* ui) {
    // A null host falls back to the window's built-in one, so FHost, and with it the relay, is
    // never left null.
    FHost = ui ? ui : &FUi;
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    // When the user cancels the save question, ignoring the event keeps the window and the program
    // open.
    if (!ConfirmDiscard()) {
        event->ignore();
        return;
    }
    // The main form's closing ends the program: the other long-lived windows close with it.
    if (ProgramFrm) ProgramFrm->hide();
    if (PlayFrm) PlayFrm->close();
    QMainWindow::closeEvent(event);
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The filter is installed on the whole application, so it sees every object's events; the
        // window check below restricts it to controls of this window.
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // The canvas gets its keys itself; any other control of this window hands the tool
        // letters on to it, unless the letter is typed into a field.
        if (widget && widget->window() == this && widget != ImgView && !ImgView->isAncestorOf(widget) &&
            IsToolKey(key->key()) && !TypesText(widget)) {
            ImgViewKeyDown(key);
            // Returning true consumes the press, so the control that had focus does not also act
            // on the letter.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainFrm::CreateActions() {
    // Command lookups below depend on Build having created every action first.
    Commands.Build(*this, CommandTable());
    ActionUndo = Command(TMainCommand::Undo);
    ActionRedo = Command(TMainCommand::Redo);
    ActionWangge = Command(TMainCommand::GridEditor);
    Actiondonghua = Command(TMainCommand::Designer);
    Play = Command(TMainCommand::Play);
    ActionSelectAll = Command(TMainCommand::SelectAll);
}

void TMainFrm::CreateMenus() {
    const auto& layouts = CommandLayouts();
    // The order of this array is the order of the menus in the menu bar.
    const std::pair<const char*, TCommandPlaces> menus[] = {
        {"文件", MainPlace::FileMenu},       {"编辑", MainPlace::EditMenu},
        {"排列", MainPlace::ArrangeMenu},    {"变换", MainPlace::TransformMenu},
        {"效果", MainPlace::EffectsMenu},    {"插入", MainPlace::InsertMenu},
        {"编程", MainPlace::ProgramMenu},    {"工具", MainPlace::ToolsMenu}};
    for (const auto& [title, place] : menus)
        Commands.Fill(AddCommandMenu(menuBar(), QString::fromUtf8(title)), place, layouts);
    // This popup is shown on a right click on the canvas in pointer mode (see ImgViewMouseDown).
    PopupMenu1 = new TCommandMenu(this);
    Commands.Fill(PopupMenu1, MainPlace::Popup, layouts);
}

QToolButton* TMainFrm::NewToolButton(QWidget* parent, const QString& name, const QString& hint,
                                     const QString& glyph) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(glyph);
    b->setToolTip(hint);
    // The buttons are checkable so that the exclusive ToolGroup can keep exactly one tool pressed.
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFixedSize(26, 26);
    return b;
}

void TMainFrm::CreateToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // At least 29 pixels; taller when its buttons need it, so none is cut at the bottom.
    ToolBar1->setMinimumHeight(29);
    ToolBar1->setMovable(false);
    Commands.Fill(ToolBar1, MainPlace::ToolBar, CommandLayouts());
    ScaleCombo = new QComboBox(ToolBar1);
    ScaleCombo->setEditable(true);
    // Typed scales are applied without being added to the list, so the list keeps its fixed
    // choices.
    ScaleCombo->setInsertPolicy(QComboBox::NoInsert);
    for (const char* s : {"    25%", "    50%", "    75%", "  100%", "  200%", "  300%", "  400%", "  800%"})
        ScaleCombo->addItem(QString::fromUtf8(s));
    // Index 3 is the 100% entry, which matches the scale 1.0 that NewCanvas sets.
    ScaleCombo->setCurrentIndex(3);
    ScaleCombo->setMinimumWidth(80);
    ToolBar1->addWidget(ScaleCombo);
    // A pick from the list and a typed value ending in Enter or a loss of focus both go to
    // ScaleComboChange.
    connect(ScaleCombo, &QComboBox::textActivated, this, [this](const QString&) { ScaleComboChange(); });
    connect(ScaleCombo->lineEdit(), &QLineEdit::editingFinished, this, &TMainFrm::ScaleComboChange);
}

void TMainFrm::CreateToolPanel() {
    auto* dock = new QToolBar(QStringLiteral("Panel1"), this);
    dock->setObjectName(QStringLiteral("Panel1Bar"));
    dock->setMovable(false);
    addToolBar(Qt::LeftToolBarArea, dock);
    Panel1 = new QWidget(dock);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(57);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(1, 2, 1, 2);
    grid->setSpacing(1);
    ToolGroup = new QButtonGroup(this);
    ToolGroup->setExclusive(true);
    struct Def {
        QToolButton** Field;
        const char* Name;
        const char* Hint;
        const char* Glyph;
    };
    const Def defs[] = {
        {&SBPointer, "SBPointer", "选择工具(V)", "↖"},
        {&SBRatote, "SBRatote", "旋转", "⟳"},
        {&SpeedButton3, "SpeedButton3", "节点编辑(B)", "◇"},
        {&SBLine, "SBLine", "直线(L)", "╱"},
        {&SBRect, "SBRect", "矩形(R)", "□"},
        {&SBPolyLines, "SBPolyLines", "折线(N)", "⌇"},
        {&SBEllipse, "SBEllipse", "圆形(E)", "○"},
        {&SBBezier, "SBBezier", "贝兹曲线(P)", "∿"},
        {&SBArc, "SBArc", "弧形(A)", "◜"},
        {&SBPolyGon, "SBPolyGon", "多边形", "⬠"},
        {&SBPolyStar, "SBPolyStar", "多角星", "☆"},
        {&SBImage, "SBImage", "输入图片(I)", "▣"},
        {&SBFont, "SBFont", "字输入(T)", "T"},
    };
    // Buttons go two to a row: button i sits in row i / 2, column i % 2, so the thirteen buttons
    // fill rows 0 to 6 and i ends at 13.
    int i = 0;
    for (const Def& d : defs) {
        *d.Field = NewToolButton(Panel1, QString::fromUtf8(d.Name), QString::fromUtf8(d.Hint),
                                 QString::fromUtf8(d.Glyph));
        ToolGroup->addButton(*d.Field);
        grid->addWidget(*d.Field, i / 2, i % 2);
        ++i;
    }
    // The pointer tool is pressed at start; the exclusive group then releases it when another tool
    // is chosen.
    SBPointer->setChecked(true);
    ColorGrid1 = new TColorGrid(Panel1);
    // With i at 13, the colour grid goes in row 7, the transparent label in row 8, the fill check
    // box in row 9, and row 10 stretches to take the spare height.
    grid->addWidget(ColorGrid1, i / 2 + 1, 0, 1, 2, Qt::AlignHCenter);
    auto* transparent = new QLabel(QStringLiteral("透明"), Panel1);
    transparent->setFrameShape(QFrame::Panel);
    transparent->setAlignment(Qt::AlignCenter);
    grid->addWidget(transparent, i / 2 + 2, 0, 1, 2);
    CheckBox1 = new QCheckBox(QStringLiteral("实心"), Panel1);
    grid->addWidget(CheckBox1, i / 2 + 3, 0, 1, 2);
    grid->setRowStretch(i / 2 + 4, 1);
    dock->addWidget(Panel1);
}

void TMainFrm::CreateRightPanel() {
    auto* dock = new QToolBar(QStringLiteral("Panel3"), this);
    dock->setObjectName(QStringLiteral("Panel3Bar"));
    dock->setMovable(false);
    addToolBar(Qt::RightToolBarArea, dock);
    Panel3 = new QWidget(dock);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* outer = new QVBoxLayout(Panel3);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Panel4 is the header strip: its collapse and expand buttons are shown one at a time, and
    // ToolPanelCollapsed reads which one is visible.
    Panel4 = new QWidget(Panel3);
    auto* header = new QHBoxLayout(Panel4);
    header->setContentsMargins(2, 2, 2, 2);
    Bevel1 = new QFrame(Panel4);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel2 = new QFrame(Panel4);
    Bevel2->setFrameShape(QFrame::HLine);
    SpeedButton1 = new QToolButton(Panel4);
    SpeedButton1->setText(QStringLiteral("»"));
    SpeedButton1->setToolTip(QStringLiteral("收起"));
    SpeedButton2 = new QToolButton(Panel4);
    SpeedButton2->setText(QStringLiteral("«"));
    SpeedButton2->setToolTip(QStringLiteral("展开"));
    header->addWidget(SpeedButton2);
    header->addWidget(Bevel1, 1);
    header->addWidget(SpeedButton1);
    header->addWidget(Bevel2, 1);
    outer->addWidget(Panel4);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMainFrm::CollapseToolPanel);
    connect(SpeedButton2, &QToolButton::clicked, this, &TMainFrm::ExpandToolPanel);

    PageControl1 = new QTabWidget(Panel3);
    PageControl1->setTabPosition(QTabWidget::East);
    outer->addWidget(PageControl1, 1);

    // "变形": move, rotate and mirror pages.
    auto* transformPage = new QWidget;
    auto* tl = new QVBoxLayout(transformPage);
    tl->setContentsMargins(2, 2, 2, 2);
    PageControl2 = new QTabWidget(transformPage);
    tl->addWidget(PageControl2);

    auto* movePage = new QWidget;
    auto* ml = new QGridLayout(movePage);
    // Move offsets run from -100000 to 100000 and start at 0.
    SpinEditMoveH = DialogKit::Spin(movePage, -100000, 100000, 0);
    SpinEditMoveV = DialogKit::Spin(movePage, -100000, 100000, 0);
    ml->addWidget(new QLabel(QStringLiteral("水平"), movePage), 0, 0);
    ml->addWidget(SpinEditMoveH, 0, 1);
    ml->addWidget(new QLabel(QStringLiteral("垂直"), movePage), 1, 0);
    ml->addWidget(SpinEditMoveV, 1, 1);
    auto* moveApply = new QPushButton(QStringLiteral("应用"), movePage);
    moveApply->setObjectName(QStringLiteral("MoveApply"));
    auto* moveCopies = new QPushButton(QStringLiteral("应用至再制物件"), movePage);
    moveCopies->setObjectName(QStringLiteral("MoveCopies"));
    ml->addWidget(moveApply, 2, 0, 1, 2);
    ml->addWidget(moveCopies, 3, 0, 1, 2);
    auto* concentric = new QGroupBox(QStringLiteral("同心图元复制"), movePage);
    auto* cl = new QGridLayout(concentric);
    // The spacing runs from 0 to 200 and starts at 5; the repeat count runs from 1 to 200 and
    // starts at 1, so at least one copy is made.
    SpinEdit1 = DialogKit::Spin(concentric, 0, 200, 5);
    SpinEdit2 = DialogKit::Spin(concentric, 1, 200, 1);
    cl->addWidget(new QLabel(QStringLiteral("间距"), concentric), 0, 0);
    cl->addWidget(SpinEdit1, 0, 1);
    auto* scaleBox = new QGroupBox(QStringLiteral("缩放 "), concentric);
    auto* sl = new QHBoxLayout(scaleBox);
    RadioEnlarge = new QRadioButton(QStringLiteral("放大"), scaleBox);
    RadioShrink = new QRadioButton(QStringLiteral("缩小"), scaleBox);
    RadioEnlarge->setChecked(true);
    sl->addWidget(RadioEnlarge);
    sl->addWidget(RadioShrink);
    cl->addWidget(scaleBox, 1, 0, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("重复"), concentric), 2, 0);
    cl->addWidget(SpinEdit2, 2, 1);
    auto* concentricButton = new QPushButton(QStringLiteral("同心复制"), concentric);
    concentricButton->setObjectName(QStringLiteral("ConcentricCopy"));
    cl->addWidget(concentricButton, 3, 0, 1, 2);
    ml->addWidget(concentric, 4, 0, 1, 2);
    ml->setRowStretch(5, 1);
    PageControl2->addTab(movePage, QStringLiteral("移动"));

    auto* rotatePage = new QWidget;
    auto* rl = new QGridLayout(rotatePage);
    Edit1 = new QLineEdit(QStringLiteral("30.0"), rotatePage);
    rl->addWidget(new QLabel(QStringLiteral("角度"), rotatePage), 0, 0);
    rl->addWidget(Edit1, 0, 1);
    auto* anchorBox = new QGroupBox(rotatePage);
    auto* al = new QGridLayout(anchorBox);
    RadioGroup2 = new QButtonGroup(this);
    // Nine anchors in three columns, numbered column by column; the centre (4) at start.
    for (int k = 0; k < 9; ++k) {
        auto* r = new QRadioButton(anchorBox);
        RadioGroup2->addButton(r, k);
        al->addWidget(r, k % 3, k / 3);
    }
    RadioGroup2->button(4)->setChecked(true);
    rl->addWidget(anchorBox, 1, 0, 1, 2);
    auto* rotateApply = new QPushButton(QStringLiteral("应用"), rotatePage);
    rotateApply->setObjectName(QStringLiteral("RotateApply"));
    auto* rotateCopies = new QPushButton(QStringLiteral("应用至再制物件"), rotatePage);
    rotateCopies->setObjectName(QStringLiteral("RotateCopies"));
    rl->addWidget(rotateApply, 2, 0, 1, 2);
    rl->addWidget(rotateCopies, 3, 0, 1, 2);
    rl->setRowStretch(4, 1);
    PageControl2->addTab(rotatePage, QStringLiteral("旋转"));

    auto* mirrorPage = new QWidget;
    auto* mil = new QGridLayout(mirrorPage);
    SpeedButtonHMirror = new QToolButton(mirrorPage);
    SpeedButtonHMirror->setText(QStringLiteral("水平"));
    SpeedButtonHMirror->setCheckable(true);
    SpeedButtonHMirror->setChecked(true);
    SpeedButtonVMirror = new QToolButton(mirrorPage);
    SpeedButtonVMirror->setText(QStringLiteral("垂直"));
    SpeedButtonVMirror->setCheckable(true);
    mil->addWidget(SpeedButtonHMirror, 0, 0);
    mil->addWidget(SpeedButtonVMirror, 0, 1);
    auto* mirrorApply = new QPushButton(QStringLiteral("应用"), mirrorPage);
    mirrorApply->setObjectName(QStringLiteral("MirrorApply"));
    auto* mirrorCopies = new QPushButton(QStringLiteral("应用至再制物件"), mirrorPage);
    mirrorCopies->setObjectName(QStringLiteral("MirrorCopies"));
    mil->addWidget(mirrorApply, 1, 0, 1, 2);
    mil->addWidget(mirrorCopies, 2, 0, 1, 2);
    mil->setRowStretch(3, 1);
    PageControl2->addTab(mirrorPage, QStringLiteral("镜像"));
    PageControl1->addTab(transformPage, QStringLiteral("变形"));

    // "图层": the drawing layers.
    auto* layersPage = new QWidget;
    auto* ll = new QGridLayout(layersPage);
    CheckListBox1 = new QListWidget(layersPage);
    CheckListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ll->addWidget(CheckListBox1, 0, 0, 1, 2);
    // The layer buttons start in the row under the list and go two to a row: the six of them fill
    // rows 1 to 3, after which col returns to 0 and row reaches 4 for the show-all box.
    int row = 1, col = 0;
    // The buttons' object names are stable: `BindCommands` connects them by these names.
    const std::pair<const char*, const char*> layerButtons[] = {
        {"新建", "LayerNew"},      {"删除", "LayerDelete"},      {"上浮一层", "LayerUp"},
        {"下压一层", "LayerDown"}, {"向上合并", "LayerMergeUp"}, {"向下合并", "LayerMergeDown"}};
    for (const auto& [caption, name] : layerButtons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), layersPage);
        b->setObjectName(QString::fromUtf8(name));
        ll->addWidget(b, row, col);
        if (++col == 2) col = 0, ++row;
    }
    CheckShowAll = new QCheckBox(QStringLiteral("全部显示"), layersPage);
    CheckShowAll->setChecked(true);
    ll->addWidget(CheckShowAll, row, 0, 1, 2);
    PageControl1->addTab(layersPage, QStringLiteral("图层"));
    connect(CheckListBox1, &QListWidget::itemSelectionChanged, this, &TMainFrm::CheckListBox1Click);
    // Selection and check changes are both emitted while RefreshLayerList rebuilds the list too;
    // LayerListUpdating makes the handlers ignore those.
    connect(CheckListBox1, &QListWidget::itemChanged, this, &TMainFrm::CheckListBox1ClickCheck);

    // "剪切线段" and "截取图元": the cuts.
    auto* linePage = new QWidget;
    auto* lcl = new QVBoxLayout(linePage);
    auto* keep = new QLabel(QStringLiteral("保留说明：剪切后只保留线段在轮廓线内的部分"), linePage);
    keep->setObjectName(QStringLiteral("Image1"));
    keep->setWordWrap(true);
    lcl->addWidget(keep);
    for (const auto& [caption, name] :
         {std::pair{"选择轮廓线", "LineCutChoose"}, std::pair{"剪切线段", "LineCutCut"}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), linePage);
        b->setObjectName(QString::fromUtf8(name));
        lcl->addWidget(b);
    }
    Gauge1 = new QProgressBar(linePage);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    lcl->addWidget(Gauge1);
    lcl->addStretch();
    PageControl1->addTab(linePage, QStringLiteral("剪切线段"));

    auto* regionPage = new QWidget;
    auto* rcl = new QVBoxLayout(regionPage);
    for (const auto& [caption, name] :
         {std::pair{"选择区域图元", "RegionCutChoose"}, std::pair{"剪切", "RegionCutCut"}}) {
        auto* b = new QPushButton(QString::fromUtf8(caption), regionPage);
        b->setObjectName(QString::fromUtf8(name));
        rcl->addWidget(b);
    }
    CheckDeleteInside = new QCheckBox(QStringLiteral("区域内删除"), regionPage);
    rcl->addWidget(CheckDeleteInside);
    Gauge2 = new QProgressBar(regionPage);
    Gauge2->setRange(0, 100);
    Gauge2->setValue(0);
    rcl->addWidget(Gauge2);
    rcl->addStretch();
    PageControl1->addTab(regionPage, QStringLiteral("截取图元"));

    // A page change or a press on the pages opens a collapsed panel.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (ToolPanelCollapsed()) ExpandToolPanel();
    });
    connect(PageControl1, &QTabWidget::tabBarClicked, this, [this] {
        if (ToolPanelCollapsed()) ExpandToolPanel();
    });
    dock->addWidget(Panel3);
}

void TMainFrm::CreateStatusBar() {
    // The last panel stretches over the rest of the bar; panel 1 shows the canvas position, panel
    // 2 the selection count and panel 3 the shape under the mouse.
    const int widths[4] = {50, 100, 100, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setMinimumWidth(widths[i]);
        if (i == 1 || i == 2) StatusPanels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
    }
}

QString TMainFrm::PanelText(int i) const {
    // An index outside 0 to 3 gives an empty string instead of reading past the panels.
    return i >= 0 && i < 4 ? StatusPanels[i]->text() : QString();
}

// ---- life and services

void TMainFrm::SizeCanvas(int width, int height, uint32_t colour) {
    // A canvas is at least one pixel and at most MaxCanvasSide each way. The dialogs and the movie
    // readers already refuse other sizes; this keeps any other caller within the bound too.
    width = std::clamp(width, 1, MaxCanvasSide);
    // For example a width of 0 becomes 1, and anything over MaxCanvasSide becomes MaxCanvasSide.
    height = std::clamp(height, 1, MaxCanvasSide);
    CanvasBitmap.SetSize(width, height);
    // Every resize also clears the canvas to the given colour, so its earlier pixels are lost.
    CanvasBitmap.Clear(colour);
    ImgView->SetBitmapSize(width, height);
    // The mask bitmap takes the size of whatever a masked layer is painted on (the view's buffer,
    // the play window's demo bitmap) when it is painted: a canvas-sized one would be hundreds of
    // megabytes on a large canvas for nothing.
    MaskBitmap.SetSize(0, 0);
}

void TMainFrm::NewCanvas(int width, int height, uint32_t colour) {
    // The shapes a playback holds are about to go.
    if (PlayFrm) PlayFrm->DocumentReplaced();
    ImgView->BeginUpdate();
    // The scale goes back to 1.0 before the size changes, so the view lays out the new bitmap at
    // full size.
    ImgView->SetScale(1.0);
    SizeCanvas(width, height, colour);
    FDesign->NewDrawing();
    ImgView->EndUpdate();
    ShowScale();
    RefreshLayerList();
    RedrawCanvas();
    // A new drawing has nothing to save yet and no file; the grid program stays as it was.
    MovieBacked = false;
    MovieFileName.clear();
    setWindowTitle(QStringLiteral("MainFrm"));
    // Only the drawing's baseline is taken; the grid program baseline stays, so grid changes made
    // before still count as unsaved.
    MarkDocumentSaved(false);
}

void TMainFrm::ResizeCanvas(int width, int height) {
    // Keeps the shapes (no NewDrawing) but clears the canvas to black at the new size.
    SizeCanvas(width, height, clBlack32);
    RedrawCanvas();
}

QSize TMainFrm::CanvasSize() {
    return QSize(CanvasBitmap.Width(), CanvasBitmap.Height());
}

void TMainFrm::ShowDesigner() {
    show();
    activateWindow();
    raise();
}

TGridTarget TMainFrm::GridTarget() {
    return ProgramFrm ? GridTargetOf(*ProgramFrm) : TGridTarget{};
}

TFrameDataLayers* TMainFrm::GridLayers() {
    // Without a grid editor or its engine, the window's own layers stand in, so callers always get
    // a valid pointer.
    return ProgramFrm && ProgramFrm->Engine ? &ProgramFrm->Engine->Layers : &OwnGridLayers;
}

// ---- unsaved work

QByteArray TMainFrm::DrawingFingerprint() {
    // The canvas size and the music path are part of the fingerprint, so changing either counts as
    // a modification.
    return DocumentFingerprint::Drawing(*FDesign->GetControlLayer(), CanvasSize(), MusicPath);
}

QByteArray TMainFrm::GridFingerprint() {
    return DocumentFingerprint::Grid(*GridLayers());
}

bool TMainFrm::DocumentModified() {
    // The drawing is checked first: any change to shapes, canvas size or music makes the document
    // modified whatever the grid program's state.
    if (DrawingFingerprint() != SavedDrawing) return true;
    // Without a movie behind it the document is only its grid program, which the grid editor's
    // files keep as far as they can: its own state decides.
    if (!MovieBacked && ProgramFrm) return ProgramFrm->GridModified();
    // A movie's grid program is saved only with the movie: a .tol holds its beats but not the
    // wiring, sections and grid colour, and the movie file still holds the old ones.
    return GridFingerprint() != SavedGrid;
}

void TMainFrm::MarkDocumentSaved(bool grid) {
    // With grid false only the drawing's baseline is renewed, and the grid editor's own saved
    // state is left as it was.
    SavedDrawing = DrawingFingerprint();
    if (!grid) return;
    SavedGrid = GridFingerprint();
    if (ProgramFrm) ProgramFrm->MarkGridSaved();
}

bool TMainFrm::ConfirmDiscard() {
    // A running block cut paints its block black when it ends: the question and the save see the
    // program as it will be, not as it was before the cut.
    if (ProgramFrm) ProgramFrm->Engine->WaitForCopy();
    // True lets the caller go on: either nothing changed or the host's save question allowed it,
    // with SaveMovieClick run when the user chooses to save.
    return !DocumentModified() ||
           FHost->ConfirmSave(QStringLiteral("动画文件已修改,是否保存文件?"), [this] { return SaveMovieClick(); });
}

double TMainFrm::ViewScale() const {
    return ImgView->Scale();
}

void TMainFrm::SetViewScale(double scale) {
    ImgView->SetScale(scale);
    // The design view is synced after the scale change so that shapes mapped to the view follow
    // the new scale before the repaint.
    DesignView->SyncCollection();
    ShowScale();
    RedrawCanvas();
}

bool TMainFrm::ToolPanelCollapsed() const {
    // isVisibleTo checks the button against its header only, so the answer is right even before
    // the window is first shown.
    return Panel3->width() <= 30 && SpeedButton2->isVisibleTo(Panel4);
}

void TMainFrm::CollapseToolPanel() {
    // Thirty pixels leaves only the header's expand button and the vertical tab strip visible.
    Panel3->setFixedWidth(30);
    SpeedButton1->hide();
    Bevel1->hide();
    Bevel2->hide();
    SpeedButton2->show();
}

void TMainFrm::ExpandToolPanel() {
    // At 205 pixels the pages are fully shown, and the header swaps the expand button for the
    // collapse button and its separators.
    Panel3->setFixedWidth(205);
    SpeedButton2->hide();
    SpeedButton1->show();
    Bevel1->show();
    Bevel2->show();
}

void TMainFrm::LoadSkinSettings() {
    // With no settings source, or one that gives nothing, the skin data keeps what it held.
    std::unique_ptr<QSettings> settings = OpenSettings ? OpenSettings() : nullptr;
    if (!settings) return;
    ::LoadSkinSettings(*settings, SkinData1);
}

void TMainFrm::RefreshLayerList() {
    TControlLayer* control = FDesign->GetControlLayer();
    // Clearing, adding and selecting all emit list signals; the flag makes CheckListBox1Click and
    // CheckListBox1ClickCheck ignore them until the list is complete.
    LayerListUpdating = true;
    CheckListBox1->setUpdatesEnabled(false);
    CheckListBox1->clear();
    // Each item is complete before it joins the list, and the current layers are selected in one
    // step as runs of rows: a change of an item already listed makes the list lay out its rows
    // again, which for many layers would take time growing with the square of their number.
    QItemSelection current;
    int run = -1;
    // Closes the open run of current layers at row last, if there is one; for current flags true,
    // true, false, true the runs 0 to 1 and 3 to 3 are selected.
    auto endRun = [&](int last) {
        if (run >= 0)
            current.select(CheckListBox1->model()->index(run, 0), CheckListBox1->model()->index(last, 0));
        run = -1;
    };
    for (int i = 0; i < control->GetCount(); ++i) {
        TLayer* layer = control->GetLayer(i);
        auto* item = new QListWidgetItem(layer->GetName());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(layer->Visible ? Qt::Checked : Qt::Unchecked);
        CheckListBox1->addItem(item);
        if (!layer->Current)
            endRun(i - 1);
        else if (run < 0)
            run = i;
    }
    // The final call closes a run that reaches the last layer.
    endRun(control->GetCount() - 1);
    CheckListBox1->selectionModel()->select(current, QItemSelectionModel::Select);
    CheckListBox1->setUpdatesEnabled(true);
    LayerListUpdating = false;
}

void TMainFrm::RedrawCanvas() {
    ImgView->Repaint();
}

void TMainFrm::UndoStateChange(bool notEmpty) {
    ActionUndo->setEnabled(notEmpty);
}

void TMainFrm::RedoStateChange(bool notEmpty) {
    ActionRedo->setEnabled(notEmpty);
}

void TMainFrm::CheckListBox1Click() {
    // Rows match layers by index, as RefreshLayerList lists them in the control layer's order.
    if (LayerListUpdating) return;
    std::vector<int> items;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->isSelected()) items.push_back(i);
    SelectLayers(*FDesign, items);
    RedrawCanvas();
}

void TMainFrm::CheckListBox1ClickCheck() {
    // Hands the whole column of check states to the engine, one per row in layer order.
    if (LayerListUpdating) return;
    std::vector<bool> checks;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        checks.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    SetLayersVisible(*FDesign, checks);
    RedrawCanvas();
}

int TMainFrm::ExecDialog(QDialog& dialog) {
    // A set hook takes the dialog instead of running its modal loop, and its result is returned as
    // the dialog's.
    if (DialogHook) return DialogHook(dialog);
    return dialog.exec();
}

void TMainFrm::PopupAt(QMenu& menu, const QPoint& screenPoint) {
    if (PopupHook)
        PopupHook(menu, screenPoint);
    else
        menu.exec(screenPoint);
}

// ---- switching

void TMainFrm::BindProgramFrm(TProgramFrm& program) {
    ProgramFrm = &program;
    // From now on the document's grid program is the grid editor's.
    SavedGrid = GridFingerprint();
    connect(&program, &TProgramFrm::ShowDesigner, this, [this] { ShowDesigner(); });
    // Shapes mapped to a removed grid layer must not go on naming the layer that took its place.
    program.OnDataLayerDeleted = [this](int index) {
        FDesign->DataLayerDeleted(index);
        RedrawCanvas();
    };
}

void TMainFrm::BindPlayFrm(TPlayFrm& play) {
    PlayFrm = &play;
    // The play window draws the designer's shapes on the designer's canvas size.
    play.GetControlLayer = [this] { return FDesign->GetControlLayer(); };
    play.GetCanvasSize = [this] { return CanvasSize(); };
    connect(&play, &TPlayFrm::ShowDesigner, this, [this] {
        // The shapes come back from playback: view mapping for this view again.
        FDesign->GetControlLayer()->SetViewMapped(true);
        ShowDesigner();
        RedrawCanvas();
    });
}

void TMainFrm::ActionWanggeExecute() {
    // Both commands do nothing until a grid editor has been bound.
    if (ProgramFrm) ProgramFrm->ShowEditor();
}

void TMainFrm::PlayExecute() {
    if (ProgramFrm) ProgramFrm->StartDemo();
}

// ---- mouse, keys, idle

void TMainFrm::ImgViewMouseDown(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // In pan mode a press only records where the drag starts; the engine does not see it.
    if (PanFlag) {
        LastPanPoint = p;
        Panning = true;
        return;
    }
    // In pointer mode a right click opens the popup and a double click on a selection opens the
    // properties, neither reaching the engine.
    if (FDesign->GetEditMode() == emPointer) {
        if (event->button() == Qt::RightButton) {
            PopupAt(*PopupMenu1, event->globalPosition().toPoint());
            return;
        }
        if (event->type() == QEvent::MouseButtonDblClick && !FDesign->GetSelectionList().empty()) {
            PropertyClick();
            return;
        }
    }
    FDesign->MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TMainFrm::ImgViewMouseMove(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (PanFlag) {
        DesignView->SetCursor(252);
        if (Panning) {
            // The scroll bars move against the drag so the picture follows the mouse: a move of
            // (10, -5) lowers the horizontal value by 10 and raises the vertical one by 5.
            const QPoint d = p - LastPanPoint;
            ImgView->horizontalScrollBar()->setValue(ImgView->horizontalScrollBar()->value() - d.x());
            ImgView->verticalScrollBar()->setValue(ImgView->verticalScrollBar()->value() - d.y());
            // The last point is moved on each step, so each move scrolls only by the distance
            // since the previous one.
            LastPanPoint = p;
        }
        return;
    }
    FDesign->MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
    UpdateStatus(p);
}

void TMainFrm::ImgViewMouseUp(QMouseEvent* event) {
    if (PanFlag) {
        Panning = false;
        return;
    }
    const QPoint p = event->position().toPoint();
    FDesign->MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TMainFrm::UpdateStatus(const QPoint& viewPoint) {
    // The status shows canvas coordinates, while the hit test below works on the view point, in
    // the view's coordinates.
    const QPoint c = DesignView->ControlToBitmap(viewPoint);
    StatusPanels[1]->setText(QStringLiteral("X:%1,Y:%2").arg(c.x()).arg(c.y()));
    QString text;
    if (TLayer* layer = FDesign->GetCurrentLayer()) {
        // The topmost shape under the mouse decides.
        for (int i = layer->GetCount() - 1; i >= 0; --i) {
            TGraphicBase* shape = layer->GetItem(i);
            if (!shape->HitTest(viewPoint.x(), viewPoint.y())) continue;
            // Rows, columns and layer numbers are stored from 0 and shown from 1: row 0, column 2
            // on data layer 0 reads as 行数:1,列数:3 层号:1.
            if (shape->GetGridRow() >= 0 && shape->GetGridCol() >= 0) {
                text = QStringLiteral("行数:%1,列数:%2 层号:%3")
                           .arg(shape->GetGridRow() + 1)
                           .arg(shape->GetGridCol() + 1)
                           .arg(shape->GetDataLayer() + 1);
            } else if (shape->StateKind == skPolyLineGroup) {
                if (auto* s = dynamic_cast<TPolyLineGroupState*>(shape->State.get()))
                    text = QStringLiteral("L:%1,T:%2,R:%3,B:%4 层号:%5")
                               .arg(s->FirstCol + 1)
                               .arg(s->FirstRow + 1)
                               .arg(s->LastCol + 1)
                               .arg(s->LastRow + 1)
                               .arg(shape->GetDataLayer() + 1);
            }
            // The search stops at the first shape hit, even one with no grid cell or polyline
            // group, which leaves the panel empty.
            break;
        }
    }
    StatusPanels[3]->setText(text);
}

void TMainFrm::ApplicationEvents1Idle() {
    if (!FDesign) return;
    const size_t n = FDesign->GetSelectionList().size();
    const QString text = n ? QStringLiteral("选中%1个图元").arg(n) : QString();
    // The label is only set when the text differs, so repeated idle passes with an unchanged
    // selection leave it alone.
    if (StatusPanels[2]->text() != text) StatusPanels[2]->setText(text);
}

void TMainFrm::ImgViewKeyUp(QKeyEvent* event) {
    // Auto-repeated releases while the space bar is held are ignored; only the real release leaves
    // pan mode and ends any drag.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        PanFlag = false;
        Panning = false;
        DesignView->SetCursor(0);
        event->accept();
    }
}

void TMainFrm::ImgViewMouseWheelDown() {
    // A wheel step towards the user zooms in, as the wheel connection in the constructor maps it.
    ZoomIn();
}

void TMainFrm::ImgViewMouseWheelUp() {
    ZoomOut();
}
