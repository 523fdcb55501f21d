/*
 * Gives the designer's dialogs a real TDesign engine drawing into a TFakeDesignView. Every window
 * call a dialog makes either returns a public field or changes one: counters count redraws,
 * showings and music clearing, and setters store the last colour, size, canvas or text. Tests set
 * inputs such as PenColor, Last and Grid before opening a dialog and read the fields afterwards.
 */
#pragma once
// The designer window as the designer's dialogs see it: an editing engine over a fake view, and
// a record of what the dialogs asked of the window.
#include <QSize>
#include <QString>

#include "platform/ScriptedHostUi.h"
#include "studio/app/DesignDialogHost.h"
#include "studio/vector/Design.h"
#include "tests/vector/FakeDesignView.h"

struct TDesignDialogTestHost : IDesignDialogHost {
    struct TNewCanvas {
        int Width = 0, Height = 0;
        uint32_t Colour = 0;
    };

    ScriptedHostUi Ui;
    TFakeDesignView View;
    // Engine is built from &Ui, so Ui must stay declared above it, because members are initialised
    // in declaration order.
    TDesign Engine{&Ui};
    int Redraws = 0;
    int Shown = 0;
    uint32_t PenColor = 0x123456;
    QSize Resized;
    std::vector<TNewCanvas> NewCanvases;
    int MusicCleared = 0;
    // A dialog reads this back through LastText; FontTest expects its memo to start with this
    // value.
    QString Last = QStringLiteral("旧");
    TGridTarget Grid;

    // Attaching the fake view here makes CanvasSize report that view's Bitmap, and gives the
    // engine a view before any dialog edits it.
    TDesignDialogTestHost() { Engine.SetView(&View); }

    TDesign* Design() override { return &Engine; }
    HostUi* DialogUi() override { return &Ui; }
    QSize CanvasSize() override { return View.Bitmap; }
    void RedrawCanvas() override { ++Redraws; }
    void ShowDesigner() override { ++Shown; }
    uint32_t CanvasPenColor() override { return PenColor; }
    void SetCanvasPenColor(uint32_t colour) override { PenColor = colour; }
    void ResizeCanvas(int width, int height) override { Resized = QSize(width, height); }
    void NewCanvas(int width, int height, uint32_t colour) override {
        NewCanvases.push_back({width, height, colour});
    }
    void ClearMusicFile() override { ++MusicCleared; }
    QString LastText() override { return Last; }
    void SetLastText(const QString& text) override { Last = text; }
    TGridTarget GridTarget() override { return Grid; }

    TLayer& Layer() { return *Engine.GetCurrentLayer(); }
    // Tests read this as the number of edits a dialog committed; FontTest expects 1 after a single
    // OK.
    int UndoCount() { return Engine.GetUndoStack().GetCount(); }
    /// The texts of the messages shown so far.
    QStringList Messages() const {
        QStringList texts;
        for (const auto& m : Ui.Messages)
            texts << m.Text;
        return texts;
    }
};
