// The windows under each skin that ships with VexoStudio (and under none): every colour swatch
// shows its own colour, and a disabled command looks disabled on its tool button and in its menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include "platform/ScriptedHostUi.h"
#include "platform/ui/SkinData.h"
#include "platform/ui/Swatch.h"
#include "editors/ColorUnit.h"
#include "studio/app/FrameFontUnit.h"
#include "editors/NewUnit.h"
#include "studio/app/ProgramUnit.h"
#include "studio/app/PropertyUnit.h"
#include "studio/grid/FrameDataLayer.h"
#include "studio/grid/FrameDesign.h"

namespace {

class SkinLook : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (*GetParam() == 0) return;
        Skin.SetSkinFile(QStringLiteral(VEXO_SKINS_DIR "/") + QString::fromUtf8(GetParam()));
        Skin.SetActive(true);
        ASSERT_FALSE(Skin.StyleSheet().isEmpty());
    }
    void TearDown() override { Skin.SetActive(false); }

    TSkinData Skin;
};

// Every swatch of the window (also those of pages not shown yet) has its own colour in its
// middle; returns how many were seen.
int ExpectSwatchesShowTheirColours(QWidget& window, const char* name) {
    int seen = 0;
    for (TSwatch* s : window.findChildren<TSwatch*>()) {
        if (s->width() < 3 || s->height() < 3) continue;
        const QImage shot = s->grab().toImage();
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), s->Colour())
            << name << ": swatch " << seen << " of " << shot.width() << " x " << shot.height();
        ++seen;
    }
    return seen;
}

// How far the darkest or lightest mark of a picture lies from its background (its most common
// colour): text drawn in a disabled look stands out less than the same text enabled.
int InkContrast(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            most = n;
            background = colour;
        }
    int ink = 0;
    for (const auto& [colour, n] : counts)
        ink = std::max(ink, std::abs(qRed(colour) - qRed(background)) +
                                std::abs(qGreen(colour) - qGreen(background)) +
                                std::abs(qBlue(colour) - qBlue(background)));
    return ink;
}

TEST_P(SkinLook, EverySwatchShowsItsColour) {
    ScriptedHostUi ui;
    TProgramFrm editor;
    editor.SetHostUi(&ui);
    editor.Engine->NewLayer(4, 6)->ColorCount = 3;
    editor.LayerGeometryChanged();
    editor.SetCurrentColor(RGBColor(0, 0, 255));
    editor.show();
    TColorFrm* palette = editor.ColorFrm();
    palette->show();
    TPropertyFrm sheet;
    sheet.show();
    TNewFrm newGrid({}, nullptr, 10, 10);
    newGrid.show();
    TFrameFontFrm text(&editor, &editor);
    text.show();
    QApplication::processEvents();

    // The grid editor's current colour, three base colours and eight quick colours.
    EXPECT_GE(ExpectSwatchesShowTheirColours(editor, "grid editor"), 12);
    EXPECT_GE(ExpectSwatchesShowTheirColours(*palette, "palette window"), 1);
    EXPECT_GE(ExpectSwatchesShowTheirColours(sheet, "property sheet"), 1);
    EXPECT_EQ(ExpectSwatchesShowTheirColours(newGrid, "new-grid dialog"), 1);
    EXPECT_EQ(ExpectSwatchesShowTheirColours(text, "text window"), 2);
    const QImage current = editor.LabDQ->grab().toImage();
    EXPECT_EQ(current.pixelColor(current.width() / 2, current.height() / 2), QColor(0, 0, 255));
}

TEST_P(SkinLook, DisabledCommandsLookDisabled) {
    TProgramFrm editor;
    editor.show();
    QAction* command = editor.BlockSetAction;
    QToolButton* button = nullptr;
    for (QToolButton* b : editor.findChildren<QToolButton*>())
        if (b->defaultAction() == command) button = b;
    QMenu* menu = nullptr;
    for (QMenu* m : editor.findChildren<QMenu*>())
        if (m != editor.PopupMenu1 && m->actions().contains(command)) menu = m;
    ASSERT_NE(button, nullptr);
    ASSERT_NE(menu, nullptr);
    menu->adjustSize();

    auto looks = [&](bool enabled) {
        command->setEnabled(enabled);
        QApplication::processEvents();
        return std::pair{InkContrast(button->grab().toImage()),
                         InkContrast(menu->grab(menu->actionGeometry(command)).toImage())};
    };
    const auto [buttonOn, itemOn] = looks(true);
    const auto [buttonOff, itemOff] = looks(false);
    EXPECT_LT(buttonOff * 4, buttonOn * 3) << "tool button " << buttonOff << " vs " << buttonOn;
    EXPECT_LT(itemOff * 4, itemOn * 3) << "menu item " << itemOff << " vs " << itemOn;
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, SkinLook, ::testing::Values("", "Blue.skn", "Dark.skn"));

} // namespace
