#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "platform/HostUi.h"
#include "view/app/PlayerCommands.h"
#include "view/MediaPlayer.h"
#include "view/PlayerControl.h"
#include "view/PlayerFiles.h"
#include "view/PlayerRenderer.h"

namespace view {

class TExportAviSelStepRangeDlg;
class TForm6;

/// `picture` scaled down, keeping its shape, until it fits into `room`; as it is when it fits.
QSize FitInside(QSize picture, QSize room);

/// The picture area: shows the frame bitmap, also when it is exposed while playback is stopped.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    TPaintBox(TFrameRenderer& renderer, QWidget* parent);
signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    TFrameRenderer& Renderer;
};

/// The panel that shows the AVI video: the media player's picture at its position.
class TAviPanel : public QWidget {
    Q_OBJECT
public:
    TAviPanel(TMediaPlayer& player, QWidget* parent);
    /// Draws the picture again, and keeps drawing every `interval` ms while the video plays,
    /// so it runs on by itself like a playing device.
    void Refresh(int interval);
signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    TMediaPlayer& Player;
    QTimer* RefreshTimer;
};

/// The player window: what to open (argument, open dialog with its play queue, or the movie
/// appended to the player), the loaded frames and shapes, playback by one timer, speed, loop,
/// stepping and full screen.
class TMainFrm : public QWidget {
    Q_OBJECT
public:
    /// `ui` answers message boxes and file dialogs (a Qt one when none is given).
    explicit TMainFrm(HostUi* ui = nullptr, QWidget* parent = nullptr);
    ~TMainFrm() override;

    /// Start-up: a first argument containing ".ctl" or ".tol" (lower-cased) is opened; anything
    /// else looks for a movie appended to the player's own executable.
    void FormCreate(const QStringList& arguments);
    /// Opens one file by its name: a movie, or else a grid program. A failed load keeps what
    /// was shown; a grid program that cannot be played says why. True when the file was opened.
    bool OpenMovieFile(const QString& name);
    /// The movie appended to an executable (the player's own at start-up).
    void LoadEmbeddedMovie(const QString& exeName);
    /// Reads an AVI video's information: its size, the frame interval (the timer's interval),
    /// the frame scroll bar's maximum and the total time in the status bar. Raises
    /// `EAviOpenError` and then changes nothing.
    void OpenAviFile(const QString& name);

    // Commands of the menus and tool bar.
    void openClick();
    void CustomItem7Click();
    void PlayClick();
    void StopClick();
    void CustomItem18Click(int tag);
    void NextClick();
    void priorClick();
    void SeSkinSpeedButton3Click();
    void CustomItem17Click() {}
    void XunhuanClick();
    void FristClick();
    void lastClick();
    void SeSkinButton2Click();
    void Timer1Timer();
    void RestoreWindow();
    void LinkClick();

    // What tests and the export look at.
    const TPlayerDocument* Document() const { return Doc.get(); }
    TPlaybackControl& Control() { return Playback; }
    TFrameRenderer& Renderer() { return Frames; }
    QString StatusText(int panel) const { return panel == 0 ? Status0->text() : Status1->text(); }
    QString FrameLabelText() const { return FrameLabel->text(); }
    bool TimerActive() const { return Timer1->isActive(); }
    bool PlayEnabled() const { return MenuAction(EViewCmd::Play)->isEnabled(); }
    bool StopEnabled() const { return MenuAction(EViewCmd::Stop)->isEnabled(); }
    /// A command's action in the menus / on the tool bar; null where its row puts none.
    QAction* MenuAction(EViewCmd id) const { return MenuActions[size_t(id)]; }
    QAction* BarAction(EViewCmd id) const { return BarActions[size_t(id)]; }
    QMenuBar* MenuBar() const { return Menu; }
    QWidget* PaintBox() const { return Box; }
    bool IsAviMode() const { return AviMode; }
    TMediaPlayer& MediaPlayer() { return MediaPlayer1; }
    QWidget* AviPanelWidget() const { return AviPanel; }
    int FrameBarPosition() const { return FrameBar->value(); }
    int FrameBarMaximum() const { return FrameBar->maximum(); }
    int TimerInterval() const { return Timer1->interval(); }
    bool SpeedControlsVisible() const { return !SpeedBar->isHidden(); }
    QToolBar* ToolBar() const { return Tools; }
    /// The frame bar, the step box, the speed controls and "全屏".
    std::vector<QWidget*> PlaybackControls() const {
        return {FrameBar, StepEdit, StepLabel, SpeedLabel, SpeedBar, IntervalLabel, FullButton};
    }
    QPushButton* FullScreenButton() const { return FullButton; }
    /// Whether command `id` is on by its enabling rule in the window's present state.
    bool CommandEnabled(EViewCmd id) const;
    bool ExportEnabled() const {
        return BarAction(EViewCmd::MakeAvi)->isEnabled() && MenuAction(EViewCmd::MakeAvi)->isEnabled();
    }

    // What the AVI export takes from the window.
    bool IsMovieMode() const { return MovieMode; }
    /// Movie: the picture rectangle's size; grid program: the frame bitmap's size.
    QSize PictureSize() const;
    QSize CornerSize() const;
    QImage CornerPicture() const;
    TExportAviSelStepRangeDlg* ExportRange() const { return RangeDlg.get(); }
    TForm6* ExportOutput() const { return OutputDlg.get(); }
    /// Draws the frame at the scroll bar's position again (the export draws other frames).
    void RedrawPosition();

    /// The fixed page that the link button opens.
    static const char* const LinkAddress;

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildComponents();
    /// Makes a loaded document the shown one and starts playing it.
    void ShowDocument(std::unique_ptr<TPlayerDocument> doc);
    /// Another file is shown: the export's windows, which were opened for the one before, close.
    void CloseExport();
    void PositionChanged(int position);
    void LayoutPicture();
    void LayoutAviPanel();
    /// Places a picture of `w` × `h` in the client panel, widening or heightening the window
    /// when the panel is too small for it.
    void LayoutWidget(QWidget* picture, int w, int h);
    /// The media player plays the current file from its start point, with the timer on.
    void ReplayAvi();
    /// The AVI commands of the navigation buttons.
    void AviFirst();
    void AviLast();
    void AviNext();
    void AviPrior();
    void AviTick();
    /// The frame bar and the panel follow the media player's position.
    void AviShowPosition();
    void CentreOnScreen();
    /// The largest size the window can take on the screen it is on, its frame left out.
    QSize AvailableWindowSize() const;
    /// Moves the window back inside the available area of its screen where it pokes out.
    void KeepOnScreen();
    /// Why a movie was refused, in the user's words.
    static QString MovieRefusal(const std::exception& e);
    /// The window's size while playing: 520 × 300, or more where its controls need it.
    QSize SmallSize() const;
    void SetSpeedControlsVisible(bool on);
    void SetPlaying(bool playing);
    /// What the commands' enabling rules look at now.
    TViewState CommandState() const;
    /// Switches every command (menu item, tool button, "全屏") on or off as its rule says now.
    void UpdateCommands();
    /// Runs a command; an exception ends it without a message, as the player does with every
    /// exception that reaches it.
    template <class F> void Guard(F&& f);

    std::unique_ptr<HostUi> OwnUi;
    HostUi* Ui;
    std::unique_ptr<TPlayerDocument> Doc;
    TFrameRenderer Frames;
    TPlaybackControl Playback;
    QString CurrentFile;
    bool AviMode = false;
    TMediaPlayer MediaPlayer1;
    int AviWidth = 0, AviHeight = 0;
    /// Milliseconds of one AVI frame.
    int AviInterval = 30;
    bool MovieMode = false;
    bool Laying = false;
    /// The playback timer runs a program or movie, or a video plays ("停止" on).
    bool Running = false;
    /// Looped playback runs (the loop switch is off).
    bool Looping = false;

    QWidget* TopPanel = nullptr;
    QWidget* ClientPanel = nullptr;
    QWidget* BottomPanel = nullptr;
    TPaintBox* Box = nullptr;
    TAviPanel* AviPanel = nullptr;
    QLabel* Image2 = nullptr;
    QMenuBar* Menu = nullptr;
    QToolBar* Tools = nullptr;
    QScrollBar* FrameBar = nullptr;
    QLabel* FrameLabel = nullptr;
    QLabel* SpeedLabel = nullptr;
    QSlider* SpeedBar = nullptr;
    QLabel* IntervalLabel = nullptr;
    QSpinBox* StepEdit = nullptr;
    QLabel* StepLabel = nullptr;
    QPushButton* FullButton = nullptr;
    QStatusBar* Status = nullptr;
    QLabel* Status0 = nullptr;
    QLabel* Status1 = nullptr;
    QPushButton* LinkButton = nullptr;
    QTimer* Timer1 = nullptr;
    /// Each command's menu action (a submenu's menu action) and tool-bar action, by id.
    std::array<QAction*, size_t(EViewCmd::Count)> MenuActions{};
    std::array<QAction*, size_t(EViewCmd::Count)> BarActions{};
    /// Checks the "快放倍数" item of a step count and clears the others.
    void CheckSpeedItem(int tag);
    std::unique_ptr<TExportAviSelStepRangeDlg> RangeDlg;
    std::unique_ptr<TForm6> OutputDlg;
};

} // namespace view
