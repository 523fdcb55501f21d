/*
 * Collects a new grid's size, cell size, base-colour count, scan type and grid-line colour. The
 * constructor builds the form, optionally inside a titled group, and a click on the border swatch
 * reaches `ChooseColor` through the event filter. `Values` gathers the fields into a `TNewGrid`,
 * which "确定" passes to `Make` before accepting.
 */
#include "editors/NewUnit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/DialogKit.h"
#include "platform/ui/Swatch.h"
#include "studio/grid/PaletteFile.h"

namespace {

// Splits a colour value into its channels for the swatch and as the colour dialog's starting
// colour.
QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

TNewFrm::TNewFrm(TMake make, QWidget* parent, int cellWidth, int cellHeight, const QString& frame)
    : QDialog(parent), Make(std::move(make)) {
    setWindowTitle(QStringLiteral("网格规格"));
    auto* form = new QFormLayout;
    RowSpinEdit = DialogKit::Spin(this, 1, 3000, 8);
    ColSpinEdit = DialogKit::Spin(this, 1, 3000, 32);
    CelWSpinEdit = DialogKit::Spin(this, 1, 150, cellWidth);
    CelHSpinEdit = DialogKit::Spin(this, 1, 150, cellHeight);
    // Fields start at 8 rows, 32 columns, the caller's cell size and 3 base colours; scan type
    // starts at 1, "渐变扫描".
    ColorsSpinEdit = DialogKit::Spin(this, 1, 3, 3);
    BorderColour = new TSwatch(this);
    BorderColour->setFixedSize(40, 20);
    BorderColour->setFrameShape(QFrame::Box);
    BorderColour->setCursor(Qt::PointingHandCursor);
    BorderColour->installEventFilter(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("普通扫描"), QStringLiteral("渐变扫描")});
    ComboBox1->setCurrentIndex(1);
    form->addRow(QStringLiteral("行数"), RowSpinEdit);
    form->addRow(QStringLiteral("列数"), ColSpinEdit);
    form->addRow(QStringLiteral("网格宽"), CelWSpinEdit);
    form->addRow(QStringLiteral("网格高"), CelHSpinEdit);
    form->addRow(QStringLiteral("基色数"), ColorsSpinEdit);
    form->addRow(QStringLiteral("边框颜色"), BorderColour);
    form->addRow(QStringLiteral("扫描方式"), ComboBox1);
    // Paints the swatch from `Grid`'s starting value so it shows a colour before any pick.
    SetGridColour(Grid);
    QLayout* body = form;
    // With a title the form moves into a group box inside a vertical layout; an empty title hands
    // the form itself to `AddButtons`.
    if (!frame.isEmpty()) {
        auto* group = new QGroupBox(frame, this);
        group->setLayout(form);
        body = new QVBoxLayout;
        body->addWidget(group);
    }
    DialogKit::AddButtons(this, body, OkButton, CancelButton, QStringLiteral("取消(&C)"));
    connect(OkButton, &QPushButton::clicked, this, &TNewFrm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // An invalid `QColor` means the dialog was cancelled, so false leaves `Grid` unchanged; being
    // public, the callback can be replaced.
    ChooseColor = [this](TColor& color) {
        const QColor c = QColorDialog::getColor(ToQColor(color), this);
        if (!c.isValid()) return false;
        color = RGBColor(c.red(), c.green(), c.blue());
        return true;
    };
}

void TNewFrm::SetGridColour(TColor colour) {
    Grid = colour;
    BorderColour->SetColour(ToQColor(colour));
}

bool TNewFrm::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse presses on the swatch are taken and consumed; every other event goes to the base
    // filter.
    if (watched == BorderColour && event->type() == QEvent::MouseButtonPress) {
        BorderColourClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TNewFrm::BorderColourClick() {
    TColor colour = Grid;
    // With no callback set, a click changes nothing.
    if (ChooseColor && ChooseColor(colour)) SetGridColour(colour);
}

TNewGrid TNewFrm::Values() const {
    return {RowSpinEdit->value(),
            ColSpinEdit->value(),
            CelWSpinEdit->value(),
            CelHSpinEdit->value(),
            ColorsSpinEdit->value(),
            ComboBox1->currentIndex(),
            Grid};
}

void TNewFrm::OkButtonClick() {
    // `Make` runs while the dialog is still open; without one, OK only closes it.
    if (Make) Make(Values());
    accept();
}
