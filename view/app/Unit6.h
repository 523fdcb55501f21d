#pragma once

#include <memory>

#include <QImage>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>

#include "platform/HostUi.h"
#include "view/AviWriter.h"

namespace view {

class TMainFrm;
class TExportAviSelStepRangeDlg;

/// The output dialog of the AVI export: file name, frames per second, progress; "开始" writes
/// the range chosen in the range dialog.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    TForm6(HostUi* ui, TMainFrm& main, TExportAviSelStepRangeDlg& range, QWidget* parent = nullptr);

    /// Shows the dialog (not modal) centred on the player, its edit's hint following the file name.
    void ShowOutput();
    /// "浏览": a save dialog puts the chosen name into the edit.
    void Button1Click();
    /// "开始": writes the chosen frames into one file, or several when splitting.
    void Button2Click();
    /// Writes `count` frames from 0-based frame `first` into the writer's file.
    void WriteAviFrames(TAviWriter& writer, int first, QImage& bitmap, int count);

    QLineEdit* LabeledEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

protected:
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateHint();
    /// A message box over this window, which stays in front of the player once it is answered.
    void Say(const QString& text, const QString& caption, TMsgIcon icon);
    /// Brings the window back in front of the player after a box or dialog over it.
    void KeepInFront();
    /// Places the window centred on the player, inside the screen.
    void CentreOnPlayer();
    /// Draws frame `index` of the shown document with the corner picture into `bitmap`.
    void DrawExportFrame(int index, QImage& bitmap);

    std::unique_ptr<HostUi> OwnUi;
    HostUi* Ui;
    TMainFrm& Main;
    TExportAviSelStepRangeDlg& Range;
    int Quality = 0;
    int End = 0;
};

} // namespace view
