#include "editors/Unit2.h"

#include <algorithm>

#include <QCloseEvent>
#include <QLabel>

#include "editors/WiringHost.h"

TForm2::TForm2(IWiringHost* host, QWidget* parent) : QWidget(parent, Qt::Window), Host(host) {
    resize(260, 200);
}

void TForm2::ShowList(const QStringList& lines) {
    for (QLabel* l : Labels)
        l->hide();
    if (LabelCount <= lines.size()) {
        while (LabelCount < lines.size() + 1) {
            auto* l = new QLabel(this);
            l->hide();
            l->move(20, LabelCount == 0 ? 20 : 20 * LabelCount + 20);
            l->setFixedHeight(15);
            Labels.push_back(l);
            ++LabelCount;
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        QLabel* l = Labels[size_t(i)];
        l->setText(lines[i] + QStringLiteral("     "));
        l->adjustSize();
        l->setFixedHeight(15);
        l->show();
    }
}

void TForm2::ShowOver(const QWidget* area) {
    if (!Placed && area) {
        // Shown without a place of its own, the window manager may put it over the tool bars;
        // room is left for a frame the window does not have yet.
        constexpr int Inset = 16;
        const QRect r(area->mapToGlobal(QPoint(0, 0)), area->size());
        move(std::max(r.left(), r.right() + 1 - width() - Inset), r.top() + Inset);
        Placed = true;
    }
    show();
}

void TForm2::closeEvent(QCloseEvent* event) {
    event->accept();
    if (Host) Host->WiringInfoClosed();
}
