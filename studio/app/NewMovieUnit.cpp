/*
 * Asks for a canvas width and height, plus a name field, and on OK asks the host for a new black
 * canvas of that size. BtnOKClick checks the numbers, then has the host make the canvas, empty the
 * design's undo and drop the music file before accepting. Any refusal leaves the dialog open with
 * a warning.
 */
#include "studio/app/NewMovieUnit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Bitmap32.h"
#include "platform/HostUi.h"
#include "platform/ui/DialogKit.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/vector/Design.h"

TNewMovieFrm::TNewMovieFrm(IDesignDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("新建动画"));
    auto* body = new QVBoxLayout;
    auto* nameForm = new QFormLayout;
    NameEdit = new QLineEdit(QStringLiteral("未命名"), this);
    nameForm->addRow(QStringLiteral("名称"), NameEdit);
    body->addLayout(nameForm);
    auto* size = new QGroupBox(QStringLiteral("画布大小"), this);
    auto* form = new QFormLayout(size);
    WidthEdit = new QLineEdit(QStringLiteral("800"), size);
    HeightEdit = new QLineEdit(QStringLiteral("600"), size);
    form->addRow(QStringLiteral("宽度(W)"), WidthEdit);
    form->addRow(QStringLiteral("高度(H)"), HeightEdit);
    body->addWidget(size);
    // The cancel button is also the Escape button (QDialog rejects on Escape).
    DialogKit::AddButtons(this, body, BtnOK, BtnCancel);
    connect(BtnOK, &QPushButton::clicked, this, &TNewMovieFrm::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TNewMovieFrm::BtnOKClick() {
    bool okWidth = false, okHeight = false;
    // Spaces around the digits are trimmed. Text such as "80a", or an empty field, fails the
    // conversion and gets the number warning.
    const int width = WidthEdit->text().trimmed().toInt(&okWidth);
    const int height = HeightEdit->text().trimmed().toInt(&okHeight);
    if (!okWidth || !okHeight) {
        Host->DialogUi()->Warning(QStringLiteral("请输入数字"));
        return;
    }
    // A canvas needs at least one pixel a side, and no more than the designer offers.
    if (width < 1 || height < 1 || width > MaxCanvasSide || height > MaxCanvasSide) {
        Host->DialogUi()->Warning(QStringLiteral("画布大小必须在1到%1像素之间").arg(MaxCanvasSide));
        return;
    }
    // Undo is cleared only after the new canvas exists, so no undo step leads back to the drawing
    // it replaced.
    Host->NewCanvas(width, height, clBlack32);
    Host->Design()->ClearUndo();
    Host->ClearMusicFile();
    accept();
}
