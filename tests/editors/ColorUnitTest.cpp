/*
 * Drives the palette window (TColorFrm) and its file chooser (TForm5) with synthetic mouse, key
 * and button events, then checks the window's fields, its drawn images and the calls it made on
 * the host. TFakeHost stands in for the grid editor: it hands out a fixed layer description and
 * palette, keeps whatever palette is written back, and records strip redraws and current-colour
 * changes. ScriptedHostUi collects the message boxes and file-dialog filters and answers save
 * prompts from a queue. TWindow builds the window over these two, sets the level count before
 * showing it, and turns library cells into pixel centres so that clicks land inside a cell. The
 * last test calls DrawPalette directly to check slot layout, squeezing and the empty strip.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ScriptedHostUi.h"
#include "editors/ColorUnit.h"
#include "editors/PaletteHost.h"
#include "editors/Unit5.h"
#include "support/TestFiles.h"

namespace {

// The grid editor as the palette window sees it.
struct TFakeHost : IPaletteHost {
    // Layer description returned to the window; a TWindow overwrites it before the window is
    // built, and a test may change it later to switch to a normal program.
    TPaletteLayer LayerInfo{true, 1, true};
    // Palette the window copies when shown and that SetPalette replaces, so tests can tell a
    // working copy from a written-back palette.
    std::vector<TColor> Pal;
    // Counts DrawPaletteStrip calls; the 隐藏 test expects exactly one redraw per write-back.
    int StripDraws = 0;
    // Each SetCurrentColor call is appended, so an empty vector proves the window never changed
    // the current colour.
    std::vector<TColor> CurrentColours;

    TPaletteLayer PaletteLayer() const override { return LayerInfo; }
    std::vector<TColor> Palette() const override { return Pal; }
    void SetPalette(const std::vector<TColor>& colours) override { Pal = colours; }
    void DrawPaletteStrip() override { ++StripDraws; }
    void SetCurrentColor(TColor color) override { CurrentColours.push_back(color); }
};

// Reads one pixel back as a TColor, dropping alpha, so drawn images can be compared with library
// and palette entries.
TColor PixelAt(const QImage& img, int x, int y) {
    const QRgb p = img.pixel(x, y);
    return RGBColor(qRed(p), qGreen(p), qBlue(p));
}

// Sends the press synchronously; the same button is passed as both the trigger and the held
// buttons, as a real press reports it.
void Press(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, button,
                  mods);
    QApplication::sendEvent(w, &e);
}

// A move with no button held, which the window treats as hovering and answers in its status bar.
void Move(QWidget* w, int x, int y) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Types over the whole text of a line edit, key by key, as a user does.
void Type(QLineEdit* edit, const QString& text) {
    // Focus plus selectAll make the first typed key replace the old text, so the edit ends up
    // holding exactly the given text.
    edit->setFocus();
    edit->selectAll();
    for (QChar c : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &k);
    }
}

// The window over a fake host, shown as the editor shows it.
struct TWindow {
    TFakeHost Host;
    ScriptedHostUi Ui;
    std::unique_ptr<TColorFrm> Frm;

    // Host fields are set before the window is built and SetLevels runs before show, because
    // showing builds the library from the layer and the level count. Frm keeps pointers to Host
    // and Ui, so a TWindow must stay where it was built.
    explicit TWindow(TPaletteLayer layer, std::vector<TColor> palette = {}, int levels = 16) {
        Host.LayerInfo = layer;
        Host.Pal = std::move(palette);
        Frm = std::make_unique<TColorFrm>(&Host, &Ui);
        Frm->SetLevels(levels);
        Frm->show();
    }
    // Centre of a library cell in a gradient program.
    QPoint Cell(int col, int row) const {
        const QImage& img = Frm->Image1->Picture;
        // Integer division over the whole picture, rules included: at 16 levels on 640 x 129, a
        // cell is 40 x 129 and Cell(3, 0) is (140, 64).
        const int w = img.width() / Frm->Levels, h = img.height() / int(Frm->Library.size());
        return {col * w + w / 2, row * h + h / 2};
    }
    void Click(int col, int row, Qt::MouseButton b = Qt::LeftButton,
               Qt::KeyboardModifiers m = Qt::NoModifier) {
        const QPoint p = Cell(col, row);
        Press(Frm->Image1, p.x(), p.y(), b, m);
    }
};

// Expected red entry of a one-row, 16-level gradient: column 0 gives 255 and column 15 gives 0, in
// steps of 17.
TColor Red16(int col) {
    return RGBColor(255 - 17 * col, 0, 0);
}

// Both ends are included and the walk goes backwards when from > to: ReadFrom(v, 14, 2) yields
// entries 14, 13, ..., 2, which is 13 colours. Both indices must lie inside v.
std::vector<TColor> ReadFrom(const std::vector<TColor>& v, int from, int to) {
    std::vector<TColor> out;
    for (int k = from;; k += from <= to ? 1 : -1) {
        out.push_back(v[size_t(k)]);
        if (k == to) break;
    }
    return out;
}

} // namespace

TEST(ColorUnit, ShowingBuildsTheLibraryAndCopiesTheEditorsPalette) {
    // One-colour host palette, so the first slot of ImageColor must show RGBColor(1, 2, 3).
    TWindow w({true, 1, true}, {RGBColor(1, 2, 3)});
    EXPECT_EQ(w.Frm->windowTitle(), QString("调色盘"));
    EXPECT_EQ(w.Frm->EditPalette, w.Host.Pal);
    EXPECT_EQ(PixelAt(w.Frm->ImageColor->Picture, 5, 17), RGBColor(1, 2, 3));
    ASSERT_EQ(w.Frm->Library.size(), 1u);
    EXPECT_EQ(w.Frm->Image1->Picture.size(), QSize(640, 129));
    // One red row of 16 levels, columns of 40 pixels, rules between them.
    EXPECT_EQ(PixelAt(w.Frm->Image1->Picture, 60, 60), Red16(1));
    // x = 40 is where column 0 ends and column 1 begins, so it hits the rule, not a colour.
    EXPECT_EQ(PixelAt(w.Frm->Image1->Picture, 40, 60), RGBColor(253, 253, 253));
    EXPECT_FALSE(w.Frm->ScrollBarRed->isHidden());
    EXPECT_TRUE(w.Frm->ScrollBarGreen->isHidden());
    EXPECT_TRUE(w.Frm->LabJS2->isHidden());
    EXPECT_TRUE(w.Frm->lblStart->isHidden());

    // Seven pure colours: all bars and base labels; a normal program hides every bar.
    TWindow seven({true, 3, true});
    // The same layer kind with value 3 gives seven rows instead of one, which changes the picture
    // height.
    EXPECT_EQ(seven.Frm->Library.size(), 7u);
    EXPECT_EQ(seven.Frm->Image1->Picture.height(), 126);
    EXPECT_FALSE(seven.Frm->ScrollBarBlue->isHidden());
    EXPECT_FALSE(seven.Frm->LabJS3->isHidden());
    TWindow normal({true, 2, false});
    EXPECT_TRUE(normal.Frm->ScrollBarRed->isHidden());
    EXPECT_EQ(normal.Frm->Library.front().size(), 4u);
    EXPECT_EQ(PixelAt(normal.Frm->Image1->Picture, 300, 32 + 16), RGBColor(255, 255, 0)); // band 1 of 4

    // Without a layer the library is empty and clicks on it do nothing.
    TWindow none({false, 0, false});
    EXPECT_TRUE(none.Frm->Library.empty());
    // With an empty library, a press anywhere must not append anything.
    Press(none.Frm->Image1, 100, 50);
    EXPECT_TRUE(none.Frm->EditPalette.empty());
}

TEST(ColorUnit, LevelValueFromTheSectionIsKeptDivisible) {
    // Zero, one, negative and huge level values all have to end up as a usable level count that
    // the library row length matches.
    for (int value : {0, 1, -7, 100000}) {
        TWindow w({true, 1, true}, {}, value);
        EXPECT_GE(w.Frm->Levels, 2) << value;
        EXPECT_LE(w.Frm->Levels, 128) << value;
        EXPECT_EQ(w.Frm->ComboBox1->currentText(), QString("16等级"));
        EXPECT_EQ(int(w.Frm->Library.front().size()), w.Frm->Levels);
        // After a pick, hovering at x = 2 (inside column 0) must still give a status message,
        // which shows the cell size was derived from the level count that was kept.
        w.Click(0, 0);
        Move(w.Frm->Image1, 2, 60);
        EXPECT_FALSE(w.Frm->StatusBar1->currentMessage().isEmpty()) << value;
    }
    // The section's value rules until the level box is changed.
    TWindow w({true, 1, true}, {}, 8);
    EXPECT_EQ(w.Frm->Library.front().size(), 8u);
    // Index 4 of the level box is 128 levels, and changing it rebuilds the library at once.
    w.Frm->ComboBox1->setCurrentIndex(4);
    EXPECT_EQ(w.Frm->Levels, 128);
    EXPECT_EQ(w.Frm->Library.front().size(), 128u);
}

TEST(ColorUnit, SingleAndRightPicks) {
    TWindow w({true, 1, true});
    // Two plain left clicks append the two cells in click order.
    w.Click(1, 0);
    w.Click(3, 0);
    EXPECT_EQ(w.Frm->EditPalette, (std::vector<TColor>{Red16(1), Red16(3)}));
    // The bar holds the top four bits of the last pick: Red16(3) = 204 and 204 >> 4 = 12.
    EXPECT_EQ(w.Frm->ScrollBarRed->value(), 204 >> 4);
    EXPECT_EQ(w.Frm->EditRed->text(), QString::number(204 >> 4));
    // With two colours on a 640-pixel strip, slot 1 starts at x = 320.
    EXPECT_EQ(PixelAt(w.Frm->ImageColor->Picture, 320 + 10, 17), Red16(3)); // slot 1 of 2 on 640 pixels
    // The pick indicator is a white line in the picked cell's centre.
    const QPoint c = w.Cell(3, 0);
    EXPECT_EQ(PixelAt(w.Frm->Image1->Picture, c.x(), c.y()), RGBColor(255, 255, 255));

    // The right button only picks: bars and indicator, nothing appended; rules are no colour.
    w.Click(5, 0, Qt::RightButton);
    EXPECT_EQ(w.Frm->EditPalette.size(), 2u);
    EXPECT_EQ(w.Frm->ScrollBarRed->value(), 170 >> 4);
    EXPECT_EQ(w.Frm->PickCol, 5);
    // x = 80 is the rule between columns 1 and 2, so this press appends nothing.
    Press(w.Frm->Image1, 80, 60);
    EXPECT_EQ(w.Frm->EditPalette.size(), 2u);

    Move(w.Frm->Image1, 60, 60);
    // x = 60 lies in column 1: Red16(1) = 238 and 238 >> 4 = 14 give the red value shown.
    EXPECT_EQ(w.Frm->StatusBar1->currentMessage(), QString("红:14,绿:0,蓝:0"));
    Move(w.Frm->Image1, 80, 60);
    EXPECT_TRUE(w.Frm->StatusBar1->currentMessage().isEmpty());
}

TEST(ColorUnit, CtrlRangeAppendsInTheOrderOfTheClicks) {
    TWindow w({true, 1, true});
    const std::vector<TColor> row = w.Frm->Library[0];
    // The first Ctrl click only remembers its end and sets RangePending; nothing is appended yet.
    w.Click(14, 0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(w.Frm->RangePending);
    EXPECT_TRUE(w.Frm->EditPalette.empty());
    w.Click(2, 0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(w.Frm->RangePending);
    // The second Ctrl click appends from the first cell to the second, both included, in the
    // direction they were clicked: 14 down to 2 is 13 entries.
    ASSERT_EQ(w.Frm->EditPalette.size(), 13u);
    EXPECT_EQ(w.Frm->EditPalette, ReadFrom(row, 14, 2));

    // Across rows the library reads row after row.
    TWindow seven({true, 3, true});
    std::vector<TColor> flat;
    for (const auto& r : seven.Frm->Library)
        flat.insert(flat.end(), r.begin(), r.end());
    // Row 0 column 14 is flat index 14, and row 1 column 3 is 16 + 3 = 19, so the range covers six
    // entries across the row break.
    seven.Click(14, 0, Qt::LeftButton, Qt::ControlModifier);
    seven.Click(3, 1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(seven.Frm->EditPalette, ReadFrom(flat, 14, 19));
    // Clicked backwards across rows: row 2 column 1 is flat index 33 and row 1 column 15 is 31,
    // which appends three more.
    seven.Click(1, 2, Qt::LeftButton, Qt::ControlModifier);
    seven.Click(15, 1, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(seven.Frm->EditPalette.size(), 6u + 3u);

    // A normal program has no range picks.
    TWindow normal({true, 3, false});
    // With a normal layer, Ctrl presses append nothing, while the plain press below still appends
    // the band's colour.
    Press(normal.Frm->Image1, 300, 8, Qt::LeftButton, Qt::ControlModifier);
    Press(normal.Frm->Image1, 300, 100, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(normal.Frm->EditPalette.empty());
    Press(normal.Frm->Image1, 300, 8);
    EXPECT_EQ(normal.Frm->EditPalette, (std::vector<TColor>{RGBColor(255, 0, 0)}));
}

TEST(ColorUnit, BarsWriteThePickedLibraryEntryUnlessAPickSetsThem) {
    // At 8 levels the entries are multiples of 36, which bar positions * 17 cannot all give back.
    TWindow w({true, 3, true}, {}, 8);
    const auto before = w.Frm->Library;
    // A pick loads the bars from the entry, reducing each channel to four bits, and must not write
    // the reduced value back into the library.
    w.Click(3, 1); // yellow row, column 3: (144, 144, 0)
    EXPECT_EQ(w.Frm->Library, before) << "a pick sets the bars without writing the library";
    const TColor picked = before[1][3];
    EXPECT_EQ(w.Frm->ScrollBarGreen->value(), GreenOf(picked) >> 4);

    w.Frm->ScrollBarBlue->setValue(5);
    // Moving one bar writes the entry from all three bars scaled by 17: a green of 144 gives 144
    // >> 4 = 9 and then 153, so the entry differs from the picked one.
    const TColor written = RGBColor((RedOf(picked) >> 4) * 17, (GreenOf(picked) >> 4) * 17, 5 * 17);
    EXPECT_EQ(w.Frm->Library[1][3], written);
    EXPECT_EQ(w.Frm->EditBlue->text(), QString("5"));
    const QPoint c = w.Cell(3, 1);
    EXPECT_EQ(PixelAt(w.Frm->Image1->Picture, c.x(), c.y()), written);

    // Typed numbers move the bar; a number past the end stops at 15; other text is refused.
    Type(w.Frm->EditRed, "9");
    EXPECT_TRUE(w.Ui.Messages.empty());
    EXPECT_EQ(w.Frm->ScrollBarRed->value(), 9);
    EXPECT_EQ(RedOf(w.Frm->Library[1][3]), 9 * 17);
    // A value past 15 is clamped and the edit is rewritten to show 15.
    Type(w.Frm->EditRed, "20");
    EXPECT_EQ(w.Frm->ScrollBarRed->value(), 15);
    EXPECT_EQ(w.Frm->EditRed->text(), QString("15"));
    const size_t messages = w.Ui.Messages.size();
    // Text that is not a number raises the 非法数字 / 错误 message and leaves the bar where it was.
    Type(w.Frm->EditRed, "x");
    ASSERT_GT(w.Ui.Messages.size(), messages);
    EXPECT_EQ(w.Ui.Messages.back().Text, QString("非法数字"));
    EXPECT_EQ(w.Ui.Messages.back().Caption, QString("错误"));
    EXPECT_EQ(w.Frm->ScrollBarRed->value(), 15);

    // "默认值" rebuilds the library and loses the edits.
    w.Frm->BtnDefault->click();
    EXPECT_EQ(w.Frm->Library, before);
}

TEST(ColorUnit, ModesAndTheCustomRowColours) {
    TWindow w({true, 2, true});
    // Index 1 switches on mix mode, where the row ends at yellow and the start and end labels stay
    // hidden.
    w.Frm->ComboBox2->setCurrentIndex(1);
    EXPECT_TRUE(w.Frm->MixMode);
    EXPECT_EQ(w.Frm->Library[0].back(), RGBColor(255, 255, 0));
    EXPECT_TRUE(w.Frm->lblStart->isHidden());
    // Index 2 leaves mix mode and shows the start and end labels, whose colours span the row.
    w.Frm->ComboBox2->setCurrentIndex(2);
    EXPECT_FALSE(w.Frm->MixMode);
    EXPECT_FALSE(w.Frm->lblStart->isHidden());
    EXPECT_EQ(w.Frm->Library[0].back(), RGBColor(255, 255, 0)); // red to yellow, the labels' colours

    int asked = 0;
    // ChooseColor stands in for the colour dialog: it writes the new colour through the reference
    // and returns whether the user accepted.
    w.Frm->ChooseColor = [&](TColor& c) {
        ++asked;
        c = RGBColor(0, 0, 255);
        return true;
    };
    Press(w.Frm->LblEnd, 3, 3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.Frm->EndColor, RGBColor(0, 0, 255));
    EXPECT_EQ(w.Frm->Library[0].back(), RGBColor(0, 0, 255));
    // A declined choice must leave the start colour as it was.
    w.Frm->ChooseColor = [&](TColor&) { return false; };
    Press(w.Frm->lblStart, 3, 3);
    EXPECT_EQ(w.Frm->StartColor, RGBColor(255, 0, 0));
}

TEST(ColorUnit, DeleteClearAndHide) {
    // Plain integers serve as colours here, since only their order and count are checked.
    const std::vector<TColor> five{1, 2, 3, 4, 5};
    struct Case {
        int count;
        bool fromStart;
        std::vector<TColor> expected;
    } cases[] = {{3, false, {1, 2}}, {1, true, {2, 3, 4, 5}}, {5, true, {}}, {200, false, {}}};
    for (const Case& c : cases) {
        TWindow w({true, 1, true}, five);
        EXPECT_TRUE(w.Frm->RadioEnd->isChecked());
        w.Frm->SpinEditDelCount->setValue(c.count);
        if (c.fromStart) w.Frm->RadioStart->setChecked(true);
        w.Frm->BtnDelete->click();
        EXPECT_EQ(w.Frm->EditPalette, c.expected) << c.count;
        EXPECT_EQ(w.Host.Pal, five) << "the editor's palette changes only on 隐藏";
    }
    EXPECT_EQ(TWindow({true, 1, true}).Frm->BtnDelete->toolTip(), QString("删除最后一种颜色"));

    TWindow w({true, 1, true}, five);
    // The click appends Red16(0), and 隐藏 then writes the working palette back to the host, redraws
    // the strip once and accepts the dialog.
    w.Click(0, 0);
    w.Frm->BtnHide->click();
    EXPECT_EQ(w.Host.Pal, (std::vector<TColor>{1, 2, 3, 4, 5, Red16(0)}));
    EXPECT_EQ(w.Host.StripDraws, 1);
    EXPECT_EQ(w.Frm->result(), int(QDialog::Accepted));
    EXPECT_FALSE(w.Frm->isVisible());

    // Showing again copies the host's six colours, so clearing empties only the working copy and
    // leaves the host's palette as it was.
    w.Frm->show(); // showing again copies the editor's palette afresh
    w.Frm->BtnClear->click();
    EXPECT_TRUE(w.Frm->EditPalette.empty());
    EXPECT_NE(PixelAt(w.Frm->ImageColor->Picture, 5, 17), RGBColor(1, 0, 0));
    EXPECT_EQ(w.Host.Pal.size(), 6u);
}

TEST(ColorUnit, SaveThenOpenThroughTheChooser) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.col");
    const std::vector<TColor> colours{RGBColor(255, 0, 0), RGBColor(1, 2, 3), RGBColor(0, 0, 255)};
    TWindow w({true, 1, true}, colours);
    // Queued answer for the save prompt; the filter the window offered is recorded in Filters.
    w.Ui.FileAnswers.push_back({path});
    w.Frm->BtnSave->click();
    ASSERT_EQ(w.Ui.Filters.size(), 1);
    EXPECT_EQ(w.Ui.Filters.front(), QString("调色盘文件(*.col)|*.col"));
    const std::vector<uint8_t> expected{
        0x01, 0, 0, 0, 0x01, 0x31, 0x00, 0xFF, 0x00, 0x00, 0x00, //
        0x02, 0, 0, 0, 0x01, 0x31, 0x00, 0x01, 0x02, 0x03, 0x00, //
        0x03, 0, 0, 0, 0x01, 0x31, 0x00, 0x00, 0x00, 0xFF, 0x00,
    };
    // The file holds one fixed-size record per colour, numbered from 1, in palette order.
    EXPECT_EQ(TestFiles::ReadAll(path), expected);

    w.Frm->BtnClear->click();
    bool seen = false;
    // BtnOpen runs the chooser modally, so the chooser is driven from a zero-delay timer that
    // fires inside its event loop. An ASSERT here returns only from the lambda, which is why seen
    // is checked afterwards.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<TForm5*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        seen = true;
        EXPECT_EQ(chooser->windowTitle(), QString("调色盘"));
        chooser->SetDirectory(dir.path());
        ASSERT_TRUE(chooser->SelectFile("p.col"));
        chooser->Button1->click();
    });
    w.Frm->BtnOpen->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.Frm->EditPalette, colours);
    // Three slots on 640 pixels: slot 1 starts at 640 / 3 = 213.
    EXPECT_EQ(PixelAt(w.Frm->ImageColor->Picture, 640 / 3 + 5, 17), RGBColor(1, 2, 3));
    EXPECT_TRUE(w.Host.CurrentColours.empty()) << "a .col file leaves the current colour";

    // The saved file in a normal program: refused, the chooser stays open, the palette stays.
    w.Host.LayerInfo = {true, 1, false};
    w.Frm->SetEditPalette({7});
    // This chooser is built directly and never run modally, so a refusal leaves its result at 0.
    TForm5 chooser(w.Frm.get(), &w.Ui);
    chooser.SetDirectory(dir.path());
    chooser.SelectFile("p.col");
    EXPECT_EQ(w.Ui.LastText(), QString("调色盘颜色为渐变色不可调用"));
    EXPECT_EQ(w.Ui.Messages.back().Caption, QString("警告"));
    chooser.Button1->click();
    EXPECT_EQ(w.Ui.Messages.size(), 2u);
    EXPECT_EQ(w.Frm->EditPalette, (std::vector<TColor>{7}));
    EXPECT_EQ(chooser.result(), 0);
}

TEST(ColorUnit, ChooserPreviewThenCancelLeavesThePalette) {
    QTemporaryDir dir;
    auto write = [&](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // A CRLF line ending and a leading space are both accepted.
    write("good.txt", "7F0001\r\n 800000\n");
    write("bad.txt", "7F0001\n12345\n000000\n");
    write("empty.txt", "");
    // The only .col file, so the default mask lists just this one.
    write("other.col", QByteArray(11, 0));
    QDir(dir.path()).mkdir("sub");

    TWindow w({true, 1, true}, {RGBColor(9, 9, 9)});
    TForm5 chooser(w.Frm.get(), &w.Ui);
    chooser.SetDirectory(dir.path());
    EXPECT_EQ(chooser.Directory(), QDir(dir.path()).absolutePath());
    // Only other.col matches the default mask; the folder sub appears in the directory list.
    EXPECT_EQ(chooser.FileListBox1->count(), 1); // "*.col" at first
    EXPECT_FALSE(chooser.DirectoryListBox1->findItems("sub", Qt::MatchEndsWith).isEmpty());
    chooser.FilterComboBox1->setCurrentIndex(1);
    EXPECT_EQ(chooser.Mask(), QString("*.txt"));
    ASSERT_EQ(chooser.FileListBox1->count(), 3);

    ASSERT_TRUE(chooser.SelectFile("good.txt"));
    // Selecting a file only fills the preview and redraws the chooser's strip.
    EXPECT_EQ(chooser.Preview, (std::vector<TColor>{RGBColor(255, 0, 3), RGBColor(1, 0, 0)}));
    EXPECT_EQ(PixelAt(chooser.Image1->Picture, 5, 17), RGBColor(255, 0, 3));
    EXPECT_EQ(w.Frm->EditPalette, (std::vector<TColor>{RGBColor(9, 9, 9)})) << "a preview leaves the palette";

    ASSERT_TRUE(chooser.SelectFile("bad.txt"));
    EXPECT_EQ(w.Ui.LastText(), QString("在第2行应是红绿蓝三种颜色"));
    EXPECT_EQ(w.Ui.Messages.back().Icon, TMsgIcon::Warning);
    // The preview keeps the lines read before the bad one.
    EXPECT_EQ(chooser.Preview, (std::vector<TColor>{RGBColor(255, 0, 3)}));
    // 确定 on a bad file repeats the warning and leaves the palette and the chooser as they were.
    chooser.Button1->click(); // a bad file: message again, nothing replaced, the chooser stays
    EXPECT_EQ(w.Ui.Messages.size(), 2u);
    EXPECT_EQ(w.Frm->EditPalette, (std::vector<TColor>{RGBColor(9, 9, 9)}));

    // Cancel leaves the palette and the current colour as they were.
    chooser.Button2->click();
    EXPECT_EQ(chooser.result(), int(QDialog::Rejected));
    EXPECT_EQ(w.Frm->EditPalette, (std::vector<TColor>{RGBColor(9, 9, 9)}));
    EXPECT_TRUE(w.Host.CurrentColours.empty());

    // "确定" on a good text palette replaces it and makes its first colour current.
    ASSERT_TRUE(chooser.SelectFile("good.txt"));
    chooser.Button1->click();
    EXPECT_EQ(chooser.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.Frm->EditPalette, (std::vector<TColor>{RGBColor(255, 0, 3), RGBColor(1, 0, 0)}));
    // Accepting a text palette replaces the working palette and makes its first colour current.
    EXPECT_EQ(w.Host.CurrentColours, (std::vector<TColor>{RGBColor(255, 0, 3)}));

    // An empty text palette previews empty, then empties the palette and leaves the current colour.
    ASSERT_TRUE(chooser.SelectFile("empty.txt"));
    // An empty file is a valid, empty palette.
    EXPECT_TRUE(chooser.Preview.empty());
    chooser.Button1->click();
    EXPECT_TRUE(w.Frm->EditPalette.empty());
    // With no first colour, the current colour is not changed, so the record still holds only the
    // earlier call.
    EXPECT_EQ(w.Host.CurrentColours.size(), 1u);
}

TEST(ColorUnit, PaletteStripDrawing) {
    QImage img(353, 34, QImage::Format_RGB32);
    std::vector<TColor> hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(RGBColor(i, 100 - i, 7));
    // A hundred colours on 353 pixels: colour 0 starts at x = 0 and colour 99 ends at x = 299.
    DrawPalette(hundred, img);
    EXPECT_EQ(PixelAt(img, 0, 17), RGBColor(0, 100, 7));
    EXPECT_EQ(PixelAt(img, 299, 17), RGBColor(99, 1, 7));
    // Pixels past the last slot keep the background colour.
    EXPECT_EQ(PixelAt(img, 300, 17), RGBColor(212, 208, 200)); // right of the last slot
    EXPECT_EQ(PixelAt(img, 352, 17), 0u);                      // the frame

    // More colours than pixels: squeezed so that column x shows colour x * count div width.
    std::vector<TColor> many;
    for (int i = 0; i < 706; ++i)
        many.push_back(RGBColor(i % 256, i / 256, 0));
    // 706 colours on 353 pixels, so column x shows colour 2x, and x = 352 shows colour 704.
    DrawPalette(many, img);
    for (int x : {0, 1, 176, 352})
        EXPECT_EQ(PixelAt(img, x, 10), many[size_t(2 * x)]) << x;

    // An empty palette draws the framed strip with a red text line instead of colour slots.
    DrawPalette({}, img);
    EXPECT_EQ(PixelAt(img, 0, 0), 0u);
    bool text = false;
    for (int y = 0; y < img.height() && !text; ++y)
        for (int x = 0; x < img.width() && !text; ++x)
            text = PixelAt(img, x, y) == RGBColor(253, 0, 0);
    EXPECT_TRUE(text) << "the empty strip reads --------------空--------------";
}
