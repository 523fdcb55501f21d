#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "platform/HostUi.h"

/// `HostUi` over Qt's message boxes, file dialogs and override cursor, parented to a window.
class QtHostUi : public HostUi {
public:
    explicit QtHostUi(QWidget* parent = nullptr) : Parent(parent) {}
    void SetParent(QWidget* parent) { Parent = parent; }

    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons = TMsgButtons::Ok) override;
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder = {}) override;
    QStringList OpenFileNames(const QString& title, const QString& filter, const QString& folder = {}) override;
    QString SaveFileName(const QString& title, const QString& filter, const QString& fileName = {},
                         const QString& defaultExt = {}, int* chosenFilter = nullptr) override;
    void BeginBusy() override;
    void EndBusy() override;
    /// A small progress window over the parent, shown once an operation lasts long enough.
    void Progress(int percent) override;

private:
    QPointer<QWidget> Parent;
    QPointer<QProgressDialog> ProgressWindow;
};
