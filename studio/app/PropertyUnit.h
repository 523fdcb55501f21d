#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QDialog>
#include <QPoint>
#include <QString>

#include "studio/grid/FrameDataUnit.h"
#include "studio/vector/GRIntegerMap.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class HostUi;
class TClickImage;
class TColorLabel;
class TFrameDataLayer;
class TGraphicBase;
class TXSpinEdit;

/// The picture page's preview: a copy of the picture drawn stretched over the control with
/// nearest-neighbour sampling; with the colour-key draw mode the key pixels are left out. It
/// reports mouse presses with their control position.
class TPropertyImage : public QWidget {
    Q_OBJECT
public:
    explicit TPropertyImage(QWidget* parent = nullptr);

    /// The sheet's own copy of the picture, with its key colour (`OuterColor`) and draw mode.
    TPictureBitmap Bitmap;
    std::function<void(QPoint pos)> OnMouseDown;

    /// The bitmap pixel under a control position (the stretch reversed), or (-1, -1) when the
    /// bitmap is empty or the position lies outside the control.
    QPoint BitmapPixelAt(QPoint pos) const;
    /// The preview as the control shows it.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

/// The grid-increment modes, in the order of their radio buttons on the "对应网格" page.
enum TGridIncrement : int {
    giSameCell = 0, ///< "所有图元的网格相同": every shape gets the start cell
    giKeepRows,     ///< "行数不变"
    giKeepCols,     ///< "列数不变"
    giRowUp,        ///< "行数增1"
    giColUp,        ///< "列数增1"
    giRowDown,      ///< "行数减1"
    giColDown,      ///< "列数减1"
    giColCycle,     ///< "列循环增1"
    giModeCount
};

/// What the increment mapping needs: the start cell (0-based row, column and grid layer; a
/// negative layer unmaps), the repeat k, the cycle length N and the current grid layer's size.
struct TGridIncrementParams {
    int Mode = giColUp;
    int Row = 0;
    int Col = 0;
    int Layer = 0;
    int Repeat = 1;
    int Cycle = 3;
    int Rows = 0;
    int Cols = 0;
};

/// The warning of a mapping that does not fit the grid ("行数范围越界" or "列数范围越界") for
/// `count` shapes, or an empty text when it fits. A repeat of 0 never fits a counting mode.
QString CheckGridIncrement(const TGridIncrementParams& p, int count);
/// Maps the shapes in order by the mode, after `CheckGridIncrement`; returns its warning (and
/// changes nothing) when the mapping does not fit. A negative layer unmaps every shape.
QString ApplyGridIncrement(const std::vector<TGraphicBase*>& shapes, const TGridIncrementParams& p);

/// The designer's property sheet ("属性"): size, grid cell, pen and brush, channel colours, light
/// strip and the parameters of polygons, stars, arcs, pictures and lights of the selected shapes.
/// Each page's button acts on every selected shape (the type pages on those of their class).
///
/// How the designer window uses it:
/// - At start-up it creates the sheet once and binds `Ui` (warnings), `CurrentGridLayer` (the grid
///   editor's current grid layer), `OnViewChanged` (the designer view repaints), `BeforeChange`
///   (an undo record of the selection), `LoadPictureInto` (the engine's `TDesign::LoadPictureInto`)
///   and, if it wishes, `ChooseColor`.
/// - The property command, with a selection: `FillFromSelection(engine.GetSelectionList())`, then
///   `exec()`, then `SpinEditPolygonCountChange()` and `SpinEditPolyStarCountChange()` (the
///   preview outlines). The sheet keeps the selection's pointers only until it closes, so the
///   window must fill it again before every showing.
class TPropertyFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPropertyFrm(QWidget* parent = nullptr);
    ~TPropertyFrm() override;

    /// Pages of the page control, in order.
    enum TPage : int {
        pgSize = 0,
        pgGrid,
        pgOutline,
        pgChannels,
        pgLightStrip,
        pgPolygon,
        pgStar,
        pgArc,
        pgPicture,
        pgLight,
        pgCount
    };

    // ---- What the designer window binds --------------------------------------------------------
    /// Answers the sheet's warnings and the picture-open dialog; may be null (nothing is shown).
    HostUi* Ui = nullptr;
    /// The grid editor's current grid layer, or null when it has none.
    std::function<TFrameDataLayer*()> CurrentGridLayer;
    /// The designer view repaints.
    std::function<void()> OnViewChanged;
    /// Called by every page's apply before it changes the selected shapes: the designer window
    /// takes an undo record of them.
    std::function<void()> BeforeChange;
    /// Loads a picture file into a bitmap (the designer engine's picture loading).
    std::function<void(const QString& file, TBitmap32& bitmap)> LoadPictureInto;
    /// The colour dialog of every colour control: true with the chosen colour (a Windows colour
    /// value).
    std::function<bool(TColor& color)> ChooseColor;

    // ---- Filling --------------------------------------------------------------------------------
    /// Fills the sheet from the selection and picks the pages and caption it shows: the first
    /// shape fills the common pages; one shape shows its type page, several shapes the page of
    /// the class they all share; a first shape with a light-strip state adds the light-strip
    /// page; "网格增量" shows for several shapes or one group. The sheet acts on these shapes
    /// until it closes.
    void FillFromSelection(const std::vector<TGraphicBase*>& selection);
    /// Fills the size, grid cell, outline and channel pages from one shape.
    void LoadFromGraphic(TGraphicBase* shape);
    /// A negative layer unmaps the shape (layer 0, row and column −1); otherwise it is mapped to
    /// the cell of the grid layer.
    static void SetGraphicCell(TGraphicBase* shape, int row, int col, int layer);
    /// Maps the shapes by the checked increment mode; shows the warning and changes nothing when
    /// the mapping does not fit the current grid layer. False on a warning.
    bool ApplyIncrementMapping(const std::vector<TGraphicBase*>& shapes);
    /// The shapes the sheet acts on (those of the last filling, until it closed).
    const std::vector<TGraphicBase*>& GetSelection() const { return Selection; }

    // ---- Handlers -------------------------------------------------------------------------------
    /// "大小": every shape resized to the width and height; the view repaints and the sheet closes.
    void Button1Click();
    /// "对应网格": maps the shapes to grid cells; the view repaints and the sheet closes.
    void Button2Click();
    /// "外框": pen colour and width, brush colour and filled.
    void Button3Click();
    /// "灯带": the light-strip settings of the shapes whose state is a light strip.
    void Button4Click();
    /// "动态色": the three channel colours and the channel mode.
    void Button5Click();
    /// "多边形": corner count of the polygons.
    void Button6Click();
    /// "多角星形": point count and sharpness of the stars.
    void Button7Click();
    /// "弧形": start and end angle of the arcs.
    void Button8Click();
    /// "关闭": closes with OK.
    void Button9Click();
    /// "图形": key colour and draw mode of the one selected picture.
    void Button10Click();
    /// "打开图片": loads a picture file into the first selected picture.
    void Button11Click();
    /// "空中玫瑰": angles, steps, speed and rotation point of the lights.
    void Button12Click();
    void SpinEditWChange();
    void SpinEditHChange();
    void CheckBox4Click();
    void CheckBox7Click();
    void RadioButton10Click();
    void LabelRClick(TColorLabel* label);
    void Panel5Click(TColorLabel* panel);
    void Label22Click();
    /// Draws a regular polygon of the page's corner count into the polygon preview.
    void SpinEditPolygonCountChange();
    /// Draws a star of the page's point count and sharpness into the star preview.
    void SpinEditPolyStarCountChange();
    /// The key colour takes the pixel under the press; the preview follows.
    void Image1MouseDown(QPoint pos);

    // ---- Controls -------------------------------------------------------------------------------
    QTabWidget* PageControl1 = nullptr;
    QPushButton* Button9 = nullptr;
    // "大小"
    QSpinBox* SpinEditW = nullptr;
    QSpinBox* SpinEditH = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QPushButton* Button1 = nullptr;
    // "对应网格"
    QSpinBox* SpinEditRow = nullptr;
    QSpinBox* SpinEditCol = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QSpinBox* SpinEdit6 = nullptr;
    QGroupBox* GroupBoxIncrement = nullptr;
    /// Indexed by `TGridIncrement`.
    QRadioButton* IncrementButtons[giModeCount] = {};
    QButtonGroup* IncrementGroup = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QPushButton* Button2 = nullptr;
    // "外框"
    TXSpinEdit* SpinEditPenWidth = nullptr;
    TColorLabel* Panel5 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QLabel* LabelBrush = nullptr;
    TColorLabel* Panel6 = nullptr;
    QPushButton* Button3 = nullptr;
    // "动态色"
    QCheckBox* CheckBoxR = nullptr;
    QCheckBox* CheckBoxG = nullptr;
    QCheckBox* CheckBoxB = nullptr;
    TColorLabel* LabelR = nullptr;
    TColorLabel* LabelG = nullptr;
    TColorLabel* LabelB = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QPushButton* Button5 = nullptr;
    // "灯带"
    QComboBox* ComboBox1 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QSpinBox* SpinEdit4 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    TColorLabel* Label22 = nullptr;
    QSpinBox* SpinEdit5 = nullptr;
    QPushButton* Button4 = nullptr;
    // "多边形"
    QSpinBox* SpinEditPolygonCount = nullptr;
    TClickImage* ImagePolygon = nullptr;
    QPushButton* Button6 = nullptr;
    // "多角星形"
    QSpinBox* SpinEditPolyStarCount = nullptr;
    QSlider* TrackBarSharp = nullptr;
    TClickImage* ImageStar = nullptr;
    QPushButton* Button7 = nullptr;
    // "弧形"
    QSpinBox* SpinEdit1StartDegree = nullptr;
    QSpinBox* SpinEdit1EndDegree = nullptr;
    QPushButton* Button8 = nullptr;
    // "图形"
    TColorLabel* Panel4 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QPushButton* Button11 = nullptr;
    TPropertyImage* Image1 = nullptr;
    QPushButton* Button10 = nullptr;
    // "空中玫瑰"
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QSpinBox* SpinEdit7 = nullptr;
    QSpinBox* SpinEdit8 = nullptr;
    /// The nine anchors, column by column.
    QRadioButton* RotationButtons[9] = {};
    QButtonGroup* RadioGroup1 = nullptr;
    QPushButton* Button12 = nullptr;

    /// The preview outline of the polygon and star pages (control pixels).
    std::vector<QPoint> PreviewPoints;

public slots:
    void done(int result) override;

private:
    /// Tells the window that the selected shapes are about to change (`BeforeChange`).
    void NoteChange();
    void BuildPages();
    void Repaint();
    /// The increment mode whose radio button is checked.
    int IncrementMode() const;
    /// Draws `PreviewPoints` as a closed outline into a preview.
    void DrawPreview(TClickImage* image);
    void PickColor(TColorLabel* label);
    void FillLightStrip(TGraphicBase* shape);

    std::vector<TGraphicBase*> Selection;
};
