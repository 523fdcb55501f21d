#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "platform/HostUi.h"

class QFileInfo;

/// `HostUi` over Qt's message boxes, file dialogs and override cursor, parented to a window.
class QtHostUi : public HostUi {
public:
    explicit QtHostUi(QWidget* parent = nullptr) : Parent(parent) {}
    void SetParent(QWidget* parent) { Parent = parent; }

    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons = TMsgButtons::Ok) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder = {}) override;
    QStringList OpenFileNames(const QString& title, const QString& filter, const QString& folder = {}) override;
    /// Qt's save dialog, which asks nothing about a file that exists (`SaveFileName` does).
    QString ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                               const QString& defaultExt, int* chosenFilter) override;
    void BeginBusy() override;
    void EndBusy() override;
    /// A small progress window over the parent, shown once an operation lasts long enough.
    void Progress(int percent) override;

private:
    QStringList ChooseFiles(const QString& title, const QString& filter, const QString& folder, int fileMode);

    QPointer<QWidget> Parent;
    QPointer<QProgressDialog> ProgressWindow;
};

/// A file's size as the file dialogs show it: "10 字节" below 1024 bytes, else "4.50 KB", "1.20 MB", ...
/// in the default locale's digits.
QString FileSizeText(qint64 bytes);

/// A file's type as the file dialogs show it: "文件夹", "驱动器", "BMP 文件" (its suffix in capitals),
/// "文件" without a suffix, "快捷方式" for a link whose target is gone.
QString FileTypeText(const QFileInfo& info);

/// What Qt's file dialog shows of a filter of its own form when its details are hidden: the text
/// before the pattern list Qt matches ("动画文件(*.ctl) (*.ctl)" shows "动画文件(*.ctl)").
QString FilterLabel(const QString& qtFilter);
