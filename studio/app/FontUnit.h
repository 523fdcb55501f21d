#pragma once

#include <QDialog>
#include <QStringList>

class IDesignDialogHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The characters of a text, each on its own: one character per code point, so that a
/// two-byte character of the stored texts stays whole.
QStringList SplitCharacters(const QString& text);

/// The text dialog ("字体 "): turns a line of text into text shapes at the left of the canvas,
/// as one shape or as one shape per character side by side ("分散"). The text box starts with the
/// designer window's last text; the dialog frees itself when it closes.
class TFontFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFontFrm(IDesignDialogHost* host, QWidget* parent = nullptr);

    /// The chosen font family becomes the preview's.
    void FontListClick();
    /// "常规", "粗体", "斜体", "粗斜体" set the preview's style; any other text leaves it.
    void StyleListClick();
    /// Leaving "大小": below 8 reads "8"; a text that is no whole number reads "72"; above
    /// `MaxFontSize` reads that.
    void SizeExit();
    /// "确定": the designer's text font and pen colour take the dialog's, an undo snapshot is
    /// saved, the shapes are made, the last text is kept and the dialog closes with OK.
    void Button1Click();

    QListWidget* FontList = nullptr;  ///< "字体"
    QListWidget* StyleList = nullptr; ///< "字形"
    QComboBox* SizeBox = nullptr;     ///< "大小"
    QComboBox* ColorBox = nullptr;    ///< "颜色" (Windows colour values as item data)
    QLineEdit* Memo = nullptr;        ///< "文本", the preview
    QCheckBox* HollowCheck = nullptr; ///< "空心字"
    QCheckBox* SpreadCheck = nullptr; ///< "分散"
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    /// The largest text size the dialog hands on: the outlines of larger texts leave the reach
    /// of a drawing.
    static constexpr int MaxFontSize = 1000;

private:
    IDesignDialogHost* Host;
};
