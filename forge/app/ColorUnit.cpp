/*
 * Palette window built on the shared ::TColorFrm that overrides how the colour library is built,
 * sized and drawn. The constructor rewires the two combo boxes: the level box sets Levels and
 * refreshes the library, and the mode box sets MixMode when InitLibrary runs. InitLibrary takes
 * base colours from the current palette layer and builds Library with PaletteLibrary::Build.
 * SizeLibrary then sizes Image1 from Library or BaseColors.
 */
#include "forge/app/ColorUnit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>

#include "forge/PaletteLibrary.h"
#include "editors/Unit5.h"
#include "studio/grid/PaletteFile.h"

namespace forge {

TColorFrm::TColorFrm(IPaletteHost* host, HostUi* ui, QWidget* parent) : ::TColorFrm(host, ui, parent) {
    // The two boxes get this window's choices; their old handlers go first.
    disconnect(ComboBox1, nullptr, this, nullptr);
    disconnect(ComboBox2, nullptr, this, nullptr);
    ComboBox1->clear();
    for (int l : PaletteLibrary::LevelItems())
        ComboBox1->addItem(QString::number(l));
    // No level is shown as chosen at first, while Levels starts at 16 below.
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->clear();
    ComboBox2->addItems({QStringLiteral("纯色"), QStringLiteral("混合色")});
    ComboBox2->setEditable(true);
    ComboBox2->setCurrentIndex(0);
    // Connected only after the items are filled, so clearing and refilling the boxes does not run
    // these handlers.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { LevelBoxChange(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
    Levels = 16;
    MixMode = false;
    for (QWidget* w : std::initializer_list<QWidget*>{LabStart, LabEnd, lblStart, LblEnd, RadioGroup1})
        w->hide();
    SpinEditDelCount->setRange(1, 10);
    RadioEnd->setChecked(true);
    Form5 = new TForm5(this, ui, this);
    Form5->setModal(false);
    DrawEditPalette();
}

void TColorFrm::LevelBoxChange() {
    const int i = ComboBox1->currentIndex();
    const auto& items = PaletteLibrary::LevelItems();
    // Index -1 (nothing chosen) or an index out of range leaves Levels unchanged.
    if (i < 0 || i >= int(items.size())) return;
    Levels = items[size_t(i)];
    RefreshLibrary();
}

void TColorFrm::InitLibrary() {
    const TPaletteLayer layer = Layer();
    BaseColors =
        layer.Present ? PaletteFile::BaseColors(layer.ColorCount, layer.Gradient) : std::vector<::TColor>{};
    // No palette layer present, or no base colours, leaves an empty library.
    if (BaseColors.empty()) {
        Library.clear();
        return;
    }
    MixMode = ComboBox2->currentIndex() == 1;
    const auto lib = PaletteLibrary::Build(std::vector<TColor>(BaseColors.begin(), BaseColors.end()),
                                           layer.Gradient, Levels, MixMode);
    Library.assign(lib.begin(), lib.end());
}

void TColorFrm::SizeLibrary() {
    const TPaletteLayer layer = Layer();
    // Gradient layers size by library rows and others by base-colour count; the non-gradient width
    // is fixed at 577.
    const int rows = layer.Gradient ? int(Library.size()) : int(BaseColors.size());
    const PaletteFile::TLibrarySize size = PaletteFile::LibrarySize(Levels, rows, layer.Gradient);
    Image1->SetPictureSize(layer.Gradient ? PaletteLibrary::ImageWidth(Levels) : 577, size.Height);
}

void TColorFrm::DrawEditPalette() {
    // A non-empty palette is drawn by the base class; only the empty case is drawn here.
    if (!EditPalette.empty()) {
        ::TColorFrm::DrawEditPalette();
        return;
    }
    // The empty palette on the strip's own background.
    QImage& image = ImageColor->Picture;
    image.fill(QColor(212, 208, 200));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    QFont font = p.font();
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(QColor(253, 0, 0));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("--------------空--------------"));
    p.end();
    ImageColor->Changed();
}

void TColorFrm::BtnOpenClick() {
    Form5->show();
    Form5->raise();
}

} // namespace forge
