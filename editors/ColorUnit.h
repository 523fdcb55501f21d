#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QWidget>

#include "platform/HostUi.h"
#include "platform/ui/Swatch.h"
#include "editors/PaletteHost.h"
#include "studio/grid/PaletteFile.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QStatusBar;

/// Paints a palette into a strip image: an empty list as `DrawEmptyPalette`; otherwise the image is
/// cleared to (212, 208, 200) with a black frame and colour i fills slot i of width
/// (image width div colour count) over the full height, the pixels right of the last slot keeping
/// the background. When the colours outnumber the pixels, column x shows colour
/// x * count div width, so the whole palette is squeezed onto the image.
void DrawPalette(const std::vector<TColor>& colours, QImage& image);
/// Paints the strip of an empty palette: button face, a black frame and
/// "--------------空--------------" centred in (253, 0, 0) at 12 points.
void DrawEmptyPalette(QImage& image);

/// An image shown at its own size that reports the mouse pressed and moved on it.
class TColorImage : public QWidget {
    Q_OBJECT
public:
    TColorImage(int width, int height, QWidget* parent = nullptr);

    /// The picture shown; call `Changed` after drawing into it.
    QImage Picture;
    /// A new picture of that size (cleared to white); the widget takes the same size.
    void SetPictureSize(int width, int height);
    void Changed() { update(); }

signals:
    void MouseDown(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

/// The palette window "调色盘": the palette being edited ("色盘"), the colour library built from the
/// current layer's base colours ("颜料库") and the palette file commands ("设置"). It edits a copy of
/// the host editor's palette and hands it back on "隐藏".
class TColorFrm : public QDialog {
    Q_OBJECT
public:
    TColorFrm(IPaletteHost* host, HostUi* ui, QWidget* parent = nullptr);
    ~TColorFrm() override;

    /// The pure colours of the current layer.
    std::vector<TColor> BaseColors;
    /// The colour library, rows of colours.
    std::vector<std::vector<TColor>> Library;
    /// The palette being edited ("色盘").
    std::vector<TColor> EditPalette;
    /// Columns of the library in gradient programs, MinLevels..MaxLevels.
    int Levels = 16;
    /// The library mode "混合色" is chosen.
    bool MixMode = false;
    /// The library cell picked last.
    int PickRow = 0;
    int PickCol = 0;
    /// The two Ctrl-clicks of a range pick and whether the first was made.
    int RangeStartCol = 0, RangeStartRow = 0, RangeEndCol = 0, RangeEndRow = 0;
    bool RangePending = false;
    /// The bars are being set by a pick, so their change must not write the library.
    bool BarsUpdating = false;
    /// Colours of `lblStart` and `LblEnd`, the ends of the "自定义" row.
    TColor StartColor;
    TColor EndColor;

    /// The colour dialog behind `lblStart`/`LblEnd`: true with the chosen colour in `color`.
    std::function<bool(TColor& color)> ChooseColor;

    // "色盘"
    QGroupBox* GroupBox1;
    TColorImage* ImageColor;
    QSpinBox* SpinEdit1;
    // "颜料库"
    QGroupBox* GroupBox2;
    TColorImage* Image1;
    QLabel* LabRed;
    QLabel* LabGreen;
    QLabel* LabBlue;
    QScrollBar* ScrollBarRed;
    QScrollBar* ScrollBarGreen;
    QScrollBar* ScrollBarBlue;
    QLineEdit* EditRed;
    QLineEdit* EditGreen;
    QLineEdit* EditBlue;
    QLabel* LabBase;
    TSwatch* LabJS1;
    TSwatch* LabJS2;
    TSwatch* LabJS3;
    QPushButton* BtnDefault;
    QComboBox* ComboBox2;
    QComboBox* ComboBox1;
    QLabel* LabStart;
    QLabel* LabEnd;
    TSwatch* lblStart;
    TSwatch* LblEnd;
    // "设置"
    QGroupBox* GroupBox3;
    QPushButton* BtnOpen;
    QPushButton* BtnHide;
    QPushButton* BtnClear;
    QPushButton* BtnDelete;
    QPushButton* BtnSave;
    QSpinBox* SpinEditDelCount;
    QGroupBox* RadioGroup1;
    QRadioButton* RadioStart;
    QRadioButton* RadioEnd;
    QStatusBar* StatusBar1;

    IPaletteHost* Host() const { return FHost; }
    HostUi* Ui() const { return FUi; }
    /// The host's current layer, asked for now.
    TPaletteLayer Layer() const;

    /// Sets `Levels` from a section's level value (kept inside MinLevels..MaxLevels) and the level
    /// box to "16等级", as the editor does before it shows the window.
    void SetLevels(int levelValue);
    /// `SetLevels`, then shows the window modally; the dialog's result.
    int Execute(int levelValue);

    /// `BaseColors` and `Library` rebuilt for the current layer.
    virtual void InitLibrary();
    /// The library image sized to the library.
    virtual void SizeLibrary();
    /// The library painted into its image, without a pick indicator.
    void DrawLibrary();
    /// `InitLibrary`, `SizeLibrary`, `DrawLibrary`; the start and end colours shown in "自定义" only.
    void RefreshLibrary();
    /// What showing the window does: library, a copy of the host's palette, bars and labels.
    void FormShow();

    /// `EditPalette` drawn into `ImageColor`.
    virtual void DrawEditPalette();
    /// `EditPalette` replaced and drawn.
    void SetEditPalette(const std::vector<TColor>& colours);
    /// Reads a .col file for the current layer without touching `EditPalette`.
    PaletteFile::TPaletteRead LoadFromFile(const QString& fileName) const;

    /// Mouse on the library image (position in image pixels).
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Image1MouseMove(int x, int y);

    void BtnDefaultClick();
    void ComboBox2Change();
    void ComboBox1Change();
    void LabelColorClick(TSwatch* label);
    virtual void BtnOpenClick();
    void BtnSaveClick();
    void BtnHideClick();
    void BtnClearClick();
    void BtnDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IPaletteHost* FHost;
    HostUi* FUi;

    /// Rows of the library image: library rows in a gradient program, bands of base colours else.
    int LibraryRows() const;
    void DrawPickIndicator();
    void ScrollBarChange(QScrollBar* bar, QLineEdit* edit);
    void EditChange(QLineEdit* edit, QScrollBar* bar);
    void ShowColourLabel(TSwatch* label, TColor color);
};
