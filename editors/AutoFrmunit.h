#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>

#include "platform/Bitmap32.h"
#include "platform/Random.h"
#include "editors/AutoHost.h"
#include "studio/grid/AutoProgram.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

/// How a host keeps the automatic patterns window.
struct TAutoFrmOptions {
    /// Kept for the program's life: "取消" and the end of a V-type run only hide it. Otherwise
    /// it frees itself when it is closed.
    bool Kept = false;
    /// The page shown first.
    int FirstPage = 1;
};

/// The automatic patterns window ("自动花样"): generates beats of the current grid layer from
/// ready-made patterns, one page per kind, each with its own "确定". Every run appends its beats
/// after the existing ones and leaves those alone. It reaches its editor only through
/// `IAutoHost`, so VexoStudio's grid editor and VexoForge's main window share it.
class TAutoFrm : public QDialog {
    Q_OBJECT
public:
    /// A window over any host, which it owns; a tool window of `parent`.
    TAutoFrm(std::unique_ptr<IAutoHost> host, QWidget* parent, const TAutoFrmOptions& options);
    ~TAutoFrm() override;

    /// The area fields and colours of the curtain, blinds, stacking and drip pages.
    struct TAreaFields {
        QSpinBox* StartRow = nullptr; // "起始行数"
        QSpinBox* StartCol = nullptr; // "起始列数"
        QSpinBox* Rows = nullptr;     // "行数"
        QSpinBox* Cols = nullptr;     // "列数"
        QComboBox* Fore = nullptr;    // "前景色"
        QComboBox* Back = nullptr;    // "背景色"
    };

    /// The colour of a colour box's text: "红", "黄", "绿", "青", "蓝", "紫", "白" (levels of
    /// 254) and "黑"; any other text gives 0.
    static uint32_t ComboColor(const QString& text);
    /// The palette colour at the cursor, which then moves on (wrapping to the first colour);
    /// black for an empty palette, which leaves the cursor alone.
    uint32_t TakePaletteColour();
    /// True when the area lies in the grid; otherwise a warning and false.
    bool CheckArea(int startRow, int startCol, int cols, int rows);
    /// Draws figure `kind` (0 rectangle, 1 ellipse, 2 rounded rectangle, 3 regular polygon of
    /// `CornerCount` corners, 4 star of `CornerCount` points) between the corners onto the surface:
    /// outlined in `pen`, or filled in `brush` and outlined in `pen`.
    void DrawFigure(TBitmap32& surface, int kind, int x1, int y1, int x2, int y2, TColor32 pen, bool filled,
                    TColor32 brush) const;

    // ---- the "确定" buttons
    void BtnLaMuClick();
    void BtnBaiYeClick();
    void BtnDuijuMuClick();
    void BtnDrinkClick();
    void BtnVTypeClick();
    void BtnRanBlockClick();
    void BtnGraphicFillClick();
    /// Limits and values that depend on the layer (done whenever the window is shown).
    void FormShow();
    /// Sets "行数" and "列数" of the curtain, blinds, stacking and drip pages.
    void SetAreaSize(int rows, int cols);
    /// "取消" and the end of a V-type run: hidden, or closed and freed.
    void Dismiss();

    QTabWidget* PageControl = nullptr;
    TAreaFields LaMu, BaiYe, DuiJiMu, DiShui;
    QSpinBox* LaMuStep = nullptr;
    QComboBox* LaMuMode = nullptr;
    QPushButton* BtnLaMu = nullptr;
    QSpinBox* BaiYeStep = nullptr;
    QSpinBox* BaiYeBlocks = nullptr;
    QSpinBox* BaiYeRepeat = nullptr;
    QComboBox* BaiYeMode = nullptr;
    QPushButton* BtnBaiYe = nullptr;
    QSpinBox* DuiJiMuStep = nullptr;
    QComboBox* DuiJiMuMode = nullptr;
    QPushButton* BtnDuijuMu = nullptr;
    QComboBox* DiShuiMode = nullptr;
    QPushButton* BtnDrink = nullptr;
    QComboBox* VDirection = nullptr;
    QComboBox* VKind = nullptr;
    QSpinBox* VOffset = nullptr; // "错位间隔"
    QSpinBox* VCycles = nullptr; // "色板循环次数"
    QPushButton* BtnVType = nullptr;
    QSpinBox* RanWidth = nullptr;
    QSpinBox* RanHeight = nullptr;
    QSpinBox* RanBeats = nullptr;
    QSpinBox* RanCount = nullptr;
    QPushButton* BtnRanBlock = nullptr;
    QSpinBox* FigWidth = nullptr;
    QSpinBox* FigHeight = nullptr;
    QComboBox* FigKind = nullptr;
    QRadioButton* FigGrow = nullptr;   // "放大"
    QRadioButton* FigShrink = nullptr; // "缩小"
    QPushButton* BtnGraphicFill = nullptr;
    /// The "取消" button of every page.
    std::vector<QPushButton*> CancelButtons;

    /// Index into the grid editor's palette of the next colour `TakePaletteColour` gives.
    int32_t PaletteCursor = 0;
    /// Corners of the pentagon and points of the star.
    int32_t CornerCount = 5;
    /// The random blocks' generator; reseeded from the clock before each run unless switched off.
    TRandom Random;
    bool ReseedOnRun = true;
    /// Attempts to place one random block before the run gives up.
    int MaxAttempts = 10000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildPages();
    QWidget* AreaPage(TAreaFields& fields, QPushButton*& ok, QWidget* options);
    /// The common run of the area pages: colour and area checks, the frame array from `build`
    /// (area rows, columns, background, foreground) appended `repeat` times.
    template <typename Build> void RunAreaPage(const TAreaFields& fields, int repeat, Build build);
    /// Appends the beat after the last beat of `beats`.
    static void AppendBeat(IBeatSequence& beats, std::unique_ptr<IBeat> beat);

    std::unique_ptr<IAutoHost> OwnHost;
    IAutoHost* Host;
    TAutoFrmOptions Options;
};

/// The open automatic patterns window, or null.
extern TAutoFrm* AutoFrm;
