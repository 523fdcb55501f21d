/*
 * Builds the dialog that sets the shape of a new grid program: spin boxes for rows, columns, cell
 * width, cell height and base colour count, a clickable colour swatch for the grid lines, and a
 * scan-type choice. `Grid` holds the chosen line colour, and `SetGridColour` keeps it and the
 * swatch's look in step. The event filter turns a press on the swatch into a colour picker. "确定"
 * hands every value to the main window's `NewProgram` through `RunCommand`, then closes the dialog
 * with accept.
 */
#include "forge/app/NewUnit.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "forge/app/MainUnit.h"

namespace forge {

namespace {
// The range is set before the value: a QSpinBox starts with the range 0 to 99, so a starting value
// above 99 set first would be clamped.
QSpinBox* Spin(int min, int max, int value) {
    auto* s = new QSpinBox;
    s->setRange(min, max);
    s->setValue(value);
    return s;
}
} // namespace

TNewFrm::TNewFrm(TMainFrm* main) : QDialog(main), Main(main) {
    setWindowTitle(QStringLiteral("网格规格"));
    auto* group = new QGroupBox(QStringLiteral("定义网格"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("行数"), RowSpinEdit = Spin(1, 3000, 8));
    form->addRow(QStringLiteral("列数"), ColSpinEdit = Spin(1, 3000, 32));
    form->addRow(QStringLiteral("网格宽"), CelWSpinEdit = Spin(1, 150, 22));
    form->addRow(QStringLiteral("网格高"), CelHSpinEdit = Spin(1, 150, 35));
    form->addRow(QStringLiteral("基色数"), ColorsSpinEdit = Spin(1, 3, 3));
    BorderColour = new QLabel;
    BorderColour->setFixedSize(40, 20);
    BorderColour->setCursor(Qt::PointingHandCursor);
    // Presses on the label only reach `eventFilter` because the dialog filters its events.
    BorderColour->installEventFilter(this);
    form->addRow(QStringLiteral("边框颜色"), BorderColour);
    ComboBox1 = new QComboBox;
    ComboBox1->addItems({QStringLiteral("普通扫描"), QStringLiteral("渐变扫描")});
    // The second item, "渐变扫描", is the default. `NewProgram` receives the index itself: 0 or 1.
    ComboBox1->setCurrentIndex(1);
    form->addRow(QStringLiteral("扫描方式"), ComboBox1);
    // This must come after `BorderColour` exists, since `SetGridColour` styles it. It paints the
    // swatch in `Grid`'s starting grey.
    SetGridColour(Grid);

    OkButton = new QPushButton(QStringLiteral("确定"));
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"));
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

// Stores the colour and shows it as the swatch's background. The thin black border keeps a pale
// colour visible against the dialog.
void TNewFrm::SetGridColour(TColor colour) {
    Grid = colour;
    BorderColour->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid black;").arg(ToQColor(colour).name()));
}

bool TNewFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BorderColour && event->type() == QEvent::MouseButtonPress) {
        // Cancelling the picker gives an invalid colour, which leaves `Grid` as it was. The press
        // is consumed in either case.
        const QColor c = QColorDialog::getColor(ToQColor(Grid), this);
        if (c.isValid()) SetGridColour(FromQColor(c));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TNewFrm::OkButtonClick() {
    // The spin boxes and combo are read inside the lambda, at the moment `RunCommand` runs it. The
    // dialog is accepted afterwards.
    Main->RunCommand([this] {
        Main->NewProgram(RowSpinEdit->value(), ColSpinEdit->value(), CelWSpinEdit->value(),
                         CelHSpinEdit->value(), ColorsSpinEdit->value(), ComboBox1->currentIndex(), Grid);
    });
    accept();
}

} // namespace forge
