/*
 * Non-modal, read-only list window over a TCodeListModel. SetListing gives the model a layer
 * getter and the channels, then scrolls to the top. Refresh does nothing while the window is
 * hidden, and hiding the window clears the model.
 */
#include "forge/app/CodeUnit.h"

#include <QFontDatabase>
#include <QListView>
#include <QVBoxLayout>

#include "forge/CodeListUnit.h"

namespace forge {

TCodeFrm::TCodeFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("查看代码"));
    setModal(false);
    Model = new TCodeListModel(this);
    List = new QListView(this);
    // Every line has the same number of digits: the view never measures the rows one by one.
    List->setUniformItemSizes(true);
    List->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    List->setModel(Model);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List);
    resize(520, 420);
}

void TCodeFrm::SetListing(std::function<const TLayer*()> layer, std::vector<TLineData> channels) {
    Model->SetListing(std::move(layer), std::move(channels));
    List->scrollToTop();
}

void TCodeFrm::Refresh() {
    // A hidden window skips the work, because its model is cleared on hide anyway.
    if (isVisible()) Model->Refresh();
}

void TCodeFrm::hideEvent(QHideEvent* event) {
    Model->Clear();
    QDialog::hideEvent(event);
}

} // namespace forge
