#pragma once

#include <deque>
#include <vector>

#include "platform/HostUi.h"

/// A `HostUi` for tests: answers from queues filled beforehand and records every message.
/// An empty queue answers Ok / Yes to boxes (the first button) and cancels file dialogs.
class ScriptedHostUi : public HostUi {
public:
    struct TMessage {
        QString Text;
        QString Caption;
        TMsgIcon Icon;
        TMsgButtons Buttons;
    };

    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons = TMsgButtons::Ok) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder = {}) override;
    QStringList OpenFileNames(const QString& title, const QString& filter, const QString& folder = {}) override;
    QString ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                               const QString& defaultExt, int* chosenFilter) override;
    void BeginBusy() override { ++BusyDepth, ++BusyCount; }
    void EndBusy() override { --BusyDepth; }
    /// Records every percentage shown; -1 ends the display.
    void Progress(int percent) override { ProgressShown.push_back(percent); }

    std::deque<TMsgResult> Answers;
    std::deque<QStringList> FileAnswers;
    /// The filter pair each save dialog ends on (from 0); the first pair when the queue is empty.
    std::deque<int> FilterAnswers;
    std::vector<TMessage> Messages;
    QStringList Filters;
    /// The folder each open dialog, or the name each save dialog, was given, in order.
    QStringList Places;
    int BusyDepth = 0;
    int BusyCount = 0;
    std::vector<int> ProgressShown;

    QString LastText() const { return Messages.empty() ? QString() : Messages.back().Text; }
};
