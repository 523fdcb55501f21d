#pragma once

#include <QDialog>

class IWiringHost;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QScrollBar;

/// The level-table dialog: sixteen bars set the output level (0-127) of each of the sixteen
/// steps of the chosen colour's level table, or of all three tables with "三基色" ticked; the
/// tables are the host's, edited in place, and can be saved to and opened from a file.
class TChangeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeFrm(IWiringHost* host, QWidget* parent = nullptr);

    /// Bar i (0-15) moved to `position`: its value box shows 127 - position, which becomes
    /// entry i of the chosen table (of all three with "三基色" ticked).
    void ScrollBarChange(int i, int position);
    /// Every bar's position becomes 127 - entry of the chosen colour's table.
    void SetBars();
    /// "默认值": the default tables, then the bars.
    void DefaultClick();
    /// "保存": writes the tables to a chosen file.
    void SaveClick();
    /// "打开": reads the tables from a chosen file, then the bars.
    void OpenClick();
    /// "确定": the host's 128-level output, then the dialog closes.
    void OkClick();
    /// The chosen colour: 0 red, 1 green, 2 blue.
    int ChosenColour() const;

    QScrollBar* ScrollBars[16] = {};
    QLabel* StaticTexts[16] = {};
    QButtonGroup* RadioGroup1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

private:
    IWiringHost* Host;
};
