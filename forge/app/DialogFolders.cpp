/*
 * Wraps another HostUi so that its file dialogs start in the folder last used for the same kind of
 * file. Kind derives the kind from the dialog's filter, Folder reads the remembered folder from
 * the settings under "Folders/<kind>", and each open or save call hands that folder to the inner
 * host. Remember then stores the folder of whatever name comes back. OpenSettings is called afresh
 * for every read and write, and message boxes, the busy state and progress pass straight through
 * to the inner host.
 */
#include "forge/app/DialogFolders.h"

#include <QDir>
#include <QFileInfo>

namespace forge {

TDialogFolders::TDialogFolders(HostUi* inner) : Inner(inner) {
    // This is the default settings factory. Callers may replace OpenSettings; an empty function
    // makes Folder fall back to the home folder and makes Remember do nothing.
    OpenSettings = [] { return std::make_unique<QSettings>(QStringLiteral("VexoShow"), QStringLiteral("VexoForge")); };
}

QString TDialogFolders::Kind(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    // Takes the text after the first '|' and, from that, the first ';'-separated pattern:
    // "Programs|*.tol;*.bak" gives "*.tol". A filter without a '|' has no pattern and so is
    // "other".
    const QString pattern = parts.size() >= 2 ? parts[1].split(u';').front().trimmed() : QString();
    // "*.tol" names .tol files, and so does "*.tol.bak" (a backup is a program too).
    const QString ext =
        pattern.startsWith(QStringLiteral("*.")) ? pattern.mid(2).section(u'.', 0, 0).toLower() : QString();
    // A pattern not starting with "*." (such as "tol", "*." or an empty one) and the wildcard
    // "*.*", whose remainder is "*", all map to "other", so all such dialogs share one remembered
    // folder.
    return ext.isEmpty() || ext == QStringLiteral("*") ? QStringLiteral("other") : ext;
}

QString TDialogFolders::Folder(const QString& kind) const {
    const std::unique_ptr<QSettings> settings = OpenSettings ? OpenSettings() : nullptr;
    const QString folder =
        settings ? settings->value(QStringLiteral("Folders/") + kind).toString() : QString();
    // A remembered folder that was deleted or is no longer a directory is ignored, so the dialog
    // opens in the home folder instead.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

void TDialogFolders::Remember(const QString& kind, const QString& file) {
    // A cancelled dialog gives an empty name, which leaves the remembered folder unchanged.
    if (file.isEmpty()) return;
    const std::unique_ptr<QSettings> settings = OpenSettings ? OpenSettings() : nullptr;
    if (settings) settings->setValue(QStringLiteral("Folders/") + kind, QFileInfo(file).absolutePath());
}

TMsgResult TDialogFolders::MessageBox(const QString& text, const QString& caption, TMsgIcon icon,
                                      TMsgButtons buttons) {
    return Inner->MessageBox(text, caption, icon, buttons);
}

QString TDialogFolders::OpenFileName(const QString& title, const QString& filter, const QString& folder) {
    const QString kind = Kind(filter);
    // A folder passed by the caller wins; only an empty one is replaced by the kind's folder. The
    // chosen file's folder is remembered either way.
    const QString name = Inner->OpenFileName(title, filter, folder.isEmpty() ? Folder(kind) : folder);
    Remember(kind, name);
    return name;
}

QStringList TDialogFolders::OpenFileNames(const QString& title, const QString& filter, const QString& folder) {
    const QString kind = Kind(filter);
    const QStringList names = Inner->OpenFileNames(title, filter, folder.isEmpty() ? Folder(kind) : folder);
    // Only the first chosen file's folder is kept; an empty list from a cancelled dialog keeps the
    // old one.
    if (!names.isEmpty()) Remember(kind, names.front());
    return names;
}

QString TDialogFolders::ChooseSaveFileName(const QString& title, const QString& filter,
                                           const QString& fileName, const QString& defaultExt,
                                           int* chosenFilter) {
    const QString kind = Kind(filter);
    // The caller's name is kept, but a relative name is placed under the kind's folder, so
    // "show.tol" becomes "<folder>/show.tol". An absolute name is offered unchanged, so its own
    // folder is used, and no name at all offers just "<folder>/".
    QString offered = fileName;
    if (offered.isEmpty())
        offered = Folder(kind) + u'/';
    else if (QFileInfo(offered).isRelative())
        offered = Folder(kind) + u'/' + offered;
    const QString name = Inner->ChooseSaveFileName(title, filter, offered, defaultExt, chosenFilter);
    Remember(kind, name);
    return name;
}

void TDialogFolders::BeginBusy() { Inner->BeginBusy(); }
void TDialogFolders::EndBusy() { Inner->EndBusy(); }
void TDialogFolders::Progress(int percent) { Inner->Progress(percent); }

} // namespace forge
