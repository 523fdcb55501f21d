/*
 * Implements the text dialog and the character splitter it uses for spread text. The constructor
 * fills the font, style, size and colour lists and sets up a preview line edit. FontListClick and
 * StyleListClick write into the preview's font, and SizeExit clamps the size text. Button1Click
 * copies the family, bold and italic from the preview, plus the size text, into the designer's
 * TextFont, then makes the shapes with TDesign::AddText.
 */
#include "studio/app/FontUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/DialogKit.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/vector/Design.h"
#include "studio/vector/GraphicsExt.h"

namespace {

// A colour box entry: the displayed name and the Windows colour value stored as the item's data.
struct TNamedColour {
    const char* Name;
    uint32_t Colour; // Windows colour value
};

// The colour box's standard colours.
const TNamedColour kColours[] = {
    {"黑色", 0x000000},   {"褐红色", 0x000080}, {"绿色", 0x008000},   {"橄榄色", 0x008080},
    {"藏青色", 0x800000}, {"紫色", 0x800080},   {"蓝绿色", 0x808000}, {"灰色", 0x808080},
    {"银色", 0xC0C0C0},   {"红色", 0x0000FF},   {"酸橙色", 0x00FF00}, {"黄色", 0x00FFFF},
    {"蓝色", 0xFF0000},   {"紫红色", 0xFF00FF}, {"浅绿色", 0xFFFF00}, {"白色", 0xFFFFFF},
};

// The order matters: StyleListClick reads entries 0 to 3 as regular, bold, italic and bold italic.
const char* const kStyles[] = {"常规", "粗体", "斜体", "粗斜体"};
// These are only suggestions: the box is editable, and SizeExit bounds whatever is typed.
const char* const kSizes[] = {"8",  "12", "16", "20", "24", "26",  "28",
                              "32", "38", "48", "56", "72", "100", "200"};

} // namespace

// Walks UTF-16 code units and takes two at once only when a high surrogate is directly followed by
// a low one, so a lone surrogate becomes a one-unit string. For example, "a", U+1F600, "b" (4
// units) gives three strings: "a", the pair, "b".
QStringList SplitCharacters(const QString& text) {
    QStringList characters;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        characters.append(text.mid(i, n));
        i += n;
    }
    return characters;
}

TFontFrm::TFontFrm(IDesignDialogHost* host, QWidget* parent) : QDialog(parent), Host(host) {
    setWindowTitle(QStringLiteral("字体 "));
    // The dialog deletes itself once closed, so no caller may use the object after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout;

    QFont preview(QStringLiteral("宋体"));
    preview.setPixelSize(37);
    FontList = new QListWidget(this);
    FontList->addItems(QFontDatabase::families());
    // Without "宋体" the list shows the font the text box really uses; a list with no current
    // item would take its first family on gaining focus and change the preview's font, and so
    // its height, after the dialog has been laid out.
    QList<QListWidgetItem*> song = FontList->findItems(QStringLiteral("宋体"), Qt::MatchExactly);
    if (song.isEmpty()) song = FontList->findItems(QFontInfo(preview).family(), Qt::MatchExactly);
    if (!song.isEmpty()) FontList->setCurrentItem(song.first());

    StyleList = new QListWidget(this);
    for (const char* style : kStyles)
        StyleList->addItem(QString::fromUtf8(style));
    StyleList->setCurrentRow(0);

    SizeBox = new QComboBox(this);
    SizeBox->setEditable(true);
    for (const char* size : kSizes)
        SizeBox->addItem(QString::fromLatin1(size));
    SizeBox->setCurrentText(QStringLiteral("72"));

    ColorBox = new QComboBox(this);
    for (const TNamedColour& c : kColours) {
        QPixmap swatch(16, 16);
        // A Windows colour keeps red in the low byte and blue in bits 16 to 23, so the bytes are
        // taken in reverse for QColor. For example, 0x0000FF gives pure red and 0xFF0000 gives
        // pure blue.
        swatch.fill(QColor(int(c.Colour & 0xFF), int((c.Colour >> 8) & 0xFF), int((c.Colour >> 16) & 0xFF)));
        ColorBox->addItem(QIcon(swatch), QString::fromUtf8(c.Name), QVariant::fromValue(c.Colour));
    }
    // findData compares against the uint32_t variants stored above, so the literal is cast to that
    // same type before matching.
    ColorBox->setCurrentIndex(ColorBox->findData(QVariant::fromValue(uint32_t(0x0000FF))));

    // The text box starts with the host's last text, so reopening the dialog offers the previous
    // input.
    Memo = new QLineEdit(Host->LastText(), this);
    Memo->setFont(preview);
    HollowCheck = new QCheckBox(QStringLiteral("空心字"), this);
    SpreadCheck = new QCheckBox(QStringLiteral("分散"), this);

    grid->addWidget(new QLabel(QStringLiteral("字体"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("字形"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("大小"), this), 0, 2);
    grid->addWidget(FontList, 1, 0);
    grid->addWidget(StyleList, 1, 1);
    grid->addWidget(SizeBox, 1, 2, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("颜色"), this), 2, 0);
    grid->addWidget(ColorBox, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("文本"), this), 3, 0);
    grid->addWidget(Memo, 4, 0, 1, 3);
    grid->addWidget(HollowCheck, 5, 0);
    grid->addWidget(SpreadCheck, 5, 1);
    DialogKit::AddButtons(this, grid, Button1, Button2);

    connect(FontList, &QListWidget::currentRowChanged, this, &TFontFrm::FontListClick);
    connect(StyleList, &QListWidget::currentRowChanged, this, &TFontFrm::StyleListClick);
    // editingFinished fires on Return or on loss of focus, so the size is clamped as soon as the
    // user leaves the box.
    connect(SizeBox->lineEdit(), &QLineEdit::editingFinished, this, &TFontFrm::SizeExit);
    connect(Button1, &QPushButton::clicked, this, &TFontFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFontFrm::FontListClick() {
    // The list can have no current item, for example when no "宋体" or fallback family was found at
    // construction.
    if (!FontList->currentItem()) return;
    QFont font = Memo->font();
    font.setFamily(FontList->currentItem()->text());
    Memo->setFont(font);
}

void TFontFrm::StyleListClick() {
    if (!StyleList->currentItem()) return;
    const QString style = StyleList->currentItem()->text();
    QFont font = Memo->font();
    // Styles are matched by their text rather than by row, so the order of kStyles decides the
    // meaning.
    if (style == QString::fromUtf8(kStyles[0])) {
        font.setBold(false), font.setItalic(false);
    } else if (style == QString::fromUtf8(kStyles[1])) {
        font.setBold(true), font.setItalic(false);
    } else if (style == QString::fromUtf8(kStyles[2])) {
        font.setBold(false), font.setItalic(true);
    } else if (style == QString::fromUtf8(kStyles[3])) {
        font.setBold(true), font.setItalic(true);
    } else {
        return;
    }
    Memo->setFont(font);
}

void TFontFrm::SizeExit() {
    bool ok = false;
    // toInt fails on empty text or a non-integer such as "12.5", which resets the size to "72".
    // "5" becomes "8", and "1500" becomes the MaxFontSize value.
    const int size = SizeBox->currentText().trimmed().toInt(&ok);
    if (!ok)
        SizeBox->setCurrentText(QStringLiteral("72"));
    else if (size < 8)
        SizeBox->setCurrentText(QStringLiteral("8"));
    else if (size > MaxFontSize)
        SizeBox->setCurrentText(QString::number(MaxFontSize));
}

void TFontFrm::Button1Click() {
    TDesign* design = Host->Design();
    // SizeExit runs first, so the toInt below always sees a whole number between 8 and
    // MaxFontSize.
    SizeExit();
    const uint32_t colour = ColorBox->currentData().toUInt();
    // Starting from the designer's current TextFont keeps every property the dialog does not set.
    QFont font = design->TextFont;
    font.setFamily(Memo->font().family());
    font.setBold(Memo->font().bold());
    font.setItalic(Memo->font().italic());
    font.setPointSize(SizeBox->currentText().toInt());
    design->TextFont = font;
    Host->SetCanvasPenColor(colour);
    // The snapshot is taken before any shape is added.
    design->SaveUndo();

    const bool filled = !HollowCheck->isChecked();
    const QString text = Memo->text();
    if (SpreadCheck->isChecked()) {
        const QStringList characters = SplitCharacters(text);
        if (!characters.isEmpty()) {
            // The selection is cleared once before the first character's shape is added.
            design->ClearSelection();
            design->AddText(50, characters.first(), filled, colour);
            // Each further character stands right of the shape made last.
            int x = 0;
            // x grows by the width of the current layer's last item after each character. If the
            // first shape is 30 wide, the second character goes at 80; if that one is 25 wide, the
            // third goes at 105. An empty layer adds nothing.
            for (qsizetype i = 1; i < characters.size(); ++i) {
                TLayer* layer = design->GetCurrentLayer();
                if (layer && layer->GetCount() > 0) {
                    QRect bounds;
                    layer->GetItem(layer->GetCount() - 1)->GetBoundsRect(bounds);
                    x += bounds.width();
                }
                design->AddText(50 + x, characters[i], filled, colour);
            }
        }
    } else {
        // The whole text becomes a single shape at x 50.
        design->AddText(50, text, filled, colour);
    }
    Host->RedrawCanvas();
    // The full text is stored even when it was spread into single characters.
    Host->SetLastText(text);
    accept();
}
