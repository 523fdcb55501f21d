#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "ForgeTestUtil.h"
#include "forge/app/DialogFolders.h"
#include "forge/app/ForgeApplication.h"
#include "forge/app/MainUnit.h"
#include "tests/forge/ForgeWindowTestUtil.h"
#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "platform/WorkFolder.h"
#include "platform/ui/CommandMenu.h"
#include "platform/ui/ImgView.h"
#include "support/AllocationPeak.h"
#include "support/TestFiles.h"
#include "support/WindowCheck.h"

using namespace forge;

namespace {

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

/// A window with a new 4 x 5 program of 10 x 10 cells, shown.
struct Window {
    ScriptedHostUi Ui;
    TMainFrm Frm{&Ui};

    explicit Window(int rows = 4, int cols = 5, int baseColors = 3) {
        ForgeWindowTestUtil::ShowWithNewProgram(Frm, rows, cols, 10, 10, baseColors);
    }
    QWidget* Viewport() { return Frm.View()->viewport(); }
    void Click(int row, int col, Qt::MouseButton button = Qt::LeftButton) {
        SendMouse(Viewport(), QEvent::MouseButtonPress, Frm.CellCentre(row, col), button);
        SendMouse(Viewport(), QEvent::MouseButtonRelease, Frm.CellCentre(row, col), button);
    }
    TFrameData& Beat(int i = 0) { return Frm.CurrentLayer()->GetFrame(i); }
    bool Enabled(ECmd id) { return Frm.Action(id)->isEnabled(); }
};

/// A .tol file of one 2 x 3 layer, written byte by byte: beat count, rows, columns, cell height,
/// cell width (big-endian 16-bit), base colours, scan type, then 7-bit cells.
std::vector<uint8_t> SmallProgram(int beats) {
    std::vector<uint8_t> b = {0, 0, 0, uint8_t(beats), 0, 2, 0, 3, 0, 12, 0, 14, 3, 1};
    for (int i = 0; i < beats * 6; ++i) {
        b.push_back(uint8_t(i == 0 ? 127 : 0));
        b.push_back(0);
        b.push_back(uint8_t(i % 6 == 5 ? 127 : 0));
    }
    return b;
}

/// Where the style draws the thumb of a scroll bar: in its own coordinates.
QRect ThumbRect(const QScrollBar& bar) {
    QStyleOptionSlider o;
    o.initFrom(&bar);
    o.subControls = QStyle::SC_All;
    o.orientation = bar.orientation();
    o.minimum = bar.minimum();
    o.maximum = bar.maximum();
    o.sliderPosition = bar.sliderPosition();
    o.sliderValue = bar.value();
    o.singleStep = bar.singleStep();
    o.pageStep = bar.pageStep();
    o.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, &bar);
}

} // namespace

// Every command of the table has a caption and a handler and sits where its row says: in its
// menu (below the submenus and menu-bar menu its row names), on its tool bar, or neither.
// Submenus and widgets have no handler. Without a program every command ruled by the program
// starts off and every command always on starts on.
TEST(MainWindow, EveryCommandOfTheTableHasItsCaptionHandlerAndPlace) {
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    // The menu each menu id stands for, found from the menu bar through the submenu rows.
    std::map<forge::EMenu, QMenu*> menus;
    const QList<QAction*> bar = frm.menuBar()->actions();
    ASSERT_EQ(size_t(bar.size()), forge::ForgeMenus().size());
    for (size_t i = 0; i < forge::ForgeMenus().size(); ++i) {
        EXPECT_EQ(bar[qsizetype(i)]->text(), QString::fromUtf8(forge::ForgeMenus()[i].Caption));
        menus[forge::ForgeMenus()[i].Id] = bar[qsizetype(i)]->menu();
    }
    const auto& table = TMainFrm::CommandTable();
    ASSERT_EQ(table.size(), size_t(ECmd::Count));
    for (const forge::TCmdRow& row : table)
        if (row.Kind == forge::ECmdKind::Submenu) menus[row.Opens] = frm.Action(row.Id)->menu();
    for (size_t i = 0; i < table.size(); ++i) {
        const forge::TCmdRow& row = table[i];
        const ECmd id = row.Id;
        EXPECT_EQ(&forge::ForgeCommand(id), &row) << int(id);
        ASSERT_TRUE(row.Caption && *row.Caption) << int(id);
        const QString caption = QString::fromUtf8(row.Caption);
        for (size_t j = 0; j < i; ++j)
            EXPECT_STRNE(row.Caption, table[j].Caption) << "two rows with one caption";
        EXPECT_EQ(row.Run != nullptr, row.Kind == forge::ECmdKind::Command) << id;
        const bool startsOn = row.Enable == forge::EEnable::Always;
        const bool startsOff = row.Enable == forge::EEnable::Program || row.Enable == forge::EEnable::Guarded;
        if (row.Kind == forge::ECmdKind::Widget) {
            EXPECT_EQ(frm.Action(id), nullptr) << id;
            EXPECT_EQ(frm.EffectSelector()->toolTip(), caption);
            EXPECT_TRUE(frm.ToolBar2()->isAncestorOf(frm.EffectSelector()));
            if (startsOn || startsOff) {
                EXPECT_EQ(frm.EffectSelector()->isEnabled(), startsOn) << id;
            }
            continue;
        }
        QAction* a = frm.Action(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(a->text(), caption);
        EXPECT_EQ(a->shortcuts(), row.Keys) << id;
        EXPECT_EQ(a->isCheckable(), row.Checkable) << id;
        if (startsOn || startsOff) {
            EXPECT_EQ(a->isEnabled(), startsOn) << id;
        }
        if (row.Menu == forge::EMenu::None) {
            EXPECT_TRUE(frm.actions().contains(a)) << id;
        } else {
            ASSERT_TRUE(menus.count(row.Menu) && menus[row.Menu]) << id;
            EXPECT_TRUE(menus[row.Menu]->actions().contains(a)) << id;
        }
        EXPECT_EQ(frm.ToolBar1()->actions().contains(a), row.Bar == forge::EToolBar::Edit) << id;
        EXPECT_EQ(frm.ToolBar2()->actions().contains(a), row.Bar == forge::EToolBar::Quick) << id;
    }
    // The pop-up menu: the block commands, then "线路设置".
    QList<QAction*> popup;
    for (QAction* a : frm.PopupMenu()->actions())
        if (!a->isSeparator()) popup.push_back(a);
    ASSERT_EQ(size_t(popup.size()), TMainFrm::PopupCommands().size());
    for (size_t i = 0; i < TMainFrm::PopupCommands().size(); ++i)
        EXPECT_EQ(popup[qsizetype(i)], frm.Action(TMainFrm::PopupCommands()[i]));
}

TEST(MainWindow, StartsWithoutAProgramAndNewProgramSwitchesTheCommandsOn) {
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    EXPECT_EQ(frm.windowTitle(), "VexoCraft");
    EXPECT_EQ(frm.Layers.Count(), 1);
    for (ECmd c : {ECmd::Play, ECmd::SaveFile, ECmd::SaveAs, ECmd::BlockDefine, ECmd::ChangeGridSize,
                   ECmd::RandomBlock})
        EXPECT_FALSE(frm.Action(c)->isEnabled()) << c;
    EXPECT_TRUE(frm.Action(ECmd::NewFile)->isEnabled());
    EXPECT_FALSE(frm.ColourPanel()->isVisibleTo(&frm));
    EXPECT_EQ(frm.PlayTimer().interval(), 20); // 20 ms although the speed box shows 3
    EXPECT_EQ(frm.SpeedBox()->value(), 3);
    // Nothing acts on the empty layer.
    EXPECT_FALSE(frm.SaveCommand());
    frm.ZoomLargerCommand();
    EXPECT_DOUBLE_EQ(frm.ScaleValue, 1.0);

    // The dialog's defaults: an 8 x 32 gradient grid of 22 x 35 cells.
    frm.NewForm()->OkButtonClick();
    TLayer& layer = *frm.CurrentLayer();
    EXPECT_EQ(layer.Rows(), 8);
    EXPECT_EQ(layer.Cols(), 32);
    EXPECT_EQ(layer.CellWidth, 22);
    EXPECT_EQ(layer.CellHeight, 35);
    EXPECT_EQ(layer.ScanType, 1);
    EXPECT_EQ(layer.FrameCount(), 1);
    EXPECT_TRUE(layer.Placeholder());
    EXPECT_EQ(frm.StatusPanel(0)->text(), "网格规格8行X32列");
    EXPECT_EQ(frm.StatusPanel(3)->text(), "总结拍是:1拍");
    EXPECT_EQ(frm.windowTitle(), "网格编程");
    EXPECT_FALSE(frm.Action(ECmd::SaveFile)->isEnabled());
    for (ECmd c :
         {ECmd::Play, ECmd::SaveAs, ECmd::BlockDefine, ECmd::ChangeGridSize, ECmd::StepA, ECmd::ZoomOut})
        EXPECT_TRUE(frm.Action(c)->isEnabled()) << c;
    EXPECT_TRUE(frm.ColourPanel()->isVisibleTo(&frm));
    EXPECT_EQ(frm.View()->BitmapSize(), QSize(32 * 23 + 1, 8 * 36 + 1));
}

TEST(MainWindow, AProgramNamedOnTheCommandLineOpensOrSaysWhyNot) {
    const QString fixtures = QStringLiteral(VEXO_FIXTURES_DIR "/tol/");
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("folder.tol"));
    const struct {
        QString file;
        QString message; // empty: the program opens
    } cases[] = {
        {fixtures + "two_beats_1x2.tol", {}},
        {dir.filePath("missing.tol"), QStringLiteral("文件%1不存在").arg(dir.filePath("missing.tol"))},
        {dir.filePath("folder.tol"),
         QStringLiteral("无法打开文件“%1”：这是一个文件夹，不是文件").arg(dir.filePath("folder.tol"))},
        {fixtures + "short_header.tol", QStringLiteral("文件格式错误")},
    };
    for (const auto& c : cases) {
        ScriptedHostUi ui;
        TMainFrm frm(&ui);
        EXPECT_EQ(OpenCommandLine(frm, {QStringLiteral("VexoForge"), c.file}), c.message.isEmpty())
            << c.file.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.Messages.empty());
            EXPECT_EQ(frm.CurrentLayer()->FrameCount(), 2);
            EXPECT_EQ(frm.CurrentLayer()->Cols(), 2);
            EXPECT_EQ(frm.windowTitle(), QFileInfo(c.file).absoluteFilePath());
            EXPECT_TRUE(frm.Action(ECmd::SaveAs)->isEnabled());
            continue;
        }
        // The reason is given and the window starts without a program.
        ASSERT_EQ(ui.Messages.size(), 1u) << c.file.toStdString();
        EXPECT_EQ(ui.LastText(), c.message);
        EXPECT_EQ(frm.windowTitle(), "VexoCraft");
        EXPECT_FALSE(frm.Action(ECmd::SaveAs)->isEnabled());
    }
    // No file named: nothing happens.
    ScriptedHostUi ui;
    TMainFrm frm(&ui);
    EXPECT_FALSE(OpenCommandLine(frm, {QStringLiteral("VexoForge")}));
    EXPECT_TRUE(ui.Messages.empty());
}

TEST(MainWindow, AFolderOnTheCommandLineIsSaidToBeOneInABoxOverTheWindow) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("dir.tol");
    ASSERT_TRUE(QDir().mkpath(folder));
    TMainFrm frm; // its own host: Qt's message boxes over the window
    frm.resize(700, 500);
    WindowCheck::ExpectFolderRefusedOverWindow(frm, folder,
                                               [&] { return OpenCommandLine(frm, {QStringLiteral("VexoForge"), folder}); });
}

TEST(MainWindow, EveryMenuShowsAKeyOnceInItsKeyColumn) {
    // No caption of VexoForge carries its key: each keyed command in a menu shows it beside.
    TMainFrm frm;
    int keyed = 0;
    for (const TCmdRow& row : TMainFrm::CommandTable()) {
        if (row.Keys.isEmpty() || row.Menu == EMenu::None || row.Kind != ECmdKind::Command) continue;
        SCOPED_TRACE(row.Caption);
        QAction* a = frm.Action(row.Id);
        TCommandMenu* menu = nullptr;
        for (QObject* o : a->associatedObjects())
            if (auto* m = dynamic_cast<TCommandMenu*>(o)) menu = m;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->ItemText(a), QString::fromUtf8(row.Caption) + u'\t' +
                                         row.Keys.front().toString(QKeySequence::NativeText));
        ++keyed;
    }
    EXPECT_GE(keyed, 4); // "撤消", "恢复", "节拍删除", "演示", ...
}

TEST(MainWindow, DragAfterBlockDefinitionGivesANormalisedBlock) {
    Window w;
    w.Frm.Action(ECmd::BlockDefine)->trigger();
    EXPECT_FALSE(w.Enabled(ECmd::BlockDefine));
    SendMouse(w.Viewport(), QEvent::MouseButtonPress, w.Frm.CellCentre(2, 3));
    EXPECT_TRUE(w.Frm.Dragging);
    SendMouse(w.Viewport(), QEvent::MouseMove, w.Frm.CellCentre(0, 1));
    SendMouse(w.Viewport(), QEvent::MouseButtonRelease, w.Frm.CellCentre(0, 1));
    EXPECT_FALSE(w.Frm.Dragging);
    EXPECT_EQ(w.Frm.BlockRect, CellRect(1, 0, 3, 2));
    EXPECT_TRUE(w.Frm.States.BlockFlag);
    for (ECmd c : {ECmd::BlockAction, ECmd::BlockCancel, ECmd::BlockCut, ECmd::BlockCopy, ECmd::BlockClear})
        EXPECT_TRUE(w.Enabled(c)) << c;
    for (ECmd c : {ECmd::BeatCut, ECmd::BeatCopy, ECmd::BeatPaste, ECmd::BlockDefine, ECmd::LineSet})
        EXPECT_FALSE(w.Enabled(c)) << c;
    EXPECT_TRUE(w.Frm.BlinkTimer().isActive());
    EXPECT_EQ(w.Frm.BlinkTimer().interval(), 500);
    // Nothing was painted by the drag.
    EXPECT_EQ(w.Beat().GetCell(2, 3), 0u);

    // Painting is now bounded by the block.
    w.Frm.CompositeSwatch(6)->click(); // white
    w.Click(3, 4);
    EXPECT_EQ(w.Beat().GetCell(3, 4), 0u);
    w.Click(1, 2);
    EXPECT_EQ(w.Beat().GetCell(1, 2), RGB(255, 255, 255));

    // A new program ends the block and its actions.
    {
        Window other;
        other.Frm.Action(ECmd::BlockDefine)->trigger();
        SendMouse(other.Viewport(), QEvent::MouseButtonPress, other.Frm.CellCentre(0, 0));
        SendMouse(other.Viewport(), QEvent::MouseButtonRelease, other.Frm.CellCentre(1, 1));
        ASSERT_TRUE(other.Frm.States.BlockFlag);
        other.Frm.NewForm()->OkButtonClick();
        EXPECT_FALSE(other.Frm.States.BlockFlag);
        for (ECmd c :
             {ECmd::BlockCut, ECmd::BlockCopy, ECmd::BlockClear, ECmd::BlockAction, ECmd::BlockCancel})
            EXPECT_FALSE(other.Enabled(c)) << c;
        EXPECT_TRUE(other.Enabled(ECmd::BlockDefine));
        EXPECT_FALSE(other.Frm.BlinkTimer().isActive());
    }

    w.Frm.Action(ECmd::BlockCancel)->trigger();
    EXPECT_FALSE(w.Frm.States.BlockFlag);
    EXPECT_FALSE(w.Frm.BlinkTimer().isActive());
    EXPECT_TRUE(w.Enabled(ECmd::BlockDefine));
    EXPECT_TRUE(w.Enabled(ECmd::BeatCut));
    EXPECT_FALSE(w.Enabled(ECmd::BlockAction));
}

TEST(MainWindow, AClickPaintsByFillMode) {
    struct Case {
        ECmd Mode;
        std::vector<QPoint> Painted; // (column, row)
    };
    const Case cases[] = {
        {ECmd::FillNormal, {{2, 1}}},
        {ECmd::FillRow, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {ECmd::FillCol, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
    };
    for (const Case& c : cases) {
        Window w;
        w.Frm.Action(c.Mode)->trigger();
        w.Frm.CompositeSwatch(4)->click(); // blue
        EXPECT_EQ(w.Frm.CurrentColour, RGB(0, 0, 255));
        w.Click(1, 2);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 5; ++col) {
                const bool painted =
                    std::find(c.Painted.begin(), c.Painted.end(), QPoint(col, r)) != c.Painted.end();
                EXPECT_EQ(w.Beat().GetCell(r, col), painted ? RGB(0, 0, 255) : 0u)
                    << c.Mode << " " << r << "," << col;
            }
        EXPECT_TRUE(w.Frm.Files.Modified);
        EXPECT_TRUE(w.Enabled(ECmd::SaveFile));
        EXPECT_EQ(w.Frm.Journals.Undo->Count(), 1);
    }

    // Mouse-move painting sets single cells even in row mode; the top grid line paints nothing.
    Window w;
    w.Frm.Action(ECmd::FillRow)->trigger();
    w.Frm.CompositeSwatch(0)->click(); // red
    SendMouse(w.Viewport(), QEvent::MouseButtonPress, w.Frm.CellCentre(0, 0));
    SendMouse(w.Viewport(), QEvent::MouseMove, w.Frm.CellCentre(3, 4));
    SendMouse(w.Viewport(), QEvent::MouseButtonRelease, w.Frm.CellCentre(3, 4));
    EXPECT_EQ(w.Beat().GetCell(3, 4), RGB(255, 0, 0));
    EXPECT_EQ(w.Beat().GetCell(3, 3), 0u);
    EXPECT_EQ(w.Frm.StatusPanel(1)->text(), "行:4,列:5");
    EXPECT_EQ(w.Frm.StatusPanel(2)->text(), "红为:15,绿为:0,蓝为:0");
    const QPoint topLine = w.Frm.View()->BitmapToViewPoint(QPointF(15, 0));
    w.Frm.Action(ECmd::FillNormal)->trigger();
    w.Frm.CompositeSwatch(2)->click();
    SendMouse(w.Viewport(), QEvent::MouseButtonPress, topLine);
    SendMouse(w.Viewport(), QEvent::MouseButtonRelease, topLine);
    for (int col = 0; col < 5; ++col)
        EXPECT_NE(w.Beat().GetCell(0, col), RGB(0, 255, 0));

    // Undo takes the paint back.
    w.Frm.Action(ECmd::Undo)->trigger();
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Beat().GetCell(3, 4), 0u);
}

TEST(MainWindow, PlaybackTicksAdvanceAndWrap) {
    Window w(2, 2);
    TLayer& layer = *w.Frm.CurrentLayer();
    layer.AddFrame(std::make_unique<TFrameData>(2, 2));
    layer.AddFrame(std::make_unique<TFrameData>(2, 2));
    layer.AddFrame(std::make_unique<TFrameData>(2, 2));
    w.Frm.UpdateBeatRange();
    ASSERT_EQ(w.Frm.BeatBar()->maximum(), 2);

    w.Frm.Action(ECmd::Play)->trigger();
    EXPECT_TRUE(w.Frm.PlayTimer().isActive());
    EXPECT_FALSE(w.Enabled(ECmd::Play));
    EXPECT_TRUE(w.Enabled(ECmd::Pause));
    EXPECT_FALSE(w.Frm.ToolBar2()->isVisibleTo(&w.Frm));
    EXPECT_FALSE(w.Frm.ColourPanel()->isVisibleTo(&w.Frm));
    std::vector<int> positions;
    for (int i = 0; i < 4; ++i) {
        w.Frm.Timer1Tick();
        positions.push_back(w.Frm.Position());
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 0, 1}));
    w.Frm.SpeedBox()->setValue(8);
    EXPECT_EQ(w.Frm.PlayTimer().interval(), 160);
    w.Frm.SpeedBox()->setValue(3);
    EXPECT_EQ(w.Frm.PlayTimer().interval(), 60);

    w.Frm.Action(ECmd::Pause)->trigger();
    EXPECT_FALSE(w.Frm.PlayTimer().isActive());
    EXPECT_TRUE(w.Enabled(ECmd::Play));
    EXPECT_EQ(w.Frm.Position(), 1);
    EXPECT_TRUE(w.Frm.ToolBar2()->isVisibleTo(&w.Frm));
    w.Frm.Action(ECmd::Play)->trigger();
    w.Frm.Action(ECmd::Stop)->trigger();
    EXPECT_EQ(w.Frm.Position(), 0);
    w.Frm.Action(ECmd::LastBeat)->trigger();
    EXPECT_EQ(w.Frm.Position(), 2);
    w.Frm.Action(ECmd::Forward)->trigger();
    EXPECT_EQ(w.Frm.Position(), 2);
    w.Frm.Action(ECmd::Back)->trigger();
    EXPECT_EQ(w.Frm.Position(), 1);
}

TEST(MainWindow, ZoomStepsAndCellSizeDialog) {
    Window w;
    w.Frm.Action(ECmd::ZoomIn)->trigger();
    EXPECT_DOUBLE_EQ(w.Frm.ScaleValue, 1.25);
    EXPECT_EQ(w.Frm.Geometry.CellWidth, 12); // 12.5 to the even neighbour
    EXPECT_EQ(w.Frm.View()->BitmapSize(), QSize(5 * 13 + 1, 4 * 13 + 1));
    w.Frm.Action(ECmd::Zoom100)->trigger();
    EXPECT_EQ(w.Frm.Geometry.CellWidth, 10);
    auto* size = w.Frm.ChangeSizeForm();
    ASSERT_NE(size, nullptr);
    w.Frm.ChangeCellSize(20, 30);
    EXPECT_EQ(w.Frm.CurrentLayer()->CellWidth, 20);
    EXPECT_EQ(w.Frm.CurrentLayer()->CellHeight, 30);
    EXPECT_EQ(w.Frm.View()->BitmapSize(), QSize(5 * 21 + 1, 4 * 31 + 1));
    EXPECT_TRUE(w.Frm.Files.Modified);
}

TEST(MainWindow, TheZoomBoxShowsTheScaleOfTheZoomCommands) {
    Window w;
    QLineEdit* box = w.Frm.ZoomDisplay();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "100%");
    const struct {
        ECmd Command;
        const char* Shown;
    } steps[] = {{ECmd::ZoomIn, "125%"},  {ECmd::ZoomIn, "156%"}, {ECmd::ZoomOut, "125%"},
                 {ECmd::ZoomOut, "100%"}, {ECmd::ZoomOut, "80%"}, {ECmd::Zoom100, "100%"},
                 {ECmd::ZoomOut, "80%"}};
    for (const auto& s : steps) {
        w.Frm.Action(s.Command)->trigger();
        EXPECT_EQ(box->text(), s.Shown) << s.Command;
    }
    // A new program starts at 100 %.
    w.Frm.NewForm()->OkButtonClick();
    EXPECT_EQ(box->text(), "100%");
}

TEST(MainWindow, TheBlockOutlineShowsAllFourEdges) {
    Window w;
    w.Frm.Action(ECmd::BlockDefine)->trigger();
    const QImage before = w.Frm.View()->Canvas().copy();
    SendMouse(w.Viewport(), QEvent::MouseButtonPress, w.Frm.CellCentre(1, 1));
    SendMouse(w.Viewport(), QEvent::MouseMove, w.Frm.CellCentre(2, 3));
    SendMouse(w.Viewport(), QEvent::MouseButtonRelease, w.Frm.CellCentre(2, 3));
    w.Frm.BlinkTimer().stop();
    const QImage after = w.Frm.View()->Canvas().copy();
    // The view pixels of the grid lines around the block.
    const QRect cells = w.Frm.Geometry.Outline(w.Frm.BlockRect);
    const QPoint a = w.Frm.View()->BitmapToViewPoint(cells.topLeft() - QPoint(1, 1));
    const QPoint b = w.Frm.View()->BitmapToViewPoint(cells.bottomRight());
    EXPECT_EQ(WindowCheck::UnseenEdges(before, after, a, b), QStringList());
}

TEST(MainWindow, StatusTextsAreNotCut) {
    auto expectWhole = [](const QLabel* panel) {
        QApplication::processEvents();
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
            << panel->text().toStdString();
    };
    {
        Window w(1000, 1000);
        EXPECT_EQ(w.Frm.StatusPanel(0)->text(), "网格规格1000行X1000列");
        expectWhole(w.Frm.StatusPanel(0));
    }
    Window w;
    ForgeTestUtil::Fill(*w.Frm.CurrentLayer(), 4, 5, ForgeTestUtil::TBeats(20000, ForgeTestUtil::TBeat(20)));
    w.Frm.UpdateBeatRange();
    EXPECT_EQ(w.Frm.StatusPanel(3)->text(), "总结拍是:20000拍");
    expectWhole(w.Frm.StatusPanel(3));
}

TEST(MainWindow, NoControlOfTheWindowOrItsDialogsIsCutOff) {
    Window w;
    EXPECT_EQ(WindowCheck::CutControls(w.Frm), "") << "main window";
    // Every dialog and tool window the main window made at start-up, shown as a user opens it.
    int seen = 0;
    for (QWidget* window : w.Frm.findChildren<QWidget*>()) {
        if (!window->isWindow() || window->windowType() == Qt::Popup) continue;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_EQ(WindowCheck::CutControls(*window), "") << window->metaObject()->className();
        // A hint in an empty box is drawn whole, not ended by "…", at the size the window opens with.
        for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
            if (edit->isVisible() && edit->text().isEmpty()) {
                EXPECT_EQ(WindowCheck::ShownPlaceholder(*edit), edit->placeholderText())
                    << window->metaObject()->className();
            }
        }
        window->hide();
        ++seen;
    }
    EXPECT_GE(seen, 20);
}

TEST(MainWindow, BareLetterKeysActOnTheCanvasButNotInASpinBox) {
    Window w;
    w.Frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Frm));
    w.Frm.Action(ECmd::ZoomIn)->trigger();
    w.Frm.View()->setFocus();
    QTest::keyClick(w.Frm.View(), Qt::Key_8);
    EXPECT_DOUBLE_EQ(w.Frm.ScaleValue, 1.0);

    w.Frm.Action(ECmd::ZoomIn)->trigger();
    QSpinBox* box = w.Frm.BeatIncrementBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_8);
    EXPECT_DOUBLE_EQ(w.Frm.ScaleValue, 1.25);
    EXPECT_EQ(box->value(), 8);

    // Ctrl+- works from the canvas.
    w.Frm.View()->setFocus();
    QTest::keyClick(w.Frm.View(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.Frm.ScaleValue, 1.0);
}

TEST(MainWindow, CloseHonoursCancel) {
    QTemporaryDir dir;
    Window w;
    w.Click(0, 0);
    ASSERT_TRUE(w.Frm.Files.Modified);

    w.Ui.Answers = {TMsgResult::Cancel};
    EXPECT_FALSE(w.Frm.close());
    EXPECT_TRUE(w.Frm.isVisible());
    EXPECT_EQ(w.Ui.LastText(), "程序文件已修改,是否保存文件?");
    EXPECT_EQ(w.Ui.Messages.back().Buttons, TMsgButtons::YesNoCancel);

    // Yes with a cancelled save dialog keeps the program open, its journal untouched.
    w.Ui.Answers = {TMsgResult::Yes};
    w.Ui.FileAnswers.clear();
    EXPECT_FALSE(w.Frm.close());
    EXPECT_TRUE(w.Frm.isVisible());
    EXPECT_EQ(w.Frm.Journals.Undo->Count(), 1);
    EXPECT_TRUE(w.Frm.Files.Modified);

    // Yes with a name saves and closes.
    const QString name = dir.filePath("closed.tol");
    w.Ui.Answers = {TMsgResult::Yes};
    w.Ui.FileAnswers = {{name}};
    EXPECT_TRUE(w.Frm.close());
    EXPECT_TRUE(QFile::exists(name));
}

TEST(MainWindow, SaveOpenAndTheRecentList) {
    QTemporaryDir dir;
    QFile::remove(TMainFrm::HistoryFileName());
    const QString a = dir.filePath("a.tol");
    TestFiles::WriteAll(a, SmallProgram(2));

    Window w;
    w.Ui.FileAnswers = {{a}};
    w.Frm.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(w.Ui.Filters.last(), "所有网格文件(*.tol,*.bak)|*.tol;*.tol.bak|网格文件（*.tol)|*.tol|"
                                   "网格备份文件(*.bak)|*.tol.bak|*.*|*.*");
    ASSERT_EQ(w.Frm.Files.FileName, a);
    EXPECT_EQ(w.Frm.windowTitle(), a);
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 2);
    EXPECT_EQ(w.Frm.StatusPanel(0)->text(), "网格规格2行X3列");
    EXPECT_EQ(w.Frm.Geometry.CellWidth, 14);
    EXPECT_EQ(w.Beat().GetCell(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(TRecentFiles::Load(TMainFrm::HistoryFileName()), QStringList{a});
    EXPECT_EQ(w.Frm.HistoryMenu()->actions().size(), 1);

    // Save over the opened file: the old version becomes a.tol.bak, the journals empty.
    w.Click(1, 1);
    ASSERT_EQ(w.Frm.Journals.Undo->Count(), 1);
    EXPECT_TRUE(w.Frm.SaveCommand());
    EXPECT_TRUE(QFile::exists(a + ".bak"));
    EXPECT_FALSE(w.Frm.Files.Modified);
    EXPECT_EQ(w.Frm.Journals.Undo->Count(), 0);

    // A file that is no program leaves the open one in place.
    const QString bad = dir.filePath("bad.tol");
    TestFiles::WriteAll(bad, {1, 2, 3});
    EXPECT_FALSE(w.Frm.OpenProgram(bad));
    EXPECT_EQ(w.Ui.LastText(), "文件格式错误");
    EXPECT_EQ(w.Frm.Files.FileName, a);
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 2);

    // A missing recent entry is reported and the list keeps its order.
    const QString b = dir.filePath("b.tol");
    TestFiles::WriteAll(b, SmallProgram(1));
    w.Frm.OpenRecentFile(b);
    const QStringList before = TRecentFiles::Load(TMainFrm::HistoryFileName());
    EXPECT_EQ(before, (QStringList{b, a}));
    w.Frm.OpenRecentFile(dir.filePath("gone.tol"));
    EXPECT_TRUE(w.Ui.LastText().contains("gone.tol"));
    EXPECT_EQ(TRecentFiles::Load(TMainFrm::HistoryFileName()), before);
    EXPECT_EQ(w.Frm.Files.FileName, b);

    // New program, save cancelled: nothing written, journals and list untouched.
    w.Frm.NewForm()->OkButtonClick();
    w.Click(0, 0);
    w.Ui.FileAnswers.clear();
    EXPECT_FALSE(w.Frm.SaveCommand());
    EXPECT_EQ(w.Frm.Journals.Undo->Count(), 1);
    EXPECT_EQ(TRecentFiles::Load(TMainFrm::HistoryFileName()), before);

    // The save dialog: an existing name answered No, then Cancel at the question: nothing saved,
    // the declined name becomes the "_1.tol" form.
    w.Ui.FileAnswers = {{a}, {a}};
    w.Ui.Answers = {TMsgResult::No, TMsgResult::Cancel};
    const auto aBytes = TestFiles::ReadAll(a);
    EXPECT_FALSE(w.Frm.SaveCommand());
    EXPECT_EQ(TestFiles::ReadAll(a), aBytes);
    EXPECT_EQ(w.Frm.Files.FileName, dir.filePath("a_1.tol"));

    // Save as writes elsewhere and the program takes the name it was saved under.
    const QString c = dir.filePath("c.tol");
    w.Ui.FileAnswers = {{c}};
    EXPECT_TRUE(w.Frm.SaveAsCommand());
    EXPECT_TRUE(QFile::exists(c));
    EXPECT_EQ(w.Frm.Files.FileName, c);
}

TEST(MainWindow, OpeningABackupShowsTheOriginalNameAndSavesThroughTheDialog) {
    QTemporaryDir dir;
    const QString bak = dir.filePath("p.tol.bak");
    TestFiles::WriteAll(bak, SmallProgram(1));
    Window w;
    ASSERT_TRUE(w.Frm.OpenProgram(bak));
    EXPECT_EQ(w.Frm.windowTitle(), dir.filePath("p.tol"));
    EXPECT_TRUE(w.Frm.Files.Backup);
    w.Ui.FileAnswers.clear();
    EXPECT_FALSE(w.Frm.SaveCommand()); // the dialog, prefilled with the backup's name, cancelled
    EXPECT_EQ(w.Ui.Filters.last(), "网格文件(*.tol)|*.tol");
    EXPECT_FALSE(w.Frm.Files.Backup);
}

namespace {
/// Runs a hook inside every message box, once.
struct HookUi : ScriptedHostUi {
    std::function<void()> Hook;
    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons) override {
        if (auto h = std::exchange(Hook, nullptr)) h();
        return ScriptedHostUi::MessageBox(text, caption, icon, buttons);
    }
};
} // namespace

TEST(MainWindow, AnExceptionInACommandWritesTheRecoveryFileAndSaysSo) {
    QTemporaryDir dir;
    const QString a = dir.filePath("user.tol");
    TestFiles::WriteAll(a, SmallProgram(1));
    HookUi ui;
    TMainFrm frm(&ui);
    ASSERT_TRUE(frm.OpenProgram(a));
    frm.CurrentLayer()->GetFrame(0).SetCell(1, 2, RGB(0, 255, 0));
    frm.SetModified();
    const QString tmp = WorkFolder::DataFolder() + "tmpFile.tol";
    QFile::remove(tmp);
    const auto userBytes = TestFiles::ReadAll(a);

    // A second failure while the message of the first is up does not save again.
    int nested = 0;
    ui.Hook = [&] {
        frm.RunCommand([&] {
            ++nested;
            throw EIOError("again");
        });
    };
    frm.RunCommand([] { throw EIOError("boom"); });
    EXPECT_EQ(nested, 1);
    ASSERT_TRUE(QFile::exists(tmp));
    EXPECT_EQ(frm.EmergencyFileName(), tmp);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_TRUE(ui.Messages[0].Text.contains("boom"));
    EXPECT_TRUE(ui.Messages[0].Text.contains(tmp));
    EXPECT_EQ(ui.Messages[0].Caption, "错误");
    EXPECT_EQ(TestFiles::ReadAll(a), userBytes); // the user's file is never written here
    EXPECT_TRUE(frm.Files.Modified);

    // The copy holds the edited program.
    TLayers read;
    TOldLayerStream(&read).LoadFromFile(tmp);
    EXPECT_EQ(read.SelectedLayer()->GetFrame(0).GetCell(1, 2), RGB(0, 255, 0));

    // Later failures save again.
    frm.RunCommand([] { throw std::runtime_error("third"); });
    EXPECT_EQ(ui.Messages.size(), 2u);
}

TEST(MainWindow, PaletteStripAndCycling) {
    Window w;
    w.Frm.PaletteCycleButton()->setChecked(true);
    EXPECT_EQ(w.Ui.LastText(), "请载入调色盘");
    EXPECT_FALSE(w.Frm.PaletteCycleButton()->isChecked());

    const std::vector<TColor> palette = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    w.Frm.SetPalette(palette);
    w.Frm.PaletteCycleButton()->setChecked(true);
    EXPECT_EQ(w.Frm.CurrentColour, palette[0]);
    EXPECT_EQ(w.Frm.PaletteCycleButton()->toolTip(), "色盘有效");
    // Each paint click takes the next colour.
    w.Click(0, 0);
    EXPECT_EQ(w.Beat().GetCell(0, 0), palette[0]);
    w.Click(0, 1);
    EXPECT_EQ(w.Beat().GetCell(0, 1), palette[1]);
    // A composite swatch releases the cycling button.
    w.Frm.CompositeSwatch(1)->click();
    EXPECT_FALSE(w.Frm.PaletteCycleButton()->isChecked());
    EXPECT_EQ(w.Frm.CurrentColour, RGB(255, 255, 0));

    // A click on a slot of the strip picks its colour.
    QWidget* strip = reinterpret_cast<QWidget*>(w.Frm.PaletteStrip());
    const int slot = strip->width() / 3;
    SendMouse(strip, QEvent::MouseButtonPress, QPoint(slot * 2 + 1, 5));
    EXPECT_EQ(w.Frm.CurrentColour, palette[2]);
    EXPECT_EQ(w.Frm.PaletteIndex, 2);

    // A palette longer than the strip is wide.
    std::vector<TColor> many(5000, RGB(9, 9, 9));
    w.Frm.SetPalette(many);
    SendMouse(strip, QEvent::MouseButtonPress, QPoint(strip->width() - 1, 5));
    EXPECT_GE(w.Frm.PaletteIndex, 0);
    EXPECT_LT(w.Frm.PaletteIndex, 5000);
}

TEST(MainWindow, DirectionKeysRunTheEffectPressByPressAndUndoTakesEachBack) {
    Window w(1, 5);
    w.Frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Frm));
    w.Beat().SetCell(0, 0, 7);
    w.Frm.ActionIncrementBox()->setValue(2);
    w.Frm.BeatIncrementBox()->setValue(2);
    const int records = w.Frm.Journals.Undo->Count();

    // "D" runs "移动" to the right: the first press changes only the current beat.
    w.Frm.View()->setFocus();
    QTest::keyClick(w.Frm.View(), Qt::Key_D);
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 1);
    EXPECT_EQ(w.Beat().Data(), (std::vector<TColor>{7, 7, 0, 0, 0}));
    EXPECT_EQ(w.Frm.LastDirection, 0);
    EXPECT_TRUE(w.Frm.Files.Modified);
    // The second is a step: two copies of the new beat follow, and the position moves on.
    QTest::keyClick(w.Frm.View(), Qt::Key_D);
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 3);
    EXPECT_EQ(w.Frm.Position(), 2);
    EXPECT_EQ(w.Beat(2).Data(), (std::vector<TColor>{7, 7, 7, 0, 0}));
    EXPECT_EQ(w.Frm.StatusPanel(3)->text(), "总结拍是:3拍");
    EXPECT_EQ(w.Frm.Journals.Undo->Count(), records + 2);

    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 1);
    EXPECT_EQ(w.Frm.Position(), 0);
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Beat().Data(), (std::vector<TColor>{7, 0, 0, 0, 0}));
    w.Frm.Action(ECmd::Redo)->trigger();
    EXPECT_EQ(w.Beat().Data(), (std::vector<TColor>{7, 7, 0, 0, 0}));

    // The direction buttons show the glyphs of the selected effect.
    const qint64 moveGlyph = w.Frm.Action(ECmd::StepA)->icon().cacheKey();
    w.Frm.EffectSelector()->setCurrentIndex(3);
    EXPECT_NE(w.Frm.Action(ECmd::StepA)->icon().cacheKey(), moveGlyph);

    // "A" goes left with the effect of the box; in overwrite mode a step past the last beat is
    // refused with its message and changes nothing.
    w.Frm.EffectSelector()->setCurrentIndex(0);
    w.Frm.Action(ECmd::OverwriteBeats)->trigger();
    EXPECT_FALSE(w.Frm.InsertMode());
    QTest::keyClick(w.Frm.View(), Qt::Key_A);
    EXPECT_EQ(w.Frm.LastDirection, 1);
    EXPECT_EQ(w.Ui.LastText(), "覆盖到节拍末尾");
    EXPECT_EQ(w.Ui.Messages.back().Caption, "警告");
    EXPECT_EQ(w.Ui.Messages.back().Buttons, TMsgButtons::Ok);
    EXPECT_EQ(w.Beat().Data(), (std::vector<TColor>{7, 7, 0, 0, 0}));
}

TEST(MainWindow, BeatToolBarCommands) {
    Window w(2, 2);
    w.Frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Frm));
    const TColor red = RGB(255, 0, 0);

    // "全亮" over the whole grid in the current colour.
    w.Frm.Action(ECmd::FillBeat)->trigger();
    EXPECT_EQ(w.Beat().Data(), (std::vector<TColor>{red, red, red, red}));
    EXPECT_FALSE(w.Frm.CurrentLayer()->Placeholder());

    // "保存(&Q)" (key Q) in insert mode: three copies follow, the position moves three on.
    w.Frm.BeatIncrementBox()->setValue(3);
    w.Frm.View()->setFocus();
    QTest::keyClick(w.Frm.View(), Qt::Key_Q);
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 4);
    EXPECT_EQ(w.Frm.Position(), 3);
    EXPECT_EQ(w.Beat(3).Data(), w.Beat(0).Data());

    // "删除当前块" without a block ever defined clears cell (0, 0).
    w.Frm.Action(ECmd::ClearBlock)->trigger();
    EXPECT_EQ(w.Beat(3).Data(), (std::vector<TColor>{0, red, red, red}));

    // "删除节拍" on the last beat: the position stays on the new last beat.
    w.Frm.Action(ECmd::DeleteBeat)->trigger();
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 3);
    EXPECT_EQ(w.Frm.Position(), 2);
    EXPECT_EQ(w.Frm.StatusPanel(3)->text(), "总结拍是:3拍");

    // Overwrite mode, n = 5 from the second-to-last beat: one beat written, then the message.
    w.Frm.BeatBar()->setValue(1);
    w.Beat(1).SetCell(1, 1, 9);
    w.Frm.Action(ECmd::OverwriteBeats)->trigger();
    w.Frm.BeatIncrementBox()->setValue(5);
    w.Frm.Action(ECmd::SaveBeat)->trigger();
    EXPECT_EQ(w.Ui.LastText(), "覆盖保存到结尾");
    EXPECT_EQ(w.Ui.Messages.back().Icon, TMsgIcon::Warning);
    EXPECT_EQ(w.Frm.CurrentLayer()->FrameCount(), 3);
    EXPECT_EQ(w.Beat(2).Data(), (std::vector<TColor>{red, red, red, 9}));
    EXPECT_EQ(w.Frm.Position(), 2);
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Beat(2).Data(), (std::vector<TColor>{red, red, red, red}));
}

// Every command that replaces the program asks the close question about a changed one before
// its dialog: "是" saves and goes on, "否" goes on unsaved, "取消" keeps the program, its changes
// and its undo step, and shows no dialog.
TEST(MainWindow, NewOpenAndChipImportAskTheCloseQuestionAndStartInTheNormalView) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tol");
    TestFiles::WriteAll(a, SmallProgram(2));
    const struct {
        ECmd command;
        const char* dialog; // the modal dialog it shows; none for the file dialog of "打开文件"
    } commands[] = {
        {ECmd::OpenFile, ""}, {ECmd::NewFile, "网格规格"}, {ECmd::ChipImport, "芯片文件转成程序"}};
    Window w;
    int row = 0;
    for (const auto& c : commands)
        for (TMsgResult answer : {TMsgResult::Yes, TMsgResult::No, TMsgResult::Cancel}) {
            const std::string what = w.Frm.Action(c.command)->text().toStdString() + " answered " +
                                     (answer == TMsgResult::Yes  ? "是"
                                      : answer == TMsgResult::No ? "否"
                                                                 : "取消");
            const QString saved = dir.filePath(QStringLiteral("saved%1.tol").arg(row));
            // A program without a file name, changed in one more cell.
            w.Frm.Files.FileName.clear();
            w.Click(row / 5, row % 5);
            ++row;
            ASSERT_TRUE(w.Frm.Files.Modified);
            const std::vector<TColor> painted = w.Beat().Data();
            const int undoSteps = w.Frm.Journals.Undo->Count();
            ASSERT_GT(undoSteps, 0);
            w.Ui.Messages.clear();
            w.Ui.Filters.clear();
            // "是" is asked for a name; the command's own file dialog is then cancelled.
            w.Ui.Answers = {answer};
            if (answer == TMsgResult::Yes) w.Ui.FileAnswers = {{saved}};
            // A modal dialog the command shows is noted and closed at once.
            QString shown;
            QTimer watch;
            watch.setInterval(0);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    shown = d->windowTitle();
                    d->reject();
                }
            });
            watch.start();
            w.Frm.Action(c.command)->trigger();
            watch.stop();
            ASSERT_EQ(w.Ui.Messages.size(), 1u) << what;
            EXPECT_EQ(w.Ui.LastText(), "程序文件已修改,是否保存文件?") << what;
            EXPECT_EQ(w.Ui.Messages.back().Buttons, TMsgButtons::YesNoCancel) << what;
            const bool goesOn = answer != TMsgResult::Cancel;
            EXPECT_EQ(shown, QString::fromUtf8(goesOn ? c.dialog : "")) << what;
            // The save dialog for "是", and the open dialog when "打开文件" goes on.
            EXPECT_EQ(w.Ui.Filters.size(),
                      (answer == TMsgResult::Yes) + (goesOn && c.command == ECmd::OpenFile))
                << what;
            EXPECT_EQ(QFile::exists(saved), answer == TMsgResult::Yes) << what;
            EXPECT_EQ(w.Frm.Files.Modified, answer != TMsgResult::Yes) << what;
            // Nothing was chosen in the command's dialog: the program is the one painted.
            EXPECT_EQ(w.Beat().Data(), painted) << what;
            if (answer == TMsgResult::Cancel) {
                EXPECT_EQ(w.Frm.Journals.Undo->Count(), undoSteps) << what;
                EXPECT_TRUE(w.Enabled(ECmd::Undo)) << what;
            }
        }
    ASSERT_TRUE(w.Frm.Files.Modified);

    // "No" drops the changes; the program opened while the wiring view was on shows its beats.
    w.Frm.LineDefineCommand();
    ASSERT_NE(w.Frm.WiringDisplay(), nullptr);
    w.Ui.Answers = {TMsgResult::No};
    w.Ui.FileAnswers = {{a}};
    w.Frm.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(w.Frm.Files.FileName, a);
    EXPECT_EQ(w.Frm.WiringDisplay(), nullptr);
    EXPECT_FALSE(w.Frm.Action(ECmd::LineConfirm)->isEnabled());

    // "文件另存为": the title follows the name saved.
    const QString b = dir.filePath("b.tol");
    w.Ui.FileAnswers = {{b}};
    ASSERT_TRUE(w.Frm.SaveAsCommand());
    EXPECT_EQ(w.Frm.windowTitle(), b);
    EXPECT_EQ(w.Frm.Files.FileName, b);
}

// A long open shows the busy cursor and how far it has come, and takes the progress away at the end.
TEST(MainWindow, OpeningShowsBusyCursorAndProgress) {
    QTemporaryDir dir;
    const QString a = dir.filePath("long.tol");
    TestFiles::WriteAll(a, SmallProgram(200));
    Window w;
    w.Ui.FileAnswers = {{a}};
    w.Frm.Action(ECmd::OpenFile)->trigger();
    ASSERT_EQ(w.Frm.CurrentLayer()->FrameCount(), 200);
    EXPECT_GT(w.Ui.BusyCount, 0);
    EXPECT_EQ(w.Ui.BusyDepth, 0);
    ASSERT_GE(w.Ui.ProgressShown.size(), 2u);
    EXPECT_EQ(w.Ui.ProgressShown[w.Ui.ProgressShown.size() - 2], 100);
    EXPECT_EQ(w.Ui.ProgressShown.back(), -1);
}

TEST(MainWindow, TheTitleNamesTheFileTheNextSaveWrites) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tol"), a1 = dir.filePath("a_1.tol");
    Window w;
    EXPECT_EQ(w.Frm.windowTitle(), "网格编程");
    w.Click(0, 0);

    // The first save through the dialog writes a.tol; later saves go to a_1.tol, and the title
    // says so at once.
    w.Ui.FileAnswers = {{a}};
    ASSERT_TRUE(w.Frm.SaveCommand());
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(w.Frm.windowTitle(), a1);
    w.Click(1, 1);
    ASSERT_TRUE(w.Frm.SaveCommand());
    EXPECT_TRUE(QFile::exists(a1));
    EXPECT_EQ(w.Frm.windowTitle(), a1);

    // A new program: the first save asks, and Cancel at the overwrite question still moves the
    // name on to the "_1.tol" form, which the title shows.
    w.Frm.NewForm()->OkButtonClick();
    EXPECT_EQ(w.Frm.windowTitle(), "网格编程");
    w.Ui.FileAnswers = {{a}};
    w.Ui.Answers = {TMsgResult::Cancel};
    EXPECT_FALSE(w.Frm.SaveCommand());
    EXPECT_EQ(w.Frm.Files.FileName, a1);
    EXPECT_EQ(w.Frm.windowTitle(), a1);

    // An opened backup shows its program's name; once its save was cancelled the next save
    // asks again, and the title shows no file.
    TestFiles::WriteAll(dir.filePath("p.tol.bak"), SmallProgram(1));
    ASSERT_TRUE(w.Frm.OpenProgram(dir.filePath("p.tol.bak")));
    EXPECT_EQ(w.Frm.windowTitle(), dir.filePath("p.tol"));
    w.Ui.FileAnswers.clear();
    EXPECT_FALSE(w.Frm.SaveCommand());
    EXPECT_EQ(w.Frm.windowTitle(), "网格编程");
}

TEST(MainWindow, FileDialogsStartWhereThatKindOfFileWasLastOpenedOrSaved) {
    QTemporaryDir dir, programs, saved;
    const QString settings = dir.filePath("VexoForge.conf");
    const auto useSettings = [&](TMainFrm& frm) {
        frm.DialogFolders().OpenSettings = [=] {
            return std::make_unique<QSettings>(settings, QSettings::IniFormat);
        };
    };
    const QString a = programs.filePath("a.tol");
    TestFiles::WriteAll(a, SmallProgram(1));
    Window w;
    useSettings(w.Frm);

    // Nothing remembered yet: the home folder, not the program's.
    w.Ui.FileAnswers = {{a}};
    w.Frm.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(w.Ui.Places.last(), QDir::homePath());
    // The next open starts where the program was opened; a save offers that folder too.
    w.Frm.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(w.Ui.Places.last(), programs.path());
    w.Frm.Action(ECmd::SaveAs)->trigger();
    EXPECT_EQ(w.Ui.Places.last(), programs.path() + "/");
    // Saved elsewhere: programs now start there, other kinds of file keep their own folder.
    w.Ui.FileAnswers = {{saved.filePath("b.tol")}};
    ASSERT_TRUE(w.Frm.SaveAsCommand());
    w.Frm.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(w.Ui.Places.last(), saved.path());
    w.Frm.Action(ECmd::LineLoad)->setEnabled(true);
    w.Frm.Action(ECmd::LineLoad)->trigger();
    EXPECT_EQ(w.Ui.Filters.last(), "线路文件(*.lnf)|*.lnf");
    EXPECT_EQ(w.Ui.Places.last(), QDir::homePath());
    // A folder that is gone falls back to the home folder.
    EXPECT_EQ(w.Frm.DialogFolders().Folder("tol"), saved.path());
    EXPECT_EQ(TDialogFolders::Kind("所有网格文件(*.tol,*.bak)|*.tol;*.tol.bak|*.*|*.*"), "tol");
    EXPECT_EQ(TDialogFolders::Kind("芯片文件(*.obj,*.bin)|*.obj;*.bin"), "obj");
    EXPECT_EQ(TDialogFolders::Kind("*.*|*.*"), "other");
    EXPECT_EQ(TDialogFolders::Kind(""), "other");

    // The folders outlast the window: the next run starts where this one left off.
    ScriptedHostUi ui;
    TMainFrm again(&ui);
    useSettings(again);
    again.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(ui.Places.last(), saved.path());
    saved.remove();
    again.Action(ECmd::OpenFile)->trigger();
    EXPECT_EQ(ui.Places.last(), QDir::homePath());
}

// The beat scroll bar of a program of few beats: its thumb follows the beat, each beat's thumb in
// a stretch of the groove of its own, from the left end at the first beat to the right end at
// "末拍", whatever the grid (here 1 x 6000, wider than the window).
TEST(MainWindow, TheBeatThumbFollowsTheBeat) {
    QTemporaryDir dir;
    const QString a = dir.filePath("wide.tol");
    std::vector<uint8_t> bytes = {0, 0, 0, 4, 0, 1, 0x17, 0x70, 0, 10, 0, 10, 3, 1};
    bytes.resize(14 + 4 * 6000 * 3, 0);
    TestFiles::WriteAll(a, bytes);
    Window w;
    w.Ui.FileAnswers = {{a}};
    w.Frm.Action(ECmd::OpenFile)->trigger();
    ASSERT_EQ(w.Frm.CurrentLayer()->FrameCount(), 4);
    QApplication::processEvents();
    const QScrollBar& bar = *w.Frm.BeatBar();
    std::vector<QRect> thumbs;
    const auto note = [&] {
        QApplication::processEvents();
        thumbs.push_back(ThumbRect(bar));
    };
    w.Frm.Action(ECmd::FirstBeat)->trigger();
    note();
    for (int i = 1; i < 4; ++i) {
        w.Frm.Action(ECmd::Forward)->trigger();
        note();
    }
    ASSERT_EQ(w.Frm.Position(), 3);
    for (size_t i = 1; i < thumbs.size(); ++i)
        EXPECT_GE(thumbs[i].left(), thumbs[i - 1].right()) << "beat " << i + 1;
    // "末拍" and "首拍" put the thumb back where those beats had it.
    w.Frm.Action(ECmd::FirstBeat)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ThumbRect(bar), thumbs.front());
    w.Frm.Action(ECmd::LastBeat)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(ThumbRect(bar), thumbs.back());
    EXPECT_GT(thumbs.back().left(), bar.width() / 2);
    EXPECT_LT(thumbs.front().right(), bar.width() / 2);
}

// Files that hold no beat of the grid their header names, and files without beats whose blank
// beat would be larger than a user makes: "打开文件" and the history list refuse each with its
// message, whatever memory the machine has free; the open program, its name and title and the
// history list stay.
TEST(MainWindow, FilesHoldingNoBeatAreRefusedAndTheProgramAndHistoryStay) {
    QTemporaryDir dir;
    QFile::remove(TMainFrm::HistoryFileName());
    const QString a = dir.filePath("a.tol");
    TestFiles::WriteAll(a, SmallProgram(2));
    Window w;
    w.Frm.Files.MemoryBudget = ForgeTestUtil::HostileMemoryBudget;
    w.Ui.FileAnswers = {{a}};
    w.Frm.Action(ECmd::OpenFile)->trigger();
    ASSERT_EQ(w.Frm.Files.FileName, a);
    const QStringList history = TRecentFiles::Load(TMainFrm::HistoryFileName());
    ASSERT_EQ(history, QStringList{a});
    const QString bad = dir.filePath("bad.tol");
    for (const ForgeTestUtil::THostileProgram& p : ForgeTestUtil::HostilePrograms()) {
        TestFiles::WriteAll(bad, p.Bytes);
        for (bool fromHistory : {false, true}) {
            const std::string what = std::string(p.What) + (fromHistory ? " (history)" : " (open)");
            w.Ui.Messages.clear();
            const TAllocationPeak peak;
            if (fromHistory) {
                w.Frm.OpenRecentFile(bad);
            } else {
                w.Ui.FileAnswers = {{bad}};
                w.Frm.Action(ECmd::OpenFile)->trigger();
            }
            if (TAllocationPeak::Measured()) {
                EXPECT_LE(peak.Bytes(), p.HeapCap) << what;
            }
            ASSERT_EQ(w.Ui.Messages.size(), 1u) << what;
            EXPECT_EQ(w.Ui.LastText(), p.Message) << what;
            EXPECT_EQ(w.Frm.Files.FileName, a) << what;
            EXPECT_EQ(w.Frm.windowTitle(), a) << what;
            const TLayer& layer = *w.Frm.CurrentLayer();
            EXPECT_EQ(layer.Rows(), 2) << what;
            EXPECT_EQ(layer.Cols(), 3) << what;
            EXPECT_EQ(layer.FrameCount(), 2) << what;
            EXPECT_EQ(w.Frm.StatusPanel(0)->text(), "网格规格2行X3列") << what;
            EXPECT_EQ(TRecentFiles::Load(TMainFrm::HistoryFileName()), history) << what;
            EXPECT_EQ(w.Frm.HistoryMenu()->actions().size(), 1) << what;
        }
    }
}
