#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "platform/HostUi.h"
#include "studio/grid/FrameDataUnit.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TColorFrm;
class TColorImage;

/// The palette-file chooser "调色盘": drive, folder and file lists, a filter box, a preview of the
/// file clicked and "确定"/"取消". A preview never touches the palette being edited; only "确定"
/// after a good reading replaces the palette window's `EditPalette`.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(TColorFrm* colorFrm, HostUi* ui, QWidget* parent = nullptr);
    ~TForm5() override;

    QComboBox* DriveComboBox1;
    QLabel* DirLabel;
    QListWidget* DirectoryListBox1;
    QComboBox* FilterComboBox1;
    QListWidget* FileListBox1;
    QLabel* Panel1;
    TColorImage* Image1;
    QPushButton* Button1;
    QPushButton* Button2;

    /// The colours the preview shows (those read before a reading error).
    std::vector<TColor> Preview;

    /// The folder the lists show.
    QString Directory() const { return FDirectory; }
    /// Shows a folder: the drive box takes its drive, the folder list its path and sub-folders, the
    /// file list its files that match the filter.
    void SetDirectory(const QString& path);
    /// The mask of the file list ("*.col" at first).
    QString Mask() const { return FMask; }
    /// The full name of the file chosen in the file list, or an empty string.
    QString FileName() const;
    /// Chooses a file of the current folder by name; false when the list does not show it.
    bool SelectFile(const QString& name);

    /// A click on a file: its palette previewed.
    void FileListBox1Click();
    /// "确定": the file read into the palette window, which the chooser then closes to.
    void Button1Click();

private:
    TColorFrm* ColorFrm;
    HostUi* Ui;
    QString FDirectory;
    QString FMask;

    void FillDrives();
    void FillDirectories();
    void FillFiles();
    void FilterChange();
    void ShowPreview(const std::vector<TColor>& colours);
    void Warn(const QString& text);
};
