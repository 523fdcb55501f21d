#include "forge/app/Unit3.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include "forge/ChipImportUnit.h"
#include "forge/app/ForgeDialogHost.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/Stream.h"

namespace forge {

namespace {

/// A line edit never narrower than its placeholder text, in whatever font and style it has: the
/// layout asks it for at least the width at which the whole hint shows.
class TPlaceholderEdit : public QLineEdit {
public:
    QSize minimumSizeHint() const override {
        QSize size = QLineEdit::minimumSizeHint();
        size.setWidth(std::max(size.width(), PlaceholderWidth()));
        return size;
    }
    QSize sizeHint() const override {
        QSize size = QLineEdit::sizeHint();
        size.setWidth(std::max(size.width(), PlaceholderWidth()));
        return size;
    }

private:
    /// The edit's width whose text area holds the placeholder: the text area is what the style
    /// leaves of the edit's contents, less the text margins and two pixels each side.
    int PlaceholderWidth() const {
        if (placeholderText().isEmpty()) return 0;
        QStyleOptionFrame option;
        initStyleOption(&option);
        const int probe = 1000;
        option.rect = QRect(0, 0, probe, QLineEdit::sizeHint().height());
        const QMargins m = textMargins();
        const int area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
                         m.left() - m.right() - 4;
        const QMargins c = contentsMargins();
        return PlaceholderTextWidth() + (probe - area) + c.left() + c.right();
    }
    /// The least whole width at which the edit draws its placeholder without eliding it. Glyph
    /// advances are fractional: the text's width rounded to the nearest pixel can be a fraction
    /// short, and the edit then cuts the hint's end off ("用“浏览”选择芯片…").
    int PlaceholderTextWidth() const {
        const QString text = placeholderText();
        int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
        // A few pixels more at most, should the drawing measure the text wider still.
        for (int i = 0; i < 8 && fontMetrics().elidedText(text, Qt::ElideRight, width) != text; ++i)
            ++width;
        return width;
    }
};

} // namespace

TForm3::TForm3(IChipImportHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("芯片文件转成程序"));
    auto* grid = new QGridLayout;
    Edit1 = new QLineEdit;
    // The chip files are chosen with "浏览" only: their order decides which channels each holds,
    // so the box lists them, in that order, and takes no typing.
    Edit2 = new TPlaceholderEdit;
    Edit2->setReadOnly(true);
    Edit2->setPlaceholderText(QStringLiteral("用“浏览”选择芯片文件"));
    auto* browse1 = new QPushButton(QStringLiteral("浏览"));
    auto* browse2 = new QPushButton(QStringLiteral("浏览"));
    grid->addWidget(new QLabel(QStringLiteral("线路文件    ")), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(browse1, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("芯片文件    ")), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(browse2, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttons);
    connect(browse1, &QPushButton::clicked, this, [this] { BrowseWiringClick(); });
    connect(browse2, &QPushButton::clicked, this, [this] { BrowseChipsClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { Host->RunCommand([this] { OkClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm3::BrowseWiringClick() {
    const QString name =
        Host->ChipUi()->OpenFileName(QStringLiteral("线路文件"), QStringLiteral("线路文件(*.lnf)|*.lnf"));
    if (!name.isEmpty()) Edit1->setText(name);
}

void TForm3::BrowseChipsClick() {
    const QStringList names = Host->ChipUi()->OpenFileNames(
        QStringLiteral("芯片文件"), QStringLiteral("芯片文件(*.obj,*.bin)|*.obj;*.bin"));
    if (names.isEmpty()) return;
    // File k holds channels 8k + 1 to 8k + 8: the files go in the order of their numbers, not in
    // whichever order the dialog listed them, and the box shows that order.
    ChipFiles = ChipFileOrder(names);
    Edit2->setText(ChipFiles.join(QStringLiteral("; ")));
    Edit2->setToolTip(ChipFiles.join(u'\n'));
    Edit2->setCursorPosition(0);
}

void TForm3::OkClick() {
    HostUi* ui = Host->ChipUi();
    // A typed or edited wiring name is used as it stands, once it names a file.
    const QString wiring = Edit1->text().trimmed();
    if (wiring.isEmpty()) {
        ui->MessageBox(QStringLiteral("请选择线路文件"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    if (ChipFiles.isEmpty()) {
        ui->MessageBox(QStringLiteral("请选择芯片文件"), QStringLiteral("警告"), TMsgIcon::Warning);
        return;
    }
    // Every file is checked before anything changes: one that is missing, or that is no ordinary
    // file (a pipe would stop the program), is named and nothing is imported.
    for (const QString& name : QStringList(wiring) + ChipFiles) {
        QString problem;
        if (!QFileInfo::exists(name))
            problem = QStringLiteral("文件%1不存在").arg(name);
        else
            try {
                RequireOrdinaryFile(name);
            } catch (const EVexoError& e) {
                problem = e.Message();
            }
        if (!problem.isEmpty()) {
            ui->MessageBox(problem, QStringLiteral("警告"), TMsgIcon::Warning);
            return;
        }
    }
    Host->DefaultLevelTables();
    Host->ImportChipFiles(wiring, ChipFiles);
    accept();
}

} // namespace forge
