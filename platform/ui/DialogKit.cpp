/*
 * Builds small dialog pieces: spin boxes, a row of confirm and cancel buttons under a body layout
 * (for a whole dialog or for a tab page), icons drawn from text, and a width estimate for window
 * titles. The button helpers hand the new buttons back through reference parameters and leave
 * their connections to the caller.
 */
#include "platform/ui/DialogKit.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace DialogKit {

QSpinBox* Spin(QWidget* parent, int min, int max, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

void AddButtons(QDialog* dialog, QLayout* body, QPushButton*& ok, QPushButton*& cancel,
                const QString& cancelText) {
    ok = new QPushButton(QStringLiteral("确定"), dialog);
    // As the default button, the confirm button is the one that Enter presses.
    ok->setDefault(true);
    cancel = new QPushButton(cancelText, dialog);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The vertical layout is installed on the dialog and takes in the body and the button row, so
    // the dialog must not have a layout already.
    auto* all = new QVBoxLayout(dialog);
    all->addLayout(body);
    all->addLayout(buttons);
}

QWidget* AddTabPage(QTabWidget* tabs, const QString& caption, QLayout* body, QPushButton*& ok,
                    QPushButton*& cancel) {
    auto* page = new QWidget(tabs);
    ok = new QPushButton(QStringLiteral("确定"), page);
    cancel = new QPushButton(QStringLiteral("取消"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(page);
    all->addLayout(body);
    // The stretch pushes the buttons to the bottom of the page, whatever the height of its fields.
    all->addStretch(1);
    all->addLayout(buttons);
    tabs->addTab(page, caption);
    return page;
}

QIcon GlyphIcon(const QString& glyph) {
    // A 28×16 transparent canvas, drawn with the painter's default font and pen.
    QPixmap picture(28, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.drawText(picture.rect(), Qt::AlignCenter, glyph);
    // Painting is ended before the pixmap is turned into the icon.
    p.end();
    return QIcon(picture);
}

int TitleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Eight line heights allow for the icon and the buttons: a title 100 pixels wide in a font 16
    // pixels high needs 228.
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

} // namespace DialogKit
