/*
 * Keeps a list of the editor's grid layers in step with the engine and lets the user pick, add,
 * open and delete layers. The engine's layers hold the Current flags and Refresh mirrors them as
 * list selections. Each change of the current layer ends in ShowCurrentLayer, which resets the
 * shown beat, the geometry, the beat range and the drawing, in that order.
 */
#include "studio/app/FrameLayerUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/HostUi.h"
#include "studio/app/CommandIds.h"
#include "studio/app/GridDialogHost.h"
#include "studio/app/ProgramLogic.h"
#include "studio/grid/FrameDesign.h"

TFrameLayerFrm::TFrameLayerFrm(IGridDialogHost* editor, QWidget* parent) : QDialog(parent), Editor(editor) {
    setWindowTitle(Caption(TProgramCommand::BeatLayers));
    // Closing frees the dialog, so a pointer to it is not valid after close.
    setAttribute(Qt::WA_DeleteOnClose);
    ListBox1 = new QListWidget(this);
    // Several rows may be selected, since more than one layer can be current, but a click still
    // makes only the first selected one current.
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* group = new QGroupBox(QStringLiteral("层操作"), this);
    auto* buttons = new QVBoxLayout(group);
    ButtonAdd = new QPushButton(QStringLiteral("添加新图层"), group);
    ButtonOpen = new QPushButton(QStringLiteral("打开新图层"), group);
    ButtonDelete = new QPushButton(QStringLiteral("删除图层"), group);
    buttons->addWidget(ButtonAdd);
    buttons->addWidget(ButtonOpen);
    buttons->addWidget(ButtonDelete);
    buttons->addStretch(1);
    auto* all = new QHBoxLayout(this);
    all->addWidget(ListBox1, 1);
    all->addWidget(group);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameLayerFrm::AddClick);
    connect(ButtonOpen, &QPushButton::clicked, this, &TFrameLayerFrm::OpenClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFrameLayerFrm::DeleteClick);
}

TFrameLayerFrm::~TFrameLayerFrm() = default;

void TFrameLayerFrm::Refresh() {
    // The list's signals are blocked while it is cleared and refilled, so the rebuild raises no
    // selection signals of its own.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    const TFrameDesignHelper& engine = Editor->GridEngine();
    for (int i = 0; i < engine.Layers.Count(); ++i) {
        // Labels count from 1, so layer 0 reads as 第1层.
        ListBox1->addItem(QStringLiteral("第%1层").arg(i + 1));
        ListBox1->item(i)->setSelected(engine.Layers.GetLayer(i)->Current);
    }
}

void TFrameLayerFrm::ShowCurrentLayer() {
    // Layers may differ in size and beat count, so the view restarts at beat 0 and takes the new
    // geometry before the range and the repaint use it.
    Editor->SetCurrentBeat(0);
    Editor->LayerGeometryChanged();
    Editor->UpdateBeatRange();
    Editor->RedrawGrid();
}

void TFrameLayerFrm::ListBox1Click() {
    TFrameDesignHelper& engine = Editor->GridEngine();
    int first = -1;
    for (int i = 0; i < ListBox1->count() && first < 0; ++i)
        if (ListBox1->item(i)->isSelected()) first = i;
    // With no row selected, or a row past the engine's layers, the current layers stay as they
    // were.
    if (first < 0 || first >= engine.Layers.Count()) return;
    engine.DeselectLayers();
    engine.Layers.GetLayer(first)->Current = true;
    ShowCurrentLayer();
}

void TFrameLayerFrm::AddClick() {
    Editor->AddGridLayer();
}

void TFrameLayerFrm::OpenClick() {
    const QStringList files =
        Editor->Ui()->OpenFileNames(QStringLiteral("打开"), ProgramLogic::GridOpenFilter());
    if (files.isEmpty()) return;
    Refresh();
    Editor->OpenGridFilesAsLayer(files);
}

void TFrameLayerFrm::DeleteClick() {
    TFrameDesignHelper& engine = Editor->GridEngine();
    if (ListBox1->count() == 0 || engine.Layers.Count() == 0) return;
    // The block-copy worker reads the layers' beats: they stay until it is done.
    engine.WaitForCopy();
    // With no row selected the index stays 0, so the first layer is removed.
    int index = 0;
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->isSelected()) {
            index = i;
            break;
        }
    if (index >= engine.Layers.Count()) return;
    engine.Layers.Delete(index);
    // The journals name layers by index; they cannot be replayed once a layer is gone.
    engine.GridSizeChanged();
    Editor->DataLayerDeleted(index);
    // The first remaining layer becomes the only current one; with none left, no layer is current.
    engine.DeselectLayers();
    if (engine.Layers.Count() > 0) engine.Layers.GetLayer(0)->Current = true;
    Editor->RefreshLayerList();
    Refresh();
    ShowCurrentLayer();
}
