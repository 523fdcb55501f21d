/*
 * Tests the designer's text dialog through TDesignDialogTestHost. The tests cover splitting text
 * into characters, the dialog's starting values, the style list and the size box's limits, and the
 * shapes that OK adds to the current layer. With spreading, OK adds one filled shape per
 * character; without it, the whole text becomes one shape, left hollow when that box is ticked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "studio/app/FontUnit.h"
#include "studio/vector/GraphicsExt.h"
#include "tests/app/DesignDialogTestHost.h"

TEST(FontTest, SplitsTextIntoCharacters) {
    struct TCase {
        QString Text;
        QStringList Characters;
    };
    // The last case holds a four-byte UTF-8 character, which QString stores as two UTF-16 units;
    // it must still come out as one entry.
    const std::vector<TCase> cases = {
        {QString(), {}},
        {QStringLiteral("a中b"), {"a", QStringLiteral("中"), "b"}},
        {QStringLiteral("灯 光"), {QStringLiteral("灯"), " ", QStringLiteral("光")}},
        {QString::fromUtf8("x\xF0\x9F\x92\xA1"), {"x", QString::fromUtf8("\xF0\x9F\x92\xA1")}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SplitCharacters(c.Text), c.Characters) << c.Text.toStdString();
}

TEST(FontTest, DefaultsStylesAndSizeRules) {
    TDesignDialogTestHost host;
    // QPointer turns null when the dialog is deleted, which the end of the test uses to see that
    // closing frees it.
    QPointer<TFontFrm> frm = new TFontFrm(&host);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("字体 "));
    EXPECT_EQ(frm->SizeBox->currentText(), "72");
    EXPECT_EQ(frm->ColorBox->currentData().toUInt(), 0x0000FFu);
    EXPECT_EQ(frm->Memo->font().pixelSize(), 37);
    EXPECT_EQ(frm->Memo->text(), QStringLiteral("旧")); // the designer's last text

    struct TStyle {
        int Row;
        bool Bold, Italic;
    };
    // Row 0 comes last so the font ends plain, after checking that rows 1 to 3 set bold, italic
    // and both.
    for (const TStyle& s :
         {TStyle{1, true, false}, TStyle{2, false, true}, TStyle{3, true, true}, TStyle{0, false, false}}) {
        frm->StyleList->setCurrentRow(s.Row);
        EXPECT_EQ(frm->Memo->font().bold(), s.Bold) << s.Row;
        EXPECT_EQ(frm->Memo->font().italic(), s.Italic) << s.Row;
    }

    // Each pair is typed text and what SizeExit leaves in the box: below 8 becomes 8, above 1000
    // becomes 1000, and empty or non-numeric text falls back to 72.
    const std::pair<const char*, const char*> sizes[] = {
        {"5", "8"}, {"abc", "72"}, {"", "72"}, {"12", "12"}, {"5000", "1000"}};
    for (const auto& [typed, shown] : sizes) {
        frm->SizeBox->setCurrentText(typed);
        frm->SizeExit();
        EXPECT_EQ(frm->SizeBox->currentText(), shown) << typed;
    }
    frm->close();
    // close() only schedules the deletion; flushing deferred deletes runs it before the null
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frm.isNull());
}

TEST(FontTest, SpreadTextMakesOneShapePerCharacterSideBySide) {
    TDesignDialogTestHost host;
    auto* frm = new TFontFrm(&host);
    frm->Memo->setText(QStringLiteral("A中B"));
    frm->SpreadCheck->setChecked(true);
    frm->SizeBox->setCurrentText("5");
    // The colour is chosen by its item data, 0x00FF00, not by its text.
    frm->ColorBox->setCurrentIndex(frm->ColorBox->findData(QVariant::fromValue(uint32_t(0x00FF00))));
    frm->Button1Click();
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_EQ(host.Last, QStringLiteral("A中B"));
    EXPECT_EQ(host.PenColor, 0x00FF00u);
    EXPECT_EQ(host.UndoCount(), 1);
    EXPECT_EQ(host.Redraws, 1);
    // A size below 8 reads 8, which the text shape raises to 72.
    EXPECT_EQ(frm->SizeBox->currentText(), "8");
    EXPECT_EQ(host.Engine.TextFont.pointSize(), 72);
    ASSERT_EQ(host.Layer().GetCount(), 3);
    QRect previous;
    for (int i = 0; i < 3; ++i) {
        TGraphicBase* shape = host.Layer().GetItem(i);
        EXPECT_EQ(shape->GetPenColor(), 0x00FF00u);
        EXPECT_TRUE(shape->GetFilled());
        QRect b;
        shape->GetBoundsRect(b);
        if (i > 0) {
            // Each character's shape must start at least halfway across the previous one, so the
            // characters run left to right.
            EXPECT_GE(b.left(), previous.left() + previous.width() / 2) << i;
        }
        previous = b;
    }
    delete frm;

    // Without spreading the whole text is one hollow shape.
    TDesignDialogTestHost h;
    auto* one = new TFontFrm(&h);
    one->Memo->setText(QStringLiteral("AB"));
    one->HollowCheck->setChecked(true);
    one->Button1Click();
    ASSERT_EQ(h.Layer().GetCount(), 1);
    EXPECT_FALSE(h.Layer().GetItem(0)->GetFilled());
    delete one;
}
