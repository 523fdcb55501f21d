#pragma once

#include <functional>
#include <memory>

#include <QSettings>

#include "platform/HostUi.h"

namespace forge {

/// The window's `HostUi` with file dialogs that open where the user last opened or saved a file
/// of the same kind (programs, chip files, wiring files, code listings, ...), as desktop programs
/// do; the folders are kept in the settings under "Folders/<kind>". A kind is the extension of
/// the first pattern of the dialog's filter ("*.tol" is "tol"). Messages, the busy cursor and
/// progress go to the wrapped host unchanged.
class TDialogFolders : public HostUi {
public:
    explicit TDialogFolders(HostUi* inner);

    /// The settings the folders are kept in; by default VexoForge's own.
    std::function<std::unique_ptr<QSettings>()> OpenSettings;

    /// The kind of files a filter of the system's form names: the extension of its first
    /// pattern, "other" when it has none ("*.*").
    static QString Kind(const QString& filter);
    /// Where a dialog for that kind opens: the folder last used for it while it still exists,
    /// else the user's home folder.
    QString Folder(const QString& kind) const;
    /// Keeps the folder of a chosen file for its kind.
    void Remember(const QString& kind, const QString& file);

    TMsgResult MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                          TMsgButtons buttons = TMsgButtons::Ok) override;
    /// A dialog given no folder opens in the kind's folder.
    QString OpenFileName(const QString& title, const QString& filter, const QString& folder = {}) override;
    QStringList OpenFileNames(const QString& title, const QString& filter, const QString& folder = {}) override;
    /// A name without a folder (or none) is offered in the kind's folder; the dialog is given
    /// that folder with a trailing separator when there is no name.
    QString ChooseSaveFileName(const QString& title, const QString& filter, const QString& fileName,
                               const QString& defaultExt, int* chosenFilter) override;
    void BeginBusy() override;
    void EndBusy() override;
    void Progress(int percent) override;

private:
    HostUi* Inner;
};

} // namespace forge
