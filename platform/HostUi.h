#pragma once

#include <functional>

#include <QString>
#include <QStringList>

/// Icon of a message box.
enum class TMsgIcon { None, Information, Warning, Error, Question };

/// Buttons of a message box.
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };

/// The button the user chose.
enum class TMsgResult { Ok, Cancel, Yes, No };

/// Who asks before a save replaces a file that exists: the host ("文件已存在是否覆盖此文件?"), or
/// the caller, which asks its own question or does not write the chosen name itself (a chip
/// output writes its images into a folder named after it).
enum class TReplaceQuestion { Host, Caller };

/// What engine code asks of the user interface: message boxes, file names and the busy cursor.
/// Windows pass a Qt implementation; tests pass `ScriptedHostUi`.
///
/// File filters are given in the system's own form, pairs of description and pattern separated
/// by '|' ("芯片文件(*.obj)|*.obj"); several patterns within one pair are separated by ';'.
class HostUi {
public:
    virtual ~HostUi() = default;

    virtual TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                                  TMsgButtons buttons = TMsgButtons::Ok) = 0;
    /// The chosen file, or an empty string when the user cancelled.
    virtual QString OpenFileName(const QString& title, const QString& filter, const QString& folder = {}) = 0;
    /// The chosen files, or an empty list when the user cancelled.
    virtual QStringList OpenFileNames(const QString& title, const QString& filter,
                                      const QString& folder = {}) = 0;
    /// The chosen file, or an empty string when the user cancelled. `defaultExt` (without the dot)
    /// is added to a name the user typed without one. `chosenFilter`, when given, receives the
    /// index (from 0) of the filter pair the dialog ended on. A chosen file that exists is
    /// replaced only after one question: the host's, unless `question` leaves it to the caller.
    /// "否" to the host's question shows the dialog again with that name.
    QString SaveFileName(const QString& title, const QString& filter, const QString& fileName = {},
                         const QString& defaultExt = {}, int* chosenFilter = nullptr,
                         TReplaceQuestion question = TReplaceQuestion::Host);
    /// The save dialog alone: the chosen file, or an empty string when the user cancelled. It
    /// asks nothing about a file that exists; `SaveFileName` does.
    virtual QString ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                                       const QString& defaultExt, int* chosenFilter) = 0;
    virtual void BeginBusy() = 0;
    virtual void EndBusy() = 0;
    /// Shows how far a long operation has come (0 to 100); a value below 0 takes the display away.
    virtual void Progress(int percent) { (void)percent; }

    /// Shorthands for the two usual boxes.
    void Warning(const QString& text, const QString& caption = QStringLiteral("警告")) {
        MessageBox(text, caption, TMsgIcon::Warning);
    }
    void Error(const QString& text, const QString& caption = QStringLiteral("错误")) {
        MessageBox(text, caption, TMsgIcon::Error);
    }
    /// Asks whether to save a changed document before it is dropped ("是"/"否"/"取消"): true when
    /// it may go, that is after "否", or after "是" when `save` succeeded; a cancelled or failed
    /// save keeps it. A save that throws, whatever it throws, failed: its error is shown.
    bool ConfirmSave(const QString& question, const std::function<bool()>& save);
};

/// Shows the busy (hourglass) cursor for its lifetime.
class TBusyCursor {
public:
    explicit TBusyCursor(HostUi* ui) : Ui(ui) {
        if (Ui) Ui->BeginBusy();
    }
    ~TBusyCursor() {
        if (Ui) Ui->EndBusy();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    HostUi* Ui;
};

/// Shows the progress of one long operation through a host for its lifetime: `Report` passes a
/// changed percentage on, and the display goes when the operation ends, also by an exception.
class TProgressDisplay {
public:
    explicit TProgressDisplay(HostUi* ui) : Ui(ui) {}
    ~TProgressDisplay() {
        if (Ui && Last >= 0) Ui->Progress(-1);
    }
    TProgressDisplay(const TProgressDisplay&) = delete;
    TProgressDisplay& operator=(const TProgressDisplay&) = delete;
    void Report(int percent) {
        if (!Ui || percent == Last) return;
        Last = percent;
        Ui->Progress(percent);
    }

private:
    HostUi* Ui;
    int Last = -1;
};

/// Turns a filter of the system's form into the form of Qt's file dialogs
/// ("芯片文件(*.obj)|*.obj" gives "芯片文件(*.obj) (*.obj)").
QString QtFilterFromSystem(const QString& filter);
