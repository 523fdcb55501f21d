/*
 * Drives the shape property dialog without a real host: a scripted UI takes file answers and
 * messages, while callbacks count repaints and supply, or withhold, a 3 × 8 grid layer.
 * FillFromSelection loads the chosen shapes, showing pages by their common class and filling
 * fields from the first shape. Each page's apply button then writes back to the shapes, after one
 * BeforeChange call made while they are still unchanged. ApplyGridIncrement is also tested on its
 * own, with its range warnings leaving every shape unchanged. Numbers are written and read in the
 * C locale.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/ScriptedHostUi.h"
#include "platform/Stream.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/app/XSpinEdit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/vector/CustomState.h"
#include "studio/vector/FontGraphic.h"
#include "studio/vector/GraphicBitmap.h"
#include "studio/vector/GraphicGroup.h"
#include "studio/vector/GraphicsExt.h"
#include "studio/vector/LEDGraphic.h"

namespace {

using Shapes = std::vector<std::unique_ptr<TGraphicBase>>;

// Returns non-owning pointers; the shapes stay owned by the vector and must outlive their use.
std::vector<TGraphicBase*> Ptrs(const Shapes& shapes) {
    std::vector<TGraphicBase*> out;
    for (const auto& s : shapes)
        out.push_back(s.get());
    return out;
}

/// A rectangle of w × h at (x, y).
std::unique_ptr<TRectangle> Rect(int x, int y, int w, int h) {
    auto r = std::make_unique<TRectangle>();
    // Bounds are fixed-point corners, so Rect(10, 20, 120, 45) spans (10, 20) to (130, 65).
    r->SetBounds({FixedFromInt(x), FixedFromInt(y), FixedFromInt(x + w), FixedFromInt(y + h)});
    return r;
}

// Gives a default-built shape of the class for each type code. Only the rectangle gets a 10 × 10
// box; any other code gives nullptr.
std::unique_ptr<TGraphicBase> Make(int code) {
    switch (code) {
    case tcArc:
        return std::make_unique<TArc>();
    case tcLine:
        return std::make_unique<TLine>();
    case tcRectangle:
        return Rect(0, 0, 10, 10);
    case tcEllipse:
        return std::make_unique<TEllipse>();
    case tcPolygon:
        return std::make_unique<TPolygon>();
    case tcPolyStar:
        return std::make_unique<TPolyStar>();
    case tcPolyBezier:
        return std::make_unique<TPolyBezier>();
    case tcGraphicBitmap:
        return std::make_unique<TGraphicBitmap>();
    case tcGroup:
        return std::make_unique<TGroup>();
    case tcFontGraphic:
        return std::make_unique<TFontGraphic>();
    case tcPolyLine:
        return std::make_unique<TPolyLine>();
    case tcLEDGraphic:
        return std::make_unique<TLEDGraphic>();
    case tcLightGraphic:
        return std::make_unique<TLightGraphic>();
    }
    return nullptr;
}

// Collects the indices of the tabs currently visible in the page control.
std::set<int> VisiblePages(const TPropertyFrm& frm) {
    std::set<int> pages;
    for (int i = 0; i < frm.PageControl1->count(); ++i)
        if (frm.PageControl1->isTabVisible(i)) pages.insert(i);
    return pages;
}

// A shape's grid cell as row, column and data layer. Equality and printing let EXPECT_EQ compare
// lists of cells and show them on failure.
struct TCell {
    int Row, Col, Layer;
    friend bool operator==(const TCell&, const TCell&) = default;
};

std::ostream& operator<<(std::ostream& os, const TCell& c) {
    return os << "(" << c.Row << "," << c.Col << "," << c.Layer << ")";
}

std::vector<TCell> Cells(const std::vector<TGraphicBase*>& shapes) {
    std::vector<TCell> out;
    for (TGraphicBase* s : shapes)
        out.push_back({s->GetGridRow(), s->GetGridCol(), s->GetDataLayer()});
    return out;
}

class PropertyFrmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default locale is switched to C so that texts such as "2.50" and "-12.5" are written
        // and read with a dot. TearDown puts the saved locale back.
        Saved = QLocale();
        QLocale::setDefault(QLocale::c());
        Frm = std::make_unique<TPropertyFrm>();
        Frm->Ui = &Ui;
        Frm->OnViewChanged = [this] { ++Repaints; };
        // The grid the dialog sees is switched on and off through HasGrid, so a test can have the
        // dialog find no grid layer.
        Frm->CurrentGridLayer = [this] { return HasGrid ? &Grid : nullptr; };
        Grid.SetRows(3);
        // A 3-row by 8-column grid bounds the range checks in the grid-page tests.
        Grid.SetCols(8);
    }
    void TearDown() override { QLocale::setDefault(Saved); }

    QLocale Saved;
    ScriptedHostUi Ui;
    TFrameDataLayer Grid;
    bool HasGrid = true;
    int Repaints = 0;
    std::unique_ptr<TPropertyFrm> Frm;
};

// ---- which pages show ------------------------------------------------------------------------------

TEST_F(PropertyFrmTest, OneShapeShowsTheCommonPagesAndItsTypePage) {
    // Pages 0 to 3 show for every selection.
    const std::set<int> common{0, 1, 2, 3};
    struct Case {
        int Code;
        int Page; // -1: none
        QString Caption;
        bool Increment;
    } cases[] = {
        {tcArc, TPropertyFrm::pgArc, "弧形属性", false},
        {tcLine, -1, "属性", false},
        {tcRectangle, -1, "属性", false},
        {tcEllipse, -1, "属性", false},
        {tcPolygon, TPropertyFrm::pgPolygon, "多边形属性", false},
        {tcPolyStar, TPropertyFrm::pgStar, "多角星属性", false},
        {tcPolyBezier, -1, "属性", false},
        {tcGraphicBitmap, TPropertyFrm::pgPicture, "属性", false},
        {tcGroup, -1, "属性", true},
        {tcFontGraphic, -1, "属性", false},
        {tcPolyLine, -1, "属性", false},
        {tcLEDGraphic, -1, "属性", false},
        {tcLightGraphic, TPropertyFrm::pgLight, "空中玫瑰", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        // A caption and pages left over from an earlier filling must not survive.
        auto star = Make(tcPolyStar);
        // A two-star selection first leaves a star page and caption behind. This checks that the
        // next filling resets them rather than adding to them.
        Frm->FillFromSelection({star.get(), star.get()});
        auto shape = Make(c.Code);
        ASSERT_EQ(shape->GetTypeCode(), c.Code);
        Frm->FillFromSelection({shape.get()});
        std::set<int> expected = common;
        if (c.Page >= 0) expected.insert(c.Page);
        EXPECT_EQ(VisiblePages(*Frm), expected);
        EXPECT_EQ(Frm->windowTitle(), c.Caption);
        // For a single shape, the increment box shows only for a group.
        EXPECT_EQ(!Frm->GroupBoxIncrement->isHidden(), c.Increment);
    }
}

TEST_F(PropertyFrmTest, SeveralShapesShowTheTypePageOnlyWhenAllShareTheClass) {
    struct Case {
        std::vector<int> Codes;
        int Page;
    } cases[] = {
        {{tcArc, tcArc}, TPropertyFrm::pgArc},
        {{tcPolygon, tcPolygon, tcPolygon}, TPropertyFrm::pgPolygon},
        {{tcPolyStar, tcPolyStar}, TPropertyFrm::pgStar},
        {{tcLightGraphic, tcLightGraphic}, TPropertyFrm::pgLight},
        // Pictures have a page for one picture only.
        {{tcGraphicBitmap, tcGraphicBitmap}, -1},
        {{tcArc, tcPolygon}, -1},
        {{tcPolyStar, tcPolygon}, -1},
        {{tcGroup, tcGroup}, -1},
    };
    for (const Case& c : cases) {
        // Names the case by its first and last type codes.
        SCOPED_TRACE(c.Codes.front() * 100 + c.Codes.back());
        Shapes shapes;
        for (int code : c.Codes)
            shapes.push_back(Make(code));
        Frm->FillFromSelection(Ptrs(shapes));
        std::set<int> expected{0, 1, 2, 3};
        if (c.Page >= 0) expected.insert(c.Page);
        EXPECT_EQ(VisiblePages(*Frm), expected);
        // With more than one shape selected, the increment box always shows.
        EXPECT_FALSE(Frm->GroupBoxIncrement->isHidden());
        EXPECT_EQ(Frm->GetSelection().size(), c.Codes.size());
    }
}

TEST_F(PropertyFrmTest, AFirstShapeWithALightStripAddsTheFilledStripPage) {
    auto polygon = std::make_unique<TPolygon>();
    polygon->SetStateKind(skDengDai);
    auto* strip = dynamic_cast<TDengDaiState*>(polygon->State.get());
    ASSERT_NE(strip, nullptr);
    // Chaser kind 4 is shown at index 1 of ComboBox1, and LightStripSettingsReachOnlyLightStrips
    // writes it back the same way.
    strip->ChaserKind = 4;
    strip->BulbSize = 7;
    strip->Spacing = 12;
    strip->Direction = 1;
    strip->Speed = -5;
    strip->BulbColor = 0x123456;
    auto plain = std::make_unique<TPolygon>();
    Frm->FillFromSelection({polygon.get(), plain.get()});
    EXPECT_EQ(VisiblePages(*Frm),
              (std::set<int>{0, 1, 2, 3, TPropertyFrm::pgLightStrip, TPropertyFrm::pgPolygon}));
    EXPECT_EQ(Frm->ComboBox1->currentIndex(), 1);
    EXPECT_EQ(Frm->SpinEdit3->value(), 7);
    EXPECT_EQ(Frm->SpinEdit4->value(), 12);
    EXPECT_EQ(Frm->ComboBox2->currentIndex(), 1);
    EXPECT_EQ(Frm->SpinEdit5->value(), -5);
    EXPECT_EQ(Frm->Label22->Color(), 0x123456u);

    // Only the first shape decides; a damaged kind shows the nearest entry.
    strip->ChaserKind = 99;
    Frm->FillFromSelection({polygon.get()});
    EXPECT_EQ(Frm->ComboBox1->currentIndex(), 1);
    // With a plain shape first, the strip page stays hidden even though the second shape has a
    // strip.
    Frm->FillFromSelection({plain.get(), polygon.get()});
    EXPECT_FALSE(Frm->PageControl1->isTabVisible(TPropertyFrm::pgLightStrip));
}

// ---- filling from a shape --------------------------------------------------------------------------

TEST_F(PropertyFrmTest, LoadFromGraphicFillsTheCommonPages) {
    auto r = Rect(10, 20, 120, 45);
    r->SetGridRow(4);
    r->SetGridCol(6);
    r->SetDataLayer(2);
    // Pen width is 16.16 fixed point: 163840 / 65536 = 2.5, shown as "2.50".
    r->SetPenWidth(163840);
    r->SetPenColor(0x0000FF);
    r->SetBrushColor(0x00FF00);
    r->SetFilled(true);
    r->SetRedColor(0x010203);
    r->SetGreenColor(0x040506);
    r->SetBlueColor(0x070809);
    // Channel mode is a mask: red 1, green 2, blue 4. So 5 ticks red and blue.
    r->SetChannelMode(5);
    Frm->FillFromSelection({r.get()});
    EXPECT_EQ(Frm->SpinEditW->value(), 120);
    EXPECT_EQ(Frm->SpinEditH->value(), 45);
    EXPECT_TRUE(Frm->CheckBox6->isChecked());
    // Row, column and layer are shown counted from 1: 4 to 5, 6 to 7, 2 to 3.
    EXPECT_EQ(Frm->SpinEditRow->value(), 5);
    EXPECT_EQ(Frm->SpinEditCol->value(), 7);
    EXPECT_EQ(Frm->SpinEdit6->value(), 3);
    EXPECT_EQ(Frm->SpinEditPenWidth->text(), "2.50");
    EXPECT_EQ(Frm->Panel5->Color(), 0x0000FFu);
    EXPECT_EQ(Frm->Panel6->Color(), 0x00FF00u);
    EXPECT_TRUE(Frm->CheckBox4->isChecked());
    EXPECT_FALSE(Frm->Panel6->isHidden());
    EXPECT_EQ(Frm->LabelR->Color(), 0x010203u);
    EXPECT_EQ(Frm->LabelG->Color(), 0x040506u);
    EXPECT_EQ(Frm->LabelB->Color(), 0x070809u);
    EXPECT_TRUE(Frm->CheckBoxR->isChecked());
    EXPECT_FALSE(Frm->CheckBoxG->isChecked());
    EXPECT_TRUE(Frm->CheckBoxB->isChecked());

    // An unmapped shape shows grid layer 0; an unfilled one hides the brush colour.
    r->SetGridRow(-1);
    r->SetFilled(false);
    Frm->FillFromSelection({r.get()});
    EXPECT_EQ(Frm->SpinEditRow->value(), 0);
    EXPECT_EQ(Frm->SpinEdit6->value(), 0);
    EXPECT_TRUE(Frm->Panel6->isHidden());
    EXPECT_TRUE(Frm->LabelBrush->isHidden());
}

TEST_F(PropertyFrmTest, TypePagesAreFilledFromTheFirstShape) {
    auto arc = std::make_unique<TArc>();
    arc->StartAngle = 29.6f;
    arc->EndAngle = 270.2f;
    Frm->FillFromSelection({arc.get()});
    // Angles are rounded to the nearest degree: 29.6 to 30, 270.2 to 270.
    EXPECT_EQ(Frm->SpinEdit1StartDegree->value(), 30);
    EXPECT_EQ(Frm->SpinEdit1EndDegree->value(), 270);

    auto star = std::make_unique<TPolyStar>();
    star->PointCount = 9;
    star->Sharpness = 60;
    Frm->FillFromSelection({star.get()});
    EXPECT_EQ(Frm->SpinEditPolyStarCount->value(), 9);
    EXPECT_EQ(Frm->TrackBarSharp->value(), 60);

    auto light = std::make_unique<TLightGraphic>();
    light->StartAngle = -12.5f;
    light->EndAngle = 90;
    light->StepCount = 40;
    light->Speed = 3;
    light->RotationPoint = 6;
    Frm->FillFromSelection({light.get()});
    // Light angles go into text fields, which keep the fraction.
    EXPECT_EQ(Frm->Edit1->text(), "-12.5");
    EXPECT_EQ(Frm->Edit2->text(), "90");
    EXPECT_EQ(Frm->SpinEdit7->value(), 40);
    EXPECT_EQ(Frm->SpinEdit8->value(), 3);
    EXPECT_EQ(Frm->RadioGroup1->checkedId(), 6);

    auto picture = std::make_unique<TGraphicBitmap>();
    picture->Picture.SetSize(4, 2);
    picture->Picture.Clear(Color32(10, 20, 30));
    picture->Picture.OuterColor = Color32(1, 2, 3, 0);
    picture->Picture.DrawMode = dmTransparent;
    Frm->FillFromSelection({picture.get()});
    // Panels hold colours with red in the low byte, so Color32(1, 2, 3) shows as 0x030201.
    EXPECT_EQ(Frm->Panel4->Color(), 0x030201u);
    EXPECT_TRUE(Frm->CheckBox5->isChecked());
    // The preview keeps its size of 194 × 144 while holding the picture's own 4-pixel-wide bitmap.
    EXPECT_EQ(Frm->Image1->width(), 194);
    EXPECT_EQ(Frm->Image1->height(), 144);
    EXPECT_EQ(Frm->Image1->Bitmap.Width(), 4);
}

// ---- "大小" ---------------------------------------------------------------------------------------

TEST_F(PropertyFrmTest, SizeResizesEveryShapeAndKeepsTheProportion) {
    Shapes shapes;
    shapes.push_back(Rect(0, 0, 100, 50));
    shapes.push_back(Rect(30, 40, 20, 80));
    Frm->FillFromSelection(Ptrs(shapes));
    // Proportional: the height follows the first shape's 2:1.
    Frm->SpinEditW->setValue(160);
    // With CheckBox6 ticked, the first shape's 100:50 ratio makes width 160 give height 80.
    EXPECT_EQ(Frm->SpinEditH->value(), 80);
    Frm->CheckBox6->setChecked(false);
    Frm->SpinEditH->setValue(90);
    EXPECT_EQ(Frm->SpinEditW->value(), 160);
    // Every shape gets the same 160 × 90 box, whatever its own size was.
    Frm->Button1Click();
    for (const auto& s : shapes) {
        QRect b;
        s->UpdateTransformation();
        s->GetBoundsRect(b);
        EXPECT_EQ(b.width(), 160);
        EXPECT_EQ(b.height(), 90);
    }
    EXPECT_EQ(Repaints, 1);
    EXPECT_EQ(Frm->result(), QDialog::Accepted);
    // Closing forgets the shapes.
    EXPECT_TRUE(Frm->GetSelection().empty());
}

TEST_F(PropertyFrmTest, SizeLeavesASideWithoutABoxAlone) {
    // A shape whose box has no height: the height is not divided by.
    auto line = Rect(0, 0, 40, 10);
    line->Height = 0;
    Frm->FillFromSelection({line.get()});
    // With zero height the Y scale cannot be derived from the box, so it must stay exactly as it
    // was while X is still set.
    const float scaleY = line->Scale.Y;
    Frm->SpinEditW->setValue(80);
    Frm->SpinEditH->setValue(30);
    Frm->Button1Click();
    EXPECT_TRUE(std::isfinite(line->Scale.X));
    EXPECT_EQ(line->Scale.Y, scaleY);
}

// Every page's apply tells the window before it changes the shapes, so that the window's undo
// record holds them as they were.
TEST_F(PropertyFrmTest, EveryApplyTellsTheWindowBeforeItChangesTheShapes) {
    struct Case {
        const char* Page;
        int Code;
        std::function<void(TPropertyFrm&)> Apply;
    } cases[] = {
        {"大小", tcRectangle, [](TPropertyFrm& f) { f.SpinEditW->setValue(70); f.Button1Click(); }},
        {"对应网格", tcRectangle, [](TPropertyFrm& f) {
             f.SpinEditRow->setValue(2);
             f.SpinEdit6->setValue(1);
             f.Button2Click();
         }},
        {"外框", tcRectangle, [](TPropertyFrm& f) { f.Panel5->SetColor(0x123456); f.Button3Click(); }},
        {"动态色", tcRectangle, [](TPropertyFrm& f) { f.LabelR->SetColor(0x00AB00); f.Button5Click(); }},
        {"多边形", tcPolygon, [](TPropertyFrm& f) { f.SpinEditPolygonCount->setValue(7); f.Button6Click(); }},
        {"多角星形", tcPolyStar, [](TPropertyFrm& f) { f.SpinEditPolyStarCount->setValue(8); f.Button7Click(); }},
        {"弧形", tcArc, [](TPropertyFrm& f) { f.SpinEdit1StartDegree->setValue(33); f.Button8Click(); }},
    };
    // The stored record, and the grid cell as the shape holds it.
    auto bytes = [](TGraphicBase& shape) {
        TMemoryStream out;
        shape.SaveToStream(out);
        std::vector<uint8_t> data = out.Data();
        // The low byte of row, column and layer is appended, so a change made only to the grid
        // cell also counts as a change.
        for (int32_t v : {shape.GetGridRow(), shape.GetGridCol(), shape.GetDataLayer()})
            data.push_back(uint8_t(v & 0xFF));
        return data;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page);
        std::unique_ptr<TGraphicBase> shape = Make(c.Code);
        shape->UpdateTransformation();
        const std::vector<uint8_t> before = bytes(*shape);
        std::vector<uint8_t> told;
        int calls = 0;
        Frm->BeforeChange = [&] {
            ++calls;
            told = bytes(*shape);
        };
        Frm->FillFromSelection({shape.get()});
        c.Apply(*Frm);
        EXPECT_EQ(calls, 1);
        // The record taken inside BeforeChange equals the untouched shape, so the call came before
        // any change and happened just once.
        EXPECT_TRUE(told == before);
        EXPECT_FALSE(bytes(*shape) == before);
    }
}

// ---- "对应网格" -----------------------------------------------------------------------------------

TEST(GridIncrementTest, MapsShapesInOrderOrRefusesWithoutChange) {
    struct Case {
        const char* Name;
        TGridIncrementParams P;
        int Count;
        QString Warning;
        std::vector<TCell> Expected; // the cells when mapped
    } cases[] = {
        {"rows +1, repeat 2",
         {giRowUp, 0, 4, 1, 2, 3, 3, 8},
         5,
         "",
         {{0, 4, 1}, {0, 4, 1}, {1, 4, 1}, {1, 4, 1}, {2, 4, 1}}},
        {"rows +1 past the grid", {giRowUp, 0, 4, 1, 2, 3, 2, 8}, 6, "行数范围越界", {}},
        {"rows +1, repeat 0", {giRowUp, 0, 4, 1, 0, 3, 3, 8}, 2, "行数范围越界", {}},
        {"columns +1", {giColUp, 2, 5, 0, 1, 3, 3, 8}, 3, "", {{2, 5, 0}, {2, 6, 0}, {2, 7, 0}}},
        {"columns +1 past the grid", {giColUp, 2, 6, 0, 1, 3, 3, 8}, 3, "列数范围越界", {}},
        {"rows -1", {giRowDown, 2, 1, 0, 1, 3, 3, 8}, 3, "", {{2, 1, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"rows -1 below 0", {giRowDown, 1, 1, 0, 1, 3, 3, 8}, 3, "行数范围越界", {}},
        {"rows -1, repeat 0", {giRowDown, 2, 1, 0, 0, 3, 3, 8}, 1, "行数范围越界", {}},
        {"columns -1, repeat 2",
         {giColDown, 0, 1, 0, 2, 3, 3, 8},
         4,
         "",
         {{0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"columns -1 below 0", {giColDown, 0, 1, 0, 2, 3, 3, 8}, 5, "列数范围越界", {}},
        {"column cycle of 3",
         {giColCycle, 0, 1, 0, 1, 3, 3, 8},
         5,
         "",
         {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 1, 0}, {0, 2, 0}}},
        {"column cycle of 0", {giColCycle, 0, 1, 0, 1, 0, 3, 8}, 2, "", {{0, 1, 0}, {0, 1, 0}}},
        {"column cycle past the grid", {giColCycle, 0, 6, 0, 1, 3, 3, 8}, 2, "列数范围越界", {}},
        {"layer 0 unmaps", {giColUp, 1, 1, -1, 1, 3, 3, 8}, 2, "", {{-1, -1, 0}, {-1, -1, 0}}},
        {"same row, layer 0 unmaps", {giKeepRows, 1, 1, -1, 1, 3, 3, 8}, 1, "", {{-1, -1, 0}}},
        {"same column (列数不变)", {giKeepCols, 1, 2, 1, 1, 3, 3, 8}, 2, "", {{7, 2, 1}, {7, 2, 1}}},
        {"same row (行数不变)", {giKeepRows, 1, 2, 1, 1, 3, 3, 8}, 2, "", {{1, 7, 1}, {1, 7, 1}}},
    };
    // Each case starts from shapes placed at row 7, column 7, layer 2. A warning must leave every
    // cell as it was; only an empty warning applies the expected cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Shapes shapes;
        for (int i = 0; i < c.Count; ++i) {
            shapes.push_back(Rect(0, 0, 5, 5));
            TPropertyFrm::SetGraphicCell(shapes.back().get(), 7, 7, 2);
        }
        const std::vector<TCell> before = Cells(Ptrs(shapes));
        EXPECT_EQ(ApplyGridIncrement(Ptrs(shapes), c.P), c.Warning);
        EXPECT_EQ(Cells(Ptrs(shapes)), c.Warning.isEmpty() ? c.Expected : before);
    }
}

TEST_F(PropertyFrmTest, GridPageNeedsAGridLayerAndMapsTheSelection) {
    Shapes shapes;
    for (int i = 0; i < 3; ++i)
        shapes.push_back(Rect(0, 0, 5, 5));
    Frm->FillFromSelection(Ptrs(shapes));
    Frm->SpinEditRow->setValue(2);
    Frm->SpinEditCol->setValue(3);
    Frm->SpinEdit6->setValue(1);
    Frm->SpinEdit2->setValue(1);

    HasGrid = false;
    // Without a grid layer, apply only warns, and the shapes stay unmapped.
    Frm->Button2Click();
    EXPECT_EQ(Ui.LastText(), "请先编程序,在对应网格");
    EXPECT_EQ(Ui.Messages.back().Caption, "警告");
    EXPECT_EQ(Ui.Messages.back().Icon, TMsgIcon::Warning);
    EXPECT_EQ(Cells(Ptrs(shapes)), std::vector<TCell>(3, {-1, -1, 0}));

    HasGrid = true;
    // Row 2, column 3 and layer 1, counted from 1, become row 1, column 2 and layer 0. The columns
    // then go up by one per shape.
    Frm->Button2Click(); // "列数增1" is checked at start
    EXPECT_EQ(Cells(Ptrs(shapes)), (std::vector<TCell>{{1, 2, 0}, {1, 3, 0}, {1, 4, 0}}));
    EXPECT_EQ(Frm->result(), QDialog::Accepted);
    EXPECT_EQ(Repaints, 1);

    Frm->FillFromSelection(Ptrs(shapes));
    Frm->IncrementButtons[giSameCell]->setChecked(true);
    Frm->SpinEditCol->setValue(8);
    // In same-cell mode every shape takes column 8 - 1 = 7.
    Frm->Button2Click();
    EXPECT_EQ(Cells(Ptrs(shapes)), std::vector<TCell>(3, {1, 7, 0}));

    // The cycle length shows only with its mode.
    EXPECT_TRUE(Frm->SpinEdit1->isHidden());
    Frm->IncrementButtons[giColCycle]->setChecked(true);
    EXPECT_FALSE(Frm->SpinEdit1->isHidden());
}

TEST_F(PropertyFrmTest, OneGroupKeepsTheStartCellAndItsMembersCount) {
    auto group = std::make_unique<TGroup>();
    for (int i = 0; i < 4; ++i)
        group->AddChild(Rect(i * 10, 0, 5, 5));
    std::vector<TGraphicBase*> members;
    for (int i = 0; i < 4; ++i)
        members.push_back(group->GetChild(i));
    Frm->FillFromSelection({group.get()});
    Frm->SpinEditRow->setValue(1);
    Frm->SpinEditCol->setValue(3);
    Frm->SpinEdit6->setValue(1);
    Frm->Button2Click();
    // The group takes the start cell (0, 2, 0) and its four members count columns on from it: 2 to
    // 5.
    EXPECT_EQ((TCell{group->GetGridRow(), group->GetGridCol(), group->GetDataLayer()}), (TCell{0, 2, 0}));
    EXPECT_EQ(Cells(members), (std::vector<TCell>{{0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}}));

    // Members that do not fit the grid: a warning, and neither the group nor a member changes.
    Frm->FillFromSelection({group.get()});
    Frm->SpinEditRow->setValue(2);
    Frm->SpinEditCol->setValue(6);
    // Column 6 starts at 5, so the four members would reach column 8 in an 8-column grid (0 to 7).
    // The whole apply is refused.
    Frm->Button2Click();
    EXPECT_EQ(Ui.LastText(), "列数范围越界");
    EXPECT_EQ(group->GetGridCol(), 2);
    EXPECT_EQ(Cells(members), (std::vector<TCell>{{0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}}));

    // One plain shape takes the cell as it is, without range checks.
    auto r = Rect(0, 0, 5, 5);
    Frm->FillFromSelection({r.get()});
    Frm->SpinEditRow->setValue(40);
    Frm->SpinEditCol->setValue(50);
    Frm->SpinEdit6->setValue(2);
    Frm->Button2Click();
    // Values are only moved to count from 0, even far outside the 3 × 8 grid.
    EXPECT_EQ((TCell{r->GetGridRow(), r->GetGridCol(), r->GetDataLayer()}), (TCell{39, 49, 1}));
}

// ---- "外框", "动态色", "灯带" ----------------------------------------------------------------------

TEST_F(PropertyFrmTest, OutlineAndChannelColoursReachEveryShape) {
    Shapes shapes;
    shapes.push_back(Rect(0, 0, 5, 5));
    shapes.push_back(std::make_unique<TPolygon>());
    shapes.push_back(std::make_unique<TGroup>());
    static_cast<TGroup*>(shapes.back().get())->AddChild(Rect(0, 0, 5, 5));
    Frm->FillFromSelection(Ptrs(shapes));
    std::vector<TColor> answers{0x112233, 0x445566, 0xAA0000, 0x00BB00, 0x0000CC};
    // Each colour request takes the next answer in order: pen, brush, red, green, blue.
    Frm->ChooseColor = [&](TColor& c) {
        c = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    Frm->Panel5Click(Frm->Panel5);
    // Panel5Click serves both panels; the sender decides whether the pen or the brush colour is
    // set.
    Frm->Panel5Click(Frm->Panel6);
    Frm->LabelRClick(Frm->LabelR);
    Frm->LabelRClick(Frm->LabelG);
    Frm->LabelRClick(Frm->LabelB);
    Frm->SpinEditPenWidth->SetValue(2.5);
    Frm->CheckBox4->setChecked(true);
    Frm->Button3Click();
    // Unticking "全选" clears the three channel boxes, so only green, ticked next, gives mode 2.
    Frm->CheckBox7->setChecked(false);
    Frm->CheckBox7Click();
    Frm->CheckBoxG->setChecked(true);
    Frm->Button5Click();
    std::vector<TGraphicBase*> all = Ptrs(shapes);
    // The group's member is included: outline and channel colours reach members of groups too.
    all.push_back(static_cast<TGroup*>(shapes.back().get())->GetChild(0));
    for (TGraphicBase* s : all) {
        EXPECT_EQ(s->GetPenColor(), 0x112233u);
        EXPECT_EQ(s->GetPenWidth(), 163840);
        EXPECT_EQ(s->GetBrushColor(), 0x445566u);
        EXPECT_TRUE(s->GetFilled());
        EXPECT_EQ(s->GetRedColor(), 0xAA0000u);
        EXPECT_EQ(s->GetGreenColor(), 0x00BB00u);
        EXPECT_EQ(s->GetBlueColor(), 0x0000CCu);
        EXPECT_EQ(s->GetChannelMode(), 2);
    }
    // One repaint for the outline apply and one for the channel apply.
    EXPECT_EQ(Repaints, 2);

    // A cancelled colour dialog keeps the colour; "全选" sets all three boxes.
    Frm->ChooseColor = [](TColor&) { return false; };
    Frm->Panel5Click(Frm->Panel5);
    EXPECT_EQ(Frm->Panel5->Color(), 0x112233u);
    Frm->CheckBox7->setChecked(true);
    Frm->CheckBox7Click();
    Frm->Button5Click();
    EXPECT_EQ(shapes[0]->GetChannelMode(), 7);
}

TEST_F(PropertyFrmTest, PenWidthStaysInsideWhatAFixedWidthHolds) {
    auto r = Rect(0, 0, 5, 5);
    Frm->FillFromSelection({r.get()});
    struct Case {
        QString Text;
        int32_t Stored;
    } cases[] = {{"0.5", 32768}, {"1", 65536}, {"65536", 32767 * 65536}, {"-3", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Frm->SpinEditPenWidth->setText(c.Text);
        Frm->Button3Click();
        EXPECT_EQ(r->GetPenWidth(), c.Stored);
    }
}

TEST_F(PropertyFrmTest, LightStripSettingsReachOnlyLightStrips) {
    auto a = Rect(0, 0, 50, 50), b = Rect(0, 0, 50, 50), plain = Rect(0, 0, 50, 50);
    a->SetStateKind(skDengDai);
    b->SetStateKind(skDengDai);
    Frm->FillFromSelection({a.get(), plain.get(), b.get()});
    // Index 1 writes chaser kind 4, and direction is the index of ComboBox2.
    Frm->ComboBox1->setCurrentIndex(1);
    Frm->SpinEdit3->setValue(6);
    Frm->SpinEdit4->setValue(9);
    Frm->ComboBox2->setCurrentIndex(0);
    Frm->SpinEdit5->setValue(4);
    Frm->Label22->SetColor(0x0F0F0F);
    Frm->Button4Click();
    for (TGraphicBase* s : {a.get(), b.get()}) {
        auto* st = dynamic_cast<TDengDaiState*>(s->State.get());
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->ChaserKind, 4);
        EXPECT_EQ(st->BulbSize, 6);
        EXPECT_EQ(st->Spacing, 9);
        EXPECT_EQ(st->Direction, 0);
        EXPECT_EQ(st->Speed, 4);
        EXPECT_EQ(st->BulbColor, 0x0F0F0Fu);
    }
    // A shape without a light strip is skipped and does not gain one.
    EXPECT_EQ(plain->StateKind, skPlain);
    EXPECT_EQ(Repaints, 1);
}

// ---- type pages -----------------------------------------------------------------------------------

TEST_F(PropertyFrmTest, TypePagesReachEveryShapeOfTheirClassOnly) {
    auto p1 = std::make_unique<TPolygon>(), p2 = std::make_unique<TPolygon>();
    auto s1 = std::make_unique<TPolyStar>(), s2 = std::make_unique<TPolyStar>();
    auto arc = std::make_unique<TArc>();
    arc->ArcWidth = arc->ArcHeight = 40;
    for (TPolygon* p : {p1.get(), p2.get()})
        p->Diameter = 60;
    for (TPolyStar* s : {s1.get(), s2.get()})
        s->Diameter = 60;
    const std::vector<TGraphicBase*> mixed{p1.get(), s1.get(), p2.get(), s2.get(), arc.get()};
    Frm->FillFromSelection(mixed);

    Frm->SpinEditPolygonCount->setValue(7);
    Frm->Button6Click();
    for (TPolygon* p : {p1.get(), p2.get()}) {
        EXPECT_EQ(p->CornerCount, 7);
        // Seven corners give eight points, the first repeated to close the outline.
        EXPECT_EQ(p->Points.Points.size(), 8u);
    }
    // The polygon page leaves the stars alone, and the star page below leaves the polygons alone.
    EXPECT_EQ(s1->PointCount, 5);

    Frm->SpinEditPolyStarCount->setValue(6);
    Frm->TrackBarSharp->setValue(70);
    Frm->Button7Click();
    for (TPolyStar* s : {s1.get(), s2.get()}) {
        EXPECT_EQ(s->PointCount, 6);
        EXPECT_EQ(s->Sharpness, 70);
        // Six tips and six inner points, plus the closing point, make 13.
        EXPECT_EQ(s->Points.Points.size(), 13u);
    }
    EXPECT_EQ(p1->CornerCount, 7);

    Frm->SpinEdit1StartDegree->setValue(45);
    Frm->SpinEdit1EndDegree->setValue(180);
    Frm->Button8Click();
    EXPECT_EQ(arc->StartAngle, 45.0f);
    EXPECT_EQ(arc->EndAngle, 180.0f);
    EXPECT_FALSE(arc->Points.Points.empty());
    // One repaint for each of the three type pages.
    EXPECT_EQ(Repaints, 3);
}

TEST_F(PropertyFrmTest, LightPageReadsNumbersAndRefusesOtherText) {
    auto l1 = std::make_unique<TLightGraphic>(), l2 = std::make_unique<TLightGraphic>();
    l1->Width = l2->Width = 40;
    l1->Height = l2->Height = 20;
    Frm->FillFromSelection({l1.get(), l2.get()});
    Frm->Edit1->setText("-15.5");
    Frm->Edit2->setText("75");
    Frm->SpinEdit7->setValue(30);
    Frm->SpinEdit8->setValue(2);
    Frm->RotationButtons[7]->setChecked(true);
    Frm->Button12Click();
    for (TLightGraphic* l : {l1.get(), l2.get()}) {
        EXPECT_EQ(l->StartAngle, -15.5f);
        EXPECT_EQ(l->EndAngle, 75.0f);
        EXPECT_EQ(l->StepCount, 30);
        EXPECT_EQ(l->Speed, 2);
        EXPECT_EQ(l->RotationPoint, 7);
        // For rotation point 7 on a 40 × 20 light, the pivot comes out as (40, 10).
        EXPECT_EQ(l->Pivot.X, 40.0f);
        EXPECT_EQ(l->Pivot.Y, 10.0f);
    }
    // A text that is no number: an error, and no light changes.
    for (const char* bad : {"abc", "", "1e999"}) {
        SCOPED_TRACE(bad);
        Frm->Edit1->setText("5");
        Frm->Edit2->setText(bad);
        Frm->SpinEdit7->setValue(99);
        const size_t messages = Ui.Messages.size();
        Frm->Button12Click();
        ASSERT_EQ(Ui.Messages.size(), messages + 1);
        EXPECT_EQ(Ui.Messages.back().Icon, TMsgIcon::Error);
        EXPECT_EQ(l1->StartAngle, -15.5f);
        EXPECT_EQ(l2->StepCount, 30);
    }
}

// ---- "图形" ---------------------------------------------------------------------------------------

TEST_F(PropertyFrmTest, PictureKeyColourComesFromThePreviewAndKeysThePicture) {
    auto picture = std::make_unique<TGraphicBitmap>();
    // 2 × 1: a white pixel, then a red one.
    picture->Picture.SetSize(2, 1);
    picture->Picture.SetPixel(0, 0, Color32(255, 255, 255));
    picture->Picture.SetPixel(1, 0, Color32(255, 0, 0));
    Frm->FillFromSelection({picture.get()});
    Frm->CheckBox5->setChecked(true);
    // The right half of the stretched preview is the red pixel.
    Frm->Image1MouseDown({150, 70});
    EXPECT_EQ(Frm->Panel4->Color(), 0x0000FFu);
    EXPECT_EQ(Frm->Image1->Bitmap.DrawMode, dmTransparent);
    const QImage preview = Frm->Image1->Render();
    EXPECT_EQ(preview.pixel(20, 70), qRgb(255, 255, 255));
    // In transparent mode the keyed pixel is drawn in the preview's window colour.
    EXPECT_EQ(preview.pixel(150, 70), Frm->Image1->palette().color(QPalette::Window).rgb());
    // A press outside the picture changes nothing.
    Frm->Image1MouseDown({500, 70});
    EXPECT_EQ(Frm->Panel4->Color(), 0x0000FFu);

    Frm->Button10Click();
    EXPECT_EQ(picture->Picture.DrawMode, dmTransparent);
    // The key colour is stored with alpha 0, and the matching pixel gets alpha 0 too. The white
    // pixel keeps its own alpha.
    EXPECT_EQ(picture->Picture.OuterColor, Color32(255, 0, 0, 0));
    EXPECT_EQ(picture->Picture.Pixel(1, 0), Color32(255, 0, 0, 0));
    EXPECT_EQ(picture->Picture.Pixel(0, 0), Color32(255, 255, 255));
    EXPECT_EQ(Ui.BusyDepth, 0);
    // The busy indicator is raised once and lowered again.
    EXPECT_EQ(Ui.BusyCount, 1);

    Frm->CheckBox5->setChecked(false);
    Frm->Button10Click();
    EXPECT_EQ(picture->Picture.DrawMode, dmOpaque);

    // Two shapes selected: the picture page does nothing.
    auto other = std::make_unique<TGraphicBitmap>();
    Frm->FillFromSelection({picture.get(), other.get()});
    Frm->CheckBox5->setChecked(true);
    // With two shapes selected, apply does nothing, even to the first picture.
    Frm->Button10Click();
    EXPECT_EQ(picture->Picture.DrawMode, dmOpaque);
}

TEST_F(PropertyFrmTest, OpeningAPictureLoadsItOrKeepsTheOldOne) {
    auto picture = std::make_unique<TGraphicBitmap>();
    picture->Picture.SetSize(2, 2);
    picture->Picture.OuterColor = Color32(1, 2, 3, 0);
    Frm->FillFromSelection({picture.get()});
    QString asked;
    Frm->LoadPictureInto = [&](const QString& file, TBitmap32& bitmap) {
        asked = file;
        // A loader that throws leaves the picture as it was and shows the exception's text.
        if (file.endsWith("bad.png")) throw EFormatError("not a picture");
        bitmap.SetSize(5, 3);
        bitmap.Clear(Color32(9, 9, 9));
        bitmap.OuterColor = Color32(7, 7, 7, 0);
    };
    Ui.FileAnswers.push_back({"/pics/bad.png"});
    Frm->Button11Click();
    EXPECT_EQ(asked, "/pics/bad.png");
    EXPECT_EQ(picture->Picture.Width(), 2);
    EXPECT_EQ(Ui.LastText(), "not a picture");

    Ui.FileAnswers.push_back({"/pics/good.png"});
    Frm->Button11Click();
    EXPECT_EQ(picture->Picture.Width(), 5);
    EXPECT_EQ(picture->Picture.Pixel(4, 2), Color32(9, 9, 9));
    // The loader decides the key colour, as when the picture was imported.
    EXPECT_EQ(picture->Picture.OuterColor, Color32(7, 7, 7, 0));
    EXPECT_EQ(Frm->Image1->Bitmap.Width(), 5);

    // Cancelled dialog: nothing loaded.
    asked.clear();
    // No answer is queued, so the dialog counts as cancelled and the loader is never called.
    Frm->Button11Click();
    EXPECT_TRUE(asked.isEmpty());
}

// ---- previews -------------------------------------------------------------------------------------

TEST_F(PropertyFrmTest, PreviewsDrawRegularOutlinesInThePreviewsOwnPixels) {
    Frm->SpinEditPolygonCount->setValue(4);
    Frm->SpinEditPolygonCountChange();
    const int side = Frm->ImagePolygon->Picture().width(), c = side / 2;
    // A square gives four corners plus the first point again to close it, 5 in all.
    ASSERT_EQ(Frm->PreviewPoints.size(), 5u);
    // Corners lie on a circle 5 pixels inside the preview's edge, starting at the top and going
    // clockwise.
    EXPECT_EQ(Frm->PreviewPoints[0], QPoint(c, 5));
    EXPECT_EQ(Frm->PreviewPoints[1], QPoint(side - 5, c));
    EXPECT_EQ(Frm->PreviewPoints[2], QPoint(c, side - 5));
    EXPECT_EQ(Frm->PreviewPoints[4], Frm->PreviewPoints[0]);
    EXPECT_EQ(Frm->ImagePolygon->Picture().pixelColor(c, 5), QColor(Qt::black));
    EXPECT_EQ(Frm->ImagePolygon->Picture().pixelColor(2, 2), QColor(Qt::white));

    Frm->SpinEditPolyStarCount->setValue(4);
    Frm->TrackBarSharp->setValue(50);
    Frm->SpinEditPolyStarCountChange();
    ASSERT_EQ(Frm->PreviewPoints.size(), 9u);
    // Sharpness 50 puts the inner points halfway between the tip circle and the centre.
    const int inner = 5 + (c - 5) / 2; // halfway from the tip to the centre
    EXPECT_EQ(Frm->PreviewPoints[0], QPoint(c, 5));
    EXPECT_EQ(Frm->PreviewPoints[2], QPoint(side - 5, c));
    // Odd points are the inner ones, turned by π/4.
    const double r = c - inner;
    EXPECT_NEAR(Frm->PreviewPoints[1].x(), c + r * std::sqrt(0.5), 1);
    EXPECT_NEAR(Frm->PreviewPoints[1].y(), c - r * std::sqrt(0.5), 1);
    // Four tips and four inner points, plus the closing point, make 9.
    EXPECT_EQ(Frm->PreviewPoints[8], Frm->PreviewPoints[0]);
}

} // namespace
