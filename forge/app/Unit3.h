#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace forge {

class IChipImportHost;

/// "芯片文件转成程序": collects the wiring file and the chip files of a chip import and hands
/// them to the main window.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(IChipImportHost* host, QWidget* parent = nullptr);

    /// "浏览" of the wiring file: the chosen name goes into `Edit1`.
    void BrowseWiringClick();
    /// "浏览" of the chip files: the chosen names, in the order of their numbers
    /// (`ChipFileOrder`), go into the list and into the read-only `Edit2`.
    void BrowseChipsClick();
    /// "确定": the wiring file (as typed or chosen) and the chip files present, then the level
    /// maps back to their defaults and the import.
    void OkClick();

    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    /// The chosen chip files, in the order of their numbers: the import's order.
    QStringList ChipFiles;

private:
    IChipImportHost* Host;
};

} // namespace forge
