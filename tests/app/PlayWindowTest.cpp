/*
 * Tests the play window TPlayFrm. It is given a control layer of shapes, a set of grid layers of
 * beats and a canvas size. Each timer tick draws the next beat into DemoBitmap and moves the
 * position bar, wrapping to the first beat. Closing or stopping gives the shapes back their
 * editing modes and empties the grid layers' prepared frame lists. Small helpers build squares
 * mapped to grid cell (0, 0), 1 x 1 grid layers, and a pixel classifier. Later tests drive the
 * window through the grid editor TProgramFrm and the full studio windows, where replacing the
 * document while it plays must end the playback.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "platform/Errors.h"
#include "platform/ScriptedHostUi.h"
#include "editors/NewUnit.h"
#include "studio/app/NewMovieUnit.h"
#include "studio/app/PlayUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/grid/FrameDesign.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/Design.h"
#include "studio/vector/G32_Interface.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicLayers.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/MovieFile.h"
#include "studio/vector/SelfPlaying.h"
#include "support/TestFiles.h"
#include "support/WindowCheck.h"
#include "tests/app/StudioWindows.h"

namespace {

// One unit of TFixed coordinates; pixel positions are multiplied by it, so x = 10 becomes 10 *
// 65536 = 655360.
constexpr TFixed One = 65536;

// A filled 20 x 20 square at (10, 10) mapped to cell (0, 0) of a grid layer.
template <class T = TRectangle>
std::unique_ptr<T> Square(int dataLayer, int x = 10, TLayerCollection* collection = nullptr) {
    // The collection goes to the shape's constructor: StudioDocument passes the design's layer
    // collection, and Scene-based tests leave it null.
    auto r = std::make_unique<T>(collection);
    // For x = 10 the square covers 10..30 on both axes, so the default sample point (20, 20) of
    // Scene::At lies inside it. With x = 35 it covers 35..55 and x = 40 samples it; with x = 5 it
    // covers 5..25 and x = 10 samples it.
    r->SetBounds(TFixedRect{x * One, 10 * One, (x + 20) * One, 30 * One});
    r->SetFilled(true);
    // The index picks which grid layer in TFrameDataLayers, counted in the order they were added,
    // supplies the square's colour.
    r->SetDataLayer(dataLayer);
    r->SetGridRow(0);
    r->SetGridCol(0);
    return r;
}

// A 1 x 1 grid layer whose beats light the cell in the given colours.
std::unique_ptr<TFrameDataLayer> GridLayer(const std::vector<TCellRGB>& beats) {
    // Each colour becomes one 1 x 1 frame of a single section, so the layer has beats.size()
    // beats; an empty vector gives a layer with zero beats, which the refusal test relies on.
    auto layer = std::make_unique<TFrameDataLayer>();
    layer->SetRows(1);
    layer->SetCols(1);
    auto section = std::make_unique<TSection>();
    for (const TCellRGB& c : beats) {
        auto frame = TFrameData::Create(1, 1);
        frame->SetRaw(0, 0, c);
        section->Add(std::move(frame));
    }
    layer->AddSection(std::move(section));
    return layer;
}

// Each colour has exactly one nonzero channel, which is what Lit tells apart.
const TCellRGB Red{100, 0, 0}, Green{0, 100, 0}, Blue{0, 0, 100};

// Which channel lights the pixel: 'r', 'g', 'b', '0' for black, '?' otherwise.
char Lit(const TBitmap32& bmp, int x, int y) {
    const TColor32 c = bmp.Pixel(x, y);
    // Alpha is ignored; a pixel of 0x00640000 gives r = 100, g = 0, b = 0 and so 'r'.
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (r == 0 && g == 0 && b == 0) return '0';
    if (r > 0 && g == 0 && b == 0) return 'r';
    if (g > 0 && r == 0 && b == 0) return 'g';
    if (b > 0 && r == 0 && g == 0) return 'b';
    // Reached when two or more channels are nonzero.
    return '?';
}

// Shapes are back in the designer's drawing: view-mapped, drawn live and uncached.
void ExpectEditing(TControlLayer& control) {
    // Walks every shape of every layer; the streamed indices name the layer and shape on failure.
    for (int i = 0; i < control.GetCount(); ++i)
        for (int j = 0; j < control.GetLayer(i)->GetCount(); ++j) {
            const TGraphicBase* shape = control.GetLayer(i)->GetItem(j);
            EXPECT_TRUE(shape->ViewMapped) << i << "," << j;
            EXPECT_TRUE(shape->LiveDraw) << i << "," << j;
            EXPECT_FALSE(shape->Graphics->UseCache) << i << "," << j;
        }
}

// A square whose drawing fails for one beat, once per `Failures`; `During` runs first.
struct TFailingSquare : TRectangle {
    using TRectangle::TRectangle;
    // The default of -1 makes the square draw normally at every beat until a test sets a beat.
    int FailingBeat = -1;
    // Each failure uses one count, so Failures = 1 fails the beat once and later draws of it
    // succeed.
    int Failures = 0;
    std::function<void()> During;
    void DrawFrame(const TFrameDataLayers* gridLayers, int beat, TBitmap32* bitmap) override {
        if (beat == FailingBeat && Failures > 0) {
            --Failures;
            // Runs before the throw, so a close issued here happens while the window is still
            // inside the failing beat.
            if (During) During();
            throw EVexoError("drawing failed");
        }
        TRectangle::DrawFrame(gridLayers, beat, bitmap);
    }
};

// Members are built in declaration order and destroyed in reverse, so frm, which holds pointers to
// control, grid and ui, is destroyed before any of them. shape is an unowned pointer into a layer,
// set only by tests that need it.
struct Scene {
    TControlLayer control;
    TFrameDataLayers grid;
    ScriptedHostUi ui;
    TPlayFrm frm;
    TRectangle* shape = nullptr;
    // Messages go to the scripted ui, so tests read ui.Messages instead of seeing boxes.
    Scene() { frm.SetHostUi(&ui); }
    // The 60 x 40 size becomes the size of DemoBitmap.
    void Start() { frm.StartPlayback(&control, &grid, QSize(60, 40)); }
    // Row 20 is the middle row of every Square.
    char At(int x = 20) const { return Lit(frm.Frames.DemoBitmap, x, 20); }
};

} // namespace

TEST(PlayWindowTest, PlaysTheBeatsInTheirColoursAndLoops) {
    Scene s;
    TLayer* layer = s.control.NewLayer(QString());
    // Add returns the new shape's index; the layer keeps ownership and the test keeps only a raw
    // pointer.
    s.shape = static_cast<TRectangle*>(layer->GetItem(layer->Add(Square(0))));
    // Selected beforehand so the test can check that starting playback clears the selection.
    s.shape->SetSelected(true);
    s.grid.Add(GridLayer({Red, Green, Blue}));
    s.Start();
    ASSERT_TRUE(s.frm.Frames.Playing);
    EXPECT_TRUE(s.ui.Messages.empty());
    EXPECT_TRUE(s.frm.Timer1->isActive());
    EXPECT_FALSE(s.shape->GetSelected());
    EXPECT_FALSE(s.shape->ViewMapped);
    EXPECT_FALSE(s.shape->LiveDraw);
    EXPECT_EQ(s.frm.Frames.DemoBitmap.Width(), 60);
    // The position bar is one-based: beats 0..2 show as positions 1..3.
    EXPECT_EQ(s.frm.ScrollBar1->minimum(), 1);
    EXPECT_EQ(s.frm.ScrollBar1->maximum(), 3);
    EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
    EXPECT_EQ(s.frm.Label1->text(), QStringLiteral("当前帧数 1    "));
    EXPECT_EQ(s.At(), 'r');
    // x = 50 lies right of the square (10..30), so the canvas stays black there.
    EXPECT_EQ(s.At(50), '0');
    EXPECT_EQ(s.frm.windowTitle(), QStringLiteral("演示窗口"));

    // One beat a tick: 1, 2, 3, then 1 again.
    const std::vector<std::pair<int, char>> ticks{{2, 'g'}, {3, 'b'}, {1, 'r'}, {2, 'g'}};
    // Each tick moves one position; after position 3 it wraps to 1, as the third and fourth
    // entries show.
    for (const auto& [position, colour] : ticks) {
        s.frm.Timer1Timer();
        EXPECT_EQ(s.frm.ScrollBar1->value(), position);
        EXPECT_EQ(s.At(), colour) << position;
    }

    // Stop and play again.
    s.frm.BitBtn1Click();
    EXPECT_FALSE(s.frm.Timer1->isActive());
    EXPECT_EQ(s.frm.BitBtn1->text(), QStringLiteral("播放"));
    s.frm.BitBtn1Click();
    EXPECT_TRUE(s.frm.Timer1->isActive());
    EXPECT_EQ(s.frm.BitBtn1->text(), QStringLiteral("停止"));

    // Speed: position × 10 ms.
    s.frm.ScrollBar2->setValue(1);
    EXPECT_EQ(s.frm.Timer1->interval(), 10);
    EXPECT_EQ(s.frm.Label2->text(), QStringLiteral("当前速度 10 ms    "));
    s.frm.ScrollBar2->setValue(100);
    EXPECT_EQ(s.frm.Timer1->interval(), 1000);

    // Closing gives the shapes back their drawing modes and releases caches and beat lists.
    EXPECT_TRUE(s.shape->Graphics->UseCache);
    s.frm.close();
    EXPECT_FALSE(s.frm.Frames.Playing);
    EXPECT_FALSE(s.frm.Timer1->isActive());
    EXPECT_TRUE(s.shape->ViewMapped);
    EXPECT_TRUE(s.shape->LiveDraw);
    EXPECT_FALSE(s.shape->Graphics->UseCache);
    // The prepared list is emptied while FrameCount still reports all 3 beats.
    EXPECT_EQ(s.grid.GetLayer(0)->FrameList.Count(), 0);
    EXPECT_EQ(s.grid.GetLayer(0)->FrameCount(), 3);

    // A new start plays from beat 0 again.
    s.Start();
    EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
    EXPECT_EQ(s.At(), 'r');
    // Ends the playback before the scene is torn down.
    s.frm.StopPlayback();
}

// With a single beat every tick wraps back onto it, so the bar stays at 1.
TEST(PlayWindowTest, OneBeatStaysOnIt) {
    Scene s;
    s.control.NewLayer(QString())->Add(Square(0));
    s.grid.Add(GridLayer({Green}));
    s.Start();
    for (int i = 0; i < 3; ++i) {
        s.frm.Timer1Timer();
        EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
        EXPECT_EQ(s.At(), 'g');
    }
    s.frm.StopPlayback();
}

TEST(PlayWindowTest, EveryTickShowsOneBeatTheFirstIncluded) {
    const struct {
        std::vector<TCellRGB> beats;
        std::vector<int> positions; // after each tick; playback starts on 1
        std::vector<char> colours;
    } rows[] = {
        {{Red, Green}, {2, 1, 2, 1, 2}, {'g', 'r', 'g', 'r', 'g'}},
        {{Red, Green, Blue}, {2, 3, 1, 2, 3, 1}, {'g', 'b', 'r', 'g', 'b', 'r'}},
    };
    for (const auto& row : rows) {
        // Labels failures with the beat count of the row.
        SCOPED_TRACE(row.beats.size());
        Scene s;
        s.control.NewLayer(QString())->Add(Square(0));
        s.grid.Add(GridLayer(row.beats));
        s.Start();
        std::vector<int> positions;
        std::vector<char> colours;
        for (size_t i = 0; i < row.positions.size(); ++i) {
            s.frm.Timer1Timer();
            positions.push_back(s.frm.ScrollBar1->value());
            colours.push_back(s.At());
        }
        EXPECT_EQ(positions, row.positions);
        EXPECT_EQ(colours, row.colours);

        // Stopped by the button, left for the designer and played again: the beats run and the
        // button offers to stop them; its first click does.
        s.frm.BitBtn1Click();
        EXPECT_EQ(s.frm.BitBtn1->text(), QStringLiteral("播放"));
        // Returns to the designer while the button still offers to play; the next Start must run
        // the beats anyway.
        s.frm.BackToDesign->click();
        s.Start();
        EXPECT_TRUE(s.frm.Timer1->isActive());
        EXPECT_EQ(s.frm.BitBtn1->text(), QStringLiteral("停止"));
        s.frm.BitBtn1Click();
        EXPECT_FALSE(s.frm.Timer1->isActive());
        EXPECT_EQ(s.frm.BitBtn1->text(), QStringLiteral("播放"));
        s.frm.StopPlayback();
    }
}

TEST(PlayWindowTest, ShorterGridLayersRepeatToTheLongest) {
    Scene s;
    TLayer* layer = s.control.NewLayer(QString());
    // Square at 5..25 coloured by grid layer 0; the next one at 35..55 by grid layer 1.
    layer->Add(Square(0, 5));
    layer->Add(Square(1, 35));
    s.grid.Add(GridLayer({Red, Green, Blue, Green}));
    std::vector<TCellRGB> ten(10, Blue);
    // Beat 4 is made red so that it differs from the blue beats around it.
    ten[4] = Red;
    s.grid.Add(GridLayer(ten));
    s.Start();
    // The bar spans the longest layer: 10 beats, not 4.
    EXPECT_EQ(s.frm.ScrollBar1->maximum(), 10);
    // Beat 4 (position 5): the 4-beat layer is back at its first beat.
    s.frm.ScrollBar1->setValue(5);
    EXPECT_EQ(s.At(10), 'r');
    EXPECT_EQ(s.At(40), 'r');
    // Position 6 is beat 5: the 4-beat layer shows beat 5 mod 4 = 1, Green, and the 10-beat layer
    // ten[5], Blue.
    s.frm.ScrollBar1->setValue(6);
    EXPECT_EQ(s.At(10), 'g');
    EXPECT_EQ(s.At(40), 'b');
    // Closing empties the prepared lists of both grid layers.
    s.frm.close();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(s.grid.GetLayer(i)->FrameList.Count(), 0) << i;
}

TEST(PlayWindowTest, HiddenMaskedLayerDoesNotStopTheLayersAbove) {
    Scene s;
    // One 60 x 40 bitmap serves both as the control layer's mask bitmap and as the masked layer's
    // own bitmap.
    TBitmap32 maskBitmap(60, 40);
    s.control.MaskBitmap = &maskBitmap;
    TLayer* masked = s.control.NewLayer(QString());
    masked->Add(Square(0, 5));
    masked->SetMasked(true);
    masked->LayerBitmap = &maskBitmap;
    // The hidden masked layer must draw nothing, yet the visible layer above it must still be
    // drawn.
    masked->Visible = false;
    s.control.NewLayer(QString())->Add(Square(0, 35));
    s.grid.Add(GridLayer({Blue}));
    s.Start();
    // x = 10 is inside the hidden layer's square, which stays black; x = 40 is inside the visible
    // square.
    EXPECT_EQ(s.At(10), '0');
    EXPECT_EQ(s.At(40), 'b');
    s.frm.StopPlayback();
}

TEST(PlayWindowTest, RefusesWithoutShapesOrBeats) {
    {
        // Beats but no shapes: the start must be refused with a warning.
        Scene s;
        s.grid.Add(GridLayer({Red}));
        s.Start();
        ASSERT_EQ(s.ui.Messages.size(), 1u);
        EXPECT_EQ(s.ui.Messages[0].Text, QStringLiteral("没有图元"));
        EXPECT_EQ(s.ui.Messages[0].Caption, QStringLiteral("警告"));
        EXPECT_EQ(s.ui.Messages[0].Icon, TMsgIcon::Warning);
        EXPECT_FALSE(s.frm.Frames.Playing);
        // The refused start never shows the window.
        EXPECT_FALSE(s.frm.isVisible());
    }
    {
        Scene s;
        TLayer* layer = s.control.NewLayer(QString());
        TGraphicBase* shape = layer->GetItem(layer->Add(Square(0)));
        // A grid layer with zero beats, while there is a shape to draw.
        s.grid.Add(GridLayer({}));
        s.Start();
        ASSERT_EQ(s.ui.Messages.size(), 1u);
        EXPECT_EQ(s.ui.Messages[0].Text, QStringLiteral("网格程序的节拍数为零,请增加节拍"));
        EXPECT_FALSE(s.frm.Frames.Playing);
        EXPECT_FALSE(s.frm.Timer1->isActive());
        // The refused start leaves the designer's shapes as they were.
        EXPECT_TRUE(shape->ViewMapped);
        EXPECT_FALSE(shape->Graphics->UseCache);
    }
}

TEST(PlayWindowTest, GridEditorF6PlaysAndReturnBringsItBack) {
    ScriptedHostUi ui;
    TProgramFrm program;
    program.SetHostUi(&ui);
    // The grid editor's engine owns the 1 x 1 layer; the test keeps a raw pointer.
    TFrameDataLayer* grid = program.Engine->NewLayer(1, 1);
    auto frame = TFrameData::Create(1, 1);
    frame->SetRaw(0, 0, Green);
    // One green beat, added to the layer's current section.
    grid->CurrentSection()->Add(std::move(frame));

    TControlLayer control;
    control.NewLayer(QString())->Add(Square(0));
    TPlayFrm play;
    // Binding lets the grid editor's Play command open this window. With no designer present, the
    // two callbacks supply the drawing and canvas size.
    play.BindProgramFrm(program);
    play.GetControlLayer = [&control] { return &control; };
    play.GetCanvasSize = [] { return QSize(60, 40); };
    program.Command(TProgramCommand::Play)->trigger();
    EXPECT_TRUE(ui.Messages.empty());
    ASSERT_TRUE(play.Frames.Playing);
    EXPECT_TRUE(play.isVisible());
    EXPECT_EQ(Lit(play.Frames.DemoBitmap, 20, 20), 'g');

    // Hidden first so the check below shows BackToGrid bringing it back.
    program.hide();
    play.BackToGrid->click();
    EXPECT_FALSE(play.isVisible());
    EXPECT_FALSE(play.Frames.Playing);
    EXPECT_TRUE(program.isVisible());
    // Leaving for the grid also empties the grid layer's prepared frame list.
    EXPECT_EQ(grid->FrameList.Count(), 0);
}

TEST(PlayWindowTest, MaskedLayerShowsOnlyInsideItsMask) {
    Scene s;
    TBitmap32 maskBitmap(60, 40);
    s.control.MaskBitmap = &maskBitmap;
    TLayer* masked = s.control.NewLayer(QString());
    masked->Add(Square(0, 5));
    auto mask = std::make_unique<TRectangle>();
    // The mask spans x = 0..15, so only the 5..15 part of the square at 5..25 may show: x = 8 is
    // lit and x = 20 stays black.
    mask->SetBounds(TFixedRect{0, 0, 15 * One, 40 * One});
    // skMask makes this rectangle the mask rather than a drawn shape.
    mask->SetStateKind(skMask);
    TGraphicBase* maskShape = masked->GetItem(masked->Add(std::move(mask)));
    masked->SetMaskShape(maskShape);
    masked->LayerBitmap = &maskBitmap;
    s.grid.Add(GridLayer({Red, Blue}));
    s.Start();
    EXPECT_EQ(s.At(8), 'r');
    EXPECT_EQ(s.At(20), '0');
    // The second beat turns the visible part blue, and the clipped part stays black.
    s.frm.Timer1Timer();
    EXPECT_EQ(s.At(8), 'b');
    EXPECT_EQ(s.At(20), '0');
    s.frm.StopPlayback();
}

// Every shape class is clipped by the mask in the play window as in the editor: a shape running
// across the mask's edge shows inside it, in the colour the editor gives it, and nothing outside.
TEST(PlayWindowTest, AMaskClipsEveryShapeClassAsTheEditorDoes) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGraphicBase>()> make;
    };
    // A horizontal line at y = 20 from x = 5 to 55, with the given pen width.
    auto line = [](double width) {
        return [width] {
            auto l = std::make_unique<TLine>();
            l->SetEndPoints({5 * One, 20 * One}, {55 * One, 20 * One});
            l->SetPenWidth(TFixed(width * One));
            return std::unique_ptr<TGraphicBase>(std::move(l));
        };
    };
    // A 50 x 10 picture at (5, 15), spanning x = 5..55 and crossing row 20 like the other cases.
    auto picture = [](uint8_t mode) {
        return [mode] {
            auto p = std::make_unique<TGraphicBitmap>();
            TPictureBitmap pixels(50, 10, 0xFF00FF00u);
            pixels.DrawMode = mode;
            pixels.OuterColor = 0xFF0000FFu; // the key colour, used by none of the pixels
            p->SetPicture(pixels);
            p->Width = 50;
            p->Height = 10;
            p->SetPosition({5, 15});
            return std::unique_ptr<TGraphicBase>(std::move(p));
        };
    };
    const Case cases[] = {
        {"thin line", line(1)},
        {"fractional line", line(1.5)},
        {"wide line", line(3)},
        {"filled rectangle",
         [] {
             auto r = std::make_unique<TRectangle>();
             r->SetBounds(TFixedRect{5 * One, 12 * One, 55 * One, 28 * One});
             r->SetFilled(true);
             return std::unique_ptr<TGraphicBase>(std::move(r));
         }},
        {"ellipse",
         [] {
             auto e = std::make_unique<TEllipse>();
             SetEllipseBounds(*e, QPoint(5, 12), QPoint(55, 28));
             e->SetFilled(true);
             return std::unique_ptr<TGraphicBase>(std::move(e));
         }},
        {"opaque picture", picture(dmOpaque)},
        {"colour-key picture", picture(dmTransparent)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        TBitmap32 maskBitmap(60, 40);
        s.control.MaskBitmap = &maskBitmap;
        TLayer* masked = s.control.NewLayer(QString());
        std::unique_ptr<TGraphicBase> shape = c.make();
        shape->SetSelected(false);
        shape->SetDataLayer(-1); // drawn in its own colours, as in the editor
        shape->SetPenColor(0x00FF00);
        shape->SetBrushColor(0x00FF00);
        shape->UpdateTransformation();
        masked->Add(std::move(shape));
        auto mask = std::make_unique<TRectangle>();
        // The mask covers x = 0..30; every case spans 5..55, so x = 15 is inside and x = 35, 45
        // and 54 are outside.
        mask->SetBounds(TFixedRect{0, 0, 30 * One, 40 * One});
        mask->SetStateKind(skMask);
        TGraphicBase* maskShape = masked->GetItem(masked->Add(std::move(mask)));
        masked->SetMaskShape(maskShape);
        masked->LayerBitmap = &maskBitmap;

        // The reference: the control layer painted as the editor paints it, on black, before
        // playback changes the shapes' modes.
        TBitmap32 editor(60, 40, clBlack32);
        s.control.Paint(editor);
        s.grid.Add(GridLayer({Red}));
        s.Start();
        ASSERT_TRUE(s.frm.Frames.Playing);
        // Guards against a match between two all-black images.
        EXPECT_NE(editor.Pixel(15, 20), clBlack32);
        // Across the shape's width, antialiased edge rows included.
        for (int y = 18; y <= 22; ++y)
            EXPECT_EQ(s.frm.Frames.DemoBitmap.Pixel(15, y), editor.Pixel(15, y)) << "inside the mask at 15," << y;
        // Both the editor and the play window must leave these points black.
        for (int x : {35, 45, 54}) {
            EXPECT_EQ(editor.Pixel(x, 20), clBlack32) << x;
            EXPECT_EQ(s.frm.Frames.DemoBitmap.Pixel(x, 20), clBlack32) << "outside the mask at " << x;
        }
        s.frm.StopPlayback();
    }
}

TEST(PlayWindowTest, F6WithAnEmptyDrawingAsksForShapes) {
    ScriptedHostUi ui;
    TProgramFrm program;
    program.SetHostUi(&ui);
    TFrameDataLayer* grid = program.Engine->NewLayer(1, 1);
    // One beat is present, so only the drawing without shapes can cause the refusal.
    grid->CurrentSection()->Add(TFrameData::Create(1, 1));
    TControlLayer control;
    // A layer with no shapes.
    control.NewLayer(QString());
    TPlayFrm play;
    play.BindProgramFrm(program);
    play.GetControlLayer = [&control] { return &control; };
    play.GetCanvasSize = [] { return QSize(60, 40); };
    program.Command(TProgramCommand::Play)->trigger();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, QStringLiteral("请先添加图元"));
    EXPECT_EQ(ui.Messages[0].Caption, QStringLiteral("警告"));
    EXPECT_FALSE(play.isVisible());

    // With a shape it plays; the panel stays readable and the caption stays the window's name.
    control.GetLayer(0)->Add(Square(0));
    program.Command(TProgramCommand::Play)->trigger();
    ASSERT_TRUE(play.Frames.Playing);
    play.Timer1Timer();
    EXPECT_EQ(play.windowTitle(), QStringLiteral("演示窗口"));
    // The label's text colour must differ from its background, and its panel must not be black.
    const QPalette pal = play.Label1->palette();
    EXPECT_NE(pal.color(QPalette::WindowText), pal.color(QPalette::Window));
    EXPECT_NE(play.Label1->parentWidget()->palette().color(QPalette::Window), QColor(Qt::black));
    play.StopPlayback();
}

TEST(PlayWindowTest, TheControlRowStaysInPlaceAsTheBeatNumberGrows) {
    // Runs twice, with two point sizes set through WindowCheck.
    for (int pointSize : {0, 20}) {
        SCOPED_TRACE(pointSize);
        Scene s;
        WindowCheck::SetPointSize(s.frm, pointSize);
        TLayer* layer = s.control.NewLayer(QString());
        layer->Add(Square(0));
        // 120 beats, so the position passes from one to two to three digits.
        s.grid.Add(GridLayer(std::vector<TCellRGB>(120, Red)));
        s.Start();
        // Stopped so the position changes only through setValue below.
        s.frm.Timer1->stop();
        // These widgets must keep their x positions as the position label's text widens.
        QWidget* after[] = {s.frm.ScrollBar1, s.frm.Label2, s.frm.BackToGrid};
        std::vector<int> places;
        for (int position : {9, 10, 99, 100, 120}) {
            s.frm.ScrollBar1->setValue(position);
            // Posted events are delivered and the layout activated, so the geometry read below is
            // current.
            QApplication::sendPostedEvents();
            s.frm.Label1->parentWidget()->layout()->activate();
            // The label shows its whole text.
            EXPECT_GE(s.frm.Label1->contentsRect().width(),
                      s.frm.Label1->fontMetrics().horizontalAdvance(s.frm.Label1->text()))
                << position;
            std::vector<int> now;
            for (QWidget* w : after)
                now.push_back(w->x());
            // The first position's x values are the reference for the later ones.
            if (places.empty()) places = now;
            EXPECT_EQ(now, places) << position;
        }
        // The speed label as well: 10 ms to 1000 ms.
        const int x = s.frm.ScrollBar2->x();
        s.frm.ScrollBar2->setValue(100);
        QApplication::sendPostedEvents();
        s.frm.Label1->parentWidget()->layout()->activate();
        EXPECT_EQ(s.frm.ScrollBar2->x(), x);
        EXPECT_GE(s.frm.Label2->contentsRect().width(),
                  s.frm.Label2->fontMetrics().horizontalAdvance(s.frm.Label2->text()));
        s.frm.close();
    }
}

TEST(PlayWindowTest, BackToTheGridOpensTheGridEditorMaximisedEvenTheFirstTime) {
    ScriptedHostUi ui;
    TProgramFrm program;
    program.SetHostUi(&ui);
    TPlayFrm play;
    play.BindProgramFrm(program);
    // The grid editor has never been shown before this click.
    ASSERT_FALSE(program.isVisible());
    play.BackToGrid->click();
    EXPECT_TRUE(program.isVisible());
    EXPECT_TRUE(program.windowState() & Qt::WindowMaximized);
    program.hide();
}

// An error while a beat is drawn (the application's handler shows it) ends that beat only: the
// next tick draws, a close asked during the failed beat is carried out after it, and closing
// gives the shapes back to the designer.
TEST(PlayWindowTest, ABeatThatFailsLeavesThePlaybackWorking) {
    for (bool closeDuring : {false, true}) {
        SCOPED_TRACE(closeDuring ? "closed while the beat failed" : "beat failed");
        Scene s;
        // The square fails at beat 1, once; beat 0 draws normally.
        auto square = Square<TFailingSquare>(0);
        square->FailingBeat = 1;
        square->Failures = 1;
        // In the second run the window is closed from inside the failing beat.
        if (closeDuring) square->During = [&s] { s.frm.close(); };
        TLayer* layer = s.control.NewLayer(QString());
        layer->Add(std::move(square));
        s.grid.Add(GridLayer({Red, Green, Blue}));
        // Shown so the closing run can check the window was hidden.
        s.frm.show();
        s.Start();
        // Start draws beat 0, which is red.
        ASSERT_EQ(s.At(), 'r');
        // The first tick draws beat 1, which throws, and the error comes out of Timer1Timer.
        EXPECT_THROW(s.frm.Timer1Timer(), EVexoError);
        // The rendering state must be cleared after the throw, or later ticks would be blocked.
        EXPECT_FALSE(s.frm.Rendering());
        EXPECT_FALSE(s.frm.Frames.Interrupted);
        if (closeDuring) {
            EXPECT_FALSE(s.frm.Frames.Playing);
            EXPECT_FALSE(s.frm.isVisible());
            ExpectEditing(s.control);
            // After the close the playback is over, so the rest applies only to the first run.
            continue;
        }
        // The bar stays on the beat shown. While the error is shown in a box the ticks wait (a beat
        // failing every time would raise a box at every tick); then the next tick draws the beat.
        EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
        // A modal dialog stands for the error box; ticks made while it is the active modal widget
        // do not advance.
        QDialog box;
        box.open();
        ASSERT_EQ(QApplication::activeModalWidget(), &box);
        s.frm.Timer1Timer();
        EXPECT_EQ(s.frm.ScrollBar1->value(), 1);
        box.close();
        // With the box closed and the failure used up, the tick draws beat 1: position 2, green.
        s.frm.Timer1Timer();
        EXPECT_EQ(s.frm.ScrollBar1->value(), 2);
        EXPECT_EQ(s.At(), 'g');
        s.frm.close();
        EXPECT_FALSE(s.frm.Frames.Playing);
        EXPECT_FALSE(s.frm.Timer1->isActive());
        ExpectEditing(s.control);
        // Closing after a failure still empties the prepared frame list.
        EXPECT_EQ(s.grid.GetLayer(0)->FrameList.Count(), 0);
    }
}

namespace {

// VexoStudio's windows over a drawing of one square mapped to the cell of a 1 x 1 grid program of
// `beats` beats on a canvas of `width` x 100 pixels; the new-document dialogs say "确定".
struct StudioDocument : TStudioWindows<> {
    // Frm, Program, Play and Ui come from TStudioWindows<>.
    StudioDocument(int width, const std::vector<TCellRGB>& beats) {
        // The hooks accept the new-document dialogs by clicking OK and return the dialogs'
        // results.
        Frm->DialogHook = [](QDialog& d) {
            if (auto* f = qobject_cast<TNewMovieFrm*>(&d)) f->BtnOKClick();
            return d.result();
        };
        Program.DialogHook = [](QDialog& d) {
            if (auto* f = qobject_cast<TNewFrm*>(&d)) f->OkButtonClick();
            return d.result();
        };
        // A black canvas of the given width and 100 pixels high.
        Frm->NewCanvas(width, 100, clBlack32);
        Frm->Design()->GetCurrentLayer()->Add(
            Square(0, 10, Frm->Design()->GetControlLayer()->LayerCollection));
        TFrameDataLayer* grid = Program.Engine->NewLayer(1, 1);
        for (const TCellRGB& c : beats) {
            auto frame = TFrameData::Create(1, 1);
            frame->SetRaw(0, 0, c);
            grid->CurrentSection()->Add(std::move(frame));
        }
        // Frames were added straight to the engine's layer, so the grid editor is told of the
        // layer geometry and beat range afterwards.
        Program.LayerGeometryChanged();
        Program.UpdateBeatRange();
        // The document starts marked as saved.
        Frm->MarkDocumentSaved();
    }
};

} // namespace

// A document replaced or brought into while the play window plays ends the playback: the window
// never draws shapes or beats it did not prepare (new shapes stood off the canvas and clipped, over
// the old beat range). F6 then plays the new document. A file that cannot be read changes nothing,
// the playback included.
TEST(PlayWindowTest, ADocumentReplacedWhilePlayingEndsThePlayback) {
    QTemporaryDir dir;
    // Every file lives in a temporary directory that is removed at the end.
    const QString movie = dir.filePath("other.ctl"), program = dir.filePath("other.tol"),
                  exported = dir.filePath("show.exe"), picture = dir.filePath("dot.png"),
                  damaged = dir.filePath("damaged.ctl");
    {
        // Another movie: a wider canvas and three beats, also as a grid file and an export.
        StudioDocument other(320, {Blue, Green, Red});
        // Answers for the two save dialogs, used in order: the movie path, then the grid program
        // path.
        other.Ui.FileAnswers = {{movie}, {program}};
        ASSERT_TRUE(other.Frm->SaveMovieClick());
        ASSERT_TRUE(other.Program.ActionSaveFrameExecute());
        // A 256-byte file whose last four bytes are zero, written as the player that Export
        // combines with the movie.
        std::vector<uint8_t> player(256, 0x5A);
        std::fill(player.begin() + 252, player.end(), 0);
        TestFiles::WriteAll(dir.filePath("player"), player);
        TMovieFile file;
        // Fills the movie file from the other document before the export writes it after the
        // player.
        other.Frm->PrepareMovieSave(file);
        ASSERT_TRUE(SelfPlaying::Export(dir.filePath("player"), exported, file));
    }
    // A 4 x 4 image for the picture import row.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(picture));
    // Twenty identical bytes that the open command cannot read as a movie.
    TestFiles::WriteAll(damaged, std::vector<uint8_t>(20, 0x11));

    // A command of the designer or of the grid editor, with the file its dialog picks (if any).
    using TCommand = std::function<void(StudioDocument&)>;
    // Queues the file answer only when one is given, then triggers the designer's command.
    auto designer = [](TMainCommand id, QString file = {}) -> TCommand {
        return [id, file](StudioDocument& d) {
            if (!file.isEmpty()) d.Ui.FileAnswers = {{file}};
            d.Frm->Command(id)->trigger();
        };
    };
    // The same for a grid editor command.
    auto grid = [](TProgramCommand id, QString file = {}) -> TCommand {
        return [id, file](StudioDocument& d) {
            if (!file.isEmpty()) d.Ui.FileAnswers = {{file}};
            d.Program.Command(id)->trigger();
        };
    };
    const struct {
        const char* what;
        TCommand command;
        // Only the damaged-file row keeps playing: a failed read changes nothing.
        bool keeps;          // the playback goes on
        int beatsAfterwards; // F6 then plays this many beats (0: not tried)
    } rows[] = {
        {"打开动画", designer(TMainCommand::Open, movie), false, 3},
        {"打开动画 of a damaged file", designer(TMainCommand::Open, damaged), true, 0},
        {"新建", designer(TMainCommand::New), false, 0},
        {"打开输出动画", designer(TMainCommand::OpenExport, exported), false, 3},
        {"输入图片",
         [&](StudioDocument& d) {
             d.Ui.FileAnswers = {{picture}};
             d.Frm->SBImageClick();
         },
         false, 2},
        {"grid editor's 打开", grid(TProgramCommand::OpenFile, program), false, 3},
        {"打开文件添加图层", grid(TProgramCommand::OpenAddLayer, program), false, 0},
        {"新建动画层", grid(TProgramCommand::NewProgramLayer), false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh document for each row: a 200-pixel canvas and two beats.
        StudioDocument d(200, {Red, Green});
        d.Frm->PlayExecute();
        ASSERT_TRUE(d.Play.Frames.Playing);
        // A one-day interval (86,400,000 ms) keeps the timer from firing, so only explicit
        // Timer1Timer calls advance the playback.
        d.Play.Timer1->setInterval(24 * 3600 * 1000);
        row.command(d);
        // Each queued answer must have been used, proving that the command's dialog was shown.
        EXPECT_TRUE(d.Ui.FileAnswers.empty()) << "the command's dialog was shown";
        EXPECT_EQ(d.Play.Frames.Playing, row.keeps);
        EXPECT_EQ(d.Play.isVisible(), row.keeps);
        EXPECT_EQ(d.Play.Timer1->isActive(), row.keeps);
        if (row.keeps) {
            // The playback still runs its old beats: one tick moves from Red to Green at position
            // 2.
            d.Play.Timer1Timer();
            EXPECT_EQ(d.Play.ScrollBar1->value(), 2);
            EXPECT_EQ(Lit(d.Play.Frames.DemoBitmap, 20, 20), 'g');
            d.Play.close();
            continue;
        }
        ExpectEditing(*d.Frm->Design()->GetControlLayer());
        // Rows with 0 skip the replay check.
        if (row.beatsAfterwards == 0) continue;
        // F6 plays the document as it is now, on its canvas.
        d.Ui.Messages.clear();
        d.Frm->PlayExecute();
        EXPECT_TRUE(d.Ui.Messages.empty());
        ASSERT_TRUE(d.Play.Frames.Playing);
        // Opened files bring their three beats. The picture row expects the two beats the document
        // started with.
        EXPECT_EQ(d.Play.ScrollBar1->maximum(), row.beatsAfterwards);
        // The demo bitmap must match the canvas the document has now, not the one the first
        // playback was prepared for.
        EXPECT_EQ(d.Play.Frames.DemoBitmap.Width(), d.Frm->CanvasSize().width());
        d.Play.close();
        ExpectEditing(*d.Frm->Design()->GetControlLayer());
    }
}
