#include "forge/app/CodeUnit.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace forge {

TCodeFrm::TCodeFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("查看代码"));
    setModal(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    resize(520, 420);
}

void TCodeFrm::SetLines(const QStringList& lines) {
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TCodeFrm::hideEvent(QHideEvent* event) {
    Memo1->clear();
    QDialog::hideEvent(event);
}

} // namespace forge
