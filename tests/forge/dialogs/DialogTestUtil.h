#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "ForgeTestUtil.h"
#include "forge/app/MainDialogs.h"
#include "forge/app/MainUnit.h"
#include "tests/forge/ForgeWindowTestUtil.h"
#include "platform/ScriptedHostUi.h"
#include "platform/ui/ImgView.h"

using forge::ECmd;

namespace DialogTestUtil {

/// A shown main window with a new program of `rows` x `cols` cells of 10 x 10 pixels.
struct Window {
    ScriptedHostUi Ui;
    forge::TMainFrm Frm{&Ui};

    explicit Window(int rows = 2, int cols = 3, int baseColors = 3) {
        ForgeWindowTestUtil::ShowWithNewProgram(Frm, rows, cols, 10, 10, baseColors);
    }
    forge::TLayer& Layer() { return *Frm.CurrentLayer(); }
    forge::TMainDialogs& Dialogs() { return *Frm.Dialogs; }
    /// Beats numbered 1..count by the red of every cell.
    void Numbered(int count) {
        forge::TLayer& l = Layer();
        ForgeTestUtil::TBeats beats;
        for (int i = 1; i <= count; ++i)
            beats.push_back(ForgeTestUtil::TBeat(size_t(l.Rows() * l.Cols()), forge::RGB(i, 0, 0)));
        ForgeTestUtil::Fill(l, l.Rows(), l.Cols(), beats);
        Frm.UpdateBeatRange();
    }
    std::vector<int> Numbers() {
        std::vector<int> out;
        for (int i = 0; i < Layer().FrameCount(); ++i)
            out.push_back(int(Layer().GetFrame(i).GetCell(0, 0) & 0xFF));
        return out;
    }
    /// A block as a drag after "块定义" leaves it.
    void DefineBlock(const QRect& cells) {
        Frm.Action(ECmd::BlockDefine)->trigger();
        const QPoint a = Frm.CellCentre(cells.top(), cells.left());
        const QPoint b = Frm.CellCentre(cells.bottom(), cells.right());
        QWidget* vp = Frm.View()->viewport();
        Send(vp, QEvent::MouseButtonPress, a);
        Send(vp, QEvent::MouseMove, b);
        Send(vp, QEvent::MouseButtonRelease, b);
    }
    static void Send(QWidget* w, QEvent::Type type, const QPoint& pos) {
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

/// Triggers a command that opens a modal dialog and lets `inside` work on the dialog while it is
/// shown; a dialog still open afterwards is cancelled, so the test never hangs.
template <class TDialog> TDialog* RunModal(QAction* command, const std::function<void(TDialog*)>& inside) {
    TDialog* seen = nullptr;
    // A timer of this call only: a command that opens nothing leaves no timer behind.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        seen = d;
        if (d) inside(d);
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) open->reject();
    });
    timer.start(0);
    command->trigger();
    timer.stop();
    return seen;
}

} // namespace DialogTestUtil
