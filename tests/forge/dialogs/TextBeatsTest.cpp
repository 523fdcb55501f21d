/*
 * Tests the text-to-beats path. A string is split into half- and full-width characters, sized and
 * rendered as a picture, and turned into a cell grid. The grid is then scrolled into a layer as
 * new beats. The first tests call TextBeats directly. The dialog tests run TFontFrm modally: they
 * build its grid from typed text or from the first beat of an opened program file, paint on it
 * with the mouse, and append it with OK. One Undo then removes every appended beat.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "DialogTestUtil.h"
#include "forge/TextBeatsUnit.h"
#include "forge/UndoUnit.h"
#include "forge/app/FontUnit.h"
#include "forge/app/RadioGroup.h"
#include "support/TestFiles.h"

using namespace forge;
using namespace ForgeTestUtil;
using namespace DialogTestUtil;

TEST(TextBeats, CharactersAndPictureSizes) {
    // 'A' is half width and the CJK character is full width, which gives the 8- and 16-pixel
    // advances below.
    const auto chars = TextBeats::SplitCharacters(QStringLiteral("A中"));
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_FALSE(chars[0].FullWidth);
    EXPECT_TRUE(chars[1].FullWidth);
    // Every character advances by its width + S and the picture holds all of them.
    const struct {
        const char* text;
        int spacing;
        bool horizontal;
        QSize size;
    } cases[] = {
        {"A中", 0, true, {25, 16}},
        {"A中", 3, true, {1 + 8 + 3 + 16 + 3, 16}},
        {"HHH", 5, true, {1 + 3 * (8 + 5), 16}},
        {"A中", -5, true, {1 + 8 - 5 + 16, 16}},
        {"中", -5, true, {1 + 16, 16}},
        {"", 4, true, {1, 16}},
        {"A中", 3, false, {16, 1 + 2 * 19}},
        {"中", -5, false, {16, 1 + 16}},
    };
    // Across, the width is 1 plus each character's width plus S, but a negative S is not taken off
    // after the last character. A中 at -5 gives 1 + 8 - 5 + 16 = 20, not 15. Down, the height is 1
    // plus 16 + S per character whatever its width. An empty string still gives 1 by 16.
    for (const auto& c : cases) {
        TextBeats::TTextStyle style;
        style.Spacing = c.spacing;
        style.Horizontal = c.horizontal;
        EXPECT_EQ(TextBeats::PictureSize(TextBeats::SplitCharacters(QString::fromUtf8(c.text)), style),
                  c.size)
            << c.text << " spacing " << c.spacing << (c.horizontal ? " across" : " down");
    }
    // The rendered picture has that size and is black where nothing is drawn.
    TextBeats::TTextStyle style;
    style.Spacing = 3;
    style.Horizontal = false;
    const QImage picture = TextBeats::RenderPicture(chars, style);
    ASSERT_EQ(picture.size(), QSize(16, 39));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));
}

TEST(TextBeats, TheLastCharacterKeepsAllItsColumns) {
    TextBeats::TTextStyle style;
    style.Spacing = 5;
    const QImage picture = TextBeats::RenderPicture(TextBeats::SplitCharacters("HHH"), style);
    // The width is 1 + 3 x (8 + 5) = 40.
    ASSERT_EQ(picture.width(), 40);
    // The three H's are the same glyph: the third, at 1 + 2 * 13, lights the same pixels as the first.
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool first = picture.pixelColor(1 + x, y) != QColor(Qt::black);
            lit += first;
            // The first H starts at x 1 and the third at x 27. An 8 by 16 window at each must
            // light the same pixels, so the third H is not cut off.
            EXPECT_EQ(picture.pixelColor(27 + x, y) != QColor(Qt::black), first) << x << "," << y;
        }
    EXPECT_GT(lit, 0);
}

TEST(TextBeats, PixelsBecomeCellsByThirdOfTheColour) {
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixelColor(0, 0, QColor(200, 40, 90));
    picture.setPixelColor(1, 0, QColor(85, 44, 1));
    // A channel is lit when the pixel exceeds a third of the colour's channel, and it then takes
    // that full channel. 200 is above 85, giving red 255, while 40 is not above 43, so green stays
    // 0. 85 is not above 85, while 44 lights green to 128. The colour has no blue, so blue is 0 in
    // both cells.
    const auto grid = TextBeats::PictureToGrid(picture, RGB(255, 128, 0));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCell(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(grid->GetCell(0, 1), RGB(0, 128, 0)); // thresholds 85, 43, 0
}

TEST(TextBeats, TheGridScrollsThroughTheLayerAndOneUndoTakesItOut) {
    QTemporaryDir dir;
    TUndo undo(dir.filePath("u0"), dir.filePath("u1"));
    TLayer layer;
    undo.Layer = &layer;
    // A 4 by 4 layer with one beat of 7s, and a grid of 2 rows by 3 columns.
    Fill(layer, 4, 4, {TBeat(16, 7)});
    const auto grid = Frame(2, 3, {1, 2, 3, 4, 5, 6});
    int appended = 0;
    // Scrolling across appends one beat per grid column plus one per layer column, 3 + 4. They
    // follow the existing beat, making eight in all, and the last one is blank.
    ASSERT_EQ(TextBeats::AppendScroll(layer, undo, *grid, true, &appended), TextBeats::TAppend::Appended);
    EXPECT_EQ(appended, 3 + 4);
    ASSERT_EQ(layer.FrameCount(), 8);
    // Rows 1 and 2 carry the grid (offset (4 - 2) div 2), entering at the right.
    EXPECT_EQ(Dump(layer)[1], (TBeat{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Dump(layer)[2], (TBeat{0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 4, 5, 0, 0, 0, 0}));
    EXPECT_EQ(Dump(layer)[4], (TBeat{0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Dump(layer)[7], TBeat(16, 0));
    // One pop removes all seven appended beats.
    undo.PopRecord();
    EXPECT_EQ(Dump(layer), (TBeats{TBeat(16, 7)}));

    // Upwards on the blank placeholder: the first beat replaces it.
    layer.ClearFrames();
    layer.AddBlankFrame();
    // Scrolling up appends grid rows plus layer rows, 2 + 4, and the placeholder is replaced,
    // leaving six beats. The grid enters at the bottom row with column offset (4 - 3) div 2 = 0.
    ASSERT_EQ(TextBeats::AppendScroll(layer, undo, *grid, false, &appended), TextBeats::TAppend::Appended);
    EXPECT_EQ(appended, 2 + 4);
    ASSERT_EQ(layer.FrameCount(), 6);
    EXPECT_EQ(Dump(layer)[0], (TBeat{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0}));
    EXPECT_EQ(Dump(layer)[1], (TBeat{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
    undo.PopRecord();
    EXPECT_EQ(layer.FrameCount(), 1);

    // Too high for the layer.
    const auto tall = std::make_unique<TFrameData>(5, 1);
    // Five grid rows do not fit four layer rows, so the layer is left as it was.
    EXPECT_EQ(TextBeats::AppendScroll(layer, undo, *tall, true), TextBeats::TAppend::TooLarge);
    EXPECT_EQ(layer.FrameCount(), 1);
}

TEST(TextDialog, EditsAGridAndAppendsItsBeats) {
    Window w(16, 32);
    bool okAtStart = true;
    // OK is read before any grid exists, and it must start disabled.
    RunModal<TFontFrm>(w.Frm.Action(ECmd::Text), [&](TFontFrm* d) {
        okAtStart = d->OkButton->isEnabled();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("字属性"));
        d->EditButtonClick();
        EXPECT_EQ(w.Ui.LastText(), QStringLiteral("请输入文字"));
        d->Edit1->setText(QStringLiteral("A中"));
        d->EditButtonClick();
        EXPECT_TRUE(d->OkButton->isEnabled());
        // The grid matches the picture size of A中 at spacing 0: 16 by 25.
        EXPECT_EQ(d->Grid().Rows(), 16);
        EXPECT_EQ(d->Grid().Cols(), 25);
        d->ClearButtonClick();
        // Points are in 11-pixel cells. x 25, y 58 is column 2, row 5, and the move to x 36 also
        // paints column 3.
        d->PaintDown(QPoint(11 * 2 + 3, 11 * 5 + 3));
        d->PaintMove(QPoint(11 * 3 + 3, 11 * 5 + 3));
        d->PaintUp();
        EXPECT_EQ(d->Grid().GetCell(5, 2), w.Frm.CurrentColour);
        EXPECT_EQ(d->Grid().GetCell(5, 3), w.Frm.CurrentColour);
        d->OkButtonClick();
        EXPECT_TRUE(d->isVisible()); // stays open
    });
    EXPECT_FALSE(okAtStart);
    // 25 grid columns plus 32 layer columns give 57 beats, with no other beat left. The last one,
    // beat 56, is blank.
    ASSERT_EQ(w.Layer().FrameCount(), 25 + 32);
    // Grid column 2 entered at the right two beats after the first.
    EXPECT_EQ(w.Layer().GetFrame(2).GetCell(5, 31), w.Frm.CurrentColour);
    EXPECT_EQ(w.Layer().GetFrame(56).Data(), TBeat(16 * 32, 0));
    w.Frm.Action(ECmd::Undo)->trigger();
    EXPECT_EQ(w.Layer().FrameCount(), 1);

    // Too high: a 20-row grid on a 16-row layer.
    RunModal<TFontFrm>(w.Frm.Action(ECmd::Text), [&](TFontFrm* d) {
        // A 20-pixel font gives a grid taller than the 16-row layer. OK then shows the height
        // message and appends nothing.
        d->SpinEditH->setValue(20);
        d->EditButtonClick();
        d->OkButtonClick();
        EXPECT_EQ(w.Ui.LastText(), QStringLiteral("字体的高度太大,请从新输入字体高度"));
    });
    EXPECT_EQ(w.Layer().FrameCount(), 1);
}

TEST(TextDialog, OpensTheFirstBeatOfAProgramAsItsGrid) {
    QTemporaryDir dir;
    // One 2 x 3 beat: beat count, rows, columns, cell height, cell width (big-endian 16-bit), base
    // colours, scan type, then 7-bit cells; the first cell full red.
    QByteArray bytes("\x00\x00\x00\x01\x00\x02\x00\x03\x00\x0a\x00\x0a\x03\x01", 14);
    bytes += QByteArray("\x7f\x00\x00", 3) + QByteArray(15, '\0');
    QFile f(dir.filePath("t.tol"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile bad(dir.filePath("bad.tol"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray("\x00\x00\x00\x01\x00\x00\x00\x00\x00\x0a\x00\x0a\x03\x01", 14));
    bad.close();

    Window w(4, 4);
    RunModal<TFontFrm>(w.Frm.Action(ECmd::Text), [&](TFontFrm* d) {
        // Each OpenButtonClick uses up one queued file answer from the scripted UI.
        w.Ui.FileAnswers.push_back({dir.filePath("bad.tol")});
        d->OpenButtonClick();
        EXPECT_EQ(w.Ui.LastText(), QStringLiteral("文件格式错误"));
        EXPECT_FALSE(d->OkButton->isEnabled());
        // The files opening refuses, each with the same message, whatever memory is free.
        for (const ForgeTestUtil::THostileProgram& p : ForgeTestUtil::HostilePrograms()) {
            TestFiles::WriteAll(dir.filePath("bad.tol"), p.Bytes);
            w.Ui.FileAnswers.push_back({dir.filePath("bad.tol")});
            d->OpenButtonClick();
            EXPECT_EQ(w.Ui.LastText(), p.Message) << p.What;
            // The grid keeps its single row after each refused file.
            EXPECT_EQ(d->Grid().Rows(), 1) << p.What;
        }
        EXPECT_FALSE(d->OkButton->isEnabled());
        w.Ui.FileAnswers.push_back({dir.filePath("t.tol")});
        d->OpenButtonClick();
        ASSERT_EQ(d->Grid().Rows(), 2);
        ASSERT_EQ(d->Grid().Cols(), 3);
        EXPECT_EQ(d->Grid().GetCell(0, 0), RGB(255, 0, 0));
        EXPECT_TRUE(d->OkButton->isEnabled());
        d->OkButtonClick();
    });
    // Three grid columns and four layer columns.
    EXPECT_EQ(w.Layer().FrameCount(), 7);
    // The 2 by 3 grid scrolls into the 4 by 4 layer as 3 + 4 beats. On beat 0 its first column
    // enters at layer column 3, shifted down by (4 - 2) div 2 = 1 row, hence the red at (1, 3).
    EXPECT_EQ(w.Layer().GetFrame(0).GetCell(1, 3), RGB(255, 0, 0));
}
