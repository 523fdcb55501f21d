#pragma once

#include "editors/ColorUnit.h"

class TForm5;

namespace forge {

/// VexoForge's palette window "调色盘": the shared palette window as VexoStudio shows it, but with
/// the level box offering 8 to 128 levels (none chosen at first, 16 levels used), only the library
/// modes "纯色" and "混合色" (the mode box can be typed into), no start and end colours and no
/// delete order (the last colours go), "删除" counting 1 to 10, a narrower library, blends rounded
/// to the nearest level, and the palette-file chooser made once and shown without being modal.
class TColorFrm : public ::TColorFrm {
    Q_OBJECT
public:
    TColorFrm(IPaletteHost* host, HostUi* ui, QWidget* parent = nullptr);

    /// The palette-file chooser, made with the window.
    TForm5* Chooser() const { return Form5; }

    void InitLibrary() override;
    void SizeLibrary() override;
    void DrawEditPalette() override;
    void BtnOpenClick() override;
    /// Level box: `Levels` from the chosen item, then the library again.
    void LevelBoxChange();

private:
    TForm5* Form5;
};

} // namespace forge
