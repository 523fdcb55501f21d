#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "platform/ui/QtHostUi.h"
#include "studio/vector/MovieFrames.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QTimer;
class TControlLayer;
class TFrameDataLayers;
class TProgramFrm;

/// The play window: steps through the beats of the grid program and draws, for each beat, every
/// shape of the drawing in the colour its grid cell has in that beat, so the user sees the light
/// show on the designed fixture.
class TPlayFrm : public QWidget {
    Q_OBJECT
public:
    explicit TPlayFrm(QWidget* parent = nullptr);
    ~TPlayFrm() override;

    /// Where the drawing and the grid program come from; asked anew at every start. The designer
    /// window gives its control layer, its canvas size and the document's grid layers.
    std::function<TControlLayer*()> GetControlLayer;
    std::function<QSize()> GetCanvasSize;
    TFrameDataLayers* GridLayers = nullptr;

    /// The designer's entry: takes the control layer, the grid layers and the canvas size, then
    /// `StartPlayback`.
    void StartPlayback(TControlLayer* controlLayer, TFrameDataLayers* gridLayers, QSize canvasSize);
    /// F6 in the main windows: prepares the drawing and plays from beat 0, or warns.
    void StartPlayback();
    /// Renders beat n (0-based) into the demo bitmap. While it draws, a click on the stop button
    /// (or the window's closing) is let through every `PumpEveryMs` and abandons the beat: false is
    /// returned and the window keeps showing the beat shown before. Another window's closing
    /// abandons the beat too and is carried out after it. A render asked for while one runs is
    /// refused (false).
    bool RenderFrame(int n);
    /// How often a beat being drawn lets the stop button through (ms).
    int PumpEveryMs = 30;
    /// True while a beat is drawn.
    bool Rendering() const { return FRendering; }
    /// Timer off; the shapes get back their view mapping, live drawing and uncached drawing; the
    /// grid layers' beat lists are emptied. Closing the window does the same.
    void StopPlayback();
    /// The document it plays was replaced or added to (a movie opened or imported, a new drawing, a
    /// picture brought in, a grid program opened or made, a grid layer added): the playback ends
    /// and the window closes, so that it never draws what it did not prepare. F6 plays anew.
    void DocumentReplaced();
    void SetHostUi(HostUi* ui) { FHost = ui; }

    /// The grid editor's F6 plays the document here; "返回网格区" shows the grid editor again.
    void BindProgramFrm(TProgramFrm& program);

    // ---- window state (read by tests)
    /// The drawing of the beats: its demo bitmap is what the window shows.
    TMovieFrames Frames;
    /// Where the canvas shows in the window: centred below the panel, pixel for pixel, or scaled
    /// down whole when it is larger than the room there.
    QRect ShownRect;
    QPoint DrawOffset;
    QLabel* Label1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BackToDesign = nullptr;
    QPushButton* BackToGrid = nullptr;
    QTimer* Timer1 = nullptr;

    void Timer1Timer();
    void ScrollBar1Change();
    void ScrollBar2Change();
    void BitBtn1Click();

signals:
    /// "返回设计区": the designer window is asked to show itself.
    void ShowDesigner();
    /// "返回网格区": the grid editor window is asked to show itself.
    void ShowGrid();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ComputeOffsets();
    // The play button shows what a click does to the timer: "停止" while it runs, "播放" otherwise.
    void ShowPlayButton();
    // Handles the events that came while a beat is drawn, holding back all but the stop button's.
    void LetStopThrough();
    // What was asked while a beat was drawn, done once it ends (drawn, abandoned or failed): the
    // deferred stop and the other windows' held closes.
    void AfterBeat();
    // The bar and its label show the beat the window shows again.
    void BackToShownBeat();

    QWidget* Panel = nullptr;
    QtHostUi FUi{this};
    HostUi* FHost = &FUi;
    bool FRendering = false;
    // The stop button was pressed, or the window closed, while a beat was drawn.
    bool FStopAsked = false;
    // The last beat drawn failed with an error, which is being shown.
    bool FBeatFailed = false;
    bool FStopDeferred = false;
    // The position whose beat the window shows, and whether the demo bitmap no longer holds it
    // (a beat was abandoned halfway).
    int ShownPosition = 0;
    bool ShownStale = false;
    // Other windows whose closing came while a beat was drawn; they are closed after it.
    std::vector<QPointer<QWidget>> FHeldCloses;
};
