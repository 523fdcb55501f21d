#pragma once

#include <array>
#include <functional>

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>

#include "studio/grid/FontPicture.h"

class QAction;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TFontPictureView;
class IGridDialogHost;
class TSwatch;

/// The text-to-beats window ("字输入"): a line of text, or a picture, is rendered into an
/// editable picture that the user may retouch (freehand pixels, lift and move a piece, crop,
/// load a picture), then runs through the current grid layer as a horizontal or vertical
/// marquee or a diagonal slide, appended at the end of the current section. Made by the grid
/// editor on first use and kept, so the picture survives between openings; shown modally.
/// VexoForge's `forge::TFontFrm` ("字属性") does the same job on a small grid of cells edited cell by cell.
class TFrameFontFrm : public QDialog {
    Q_OBJECT
public:
    TFrameFontFrm(IGridDialogHost* editor, QWidget* parent);

    /// "编辑": renders the text into the picture.
    void Button3Click();
    /// "确定": the picture becomes beats and the window closes with OK; a refused size leaves it
    /// open.
    void Button1Click();
    /// "加载图片": a chosen picture becomes the floating piece, fitted and centred; with nothing
    /// drawn yet, into a picture of the grid's size. "确定" is enabled afterwards.
    void Button4Click();
    /// "图像" > "属性": the picture-size dialog.
    void N2Click();

    // ---- editing on the picture (picture coordinates)
    void PictureMouseDown(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void PictureMouseMove(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void PictureMouseUp(const QPoint& p);
    /// Delete key: the picture black, the piece removed.
    void DeleteKey();
    /// Wheel down zooms in by 1.1 (at most 16); wheel up returns to 1.
    void Wheel(bool down);

    QLineEdit* Edit1 = nullptr;          ///< "输入文本"
    QFontComboBox* FontBox = nullptr;    ///< "字体"
    QRadioButton* ArrangeH = nullptr;    ///< "水平排列"
    QRadioButton* ArrangeV = nullptr;    ///< "竖直排列"
    QRadioButton* ArrangeD = nullptr;    ///< "斜向"
    QSpinBox* FontHeight = nullptr;      ///< "字体宽": text height in pixels
    TSwatch* TextColourLabel = nullptr;  ///< "字体颜色"
    TSwatch* BackColourLabel = nullptr;  ///< "背景颜色"
    QPushButton* Button3 = nullptr;      ///< "编辑"
    QPushButton* Button1 = nullptr;      ///< "确定"
    QPushButton* Button2 = nullptr;      ///< "取消"
    QPushButton* Button4 = nullptr;      ///< "加载图片"
    QToolButton* SelectButton = nullptr; ///< "选择"
    QToolButton* CutButton = nullptr;    ///< "剪切"
    QAction* PropertyAction = nullptr;   ///< "图像" > "属性"
    std::array<QLabel*, 3> Panels{};     ///< the status bar
    TFontPictureView* View = nullptr;

    /// The picture and its floating piece.
    TFontPicture Picture;
    QColor TextColour = QColor(255, 0, 0);
    QColor BackColour = QColor(0, 0, 0);
    double Zoom = 1.0;
    /// The selection rectangle's corners and the pressed flag.
    QPoint SelStart, SelEnd;
    bool Pressed = false;
    /// The window's resolution for the text size; the screen's unless set.
    int Dpi = 0;
    /// Answers the colour dialog instead of the user when set (tests).
    std::function<QColor(const QColor& initial)> ColourHook;

    /// Brings the view and the status bar up to date with the picture.
    void RefreshPicture();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum TDrag { None = 0, Move = 1, Left = 2, Top = 4, Right = 8, Bottom = 16 };
    /// Where a press at p hits the piece: its handles, its inside, or nothing.
    int HitPiece(const QPoint& p) const;
    void DragPiece(const QPoint& p, bool symmetric);
    void ChooseColour(QColor& colour, QLabel* label);
    void ShowColours();
    void Warn(const QString& text);

    IGridDialogHost* Editor;
    int DragMode = None;
    QPoint DragStart;
    QRect DragRect;
};

/// Shows the editor's text-to-beats window modally, made on its first use and kept as a child of
/// the owner (the editor window).
void ShowFrameFontFrm(IGridDialogHost* editor, QWidget* owner);
