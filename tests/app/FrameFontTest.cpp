// The text-to-beats window: opening through "字", rendering, the three runs into the current
// section, the refusals and the picture editing.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "studio/app/FrameFontSize.h"
#include "studio/app/FrameFontUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"
#include "support/MessageCheck.h"

namespace {

struct FrameFont : ::testing::Test {
    ScriptedHostUi ui;
    TProgramFrm frm;
    TFrameDataLayer* layer = nullptr;
    TFrameFontFrm* window = nullptr;
    int shown = 0;
    /// What the picture-size dialog answers (0: cancelled).
    int newWidth = 0, newHeight = 0;

    void SetUp() override {
        frm.SetHostUi(&ui);
        layer = frm.Engine->NewLayer(24, 32);
        layer->CellWidth = layer->CellHeight = 4;
        frm.LayerGeometryChanged();
        frm.DialogHook = [this](QDialog& d) {
            if (auto* w = qobject_cast<TFrameFontFrm*>(&d)) {
                ++shown;
                window = w;
            } else if (auto* size = qobject_cast<TFrameFontSizeFrm*>(&d); size && newWidth > 0) {
                size->SpinWidth->setValue(newWidth);
                size->SpinHeight->setValue(newHeight);
                size->Button1->click();
            }
            return d.result();
        };
        frm.N3Click();
        ASSERT_NE(window, nullptr);
        window->Dpi = 96;
    }
    int Beats() { return layer->CurrentSection()->Count(); }
    /// Rows of beat i that hold a lit cell.
    std::vector<int> LitRows(int i) {
        std::vector<int> rows;
        const TFrameData* beat = layer->CurrentSection()->GetFrame(i);
        for (int r = 0; r < beat->Rows(); ++r)
            for (int c = 0; c < beat->Cols(); ++c)
                if (beat->GetColor(r, c) != 0) {
                    rows.push_back(r);
                    break;
                }
        return rows;
    }
};

} // namespace

TEST_F(FrameFont, MadeOnFirstUseAndKeptWithItsPicture) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("字输入"));
    EXPECT_FALSE(window->Button1->isEnabled());
    EXPECT_EQ(window->FontHeight->value(), 16);
    window->Edit1->setText(QStringLiteral("AB"));
    window->Button3Click();
    const QSize size = window->Picture.Picture().size();
    TFrameFontFrm* first = window;
    frm.N3Click();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(window, first);
    EXPECT_EQ(window->Picture.Picture().size(), size);
}

TEST_F(FrameFont, HorizontalTextRunsThroughTheGridCentred) {
    // One beat already in the section: the marquee goes after it.
    layer->CurrentSection()->Add(TFrameData::Create(24, 32));
    layer->RebuildFrameList();
    window->Edit1->setText(QStringLiteral("  HI  "));
    window->Button3Click();
    EXPECT_TRUE(window->Button1->isEnabled());
    const int w = window->Picture.Width();
    EXPECT_EQ(window->Picture.Height(), 24);
    ASSERT_GT(w, 0);
    ASSERT_TRUE(window->Picture.Piece()); // the text floats until it is converted
    window->Button1Click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    ASSERT_EQ(Beats(), 1 + w + 32);
    // The text enters at the right edge, stays clear of the top and bottom rows and leaves.
    std::vector<int> lit;
    for (int i = 1; i <= w + 31; ++i)
        for (int r : LitRows(i))
            lit.push_back(r);
    ASSERT_FALSE(lit.empty());
    const int top = *std::min_element(lit.begin(), lit.end());
    const int bottom = *std::max_element(lit.begin(), lit.end());
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, 23);
    EXPECT_LE(std::abs(top - (23 - bottom)), 4); // about as far from the top as from the bottom
    EXPECT_TRUE(LitRows(w + 32).empty());
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(FrameFont, VerticalAndDiagonalRuns) {
    window->ArrangeV->setChecked(true);
    window->Edit1->setText(QStringLiteral("中I"));
    window->Button3Click();
    EXPECT_EQ(window->Picture.Width(), 32);
    const int h = window->Picture.Height();
    ASSERT_GT(h, 0);
    window->Button1Click();
    ASSERT_EQ(Beats(), h + 24);
    EXPECT_TRUE(LitRows(h + 23).empty());

    // Diagonal: nothing rendered, "确定" enabled; the first beat's width plus the picture's.
    window->ArrangeD->setChecked(true);
    window->Button1->setEnabled(false);
    window->Button3Click();
    EXPECT_TRUE(window->Button1->isEnabled());
    window->Button1Click();
    EXPECT_EQ(Beats(), h + 24 + 32 + 32);
}

TEST_F(FrameFont, RefusalsLeaveTheSectionAndTheWindowOpen) {
    struct Case {
        std::function<void()> Run;
        QString Text;
    };
    const Case cases[] = {
        {[&] {
             window->Edit1->setText(QStringLiteral("   "));
             window->Button3Click();
         },
         "请输入文字"},
        // A picture made taller than the grid: the marquee is refused.
        {[&] {
             newWidth = 10, newHeight = 30;
             window->PropertyAction->trigger();
             window->Button1Click();
         },
         "字体的高度太大,请从新输入字体高度"},
        // The same for the vertical marquee and a picture wider than the grid.
        {[&] {
             newWidth = 40, newHeight = 10;
             window->PropertyAction->trigger();
             window->ArrangeV->setChecked(true);
             window->Button1Click();
             window->ArrangeH->setChecked(true);
         },
         "字体的高度太大,请从新输入字体高度"},
        // A text whose picture no grid could use.
        {[&] {
             window->FontHeight->setValue(1000);
             window->Edit1->setText(QString(40, QChar(u'W')));
             window->Button3Click();
             window->FontHeight->setValue(16);
         },
         "图片太大,无法编辑"},
    };
    for (const Case& c : cases) {
        ui.Messages.clear();
        window->setResult(QDialog::Rejected);
        c.Run();
        ASSERT_EQ(ui.Messages.size(), 1u) << c.Text.toStdString();
        EXPECT_EQ(ui.LastText(), c.Text);
        EXPECT_EQ(ui.Messages.back().Caption, QStringLiteral("警告"));
        EXPECT_EQ(ui.Messages.back().Icon, TMsgIcon::Warning);
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(Beats(), 0);
    }
}

TEST_F(FrameFont, SelectingPastThePictureLiftsTheInsideAndDeleteClearsAll) {
    newWidth = 20, newHeight = 10;
    window->PropertyAction->trigger();
    ASSERT_EQ(window->Picture.Picture().size(), QSize(20, 10));
    // Freehand pixels in the text colour while no piece floats.
    window->PictureMouseDown(QPoint(3, 3));
    window->PictureMouseMove(QPoint(4, 3));
    window->PictureMouseUp(QPoint(4, 3));
    EXPECT_EQ(window->Picture.Picture().pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(window->Panels[2]->text(), QStringLiteral("x:4y:3"));
    EXPECT_EQ(window->Panels[0]->text(), QStringLiteral("W:20H:10"));

    window->SelectButton->setChecked(true);
    window->PictureMouseDown(QPoint(2, 2));
    window->PictureMouseMove(QPoint(50, 40));
    EXPECT_EQ(window->Panels[1]->text(), QStringLiteral("W:48H:38"));
    EXPECT_TRUE(window->Panels[2]->text().isEmpty());
    window->PictureMouseUp(QPoint(50, 40));
    ASSERT_TRUE(window->Picture.Piece());
    EXPECT_EQ(window->Picture.Piece()->Location, QRect(QPoint(2, 2), QPoint(19, 9)));
    EXPECT_FALSE(window->SelectButton->isChecked());
    // The piece moves by a drag from inside it.
    window->PictureMouseDown(QPoint(10, 5));
    window->PictureMouseMove(QPoint(8, 4));
    window->PictureMouseUp(QPoint(8, 4));
    EXPECT_EQ(window->Picture.Piece()->Location.topLeft(), QPoint(0, 1));

    window->DeleteKey();
    EXPECT_FALSE(window->Picture.Piece());
    const QImage& picture = window->Picture.Picture();
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(0, 0, 0));
    // Cropping to a rectangle.
    window->CutButton->setChecked(true);
    window->PictureMouseDown(QPoint(5, 5));
    window->PictureMouseUp(QPoint(8, 7));
    EXPECT_EQ(window->Picture.Picture().size(), QSize(3, 2));
}

TEST_F(FrameFont, ALoadedPictureIsShrunkFittedAndCentred) {
    QTemporaryDir dir;
    const QString wide = dir.filePath("wide.png"), broken = dir.filePath("broken.png");
    QImage image(1600, 600, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    ASSERT_TRUE(image.save(wide));
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x89PNG\r\n\x1a\n not a picture");
    bad.close();
    newWidth = 100, newHeight = 50;
    window->PropertyAction->trigger();

    // 1600 x 600 shrinks to 800 x 300, then fits the 100 x 50 picture as 100 x 37, centred.
    ui.FileAnswers = {{wide}, {broken}, {}};
    window->Button4Click();
    ASSERT_TRUE(window->Picture.Piece());
    EXPECT_EQ(window->Picture.Piece()->Location, QRect(0, 6, 100, 37));
    EXPECT_EQ(window->Picture.Piece()->Bitmap.size(), QSize(800, 300));
    // A file that is no picture is reported; cancelling does nothing.
    window->Button4Click();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_TRUE(ui.LastText().startsWith(QStringLiteral("图片加载失败")));
    EXPECT_TRUE(EnglishWords(ui.LastText()).isEmpty()) << ui.LastText().toStdString();
    window->Button4Click();
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_TRUE(window->Picture.Piece());

    // Ctrl held on the right edge's handle: both sides move, about the centre.
    const QRect before = window->Picture.Piece()->Location;
    window->PictureMouseDown(QPoint(before.right() + 1, before.center().y()), Qt::ControlModifier);
    window->PictureMouseMove(QPoint(before.right() - 19, before.center().y()), Qt::ControlModifier);
    window->PictureMouseUp(QPoint(before.right() - 19, before.center().y()));
    const QRect after = window->Picture.Piece()->Location;
    EXPECT_EQ(after.width(), before.width() - 40);
    EXPECT_EQ(after.height(), before.height());
    EXPECT_EQ(after.center(), before.center());
}

TEST_F(FrameFont, APictureLoadedBeforeAnythingIsDrawnFillsAPictureOfTheGridsSize) {
    QTemporaryDir dir;
    const QString wide = dir.filePath("wide.png");
    // Green on a black corner: a loaded piece is keyed on its top-left colour.
    QImage image(80, 30, QImage::Format_RGB32);
    image.fill(qRgb(0, 200, 0));
    image.setPixel(0, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(image.save(wide));
    ASSERT_EQ(window->Picture.Picture().size(), QSize(0, 0));
    ASSERT_FALSE(window->Button1->isEnabled());

    // The 32 x 24 grid's picture: 80 x 30 fits as 32 x 12, centred.
    ui.FileAnswers = {{wide}};
    window->Button4Click();
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastText().toStdString();
    EXPECT_EQ(window->Picture.Picture().size(), QSize(32, 24));
    ASSERT_TRUE(window->Picture.Piece());
    EXPECT_EQ(window->Picture.Piece()->Location, QRect(0, 6, 32, 12));
    // "确定" runs it through the grid: 32 + 32 beats, lit on the picture's rows.
    ASSERT_TRUE(window->Button1->isEnabled());
    window->Button1->click();
    EXPECT_EQ(Beats(), 64);
    EXPECT_EQ(LitRows(31), (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}));
}
