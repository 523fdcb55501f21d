#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "platform/HostUi.h"
#include "sampler/SampleRecorder.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

/// The sampler's only window ("采样工具"): a see-through hole over the screen area to record,
/// the recording options, the grid size of the program and the commands.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    /// The window shows its messages and file dialogs through `ui` and reads the screen through
    /// `grabber`; neither is owned.
    TForm1(HostUi& ui, sampler::TScreenGrabber& grabber, QWidget* parent = nullptr);
    ~TForm1() override;

    /// Makes the window's mask the whole window less a hole of w × h at the capture point.
    void CutCaptureHole(int w, int h);
    /// Makes the frame list exactly `SpinEdit2`'s value long.
    void ResizeFrameList();
    /// The hole (and the grab) in window coordinates.
    QRect CaptureHole() const { return HoleRect; }

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void SpinEditWChange();
    void SpinEdit3Change();
    void Timer1Timer();

    sampler::TSampleRecorder Recorder;

    QGroupBox* GroupBox1;
    QSpinBox* SpinEdit1;
    QSpinBox* SpinEdit2;
    QGroupBox* GroupBox2;
    QSpinBox* SpinEditRows;
    QSpinBox* SpinEditCols;
    QSpinBox* SpinEdit3;
    QProgressBar* Gauge1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;
    QWidget* Panel1;
    QLabel* Image1;
    QTimer* Timer1;

    /// The question asked before a recording whose hole reaches past the screen's edge.
    static QString OffScreenQuestion();
    /// The question asked before frames not yet saved are dropped (a new recording, loaded
    /// pictures, closing the window): "是" converts and saves them first, "取消" keeps them.
    static QString UnsavedQuestion();

    /// Top-left corner of the hole in window coordinates.
    static constexpr QPoint CapturePoint{32, 230};

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Screen position of the hole's top-left corner.
    QPoint CaptureScreenPoint() const;
    /// Starts or stops the capture timer.
    void SetRecording(bool on);
    /// "转换并保存": true when the frames were saved.
    bool SaveFrames();
    /// Before the frames are dropped: ends a running recording (the frames so far stay, as after
    /// "停止") and, when they were not saved, asks `UnsavedQuestion`. True when they may go.
    bool MayDropFrames();
    /// Shows an error that no command expects, in the program's error box.
    void ShowException(const std::exception& e);

    HostUi& Ui;
    QRect HoleRect;
    QImage Image1Picture;
};
