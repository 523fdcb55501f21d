/*
 * Tests a numeric line edit with an attached arrow button by sending it synthetic key, focus and
 * click events and checking its text, limits, accepted characters, beeps and layout. Each test
 * builds its own widget. The fixture forces the C locale so that "." is the decimal separator and
 * values print predictably. A subclass counts beeps so that refused input can be checked by count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include "studio/app/XSpinEdit.h"

namespace {

/// Counts the beeps instead of sounding them.
class TCountingSpinEdit : public TXSpinEdit {
public:
    // Tests compare this against exact totals, so each refused key or arrow press must call Beep
    // exactly once.
    int Beeps = 0;

protected:
    void Beep() override { ++Beeps; }
};

class XSpinEditTest : public ::testing::Test {
protected:
    // Saves the caller's default locale before forcing C; TearDown restores it, so the German
    // locale set in one test does not leak into later ones.
    void SetUp() override {
        Saved = QLocale();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { QLocale::setDefault(Saved); }
    QLocale Saved;
};

// Sends only a press, never a release. The text argument carries the character the widget filters;
// arrow keys are sent with no text.
void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

// Each character is sent with its own code point as the key code, plus itself as the text.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text)
        Key(w, c.unicode(), QString(c));
}

// Losing focus is what makes the edit apply its limits to typed text.
void Leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Minimum and maximum both 0 mean no limits, as the CheckValue cases below show. The initial text
// is a plain "0", not "0.00".
TEST_F(XSpinEditTest, StartsAtZeroWithUnitStepAndNoLimits) {
    TXSpinEdit edit;
    EXPECT_EQ(edit.text(), "0");
    EXPECT_EQ(edit.Increment, 1.0L);
    EXPECT_EQ(edit.MinValue, 0.0L);
    EXPECT_EQ(edit.MaxValue, 0.0L);
    EXPECT_TRUE(edit.EditorEnabled());
    EXPECT_EQ(edit.Button->size(), QSize(15, 17));
}

// Typed text stays as typed until focus-out, then 12 is limited to 10 and reformatted to two
// decimals, with no beep.
TEST_F(XSpinEditTest, TypedValueAboveTheLimitIsLimitedOnLeaving) {
    TCountingSpinEdit edit;
    edit.MaxValue = 10;
    edit.clear();
    Type(&edit, "12");
    EXPECT_EQ(edit.text(), "12");
    Leave(&edit);
    EXPECT_EQ(edit.text(), "10.00");
    EXPECT_EQ(edit.Beeps, 0);
}

// A value within the limits is not reformatted on leaving: "7.5" stays "7.5", not "7.50".
TEST_F(XSpinEditTest, ValueWithinLimitsIsLeftAsTypedOnLeaving) {
    TXSpinEdit edit;
    edit.MaxValue = 10;
    edit.setText("7.5");
    Leave(&edit);
    EXPECT_EQ(edit.text(), "7.5");
}

// Limits apply only when Min differs from Max: {0,0} and {5,5} pass any value, {0,10} turns 12
// into 10 and -1 into 0, and -2 already at the bound -2 stays.
TEST_F(XSpinEditTest, CheckValueLimitsOnlyWhenTheLimitsDiffer) {
    struct Case {
        long double Min, Max, In, Out;
    } cases[] = {
        {0, 0, 12345.5L, 12345.5L}, {0, 0, -3, -3}, {0, 10, 12, 10}, {0, 10, -1, 0},
        {0, 10, 4.25L, 4.25L},      {5, 5, 99, 99}, {-2, 2, -2, -2},
    };
    TXSpinEdit edit;
    for (const Case& c : cases) {
        edit.MinValue = c.Min;
        edit.MaxValue = c.Max;
        EXPECT_EQ(edit.CheckValue(c.In), c.Out)
            << double(c.Min) << ".." << double(c.Max) << " " << double(c.In);
    }
}

// SetValue limits first, then prints two decimals: -1234567.125 shows as "-1234567.13", and 0 with
// the range 0.5..20 shows as "0.50".
TEST_F(XSpinEditTest, SettingTheValueShowsTwoDecimals) {
    TXSpinEdit edit;
    edit.SetValue(1.5L);
    EXPECT_EQ(edit.text(), "1.50");
    edit.SetValue(-1234567.125L);
    EXPECT_EQ(edit.text(), "-1234567.13");
    edit.MinValue = 0.5L;
    edit.MaxValue = 20;
    edit.SetValue(0);
    EXPECT_EQ(edit.text(), "0.50");
}

// Unparsable text, including "inf", "nan", "1.2.3" and "1,5" under the C locale, reads as MinValue
// (1). Surrounding spaces are tolerated.
TEST_F(XSpinEditTest, TextThatIsNoNumberReadsAsTheLowerLimit) {
    TXSpinEdit edit;
    edit.MinValue = 1;
    edit.MaxValue = 9;
    for (const char* text : {"abc", "", "1,5", "inf", "nan", "1.2.3"}) {
        edit.setText(text);
        EXPECT_EQ(edit.Value(), 1.0L) << text;
    }
    edit.setText(" 2.5 ");
    EXPECT_EQ(edit.Value(), 2.5L);
}

// Under the German locale the comma is used for parsing, formatting and key filtering: "2,5" plus
// 1 prints "3,50", and "." is refused.
TEST_F(XSpinEditTest, ReadsAndWritesTheLocalesDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TCountingSpinEdit edit;
    edit.setText("2,5");
    EXPECT_EQ(edit.Value(), 2.5L);
    edit.SetValue(edit.Value() + 1);
    EXPECT_EQ(edit.text(), "3,50");
    EXPECT_TRUE(edit.IsValidChar(','));
    EXPECT_FALSE(edit.IsValidChar('.'));
}

TEST_F(XSpinEditTest, EnteringSelectsAllTextOnlyWithAutoSelect) {
    TXSpinEdit edit;
    edit.setText("12.5");
    edit.deselect();
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.selectedText(), "12.5");
    edit.AutoSelect = false;
    edit.deselect();
    QApplication::sendEvent(&edit, &in);
    EXPECT_EQ(edit.selectedText(), "");
}

// With step 0.5 and range 0..1: Up gives 0.50, a click gives 1.00, and a further Up stays at 1.00.
// One Down and two clicks give 0.50, 0.00, then 0.00 again, held at the lower limit.
TEST_F(XSpinEditTest, ArrowsStepByTheIncrement) {
    TXSpinEdit edit;
    edit.Increment = 0.5L;
    edit.MaxValue = 1;
    Key(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "0.50");
    edit.Button->UpButton->click();
    EXPECT_EQ(edit.text(), "1.00");
    Key(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), "1.00");
    Key(&edit, Qt::Key_Down);
    edit.Button->DownButton->click();
    edit.Button->DownButton->click();
    EXPECT_EQ(edit.text(), "0.00");
}

// Both the key arrow and the button arrow beep and leave the unformatted "0" untouched.
TEST_F(XSpinEditTest, ReadOnlyEditBeepsOnTheArrows) {
    TCountingSpinEdit edit;
    edit.setReadOnly(true);
    Key(&edit, Qt::Key_Up);
    edit.Button->DownButton->click();
    EXPECT_EQ(edit.text(), "0");
    EXPECT_EQ(edit.Beeps, 2);
}

// Backspace, Ctrl+C, Ctrl+V, Ctrl+X, Escape and Tab are accepted as control characters; CR and DEL
// are not. With the editor off, only the copy, paste and cut codes remain valid.
TEST_F(XSpinEditTest, ValidCharacters) {
    TXSpinEdit edit;
    const QString valid = "+-0123456789.";
    for (QChar c : valid)
        EXPECT_TRUE(edit.IsValidChar(c)) << c.toLatin1();
    for (char16_t c : {u'a', u'e', u' ', u',', u'\r', u'中', u'\x7f'})
        EXPECT_FALSE(edit.IsValidChar(QChar(c))) << int(c);
    for (char16_t c : {u'\b', u'\x03', u'\x16', u'\x18', u'\x1b', u'\t'})
        EXPECT_TRUE(edit.IsValidChar(QChar(c))) << int(c);

    edit.SetEditorEnabled(false);
    for (QChar c : valid + " \b")
        EXPECT_FALSE(edit.IsValidChar(c)) << int(c.unicode());
    for (char16_t c : {u'\x03', u'\x16', u'\x18'})
        EXPECT_TRUE(edit.IsValidChar(QChar(c))) << int(c);
}

// "x" and Return each beep, for 2 in total, while the digits and Backspace go through.
TEST_F(XSpinEditTest, InvalidKeysAreDiscardedWithABeep) {
    TCountingSpinEdit edit;
    edit.clear();
    Type(&edit, "1x2");
    Key(&edit, Qt::Key_Return, "\r");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(edit.Beeps, 2);
    Key(&edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.text(), "1");
}

// Records the keys that its children leave to it.
class TKeyParent : public QWidget {
public:
    std::vector<int> Keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { Keys.push_back(event->key()); }
};

// Return is refused with a beep yet still reaches the parent window, while the refused "a" is
// swallowed. The parent owns and deletes the edit.
TEST_F(XSpinEditTest, EnterIsRefusedButReachesTheWindow) {
    TKeyParent parent;
    auto* edit = new TCountingSpinEdit;
    edit->setParent(&parent);
    Key(edit, Qt::Key_Return, "\r");
    Key(edit, Qt::Key_A, "a");
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(edit->Beeps, 2);
    EXPECT_EQ(parent.Keys, std::vector<int>({Qt::Key_Return}));
}

// "4", "5" and Backspace each beep, for 3 in total. Home, Delete, paste and cut then change
// nothing and add no beep. The widget is not made read-only, and the arrows still step 3 to 5.
TEST_F(XSpinEditTest, EditorOffRefusesTypingButTheArrowsStillStep) {
    TCountingSpinEdit edit;
    edit.SetEditorEnabled(false);
    edit.setText("3");
    edit.end(false);
    Type(&edit, "45");
    Key(&edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(edit.text(), "3");
    EXPECT_EQ(edit.Beeps, 3);

    // Keys that are no characters cannot change the text either.
    Key(&edit, Qt::Key_Home);
    Key(&edit, Qt::Key_Delete, QString(QChar(0x7f)));
    QApplication::clipboard()->setText("99");
    Key(&edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    edit.selectAll();
    Key(&edit, Qt::Key_X, "\x18", Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "3");
    EXPECT_FALSE(edit.isReadOnly());

    Key(&edit, Qt::Key_Up);
    edit.Button->UpButton->click();
    EXPECT_EQ(edit.text(), "5.00");
    EXPECT_EQ(edit.Beeps, 3);
}

TEST_F(XSpinEditTest, CutAndPasteWorkWithTheEditorOn) {
    TXSpinEdit edit;
    edit.clear();
    QApplication::clipboard()->setText("42");
    Key(&edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "42");
    edit.selectAll();
    Key(&edit, Qt::Key_X, "\x18", Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "");
}

TEST_F(XSpinEditTest, KeepsItsMinimumHeightAndPlacesTheArrowsAtTheRight) {
    TXSpinEdit edit;
    const int h = edit.fontMetrics().height();
    const int sys = QFontMetrics(QApplication::font()).height();
    // With h = sys = 16 this gives 4 + 16 + 4 + 2 = 26.
    EXPECT_EQ(edit.MinHeight(), 4 + h + std::min(h, sys) / 4 + 2);
    EXPECT_GE(edit.minimumHeight(), edit.MinHeight());

    edit.resize(100, 30);
    edit.show();
    // With a frame, the button sits 5 pixels in from the right edge and is 25 high in a widget 30
    // high. The text margin reserves its 15 pixels plus 5 plus 2.
    EXPECT_EQ(edit.Button->geometry(), QRect(100 - 15 - 5, 0, 15, 25));
    EXPECT_EQ(edit.textMargins().right(), 15 + 5 + 2);
    edit.setFrame(false);
    edit.resize(120, 30);
    QApplication::processEvents();
    // Without a frame, the button touches the right edge and starts 1 pixel down.
    EXPECT_EQ(edit.Button->geometry(), QRect(120 - 15, 1, 15, 27));
}

} // namespace
