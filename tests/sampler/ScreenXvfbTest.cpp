// The sampler on a real X screen: a window painted with a known pattern lies under the hole, the
// sampler reads the screen through the window system, and the saved beat shows the pattern.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "platform/ScriptedHostUi.h"
#include "sampler/Unit1.h"
#include "support/TestFiles.h"

namespace {

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

/// Four squares of `side` pixels (red, green / blue, white) with a grey margin around them.
class TPattern : public QWidget {
public:
    TPattern(int side, int margin)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint), Side(side),
          Margin(margin) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        p.fillRect(Margin, Margin, Side, Side, QColor(255, 0, 0));
        p.fillRect(Margin + Side, Margin, Side, Side, QColor(0, 255, 0));
        p.fillRect(Margin, Margin + Side, Side, Side, QColor(0, 0, 255));
        p.fillRect(Margin + Side, Margin + Side, Side, Side, QColor(255, 255, 255));
    }

private:
    int Side, Margin;
};

} // namespace

TEST(SamplerScreen, GrabsThePatternUnderTheHole) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    constexpr int side = 10, margin = 15;
    ScriptedHostUi ui;
    sampler::TQtScreenGrabber grabber;
    TForm1 form(ui, grabber);
    form.SpinEditRows->setValue(2);
    form.SpinEditCols->setValue(2);
    form.SpinEdit3->setValue(side);
    form.SpinEdit2->setValue(1);
    form.move(60, 40);
    form.show();
    ASSERT_TRUE(WaitUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }));

    const QRect hole(form.mapToGlobal(form.CaptureHole().topLeft()), form.CaptureHole().size());
    ASSERT_EQ(hole.size(), QSize(2 * side, 2 * side));
    // The pattern goes under the sampler, and the sampler has painted itself on top before
    // anything is grabbed.
    form.hide();
    TPattern pattern(side, margin);
    pattern.setGeometry(hole.adjusted(-margin, -margin, margin, margin));
    pattern.show();
    ASSERT_TRUE(WaitUntil([&] { return pattern.windowHandle() && pattern.windowHandle()->isExposed(); }));
    form.show();
    form.raise();
    ASSERT_TRUE(WaitUntil([&] { return form.windowHandle()->isExposed(); }));
    ASSERT_EQ(QRect(form.mapToGlobal(form.CaptureHole().topLeft()), form.CaptureHole().size()), hole);
    WaitUntil([] { return false; }, 300);

    // The test grab shows what lies under the hole once both windows are drawn.
    auto quadrant = [&](int qx, int qy) {
        return form.Recorder.CaptureBitmap.pixel(qx * side + side / 2, qy * side + side / 2);
    };
    const bool seen = WaitUntil([&] {
        form.Button4->click();
        return ui.Messages.empty() && form.Recorder.CaptureBitmap.size() == hole.size() &&
               quadrant(0, 0) == qRgb(255, 0, 0) && quadrant(1, 0) == qRgb(0, 255, 0) &&
               quadrant(0, 1) == qRgb(0, 0, 255) && quadrant(1, 1) == qRgb(255, 255, 255);
    });
    ASSERT_TRUE(seen) << "messages " << ui.Messages.size() << ", top-left " << std::hex << quadrant(0, 0);
    // The grab is exactly the hole: its corners are the squares' corners, not the margin.
    const QImage& grab = form.Recorder.CaptureBitmap;
    EXPECT_EQ(grab.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(grab.pixel(2 * side - 1, 2 * side - 1), qRgb(255, 255, 255));

    // One frame recorded by the timer, converted to the 2 × 2 grid.
    form.Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return !form.Timer1->isActive(); }));
    ASSERT_EQ(ui.LastText(), QStringLiteral("采样数据成功"));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("screen.tol"));
    ui.FileAnswers.push_back({name});
    form.Button3->click();
    const std::vector<uint8_t> expected = {0, 0,   0, 1, 0, 2,   0, 2, 0, 10,  0,   10,  3,
                                           1, 127, 0, 0, 0, 127, 0, 0, 0, 127, 127, 127, 127};
    EXPECT_EQ(TestFiles::ReadAll(name), expected);
}
