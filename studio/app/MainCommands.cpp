// The designer window's commands: menus, tool bar, keys, tool panel and right panel pages. The
// operations on the document live in the engine units; these handlers collect the window's
// input and call them.
#include <cmath>
#include <cstdio>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QButtonGroup>
#include <QProgressBar>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolButton>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "platform/ui/ImgView.h"
#include "studio/app/ImgDesignView.h"
#include "studio/app/MainUnit.h"
#include "studio/app/DengDaiUnit.h"
#include "studio/app/FontUnit.h"
#include "studio/app/NewMovieUnit.h"
#include "studio/app/PingPuUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/app/SelectUnit.h"
#include "studio/app/SkinSetupUnit.h"
#include "studio/app/WangGe.h"
#include "studio/grid/FrameDesign.h"
#include "studio/vector/DesignCommands.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/RubberBand.h"
#include "studio/vector/SelfPlaying.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"

namespace {

// Description and pattern are joined by '|', the filter form every host file dialog in this file
// takes.
const QString PictureFilter = QStringLiteral("图片文件(*.bmp;*.jpg;*.jpeg;*.png)|*.bmp;*.jpg;*.jpeg;*.png");

// Saves the picture through a temporary file renamed over the target.
bool SaveImage(const QImage& image, const QString& file, const char* format) {
    // `QSaveFile` writes to a temporary and replaces the target only on `commit()`, so a failed
    // save leaves an existing file untouched; `cancelWriting` discards the temporary.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&out, format)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Brings a picture file into the drawing through `import`, with the busy cursor while it is read.
// The engine refuses a picture before it changes anything, so a refusal only says why; a picture
// brought in ends a playback, which did not prepare its shape.
template <class F> void ImportPictureFile(TMainFrm& f, F&& import) {
    // The busy cursor lives inside the try block and is therefore gone before the error box
    // appears.
    try {
        TBusyCursor busy(f.Ui());
        import();
    } catch (const std::exception& e) {
        f.Ui()->Error(UserMessage(e));
        return;
    }
    // Reached only when the import did not throw.
    if (f.PlayFrm) f.PlayFrm->DocumentReplaced();
}

// A command that runs one engine operation and repaints.
template <void (TDesign::*Op)()>
void Redrawn(TMainFrm& f) {
    (f.FDesign.get()->*Op)();
    f.RedrawCanvas();
}

} // namespace

const std::vector<TMainFrm::TCommandRow>& TMainFrm::CommandTable() {
    using C = TMainCommand;
    using E = TCommandEnabling;
    namespace P = MainPlace;
    // Built once, on the first call. `Caption` indexes this table by the command's numeric value,
    // so the rows must stay in the order of `TMainCommand`. Each row gives the id, a UTF-8
    // caption, an optional shortcut, a mask of places and the handler; some rows add an enabling
    // mode and a further text after them.
    static const std::vector<TCommandRow> table = {
        {C::New, "新建", {}, P::FileMenu | P::ToolBar, [](TMainFrm& f) { f.NewClick(); }},
        {C::Open, "打开动画", QKeySequence(Qt::CTRL | Qt::Key_O), P::FileMenu | P::ToolBar,
         [](TMainFrm& f) { f.OpenMovieClick(); }},
        {C::Save, "保存文件", QKeySequence(Qt::CTRL | Qt::Key_S), P::FileMenu | P::ToolBar,
         [](TMainFrm& f) { f.SaveMovieClick(); }},
        {C::SaveAs, "另存文件", {}, P::FileMenu, [](TMainFrm& f) { f.SaveMovieAsClick(); }},
        {C::ExtractPicture, "提取图片", {}, P::FileMenu, [](TMainFrm& f) { f.ExtractPictureClick(); }},
        {C::AddMusic, "添加音乐", {}, P::FileMenu, [](TMainFrm& f) { f.AddMusicClick(); }},
        {C::DeleteMusic, "删除音乐", {}, P::FileMenu, [](TMainFrm& f) { f.DeleteMusicClick(); }},
        {C::Export, "输出动画", {}, P::FileMenu, [](TMainFrm& f) { f.ExportClick(); }},
        {C::OpenExport, "打开输出动画", {}, P::FileMenu, [](TMainFrm& f) { f.OpenExportClick(); }},
        {C::Close, "关闭", {}, P::FileMenu, [](TMainFrm& f) { f.close(); }},
        // Enabled while the engine's undo stack holds a step (`UndoStateChange`).
        {C::Undo, "恢复", QKeySequence(Qt::CTRL | Qt::Key_Z), P::EditMenu | P::ToolBar,
         &Redrawn<&TDesign::Undo>, E::Window},
        // Enabled while the engine's redo stack holds a step (`RedoStateChange`).
        {C::Redo, "撤销", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), P::EditMenu | P::ToolBar,
         &Redrawn<&TDesign::Redo>, E::Window},
        {C::Cut, "剪切", QKeySequence(Qt::CTRL | Qt::Key_X), P::EditMenu | P::ToolBar | P::Popup,
         &Redrawn<&TDesign::CutSelection>},
        {C::Copy, "复制", QKeySequence(Qt::CTRL | Qt::Key_C), P::EditMenu | P::ToolBar | P::Popup,
         [](TMainFrm& f) { f.FDesign->CopySelection(); }},
        {C::Paste, "粘贴", QKeySequence(Qt::CTRL | Qt::Key_V), P::EditMenu | P::ToolBar | P::Popup,
         &Redrawn<&TDesign::Paste>},
        {C::Delete, "删除  (Del)", {}, P::EditMenu | P::ToolBar | P::Popup, &Redrawn<&TDesign::Delete>},
        {C::SelectAll, "全选", QKeySequence(Qt::CTRL | Qt::Key_A), P::EditMenu,
         [](TMainFrm& f) { f.ActionSelectAllExecute(); }},
        {C::InvertSelection, "反选(Ctrl+Shift+I)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), P::EditMenu,
         &Redrawn<&TDesign::InvertSelection>},
        {C::IntervalSelect, "连续选择", {}, P::EditMenu, [](TMainFrm& f) { f.IntervalSelectClick(); }},
        {C::Group, "成组(Ctrl+G)", QKeySequence(Qt::CTRL | Qt::Key_G), P::EditMenu | P::ToolBar | P::Popup,
         &Redrawn<&TDesign::GroupSelection>, E::Always, "群组"},
        {C::Ungroup, "解组(Ctrl+Shift+G)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
         P::EditMenu | P::ToolBar | P::Popup, [](TMainFrm& f) { f.UngroupClick(); }, E::Always, "解组"},
        // Enabled once the property sheet is bound (`BindPropertyFrm`).
        {C::Property, "属性", QKeySequence(Qt::Key_F5), P::EditMenu | P::ToolBar | P::Popup,
         [](TMainFrm& f) { f.PropertyClick(); }, E::Window},
        {C::AlignLeft, "左对齐", {}, P::ArrangeMenu,
         [](TMainFrm& f) { AlignSelection(*f.FDesign, TAlignKind::Left); f.RedrawCanvas(); }},
        {C::AlignRight, "右对齐", {}, P::ArrangeMenu,
         [](TMainFrm& f) { AlignSelection(*f.FDesign, TAlignKind::Right); f.RedrawCanvas(); }},
        {C::AlignTop, "上对齐", {}, P::ArrangeMenu,
         [](TMainFrm& f) { AlignSelection(*f.FDesign, TAlignKind::Top); f.RedrawCanvas(); }},
        {C::AlignBottom, "下对齐", {}, P::ArrangeMenu,
         [](TMainFrm& f) { AlignSelection(*f.FDesign, TAlignKind::Bottom); f.RedrawCanvas(); }},
        {C::AlignHorzCenter, "水平居中对齐", {}, P::ArrangeMenu,
         [](TMainFrm& f) { AlignSelection(*f.FDesign, TAlignKind::HorzCenter); f.RedrawCanvas(); }},
        {C::AlignVertCenter, "竖直居中对齐", {}, P::ArrangeMenu,
         [](TMainFrm& f) { AlignSelection(*f.FDesign, TAlignKind::VertCenter); f.RedrawCanvas(); }},
        {C::DistributeHorz, "水平均匀排布", {}, P::ArrangeMenu,
         [](TMainFrm& f) { DistributeSelection(*f.FDesign, true); f.RedrawCanvas(); }},
        {C::DistributeVert, "竖直均匀排布", {}, P::ArrangeMenu,
         [](TMainFrm& f) { DistributeSelection(*f.FDesign, false); f.RedrawCanvas(); }},
        {C::CenterOnCanvasH, "画布水平居中", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), P::ArrangeMenu,
         [](TMainFrm& f) { CenterSelectionOnCanvas(*f.FDesign, f.CanvasSize(), true); f.RedrawCanvas(); }},
        {C::CenterOnCanvasV, "画布竖直居中", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V), P::ArrangeMenu,
         [](TMainFrm& f) { CenterSelectionOnCanvas(*f.FDesign, f.CanvasSize(), false); f.RedrawCanvas(); }},
        {C::CenterAllLayersH, "所有层画布水平居中", {}, P::ArrangeMenu,
         [](TMainFrm& f) { CenterAllLayersOnCanvas(*f.FDesign, f.CanvasSize(), true); f.RedrawCanvas(); }},
        {C::CenterAllLayersV, "所有层画布竖直居中", {}, P::ArrangeMenu,
         [](TMainFrm& f) { CenterAllLayersOnCanvas(*f.FDesign, f.CanvasSize(), false); f.RedrawCanvas(); }},
        {C::BringToFront, "置于顶层", QKeySequence(Qt::Key_F3), P::ArrangeMenu | P::PopupArrange,
         [](TMainFrm& f) { ArrangeSelection(*f.FDesign, TArrangeKind::BringToFront); f.RedrawCanvas(); }},
        {C::SendToBack, "置于底层", QKeySequence(Qt::Key_F4), P::ArrangeMenu | P::PopupArrange,
         [](TMainFrm& f) { ArrangeSelection(*f.FDesign, TArrangeKind::SendToBack); f.RedrawCanvas(); }},
        {C::BringForward, "上浮一层", {}, P::ArrangeMenu | P::PopupArrange,
         [](TMainFrm& f) { ArrangeSelection(*f.FDesign, TArrangeKind::BringForward); f.RedrawCanvas(); }},
        {C::SendBackward, "下压一层", {}, P::ArrangeMenu | P::PopupArrange,
         [](TMainFrm& f) { ArrangeSelection(*f.FDesign, TArrangeKind::SendBackward); f.RedrawCanvas(); }},
        {C::Move, "移动", {}, P::TransformMenu, [](TMainFrm& f) { f.ShowTransformPage(0, 0); }},
        {C::Rotate, "旋转", {}, P::TransformMenu, [](TMainFrm& f) { f.ShowTransformPage(0, 1); }},
        {C::Mirror, "镜像", {}, P::TransformMenu, [](TMainFrm& f) { f.ShowTransformPage(0, 2); }},
        {C::Concentric, "同心图形", {}, P::TransformMenu, [](TMainFrm& f) { f.ShowTransformPage(0, 0); }},
        {C::LayerManager, "图层管理", {}, P::TransformMenu, [](TMainFrm& f) { f.ShowTransformPage(1, -1); }},
        {C::MakeLightStrip, "转为灯带", {}, P::EffectsMenu,
         [](TMainFrm& f) { f.FDesign->SetLightStrip(true); f.RedrawCanvas(); }},
        {C::RemoveLightStrip, "撤销灯带", {}, P::EffectsMenu,
         [](TMainFrm& f) { f.FDesign->SetLightStrip(false); f.RedrawCanvas(); }},
        // A key of the window only; no menu shows it.
        {C::MakeMask, "转为遮罩层(Ctrl+M)", QKeySequence(Qt::CTRL | Qt::Key_M), P::None,
         &Redrawn<&TDesign::MakeMask>},
        {C::RemoveMask, "撤销遮罩层(Ctrl+Shift+M)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), P::EffectsMenu,
         &Redrawn<&TDesign::RemoveMask>},
        {C::AlphaPictures, "转为alpha通道图片", {}, P::EffectsMenu,
         [](TMainFrm& f) { f.FDesign->SetAlphaPictures(true); f.RedrawCanvas(); }},
        {C::PlainPictures, "恢复到普通图片", {}, P::EffectsMenu,
         [](TMainFrm& f) { f.FDesign->SetAlphaPictures(false); f.RedrawCanvas(); }},
        {C::MergePictures, "合并图片", {}, P::EffectsMenu, &Redrawn<&TDesign::MergePictures>},
        // The insert items choose the drawing tools, as the tool panel's buttons do.
        {C::InsertLine, "直线", {}, P::InsertMenu, [](TMainFrm& f) { f.SBLine->click(); }},
        {C::InsertRect, "矩形", {}, P::InsertMenu, [](TMainFrm& f) { f.SBRect->click(); }},
        {C::InsertPolyLine, "折线", {}, P::InsertMenu, [](TMainFrm& f) { f.SBPolyLines->click(); }},
        {C::InsertArc, "弧形", {}, P::InsertMenu, [](TMainFrm& f) { f.SBArc->click(); }},
        {C::InsertBezier, "贝兹曲线", {}, P::InsertMenu, [](TMainFrm& f) { f.SBBezier->click(); }},
        {C::InsertPolygon, "多边形", {}, P::InsertMenu, [](TMainFrm& f) { f.SBPolyGon->click(); }},
        {C::InsertStar, "多角星", {}, P::InsertMenu, [](TMainFrm& f) { f.SBPolyStar->click(); }},
        {C::InsertText, "字", {}, P::InsertMenu, [](TMainFrm& f) { f.SBFont->click(); }},
        {C::SkyRose, "加载空中玫瑰", {}, P::InsertMenu,
         [](TMainFrm& f) {
             // The picture is imported synchronously inside `ImportPictureFile`, so capturing the
             // path by reference is sufficient; the canvas is redrawn even when the dialog is
             // cancelled.
             const QString file = f.FHost->OpenFileName(Caption(C::SkyRose), PictureFilter);
             if (!file.isEmpty()) ImportPictureFile(f, [&f, &file] { f.FDesign->ImportSkyRose(file); });
             f.RedrawCanvas();
         }},
        {C::GridEditor, "网格设计区", QKeySequence(Qt::Key_F11), P::ProgramMenu | P::ToolBar,
         [](TMainFrm& f) { f.ActionWanggeExecute(); }},
        // F12 belongs to the grid editor, which shows this window; here the command does nothing.
        {C::Designer, "动画设计区", {}, P::None, TCommandRow::Inert, E::Never},
        {C::Play, "播放", QKeySequence(Qt::Key_F6), P::ProgramMenu | P::ToolBar,
         [](TMainFrm& f) { f.PlayExecute(); }},
        {C::CanvasSize, "画布大小设置", {}, P::ToolsMenu, [](TMainFrm& f) { f.CanvasSizeClick(); }},
        {C::Tile, "平铺", {}, P::ToolsMenu | P::ToolBar, [](TMainFrm& f) { f.TileClick(); }},
        {C::Skin, "更换皮肤", {}, P::ToolsMenu, [](TMainFrm& f) { f.SkinClick(); }},
        {C::Split, "图元分割", {}, P::Popup, [](TMainFrm& f) { f.SplitClick(); }},
        {C::MapToCells, "平铺选择对应", {}, P::Popup, [](TMainFrm& f) { f.MapToCellsClick(); }},
    };
    return table;
}

// `at` throws `std::out_of_range` for an id beyond the table instead of reading past it.
QString Caption(TMainCommand id) {
    // Captions are stored as UTF-8 byte literals and decoded on each call.
    return QString::fromUtf8(TMainFrm::CommandTable().at(size_t(id)).Caption);
}

const std::vector<TCommandLayout<TMainCommand>>& TMainFrm::CommandLayouts() {
    using C = TMainCommand;
    using L = TCommandLayoutItem<TMainCommand>;
    namespace P = MainPlace;
    // Builds a command entry; `L::Sep()` adds a separator and `L::Sub` a submenu whose items come
    // from another place's layout.
    auto c = [](C id) { return L{L::Command, id}; };
    // Each layout lists one place's entries in display order. The popup's "排列" submenu draws on
    // the `PopupArrange` layout below, and commands with no place, such as `MakeMask` and
    // `Designer`, appear in no layout.
    static const std::vector<TCommandLayout<TMainCommand>> layouts = {
        {P::FileMenu,
         {c(C::New), c(C::Open), c(C::Save), c(C::SaveAs), L::Sep(), c(C::ExtractPicture), L::Sep(),
          c(C::AddMusic), c(C::DeleteMusic), L::Sep(), c(C::Export), c(C::OpenExport), L::Sep(), c(C::Close)}},
        {P::EditMenu,
         {c(C::Undo), c(C::Redo), L::Sep(), c(C::Cut), c(C::Copy), c(C::Paste), c(C::Delete), L::Sep(),
          c(C::SelectAll), c(C::InvertSelection), c(C::IntervalSelect), L::Sep(), c(C::Group), c(C::Ungroup),
          L::Sep(), c(C::Property)}},
        {P::ArrangeMenu,
         {c(C::AlignLeft), c(C::AlignRight), c(C::AlignTop), c(C::AlignBottom), c(C::AlignHorzCenter),
          c(C::AlignVertCenter), L::Sep(), c(C::DistributeHorz), c(C::DistributeVert), L::Sep(),
          c(C::CenterOnCanvasH), c(C::CenterOnCanvasV), c(C::CenterAllLayersH), c(C::CenterAllLayersV), L::Sep(),
          c(C::BringToFront), c(C::SendToBack), c(C::BringForward), c(C::SendBackward)}},
        {P::TransformMenu, {c(C::Move), c(C::Rotate), c(C::Mirror), c(C::Concentric), L::Sep(), c(C::LayerManager)}},
        {P::EffectsMenu,
         {c(C::MakeLightStrip), c(C::RemoveLightStrip), L::Sep(), c(C::RemoveMask), L::Sep(), c(C::AlphaPictures),
          c(C::PlainPictures), c(C::MergePictures)}},
        {P::InsertMenu,
         {c(C::InsertLine), c(C::InsertRect), c(C::InsertPolyLine), c(C::InsertArc), c(C::InsertBezier),
          c(C::InsertPolygon), c(C::InsertStar), c(C::InsertText), L::Sep(), c(C::SkyRose)}},
        {P::ProgramMenu, {c(C::GridEditor), c(C::Play)}},
        {P::ToolsMenu, {c(C::CanvasSize), c(C::Tile), L::Sep(), c(C::Skin)}},
        {P::ToolBar,
         {c(C::New), c(C::Open), c(C::Save), L::Sep(), c(C::Cut), c(C::Copy), c(C::Paste), c(C::Delete), L::Sep(),
          c(C::Undo), c(C::Redo), L::Sep(), c(C::Property), c(C::Group), c(C::Ungroup), c(C::Tile), L::Sep(),
          c(C::Play), c(C::GridEditor)}},
        {P::Popup,
         {c(C::Cut), c(C::Copy), c(C::Paste), c(C::Delete), L::Sep(), c(C::Group), c(C::Ungroup), L::Sep(),
          c(C::Property), L::Sub(P::PopupArrange, "排列"), L::Sep(), c(C::Split), c(C::MapToCells)}},
        {P::PopupArrange, {c(C::BringToFront), c(C::SendToBack), c(C::BringForward), c(C::SendBackward)}},
    };
    return layouts;
}

void TMainFrm::BindCommands() {
    // The right panel's pages.
    // By the stable object names the panel gives its buttons; a name that is not there is a fault
    // of this file, caught by every window test of a debug build.
    auto button = [this](const char* name, auto handler) {
        // `findChild` searches all descendants by object name.
        auto* b = findChild<QPushButton*>(QString::fromUtf8(name));
        Q_ASSERT_X(b, "TMainFrm::BindCommands", name);
        // In a release build a missing button is only left unconnected.
        if (b) connect(b, &QPushButton::clicked, this, handler);
    };
    button("MoveApply", [this] {
        MoveSelection(*FDesign, SpinEditMoveH->value(), SpinEditMoveV->value());
        RedrawCanvas();
    });
    button("MoveCopies", [this] {
        // `SpinEdit2` supplies the last argument both here and for the concentric copy.
        MoveSelectionCopies(*FDesign, SpinEditMoveH->value(), SpinEditMoveV->value(), SpinEdit2->value());
        RedrawCanvas();
    });
    button("ConcentricCopy", [this] {
        ConcentricCopy(*FDesign, SpinEdit1->value(), RadioEnlarge->isChecked(), SpinEdit2->value());
        RedrawCanvas();
    });
    button("RotateApply", [this] {
        // The angle field's raw text and `RadioGroup2`'s checked id are passed to the engine
        // unchanged, so the id is -1 when no button is checked.
        RotateSelection(*FDesign, Edit1->text(), RadioGroup2->checkedId());
        RedrawCanvas();
    });
    button("RotateCopies", [this] {
        RotateSelectionCopies(*FDesign, Edit1->text(), RadioGroup2->checkedId());
        RedrawCanvas();
    });
    button("MirrorApply", [this] {
        MirrorSelection(*FDesign, SpeedButtonHMirror->isChecked(), SpeedButtonVMirror->isChecked());
        RedrawCanvas();
    });
    button("MirrorCopies", [this] {
        MirrorSelectionCopies(*FDesign, SpeedButtonHMirror->isChecked(), SpeedButtonVMirror->isChecked());
        RedrawCanvas();
    });
    // Wraps a layer operation so the layer list is rebuilt before the canvas repaints, which keeps
    // the list in step with the new layer order.
    auto layers = [this](auto op) {
        return [this, op] {
            op(*FDesign);
            RefreshLayerList();
            RedrawCanvas();
        };
    };
    button("LayerNew", layers([](TDesign& d) { AddNewLayer(d); }));
    // Indices are collected in ascending list order. An empty list returns before the engine is
    // called, while a list with nothing selected still calls `DeleteLayer` with an empty vector.
    button("LayerDelete", [this] {
        std::vector<int> items;
        for (int i = 0; i < CheckListBox1->count(); ++i)
            if (CheckListBox1->item(i)->isSelected()) items.push_back(i);
        if (CheckListBox1->count() == 0) return;
        DeleteLayer(*FDesign, items);
        RefreshLayerList();
        RedrawCanvas();
    });
    button("LayerUp", layers([](TDesign& d) { MoveCurrentLayer(d, true); }));
    button("LayerDown", layers([](TDesign& d) { MoveCurrentLayer(d, false); }));
    button("LayerMergeUp", layers([](TDesign& d) { MergeCurrentLayer(d, true); }));
    button("LayerMergeDown", layers([](TDesign& d) { MergeCurrentLayer(d, false); }));
    // `clicked` fires only on user action, not on `setChecked`, so `RefreshLayerList` updating the
    // box cannot re-enter this handler.
    connect(CheckShowAll, &QCheckBox::clicked, this, [this](bool on) {
        ShowAllLayers(*FDesign, on);
        RefreshLayerList();
        RedrawCanvas();
    });
    // Choosing the contour shape does not repaint; only the cut commands redraw.
    button("LineCutChoose", [this] { ChooseContourShape(*FDesign, false); });
    button("LineCutCut", [this] {
        // The engine reports progress as a percentage, which goes straight to the gauge.
        CutLines(*FDesign, FHost, [this](int percent) { Gauge1->setValue(percent); });
        RedrawCanvas();
    });
    button("RegionCutChoose", [this] { ChooseContourShape(*FDesign, true); });
    button("RegionCutCut", [this] {
        CutRegion(*FDesign, CheckDeleteInside->isChecked(), FHost,
                  [this](int percent) { Gauge2->setValue(percent); });
        RedrawCanvas();
    });

    // The tool panel.
    connect(SBPointer, &QToolButton::clicked, this, &TMainFrm::SBPointerClick);
    connect(SBRatote, &QToolButton::clicked, this, &TMainFrm::SBRatoteClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TMainFrm::SpeedButton3Click);
    // Every drawing tool button is paired with its draw kind, and each is connected to
    // `DrawKindClick`.
    const std::pair<QToolButton*, uint8_t> kinds[] = {
        {SBLine, dkLine},     {SBRect, dkRectangle}, {SBEllipse, dkEllipse}, {SBPolyGon, dkPolygon},
        {SBPolyStar, dkStar}, {SBBezier, dkBezier},  {SBArc, dkArc},         {SBPolyLines, dkPolyLine}};
    for (const auto& [button, kind] : kinds)
        connect(button, &QToolButton::clicked, this, [this, b = button, k = kind] { DrawKindClick(k, b); });
    connect(SBImage, &QToolButton::clicked, this, &TMainFrm::SBImageClick);
    connect(SBFont, &QToolButton::clicked, this, &TMainFrm::SBFontClick);
    connect(ColorGrid1, &TColorGrid::Change, this, &TMainFrm::ColorGrid1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TMainFrm::CheckBox1Click);
}

void TMainFrm::SelectTool(QToolButton* button) {
    // This only checks the button; a null button is skipped.
    if (button) button->setChecked(true);
}

void TMainFrm::SBPointerClick() {
    SelectTool(SBPointer);
    // The pointer tool clears the selection frame's rotate flag and the rotate tool sets it, while
    // the node tool leaves the flag unchanged.
    SetFrameRotate(false);
    FDesign->SetEditMode(emPointer);
    RedrawCanvas();
}

void TMainFrm::SBRatoteClick() {
    SelectTool(SBRatote);
    SetFrameRotate(true);
    FDesign->SetEditMode(emRotate);
    RedrawCanvas();
}

void TMainFrm::SpeedButton3Click() {
    SelectTool(SpeedButton3);
    FDesign->SetEditMode(emNodes);
    RedrawCanvas();
}

void TMainFrm::DrawKindClick(uint8_t kind, QToolButton* button) {
    SelectTool(button);
    FDesign->SetDrawKind(kind);
    RedrawCanvas();
}

void TMainFrm::SBImageClick() {
    SelectTool(SBImage);
    FDesign->SetEditMode(emPointer);
    // Edit mode is already pointer while the file dialog is open. After the import, or after a
    // cancel, the pointer button is checked again without running `SBPointerClick`.
    const QString file = FHost->OpenFileName(QStringLiteral("输入图片"), PictureFilter);
    if (!file.isEmpty()) ImportPictureFile(*this, [this, &file] { FDesign->ImportPicture(file); });
    SelectTool(SBPointer);
    RedrawCanvas();
}

void TMainFrm::ColorGrid1Change() {
    // The new colour is applied together with the current state of the fill tick.
    SetSelectionColour(*FDesign, ColorGrid1->ForegroundColor(), CheckBox1->isChecked());
    RedrawCanvas();
}

void TMainFrm::CheckBox1Click() {
    SetSelectionFilled(*FDesign, CheckBox1->isChecked());
    RedrawCanvas();
}

void TMainFrm::ActionSelectAllExecute() {
    // Only for the designer while it is the active window, whatever routed the shortcut here.
    if (!ActiveForm || ActiveForm() != this) return;
    FDesign->SelectAll();
    RedrawCanvas();
}

void TMainFrm::UngroupClick() {
    FDesign->Ungroup();
    // Once a group is gone, the rotate tool falls back to the pointer; `SBPointerClick` repaints
    // as well, so the canvas is drawn twice on that path.
    if (SBRatote->isChecked()) SBPointerClick();
    RedrawCanvas();
}

void TMainFrm::ShowTransformPage(int outer, int inner) {
    // Outer page 0 holds the transform pages, and `inner` picks among them; a negative `inner`, as
    // the layer manager's (1, -1) gives, leaves the inner page unchanged.
    PageControl1->setCurrentIndex(outer);
    if (outer == 0 && inner >= 0) PageControl2->setCurrentIndex(inner);
    if (ToolPanelCollapsed()) ExpandToolPanel();
}

void TMainFrm::AddMusicClick() {
    const QString file =
        FHost->OpenFileName(Caption(TMainCommand::AddMusic), QStringLiteral("音乐文件(*.mp3)|*.mp3"));
    // The dialog only offers files that exist; a vanished one is not taken.
    if (file.isEmpty() || !QFileInfo::exists(file)) return;
    // The music is read whole into every saved movie: what is not an ordinary file is refused.
    try {
        RequireOrdinaryFile(file);
    } catch (const EVexoError& e) {
        FHost->Error(e.Message());
        return;
    }
    // The path is stored absolute, so later saves do not depend on the current directory.
    MusicPath = QFileInfo(file).absoluteFilePath();
}

void TMainFrm::DeleteMusicClick() {
    // Only the path is forgotten; the next save sees an empty `MusicPath` and writes no music.
    MusicPath.clear();
}

void TMainFrm::SkinClick() {
    // Made when none is open; the dialog frees itself when it closes.
    if (!SkinFrm) {
        SkinFrm = new TSknSetupFrm(SkinData1, this);
        SkinFrm->OpenSettings = OpenSettings;
        SkinFrm->SetHostUi(FHost);
    }
    ExecDialog(*SkinFrm);
}

void TMainFrm::ExtractPictureClick() {
    const auto& selection = FDesign->GetSelectionList();
    // Only runs when exactly one shape is selected and that shape is a non-empty picture.
    if (selection.size() != 1) return;
    auto* picture = dynamic_cast<TGraphicBitmap*>(selection.front().get());
    if (!picture || picture->Picture.Empty()) return;
    const QString file = FHost->SaveFileName(Caption(TMainCommand::ExtractPicture),
                                             QStringLiteral("Png文件(*.png)|*.png|位图文件(*.bmp)|*.bmp"),
                                             QString(), QStringLiteral("png"));
    if (file.isEmpty()) return;
    const TBitmap32& bits = picture->Picture;
    // The pixels' words are 0xAARRGGBB, the layout of a 32-bit ARGB image.
    const QImage argb(reinterpret_cast<const uchar*>(bits.Bits()), bits.Width(), bits.Height(),
                      bits.Width() * 4, QImage::Format_ARGB32);
    bool ok;
    if (file.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        ok = SaveImage(argb.convertToFormat(QImage::Format_RGB888), file, "BMP");
    else
        ok = SaveImage(argb.copy(), file, "PNG");
    // The message names only the file, not its folder.
    if (!ok) FHost->Error(QStringLiteral("无法保存文件 %1").arg(QFileInfo(file).fileName()));
}

// ---- keys and zoom

void TMainFrm::ImgViewKeyDown(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier,
               alt = mods & Qt::AltModifier;
    const uint8_t mode = FDesign->GetEditMode();
    // The key is accepted up front; only the fall-through for non-arrow keys ignores it, so those
    // reach the parent widget.
    event->accept();
    // Enter applies a perspective edit in progress; in every other mode it is consumed and does
    // nothing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (mode == emPerspective) {
            FDesign->SetEditMode(emPointer);
            FDesign->ApplyPerspective();
            RedrawCanvas();
        }
        return;
    }
    // Escape likewise cancels a perspective edit and is otherwise swallowed.
    if (key == Qt::Key_Escape) {
        if (mode == emPerspective) {
            FDesign->SetEditMode(emPointer);
            FDesign->CancelPerspective();
            RedrawCanvas();
        }
        return;
    }
    if (key == Qt::Key_Space) {
        // Space raises `PanFlag` and sets the view's cursor id; nothing in this method lowers the
        // flag.
        PanFlag = true;
        DesignView->SetCursor(252);
        return;
    }
    // Delete removes the selection in any edit mode.
    if (key == Qt::Key_Delete) {
        FDesign->Delete();
        RedrawCanvas();
        return;
    }
    // These letters choose tools without looking at the modifiers; only T checks Ctrl.
    switch (key) {
    case Qt::Key_A:
        DrawKindClick(dkArc, SBArc);
        return;
    case Qt::Key_E:
        DrawKindClick(dkEllipse, SBEllipse);
        return;
    case Qt::Key_L:
        DrawKindClick(dkLine, SBLine);
        return;
    case Qt::Key_N:
        DrawKindClick(dkPolyLine, SBPolyLines);
        return;
    case Qt::Key_P:
        DrawKindClick(dkBezier, SBBezier);
        return;
    case Qt::Key_R:
        DrawKindClick(dkRectangle, SBRect);
        return;
    case Qt::Key_B:
        SpeedButton3Click();
        return;
    case Qt::Key_I:
        SBImageClick();
        return;
    case Qt::Key_V:
        SBPointerClick();
        return;
    case Qt::Key_T:
        // Ctrl+T starts a perspective edit in pointer mode, and plain T opens the text dialog in
        // draw mode; any other combination is consumed without effect.
        if (ctrl && mode == emPointer) {
            FDesign->BeginPerspective();
            RedrawCanvas();
        } else if (!ctrl && mode == emDraw) {
            SBFontClick();
        }
        return;
    default:
        break;
    }
    // '=' counts as plus, as does '+' only when it comes from the keypad. A main-row '+' therefore
    // does not zoom, and both zoom keys need Ctrl.
    const bool plus = key == Qt::Key_Equal || (key == Qt::Key_Plus && (mods & Qt::KeypadModifier));
    const bool minus = key == Qt::Key_Minus;
    if (ctrl && plus) {
        ZoomIn();
        return;
    }
    if (ctrl && minus) {
        ZoomOut();
        return;
    }
    // Shift is tested first, so Shift+Ctrl+Left moves by 1 rather than resizing. Plain arrows move
    // by 10, e.g. Left gives (-10, 0); Ctrl resizes by 1; Alt+Up or Alt+Down selects the previous
    // or next shape, and Alt+Left or Alt+Right does nothing.
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    default:
        // Keys that are not arrows are ignored, so they propagate further.
        event->ignore();
        return;
    }
    if (shift)
        KeyMove(dx, dy);
    else if (ctrl)
        KeyResize(dx, dy);
    else if (alt) {
        if (dy != 0) KeyPreviousNext(dy < 0);
    } else
        KeyMove(dx * 10, dy * 10);
}

void TMainFrm::ShowScale() {
    const QString text = ScaleBoxText(ViewScale());
    // The box is left alone when it already shows the text.
    if (ScaleCombo->currentText() != text) ScaleCombo->setEditText(text);
}

void TMainFrm::ZoomIn() {
    SetViewScale(ZoomInScale(ViewScale()));
}

void TMainFrm::ZoomOut() {
    SetViewScale(ZoomOutScale(ViewScale()));
}

void TMainFrm::ScaleComboChange() {
    double scale = ViewScale();
    // A text that is no scale in range gives way to the scale in use.
    if (!ScaleFromBoxText(ScaleCombo->currentText(), ViewScale(), scale)) return ShowScale();
    SetViewScale(scale);
}

void TMainFrm::BindPropertyFrm(TPropertyFrm& property) {
    PropertyFrm = &property;
    property.Ui = FHost;
    // The callback is evaluated on each call, so it follows the grid editor's current layer and
    // gives null when there is no grid editor.
    property.CurrentGridLayer = [this]() -> TFrameDataLayer* {
        return ProgramFrm ? ProgramFrm->CurrentLayer() : nullptr;
    };
    property.OnViewChanged = [this] { RedrawCanvas(); };
    // One shape's record keeps its exact copy; several selected get a snapshot of the layer.
    property.BeforeChange = [this] { FDesign->GetUndoStack().PushScale(); };
    property.LoadPictureInto = [this](const QString& file, TBitmap32& bitmap) {
        FDesign->LoadPictureInto(file, bitmap);
    };
    // This is the only place that enables the Property command.
    Command(TMainCommand::Property)->setEnabled(true);
}

void TMainFrm::FillPropertySheet() {
    if (PropertyFrm) PropertyFrm->FillFromSelection(ShapePointers(FDesign->GetSelectionList()));
}

void TMainFrm::PropertyClick() {
    // Without a bound sheet or a selection, the command does nothing.
    if (!PropertyFrm || FDesign->GetSelectionList().empty()) return;
    PropertyFrm->Ui = FHost;
    try {
        FillPropertySheet();
        ExecDialog(*PropertyFrm);
        // Edited corner and point counts are applied to the shapes.
        PropertyFrm->SpinEditPolygonCountChange();
        PropertyFrm->SpinEditPolyStarCountChange();
    } catch (const EVexoError& e) {
        FHost->Error(e.Message());
    }
    RedrawCanvas();
}

void TMainFrm::SBFontClick() {
    SelectTool(SBFont);
    // Made when none is open; it frees itself when it closes.
    if (!FontFrm) {
        FontFrm = new TFontFrm(this, this);
    }
    FontFrm->Memo->clear();
    // The memo is cleared and then refilled with the last text entered.
    FontFrm->Memo->setText(FLastText);
    // `QPointer` becomes null if the dialog deletes itself during `exec`, so the check after it
    // never touches a freed dialog.
    QPointer<TFontFrm> dialog = FontFrm;
    ExecDialog(*dialog);
    if (dialog && !dialog->isVisible()) dialog->close();
    RedrawCanvas();
}

void TMainFrm::SetFrameRotate(bool on) {
    if (TRubberBandHelper* frame = FDesign->GetRubberBand()) frame->SetFlags(on);
}

void TMainFrm::KeyMove(int dx, int dy) {
    MoveSelectionByKeys(*FDesign, dx, dy);
    RedrawCanvas();
}

void TMainFrm::KeyResize(int dx, int dy) {
    ResizeSelectionByKeys(*FDesign, dx, dy);
    RedrawCanvas();
}

void TMainFrm::KeyPreviousNext(bool previous) {
    // The engine takes a "next" flag, hence the negation.
    SelectNeighbourShape(*FDesign, !previous);
    RedrawCanvas();
}

// ---- documents

void TMainFrm::NewClick() {
    // When the user keeps the current document, no dialog opens.
    if (!ConfirmDiscard()) return;
    TNewMovieFrm dialog(this, this);
    ExecDialog(dialog);
}

void TMainFrm::DocumentLoaded(const TMovieFile& movie) {
    // The grid editor is stopped and refreshed first. The canvas is then resized at scale 1
    // between `BeginUpdate` and `EndUpdate`, after which the music path, scale box, layer list and
    // canvas follow.
    if (ProgramFrm) {
        // The grid editor's own playback stops with the program it played, back at its first beat.
        ProgramFrm->ToolButton7Click();
        // The movie's program is held by no grid file.
        ProgramFrm->ShowGridFileName({});
        ProgramFrm->RefreshLayerList();
        ProgramFrm->LayerGeometryChanged();
    }
    ImgView->BeginUpdate();
    ImgView->SetScale(1.0);
    SizeCanvas(movie.Width, movie.Height, clBlack32);
    ImgView->EndUpdate();
    MusicPath = movie.AttachedFile;
    ShowScale();
    RefreshLayerList();
    RedrawCanvas();
    // The beat range, palette and grid are redone only when the grid editor has a current layer
    // after the load.
    if (ProgramFrm && ProgramFrm->CurrentLayer()) {
        ProgramFrm->UpdateBeatRange();
        ProgramFrm->FPalette.clear();
        ProgramFrm->LayerGeometryChanged();
        ProgramFrm->RedrawGrid();
    }
}

void TMainFrm::PrepareMovieLoad(TMovieFile& movie) {
    // The movie is bound to the live control layer, grid layers, layer collection and canvas
    // bitmap, so reading it fills them in place.
    movie.ControlLayer = FDesign->GetControlLayer();
    movie.GridLayers = GridLayers();
    movie.LayerCollection = DesignView->GetLayerCollection();
    movie.CanvasBitmap = &CanvasBitmap;
    movie.Ui = FHost;
    // Only a file read whole replaces the document: then the undo records, the selection, the
    // frame and the cut contour, which all point at the shapes about to go, are dropped.
    movie.OnBeforeReplace = [this] {
        // A playback ends while its shapes are still there to be given back their drawing.
        if (PlayFrm) PlayFrm->DocumentReplaced();
        FDesign->ClearUndo();
        FDesign->ClearSelection();
        FDesign->BindSelectionFrame(nullptr);
        FDesign->ContourShape = nullptr;
    };
}

void TMainFrm::PrepareMovieSave(TMovieFile& movie) {
    // The saved size is taken from the canvas bitmap.
    movie.GridLayers = GridLayers();
    movie.ControlLayer = FDesign->GetControlLayer();
    movie.Width = CanvasBitmap.Width();
    movie.Height = CanvasBitmap.Height();
}

void TMainFrm::OpenMovieClick() {
    if (!ConfirmDiscard()) return;
    const QString file =
        FHost->OpenFileName(Caption(TMainCommand::Open), QStringLiteral("网格文件(*.ctl)|*.ctl"));
    if (!file.isEmpty()) OpenMovie(file);
}

bool TMainFrm::OpenMovie(const QString& file) {
    TMovieFile movie;
    PrepareMovieLoad(movie);
    // The busy cursor stays until the designer has taken the movie's canvas too, which on a large
    // canvas takes a while of its own.
    TBusyCursor busy(FHost);
    try {
        // A false result without an exception returns with no message from this method.
        if (!movie.LoadFromFile(file, true)) return false;
    } catch (const EVexoError& e) {
        FHost->Error(e.Message());
        return false;
    }
    DocumentLoaded(movie);
    MovieFileOpenedOrSaved(file);
    return true;
}

void TMainFrm::MovieFileOpenedOrSaved(const QString& file) {
    // From now on the document counts as backed by this file, and its absolute path is remembered
    // for the save dialog.
    MovieBacked = true;
    MovieFileName = QFileInfo(file).absoluteFilePath();
    setWindowTitle(QStringLiteral("动画设计[%1]").arg(QFileInfo(file).fileName()));
    MarkDocumentSaved();
}

bool TMainFrm::OpenCommandLine(const QStringList& arguments) {
    // `arguments[0]` is the program; only the first argument after it is used.
    if (arguments.size() < 2 || arguments[1].isEmpty()) return false;
    const QString name = arguments[1];
    const QFileInfo info(name);
    // What is wrong with the file is said in its own words; its format is judged by its reader.
    if (const QString problem = CommandLineFileProblem(name); !problem.isEmpty()) {
        FHost->MessageBox(problem, QStringLiteral("警告"), TMsgIcon::Warning);
        return false;
    }
    // A `.ctl` name opens as a movie; any other file goes to the grid editor, and without one the
    // call fails.
    if (name.endsWith(QStringLiteral(".ctl"), Qt::CaseInsensitive)) return OpenMovie(name);
    if (!ProgramFrm) return false;
    // Set before opening, so the grid file replaces the current layer.
    ProgramFrm->ReplaceLayer = true;
    if (!ProgramFrm->OpenGridFiles({info.absoluteFilePath()})) return false;
    ProgramFrm->ShowGridFileName(info.fileName());
    ProgramFrm->MarkGridSaved();
    // On success the window switches to the grid editor.
    ActionWanggeExecute();
    return true;
}

bool TMainFrm::SaveMovieClick() {
    const QString file =
        FHost->SaveFileName(Caption(TMainCommand::Save), QStringLiteral("动画文件(*.ctl)|*.ctl"),
                            MovieFileName, QStringLiteral("ctl"), nullptr, TReplaceQuestion::Caller);
    if (file.isEmpty()) return false;
    if (QFileInfo::exists(file) &&
        FHost->MessageBox(QStringLiteral("文件已存在是否覆盖此文件?"), QStringLiteral("警告"),
                          TMsgIcon::Warning, TMsgButtons::YesNo) != TMsgResult::Yes)
        return false;
    TBusyCursor busy(FHost);
    // Paints the window at once, before the save blocks the event loop.
    repaint();
    TMovieFile movie;
    PrepareMovieSave(movie);
    // Music is written only when the path still names a file; a vanished file is saved as no
    // music.
    const bool music = !MusicPath.isEmpty() && QFileInfo(MusicPath).isFile();
    movie.AttachedFile = music ? MusicPath : QString();
    movie.HasAttachedFile = music ? 1 : 0;
    try {
        // Any exception type, not only the program's own error, ends the save with a message.
        movie.SaveToFile(file);
    } catch (...) {
        // Whatever failed (also out of memory while the movie and its music are written), the
        // movie is not saved: the caller keeps the document.
        FHost->Error(CaughtErrorMessage());
        return false;
    }
    MovieFileOpenedOrSaved(file);
    return true;
}

bool TMainFrm::SaveMovieAsClick() {
    return SaveMovieClick();
}

void TMainFrm::ExportClick() {
    const QString stub = SelfPlaying::DefaultStubPath();
    // Without the player beside the program there is nothing to export.
    if (!QFileInfo::exists(stub)) return;
    const QString out =
        FHost->SaveFileName(Caption(TMainCommand::Export), QStringLiteral("动画文件(*.exe)|*.exe"), QString(),
                            QStringLiteral("exe"));
    if (out.isEmpty()) return;
    TMovieFile movie;
    PrepareMovieSave(movie);
    movie.AttachedFile = MusicPath;
    try {
        TBusyCursor busy(FHost);
        SelfPlaying::Export(stub, out, movie);
    } catch (const EVexoError& e) {
        FHost->Error(e.Message());
    }
}

void TMainFrm::OpenExportClick() {
    if (!ConfirmDiscard()) return;
    const QString in =
        FHost->OpenFileName(Caption(TMainCommand::OpenExport), QStringLiteral("输出动画文件(*.exe)|*.exe"));
    if (in.isEmpty()) return;
    TMovieFile movie;
    PrepareMovieLoad(movie);
    try {
        TBusyCursor busy(FHost);
        // A false result without an exception returns silently.
        if (!SelfPlaying::Import(in, movie)) return;
    } catch (const EVexoError& e) {
        // A file that holds no animation, or a movie that cannot be read (a damaged body, a canvas
        // outside the bound), says why, as "打开动画" does; the document stays as it was.
        FHost->Error(e.Message());
        return;
    }
    if (ProgramFrm) {
        // The grid editor's own playback stops with the program it played, as after "打开动画".
        ProgramFrm->ToolButton7Click();
        ProgramFrm->RefreshLayerList();
        ProgramFrm->LayerGeometryChanged();
        ProgramFrm->ShowGridFileName({});
    }
    SizeCanvas(movie.Width, movie.Height, clBlack32);
    // Unlike a movie load, the view scale is not reset here.
    MusicPath = movie.AttachedFile;
    RefreshLayerList();
    RedrawCanvas();
    // The export holds the whole movie, but no movie file holds it: the title and the save dialog
    // forget the last movie file, so that a save cannot replace it with the imported movie unasked.
    MovieBacked = true;
    MovieFileName.clear();
    setWindowTitle(QStringLiteral("MainFrm"));
    MarkDocumentSaved();
}

// ---- dialogs

void TMainFrm::IntervalSelectClick() {
    TLayer* layer = FDesign->GetCurrentLayer();
    // With no current layer, or an empty one, there is nothing to select and no dialog opens.
    if (!layer || layer->GetCount() == 0) return;
    TSelectFrm dialog(this, this);
    dialog.SetMode(QStringLiteral("连续"));
    ExecDialog(dialog);
    RedrawCanvas();
}

void TMainFrm::CanvasSizeClick() {
    TWanggeOptionFrm dialog(this, this);
    dialog.SetCurrentSize(CanvasBitmap.Width(), CanvasBitmap.Height());
    ExecDialog(dialog);
}

void TMainFrm::SplitClick() {
    TDengDaiFrm dialog(this, this);
    ExecDialog(dialog);
    RedrawCanvas();
}

void TMainFrm::TileClick() {
    // Made once and reused; the selection is given again each time, so the dialog follows the
    // current grid target.
    if (!PingPuFrm) PingPuFrm = new TPingPuFrm(this, this);
    const TGridTarget target = GridTarget();
    PingPuFrm->SetSelection(target.Selection, target.LayerIndex);
    ExecDialog(*PingPuFrm);
    // The grid editor repaints at its current beat.
    if (ProgramFrm) ProgramFrm->RedrawGrid(ProgramFrm->CurrentBeat());
    RedrawCanvas();
}

void TMainFrm::MapToCellsClick() {
    const TGridTarget target = GridTarget();
    const TGridRect& r = target.Selection;
    // `QRect(QPoint, QPoint)` includes both corners, so Left 0 and Right 9 give a width of 10.
    MapSelectionToCells(*FDesign, QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)), target.LayerIndex,
                        FHost);
    RedrawCanvas();
}
